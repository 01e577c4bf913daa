#pragma once

#include "models/edge.h"
#include "models/node.h"

#include <QDateTime>
#include <QList>
#include <QSet>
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
        // Set when the step only puts records back where they lie in the current node list:
        // then snapshot.nodes is empty and these are the records to put back, with their places.
        std::optional<QList<std::pair<qsizetype, Node>>> patch;
    };

    static constexpr qsizetype capacity = 20;
    static constexpr qint64 coalesceMs = 600;

    // Keeps a snapshot unless a record less than 600 ms ago already did (never with force).
    void record(const QList<Node> &nodes, const QList<Edge> &edges, bool force, const QDateTime &now);
    void clear();
    // The current node list changed only at these places, where the nodes lie (same ids, same
    // order), since the last record or step: the next record, and the step back to it, then
    // look at those records alone instead of comparing the whole list.
    void noteChangedAt(const QList<qsizetype> &positions);
    // The current node list was replaced in a way not told: the next record compares it whole.
    void noteReplaced();
    // The current lists were just loaded. While no step is kept, the history holds a copy of
    // them ready, so that the first record after a load looks only at the places changed since,
    // like every later one, instead of copying the whole board while the user waits. The copy
    // shares the node list's array: the owner's first change of the list copies the array once,
    // and a board that is never changed is never held twice.
    void noteLoaded(const QList<Node> &nodes, const QList<Edge> &edges);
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
        // The places where the node list differs from its neighbour on the way to the current
        // lists (the current lists themselves for the newest snapshot of either side), the same
        // ids standing in the same order; none when that is not known.
        std::optional<QSet<qsizetype>> towardCurrent;
    };
    // The lists as a stored snapshot, sharing each record that equals the one of `like`; with
    // `differs`, also the places where it differs from `like` when both hold the same ids in
    // the same order.
    static Stored _store(const QList<Node> &nodes, const QList<Edge> &edges, const Stored *like,
        std::optional<QSet<qsizetype>> *differs = nullptr);
    // The lists as a stored snapshot without copying a record: each points into the node list's
    // own array.
    static Stored _alias(const QList<Node> &nodes, const QList<Edge> &edges);
    static BoardSnapshot _restore(const Stored &stored);
    std::optional<Step> _step(QList<Stored> &from, QList<Stored> &to, const QList<Node> &nodes, const QList<Edge> &edges);

    // The lists as a stored snapshot that differs from `like` only at those places; none when
    // another node stands at one of them.
    static std::optional<Stored> _storeChanged(const QList<Node> &nodes, const QList<Edge> &edges, const Stored &like,
        const QSet<qsizetype> &positions);
    // The step to `target` when the current lists differ from it only at those places.
    static Step _patchStep(const Stored &target, const Stored &current, const QList<Node> &nodes,
        const QList<Edge> &edges, const QSet<qsizetype> &positions);

    QList<Stored> _undo;
    QList<Stored> _redo;
    // The lists as loaded, kept only while no step is kept; its places are those changed since.
    std::optional<Stored> _loaded;
    std::optional<QDateTime> _lastRecord;
};

} // namespace kirt
