/*
 * Keeps a chosen day inside an inclusive date range and, separately, the month on screen. Picking
 * a day outside the range is refused, moving past an end stops at that end, and paging is limited
 * to the months the range touches. Changes made after construction are announced through one
 * signal shared by all the properties.
 */
#include "date_picker_model.h"

#include "completion_asker.h"
#include "functions/date_utils.h"
#include "support/clock.h"

#include <algorithm>

namespace kirt {

DatePickerModel::DatePickerModel(QObject *parent) : QObject(parent)
{
    // Until it is given a range the calendar shows this month with every day open.
    const QDate today = Clock::current().now().date();
    _first = today.addYears(-1);
    _last = today.addYears(2);
    _selected = today;
    _today = today;
    _shown = QDate(today.year(), today.month(), 1);
}

void DatePickerModel::setRange(const WorkOnPickRange &range, bool isGerman, const QDate &today)
{
    _first = range.first;
    _last = range.last;
    // std::clamp requires first <= last, so the range must not be reversed. A start outside the
    // range becomes the nearer end.
    _selected = std::clamp(range.start, range.first, range.last);
    _today = today;
    _shown = QDate(_selected.year(), _selected.month(), 1);
    _help = range.help;
    _german = isGerman;
    emit changed();
}

QString DatePickerModel::monthTitle() const
{
    if (!_shown.isValid())
        return {};
    return monthLong(_shown.month(), _german) + u' ' + QString::number(_shown.year());
}

QString DatePickerModel::selectedLabel() const
{
    if (!_selected.isValid())
        return {};
    return weekdayShort(_selected.dayOfWeek(), _german) + QStringLiteral(", ") + formatDayMonthYear(localMidnight(_selected));
}

bool DatePickerModel::canShowPrevious() const
{
    // Compares month starts, not days: with a range from 15 March, a shown 1 April can go back,
    // but a shown 1 March cannot.
    return _shown.isValid() && _shown > QDate(_first.year(), _first.month(), 1);
}

bool DatePickerModel::canShowNext() const
{
    return _shown.isValid() && _shown < QDate(_last.year(), _last.month(), 1);
}

bool DatePickerModel::isSelectable(int year, int month, int day) const
{
    // With months counted from 0, (2024, 1, 30) means 30 February, which is not a valid date and
    // is refused.
    const QDate date(year, month + 1, day);
    return date.isValid() && date >= _first && date <= _last;
}

void DatePickerModel::select(int year, int month, int day)
{
    if (!isSelectable(year, month, day))
        return;
    _selected = QDate(year, month + 1, day);
    emit changed();
}

void DatePickerModel::moveSelection(int days)
{
    if (!_selected.isValid())
        return;
    _selected = std::clamp(_selected.addDays(days), _first, _last);
    _shown = QDate(_selected.year(), _selected.month(), 1);
    emit changed();
}

void DatePickerModel::showPreviousMonth()
{
    if (!canShowPrevious())
        return;
    // Only the page turns; the chosen day stays and may lie outside the shown month.
    _shown = _shown.addMonths(-1);
    emit changed();
}

void DatePickerModel::showNextMonth()
{
    if (!canShowNext())
        return;
    _shown = _shown.addMonths(1);
    emit changed();
}

} // namespace kirt
