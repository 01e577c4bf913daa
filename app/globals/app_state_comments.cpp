/*
 * Keeps the comments and edges of the application state in memory and carries each change to the
 * backend. A change is applied to the local list and announced first, so the interface does not
 * wait for the network; only with an active workspace is it then sent to the board or node store.
 * A failed request is reported, while the local change stays in place. Because the state may be
 * destroyed during a request, the coroutines hold a guarded pointer and test it before touching
 * members again.
 */
#include "globals/app_state.h"

#include "globals/account_controller.h"
#include "integrations/supabase_board_store.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

QList<NodeComment> AppState::getCommentsForNode(const QString &nodeId) const
{
    QList<NodeComment> found;
    for (const NodeComment &comment : _comments) {
        if (comment.nodeId == nodeId)
            found.append(comment);
    }
    // Oldest first. The stable sort keeps comments with equal times in list order, which matters
    // because two comments added within one millisecond share their creation time.
    std::stable_sort(found.begin(), found.end(),
        [](const NodeComment &a, const NodeComment &b) { return a.createdAt < b.createdAt; });
    return found;
}

namespace {

// The name shown beside the user's comments: the display name, else the e-mail, else "User".
QString authorNameOf(const AccountController &account)
{
    // Trimming only decides whether the name counts as blank; the name itself is returned as it
    // was entered.
    if (!account.displayName.trimmed().isEmpty())
        return account.displayName;
    if (!account.email.trimmed().isEmpty())
        return account.email;
    return u"User"_s;
}

// Returns -1 for an unknown id. Callers search again after a suspension, since an index found
// earlier may no longer fit the list.
qsizetype indexOfComment(const QList<NodeComment> &comments, const QString &id)
{
    const auto at = std::find_if(comments.cbegin(), comments.cend(), [&](const NodeComment &c) { return c.id == id; });
    return at == comments.cend() ? -1 : at - comments.cbegin();
}

} // namespace

// The texts are taken by value because the coroutine can outlive the caller's strings. Blank
// content ends it before anything is changed or announced.
QCoro::Task<void> AppState::addNodeComment(QString content, QString nodeId)
{
    const QString text = content.trimmed();
    if (text.isEmpty())
        co_return;
    const QDateTime now = Clock::current().now();
    // Ids are made from the time; two comments within one millisecond still get one each.
    qint64 stamp = now.toMSecsSinceEpoch();
    // If comm-1000 is taken, the stamp moves on to 1001 and is tried again. Only the id shifts;
    // the creation time stays the real one.
    while (indexOfComment(_comments, u"comm-"_s + QString::number(stamp)) >= 0)
        ++stamp;
    NodeComment comment;
    comment.id = u"comm-"_s + QString::number(stamp);
    comment.workspaceId = _activeWorkspaceId.value_or(QString());
    comment.nodeId = nodeId;
    const QString userId = _currentUserIdOrEmpty();
    if (!userId.isEmpty())
        comment.userId = userId;
    comment.authorName = authorNameOf(accountController());
    comment.content = text;
    comment.createdAt = now;
    comment.updatedAt = now;

    QList<NodeComment> comments = _comments;
    comments.append(comment);
    _comments = std::move(comments);
    _notify();
    // Without a workspace the comment remains in memory only. The error key is set after the first
    // notification, so a second one is needed to show it.
    if (!_activeWorkspaceId) {
        _lastError(u"app_state_no_workspace_comment_local"_s);
        _notify();
        co_return;
    }

    const QJsonObject row = comment.toJson();
    // The guarded pointer turns null when the state is destroyed while the request is under way;
    // using a member before testing it would then touch freed memory.
    const QPointer<AppState> self(this);
    QJsonObject stored;
    try {
        stored = co_await _boardStore->upsertNodeComment(row);
    } catch (...) {
        if (self)
            _reportError(u"inserting comment to Supabase"_s, std::current_exception(), u"app_state_error_save_comment"_s);
        co_return;
    }
    if (!self || stored.isEmpty())
        co_return;
    // The stored row takes the comment's place only while the comment is still the one sent:
    // an edit or a delete made meanwhile, or a reload, wins over this answer.
    const qsizetype at = indexOfComment(_comments, comment.id);
    // The whole comment is compared, so a changed text under the same id also counts as different
    // and the stored row is dropped.
    if (at < 0 || _comments.at(at) != comment)
        co_return;
    try {
        // The row is parsed before the list is copied, so an unreadable answer leaves the local
        // comment untouched and is only reported.
        const NodeComment read = NodeComment::fromJson(stored);
        QList<NodeComment> next = _comments;
        next[at] = read;
        _comments = std::move(next);
        _notify();
    } catch (...) {
        _reportError(u"reading stored comment"_s, std::current_exception());
    }
}

QCoro::Task<void> AppState::updateNodeComment(QString id, QString content)
{
    const QString text = content.trimmed();
    const qsizetype at = indexOfComment(_comments, id);
    if (text.isEmpty() || at < 0)
        co_return;
    NodeCommentChanges changes;
    changes.content = text;
    changes.updatedAt = Clock::current().now();
    // The copy keeps the id and the fields not named in the changes, so the upsert sends a
    // complete row. An insert still waiting for its answer then finds a different comment and
    // leaves this edit alone.
    const NodeComment edited = _comments.at(at).copyWith(changes);
    QList<NodeComment> comments = _comments;
    comments[at] = edited;
    _comments = std::move(comments);
    _notify();
    if (!_activeWorkspaceId)
        co_return;
    const QJsonObject row = edited.toJson();
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->upsertNodeComment(row);
    } catch (...) {
        if (self)
            _reportError(u"updating comment in Supabase"_s, std::current_exception(), u"app_state_error_update_comment"_s);
    }
}

QCoro::Task<void> AppState::deleteNodeComment(QString id)
{
    QList<NodeComment> comments = _comments;
    // An unknown id removes nothing, but the notification and, with a workspace, the backend
    // delete still follow.
    comments.removeIf([&](const NodeComment &comment) { return comment.id == id; });
    _comments = std::move(comments);
    _notify();
    if (!_activeWorkspaceId)
        co_return;
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->deleteNodeComment(id);
    } catch (...) {
        if (self)
            _reportError(u"deleting comment from Supabase"_s, std::current_exception(), u"app_state_error_delete_comment"_s);
    }
}

QList<Edge> AppState::getEdgesForNode(const QString &nodeId) const
{
    QList<Edge> found;
    for (const Edge &edge : _edges) {
        // Either end counts, whatever the direction, and an edge from a node to itself is listed
        // once.
        if (edge.fromNode == nodeId || edge.toNode == nodeId)
            found.append(edge);
    }
    return found;
}

QCoro::Task<void> AppState::addEdge(Edge edge)
{
    // The snapshot is taken before the list changes, so it holds the state without the new edge.
    saveSnapshot(true);
    QList<Edge> edges = _edges;
    edges.append(edge);
    _edges = std::move(edges);
    _notify();
    if (!_activeWorkspaceId) {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
        co_return;
    }
    QJsonObject row = edge.toJson();
    // The workspace comes from the active one at the time of sending; insert replaces a value
    // already under that key.
    row.insert(u"workspace_id"_s, *_activeWorkspaceId);
    const QPointer<AppState> self(this);
    try {
        co_await _nodeStore->insertEdge(row);
    } catch (...) {
        if (self)
            _reportError(u"inserting edge into Supabase"_s, std::current_exception(), u"app_state_error_create_connection"_s);
    }
}

QCoro::Task<void> AppState::removeEdge(Edge edge)
{
    saveSnapshot(true);
    QList<Edge> edges = _edges;
    // Both ends and the type must match, in this direction: removing A to B leaves B to A in
    // place, while duplicates of the same edge all go.
    edges.removeIf([&](const Edge &e) { return e.fromNode == edge.fromNode && e.toNode == edge.toNode && e.type == edge.type; });
    _edges = std::move(edges);
    _notify();
    if (!_activeWorkspaceId) {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
        co_return;
    }
    // The backend delete names the type too, so a link of another type between the same two
    // nodes survives there as it does in memory.
    const QString workspaceId = *_activeWorkspaceId;
    const QPointer<AppState> self(this);
    try {
        co_await _nodeStore->deleteEdge(edge.fromNode, edge.toNode, edge.type, workspaceId);
    } catch (...) {
        // When the backend delete fails, the edge stays removed in memory and the user gets the
        // error message.
        if (self)
            _reportError(u"deleting edge from Supabase"_s, std::current_exception(), u"app_state_error_delete_connection"_s);
    }
}

} // namespace kirt
