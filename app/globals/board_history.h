#pragma once

#include "models/edge.h"
#include "models/node.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace kirt {

// One undo step of the board: the node list and the edge list as they were.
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
//
// A node list is an array of whole records, so twenty plain copies of a large board would hold
// twenty boards. The history keeps each snapshot as a list of shared records instead: a record
// that equals the one in the neighbouring snapshot is kept once, and a step costs the pointers
// plus the records that changed.
class BoardHistory {
public:
    // One step: the lists to restore and what to write to turn the current lists into them.
    struct Step {
        BoardSnapshot snapshot;
        SnapshotDiff diff;
    };

    static constexpr qsizetype capacity = 20;
    static constexpr qint64 coalesceMs = 600;

    // Keeps a snapshot unless a record less than 600 ms ago already did (never with force).
    void record(const QList<Node> &nodes, const QList<Edge> &edges, bool force, const QDateTime &now);
    void clear();
    // The snapshot to restore, keeping the current lists for the opposite step; none when
    // there is nothing to step to.
    std::optional<BoardSnapshot> stepBack(const QList<Node> &nodes, const QList<Edge> &edges);
    std::optional<BoardSnapshot> stepForward(const QList<Node> &nodes, const QList<Edge> &edges);
    // The same steps, with the difference from the current lists to the restored ones.
    std::optional<Step> back(const QList<Node> &nodes, const QList<Edge> &edges);
    std::optional<Step> forward(const QList<Node> &nodes, const QList<Edge> &edges);
    bool canUndo() const { return !_undo.isEmpty(); }
    bool canRedo() const { return !_redo.isEmpty(); }
    qsizetype undoCount() const { return _undo.size(); }
    qsizetype redoCount() const { return _redo.size(); }
    // The records the history holds, each counted once however many snapshots share it.
    qsizetype distinctRecordCount() const;

    static SnapshotDiff diff(const BoardSnapshot &from, const BoardSnapshot &to);

private:
    using Record = std::shared_ptr<const Node>;
    struct Stored {
        QList<Record> nodes;
        // Edges are few and small; the list shares its array with the live one until either changes.
        QList<Edge> edges;
    };
    // The lists as a stored snapshot, sharing each record that equals the one of `like`.
    static Stored _store(const QList<Node> &nodes, const QList<Edge> &edges, const Stored *like);
    static BoardSnapshot _restore(const Stored &stored);
    std::optional<Step> _step(QList<Stored> &from, QList<Stored> &to, const QList<Node> &nodes, const QList<Edge> &edges);

    QList<Stored> _undo;
    QList<Stored> _redo;
    std::optional<QDateTime> _lastRecord;
};

} // namespace kirt
