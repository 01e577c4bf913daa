#include "node_effects.h"

#include "backend_context.h"

#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// The client sends only the root's id; the rest of the subtree goes in the same transaction.
// Descendants are found by "parent_id" inside the workspace, with a visited set, so a stored
// cycle cannot loop. Completion history stays, and stored files are the client's to remove.
void deleteSubtrees(BackendContext &ctx, const Caller &, const QList<QJsonObject> &deleted)
{
    Database &db = ctx.db();
    QHash<QString, QSet<QString>> visitedByWorkspace;
    for (const QJsonObject &row : deleted) {
        const QString workspace = row.value(u"workspace_id"_s).toString();
        QSet<QString> &visited = visitedByWorkspace[workspace];
        QStringList pending {row.value(u"id"_s).toString()};
        visited.insert(pending.first());
        while (!pending.isEmpty()) {
            const QString parent = pending.takeLast();
            for (const Database::Row &child :
                db.select(u"SELECT id FROM nodes WHERE workspace_id = ? AND parent_id = ?"_s, {workspace, parent})) {
                const QString id = child.first().toString();
                if (visited.contains(id))
                    continue;
                visited.insert(id);
                pending.append(id);
            }
        }
    }
    for (auto it = visitedByWorkspace.cbegin(); it != visitedByWorkspace.cend(); ++it) {
        for (const QString &id : it.value()) {
            db.exec(u"DELETE FROM nodes WHERE workspace_id = ? AND id = ?"_s, {it.key(), id});
            db.exec(u"DELETE FROM node_comments WHERE workspace_id = ? AND node_id = ?"_s, {it.key(), id});
            db.exec(
                u"DELETE FROM edges WHERE workspace_id = ? AND (from_node = ? OR to_node = ?)"_s, {it.key(), id, id});
        }
    }
}

} // namespace

void registerNodeEffects(BackendContext &ctx)
{
    ctx.addDeleteHook(u"nodes"_s, deleteSubtrees);
}

} // namespace kirt::backend
