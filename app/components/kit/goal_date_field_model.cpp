/*
 * Holds the state of a date field and derives its text, its colours and the picker's setup from
 * it. The setters announce a change only when the value differs, and the getters work out their
 * result afresh on each call. For a pick, the picker is first given its range and later asked for
 * the chosen day; neither step changes the field's own date.
 */
#include "goal_date_field_model.h"

#include "app_translations.h"
#include "date_picker_model.h"
#include "functions/date_utils.h"
#include "goal_control_colors.h"
#include "support/clock.h"

#include <QDateTime>

namespace kirt {

GoalDateFieldModel::GoalDateFieldModel(QObject *parent) : QObject(parent) {}

void GoalDateFieldModel::setLabel(const QString &label)
{
    if (label == _label)
        return;
    _label = label;
    emit changed();
}

void GoalDateFieldModel::setDate(const QVariant &date)
{
    // Stays null for any other type, so undefined clears the field. A date with time counts by its
    // local day.
    QDate next;
    if (date.metaType().id() == QMetaType::QDate)
        next = date.toDate();
    else if (date.metaType().id() == QMetaType::QDateTime)
        next = date.toDateTime().toLocalTime().date();
    if (next == _date)
        return;
    _date = next;
    emit changed();
}

void GoalDateFieldModel::setDark(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit changed();
}

void GoalDateFieldModel::setGerman(bool german)
{
    if (german == _german)
        return;
    _german = german;
    emit changed();
}

QString GoalDateFieldModel::boxText() const
{
    return _date.isValid() ? formatDayMonthYear(localMidnight(_date)) : _label;
}

QColor GoalDateFieldModel::boxTextColor() const
{
    const GoalControlColors colors = goalControlColors(_dark);
    return _date.isValid() ? colors.dateText : colors.secondaryText;
}

QColor GoalDateFieldModel::secondaryColor() const
{
    return goalControlColors(_dark).secondaryText;
}

QColor GoalDateFieldModel::borderColor() const
{
    return goalControlColors(_dark).dateBorder;
}

void GoalDateFieldModel::preparePicker(DatePickerModel *picker) const
{
    if (!picker)
        return;
    const QDate today = Clock::current().now().date();
    // On 5.3.2025 the range starts on 6.3.2020, because 1825 days are five years without their
    // leap day.
    picker->setRange(today.addDays(-daysBack), today.addDays(daysAhead), _date.isValid() ? _date : today,
                     AppTranslations::t(QStringLiteral("control_date_picker_help"), _german), _german, today);
}

QVariant GoalDateFieldModel::pickedDate(DatePickerModel *picker) const
{
    // A missing picker or no chosen day gives an invalid variant.
    if (!picker || !picker->selectedDate().isValid())
        return {};
    return localMidnight(picker->selectedDate());
}

} // namespace kirt
