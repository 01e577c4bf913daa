#include "globals/app_state.h"

#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"

#include <QCoroSignal>
#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

void AppState::saveSnapshot(bool force)
{
    _history.record(_nodeList, _edges, force, Clock::current().now());
}

QCoro::Task<void> AppState::undo()
{
    return _step(true);
}

QCoro::Task<void> AppState::redo()
{
    return _step(false);
}

QCoro::Task<void> AppState::_step(bool back)
{
    // The lists are not held on to: the step changes them where they lie.
    std::optional<BoardHistory::Step> step = back ? _history.back(_nodeList, _edges) : _history.forward(_nodeList, _edges);
    if (!step)
        co_return;
    co_await _applySnapshot(std::move(*step));
}

void AppState::undoFromView()
{
    undo();
}

void AppState::redoFromView()
{
    redo();
}

QList<Node> AppState::_takePendingWrites()
{
    const QString userId = _currentUserIdOrEmpty();
    QList<Node> pending;
    for (auto entry = _nodeWriteTimers.cbegin(); entry != _nodeWriteTimers.cend(); ++entry) {
        const Node *node = findNodeById(entry.key());
        if (!node)
            continue;
        // An edit of another user's session waits in the replay queue for that user.
        if (entry->userId == userId)
            pending.append(*node);
        else
            _keepNodeWriteForUser(*node, entry->userId);
    }
    // The caller sends them, and their kept copies go once they have gone through.
    _cancelNodeWrites(std::nullopt, KeptEdit::Keep);
    return pending;
}

QCoro::Task<void> AppState::_applySnapshot(BoardHistory::Step step)
{
    const QPointer<AppState> self(this);
    // Edits still waiting for their write are sent first, as they stand before the step: the
    // difference assumes the backend holds the board that was shown, and an edit of a node the
    // step leaves alone would otherwise never be written.
    const QList<Node> pending = _takePendingWrites();
    const SnapshotSyncTarget target {_currentUserIdOrEmpty(), _activeWorkspaceId, _loadGeneration};

    // The selection and the zoom follow the restored instances; _nodes does that, and drops
    // what is gone.
    const bool hadSelection = _selectedNodeValue.has_value();
    if (step.patch) {
        QList<qsizetype> places;
        places.reserve(step.patch->size());
        for (const auto &[at, node] : std::as_const(*step.patch))
            places.append(at);
        QList<Node> next = _takeNodesForChangeAt(places, HistoryNote::Counted);
        for (auto &[at, node] : *step.patch)
            next[at] = std::move(node);
        _nodesChangedAt(std::move(next));
    } else {
        _nodes(std::move(step.snapshot.nodes), HistoryNote::Counted);
    }
    _edges = std::move(step.snapshot.edges);
    if (hadSelection && _selectedNodeValue && !findNodeById(_selectedNodeValue->id) && !_disposed)
        _selectedNode(std::nullopt);
    if (_zoomedNode && !findNodeById(_zoomedNode->id))
        _zoomedNode.reset();
    _notify();

    const qint64 ticket = ++_snapshotSyncsIssued;
    while (self && _snapshotSyncsDone < ticket - 1)
        co_await qCoro(this, &AppState::_snapshotSyncStepped);
    if (!self)
        co_return;
    for (const Node &node : pending) {
        if (_currentUserIdOrEmpty() != target.userId) {
            _keepNodeWriteForUser(node, target.userId);
            continue;
        }
        co_await _flushNodeUpsert(node);
        if (!self)
            co_return;
    }
    co_await _syncSnapshotDiff(std::move(step.diff), target);
    if (!self)
        co_return;
    _snapshotSyncsDone = ticket;
    emit _snapshotSyncStepped();
}

QCoro::Task<void> AppState::_waitForSnapshotSyncs()
{
    const QPointer<AppState> self(this);
    const qint64 issued = _snapshotSyncsIssued;
    while (self && _snapshotSyncsDone < issued)
        co_await qCoro(this, &AppState::_snapshotSyncStepped);
}

void AppState::_keepDiffForUser(const SnapshotDiff &diff, qsizetype written, const std::optional<QString> &workspaceId, const QString &userId)
{
    if (userId.isEmpty())
        return;
    qsizetype step = 0;
    const auto keep = [&](const QString &kind, const QString &key, const QJsonObject &payload) {
        if (step++ < written)
            return;
        SyncCoordinator::GuardOptions options;
        if (!key.isEmpty())
            options.dedupeKey = key;
        options.persistPayload = payload;
        sync().queueUnsent(kind, options, userId);
    };
    for (const QString &id : diff.deletedIds)
        keep(u"deleteNode"_s, id, QJsonObject {{u"id"_s, id}});
    for (const Node &node : diff.upserts) {
        QJsonObject row = node.toJson();
        if (!row.value(u"workspace_id"_s).isString() && workspaceId)
            row.insert(u"workspace_id"_s, *workspaceId);
        keep(u"upsertNode"_s, node.id, row);
    }
    if (!workspaceId)
        return;
    for (const Edge &edge : diff.removedEdges) {
        keep(u"deleteEdge"_s, {},
            QJsonObject {{u"workspace_id"_s, *workspaceId}, {u"from_node"_s, edge.fromNode}, {u"to_node"_s, edge.toNode},
                {u"type"_s, edge.type}});
    }
    for (const Edge &edge : diff.addedEdges) {
        QJsonObject row = edge.toJson();
        row.insert(u"workspace_id"_s, *workspaceId);
        keep(u"insertEdge"_s, {}, row);
    }
    sync().persistNow();
}

QCoro::Task<void> AppState::_syncSnapshotDiff(SnapshotDiff diff, SnapshotSyncTarget target)
{
    const QPointer<AppState> self(this);
    // The rows belong to the workspace the step was taken in, also when the user has switched
    // since; a write of a session that has ended waits in the replay queue for its user.
    qsizetype written = 0;
    const auto sessionEnded = [&] {
        if (self && _currentUserIdOrEmpty() == target.userId)
            return false;
        if (self)
            _keepDiffForUser(diff, written, target.workspaceId, target.userId);
        return true;
    };
    try {
        for (const QString &id : std::as_const(diff.deletedIds)) {
            if (sessionEnded())
                co_return;
            co_await _nodeStore->deleteNode(id);
            ++written;
        }
        for (const Node &node : std::as_const(diff.upserts)) {
            if (sessionEnded())
                co_return;
            QJsonObject row = node.toJson();
            if (!row.value(u"workspace_id"_s).isString() && target.workspaceId)
                row.insert(u"workspace_id"_s, *target.workspaceId);
            co_await _nodeStore->upsertNode(row);
            ++written;
        }
        // Without a workspace the links cannot be named to the backend.
        if (!target.workspaceId)
            co_return;
        const QString workspaceId = *target.workspaceId;
        for (const Edge &edge : std::as_const(diff.removedEdges)) {
            if (sessionEnded())
                co_return;
            co_await _nodeStore->deleteEdge(edge.fromNode, edge.toNode, edge.type, workspaceId);
            ++written;
        }
        for (const Edge &edge : std::as_const(diff.addedEdges)) {
            if (sessionEnded())
                co_return;
            QJsonObject row = edge.toJson();
            row.insert(u"workspace_id"_s, workspaceId);
            co_await _nodeStore->insertEdge(row);
            ++written;
        }
    } catch (...) {
        // The first failure ends this difference: the rest is not sent, and the next one on the
        // chain runs as usual. The user hears of it once, and while the board is still the one
        // the step was taken on it is reloaded, so that it shows what the backend holds rather
        // than a state that was never saved.
        if (!self)
            co_return;
        const bool sameBoard = _currentUserIdOrEmpty() == target.userId && _activeWorkspaceId == target.workspaceId
            && _loadGeneration == target.generation;
        if (sameBoard)
            _recoverFromFailedNodeWrite(u"syncing undo/redo diff to Supabase"_s, std::current_exception(),
                u"app_state_error_undo_sync"_s);
        else
            _reportError(u"syncing undo/redo diff to Supabase"_s, std::current_exception());
    }
}

} // namespace kirt
