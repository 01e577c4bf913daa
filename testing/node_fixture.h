#pragma once

#include "models/node.h"
#include "testing/moments.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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

// An open task with an estimate in minutes, or none, created at `created`.
inline Node estimatedTask(
    const QString &id, std::optional<qint64> estimate = std::nullopt, const QDateTime &created = localAt(2024, 1, 1, 9))
{
    Node node = openTask(id, created);
    node.estimateMin = estimate;
    return node;
}

// An open task with a title, an estimate and, when given, a project.
inline Node titledTask(
    const QString &id, const QString &title, std::optional<qint64> estimate, const QString &project = {})
{
    Node node = estimatedTask(id, estimate);
    node.title = title;
    if (!project.isEmpty())
        node.projectId = project;
    return node;
}

// A task completed at `completed`, created three days before.
inline Node doneTask(const QString &id, const QDateTime &completed, std::optional<qint64> estimate = std::nullopt)
{
    Node node = estimatedTask(id, estimate, completed.addDays(-3));
    node.status = QStringLiteral("done");
    node.completedAt = completed;
    node.updatedAt = completed;
    return node;
}

// The nodes by address, as the rules over many nodes read them. The list must outlive the result.
inline NodeRefs refsOf(const QList<Node> &nodes)
{
    NodeRefs refs;
    refs.reserve(nodes.size());
    for (const Node &node : nodes)
        refs.append(&node);
    return refs;
}

// The ids of the nodes, in order: what most expectations about node lists compare.
inline QStringList idsOf(const QList<Node> &nodes)
{
    QStringList ids;
    for (const Node &node : nodes)
        ids.append(node.id);
    return ids;
}

inline QStringList idsOf(const NodeRefs &nodes)
{
    QStringList ids;
    for (const Node *node : nodes)
        ids.append(node->id);
    return ids;
}

// Makes the node one of another kind, with that kind as its only facet.
inline void setKind(Node &node, const QString &kind)
{
    node.kind = kind;
    node.facets = {kind};
}

} // namespace kirt::testing
