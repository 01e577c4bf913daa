/*
 * Holds the answers of one round of the partial-done dialog and turns them into a
 * PartialDoneResult. start has to come first: it loads the node's title, deadline and estimate and
 * fixes the day from which relative dates count. The setters then change single answers and emit
 * changed, on which the view reads the derived labels and choices again. _nextDate and _customDate
 * belong together, as the flag tells a day from the calendar from a day set by count.
 */
#include "partial_done_model.h"

#include "app_translations.h"
#include "completion_prompts.h"
#include "components/kit/date_picker_model.h"
#include "functions/date_utils.h"
#include "models/node.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr qint64 workedOptions[] = {15, 30, 45, 60, 90, 120};
constexpr qint64 remainingOptions[] = {15, 30, 60, 120, 240};

QVariantList minuteChoices(const auto &options)
{
    QVariantList list;
    for (const qint64 minutes : options)
        list.append(QVariantMap {{u"minutes"_s, minutes}, {u"label"_s, formatMinutes(minutes)}});
    return list;
}

} // namespace

PartialDoneModel::PartialDoneModel(QObject *parent) : QObject(parent) {}

void PartialDoneModel::start(const Node &node, bool isGerman, const QDate &today)
{
    _title = node.title;
    _deadline = node.deadline;
    _estimate = node.estimateMin;
    _german = isGerman;
    _today = today;
    _worked = 30;
    _remaining.reset();
    _nextDate.reset();
    _customDate = false;
    _note.clear();
    emit changed();
}

QString PartialDoneModel::remainingHeader() const
{
    if (!_estimate)
        return AppTranslations::t(u"progress_remaining_label"_s, _german);
    return AppTranslations::t(u"progress_remaining_label_estimate"_s, _german, {{u"minutes"_s, formatMinutes(*_estimate)}});
}

QVariantList PartialDoneModel::workedChoices() const
{
    return minuteChoices(workedOptions);
}

QVariantList PartialDoneModel::remainingChoices() const
{
    return minuteChoices(remainingOptions);
}

bool PartialDoneModel::isInDays(qint64 days) const
{
    // A day picked in the calendar matches no chip, even when it happens to be tomorrow.
    if (_customDate)
        return false;
    if (days == 0)
        return !_nextDate;
    // An unset _nextDate compares unequal to a date, so without a day only the zero case above
    // holds.
    return _nextDate == _today.addDays(days);
}

QString PartialDoneModel::nextChoice() const
{
    if (_customDate)
        return u"custom"_s;
    if (isInDays(0))
        return u"none"_s;
    if (isInDays(1))
        return u"tomorrow"_s;
    if (isInDays(7))
        return u"week"_s;
    // Reached for a day count that has no chip: setInDays(3) leaves none of them chosen.
    return {};
}

QString PartialDoneModel::pickLabel() const
{
    if (!_customDate || !_nextDate)
        return AppTranslations::t(u"progress_next_pick"_s, _german);
    return formatDateLabel(localMidnight(*_nextDate), _german);
}

void PartialDoneModel::setNote(const QString &note)
{
    // Cut before comparing: when 500 characters are already held, a 501st typed at the end gives
    // the same text and emits nothing.
    const QString limited = note.left(noteLimit);
    if (limited == _note)
        return;
    _note = limited;
    emit changed();
}

void PartialDoneModel::setWorked(int minutes)
{
    _worked = minutes;
    emit changed();
}

void PartialDoneModel::setRemaining(int minutes)
{
    // A negative count means unchanged, matching the -1 that remaining() reports; 0 is stored as a
    // real answer.
    if (minutes < 0)
        _remaining.reset();
    else
        _remaining = minutes;
    emit changed();
}

void PartialDoneModel::setInDays(int days)
{
    _customDate = false;
    if (days == 0)
        _nextDate.reset();
    else
        _nextDate = _today.addDays(days);
    emit changed();
}

bool PartialDoneModel::preparePicker(DatePickerModel *picker) const
{
    if (!picker)
        return false;
    const std::optional<WorkOnPickRange> range
        = workOnPickRange(_deadline, _german, _nextDate.value_or(_today.addDays(1)), _today, _today);
    if (!range)
        return false;
    picker->setRange(range->first, range->last, range->start, range->help, _german, _today);
    return true;
}

void PartialDoneModel::takePickedDate(DatePickerModel *picker)
{
    if (!picker || !picker->selectedDate().isValid())
        return;
    _nextDate = picker->selectedDate();
    _customDate = true;
    emit changed();
}

PartialDoneResult PartialDoneModel::result() const
{
    PartialDoneResult result;
    result.workedMin = _worked;
    result.remainingMin = _remaining;
    // A note of blanks only counts as no note, while _note itself keeps the text as typed.
    const QString trimmed = _note.trimmed();
    if (!trimmed.isEmpty())
        result.note = trimmed;
    if (_nextDate)
        result.nextDate = localMidnight(*_nextDate);
    return result;
}

} // namespace kirt
