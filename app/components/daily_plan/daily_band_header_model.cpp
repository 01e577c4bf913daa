/*
 * Keeps the inputs of the day header, derives its texts from them and turns its buttons into
 * requests to the application state. Each setter ignores an equal value and otherwise emits the
 * one signal shared by all properties, so a single input refreshes every derived text. The
 * navigation methods leave _offset alone: they ask the state for a new offset, and the header
 * follows only once setOffset is called.
 */
#include "daily_band_header_model.h"

#include "app_translations.h"
#include "globals/app_state.h"

namespace kirt {

DailyBandHeaderModel::DailyBandHeaderModel(QObject *parent)
    : QObject(parent)
{
}

void DailyBandHeaderModel::setOffset(int offset)
{
    if (offset == _offset)
        return;
    _offset = offset;
    emit changed();
}

void DailyBandHeaderModel::setDay(const QDate &day)
{
    if (day == _day)
        return;
    _day = day;
    emit changed();
}

void DailyBandHeaderModel::setGreeting(const QString &greeting)
{
    if (greeting == _greeting)
        return;
    _greeting = greeting;
    emit changed();
}

void DailyBandHeaderModel::setNotice(const QString &notice)
{
    if (notice == _notice)
        return;
    _notice = notice;
    emit changed();
}

void DailyBandHeaderModel::setAfterHours(bool afterHours)
{
    if (afterHours == _afterHours)
        return;
    _afterHours = afterHours;
    emit changed();
}

void DailyBandHeaderModel::setGerman(bool german)
{
    if (german == _german)
        return;
    _german = german;
    emit changed();
}

QString DailyBandHeaderModel::text(const QString &key) const
{
    return AppTranslations::t(key, _german);
}

QString DailyBandHeaderModel::dayLabel() const
{
    if (hasGreeting())
        return {};
    if (_offset == 0)
        return text(QStringLiteral("today"));
    if (_offset == 1)
        return text(QStringLiteral("tomorrow"));
    return {};
}

// Qt counts weekdays from 1 for Monday and months from 1 for January, so Monday 5 January looks up
// date_weekday_long_1 and date_month_long_1.
QString DailyBandHeaderModel::dateLine() const
{
    // An invalid date reports 0 for weekday and month, which would build keys ending in 0.
    if (!_day.isValid())
        return {};
    // The same order and punctuation in both languages, as the plan has always shown it.
    return text(QStringLiteral("date_weekday_long_") + QString::number(_day.dayOfWeek())) + QStringLiteral(", ")
        + QString::number(_day.day()) + QStringLiteral(". ")
        + text(QStringLiteral("date_month_long_") + QString::number(_day.month()));
}

QString DailyBandHeaderModel::todayText() const
{
    return text(QStringLiteral("today"));
}

QString DailyBandHeaderModel::planTomorrowText() const
{
    return text(QStringLiteral("daily_band_plan_tomorrow"));
}

QString DailyBandHeaderModel::backText() const
{
    return AppTranslations::t(QStringLiteral("day_review_prev"), _german);
}

QString DailyBandHeaderModel::forwardText() const
{
    return AppTranslations::t(QStringLiteral("day_review_next"), _german);
}

void DailyBandHeaderModel::goBack()
{
    if (canGoBack())
        AppState::of()->setDailyBandOffset(_offset - 1);
}

void DailyBandHeaderModel::goForward()
{
    // From offset 2 this asks for 3; at 3, the value of kMaxOffset, it does nothing.
    if (canGoForward())
        AppState::of()->setDailyBandOffset(_offset + 1);
}

void DailyBandHeaderModel::goToday()
{
    AppState::of()->setDailyBandOffset(0);
}

void DailyBandHeaderModel::planTomorrow()
{
    // A fixed offset, not a step: pressed while offset 3 is shown, it still leads to tomorrow.
    AppState::of()->setDailyBandOffset(1);
}

} // namespace kirt
