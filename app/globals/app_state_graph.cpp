#include "globals/app_state.h"

#include "functions/color_utils.h"
#include "functions/date_utils.h"
#include "functions/goal_progress.h"
#include "functions/node_tree.h"
#include "functions/ranking.h"
#include "functions/subnode_order.h"
#include "functions/tombstones.h"
#include "support/clock.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Roots a project key is looked for on the way up, the node included.
constexpr int kProjectKeyDepth = 32;

bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QList<Node> valuesOf(const NodeRefs &refs)
{
    QList<Node> out;
    out.reserve(refs.size());
    for (const Node *node : refs)
        out.append(*node);
    return out;
}

QList<Node> inBoardOrder(QList<Node> nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node &a, const Node &b) { return compareBoardOrder(a, b) < 0; });
    return nodes;
}

} // namespace

// Everything derived from one node list. It is replaced whole when the list is, so no entry
// can outlive the nodes its addresses point into.
struct AppState::NodeGraph {
    explicit NodeGraph(const QList<Node> &nodes) : tree(nodes) { }

    // The nodes linked to the goal, in list order.
    NodeRefs linkedTo(const QString &goalId)
    {
        if (!goalChildren) {
            QHash<QString, NodeRefs> linked;
            for (const Node &node : tree.nodes()) {
                if (isSet(node.goalId))
                    linked[*node.goalId].append(&node);
            }
            goalChildren = std::move(linked);
        }
        return goalChildren->value(goalId);
    }

    // The goal's placeholders. They grow when done tasks leave the list and are replaced by a
    // load; either way the list is a new one, which its shared data tells, and goal progress
    // is counted again.
    NodeRefs tombstonesOf(const QString &goalId, const QList<Node> &current)
    {
        if (!tombstones || tombstonesBuiltFrom.constData() != current.constData()
            || tombstonesBuiltFrom.size() != current.size()) {
            NodeRefs live;
            live.reserve(tree.nodes().size());
            for (const Node &node : tree.nodes())
                live.append(&node);
            tombstones = goalTombstoneIndex(current, live);
            tombstonesBuiltFrom = current;
            goalProgress.clear();
        }
        return tombstones->tombstonesOf(goalId);
    }

    NodeTree tree;
    std::optional<QHash<QString, NodeRefs>> goalChildren;
    // Built from the placeholders as they were; a new list of them rebuilds it.
    std::optional<GoalTombstoneIndex> tombstones;
    QList<Node> tombstonesBuiltFrom;
    QHash<QString, ContainerScoreInfo> containerScores;
    // The clock reading that scores of single nodes are taken at while it is fresh: scoring
    // a board node by node then asks the time zone once per day, not once per node.
    std::optional<AttentionMoment> scoreMoment;
    // Addresses into the node list, which every change of it drops first.
    std::optional<NodeRefs> rankedRoots;
    // When the oldest of the top-level summaries was taken; none before the first ranking.
    std::optional<qint64> rankedAtMs;
    QDate rankedOn;
    QHash<QString, GoalProgress> goalProgress;
    QDate goalProgressDay;
    std::optional<int> inProgressRoots;
    std::optional<QList<Node>> completed;
    // The ids of each parent's children in list order, for the walks of deletion.
    std::optional<QHash<QString, QStringList>> childIds;
    QDateTime completedHour;
};

// The top-level summaries that a change of a few nodes where they lie left as they were. Their
// addresses point into the list's array, which such a change keeps.
struct AppState::ScoreCarry {
    const Node *array = nullptr;
    qsizetype size = 0;
    qint64 rankedAtMs = 0;
    QDate rankedOn;
    QHash<QString, ContainerScoreInfo> scores;
    // The changed places: the top-level nodes above them after the change are scored again.
    QList<qsizetype> changed;
};

namespace {

// Summaries older than this are taken again at the next ranking rather than carried over.
constexpr qint64 kScoreCarryMs = 60'000;

// The top-level node above the node at that place, by the parent links of the list.
const Node *rootAbove(const AppState &state, const Node &node)
{
    const Node *at = &node;
    QSet<QString> visited {node.id};
    while (isSet(at->parentId) && !visited.contains(*at->parentId)) {
        const Node *parent = state.findNodeById(*at->parentId);
        if (!parent)
            break;
        visited.insert(parent->id);
        at = parent;
    }
    return at;
}

// A summary points at nodes of the list's array. When the array has just been copied whole, the
// same nodes stand at the same places in the copy.
void pointIntoCopy(ContainerScoreInfo &info, const Node *was, const Node *now, qsizetype size)
{
    const auto moved = [&](const Node *node) {
        const std::less_equal<const Node *> atOrBefore;
        if (!node || !atOrBefore(was, node) || !atOrBefore(node, was + size - 1))
            return node;
        return now + (node - was);
    };
    info.leader = moved(info.leader);
    for (const Node *&child : info.openChildren)
        child = moved(child);
}

} // namespace

QList<Node> AppState::_takeNodesForChangeAt(const QList<qsizetype> &positions, HistoryNote history)
{
    // The summaries of the top-level nodes above none of the changed nodes stay valid: their
    // nodes keep their places, and the list's array is changed where it lies.
    std::shared_ptr<ScoreCarry> carry = std::exchange(_scoreCarry, nullptr);
    const Node *was = _nodeList.constData();
    const qsizetype size = _nodeList.size();
    const bool sameArray = carry && carry->array == was && carry->size == size;
    const qint64 nowMs = Clock::current().epochMicros() / 1000;
    if (_graph && _graph->rankedAtMs && nowMs - *_graph->rankedAtMs < kScoreCarryMs) {
        carry = std::make_shared<ScoreCarry>();
        carry->array = was;
        carry->size = size;
        carry->rankedAtMs = *_graph->rankedAtMs;
        carry->rankedOn = _graph->rankedOn;
        carry->changed = positions;
        QSet<QString> touched;
        for (const qsizetype at : positions)
            touched.insert(rootAbove(*this, _nodeList.at(at))->id);
        for (const Node *root : _graph->tree.roots()) {
            if (touched.contains(root->id))
                continue;
            const auto kept = _graph->containerScores.constFind(root->id);
            if (kept != _graph->containerScores.constEnd())
                carry->scores.insert(root->id, *kept);
        }
    } else if (sameArray) {
        // Changed again before a ranking: the summaries wait on, less those above these nodes.
        for (const qsizetype at : positions)
            carry->scores.remove(rootAbove(*this, _nodeList.at(at))->id);
        carry->changed.append(positions);
    } else {
        carry.reset();
    }
    // The history keeps what these places hold before they change.
    if (history == HistoryNote::Tell)
        _history.noteChangingAt(_nodeList, positions);
    // The node tree shares the list's array until it is dropped here.
    _invalidateNodeDerived();
    // Another list may still share the array (a copy a caller holds): it is copied here, where
    // the carried summaries can be pointed into the copy, and not by the caller's first write.
    _nodeList.detach();
    const Node *array = _nodeList.constData();
    if (carry && array != was) {
        for (ContainerScoreInfo &info : carry->scores)
            pointIntoCopy(info, was, array, size);
        carry->array = array;
    }
    _scoreCarry = std::move(carry);
    return std::move(_nodeList);
}

void AppState::_dropNodeGraph()
{
    _graph.reset();
    _scoreCarry.reset();
}

void AppState::_dropRankedRoots()
{
    if (_graph)
        _graph->rankedRoots.reset();
}

const NodeTree &AppState::_nodeTree() const
{
    if (!_graph)
        _graph = std::make_shared<NodeGraph>(_nodeList);
    return _graph->tree;
}

QList<Node> AppState::getChildNodes(const QString &parentId) const
{
    const NodeTree &tree = _nodeTree();
    const Node *parent = findNodeById(parentId);
    if (parent && parent->isGoal())
        return inBoardOrder(valuesOf(_graph->linkedTo(parentId)));
    return valuesOf(tree.childrenOf(parentId));
}

QList<Node> AppState::getDescendants(const QString &id) const
{
    return valuesOf(_nodeTree().descendantsOf(id));
}

QList<Node> AppState::getOpenDescendants(const QString &id) const
{
    return valuesOf(_nodeTree().openDescendantsOf(id));
}

bool AppState::isInProgressInTree(const Node &node) const
{
    return _nodeTree().isInProgressInTree(node);
}

QSet<QString> AppState::tagIdsInTree(const Node &node) const
{
    return _nodeTree().tagIdsInTree(node);
}

ContainerScoreInfo AppState::getContainerScoreInfo(const Node &node) const
{
    const NodeTree &tree = _nodeTree();
    const auto memo = _graph->containerScores.constFind(node.id);
    if (memo != _graph->containerScores.constEnd())
        return *memo;
    // A reading less than a second old stands for now; the kept scores are older still.
    const qint64 nowMs = Clock::current().epochMicros() / 1000;
    if (!_graph->scoreMoment || std::abs(nowMs - _graph->scoreMoment->epochMs()) >= 1000)
        _graph->scoreMoment.emplace(Clock::current().now());
    // The summary may point at the container itself, so only the list's own instance is kept.
    const Node *own = findNodeById(node.id);
    const Node &container = own ? *own : node;
    const ContainerScoreInfo info = computeContainerScoreInfo(
        tree.childrenOf(container), container, tree.openDescendantsOf(container), *_graph->scoreMoment);
    if (own)
        _graph->containerScores.insert(node.id, info);
    return info;
}

qint64 AppState::totalEstimateMinutes(const Node &node) const
{
    qint64 total = node.estimateMin.value_or(0);
    for (const Node *below : _nodeTree().openDescendantsOf(node.id)) {
        if (below->countsAsTask())
            total += below->estimateMin.value_or(0);
    }
    return total;
}

const Node *AppState::linkedGoalOf(const Node &node) const
{
    if (!isSet(node.goalId))
        return nullptr;
    const Node *goal = findNodeById(*node.goalId);
    return goal && goal->isGoal() ? goal : nullptr;
}

const Node *AppState::goalLinkedAncestorOf(const Node &node) const
{
    QSet<QString> visited {node.id};
    std::optional<QString> next = node.parentId;
    while (isSet(next) && !visited.contains(*next)) {
        visited.insert(*next);
        const Node *ancestor = findNodeById(*next);
        if (!ancestor)
            return nullptr;
        if (linkedGoalOf(*ancestor))
            return ancestor;
        next = ancestor->parentId;
    }
    return nullptr;
}

QList<Node> AppState::openGoals() const
{
    QList<Node> out;
    for (const Node &node : _nodeList) {
        if (node.isGoal() && node.status == u"open")
            out.append(node);
    }
    return out;
}

QList<Node> AppState::getGoalTombstones(const QString &goalId) const
{
    _nodeTree();
    return valuesOf(_graph->tombstonesOf(goalId, _goalTombstones));
}

QList<Node> AppState::getSubtaskDescendants(const QString &id) const
{
    const NodeTree &tree = _nodeTree();
    const Node *start = findNodeById(id);
    QList<Node> out;
    if (start && start->isGoal()) {
        // Reached through two links, a node is listed once, where it was first reached.
        QSet<QString> seen;
        const auto take = [&](const Node &node) {
            if (node.isTaskOrGoal() && !seen.contains(node.id)) {
                seen.insert(node.id);
                out.append(node);
            }
        };
        for (const Node *linked : _graph->linkedTo(id)) {
            take(*linked);
            for (const Node *below : tree.descendantsOf(linked->id))
                take(*below);
        }
        return out;
    }
    for (const Node *below : tree.descendantsOf(id)) {
        if (below->isTaskOrGoal())
            out.append(*below);
    }
    return out;
}

QList<Node> AppState::getCountedSubtasks(const QString &goalId) const
{
    const QList<Node> tombstones = getGoalTombstones(goalId);
    QList<Node> subtasks = getSubtaskDescendants(goalId);
    if (tombstones.isEmpty())
        return subtasks;
    subtasks.append(tombstones);
    return subtasks;
}

GoalProgress AppState::getGoalProgress(const Node &goal) const
{
    const QDateTime now = Clock::current().now();
    const QDate today = now.toLocalTime().date();
    _nodeTree();
    // Looking at the placeholders first lets a new list of them drop the memo.
    const qsizetype deleted = _graph->tombstonesOf(goal.id, _goalTombstones).size();
    if (_graph->goalProgressDay != today) {
        _graph->goalProgress.clear();
        _graph->goalProgressDay = today;
    }
    const auto memo = _graph->goalProgress.constFind(goal.id);
    if (memo != _graph->goalProgress.constEnd())
        return *memo;
    const QString mode = goal.goalModeOrDefault();
    GoalProgressOptions options {goal.goalStart, goal.goalEnd};
    if (mode == u"subtasks") {
        const QList<Node> counted = getCountedSubtasks(goal.id);
        options.totalSubtasks = counted.size();
        options.doneSubtasks = std::count_if(counted.cbegin(), counted.cend(), [](const Node &n) { return n.status == u"done"; });
        options.deletedSubtasks = deleted;
    }
    const GoalProgress progress = computeGoalProgress(goal.goalCurrent, mode, goal.goalTarget, now, options);
    _graph->goalProgress.insert(goal.id, progress);
    _armMidnightRefresh();
    return progress;
}

void AppState::_armMidnightRefresh() const
{
    if (_midnightTimer || _disposed)
        return;
    const QDateTime now = Clock::current().now().toLocalTime();
    const QDateTime midnight = localMidnight(now.date().addDays(1));
    auto *self = const_cast<AppState *>(this);
    ClockTimer *timer = Clock::current().createTimer(self);
    timer->setSingleShot(true);
    _midnightTimer = timer;
    connect(timer, &ClockTimer::timeout, self, [self, timer] {
        timer->deleteLater();
        if (self->_midnightTimer == timer)
            self->_midnightTimer.clear();
        // Scores count days to deadlines and work-on dates, and goal progress the days left:
        // a board left open overnight ranks and counts again for the new day.
        if (self->_graph) {
            self->_graph->containerScores.clear();
            self->_graph->goalProgress.clear();
        }
        self->_invalidateRanking();
        self->_notify();
    });
    timer->start(std::chrono::milliseconds(std::max<qint64>(1, now.msecsTo(midnight))));
}

void AppState::linkTaskToGoal(const Node &task, const Node &goal)
{
    // Both may live in the list that each update replaces.
    const Node linkedTask = task;
    const QString goalId = goal.id;
    const QDateTime stamp = Clock::current().now();
    for (const Node &below : getDescendants(linkedTask.id)) {
        if (below.goalId != goalId)
            continue;
        NodeChanges unlink;
        unlink.goalId = QString();
        unlink.updatedAt = stamp;
        updateNode(below.copyWith(unlink));
    }
    NodeChanges link;
    link.goalId = goalId;
    link.updatedAt = stamp;
    const Node *current = findNodeById(linkedTask.id);
    updateNode((current ? *current : linkedTask).copyWith(link));
}

const NodeRefs &AppState::rankedRootNodes() const
{
    const NodeTree &tree = _nodeTree();
    if (_graph->rankedRoots)
        return *_graph->rankedRoots;
    const AttentionMoment now(Clock::current().now());
    const BoardFilters filters = boardFilters();
    const NodeRefs roots = tree.roots();
    _graph->containerScores.reserve(roots.size());
    // After a change of a few nodes, only the top-level nodes above them are scored again, as
    // long as the other summaries are fresh and of today.
    std::shared_ptr<ScoreCarry> carry = std::exchange(_scoreCarry, nullptr);
    if (carry
        && (carry->array != _nodeList.constData() || carry->size != _nodeList.size() || carry->rankedOn != now.today()
            || now.epochMs() - carry->rankedAtMs >= kScoreCarryMs)) {
        carry.reset();
    }
    if (carry) {
        QSet<QString> touched;
        for (const qsizetype at : std::as_const(carry->changed))
            touched.insert(rootAbove(*this, _nodeList.at(at))->id);
        for (auto kept = carry->scores.cbegin(); kept != carry->scores.cend(); ++kept) {
            if (!touched.contains(kept.key()))
                _graph->containerScores.insert(kept.key(), kept.value());
        }
        if (!carry->scores.isEmpty()) {
            _graph->rankedAtMs = carry->rankedAtMs;
            _graph->rankedOn = carry->rankedOn;
        }
    }
    if (!_graph->rankedAtMs) {
        _graph->rankedAtMs = now.epochMs();
        _graph->rankedOn = now.today();
    }
    const NodeRefs ranked = rankRootNodes(roots, filters, [&](const Node &root) {
        auto memo = _graph->containerScores.constFind(root.id);
        if (memo == _graph->containerScores.constEnd()) {
            memo = _graph->containerScores.insert(root.id,
                computeContainerScoreInfo(tree.childrenOf(root), root, tree.openDescendantsOf(root), now));
        }
        return rankingKey(*memo);
    });
    _graph->rankedRoots = ranked;
    _armMidnightRefresh();
    return *_graph->rankedRoots;
}

const QList<Node> &AppState::completedTasks() const
{
    _nodeTree();
    const QDateTime now = Clock::current().now().toLocalTime();
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0));
    if (_graph->completed && _graph->completedHour == hour)
        return *_graph->completed;
    QList<Node> done;
    for (const Node &node : _nodeList) {
        if (node.status == u"done")
            done.append(node);
    }
    std::stable_sort(done.begin(), done.end(), [](const Node &a, const Node &b) {
        return a.completedAt.value_or(a.updatedAt) > b.completedAt.value_or(b.updatedAt);
    });
    _graph->completed = std::move(done);
    _graph->completedHour = hour;
    return *_graph->completed;
}

int AppState::completedTaskCount() const
{
    return int(std::count_if(_nodeList.cbegin(), _nodeList.cend(), [](const Node &node) { return node.status == u"done"; }));
}

int AppState::inProgressRootCount() const
{
    const NodeTree &tree = _nodeTree();
    if (!_graph->inProgressRoots) {
        int count = 0;
        for (const Node *root : tree.roots()) {
            if (root->isTaskOrGoal() && root->status == u"open" && tree.isInProgressInTree(*root))
                ++count;
        }
        _graph->inProgressRoots = count;
    }
    return *_graph->inProgressRoots;
}

bool AppState::completedTaskHoldsOpenWork(const QString &id) const
{
    const QStringList subtree = _collectNodeSubtreeIds(id);
    for (qsizetype i = 1; i < subtree.size(); ++i) {
        const Node *node = findNodeById(subtree.at(i));
        if (node && node->isTaskOrGoal() && node->status != u"done")
            return true;
    }
    return false;
}

QStringList AppState::_collectNodeSubtreeIds(const QString &id) const
{
    // Breadth first, children in list order; each id once, so a cycle of parent links ends.
    _nodeTree();
    if (!_graph->childIds) {
        QHash<QString, QStringList> byParent;
        for (const Node &node : _nodeList) {
            if (node.parentId)
                byParent[*node.parentId].append(node.id);
        }
        _graph->childIds = std::move(byParent);
    }
    const QHash<QString, QStringList> &childIds = *_graph->childIds;
    QStringList out {id};
    QSet<QString> seen {id};
    for (qsizetype next = 0; next < out.size(); ++next) {
        for (const QString &child : childIds.value(out.at(next))) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            out.append(child);
        }
    }
    return out;
}

std::optional<Project> AppState::getProjectById(const QString &key) const
{
    if (key.isEmpty())
        return std::nullopt;
    for (const Project &project : _projects) {
        if (project.id == key || project.name.compare(key, Qt::CaseInsensitive) == 0)
            return project;
    }
    return std::nullopt;
}

QColor AppState::getProjectColor(const QString &key) const
{
    const std::optional<Project> project = getProjectById(key);
    return hexToColor(project ? project->color : std::nullopt, primaryBaseColor());
}

std::optional<QString> AppState::projectKeyOf(const Node &node) const
{
    const Node *at = &node;
    for (int step = 0; at && step < kProjectKeyDepth; ++step) {
        if (isSet(at->projectId))
            return at->projectId;
        if (isSet(at->project))
            return at->project;
        at = isSet(at->parentId) ? findNodeById(*at->parentId) : nullptr;
    }
    return std::nullopt;
}

std::optional<Tag> AppState::getTagById(const QString &id) const
{
    if (id.isEmpty())
        return std::nullopt;
    for (const Tag &tag : _tags) {
        if (tag.id == id)
            return tag;
    }
    return std::nullopt;
}

std::optional<Tag> AppState::getTagByName(const QString &name) const
{
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Tag &tag : _tags) {
        if (tag.name.trimmed().toLower() == wanted)
            return tag;
    }
    return std::nullopt;
}

QList<Tag> AppState::tagsOf(const Node &node) const
{
    QList<Tag> out;
    if (node.tagIds.isEmpty())
        return out;
    for (const Tag &tag : _tags) {
        if (node.tagIds.contains(tag.id))
            out.append(tag);
    }
    return out;
}

int AppState::tagUsageCount(const QString &id) const
{
    return int(std::count_if(_nodeList.cbegin(), _nodeList.cend(), [&](const Node &n) { return n.tagIds.contains(id); }));
}

} // namespace kirt
