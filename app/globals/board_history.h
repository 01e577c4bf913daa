#pragma once

#include "models/edge.h"
#include "models/node.h"

#include <QDateTime>
#include <QList>
#include <QMap>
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

// The undo and redo memory of the board: at most 20 steps, with records asked for in quick
// succession (typing in a field) coalesced into one step.
//
// A node list is an array of whole records, so twenty plain copies of a large board would hold
// twenty boards. Each step is kept instead as the records that differ from its neighbour toward
// the current lists (the current lists themselves for the newest step of either side): an edit
// of one node costs one record, and the board itself is held once, by its owner. The owner
// tells the history before it changes its node list, so that the history can keep what the
// list held. A step that cannot be kept that way (the list replaced by another of other ids or
// order) is kept whole, sharing every record that equals one of an older whole step.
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

    // Keeps the current lists as a step unless a record less than 600 ms ago already did (never
    // with force).
    void record(const QList<Node> &nodes, const QList<Edge> &edges, bool force, const QDateTime &now);
    void clear();
    // The current node list is about to change at these places only: the same ids stay in the
    // same order. Called before the change, with the list as it still stands.
    void noteChangingAt(const QList<Node> &nodes, const QList<qsizetype> &positions);
    // The current node list is about to be replaced by another. Called before, with the list as
    // it still stands.
    void noteReplacing(const QList<Node> &nodes);
    // The snapshot to restore, keeping the current lists for the opposite step; none when
    // there is nothing to step to.
    std::optional<BoardSnapshot> stepBack(const QList<Node> &nodes, const QList<Edge> &edges);
    std::optional<BoardSnapshot> stepForward(const QList<Node> &nodes, const QList<Edge> &edges);
    // The same steps, with the difference from the current lists to the restored ones. The
    // owner puts the step in place without telling the history: it already counts on it.
    std::optional<Step> back(const QList<Node> &nodes, const QList<Edge> &edges);
    std::optional<Step> forward(const QList<Node> &nodes, const QList<Edge> &edges);
    bool canUndo() const { return !_undo.isEmpty(); }
    bool canRedo() const { return !_redo.isEmpty(); }
    qsizetype undoCount() const { return _undo.size(); }
    qsizetype redoCount() const { return _redo.size(); }
    // The records the history holds, each counted once however many steps share it.
    qsizetype distinctRecordCount() const;

    static SnapshotDiff diff(const BoardSnapshot &from, const BoardSnapshot &to);

private:
    using Record = std::shared_ptr<const Node>;
    struct Stored {
        // Every record of the list, or none when the step is kept by its changes.
        std::optional<QList<Record>> whole;
        // Without `whole`: the list is that of the neighbour toward the current lists, of this
        // length, with these records at their places.
        QMap<qsizetype, Record> changed;
        qsizetype size = 0;
        // Edges are few and small; the list shares its array with the live one until either changes.
        QList<Edge> edges;
    };

    // The newest step of a side made whole from the current node list it is kept against; an
    // older whole step of the side lends the records they have in common.
    static bool _makeWhole(QList<Stored> &side, const QList<Node> &nodes);
    // The lists as a whole step, sharing each record that equals one of `like`.
    static Stored _store(const QList<Node> &nodes, const QList<Edge> &edges, const Stored *like);
    static BoardSnapshot _restore(const Stored &stored);
    std::optional<Step> _step(QList<Stored> &from, QList<Stored> &to, const QList<Node> &nodes, const QList<Edge> &edges);
    // The step that puts these records back where they lie in the current list.
    static Step _patchStep(QList<std::pair<qsizetype, Node>> patch, const QList<Node> &nodes,
        const QList<Edge> &edges, const QList<Edge> &targetEdges);

    QList<Stored> _undo;
    QList<Stored> _redo;
    std::optional<QDateTime> _lastRecord;
};

} // namespace kirt
