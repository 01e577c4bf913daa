/*
 * Holds what narrows and sorts the board, the day plan and the task list. A board filter change
 * follows one order: store the value, drop the ranking, emit boardFiltersChanged, then notify;
 * rankedRootNodes() later reads the values through boardFilters(). Day plan and list settings do
 * not enter the ranking and only notify. The search text waits for a pause in typing and has a
 * signal of its own in place of the general notification.
 */
#include "globals/app_state.h"

#include "functions/node_tree.h"
#include "functions/ranking.h"
#include "support/clock.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// A QSet has no defined order, so the list is sorted to give callers the same sequence each time.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList out(set.cbegin(), set.cend());
    out.sort();
    return out;
}

// A new set with the value removed when present, else added.
QSet<QString> toggled(QSet<QString> set, const QString &value)
{
    // remove() tells whether the value was there, so one call both decides and does the removal.
    // The set is a copy; the caller assigns the result.
    if (!set.remove(value))
        set.insert(value);
    return set;
}

} // namespace

BoardFilters AppState::boardFilters() const
{
    BoardFilters filters;
    filters.kind = _facetFilter;
    filters.projects = _projectFilters;
    filters.tags = _tagFilters;
    filters.inProgressOnly = _inProgressOnly;
    filters.search = _searchQueryText;
    // Both functions capture this and look into the node tree when they are called, so the
    // returned filters must not outlive the state.
    filters.inProgress = [this](const Node &node) { return isInProgressInTree(node); };
    filters.tagIdsOf = [this](const Node &node) { return tagIdsInTree(node); };
    return filters;
}

void AppState::setFacetFilter(const QString &value)
{
    // Anything but the exact words "task" and "goal" falls back to "all", so "note", "Task" and an
    // empty text all show everything.
    _facetFilter = value == u"task" || value == u"goal" ? value : u"all"_s;
    // Comes before the signal, so that a listener asking for the ranking at once gets it under the
    // new filter.
    _invalidateRanking();
    emit boardFiltersChanged();
    _notify();
}

QStringList AppState::projectFilterList() const
{
    return sortedList(_projectFilters);
}

std::optional<QString> AppState::projectFilter() const
{
    // No filter and several filters both give no value; use projectFilterList() to tell them
    // apart.
    if (_projectFilters.size() != 1)
        return std::nullopt;
    return *_projectFilters.cbegin();
}

void AppState::toggleProjectFilter(const QString &key)
{
    _projectFilters = toggled(_projectFilters, key);
    _invalidateRanking();
    emit boardFiltersChanged();
    _notify();
}

// Clears the project filters. Unlike clearTagFilter(), it signals even when there was nothing to
// clear.
void AppState::setProjectFilter()
{
    _projectFilters = {};
    _invalidateRanking();
    emit boardFiltersChanged();
    _notify();
}

QStringList AppState::tagFilterList() const
{
    return sortedList(_tagFilters);
}

void AppState::toggleTagFilter(const QString &id)
{
    _tagFilters = toggled(_tagFilters, id);
    _invalidateRanking();
    emit boardFiltersChanged();
    _notify();
}

void AppState::clearTagFilter()
{
    if (_tagFilters.isEmpty())
        return;
    _tagFilters = {};
    _invalidateRanking();
    emit boardFiltersChanged();
    _notify();
}

void AppState::setInProgressOnly(bool on)
{
    if (_inProgressOnly == on)
        return;
    _inProgressOnly = on;
    _invalidateRanking();
    emit boardFiltersChanged();
    _notify();
}

void AppState::setSearchQuery(const QString &text)
{
    // Each call ends the wait of the one before, so the pause is counted from the last text typed.
    if (_searchTimer) {
        _searchTimer->stop();
        _searchTimer->deleteLater();
        _searchTimer.clear();
    }
    // Typing back to the applied text cancels the pending change: the last text typed wins.
    if (text == _searchQueryText)
        return;
    ClockTimer *timer = Clock::current().createTimer(this);
    timer->setSingleShot(true);
    _searchTimer = timer;
    connect(timer, &ClockTimer::timeout, this, [this, timer, text] {
        timer->deleteLater();
        // A timer that has been replaced or cancelled must not apply its old text.
        if (_searchTimer != timer)
            return;
        _searchTimer.clear();
        _searchQuery(text);
    });
    timer->start(searchDebounce);
}

// Applies a text at once, without the pause. It does nothing for a disposed state or an unchanged
// text.
void AppState::_searchQuery(const QString &text)
{
    if (_disposed || text == _searchQueryText)
        return;
    _searchQueryText = text;
    _invalidateRanking();
    emit searchQueryChanged();
    emit boardFiltersChanged();
}

bool AppState::hasBoardFilters() const
{
    // The search is trimmed for this test only: a text of blanks is stored but does not count as a
    // filter.
    return !_searchQueryText.trimmed().isEmpty() || _facetFilter != u"all" || !_projectFilters.isEmpty()
        || !_tagFilters.isEmpty() || _inProgressOnly;
}

void AppState::_resetWorkspaceFilters()
{
    // A search still waiting would otherwise reach the next workspace after the reset. The facet
    // and the list's sorting are left as they are.
    if (_searchTimer) {
        _searchTimer->stop();
        _searchTimer->deleteLater();
        _searchTimer.clear();
    }
    _projectFilters = {};
    _tagFilters = {};
    _dayPlanProjectFilters = {};
    _dayPlanTagFilters = {};
    _inProgressOnly = false;
    _invalidateRanking();
    emit boardFiltersChanged();
    // Returns early when no search was applied, which is why boardFiltersChanged is emitted
    // separately above.
    _searchQuery(QString());
}

QStringList AppState::dayPlanProjectFilterList() const
{
    return sortedList(_dayPlanProjectFilters);
}

QStringList AppState::dayPlanTagFilterList() const
{
    return sortedList(_dayPlanTagFilters);
}

void AppState::toggleDayPlanProjectFilter(const QString &key)
{
    _dayPlanProjectFilters = toggled(_dayPlanProjectFilters, key);
    _notify();
}

void AppState::toggleDayPlanTagFilter(const QString &id)
{
    _dayPlanTagFilters = toggled(_dayPlanTagFilters, id);
    _notify();
}

void AppState::clearDayPlanFilters()
{
    if (_dayPlanProjectFilters.isEmpty() && _dayPlanTagFilters.isEmpty())
        return;
    _dayPlanProjectFilters = {};
    _dayPlanTagFilters = {};
    _notify();
}

void AppState::setListStatusFilter(const QString &status)
{
    _listStatusFilter = status;
    // Review mode covers open tasks only, so any other status ends it.
    if (status != u"open")
        _listReviewAging = false;
    _notify();
}

void AppState::setListSort(const QString &key)
{
    _listSort = key;
    // Dates and titles start ascending, other keys such as "score" descending. A direction chosen
    // by the user has to be set after the key, as this overwrites it.
    _listSortAscending = key == u"due" || key == u"deadline" || key == u"title";
    _notify();
}

void AppState::setListSortAscending(bool ascending)
{
    _listSortAscending = ascending;
    _notify();
}

void AppState::setListReviewAging(bool on)
{
    _listReviewAging = on;
    if (on) {
        // Oldest open tasks first. Switching off goes back to the best score first but leaves the
        // status filter alone.
        _listStatusFilter = u"open"_s;
        _listSort = u"created"_s;
        _listSortAscending = true;
    } else {
        _listSort = u"score"_s;
        _listSortAscending = false;
    }
    _notify();
}

void AppState::_noticeIfHiddenByFilter(const Node &node)
{
    // Only work the board would show without its filters can be hidden by them.
    if (node.parentId || !node.isTaskOrGoal() || node.status != u"open" || !hasBoardFilters())
        return;
    const NodeRefs &ranked = rankedRootNodes();
    // Compared by id, since the given node may be a copy and not the instance in the list.
    if (std::none_of(ranked.cbegin(), ranked.cend(), [&](const Node *n) { return n->id == node.id; }))
        _showInfo(tr(u"board_created_hidden_by_filter"_s));
}

} // namespace kirt
