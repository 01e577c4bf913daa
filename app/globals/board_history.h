#pragma once

#include "models/edge.h"
#include "models/node.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace kirt {

// One undo step of the board: the node list and the edge list as they were. The records are
// values shared with the live lists, so a snapshot costs two list copies.
struct BoardSnapshot {
    QList<Node> nodes;
    QList<Edge> edges;
};

// What has to be written to turn the backend's copy of one snapshot into another.
struct SnapshotDiff {
    QStringList deletedIds;
    // Parents before their children.
    QList<Node> upserts;
    QList<Edge> removedEdges;
    QList<Edge> addedEdges;
};

// The undo and redo memory of the board: at most 20 snapshots, with records asked for in quick
// succession (typing in a field) coalesced into one step.
class BoardHistory {
public:
    static constexpr qsizetype capacity = 20;
    static constexpr qint64 coalesceMs = 600;

    // Keeps a snapshot unless a record less than 600 ms ago already did (never with force).
    void record(const QList<Node> &nodes, const QList<Edge> &edges, bool force, const QDateTime &now);
    void clear();
    // The snapshot to restore, keeping the current lists for the opposite step; none when
    // there is nothing to step to.
    std::optional<BoardSnapshot> stepBack(const QList<Node> &nodes, const QList<Edge> &edges);
    std::optional<BoardSnapshot> stepForward(const QList<Node> &nodes, const QList<Edge> &edges);
    bool canUndo() const { return !_undo.isEmpty(); }
    bool canRedo() const { return !_redo.isEmpty(); }
    qsizetype undoCount() const { return _undo.size(); }

    static SnapshotDiff diff(const BoardSnapshot &from, const BoardSnapshot &to);

private:
    QList<BoardSnapshot> _undo;
    QList<BoardSnapshot> _redo;
    std::optional<QDateTime> _lastRecord;
};

} // namespace kirt
