/*
 * Serves the status segments and sort menu from the app state's list settings, storing nothing
 * itself but the four status counts. A change of the state or of its search query runs recount,
 * which refreshes the counts and then emits changed, so QML reads labels, current marks and icons
 * again as well. Choices travel the other way: the choose methods write to the state, and the menu
 * follows once the state signals back.
 */
#include "components/tasks/task_list_controls_model.h"

#include "app_translations.h"
#include "components/tasks/task_list_values.h"
#include "globals/app_state.h"
#include "support/clock.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString iconAscending = QString(QChar(0xE04C));
const QString iconDescending = QString(QChar(0xE047));

// The score key has no branch of its own and takes the last icon, as does a key not named here.
QString sortIcon(const QString &key)
{
    if (key == u"due")
        return QString(QChar(0xE063)); // calendar, as the row's work-on item
    if (key == u"deadline")
        return QString(QChar(0xE03A)); // alarm_clock
    if (key == u"stars")
        return QString(QChar(0xE176)); // star
    if (key == u"duration")
        return QString(QChar(0xE1E0)); // timer, as the group headers' effort
    if (key == u"title")
        return QString(QChar(0xE198)); // type
    if (key == u"created")
        return QString(QChar(0xE1F5)); // history, as the aging banner
    return QString(QChar(0xE1B4)); // zap
}

} // namespace

TaskListControlsModel::TaskListControlsModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
}

void TaskListControlsModel::setState(AppState *state)
{
    // Drops both connections to the previous state at once, since no signal is named; otherwise it
    // could still set off recounts here.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    connect(_state, &AppState::changed, this, &TaskListControlsModel::recount);
    // A settled search changes the counts without notifying the state's listeners.
    connect(_state, &AppState::searchQueryChanged, this, &TaskListControlsModel::recount);
    recount();
}

AppState &TaskListControlsModel::state() const
{
    return *_state;
}

void TaskListControlsModel::recount()
{
    const AppState &appState = state();
    _counts.clear();
    // The counts depend on the board filters and the time but not on the chosen status, so
    // switching segments does not by itself alter the numbers.
    for (int count : taskListStatusCounts(appState.nodes(), appState.boardFilters(), Clock::current().now()))
        _counts.append(count);
    emit changed();
}

QStringList TaskListControlsModel::statusValues() const
{
    // Labels here and counts from taskListStatusCounts are separate lists in this same order;
    // adding or moving a status means changing all three, or a segment would get another one's
    // label or number.
    return {u"open"_s, u"due_soon"_s, u"starred"_s, u"done"_s};
}

QStringList TaskListControlsModel::statusLabels() const
{
    const bool german = state().isGerman();
    return {AppTranslations::t(u"list_view_filter_open"_s, german), AppTranslations::t(u"list_view_filter_due_soon"_s, german),
            AppTranslations::t(u"list_view_filter_starred"_s, german), state().tr(u"done"_s)};
}

QString TaskListControlsModel::statusFilter() const
{
    return state().listStatusFilter();
}

bool TaskListControlsModel::ascending() const
{
    return state().listSortAscending();
}

QString TaskListControlsModel::directionIcon() const
{
    return ascending() ? iconAscending : iconDescending;
}

QString TaskListControlsModel::sortLabel() const
{
    // The translation key is built from the sort key, so "due" looks up "list_view_sort_due"; a
    // new sort key needs a text under that prefix.
    return AppTranslations::t(u"list_view_sort_"_s + state().listSort(), state().isGerman());
}

QString TaskListControlsModel::sortTooltip() const
{
    return AppTranslations::t(u"list_view_sort_menu_tooltip"_s, state().isGerman());
}

QVariantList TaskListControlsModel::sortEntries() const
{
    const bool german = state().isGerman();
    QVariantList out;
    for (const QString &key : taskListSortKeys())
        out.append(QVariantMap {{u"value"_s, key},
                                {u"label"_s, AppTranslations::t(u"list_view_sort_"_s + key, german)},
                                {u"icon"_s, sortIcon(key)},
                                {u"current"_s, key == state().listSort()}});
    return out;
}

QVariantList TaskListControlsModel::directionEntries() const
{
    const bool german = state().isGerman();
    // The values are the two markers chooseSort recognises, so both menus can report through that
    // one method; the second mark is the negation of the first, which keeps exactly one direction
    // current.
    return {QVariantMap {{u"value"_s, u"__asc"_s},
                         {u"label"_s, AppTranslations::t(u"list_view_sort_ascending"_s, german)},
                         {u"icon"_s, iconAscending},
                         {u"current"_s, ascending()}},
            QVariantMap {{u"value"_s, u"__desc"_s},
                         {u"label"_s, AppTranslations::t(u"list_view_sort_descending"_s, german)},
                         {u"icon"_s, iconDescending},
                         {u"current"_s, !ascending()}}};
}

void TaskListControlsModel::chooseStatus(const QString &value)
{
    // No signal is sent from here; QML reads the filter again when a signal from the state runs
    // recount.
    state().setListStatusFilter(value);
}

void TaskListControlsModel::chooseSort(const QString &value)
{
    // The markers must be caught before the final branch, which would store them as a sort key.
    // Choosing a direction leaves the key alone, and choosing a key makes no call to change the
    // direction.
    if (value == u"__asc")
        state().setListSortAscending(true);
    else if (value == u"__desc")
        state().setListSortAscending(false);
    else
        state().setListSort(value);
}

} // namespace kirt
