/*
 * Reads and writes ISO-8601 dates and times without regular expressions. The reader moves one
 * cursor from left to right through date, time and zone, and gives up at the first part that does
 * not fit. A text with a zone becomes a UTC moment, while one without goes through localDateTime,
 * which also settles times that a clock change skips. The writers share one padded-number helper
 * and differ in the zone they convert to first.
 */
#include "support/iso_date.h"

namespace kirt {

namespace {

// A small cursor over the text; hand-written because every loaded row carries several
// timestamps and a regular expression per value is measurably slower.
struct Cursor {
    QStringView text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    // The null character at the end equals none of the characters accept is asked for, so callers
    // need no end check of their own.
    QChar peek() const { return atEnd() ? QChar() : text[pos]; }
    bool isDigitAt(qsizetype i) const
    {
        return i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9';
    }
    // Reads exactly n ASCII digits.
    std::optional<int> digits(int n)
    {
        // The position moves only after all n digits are found, so a failed read consumes nothing.
        int value = 0;
        for (int i = 0; i < n; ++i) {
            if (!isDigitAt(pos + i))
                return std::nullopt;
            value = value * 10 + (text[pos + i].unicode() - u'0');
        }
        pos += n;
        return value;
    }
    bool accept(char16_t c)
    {
        if (peek() == c) {
            ++pos;
            return true;
        }
        return false;
    }
};

} // namespace

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    Cursor in {text.trimmed()};
    if (in.text.isEmpty())
        return std::nullopt;

    const auto year = in.digits(4);
    if (!year)
        return std::nullopt;
    const bool dashed = in.accept(u'-');
    const auto month = in.digits(2);
    if (!month)
        return std::nullopt;
    if (dashed && !in.accept(u'-'))
        return std::nullopt;
    // Dashes come both or not at all: 2025-0307 is refused just above and 202503-07 here.
    if (!dashed && in.accept(u'-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    // QDate refuses impossible days such as 2025-02-30, and the year 0, which its calendar lacks.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;

    int hour = 0, minute = 0, second = 0, msec = 0;
    // Stays empty when no zone is given, which is different from a zero offset: empty means local
    // time.
    std::optional<int> offsetSeconds;
    if (!in.atEnd()) {
        if (!in.accept(u'T') && !in.accept(u' '))
            return std::nullopt;
        const auto h = in.digits(2);
        if (!h)
            return std::nullopt;
        hour = *h;
        // The colon is remembered because it promises digits: 10: is refused, while a plain 10 or
        // 1030 is fine.
        const bool minuteColon = in.accept(u':');
        if (in.isDigitAt(in.pos)) {
            const auto m = in.digits(2);
            if (!m)
                return std::nullopt;
            minute = *m;
            const bool secondColon = in.accept(u':');
            if (in.isDigitAt(in.pos)) {
                const auto s = in.digits(2);
                if (!s)
                    return std::nullopt;
                second = *s;
                if (in.accept(u'.') || in.accept(u',')) {
                    if (!in.isDigitAt(in.pos))
                        return std::nullopt;
                    // Each digit adds a tenth of the weight before it: .5 gives 500, and .123456
                    // gives 100 + 20 + 3. After three digits the weight is 0, so further ones are
                    // consumed without effect and cannot overflow.
                    int place = 100;
                    while (in.isDigitAt(in.pos)) {
                        msec += place * (in.text[in.pos].unicode() - u'0');
                        place /= 10;
                        ++in.pos;
                    }
                }
            } else if (secondColon) {
                return std::nullopt;
            }
        } else if (minuteColon) {
            return std::nullopt;
        }
        // A zone may follow the hour, the minute or the second directly, as in 10+01.
        if (in.accept(u'Z')) {
            offsetSeconds = 0;
        } else if (in.peek() == u'+' || in.peek() == u'-') {
            const int sign = in.peek() == u'-' ? -1 : 1;
            ++in.pos;
            const auto oh = in.digits(2);
            if (!oh)
                return std::nullopt;
            int om = 0;
            const bool offsetColon = in.accept(u':');
            if (in.isDigitAt(in.pos)) {
                const auto m = in.digits(2);
                if (!m)
                    return std::nullopt;
                om = *m;
            } else if (offsetColon) {
                return std::nullopt;
            }
            if (*oh > 23 || om > 59)
                return std::nullopt;
            // For -0530 this gives -(5 * 3600 + 30 * 60) = -19800.
            offsetSeconds = sign * (*oh * 3600 + om * 60);
        }
        // Text left over after a complete time, such as Zjunk, makes the whole value invalid.
        if (!in.atEnd())
            return std::nullopt;
    }

    // 24:00 is the end of the day, the same instant as the next midnight.
    QDate effectiveDate = date;
    // QTime has no hour 24, so this has to be rewritten before the time is built. Anything later,
    // such as 24:30, is left alone and refused below.
    if (hour == 24 && minute == 0 && second == 0 && msec == 0) {
        hour = 0;
        effectiveDate = date.addDays(1);
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return std::nullopt;
    if (offsetSeconds) {
        QDateTime utc(effectiveDate, time, Qt::UTC);
        // The offset is taken away to reach UTC: 10:15:30-0530 becomes 15:45:30, and a positive
        // offset moves the time back.
        return utc.addSecs(-*offsetSeconds);
    }
    return localDateTime(effectiveDate, time);
}

QDateTime localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    // An impossible date or time is returned as the invalid moment it is, since no offset could
    // repair it.
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // Read the skipped wall time with the offset in force a day earlier, before the change.
    const int offsetBefore = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    // In Berlin on 2025-03-30 the earlier offset is 3600, so the skipped 02:30 is read as 01:30
    // UTC, which is 03:30 in summer time.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetBefore).toLocalTime();
}

namespace {

void appendPadded(QString &out, int value, int width)
{
    // Filled from the last digit backwards, so 7 at width 2 gives 07. The value must not be
    // negative, and the width must fit this buffer.
    char16_t buffer[8];
    for (int i = width - 1; i >= 0; --i) {
        buffer[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    out.append(QStringView(buffer, width));
}

// YYYY-MM-DDTHH:MM:SS.mmm of the moment's own date and clock time.
void appendIsoMillis(QString &out, const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    appendPadded(out, date.year(), 4);
    out += u'-';
    appendPadded(out, date.month(), 2);
    out += u'-';
    appendPadded(out, date.day(), 2);
    out += u'T';
    appendPadded(out, time.hour(), 2);
    out += u':';
    appendPadded(out, time.minute(), 2);
    out += u':';
    appendPadded(out, time.second(), 2);
    out += u'.';
    appendPadded(out, time.msec(), 3);
}

} // namespace

QString formatUtcIso(const QDateTime &moment)
{
    QString out;
    // The exact length of the result: 23 characters of date and time plus the Z.
    out.reserve(24);
    appendIsoMillis(out, moment.toUTC());
    out += u'Z';
    return out;
}

QString formatLocalIso(const QDateTime &moment)
{
    QString out;
    out.reserve(23);
    // A local time is taken as it is: converting it again would cost a time-zone lookup.
    appendIsoMillis(out, moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime());
    return out;
}

QString formatIsoDate(const QDate &date)
{
    QString out;
    out.reserve(10);
    appendPadded(out, date.year(), 4);
    out += u'-';
    appendPadded(out, date.month(), 2);
    out += u'-';
    appendPadded(out, date.day(), 2);
    return out;
}

} // namespace kirt
