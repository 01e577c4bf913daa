/*
 * Changes the status of nodes and removes them, on screen first and on the backend after.
 * Completing, reopening and deleting share one shape: settle any waiting edit, save an undo
 * snapshot, change the local list and notify, then send the request. A failed completion or
 * reopening puts the old nodes back; a successful one reads back the rows changed since the click,
 * or the whole board when the backend made copies. Deleting and clearing detach the notes to keep
 * before the backend takes the subtree, and remove stored files last. Where a coroutine uses the
 * state again after a wait, it checks a QPointer first.
 */
#include "globals/app_state.h"

#include "functions/node_tree.h"
#include "globals/mail_state.h"
#include "integrations/backend_errors.h"
#include "integrations/node_file_service.h"
#include "integrations/sync_coordinator.h"
#include "integrations/system_time_zone.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// An empty string counts as unset, just like no value, so callers treat an empty parent or
// workspace id as none.
bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Notes, links and file items carry no status of their own to complete.
bool completable(const Node &node)
{
    // Trimmed and lowered first, so " Note " matches as well. The facet decides for notes, the
    // kind for links and files.
    const QString facet = node.primaryFacet().trimmed().toLower();
    const QString kind = node.kind.trimmed().toLower();
    return facet != u"note" && kind != u"link" && kind != u"file";
}

// Keeps the order of what remains; ids that match no node are ignored.
QList<Node> withoutIds(const QList<Node> &nodes, const QSet<QString> &ids)
{
    QList<Node> out;
    out.reserve(nodes.size());
    for (const Node &node : nodes) {
        if (!ids.contains(node.id))
            out.append(node);
    }
    return out;
}

} // namespace

// Tells whether the backend answered, and marks the app offline when it did not, so a call has an
// effect beyond its result. The error must not be null, since it is rethrown to find its type.
bool AppState::_reachedBackend(const std::exception_ptr &error)
{
    bool answered = false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendFailure &failure) {
        // A status of 0 means that no answer came: 500 gives true, while 0 gives false and marks
        // the app offline.
        answered = failure.status() != 0;
    } catch (...) {
        // Other errors carry no status, so the sync's present view of the connection decides.
        answered = !sync().isOffline();
    }
    if (!answered)
        sync().markOffline();
    return answered;
}

// Falls back to UTC when the system names no zone, so the completion request has a zone to send.
QString AppState::_localTimeZone()
{
    return localIanaTimeZone().value_or(u"UTC"_s);
}

// Made at the first use and kept; later calls return the same service, with the client of that
// first call.
NodeFileService &AppState::_fileService()
{
    if (!_files)
        _files = std::make_shared<NodeFileService>(client());
    return *_files;
}

// Takes over an edit that waits on a timer and returns the node as the list now holds it, for the
// caller to send itself. Gives nothing when no edit waits, when the node is no longer in the list,
// or when the edit belongs to another user.
std::optional<Node> AppState::_takePendingWrite(const QString &id)
{
    const auto entry = _nodeWriteTimers.constFind(id);
    if (entry == _nodeWriteTimers.constEnd())
        return std::nullopt;
    // Both values are copied before the cancel below, so nothing has to read the timer's entry
    // after it.
    const bool sameSession = entry->userId == _currentUserIdOrEmpty();
    const QString owner = entry->userId;
    const Node *node = findNodeById(id);
    // The edit is sent before the completion: its kept copy goes once that write has.
    _cancelNodeWrites(QStringList {id}, node ? KeptEdit::Keep : KeptEdit::Release);
    if (!node)
        return std::nullopt;
    // An edit of another user's session is never sent under this one, nor lost: it waits in
    // the replay queue for its user.
    if (!sameSession) {
        _keepNodeWriteForUser(*node, owner);
        return std::nullopt;
    }
    return *node;
}

// Marks the node, and with the cascade its descendants, done in the list, and returns each changed
// place with the node as it was. Nodes already done keep their completion time. An id that is not
// in the list gives no targets.
QList<std::pair<qsizetype, Node>> AppState::_applyLocalDone(const QString &nodeId, bool cascadeChildren, const QDateTime &now)
{
    QList<const Node *> targets;
    const Node *completed = findNodeById(nodeId);
    if (completed)
        targets.append(completed);
    if (completed && cascadeChildren)
        targets.append(_nodeTree().descendantsOf(nodeId));
    QList<qsizetype> places;
    QSet<qsizetype> taken;
    for (const Node *node : std::as_const(targets)) {
        // The subtraction gives a list position only because the pointers point into _nodeList
        // itself, so the list must not change until the positions are gathered.
        const qsizetype at = node - _nodeList.constData();
        if (node->status != u"done" && completable(*node) && !taken.contains(at)) {
            taken.insert(at);
            places.append(at);
        }
    }
    // Places before doneCount are completed, those after it are ancestors. With places 4, 7, 1 and
    // a doneCount of 2, nodes 4 and 7 get the done change and node 1 only loses its two estimates.
    const qsizetype doneCount = places.size();
    // The sums above the node are counted again; the completed nodes keep theirs.
    for (const qsizetype at : _ancestorPositions(completed ? completed->parentId : std::nullopt)) {
        if (!taken.contains(at)) {
            taken.insert(at);
            places.append(at);
        }
    }

    QList<std::pair<qsizetype, Node>> before;
    before.reserve(places.size());
    QList<Node> next = _takeNodesForChangeAt(places);
    NodeChanges done;
    done.status = u"done"_s;
    done.updatedAt = now;
    done.touchedAt = now;
    done.completedAt = now;
    NodeChanges clear;
    clear.unsetNextStepEstimate = true;
    clear.unsetTotalEstimate = true;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const qsizetype at = places.at(i);
        // The old node is copied before its place is overwritten; putting it back after a failure
        // depends on this.
        before.append({at, next.at(at)});
        next[at] = next.at(at).copyWith(i < doneCount ? done : clear);
    }
    _nodesChangedAt(std::move(next));
    _notify();
    return before;
}

// The saved positions are ignored and each node is looked up by id, because the list may have
// changed during the wait. A node that has left the list is not put back. The caller notifies.
void AppState::_putNodesBack(const QList<std::pair<qsizetype, Node>> &before)
{
    // Each node goes back where it now stands; other changes made meanwhile stay.
    QList<std::pair<qsizetype, const Node *>> back;
    for (const auto &[at, node] : before) {
        if (const Node *current = findNodeById(node.id))
            back.append({current - _nodeList.constData(), &node});
    }
    // All positions are known before the list is taken for the change, as the lookups above read
    // _nodeList.
    QList<qsizetype> places;
    for (const auto &[at, node] : std::as_const(back))
        places.append(at);
    QList<Node> next = _takeNodesForChangeAt(places);
    for (const auto &[at, node] : std::as_const(back))
        next[at] = *node;
    _nodesChangedAt(std::move(next));
}

// Shows the node done at once, then asks the backend and returns its reply. A failure gives no
// value, after the local change was taken back. An id that the list does not hold is still sent.
// The id is taken by value, since the caller's string may be gone when the coroutine resumes.
QCoro::Task<std::optional<QJsonObject>> AppState::completeNode(QString nodeId, bool cascadeChildren)
{
    const QPointer<AppState> self(this);
    // Read once at the click: it stamps the nodes and later sets where the search for changed rows
    // begins.
    const QDateTime now = Clock::current().now();
    // The waiting edit is taken as it stands before the node shows done.
    const std::optional<Node> edited = _takePendingWrite(nodeId);
    saveSnapshot(true);
    // Only the nodes the completion changed are kept as they were, to put back on a failure.
    const QList<std::pair<qsizetype, Node>> before = _applyLocalDone(nodeId, cascadeChildren, now);
    // What the completion changed here the backend must answer as done; its own changes (the
    // next occurrence among them) come with the rows it touched.
    QHash<QString, QString> expected;
    for (const auto &[at, was] : before) {
        const Node &node = _nodeList.at(at);
        // Ancestors are in the list too, but they only lost estimates; with an equal status they
        // are not expected back.
        if (node.status != was.status)
            expected.insert(node.id, node.status);
    }

    std::optional<QJsonObject> reply;
    try {
        if (edited) {
            // An error thrown by this write also ends in the catch below, and the completion is
            // then not sent.
            co_await _flushNodeUpsert(*edited);
            if (!self)
                co_return std::nullopt;
        }
        const QString timeZone = _localTimeZone();
        reply = co_await _nodeStore->completeNode(nodeId, cascadeChildren, timeZone);
    } catch (...) {
        if (!self)
            co_return std::nullopt;
        const std::exception_ptr error = std::current_exception();
        _reportError(u"completing node"_s, error);
        _putNodesBack(before);
        // The next occurrence is named only when the backend answered; a completion that never
        // reached it says so.
        _lastError(_reachedBackend(error) ? u"app_state_could_create_next_occurrence"_s
                                          : u"app_state_error_complete_offline"_s);
        _notify();
        co_return std::nullopt;
    }
    if (!self)
        co_return reply;
    const QString where = u"reloading nodes after completing"_s;
    // The next occurrence of a recurring task is read with the completed rows. It carries
    // copies of the task's open work below it, with ids only the backend knows: then the
    // whole board is read, as before.
    const QString nextId = reply ? reply->value(u"next_id"_s).toString() : QString();
    bool copiesBelow = false;
    if (!nextId.isEmpty()) {
        expected.insert(nextId, u"open"_s);
        for (const Node *below : _nodeTree().descendantsOf(nodeId))
            copiesBelow = copiesBelow || below->isTaskOrGoal();
    }
    if (copiesBelow) {
        co_await _reloadNodesQuietly(where);
        co_return reply;
    }
    // Begins a margin before the click, so that rows stamped by a backend clock slightly behind
    // this device's are still found.
    const QDateTime since = now.addSecs(-std::chrono::seconds(changedRowsClockMargin).count());
    co_await _reloadChangedNodesQuietly(where, since, expected);
    co_return reply;
}

// Reopens just this node, locally first, and leaves its descendants alone. The present status is
// not checked, so a node that is already open is stamped and sent as well.
QCoro::Task<void> AppState::reopenNode(QString nodeId)
{
    const QPointer<AppState> self(this);
    const std::optional<Node> edited = _takePendingWrite(nodeId);
    saveSnapshot(true);
    const QDateTime now = Clock::current().now();
    // Stays empty when the node is not in the list; the request goes out all the same.
    QHash<QString, QString> expected;
    QList<std::pair<qsizetype, Node>> before;
    if (const Node *node = findNodeById(nodeId)) {
        expected.insert(nodeId, u"open"_s);
        const qsizetype at = node - _nodeList.constData();
        NodeChanges open;
        open.status = u"open"_s;
        // The completion time is cleared here, whereas reopenAllCompletedTasks keeps it.
        open.unsetCompletedAt = true;
        open.touchedAt = now;
        open.updatedAt = now;
        QList<Node> next = _takeNodesForChangeAt({at});
        before.append({at, next.at(at)});
        next[at] = next.at(at).copyWith(open);
        _nodesChangedAt(std::move(next));
        _notify();
    }
    try {
        if (edited) {
            co_await _flushNodeUpsert(*edited);
            if (!self)
                co_return;
        }
        co_await _nodeStore->reopenNode(nodeId);
    } catch (...) {
        if (!self)
            co_return;
        const std::exception_ptr error = std::current_exception();
        _reportError(u"reopening node"_s, error);
        _putNodesBack(before);
        _lastError(_reachedBackend(error) ? u"app_state_error_update_item"_s : u"app_state_error_reopen_offline"_s);
        _notify();
        co_return;
    }
    if (!self)
        co_return;
    const QString where = u"reloading nodes after reopening"_s;
    const QDateTime since = now.addSecs(-std::chrono::seconds(changedRowsClockMargin).count());
    co_await _reloadChangedNodesQuietly(where, since, expected);
}

// Every status other than done leads to a completion, and so does an id that is not in the list. A
// completion from here never cascades.
QCoro::Task<void> AppState::toggleDone(QString nodeId)
{
    const Node *node = findNodeById(nodeId);
    if (node && node->status == u"done")
        co_await reopenNode(nodeId);
    else
        co_await completeNode(nodeId, false);
}

// Picks the ids below the root that outlive its deletion: notes, and whatever hangs below a note.
// Parents must come before their children, since a child looks for its parent among the survivors
// found so far. For task, note, under-note, sub, with under-note below note, the result is note
// and under-note.
QSet<QString> AppState::_collectPreservedNoteIds(const QStringList &subtreeIds, const QString &rootId) const
{
    QSet<QString> survivors;
    for (const QString &id : subtreeIds) {
        // The root goes even when it is a note itself, so what hangs below it survives only if it
        // is a note or lies below another one.
        if (id == rootId)
            continue;
        const Node *node = findNodeById(id);
        if (!node)
            continue;
        if (node->primaryFacet().trimmed().toLower() == u"note" || (node->parentId && survivors.contains(*node->parentId)))
            survivors.insert(id);
    }
    return survivors;
}

// Cuts loose only the topmost survivors; one whose parent also survives keeps that parent. The
// caller must write the returned copies before the backend deletes the old parent, or their rows
// would go with it.
QList<Node> AppState::_detachPreservedNotes(const QSet<QString> &survivors)
{
    if (survivors.isEmpty())
        return {};
    const QDateTime now = Clock::current().now();
    QList<Node> detached;
    QList<Node> next;
    next.reserve(_nodeList.size());
    for (const Node &node : std::as_const(_nodeList)) {
        if (survivors.contains(node.id) && isSet(node.parentId) && !survivors.contains(*node.parentId)) {
            NodeChanges loose;
            loose.unsetParentId = true;
            loose.unsetGroupId = true;
            loose.updatedAt = now;
            detached.append(node.copyWith(loose));
            next.append(detached.last());
        } else {
            next.append(node);
        }
    }
    _nodes(std::move(next));
    return detached;
}

// Changes the given list in place and returns copies of just the nodes that changed, so that the
// caller can write them to the backend.
QList<Node> AppState::_clearGoalLinksTo(QList<Node> &nodes, const QSet<QString> &removedIds)
{
    const QDateTime now = Clock::current().now();
    QList<Node> cleared;
    for (Node &node : nodes) {
        if (!node.goalId || !removedIds.contains(*node.goalId))
            continue;
        NodeChanges unlink;
        unlink.unsetGoalId = true;
        unlink.updatedAt = now;
        node = node.copyWith(unlink);
        cleared.append(node);
    }
    return cleared;
}

// Changes only the messages held in memory; nothing is sent from here.
void AppState::_unlinkMessagesFrom(const QSet<QString> &removedIds)
{
    EmailMessageChanges unlink;
    unlink.unsetRelatedNodeId = true;
    for (EmailMessage &message : mailState().messages) {
        if (message.relatedNodeId && removedIds.contains(*message.relatedNodeId))
            message = message.copyWith(unlink);
    }
}

// The paths come from the nodes themselves, so callers gather the nodes before they leave the
// list. A node without a workspace counts as one of the active workspace; with neither, it is
// skipped.
QStringList AppState::_ownedStoredFiles(const QList<Node> &removed) const
{
    QStringList paths;
    for (const Node &node : removed) {
        const std::optional<QString> workspace
            = isSet(node.workspaceId) ? std::optional<QString>(node.workspaceId) : _activeWorkspaceId;
        if (workspace)
            paths.append(NodeFileService::storedFilesOf(node, *workspace));
    }
    return paths;
}

// Returns the nodes whose goal link was cleared, for the caller to write. No value means that no
// workspace is active: the local removal stays, an error is shown and the caller must stop. An
// empty list is different, as there was just no link to clear and the caller goes on.
std::optional<QList<Node>> AppState::_removeNodesLocally(
    const QSet<QString> &removedIds, const std::optional<QString> &parentId)
{
    // Links and sums are corrected in this private list, so the board never shows a half-changed
    // state.
    QList<Node> remaining = withoutIds(_nodeList, removedIds);
    const QList<Node> unlinked = _clearGoalLinksTo(remaining, removedIds);
    _invalidateAncestorAggregates(remaining, parentId);
    _nodes(std::move(remaining));
    _unlinkMessagesFrom(removedIds);
    // The comments and links of removed nodes go with them; the backend removes their rows
    // along with the nodes.
    _comments.removeIf([&](const NodeComment &comment) { return removedIds.contains(comment.nodeId); });
    _edges.removeIf([&](const Edge &edge) { return removedIds.contains(edge.fromNode) || removedIds.contains(edge.toNode); });
    // Without these two resets a removed node would stay selected or zoomed.
    if (_selectedNodeValue && removedIds.contains(_selectedNodeValue->id))
        _selectedNode(std::nullopt);
    if (_zoomedNode && removedIds.contains(_zoomedNode->id))
        _zoomedNode.reset();
    _notify();
    if (!_activeWorkspaceId) {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
        return std::nullopt;
    }
    return unlinked;
}

// Survivors, file paths and the parent are worked out while the nodes are still in the list. Only
// then are they removed locally, and after that on the backend.
QCoro::Task<void> AppState::deleteNode(QString id)
{
    const QPointer<AppState> self(this);
    saveSnapshot(true);
    const QStringList subtree = _collectNodeSubtreeIds(id);
    const QSet<QString> survivors = _collectPreservedNoteIds(subtree, id);
    const QList<Node> detached = _detachPreservedNotes(survivors);
    QSet<QString> removedIds;
    QStringList removedInOrder;
    for (const QString &each : subtree) {
        if (!survivors.contains(each)) {
            removedIds.insert(each);
            removedInOrder.append(each);
        }
    }
    _cancelNodeWrites(removedInOrder);
    QList<Node> removed;
    for (const QString &each : std::as_const(removedInOrder)) {
        if (const Node *node = findNodeById(each))
            removed.append(*node);
    }
    const QStringList paths = _ownedStoredFiles(removed);
    const Node *deleted = findNodeById(id);
    // Copied out, because the pointer looks into the list that is replaced next.
    const std::optional<QString> parentId = deleted ? deleted->parentId : std::nullopt;

    const std::optional<QList<Node>> unlinked = _removeNodesLocally(removedIds, parentId);
    if (!unlinked)
        co_return;
    std::exception_ptr failure;
    {
        // The backend removes the descendants along with the node; until it has, a reload that
        // read the rows before must not bring them back. Released before a failure reloads.
        const WriteTrackingNodeStore::InFlightMark removing = _nodeStore->markInFlight(removedInOrder);
        try {
            // The detached notes are written first: while their rows still name the old parent,
            // they count as part of the subtree the backend removes. A refused write throws, so
            // the delete is not sent.
            co_await _persistNodesOrThrow(detached);
            if (self)
                co_await _persistNodesOrThrow(*unlinked);
            if (self)
                co_await _nodeStore->deleteNode(id);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    if (failure) {
        _reportFailedNodeWrite(
            u"deleting node from Supabase"_s, failure, u"app_state_error_delete_item"_s, u"deleteNode"_s, id);
        co_return;
    }
    // Reached only when nothing above threw, so a failed delete leaves the stored files alone.
    co_await _fileService().remove(paths);
}

// Turns refused ids into an exception, so that callers stop before the delete they prepare.
// Refused ids a and b give "nodes not written: a, b". An empty list sends nothing.
QCoro::Task<void> AppState::_persistNodesOrThrow(QList<Node> nodes)
{
    if (nodes.isEmpty())
        co_return;
    const QStringList refused = co_await _upsertNodesInWorkspace(std::move(nodes), _activeWorkspaceId,
        u"persisting a node update"_s);
    if (!refused.isEmpty())
        throw std::runtime_error("nodes not written: " + refused.join(u", "_s).toStdString());
}

QCoro::Task<void> AppState::clearAllCompletedTasks()
{
    const QPointer<AppState> self(this);
    QSet<QString> candidates;
    for (const Node &node : std::as_const(_nodeList)) {
        if (node.status == u"done" && !completedTaskHoldsOpenWork(node.id))
            candidates.insert(node.id);
    }
    // Returns before the snapshot, so that a click with nothing to clear adds no undo step.
    if (candidates.isEmpty())
        co_return;
    saveSnapshot(true);

    // A root is a candidate whose parent is not one. With a done task a above a done task b, both
    // are candidates but only a is a root, and the backend removes b along with it.
    QStringList roots;
    QSet<QString> rootSet;
    for (const Node &node : std::as_const(_nodeList)) {
        if (candidates.contains(node.id) && !rootSet.contains(node.id)
            && (!node.parentId || !candidates.contains(*node.parentId))) {
            rootSet.insert(node.id);
            roots.append(node.id);
        }
    }
    QSet<QString> removedIds = candidates;
    QSet<QString> survivors;
    for (const QString &root : std::as_const(roots)) {
        const QStringList subtree = _collectNodeSubtreeIds(root);
        const QSet<QString> kept = _collectPreservedNoteIds(subtree, root);
        survivors.unite(kept);
        // Adds descendants that are no candidates themselves, such as file items, because the
        // backend removes them with the root.
        for (const QString &each : subtree) {
            if (!kept.contains(each))
                removedIds.insert(each);
        }
    }
    // A candidate goes even if a note above it would keep it. Say note n hangs below the cleared
    // task a, and the done task c below n: from a's side both n and c survive, but c is a
    // candidate, so only n is left to detach.
    survivors.subtract(removedIds);
    const QList<Node> detached = _detachPreservedNotes(survivors);
    _cancelNodeWrites(QStringList(removedIds.cbegin(), removedIds.cend()));

    QList<Node> removed;
    for (const Node &node : std::as_const(_nodeList)) {
        if (removedIds.contains(node.id))
            removed.append(node);
    }
    const QStringList paths = _ownedStoredFiles(removed);
    const std::optional<QList<Node>> unlinked = _removeNodesLocally(removedIds, std::nullopt);
    if (!unlinked)
        co_return;
    std::exception_ptr failure;
    {
        // Only the roots are named; the backend removes what hangs below them.
        const WriteTrackingNodeStore::InFlightMark removing
            = _nodeStore->markInFlight(QStringList(removedIds.cbegin(), removedIds.cend()));
        try {
            co_await _persistNodesOrThrow(detached);
            if (self)
                co_await _persistNodesOrThrow(*unlinked);
            if (self)
                co_await _nodeStore->deleteNodes(roots);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    if (failure) {
        _reportError(u"deleting completed nodes"_s, failure);
        // The restored nodes go to the end, so a list a, b from which a was cleared comes back as
        // b, a.
        QList<Node> restored = _nodeList;
        restored.append(removed);
        _nodes(std::move(restored));
        _lastError(u"app_state_error_clear_completed"_s);
        _notify();
        co_return;
    }
    co_await _fileService().remove(paths);
}

// Reopens every done node of whatever kind and leaves the completion times in place. Refused
// writes only raise an error; the list stays reopened.
QCoro::Task<void> AppState::reopenAllCompletedTasks()
{
    saveSnapshot(true);
    const QDateTime now = Clock::current().now();
    QList<Node> next;
    QList<Node> reopened;
    next.reserve(_nodeList.size());
    for (const Node &node : std::as_const(_nodeList)) {
        if (node.status != u"done") {
            next.append(node);
            continue;
        }
        NodeChanges open;
        open.status = u"open"_s;
        open.updatedAt = now;
        open.touchedAt = now;
        reopened.append(node.copyWith(open));
        next.append(reopened.last());
    }
    // Without a workspace the change stays local, and the error is shown only if something was
    // reopened.
    const bool local = !_activeWorkspaceId;
    if (local && !reopened.isEmpty()) {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
    }
    _nodes(std::move(next));
    _notify();
    if (local || reopened.isEmpty())
        co_return;
    // Nothing above suspends, so the guard is needed only from this one wait on.
    const QPointer<AppState> self(this);
    const QStringList refused = co_await _upsertNodesInWorkspace(reopened, _activeWorkspaceId, u"reopening node"_s);
    if (self && !refused.isEmpty()) {
        _lastError(u"app_state_error_reopen_task"_s);
        _notify();
    }
}

} // namespace kirt
