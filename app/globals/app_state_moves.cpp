/*
 * Moves nodes: under another parent, into another workspace, between groups and columns, and in
 * and out of the started state. Local moves build a changed copy of the node list, put it in place
 * through _nodes and then write it; the move between workspaces goes the other way and changes the
 * board only after the backend has moved the rows. Group and column moves all end in
 * setSubnodeLayout, which takes the undo snapshot and sends the changed nodes. Coroutines that use
 * the state after an await first check that it still exists, and compare the workspace, load
 * generation or user they noted at the start before they touch the board.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/node_tree.h"
#include "functions/subnode_order.h"
#include "globals/app_messenger.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/node_file_service.h"
#include "integrations/supabase_task_session_store.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"

#include <QCoroTask>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// An empty goal id counts as no goal, the same as an unset one.
bool hasGoal(const Node &node)
{
    return node.goalId && !node.goalId->isEmpty();
}

} // namespace

// Offers the open tasks a node may be put under. The node and its whole subtree are left out,
// because a parent chosen from there would close a circle; goals and finished items are left out
// as well.
QList<Node> AppState::parentCandidatesFor(const QString &nodeId) const
{
    const QStringList subtree = _collectNodeSubtreeIds(nodeId);
    QSet<QString> excluded(subtree.cbegin(), subtree.cend());
    excluded.insert(nodeId);
    QList<Node> candidates;
    for (const Node &node : _nodeList) {
        if (node.isTaskOrGoal() && !node.isGoal() && node.status != u"done" && !excluded.contains(node.id))
            candidates.append(node);
    }
    return candidates;
}

// Changes the parent and leaves the node without a group. A missing node, an unchanged parent or a
// parent that is not a candidate ends the call with nothing changed and no message.
void AppState::moveNodeToParent(const QString &nodeId, const std::optional<QString> &newParentId)
{
    const Node *found = findNodeById(nodeId);
    if (!found || found->parentId == newParentId)
        return;
    // A copy, because the updates further down can replace the list that found points into.
    const Node node = *found;
    if (newParentId) {
        const QList<Node> candidates = parentCandidatesFor(nodeId);
        // The choice is checked again here and not only where it was offered, so a caller with an
        // outdated list cannot create a circle.
        const bool allowed = std::any_of(
            candidates.cbegin(), candidates.cend(), [&](const Node &candidate) { return candidate.id == *newParentId; });
        if (!allowed)
            return;
    }

    const QDateTime stamp = Clock::current().now();
    double sortOrder = node.sortOrder;
    if (newParentId) {
        // The node goes after the last ungrouped child of the new parent. Siblings at 2 and 5 give
        // it 6, and a parent without any gives it 0. Grouped children are ignored, since the node
        // arrives without a group. A move to the top level keeps the old order value.
        std::optional<double> highest;
        for (const Node &sibling : _nodeList) {
            if (sibling.parentId == newParentId && sibling.id != nodeId && !(sibling.groupId && !sibling.groupId->isEmpty()))
                highest = highest ? std::max(*highest, sibling.sortOrder) : sibling.sortOrder;
        }
        sortOrder = highest ? *highest + 1 : 0;
    }
    NodeChanges changes;
    // An unset field in NodeChanges means no change, so removing the parent needs a flag of its
    // own.
    if (newParentId)
        changes.parentId = *newParentId;
    else
        changes.unsetParentId = true;
    changes.unsetGroupId = true;
    changes.sortOrder = sortOrder;
    changes.updatedAt = stamp;
    changes.touchedAt = stamp;

    // A node below something already counted for a goal must not count twice: the new place
    // takes over, and the links inside the moved subtree go. The new parent itself counts as
    // part of the way up.
    if (newParentId) {
        const Node *parent = findNodeById(*newParentId);
        // The parent's own goal link counts as much as one further up, so both are asked.
        const bool underGoal = parent && (linkedGoalOf(*parent) || goalLinkedAncestorOf(*parent));
        if (underGoal) {
            changes.unsetGoalId = true;
            // Only the links below the node are cleared here, one update each; the node's own link
            // goes with the changes applied further down.
            for (const Node &below : getDescendants(nodeId)) {
                if (!hasGoal(below))
                    continue;
                NodeChanges unlink;
                unlink.unsetGoalId = true;
                unlink.updatedAt = stamp;
                updateNode(below.copyWith(unlink));
            }
        }
    }
    // Looked up again, since the updates of the subtree may have replaced the list. The changes
    // then go onto the latest version of the node.
    const Node *current = findNodeById(nodeId);
    if (!current)
        return;
    const Node moved = current->copyWith(changes);

    QList<Node> next = _nodeList;
    // These are the ancestors at the old place. Their totals included this node, and once its
    // parent has changed they can no longer be reached from it.
    _invalidateAncestorAggregates(next, node.parentId);
    _nodes(std::move(next));
    updateNode(moved, true);

    const Node *parent = newParentId ? findNodeById(*newParentId) : nullptr;
    if (!parent)
        _showInfo(AppTranslations::t(u"detail_moved_to_top"_s, isGerman()));
    else
        _showInfo(AppTranslations::t(u"detail_moved_to_parent"_s, isGerman(), {{u"name"_s, parent->title}}));
}

// The active workspace is left out, which fits moveNodeToWorkspace refusing it as a target.
QList<Workspace> AppState::moveTargetWorkspaces()
{
    QList<Workspace> targets;
    for (const Workspace &workspace : workspaceController().workspaces()) {
        if (workspace.id != _activeWorkspaceId)
            targets.append(workspace);
    }
    return targets;
}

// Works in a fixed order: send pending edits, copy the files, move the rows, remove the old files,
// then update the board. Until the rows have moved, the originals are intact and a failure can be
// undone by removing the copies. The result says whether the rows moved, so it is true even when
// the state has gone by then.
QCoro::Task<bool> AppState::moveNodeToWorkspace(QString nodeId, QString targetWorkspaceId)
{
    // The state can be destroyed during any await below. This pointer then turns null, and members
    // are not to be touched.
    const QPointer<AppState> self(this);
    if (!_activeWorkspaceId || !findNodeById(nodeId) || targetWorkspaceId == *_activeWorkspaceId)
        co_return false;
    if (sync().isOffline()) {
        _reportError(u"moving node to workspace"_s, u"offline"_s, u"app_state_error_move_offline"_s);
        co_return false;
    }
    // Noted before the first await, so that later steps can tell whether the user, the workspace
    // or the loaded lists have changed meanwhile.
    const QString sourceWorkspaceId = *_activeWorkspaceId;
    const qint64 generation = _loadGeneration;
    const QString userId = _currentUserIdOrEmpty();
    const std::optional<QString> parentId = findNodeById(nodeId)->parentId;
    const QStringList subtreeIds = _collectNodeSubtreeIds(nodeId);
    QSet<QString> subtree(subtreeIds.cbegin(), subtreeIds.cend());
    subtree.insert(nodeId);

    // The backend must hold every local edit of the subtree before it moves the rows.
    QList<Node> edited;
    // Taking a pending write removes it from the waiting ones, so from here this method must send
    // it. All are gathered before the first await, because the list may be replaced while one is
    // being sent.
    for (const Node &node : std::as_const(_nodeList)) {
        if (!subtree.contains(node.id))
            continue;
        if (std::optional<Node> pending = _takePendingWrite(node.id))
            edited.append(*pending);
    }
    for (const Node &node : std::as_const(edited)) {
        co_await _flushNodeUpsert(node);
        if (!self)
            co_return false;
    }
    // The move runs under the session that asked for it, or not at all.
    if (_currentUserIdOrEmpty() != userId)
        co_return false;

    // Only the files under each moved node's own folder go along; a path in a note's text that
    // points anywhere else is neither copied nor removed.
    QStringList sourcePaths;
    for (const Node &node : std::as_const(_nodeList)) {
        if (subtree.contains(node.id))
            sourcePaths.append(NodeFileService::storedFilesOf(node, sourceWorkspaceId));
    }
    sourcePaths.removeDuplicates();

    NodeFileService &service = files();
    QStringList copies;
    // A catch block cannot contain co_await. The error is kept here so that the copies can be
    // removed after the block.
    std::exception_ptr failure;
    try {
        for (const QString &path : std::as_const(sourcePaths)) {
            const QString copy = NodeFileService::pathInWorkspace(path, targetWorkspaceId);
            co_await service.copy(path, copy);
            // Recorded before the session check, so that a copy made just as the session ended is
            // removed too.
            copies.append(copy);
            if (!self || _currentUserIdOrEmpty() != userId)
                throw std::runtime_error("the session ended during the move");
        }
        // Runs only when all copies exist, so the moved rows never point at files that are not
        // there yet. The last argument says whether there were any files.
        co_await _nodeStore->moveNodeToWorkspace(nodeId, targetWorkspaceId, !copies.isEmpty());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await service.remove(copies);
        if (self)
            _reportError(u"moving node to workspace"_s, failure, u"app_state_error_move_item"_s);
        co_return false;
    }
    // Removed only now that the moved rows refer to the copies.
    co_await service.remove(sourcePaths);
    if (!self)
        co_return true;

    const std::optional<Workspace> target = getWorkspaceById(targetWorkspaceId);
    _showInfo(AppTranslations::t(
        u"detail_moved_to_workspace"_s, isGerman(), {{u"name"_s, target ? target->name : QString()}}));

    // Edits made while the move ran belong to the rows in their new workspace now.
    QList<Node> lateEdits;
    for (const QString &id : std::as_const(subtreeIds)) {
        if (std::optional<Node> pending = _takePendingWrite(id)) {
            Node late = *pending;
            late.workspaceId = targetWorkspaceId;
            // The old file has just been removed, so an edit that still names it must be pointed
            // at the copy. Paths that were not part of the move stay as they are.
            if (late.filePath && sourcePaths.contains(*late.filePath))
                late.filePath = NodeFileService::pathInWorkspace(*late.filePath, targetWorkspaceId);
            if (late.body) {
                QString body = *late.body;
                // The text can name several of the moved files, so each path is replaced in turn.
                for (const QString &path : std::as_const(sourcePaths))
                    body.replace(path, NodeFileService::pathInWorkspace(path, targetWorkspaceId));
                late.body = body;
            }
            lateEdits.append(late);
        }
    }

    // A switch or a sign-out during the awaits has already replaced the lists.
    if (_activeWorkspaceId == sourceWorkspaceId && _loadGeneration == generation) {
        // Saved before _nodes runs, because it would treat the missing nodes as deleted.
        const QList<Node> velocity = _velocityHistory;
        const QList<Node> tombstones = _goalTombstones;
        QList<Node> remaining;
        remaining.reserve(_nodeList.size());
        for (const Node &node : std::as_const(_nodeList)) {
            if (!subtree.contains(node.id))
                remaining.append(node);
        }
        // Nodes that stay behind may be linked to a goal that has left; those links are cleared
        // along with it.
        _clearGoalLinksTo(remaining, subtree);
        _invalidateAncestorAggregates(remaining, parentId);
        _nodes(std::move(remaining));
        // Moved nodes were not deleted: they leave no placeholders for the statistics.
        _velocityHistory = velocity;
        _goalTombstones = tombstones;
        _invalidateNodeDerived();
        _comments.removeIf([&](const NodeComment &comment) { return subtree.contains(comment.nodeId); });
        // A link with just one end in the subtree goes as well, as its other end is no longer on
        // the same board.
        _edges.removeIf([&](const Edge &edge) { return subtree.contains(edge.fromNode) || subtree.contains(edge.toNode); });
        if (_selectedNodeValue && subtree.contains(_selectedNodeValue->id))
            _selectedNode(std::nullopt);
        if (_zoomedNode && subtree.contains(_zoomedNode->id))
            _zoomedNode.reset();
        // Earlier undo steps hold the moved nodes and could bring them back to this board, so they
        // are dropped.
        _history.clear();
        _notify();
    }
    // Outside the check above on purpose: these edits belong to the target workspace and must be
    // sent even if the user has since switched boards.
    for (const Node &node : std::as_const(lateEdits)) {
        co_await _flushNodeUpsert(node);
        if (!self)
            co_return true;
    }
    co_return true;
}

// Shows the change at once and takes it back if the write fails. A node that is not on the board
// skips the local part, and just its backend call is made.
QCoro::Task<void> AppState::setNodeStarted(Node node, bool started)
{
    const Node *current = findNodeById(node.id);
    // The board's version is preferred to the one passed in, which may be older. It also serves as
    // the record of the earlier values for a failure.
    const Node subject = current ? *current : node;
    if (!subject.isTaskOrGoal() || subject.isInProgress() == started)
        co_return;
    const QPointer<AppState> self(this);
    const QString workspaceId = _activeWorkspaceId.value_or(QString());
    const qint64 generation = _loadGeneration;
    const QDateTime now = Clock::current().now();
    if (current) {
        NodeChanges changes;
        if (started)
            changes.startedAt = now;
        else
            changes.unsetStartedAt = true;
        changes.touchedAt = now;
        changes.updatedAt = now;
        QList<Node> next = _nodeList;
        // The pointer difference is the node's index. It holds because next is a separate list and
        // current still points into _nodeList, which changes on the next line.
        next[current - _nodeList.constData()] = subject.copyWith(changes);
        _nodes(std::move(next));
        _notify();
    }

    std::exception_ptr failure;
    try {
        co_await _taskSessionStore->setStarted(subject.id, started);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    _reportError(u"setting node started"_s, failure);
    // Only the mark goes back: other changes made meanwhile have their own writes, and the
    // board of another workspace or session is left alone.
    if (_activeWorkspaceId.value_or(QString()) == workspaceId && _loadGeneration == generation) {
        // Searched for again by id, since the node may have moved in the list or gone during the
        // await.
        if (const Node *shown = findNodeById(subject.id)) {
            NodeChanges back;
            if (subject.startedAt)
                back.startedAt = *subject.startedAt;
            else
                back.unsetStartedAt = true;
            back.touchedAt = subject.touchedAt;
            back.updatedAt = subject.updatedAt;
            QList<Node> next = _nodeList;
            next[shown - _nodeList.constData()] = shown->copyWith(back);
            _nodes(std::move(next));
        }
    }
    _lastError(u"app_state_error_update_item"_s);
    _notify();
}

void AppState::zoomNode(const std::optional<Node> &node)
{
    _zoomedNode = node;
    // Zooming in drops the selection; zooming out leaves it alone.
    if (node)
        _selectedNode(std::nullopt);
    _notify();
}

QList<Node> AppState::_siblingsOf(const QString &parentId) const
{
    QList<Node> siblings;
    for (const Node *child : _nodeTree().childrenOf(parentId))
        siblings.append(*child);
    return siblings;
}

// Works only for a node with a parent, as groups divide the children of one parent. The placement
// is computed over all siblings, because one insertion can shift the others.
QCoro::Task<void> AppState::moveNodeToGroup(QString nodeId, std::optional<QString> groupId, std::optional<qsizetype> insertIndex)
{
    const Node *node = findNodeById(nodeId);
    if (!node || !node->parentId || node->parentId->isEmpty())
        co_return;
    const QList<SubnodeBlock> blocks = placeSubnode(_siblingsOf(*node->parentId), nodeId, groupId, insertIndex);
    const QString label = u"updating moved node in Supabase"_s;
    co_await setSubnodeLayout(blocks, label);
}

QCoro::Task<void> AppState::reorderGroups(QString parentId, QStringList groupIds)
{
    const QList<SubnodeBlock> blocks = orderSubnodeGroups(subnodeBlocks(_siblingsOf(parentId)), groupIds);
    const QString label = u"updating reordered groups in Supabase"_s;
    co_await setSubnodeLayout(blocks, label);
}

QCoro::Task<void> AppState::setSubnodeLayout(QList<SubnodeBlock> blocks, QString label)
{
    // An empty result means there is nothing to change, and returning here keeps an empty step out
    // of the undo history.
    const QList<Node> laidOut = layoutSubnodeBlocks(blocks, Clock::current().now());
    if (laidOut.isEmpty())
        co_return;
    // Taken before the list changes, so that one undo brings back the whole earlier layout.
    saveSnapshot(true);
    QHash<QString, Node> byId;
    for (const Node &node : laidOut)
        byId.insert(node.id, node);
    // Nodes are replaced in place by id, so the order of the list itself stays the same; the new
    // arrangement lies in the nodes' own fields.
    QList<Node> next = _nodeList;
    for (Node &node : next) {
        const auto found = byId.constFind(node.id);
        if (found != byId.constEnd())
            node = *found;
    }
    _nodes(std::move(next));
    _notify();
    // Noted before the await, so the write stays tied to the workspace the layout was made in.
    const std::optional<QString> workspaceId = _activeWorkspaceId;
    co_await _upsertNodesInWorkspace(laidOut, workspaceId, label);
}

// Stores the column of each group and then orders the groups as the first column followed by the
// second: a, b and c give the order a, b, c when a and b are in column 0 and c in column 1. An id
// named in both ends up in column 1, as that loop runs last.
QCoro::Task<void> AppState::moveZoomGroup(QString parentId, QStringList column0, QStringList column1)
{
    for (const QString &id : std::as_const(column0))
        _groupColumns.insert(id, 0);
    for (const QString &id : std::as_const(column1))
        _groupColumns.insert(id, 1);
    _saveGroupColumnsToPrefs();
    _notify();
    preferences().save();
    co_await reorderGroups(parentId, column0 + column1);
}

} // namespace kirt
