#pragma once

#include "models/node.h"
#include "testing/moments.h"

#include <QDateTime>
#include <QString>

namespace kirt::testing {

// The local wall-clock time on the day `days` calendar days after now's day.
inline QDateTime dayAt(const QDateTime &now, qint64 days, int hour = 0, int minute = 0)
{
    return QDateTime(now.toLocalTime().date().addDays(days), QTime(hour, minute), Qt::LocalTime);
}

// An open task with nothing scheduled, created and touched at `now`: it scores 0.
inline Node openTask(const QString &id, const QDateTime &now)
{
    Node node;
    node.id = id;
    node.title = id;
    node.kind = QStringLiteral("task");
    node.facets = {node.kind};
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    return node;
}

// An open task below the parent with that id.
inline Node childTask(const QString &id, const QString &parentId, const QDateTime &now)
{
    Node node = openTask(id, now);
    node.parentId = parentId;
    return node;
}

// Makes the node one of another kind, with that kind as its only facet.
inline void setKind(Node &node, const QString &kind)
{
    node.kind = kind;
    node.facets = {kind};
}

} // namespace kirt::testing
