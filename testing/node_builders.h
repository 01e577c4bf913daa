#pragma once

// Small builders for the nodes and moments that the tests of the statistics rules lay out.

#include "models/node.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kirt::testing {

inline QDateTime localAt(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

inline QDateTime utcAt(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// An open task created at `created`.
inline Node openTask(
    const QString &id, std::optional<qint64> estimate = std::nullopt, const QDateTime &created = localAt(2024, 1, 1, 9))
{
    Node n;
    n.id = id;
    n.title = id;
    n.kind = QStringLiteral("task");
    n.facets = {QStringLiteral("task")};
    n.estimateMin = estimate;
    n.createdAt = created;
    n.updatedAt = created;
    n.touchedAt = created;
    return n;
}

// A task completed at `completed`.
inline Node doneTask(const QString &id, const QDateTime &completed, std::optional<qint64> estimate = std::nullopt)
{
    Node n = openTask(id, estimate, completed.addDays(-3));
    n.status = QStringLiteral("done");
    n.completedAt = completed;
    n.updatedAt = completed;
    return n;
}

// The nodes by address, as the rules read them. The list must outlive the result.
inline NodeRefs refsOf(const QList<Node> &nodes)
{
    NodeRefs refs;
    refs.reserve(nodes.size());
    for (const Node &node : nodes)
        refs.append(&node);
    return refs;
}

} // namespace kirt::testing
