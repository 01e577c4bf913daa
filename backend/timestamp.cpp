/*
 * Turns date and time texts into microseconds since the epoch and back into one fixed-width UTC
 * text. Parsing walks a single position through the text: readDigits and take move it past what
 * they accept, and a reading counts only if it ends exactly at the end of the text.
 * canonicalTimestamp chains parser and formatter, so two spellings of one instant, such as
 * "2024-05-01T12:00+02:00" and "2024-05-01 10:00Z", give the same text.
 */
#include "timestamp.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr qint64 microsPerSecond = 1000000;
constexpr qint64 secondsPerDay = 86400;
constexpr qint64 unixEpochJulianDay = 2440588;

// Reads exactly count ASCII digits. On failure pos stays where it was, but value may hold a
// partial number, so callers must not use it then.
bool readDigits(QStringView text, qsizetype &pos, int count, int &value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(pos + i);
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    pos += count;
    return true;
}

// Steps over c if it comes next. A false result consumes nothing, which lets the parser use it for
// optional separators as well as required ones.
bool take(QStringView text, qsizetype &pos, QChar c)
{
    if (pos < text.size() && text.at(pos) == c) {
        ++pos;
        return true;
    }
    return false;
}

std::optional<QDate> readDate(QStringView text, qsizetype &pos)
{
    int year = 0, month = 0, day = 0;
    if (!readDigits(text, pos, 4, year) || !take(text, pos, u'-') || !readDigits(text, pos, 2, month)
        || !take(text, pos, u'-') || !readDigits(text, pos, 2, day))
        return std::nullopt;
    // QDate knows the month lengths and leap years, so "2023-02-29" is refused here although its
    // digits read well.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

// Takes the text as it stands: blanks around the date, which parseTimestampMicros trims, make this
// false.
bool isIsoDate(QStringView text)
{
    qsizetype pos = 0;
    return readDate(text, pos).has_value() && pos == text.size();
}

std::optional<qint64> parseTimestampMicros(QStringView input)
{
    const QStringView text = input.trimmed();
    qsizetype pos = 0;
    const std::optional<QDate> date = readDate(text, pos);
    if (!date)
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    qint64 fraction = 0;
    if (pos < text.size() && (text.at(pos) == u'T' || text.at(pos) == u't' || text.at(pos) == u' ')) {
        ++pos;
        if (!readDigits(text, pos, 2, hour) || !take(text, pos, u':') || !readDigits(text, pos, 2, minute))
            return std::nullopt;
        if (take(text, pos, u':')) {
            if (!readDigits(text, pos, 2, second))
                return std::nullopt;
            if (take(text, pos, u'.') || take(text, pos, u',')) {
                int digits = 0;
                while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
                    // Digits past the sixth are still consumed, so that a zone after them can be
                    // read.
                    if (digits < 6)
                        fraction = fraction * 10 + (text.at(pos).unicode() - u'0');
                    ++digits;
                    ++pos;
                }
                if (digits == 0)
                    return std::nullopt;
                // Scales a short fraction to microseconds: ".5" reads as 5 and is multiplied by
                // ten five times, giving 500000.
                for (int i = digits; i < 6; ++i)
                    fraction *= 10;
            }
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }
    qint64 offsetSeconds = 0;
    if (pos < text.size()) {
        const QChar sign = text.at(pos);
        if (sign == u'Z' || sign == u'z') {
            ++pos;
        } else if (sign == u'+' || sign == u'-') {
            ++pos;
            int offHour = 0, offMinute = 0;
            if (!readDigits(text, pos, 2, offHour))
                return std::nullopt;
            if (pos < text.size()) {
                // The colon is optional, so "+0530" and "+05:30" read alike.
                take(text, pos, u':');
                if (!readDigits(text, pos, 2, offMinute))
                    return std::nullopt;
            }
            if (offHour > 23 || offMinute > 59)
                return std::nullopt;
            // The offset is local time minus UTC, hence subtracted below: 12:00+02:00 has 7200
            // here and becomes 10:00 UTC.
            offsetSeconds = (offHour * 3600 + offMinute * 60) * (sign == u'-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    if (pos != text.size())
        return std::nullopt;
    const qint64 days = date->toJulianDay() - unixEpochJulianDay;
    const qint64 seconds = days * secondsPerDay + hour * 3600 + minute * 60 + second - offsetSeconds;
    // An offset can carry the instant out of the years the stored form has digits for; such
    // a value would be stored, then refused by every filter that names it.
    static const qint64 firstSecond = (QDate(1, 1, 1).toJulianDay() - unixEpochJulianDay) * secondsPerDay;
    // The last second of the day is included: one day further, less one second.
    static const qint64 lastSecond = (QDate(9999, 12, 31).toJulianDay() - unixEpochJulianDay + 1) * secondsPerDay - 1;
    if (seconds < firstSecond || seconds > lastSecond)
        return std::nullopt;
    return seconds * microsPerSecond + fraction;
}

QString formatTimestampMicros(qint64 micros)
{
    qint64 seconds = micros / microsPerSecond;
    qint64 fraction = micros % microsPerSecond;
    // Division truncates toward zero, but instants before 1970 need rounding down. For -1 the
    // fraction becomes 999999 and the second -1; the same step below makes that second 86399 of
    // day -1, giving 1969-12-31T23:59:59.999999Z.
    if (fraction < 0) {
        fraction += microsPerSecond;
        seconds -= 1;
    }
    qint64 days = seconds / secondsPerDay;
    qint64 secondOfDay = seconds % secondsPerDay;
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        days -= 1;
    }
    const QDate date = QDate::fromJulianDay(days + unixEpochJulianDay);
    return u"%1-%2-%3T%4:%5:%6.%7Z"_s.arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(secondOfDay / 3600, 2, 10, QLatin1Char('0'))
        .arg(secondOfDay / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secondOfDay % 60, 2, 10, QLatin1Char('0'))
        .arg(fraction, 6, 10, QLatin1Char('0'));
}

std::optional<QString> canonicalTimestamp(QStringView text)
{
    const std::optional<qint64> micros = parseTimestampMicros(text);
    if (!micros)
        return std::nullopt;
    return formatTimestampMicros(*micros);
}

} // namespace kirt::backend
