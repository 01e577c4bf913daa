/*
 * Lists the tasks that can be linked to a goal and either links one of them or creates a new
 * linked task. The model filters the state's nodes into open and done candidates, turns these into
 * rows for QML, and does so again whenever the goal, the search text, the state or the language
 * lookup changes. Linking and creating go through the application state and do not touch the rows
 * themselves; the state's change signal brings the list up to date.
 */
#include "goal_task_link_model.h"

#include "dialog_launch.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "functions/facets.h"
#include "globals/text_lookup.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QVariantMap>

#include <algorithm>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// An empty goal id counts as no link, just like an absent one.
bool hasGoalLink(const Node &node)
{
    return node.goalId && !node.goalId->isEmpty();
}

QString text(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, TextLookup::instance()->isGerman(), params);
}

QVariantMap rowOf(const GoalLinkCandidate &candidate, bool done)
{
    // Each part is added only when it applies, so the separator appears only between two parts. A
    // subtask with 2 linked descendants shows both texts, and a top-level task with none shows an
    // empty string.
    QStringList details;
    if (candidate.parentTitle)
        details.append(text(u"goal_link_subtask_of"_s, {{u"parent"_s, *candidate.parentTitle}}));
    if (candidate.linkedDescendants > 0)
        details.append(text(u"goal_link_includes_linked"_s, {{u"count"_s, candidate.linkedDescendants}}));
    return QVariantMap {{u"id"_s, candidate.task.id}, {u"title"_s, candidate.task.title}, {u"done"_s, done},
        {u"details"_s, details.join(u" · "_s)}};
}

} // namespace

GoalLinkCandidates goalLinkCandidates(const AppState &state, const QString &goalId, const QString &search)
{
    // The search is trimmed and lowercased once, and titles are lowercased for the comparison: "
    // Tax " becomes "tax" and matches "Pay taxes". A blank search lets every title through.
    const QString needle = search.trimmed().toLower();
    GoalLinkCandidates out;
    for (const Node &node : state.nodes()) {
        if (node.kind != u"task" || node.id == goalId || hasGoalLink(node))
            continue;
        // A link above the task excludes it, whichever goal that link names. Links below do not
        // exclude it; they are only counted further down.
        if (state.goalLinkedAncestorOf(node))
            continue;
        if (!needle.isEmpty() && !node.title.toLower().contains(needle))
            continue;
        GoalLinkCandidate candidate;
        candidate.task = node;
        if (node.parentId && !node.parentId->isEmpty()) {
            // A parent id may name a node the state does not hold; the task is still offered, but
            // without a parent title.
            if (const Node *parent = state.findNodeById(*node.parentId))
                candidate.parentTitle = parent->title;
        }
        for (const Node &below : state.getDescendants(node.id)) {
            if (hasGoalLink(below))
                ++candidate.linkedDescendants;
        }
        (node.status == u"done" ? out.done : out.open).append(candidate);
    }
    // Returns true only when `a` is top-level and `b` is not, so two tasks of the same sort
    // compare as equal and the stable sort keeps their order in the state: sub A, top B, sub C,
    // top D becomes B, D, A, C. A parent id that leads to no node still makes a subtask.
    const auto topLevelFirst = [](const GoalLinkCandidate &a, const GoalLinkCandidate &b) {
        const bool aSub = a.task.parentId && !a.task.parentId->isEmpty();
        const bool bSub = b.task.parentId && !b.task.parentId->isEmpty();
        return !aSub && bSub;
    };
    std::stable_sort(out.open.begin(), out.open.end(), topLevelFirst);
    std::stable_sort(out.done.begin(), out.done.end(), topLevelFirst);
    return out;
}

Node newGoalLinkedTask(const QString &title, const QString &goalId, const QDateTime &now)
{
    Node node;
    node.id = u"task-"_s + QString::number(now.toMSecsSinceEpoch());
    node.title = title;
    node.kind = u"task"_s;
    node.facets = {u"task"_s};
    node.status = u"open"_s;
    node.stars = 0;
    node.deferCount = 0;
    node.hold = false;
    node.hardStart = false;
    node.goalId = goalId;
    node.sortOrder = 0;
    node.recurrenceInterval = 1;
    node.recurrenceAnchor = u"due_date"_s;
    // All three times come from the same `now` as the id, so a given title, goal and moment
    // determine the whole node.
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    return node;
}

GoalTaskLinkModel::GoalTaskLinkModel(QObject *parent)
    : QObject(parent)
{
    // The rows are copies holding translated text, so both a change of nodes and a change of
    // language make them stale.
    connect(AppState::of(), &AppState::changed, this, &GoalTaskLinkModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &GoalTaskLinkModel::rebuild);
}

void GoalTaskLinkModel::setGoalId(const QString &goalId)
{
    // Setting the same value again does nothing, which spares a full scan of the nodes and a
    // needless `changed`.
    if (goalId == _goalId)
        return;
    _goalId = goalId;
    rebuild();
}

void GoalTaskLinkModel::setSearch(const QString &search)
{
    if (search == _search)
        return;
    _search = search;
    rebuild();
}

QString GoalTaskLinkModel::doneHeader() const
{
    return text(u"goal_link_done_section"_s, {{u"count"_s, _doneRows.size()}});
}

QString GoalTaskLinkModel::taskIcon() const
{
    return QString(QChar(facetIcon(u"task"_s)));
}

QColor GoalTaskLinkModel::taskColor() const
{
    return AppState::of()->getFacetColor(u"task"_s);
}

void GoalTaskLinkModel::rebuild()
{
    const GoalLinkCandidates candidates = goalLinkCandidates(*AppState::of(), _goalId, _search);
    // Both lists are refilled before the signal, so QML never reads new open rows next to old done
    // rows.
    _openRows.clear();
    _doneRows.clear();
    for (const GoalLinkCandidate &candidate : candidates.open)
        _openRows.append(rowOf(candidate, false));
    for (const GoalLinkCandidate &candidate : candidates.done)
        _doneRows.append(rowOf(candidate, true));
    emit changed();
}

void GoalTaskLinkModel::link(const QString &taskId)
{
    AppState &state = *AppState::of();
    // Both nodes are looked up afresh, because either may have gone since the rows were built; the
    // link is then silently skipped.
    const Node *task = state.findNodeById(taskId);
    const Node *goal = state.findNodeById(_goalId);
    if (!task || !goal)
        return;
    state.linkTaskToGoal(*task, *goal);
}

bool GoalTaskLinkModel::create(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty() || _goalId.isEmpty())
        return false;
    AppState &state = *AppState::of();
    AddNodeOptions options;
    options.selectAfterAdd = false;
    // The continuation is tied to the state rather than to this model, which may go away with its
    // dialog while the task is still being added. The return value below therefore says that
    // adding was started, not that it succeeded.
    QCoro::connect(state.addNode(newGoalLinkedTask(trimmed, _goalId, Clock::current().now()), options), &state, [] {});
    return true;
}

void showGoalTaskLinkDialog(QQuickItem *context, const Node &goal)
{
    QVariantMap properties;
    properties.insert(u"goalId"_s, goal.id);
    openDialogView(context, u"GoalTaskLinkDialog"_s, properties);
}

} // namespace kirt
