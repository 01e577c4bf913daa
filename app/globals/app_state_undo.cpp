#include "globals/app_state.h"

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
    const QList<Node> nodes = _nodeList;
    const QList<Edge> edges = _edges;
    std::optional<BoardSnapshot> snapshot = back ? _history.stepBack(nodes, edges) : _history.stepForward(nodes, edges);
    if (!snapshot)
        co_return;
    co_await _applySnapshot(nodes, edges, std::move(*snapshot));
}

void AppState::undoFromView()
{
    undo();
}

void AppState::redoFromView()
{
    redo();
}

QCoro::Task<void> AppState::_applySnapshot(QList<Node> previousNodes, QList<Edge> previousEdges, BoardSnapshot snapshot)
{
    const QPointer<AppState> self(this);
    // The selection and the zoom follow the restored instances; _nodes does that, and drops
    // what is gone.
    const bool hadSelection = _selectedNodeValue.has_value();
    _nodes(snapshot.nodes);
    _edges = snapshot.edges;
    if (hadSelection && _selectedNodeValue && !findNodeById(_selectedNodeValue->id) && !_disposed)
        _selectedNode(std::nullopt);
    if (_zoomedNode && !findNodeById(_zoomedNode->id))
        _zoomedNode.reset();
    _notify();

    // The waiting writes hold versions the restore has replaced.
    _cancelNodeWrites();
    const SnapshotDiff diff = BoardHistory::diff(BoardSnapshot {previousNodes, previousEdges}, snapshot);
    const qint64 ticket = ++_snapshotSyncsIssued;
    while (self && _snapshotSyncsDone < ticket - 1)
        co_await qCoro(this, &AppState::_snapshotSyncStepped);
    if (!self)
        co_return;
    co_await _syncSnapshotDiff(diff);
    if (!self)
        co_return;
    _snapshotSyncsDone = ticket;
    emit _snapshotSyncStepped();
}

QCoro::Task<void> AppState::_syncSnapshotDiff(SnapshotDiff diff)
{
    const QPointer<AppState> self(this);
    try {
        for (const QString &id : std::as_const(diff.deletedIds)) {
            co_await _nodeStore->deleteNode(id);
            if (!self)
                co_return;
        }
        for (const Node &node : std::as_const(diff.upserts)) {
            QJsonObject row = node.toJson();
            if (!row.value(u"workspace_id"_s).isString() && _activeWorkspaceId)
                row.insert(u"workspace_id"_s, *_activeWorkspaceId);
            co_await _nodeStore->upsertNode(row);
            if (!self)
                co_return;
        }
        if (!_activeWorkspaceId)
            co_return;
        const QString workspaceId = *_activeWorkspaceId;
        for (const Edge &edge : std::as_const(diff.removedEdges)) {
            co_await _nodeStore->deleteEdge(edge.fromNode, edge.toNode, edge.type, workspaceId);
            if (!self)
                co_return;
        }
        for (const Edge &edge : std::as_const(diff.addedEdges)) {
            QJsonObject row = edge.toJson();
            row.insert(u"workspace_id"_s, workspaceId);
            co_await _nodeStore->insertEdge(row);
            if (!self)
                co_return;
        }
    } catch (...) {
        // The first failure ends this difference; the restored board stays as it is.
        if (self)
            _reportError(u"syncing undo/redo diff to Supabase"_s, std::current_exception());
    }
}

} // namespace kirt
