/*
 * Does calendar arithmetic on dates and times and turns them into display text. Day differences
 * come from calendar dates rather than elapsed seconds, so a day with a clock change still counts
 * as one. The formatters share small helpers for the numbers and take their words from
 * AppTranslations, with isGerman choosing the language. Where the text depends on the present, now
 * is an argument, so a caller can fix it.
 */
#include "functions/date_utils.h"

#include "app_translations.h"

namespace kirt {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString clockText(const QTime &time)
{
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

QString dayMonth(const QDate &date)
{
    return QString::number(date.day()) + u'.' + QString::number(date.month()) + u'.';
}

} // namespace

// The time of day does not count: 23:59 to 00:01 of the next day is 1, and b before a gives a
// negative number. Neither value is converted, so both should be in the same zone.
qint64 calendarDaysBetween(const QDateTime &a, const QDateTime &b)
{
    return a.date().daysTo(b.date());
}

QDateTime addCalendarDays(const QDateTime &t, qint64 n)
{
    // Rebuilding from date and time keeps the wall-clock time, where adding 86400 seconds per day
    // would shift it across a clock change.
    if (t.timeSpec() == Qt::LocalTime)
        return localDateTime(t.date().addDays(n), t.time());
    QDateTime out = t;
    out.setDate(t.date().addDays(n));
    return out;
}

bool isSameDay(const std::optional<QDateTime> &a, const QDateTime &b)
{
    return a && a->date() == b.date();
}

QDate localDateOf(const QDateTime &t)
{
    return t.toLocalTime().date();
}

QDateTime localMidnight(const QDate &date)
{
    return localDateTime(date, QTime(0, 0));
}

// dayStart must already be local, as only t is converted. With dayStart on March 5, 01:30 on March
// 6 gives 1440 + 90 = 1530 and 23:00 on March 4 gives -1440 + 1380 = -60. Seconds are dropped.
qint64 minuteOnDay(const QDateTime &dayStart, const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    return calendarDaysBetween(dayStart, local) * 1440 + local.time().hour() * 60 + local.time().minute();
}

int isoWeekNumber(const QDateTime &t)
{
    return t.date().weekNumber();
}

// Going through 1 to 7 sorts the days, drops duplicates and ignores other text: 7, 1, 1, 9 becomes
// 1, 7. A list without a valid day gives no value, just like a missing list.
std::optional<QList<int>> parseWorkDays(const std::optional<QStringList> &list)
{
    if (!list)
        return std::nullopt;
    QList<int> days;
    for (int i = 1; i <= 7; ++i) {
        if (list->contains(QString::number(i)))
            days.append(i);
    }
    if (days.isEmpty())
        return std::nullopt;
    return days;
}

// 45 gives "45 min", 120 gives "2 h" and 90 gives "1 h 30". Negative values take the first branch
// whatever their size.
QString formatMinutes(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + QStringLiteral(" h");
    return QString::number(hours) + QStringLiteral(" h ") + QString::number(rest);
}

QString formatTimeHm(const QDateTime &t)
{
    return clockText(t.toLocalTime().time());
}

QString formatDayMonthYear(const QDateTime &t)
{
    const QDate date = t.toLocalTime().date();
    return dayMonth(date) + QString::number(date.year());
}

QString formatDayMonthShort(const QDateTime &t)
{
    return dayMonth(t.toLocalTime().date());
}

QString formatDateLabel(const QDateTime &t, bool isGerman)
{
    return QString::number(t.date().day()) + QStringLiteral(". ") + monthShort(t.date().month(), isGerman);
}

QString formatRelativeDateLabel(const QDateTime &t, bool isGerman, const QDateTime &now)
{
    const QDateTime local = t.toLocalTime();
    // Dates decide, not hours: at 23:50 a moment 20 minutes later is already tomorrow.
    switch (now.toLocalTime().date().daysTo(local.date())) {
    case 0:
        return AppTranslations::t(QStringLiteral("today"), isGerman);
    case 1:
        return AppTranslations::t(QStringLiteral("tomorrow"), isGerman);
    case -1:
        return AppTranslations::t(QStringLiteral("yesterday"), isGerman);
    default:
        return formatDateLabel(local, isGerman);
    }
}

QString formatEmailDate(const QDateTime &t, bool isGerman, const QDateTime &now)
{
    const QDateTime localNow = now.toLocalTime();
    const QString clock = clockText(t.time());
    if (t.date() == localNow.date())
        return clock;
    if (t.date() == localNow.addSecs(-86400).date())
        return AppTranslations::t(
            QStringLiteral("date_utils_yesterday"), isGerman, {{QStringLiteral("time_str"), clock}});
    return dayMonth(t.date()) + u' ' + clock;
}

QString formatLastSync(const std::optional<QDateTime> &t, bool isGerman, const QDateTime &now)
{
    if (!t)
        return AppTranslations::t(QStringLiteral("settings_calendars_never"), isGerman);
    // The divisions cut towards zero, so 59999 ms is 0 minutes and reads as just now, and 90
    // minutes read as 1 hour. A t later than now gives a negative value and also reads as just
    // now.
    const qint64 elapsedMs = t->msecsTo(now);
    const qint64 minutes = elapsedMs / 60000;
    if (minutes < 1)
        return AppTranslations::t(QStringLiteral("settings_calendars_just_now"), isGerman);
    if (minutes < 60)
        return AppTranslations::t(
            QStringLiteral("settings_calendars_m_ago"), isGerman, {{QStringLiteral("in_minutes"), minutes}});
    const qint64 hours = elapsedMs / 3600000;
    if (hours < 24)
        return AppTranslations::t(
            QStringLiteral("settings_calendars_h_ago"), isGerman, {{QStringLiteral("in_hours"), hours}});
    return dayMonth(t->date()) + u' ' + clockText(t->time());
}

// The number becomes part of the translation key, 3 giving date_month_short_3, and is not
// range-checked here.
QString monthShort(int month, bool isGerman)
{
    return AppTranslations::t(QStringLiteral("date_month_short_") + QString::number(month), isGerman);
}

QString monthLong(int month, bool isGerman)
{
    return AppTranslations::t(QStringLiteral("date_month_long_") + QString::number(month), isGerman);
}

QString weekdayShort(int weekday, bool isGerman)
{
    return AppTranslations::t(QStringLiteral("date_weekday_short_") + QString::number(weekday), isGerman);
}

QString weekdayLong(int weekday, bool isGerman)
{
    return AppTranslations::t(QStringLiteral("date_weekday_long_") + QString::number(weekday), isGerman);
}

} // namespace kirt
