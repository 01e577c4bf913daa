#include "node_effects.h"

#include "backend_context.h"

#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// The client sends only the root's id; the rest of the subtree goes in the same transaction.
// Descendants are found by "parent_id" inside the workspace with one recursive query per
// deleted row (its set semantics keep a stored cycle from looping), gathered in a temporary
// table, and removed with one statement per table, so the work grows with the subtree and
// not with its square. Completion history stays, and stored files are the client's to remove.
void deleteSubtrees(BackendContext &ctx, const Caller &, const QList<QJsonObject> &deleted)
{
    Database &db = ctx.db();
    QSet<QString> workspaces;
    for (const QJsonObject &row : deleted) {
        const QString workspace = row.value(u"workspace_id"_s).toString();
        workspaces.insert(workspace);
        db.exec(u"WITH RECURSIVE sub(id) AS (SELECT ? UNION SELECT n.id FROM nodes n JOIN sub ON n.parent_id = "
                u"sub.id WHERE n.workspace_id = ?) INSERT OR IGNORE INTO doomed_nodes (workspace_id, id) "
                u"SELECT ?, id FROM sub"_s,
            {row.value(u"id"_s).toString(), workspace, workspace});
    }
    for (const QString &workspace : workspaces) {
        const QString doomed = u"(SELECT id FROM doomed_nodes WHERE workspace_id = ?)"_s;
        db.exec(u"DELETE FROM nodes WHERE workspace_id = ? AND id IN "_s + doomed, {workspace, workspace});
        db.exec(u"DELETE FROM node_comments WHERE workspace_id = ? AND node_id IN "_s + doomed, {workspace, workspace});
        db.exec(u"DELETE FROM edges WHERE workspace_id = ? AND (from_node IN "_s + doomed + u" OR to_node IN "_s
                + doomed + u")"_s,
            {workspace, workspace, workspace});
    }
    db.exec(u"DELETE FROM doomed_nodes"_s);
}

} // namespace

void registerNodeEffects(BackendContext &ctx)
{
    // Subtree walks follow "parent_id" inside one workspace.
    ctx.db().exec(u"CREATE INDEX IF NOT EXISTS nodes_parent ON nodes (workspace_id, parent_id)"_s);
    ctx.addConnectionSetup(
        u"CREATE TEMP TABLE IF NOT EXISTS doomed_nodes (workspace_id TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY "
        u"(workspace_id, id))"_s);
    ctx.addDeleteHook(u"nodes"_s, deleteSubtrees);
}

} // namespace kirt::backend
