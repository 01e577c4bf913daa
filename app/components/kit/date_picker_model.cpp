/*
 * Keeps a range of days, the chosen day and the month on screen in step for a calendar and a typed
 * field. Grid calls bring months counted from 0, which become QDate's months from 1 on the way in.
 * Typed text is stored as it comes and parsed when the field is committed or left. The month on
 * screen is held as its first day, so months can be compared as plain dates, and one changed
 * signal covers all properties.
 */
#include "date_picker_model.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/standard_controls.h"
#include "support/clock.h"

#include <algorithm>

namespace kirt {

namespace {

QString controlText(const char *key, bool german)
{
    return AppTranslations::t(QString::fromLatin1(key), german);
}

} // namespace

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

void DatePickerModel::setRange(const QDate &first, const QDate &last, const QDate &initial, const QString &help,
                               bool isGerman, const QDate &today)
{
    _first = first;
    // A last day before the first shrinks the range to the first day alone. The clamps here and in
    // moveSelection() need the bounds in order.
    _last = std::max(first, last);
    // Without a valid initial day today is used, and it too is pulled into the range.
    _selected = std::clamp(initial.isValid() ? initial : today, _first, _last);
    _today = today;
    _shown = QDate(_selected.year(), _selected.month(), 1);
    _help = help;
    _german = isGerman;
    // Typed entry starts afresh, so text or an error from an earlier opening does not reappear.
    _inputMode = false;
    _typed.clear();
    _inputError.clear();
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
    // Compares first days of months: with a range from the 20th, that month can be reached but not
    // the one before.
    return _shown.isValid() && _shown > QDate(_first.year(), _first.month(), 1);
}

bool DatePickerModel::canShowNext() const
{
    return _shown.isValid() && _shown < QDate(_last.year(), _last.month(), 1);
}

QString DatePickerModel::modeButtonLabel() const
{
    return controlText(_inputMode ? "control_calendar_mode" : "control_input_mode", _german);
}

QString DatePickerModel::modeButtonIcon() const
{
    // "calendar" while typing, "pencil" in the calendar: the icon shows where the button leads.
    return QString(QChar(_inputMode ? 0xE063 : 0xE1F9));
}

QString DatePickerModel::inputLabel() const
{
    return controlText("control_date_input", _german);
}

QString DatePickerModel::inputHint() const
{
    return controlText("control_date_help", _german);
}

void DatePickerModel::setTypedText(const QString &text)
{
    if (text == _typed)
        return;
    // An error line stays while the text is edited; the next commit, mode switch or new range
    // replaces it.
    _typed = text;
    emit changed();
}

bool DatePickerModel::isSelectable(int year, int month, int day) const
{
    // Month 1 and day 30 would be 30 February, which is no valid date and so cannot be chosen.
    const QDate date(year, month + 1, day);
    return date.isValid() && date >= _first && date <= _last;
}

// Neither checks the range nor emits: callers pass a day already known to lie inside and emit once
// themselves.
void DatePickerModel::choose(const QDate &date)
{
    _selected = date;
    _shown = QDate(date.year(), date.month(), 1);
}

void DatePickerModel::select(int year, int month, int day)
{
    if (!isSelectable(year, month, day))
        return;
    // The month on screen stays as it is, unlike in choose().
    _selected = QDate(year, month + 1, day);
    emit changed();
}

void DatePickerModel::moveSelection(int days)
{
    if (!_selected.isValid())
        return;
    // With the range ending on the 31st, a week on from the 29th gives the 31st.
    choose(std::clamp(_selected.addDays(days), _first, _last));
    emit changed();
}

void DatePickerModel::showPreviousMonth()
{
    if (!canShowPrevious())
        return;
    // From the first of a month this lands on the first of the month before, so no day is cut to a
    // shorter month.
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

// Writes to date only when the answer is Taken; otherwise the caller's value is left alone.
DatePickerModel::TypedResult DatePickerModel::readTyped(QDate *date) const
{
    const std::optional<QDateTime> typed = parseCompactDate(_typed.trimmed(), _german);
    if (!typed)
        return TypedResult::InvalidFormat;
    const QDate day = typed->date();
    // A typed day outside the range is refused, not moved to the nearest day as in
    // moveSelection().
    if (day < _first || day > _last)
        return TypedResult::OutOfRange;
    *date = day;
    return TypedResult::Taken;
}

void DatePickerModel::toggleInputMode()
{
    if (_inputMode) {
        QDate typed;
        if (readTyped(&typed) == TypedResult::Taken)
            choose(typed);
        _inputMode = false;
    } else {
        _inputMode = true;
        // Replaces whatever was typed on an earlier visit.
        _typed = _selected.isValid() ? formatCompactDate(_selected, _german) : QString();
    }
    _inputError.clear();
    emit changed();
}

bool DatePickerModel::commitTyped()
{
    // Answering true here lets a caller confirm in either mode with the same call.
    if (!_inputMode)
        return true;
    QDate typed;
    switch (readTyped(&typed)) {
    case TypedResult::Taken:
        // The field stays open; taking the day does not switch the mode.
        choose(typed);
        _inputError.clear();
        emit changed();
        return true;
    case TypedResult::InvalidFormat:
        _inputError = controlText("control_invalid_date_format", _german);
        break;
    case TypedResult::OutOfRange:
        _inputError = controlText("control_date_out_of_range", _german);
        break;
    }
    // After a failure the chosen day and the typed text are unchanged, so the text can be
    // corrected.
    emit changed();
    return false;
}

} // namespace kirt
