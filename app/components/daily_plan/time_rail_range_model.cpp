/*
 * Backs a picker for the hours a rail shows: it supplies the texts and choices and writes each
 * selection to AppState. The getters read members that refresh copies from AppState and
 * TextLookup, at construction, whenever either reports a change, and after each store. Presets
 * store and then ask to close, while picks first record a custom start and end that take
 * precedence over the stored hours in what is shown.
 */
#include "time_rail_range_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "models/workspace.h"
#include "time_rail_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

TimeRailRangeModel::TimeRailRangeModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &TimeRailRangeModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &TimeRailRangeModel::refresh);
    refresh();
}

// Updates every copied member before the single signal, so a binding that reads several properties
// sees them from the same state. The signal is sent even if nothing differs.
void TimeRailRangeModel::refresh()
{
    AppState &state = *AppState::of();
    _german = TextLookup::instance()->isGerman();
    const std::optional<Workspace> workspace = state.activeWorkspace();
    _workspaceName = workspace ? workspace->name : QString();
    _railStart = state.railStartHour();
    _railEnd = state.railEndHour();
    _workStart = state.workStartHour();
    _workEnd = state.workEndHour();
    emit changed();
}

QString TimeRailRangeModel::text(const QString &key) const
{
    return AppTranslations::t(key, _german);
}

QString TimeRailRangeModel::title() const
{
    return text(u"time_rail_range_title"_s);
}

QString TimeRailRangeModel::workspaceLabel() const
{
    // The same literal in both languages, as the settings show it.
    const QString name = _workspaceName.isEmpty() ? u"Workspace"_s : _workspaceName;
    return AppTranslations::t(u"settings_work_hours_workspace_label"_s, _german, {{u"name"_s, name}});
}

QString TimeRailRangeModel::fullDayText() const
{
    return text(u"time_rail_range_full_day"_s);
}

// Depends on neither language nor state, which lets the property be constant.
QString TimeRailRangeModel::fullDayHours() const
{
    return u"00:00 \u2013 24:00"_s;
}

QString TimeRailRangeModel::workHoursText() const
{
    return text(u"time_rail_range_work_hours"_s);
}

QString TimeRailRangeModel::workHoursRange() const
{
    return railHourText(_workStart) + u" \u2013 "_s + railHourText(_workEnd);
}

QString TimeRailRangeModel::customText() const
{
    return text(u"time_rail_range_custom"_s);
}

QString TimeRailRangeModel::startLabel() const
{
    return text(u"time_rail_range_start"_s);
}

QString TimeRailRangeModel::endLabel() const
{
    return text(u"time_rail_range_end"_s);
}

QString TimeRailRangeModel::closeText() const
{
    return text(u"control_close"_s);
}

// Whether the range is custom is judged by the stored hours, but the count uses the shown ones: 7
// to 17 gives 10. A picked range that equals the full day or the work hours yields no text once
// stored.
QString TimeRailRangeModel::spanText() const
{
    if (!customSelected())
        return {};
    const int count = std::clamp(shownEnd() - shownStart(), 1, 24);
    return AppTranslations::t(u"time_rail_range_hours_span"_s, _german, {{u"count"_s, count}});
}

QString TimeRailRangeModel::shownStartText() const
{
    return railHourText(shownStart());
}

QString TimeRailRangeModel::shownEndText() const
{
    return railHourText(shownEnd());
}

// The position in the list equals the hour.
QStringList TimeRailRangeModel::startChoices() const
{
    QStringList list;
    for (int hour = 0; hour <= 23; ++hour)
        list.append(railHourText(hour));
    return list;
}

// Starts at 1, so position 0 stands for hour 1 and the last position, 23, for hour 24.
QStringList TimeRailRangeModel::endChoices() const
{
    QStringList list;
    for (int hour = 1; hour <= 24; ++hour)
        list.append(railHourText(hour));
    return list;
}

void TimeRailRangeModel::store(int start, int end)
{
    AppState::of()->setWorkspaceRailRange(start, end);
    // The state has taken the new hours before it notifies; the window shows them at once.
    refresh();
}

void TimeRailRangeModel::chooseFullDay()
{
    store(0, 24);
    emit closeRequested();
}

void TimeRailRangeModel::chooseWorkHours()
{
    store(_workStart, _workEnd);
    emit closeRequested();
}

// The limit of 23 leaves room for an end after the start. With 8 to 18 shown, picking 20 gives 20
// to 21.
void TimeRailRangeModel::pickStart(int hour)
{
    const auto [start, end] = railRangeAfterStartPick(std::clamp(hour, 0, 23), shownEnd());
    // Recorded before storing, because store emits the change signal and the shown hours are read
    // again at that moment.
    _customStart = start;
    _customEnd = end;
    store(start, end);
}

// The limit of 1 leaves room for a start before the end. With 8 to 18 shown, picking 6 gives 5 to
// 6.
void TimeRailRangeModel::pickEnd(int hour)
{
    const auto [start, end] = railRangeAfterEndPick(std::clamp(hour, 1, 24), shownStart());
    _customStart = start;
    _customEnd = end;
    store(start, end);
}

} // namespace kirt
