/*
 * Keeps the list of nodes in memory and the rows on the backend in step. A change shows in the
 * list at once; an edit then waits on a timer per node, with a copy held by the sync coordinator,
 * until typing has paused. A write that fails is either in the replay queue, and the list stays as
 * shown, or it leads to one reload that spares nodes still being written. The coroutines keep a
 * QPointer to the state and test it after a wait, because the state can be destroyed meanwhile.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/attention.h"
#include "functions/date_utils.h"
#include "functions/node_tree.h"
#include "functions/tombstones.h"
#include "globals/account_controller.h"
#include "globals/app_messenger.h"
#include "globals/pending_edits.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/store_log.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QSet>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Two empty optionals are equal, an empty and a set one are not: in addNode a node without a group
// is ordered among the ungrouped children of its parent.
bool sameOptional(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a == b;
}

} // namespace

// Replaces the whole list. The history note and the tombstones need the old list, so both come
// before the move; the refresh of selection and zoom needs the new one, so it comes last.
void AppState::_nodes(QList<Node> nodes, HistoryNote history)
{
    if (history == HistoryNote::Tell)
        _history.noteReplacing(_nodeList);
    // Length is the test for a removal: going from two nodes to one is compared, while swapping
    // one node for another keeps the length and leaves no tombstone.
    if (nodes.size() < _nodeList.size()) {
        const QList<Node> gone = tombstonesOfRemoved(_nodeList, nodes);
        if (!gone.isEmpty()) {
            _velocityHistory = withTombstones(_velocityHistory, gone);
            QList<Node> forGoals;
            for (const Node &tombstone : gone) {
                // A tombstone without a goal counts for the velocity history alone.
                if (tombstone.goalId && !tombstone.goalId->isEmpty())
                    forGoals.append(tombstone);
            }
            if (!forGoals.isEmpty())
                _goalTombstones = withTombstones(_goalTombstones, forGoals);
        }
    }
    _nodeList = std::move(nodes);
    // The index holds positions in the old list. It has to go before the lookups below, which
    // would otherwise return whatever node now lies at the old place.
    _invalidateNodeDerived();
    // Selection and zoom are copies of a node, so they are fetched anew by id. If the id is no
    // longer in the list, the old copy stays.
    if (_selectedNodeValue) {
        if (const Node *current = findNodeById(_selectedNodeValue->id))
            _selectedNode(*current);
    }
    if (_zoomedNode) {
        if (const Node *current = findNodeById(_zoomedNode->id))
            _zoomedNode = *current;
    }
}

// Puts back a list whose records were changed in place. Nothing derived is dropped here and no
// tombstones are made, so every id must still be at its former position; for added, removed or
// reordered nodes use _nodes.
void AppState::_nodesChangedAt(QList<Node> nodes)
{
    _nodeList = std::move(nodes);
    if (_selectedNodeValue) {
        if (const Node *current = findNodeById(_selectedNodeValue->id))
            _selectedNode(*current);
    }
    if (_zoomedNode) {
        if (const Node *current = findNodeById(_zoomedNode->id))
            _zoomedNode = *current;
    }
}

// Collects the positions of the nodes above, nearest first. With root, child and leaf at 0, 1 and
// 2, the leaf's parent and stopAt 2 give {1, 0}. A parent that is not in the list ends the walk,
// and so does an id met before, so a loop of parents cannot hang it.
QList<qsizetype> AppState::_ancestorPositions(const std::optional<QString> &parentId, qsizetype stopAt) const
{
    QList<qsizetype> positions;
    QSet<QString> visited;
    std::optional<QString> next = parentId;
    while (next && !visited.contains(*next)) {
        visited.insert(*next);
        const Node *ancestor = findNodeById(*next);
        if (!ancestor)
            break;
        // findNodeById returns a pointer into _nodeList, so the distance to its first element is
        // the position.
        const qsizetype at = ancestor - _nodeList.constData();
        // In a loop of parents the walk can come back to the edited node, which updateNode has
        // already put first in its own list of places.
        if (at == stopAt)
            break;
        positions.append(at);
        next = ancestor->parentId;
    }
    return positions;
}

// For changes that move, add or remove nodes: the position index, the graph, the ranking and the
// throughput are all built from the list and are dropped together.
void AppState::_invalidateNodeDerived()
{
    _nodeIndex.reset();
    _dropNodeGraph();
    _invalidateRanking();
    _invalidateThroughput();
}

// The fitting is dropped along with the ranked roots, so neither outlives the other.
void AppState::_invalidateRanking()
{
    _dropRankedRoots();
    _invalidateFitting();
}

// The pointer leads into _nodeList and holds until that list changes; copy the node before
// changing it. An empty or unknown id gives null. The index is built on the first lookup after it
// was dropped.
const Node *AppState::findNodeById(const QString &id) const
{
    if (id.isEmpty())
        return nullptr;
    // The tree indexes the same list, the first of a repeated id included; the ranking builds
    // it right after every change anyway.
    if (!_nodeIndex)
        _nodeIndex = _nodeTree().firstPositions();
    const auto found = _nodeIndex->constFind(id);
    return found == _nodeIndex->constEnd() ? nullptr : &_nodeList.at(*found);
}

// Empties the estimates of the nodes above in a list that is not yet the state's own. The position
// index does not fit such a list: in addNode the new node lies in front, so each old node is one
// place further on.
void AppState::_invalidateAncestorAggregates(QList<Node> &nodes, const std::optional<QString> &parentId)
{
    // A few ancestors are searched for in the list: cheaper than indexing a whole board.
    const auto positionOf = [&](const QString &id) {
        const auto found = std::find_if(nodes.cbegin(), nodes.cend(), [&](const Node &n) { return n.id == id; });
        return found == nodes.cend() ? qsizetype(-1) : qsizetype(found - nodes.cbegin());
    };
    QSet<QString> visited;
    std::optional<QString> next = parentId;
    // An id seen before ends the walk, so parents that form a loop are visited once.
    while (next && !visited.contains(*next)) {
        visited.insert(*next);
        const qsizetype at = positionOf(*next);
        if (at < 0)
            break;
        NodeChanges clear;
        // The estimates are emptied, not recomputed: they include work below this node that has
        // just changed.
        clear.unsetNextStepEstimate = true;
        clear.unsetTotalEstimate = true;
        nodes[at] = nodes.at(at).copyWith(clear);
        // The changes touch estimates alone, so the copy still has the parent link the walk goes
        // on with.
        next = nodes.at(at).parentId;
    }
}

void AppState::_selectedNode(const std::optional<Node> &node)
{
    // After disposal the selection is frozen and nobody is signalled.
    if (_disposed)
        return;
    _selectedNodeValue = node;
    emit selectedNodeChanged();
}

// Selecting the node in the spotlight ends the spotlight before its time; selecting another node,
// or none, leaves it running.
void AppState::selectNode(const std::optional<Node> &node)
{
    _selectedNode(node);
    if (node && _spotlightNodeId == node->id) {
        if (_spotlightTimer)
            _spotlightTimer->deleteLater();
        // deleteLater leaves the timer alive until the event loop runs. Clearing the pointer makes
        // a timeout in between fail the comparison in _spotlight and do nothing.
        _spotlightTimer.clear();
        _spotlightNodeId.reset();
        _notify();
    }
}

// One node at a time has the spotlight: a new one takes over and starts the full duration again.
void AppState::_spotlight(const Node &node)
{
    if (_spotlightTimer)
        _spotlightTimer->deleteLater();
    _spotlightNodeId = node.id;
    ClockTimer *timer = Clock::current().createTimer(this);
    timer->setSingleShot(true);
    _spotlightTimer = timer;
    connect(timer, &ClockTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        // A replaced timer can still fire before it is deleted, and must not end the spotlight of
        // the node that came after it.
        if (_spotlightTimer != timer)
            return;
        _spotlightTimer.clear();
        _spotlightNodeId.reset();
        _notify();
    });
    timer->start(spotlightDuration);
    _noticeIfHiddenByFilter(node);
}

// Everything before the first co_await runs inside the call, so the node is in the list, selected
// and in the spotlight even before the caller awaits the task.
QCoro::Task<void> AppState::addNode(Node node, AddNodeOptions options)
{
    const QPointer<AppState> self(this);
    // The snapshot comes before the list changes, so undo leads back to the board without the
    // node.
    saveSnapshot(true);
    const bool pulled = workOnAfterDeadline(node);
    if (pulled)
        node = withWorkOnWithinDeadline(node);

    // Score and lane are computed after the date may have been moved, so they fit the node that is
    // stored.
    const double score = computeAttentionScore(node);
    const QString lane = computeLane(node);

    double sortOrder = node.sortOrder;
    // For a child, order 0 stands for no order given, and it goes behind its siblings in the same
    // group. Siblings at 1, 2.5 and 2 give 3.5; other groups do not count. Without siblings it
    // stays 0.
    if (node.parentId && node.sortOrder == 0) {
        std::optional<double> highest;
        for (const Node &other : std::as_const(_nodeList)) {
            if (other.parentId == node.parentId && sameOptional(other.groupId, node.groupId))
                highest = highest ? std::max(*highest, other.sortOrder) : other.sortOrder;
        }
        if (highest)
            sortOrder = *highest + 1;
    }
    NodeChanges changes;
    changes.sortOrder = sortOrder;
    // A score or lane that came with the node wins over the computed one.
    changes.dbScore = node.dbScore.value_or(score);
    changes.dbLane = node.dbLane.value_or(lane);
    if (!node.workspaceId && _activeWorkspaceId)
        changes.workspaceId = *_activeWorkspaceId;
    const Node stored = node.copyWith(changes);

    QList<Node> next;
    next.reserve(_nodeList.size() + 1);
    next.append(stored);
    next.append(_nodeList);
    // Done on the new list before it is installed, so the list is shown once, with the ancestors'
    // outdated estimates already gone.
    _invalidateAncestorAggregates(next, stored.parentId);
    _nodes(std::move(next));
    if (options.selectAfterAdd)
        _selectedNode(stored);
    if (options.spotlight)
        _spotlight(stored);
    _notify();
    _onNodeAdded(stored);

    // Without a workspace there is no row to write: the node stays in the list and the error tells
    // the user that it is not saved.
    if (!_activeWorkspaceId) {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
        if (pulled)
            showWorkOnPulledNotice(stored);
        co_return;
    }
    QJsonObject row = stored.toJson();
    row.insert(u"workspace_id"_s, *_activeWorkspaceId);
    try {
        co_await _nodeStore->upsertNode(row);
    } catch (...) {
        // The state went while the write was under way. Nothing of it may be touched, and nobody
        // is left to tell.
        if (!self)
            co_return;
        // A caller that takes the failure itself (an attached file takes its item back) decides
        // what the user is told.
        if (options.rethrowOnError) {
            _recoverFromFailedNodeWrite(u"inserting node into Supabase"_s, std::current_exception(),
                u"app_state_error_create_item"_s);
            throw;
        }
        _reportFailedNodeWrite(u"inserting node into Supabase"_s, std::current_exception(),
            u"app_state_error_create_item"_s, u"upsertNode"_s, stored.id);
    }
    // Also reached after a failed write that was reported above, since the node with its moved
    // date is then still shown.
    if (self && pulled)
        showWorkOnPulledNotice(stored);
}

void AppState::showWorkOnPulledNotice(const Node &node)
{
    if (!node.dueDate)
        return;
    messenger().showSnackBar(
        AppTranslations::t(u"work_on_pulled_to_deadline"_s, isGerman(),
            {{u"date"_s, formatDayMonthYear(*node.dueDate)}}),
        successColor());
}

// Shows the edit at once and starts the pause after which it is written. An id that is not in the
// list is ignored, with no write started.
void AppState::updateNode(Node node, bool forceSnapshot)
{
    saveSnapshot(forceSnapshot);
    const Node *previous = findNodeById(node.id);
    if (!previous)
        return;
    // previous points into the list that is about to change, so the position and the old record
    // are taken out first.
    const qsizetype at = previous - _nodeList.constData();
    const Node before = *previous;

    bool pulled = false;
    // The work-on date is moved only by an edit of one of the two dates. Renaming a node whose
    // date already lies after its deadline leaves the date alone.
    if ((before.dueDate != node.dueDate || before.deadline != node.deadline) && workOnAfterDeadline(node)) {
        node = withWorkOnWithinDeadline(node);
        pulled = true;
    }
    NodeChanges changes;
    changes.updatedAt = Clock::current().now();
    if (!node.workspaceId && _activeWorkspaceId)
        changes.workspaceId = *_activeWorkspaceId;
    // Score, lane and estimates describe the node before the edit, so they are emptied even if the
    // caller's copy still carries them.
    changes.unsetDbScore = true;
    changes.unsetDbLane = true;
    changes.unsetNextStepEstimate = true;
    changes.unsetTotalEstimate = true;
    const Node stored = node.copyWith(changes);
    if (pulled)
        showWorkOnPulledNotice(stored);

    // The list is changed where it lies, with the sums of the nodes above it, and never
    // copied: the undo step keeps only the records it changes.
    QList<qsizetype> places {at};
    // The first place is the node itself and the rest are its ancestors, which is why the loop
    // below starts at 1.
    places.append(_ancestorPositions(stored.parentId, at));
    QList<Node> next = _takeNodesForChangeAt(places);
    next[at] = stored;
    NodeChanges clear;
    clear.unsetNextStepEstimate = true;
    clear.unsetTotalEstimate = true;
    for (qsizetype i = 1; i < places.size(); ++i)
        next[places.at(i)] = next.at(places.at(i)).copyWith(clear);
    _nodesChangedAt(std::move(next));
    _notify();
    _onNodeEdited(before, stored);

    // Stops the pause of an earlier edit, so edits at 0, 200 and 400 ms make one write at 1000 ms.
    // It must come before the new copy is held: it releases the held copy under this node's id and
    // would take the new one with it.
    _cancelNodeWrites(QStringList {stored.id});
    _keepEditOnDevice(stored, _currentUserIdOrEmpty());
    ClockTimer *timer = Clock::current().createTimer(this);
    timer->setSingleShot(true);
    const QString id = stored.id;
    // The user is noted at the time of the edit; the session may be another's when the timer
    // fires.
    _nodeWriteTimers.insert(id, {timer, _currentUserIdOrEmpty()});
    connect(timer, &ClockTimer::timeout, this, [this, timer, id, stored] {
        const auto entry = _nodeWriteTimers.constFind(id);
        // The map decides whether a timer still counts. One that was cancelled or replaced just
        // deletes itself.
        if (entry == _nodeWriteTimers.constEnd() || entry->timer != timer) {
            timer->deleteLater();
            return;
        }
        // An earlier write of this node still on its way (the insert of a new node, say) could
        // land after this one and undo it: this one waits until that has landed.
        if (_nodeStore->inFlightCount(id) > 0) {
            // The entry stays in the map during this further pause, so the edit still counts as
            // waiting and can be flushed or cancelled.
            timer->start(nodeWriteDelay);
            return;
        }
        timer->deleteLater();
        // Read before the erase, after which the entry can no longer be used.
        const QString userId = entry->userId;
        _nodeWriteTimers.erase(entry);
        // An edit made in one user's session is never written under another's: it waits in
        // the replay queue for its user.
        if (userId != _currentUserIdOrEmpty()) {
            _keepNodeWriteForUser(stored, userId);
            return;
        }
        _flushNodeUpsert(stored);
    });
    timer->start(nodeWriteDelay);
}

// Catches every failure itself, because the timer that starts it does not await the task and an
// exception would reach nobody.
QCoro::Task<void> AppState::_flushNodeUpsert(Node node)
{
    const QPointer<AppState> self(this);
    QJsonObject row = node.toJson();
    const QJsonValue workspace = row.value(u"workspace_id"_s);
    // The node's own workspace is kept; the active one just fills a gap.
    if ((workspace.isUndefined() || workspace.isNull()) && _activeWorkspaceId)
        row.insert(u"workspace_id"_s, *_activeWorkspaceId);
    try {
        co_await _nodeStore->upsertNode(row);
    } catch (...) {
        if (self)
            _reportFailedNodeWrite(u"updating node in Supabase"_s, std::current_exception(),
                u"app_state_error_update_item"_s, u"upsertNode"_s, node.id);
    }
}

// Without a list of ids it cancels every waiting write, with an empty list none. KeptEdit::Keep is
// for callers that send or queue the edit by another way and still need the copy on the device.
void AppState::_cancelNodeWrites(const std::optional<QStringList> &ids, KeptEdit kept)
{
    // The keys are copied first, because the loop erases from the map.
    const QStringList which = ids ? *ids : _nodeWriteTimers.keys();
    for (const QString &id : which) {
        const auto entry = _nodeWriteTimers.find(id);
        if (entry == _nodeWriteTimers.end())
            continue;
        entry->timer->stop();
        entry->timer->deleteLater();
        _nodeWriteTimers.erase(entry);
        // An edit that will not be sent must not come back from the device at the next start
        // (over a completion or a delete, say).
        if (kept == KeptEdit::Release)
            sync().release(u"upsertNode"_s, id);
    }
}

// Holds a copy from the moment of the edit, so that an app killed during the pause still has it at
// the next start.
void AppState::_keepEditOnDevice(const Node &node, const QString &userId)
{
    QJsonObject row = node.toJson();
    const QJsonValue workspace = row.value(u"workspace_id"_s);
    if ((workspace.isUndefined() || workspace.isNull()) && _activeWorkspaceId)
        row.insert(u"workspace_id"_s, *_activeWorkspaceId);
    // A row without a workspace is not held.
    if (row.value(u"workspace_id"_s).toString().isEmpty())
        return;
    SyncCoordinator::GuardOptions options;
    // The node's id is the key, the same one _cancelNodeWrites releases by.
    options.dedupeKey = node.id;
    options.persistPayload = row;
    sync().hold(u"upsertNode"_s, options, userId);
}

void AppState::_reportFailedNodeWrite(const QString &description, const std::exception_ptr &error,
    const QString &key, const QString &kind, const QString &nodeId)
{
    // The coordinator knows whether the write is in its queue. If it is not, the change is lost to
    // the backend and the list has to be loaded again.
    if (!sync().holdsWrite(kind, nodeId)) {
        _recoverFromFailedNodeWrite(description, error, key);
        return;
    }
    // Queued is not failed: the change stays as it is shown and goes out with the replay; a
    // reload now could only fail as the write did.
    _appendErrorLine(description, failureText(error));
    // While the flag is set, further queued writes add a log line and no second notice.
    if (_queuedNoticeShown)
        return;
    _queuedNoticeShown = true;
    _showInfo(AppTranslations::t(u"app_state_change_queued_offline"_s, isGerman()));
}

void AppState::_keepNodeWriteForUser(const Node &node, const QString &userId)
{
    const QJsonObject row = node.toJson();
    // The active workspace is not filled in here as it is elsewhere: by now it may be that of
    // another user's session. Without a user or a workspace nothing is queued.
    if (userId.isEmpty() || row.value(u"workspace_id"_s).toString().isEmpty())
        return;
    SyncCoordinator::GuardOptions options;
    options.dedupeKey = node.id;
    options.persistPayload = row;
    sync().queueUnsent(u"upsertNode"_s, options, userId);
}

// Turns waiting edits into queued ones without sending anything, so closing does not depend on the
// network. The row comes from the current list; a node removed since its edit is skipped.
void AppState::_settlePendingNodeWritesAtClose()
{
    if (_nodeWriteTimers.isEmpty())
        return;
    for (auto entry = _nodeWriteTimers.cbegin(); entry != _nodeWriteTimers.cend(); ++entry) {
        const Node *node = findNodeById(entry.key());
        if (!node)
            continue;
        QJsonObject row = node->toJson();
        const QJsonValue workspace = row.value(u"workspace_id"_s);
        if ((workspace.isUndefined() || workspace.isNull()) && _activeWorkspaceId)
            row.insert(u"workspace_id"_s, *_activeWorkspaceId);
        if (row.value(u"workspace_id"_s).toString().isEmpty())
            continue;
        SyncCoordinator::GuardOptions options;
        options.dedupeKey = node->id;
        options.persistPayload = row;
        // Replaces the copy kept since the edit; an edit of another user's session waits in the
        // queue for that user.
        sync().queueUnsent(u"upsertNode"_s, options, entry->userId);
    }
    // Keep, because the queued rows have the same kind and key as the held copies, and a release
    // would drop them.
    _cancelNodeWrites(std::nullopt, KeptEdit::Keep);
    sync().persistNow();
}

// Sends the waiting edits now, in one batch, instead of at the end of their pauses.
QCoro::Task<void> AppState::_flushPendingNodeUpserts()
{
    // Comes before the map is looked at, so an edit that a listener hands in on this signal is
    // sent as well.
    emit PendingEdits::instance()->flushing(this);
    if (_nodeWriteTimers.isEmpty())
        co_return;
    const QString userId = _currentUserIdOrEmpty();
    QSet<QString> ids;
    for (auto entry = _nodeWriteTimers.cbegin(); entry != _nodeWriteTimers.cend(); ++entry) {
        if (entry->userId == userId) {
            ids.insert(entry.key());
        } else if (const Node *node = findNodeById(entry.key())) {
            _keepNodeWriteForUser(*node, entry->userId);
        }
    }
    // Each kept copy goes once the batch below has written its node, or its failed write is
    // queued in its place.
    _cancelNodeWrites(std::nullopt, KeptEdit::Keep);
    // The nodes are read from the list, which holds the latest version, and go out in its order.
    QList<Node> pending;
    for (const Node &node : std::as_const(_nodeList)) {
        if (ids.contains(node.id))
            pending.append(node);
    }
    co_await _persistNodeUpdates(pending);
}

QCoro::Task<void> AppState::_persistNodeUpdates(QList<Node> nodes)
{
    co_await _upsertNodesInWorkspace(std::move(nodes), _activeWorkspaceId, u"persisting a node update"_s);
}

// Returns the ids that did not get through: those the store refused or, if the call failed, those
// of the whole batch. With three rows and one refused that is one id; after an exception it is
// three. Rows without a workspace are neither sent nor returned.
QCoro::Task<QStringList> AppState::_upsertNodesInWorkspace(
    QList<Node> nodes, std::optional<QString> workspaceId, QString description)
{
    const QPointer<AppState> self(this);
    QList<QJsonObject> rows;
    rows.reserve(nodes.size());
    for (const Node &node : std::as_const(nodes)) {
        QJsonObject row = node.toJson();
        // A workspace passed in replaces the one in the rows; without it each row keeps its own.
        if (workspaceId)
            row.insert(u"workspace_id"_s, *workspaceId);
        const QJsonValue workspace = row.value(u"workspace_id"_s);
        if (workspace.isUndefined() || workspace.isNull())
            continue;
        rows.append(row);
    }
    if (rows.isEmpty())
        co_return QStringList();
    try {
        const QStringList refused = co_await _nodeStore->upsertNodes(rows);
        if (self) {
            for (const QString &id : refused)
                _reportError(description, u"refused: "_s + id);
        }
        co_return refused;
    } catch (...) {
        if (self)
            _reportError(description, std::current_exception());
    }
    QStringList all;
    for (const QJsonObject &row : std::as_const(rows))
        all.append(row.value(u"id"_s).toString());
    co_return all;
}

void AppState::_recoverFromFailedNodeWrite(const QString &description, const std::exception_ptr &error, const QString &key)
{
    _reportError(description, error, key);
    // Several writes can fail together; the flag lets them share one reload.
    if (_writeRecoveryPending || !_activeWorkspaceId)
        return;
    _writeRecoveryPending = true;
    // Queued, so the reload starts from the event loop and not inside the handler of the failed
    // write. It is dropped if the state is destroyed first.
    QMetaObject::invokeMethod(this, [this] { _runRecoveryReload(); }, Qt::QueuedConnection);
}

QCoro::Task<void> AppState::_runRecoveryReload()
{
    const QPointer<AppState> self(this);
    try {
        co_await _reloadNodesFromServer();
    } catch (...) {
        if (self)
            _reportError(u"reloading nodes after a failed write"_s, std::current_exception());
    }
    // Reset after a failed reload too, or no later failed write could start one.
    if (self)
        _writeRecoveryPending = false;
}

// Loads the workspace anew without losing what changed here during the load. It throws if loading
// fails, so the caller reports it.
QCoro::Task<void> AppState::_reloadNodesFromServer()
{
    if (!_activeWorkspaceId)
        co_return;
    const QPointer<AppState> self(this);
    const QString workspaceId = *_activeWorkspaceId;
    const qint64 generation = _loadGeneration;
    WriteTrackingNodeStore *store = _nodeStore.get();
    // Started before the request: a node written while the rows are on their way may come back in
    // its old version.
    const WriteTrackingNodeStore::Recording recording = store->startRecording();
    QList<Node> loaded;
    try {
        loaded = co_await store->loadNodes(workspaceId);
    } catch (...) {
        // The store goes with the state, so the pointer may be used only while the state is there.
        if (self)
            store->stopRecording(recording);
        throw;
    }
    if (!self)
        co_return;
    store->stopRecording(recording);
    // Rows of a workspace left meanwhile, or of a session that ended, belong nowhere now.
    if (_activeWorkspaceId != workspaceId || _loadGeneration != generation)
        co_return;
    // The order matters: the server's rows first, then the queued offline writes over them, then
    // one notification for the result.
    _nodes(_withLocalNodesKept(std::move(loaded), *recording));
    _applyPendingNodeWrites();
    _notify();
}

QList<Node> AppState::_withLocalNodesKept(QList<Node> loaded, QSet<QString> written) const
{
    // An edit still in its pause has not reached the store, so the recording does not know it; its
    // id is added from the timers.
    for (auto entry = _nodeWriteTimers.cbegin(); entry != _nodeWriteTimers.cend(); ++entry)
        written.insert(entry.key());
    if (written.isEmpty())
        return loaded;
    return keepNodesWrittenDuringReload(_nodeList, loaded, written);
}

// Lays the queued deletes and upserts over the list, so a reload does not bring back what the user
// changed offline. An exception leaves the list as it was loaded.
void AppState::_applyPendingNodeWrites()
{
    try {
        const QSet<QString> deletes = sync().pendingNodeDeletes();
        const QList<QJsonObject> upserts = sync().pendingNodeUpserts();
        if (deletes.isEmpty() && upserts.isEmpty())
            return;
        QList<Node> written;
        written.reserve(upserts.size());
        for (const QJsonObject &row : upserts)
            written.append(Node::fromJson(row));
        _nodes(withQueuedNodeWrites(_nodeList, deletes, std::move(written)));
    } catch (...) {
        _reportError(u"reapplying pending offline writes"_s, std::current_exception());
    }
}

QCoro::Task<void> AppState::signOut()
{
    const QPointer<AppState> self(this);
    // Sent while the session is still this user's; afterwards the edits could only wait in the
    // queue for the next sign-in.
    co_await _flushPendingNodeUpserts();
    if (!self)
        co_return;
    // Undo and redo writes still on their way are this user's edits too.
    co_await _waitForSnapshotSyncs();
    if (!self)
        co_return;
    co_await accountController().signOut();
}

} // namespace kirt
