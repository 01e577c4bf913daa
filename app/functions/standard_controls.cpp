/*
 * Supplies the words and date formats of the standard controls in German or English, and reads a
 * typed date back. The long and short names come from fixed tables through small lookup helpers,
 * which the format functions join together. formatCompactDate() and parseCompactDate() share one
 * separator, so a written date can be read again as long as both get the same language. The
 * lookups expect a valid date, because its month and weekday become table positions.
 */
#include "functions/standard_controls.h"

#include "app_translations.h"

#include <QLocale>

#include <array>

namespace kirt {

namespace {

using Names12 = std::array<const char16_t *, 12>;
using Names7 = std::array<const char16_t *, 7>;

// The locale's own name lists: the short German forms differ from the app's date labels
// ("Jan.", "Sept.", "Mo."), so these are not the date rows of the text table.
constexpr Names12 germanMonthsLong = {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli",
    u"August", u"September", u"Oktober", u"November", u"Dezember"};
constexpr Names12 germanMonthsShort = {u"Jan.", u"Feb.", u"März", u"Apr.", u"Mai", u"Juni", u"Juli", u"Aug.",
    u"Sept.", u"Okt.", u"Nov.", u"Dez."};
constexpr Names7 germanWeekdaysLong = {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag",
    u"Samstag", u"Sonntag"};
constexpr Names7 germanWeekdaysShort = {u"Mo.", u"Di.", u"Mi.", u"Do.", u"Fr.", u"Sa.", u"So."};
// Starts with Sunday, unlike the long and short weekday tables, which start with Monday. Letters
// repeat, so only the position tells the days apart.
constexpr Names7 germanWeekdaysNarrow = {u"S", u"M", u"D", u"M", u"D", u"F", u"S"};

constexpr Names12 englishMonthsLong = {u"January", u"February", u"March", u"April", u"May", u"June", u"July",
    u"August", u"September", u"October", u"November", u"December"};
constexpr Names12 englishMonthsShort = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep",
    u"Oct", u"Nov", u"Dec"};
constexpr Names7 englishWeekdaysLong = {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday",
    u"Sunday"};
constexpr Names7 englishWeekdaysShort = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
constexpr Names7 englishWeekdaysNarrow = {u"S", u"M", u"T", u"W", u"T", u"F", u"S"};

QString monthLongOf(const QDate &date, bool isGerman)
{
    // QDate counts months from 1 and the table from 0. An invalid date has month 0 and would reach
    // before the table's start.
    return QString::fromUtf16((isGerman ? germanMonthsLong : englishMonthsLong)[date.month() - 1]);
}

QString monthShortOf(const QDate &date, bool isGerman)
{
    return QString::fromUtf16((isGerman ? germanMonthsShort : englishMonthsShort)[date.month() - 1]);
}

QString weekdayLongOf(const QDate &date, bool isGerman)
{
    // QDate numbers the days from 1 for Monday to 7 for Sunday, which fits a table that starts
    // with Monday.
    return QString::fromUtf16((isGerman ? germanWeekdaysLong : englishWeekdaysLong)[date.dayOfWeek() - 1]);
}

QString weekdayShortOf(const QDate &date, bool isGerman)
{
    return QString::fromUtf16((isGerman ? germanWeekdaysShort : englishWeekdaysShort)[date.dayOfWeek() - 1]);
}

QChar compactSeparator(bool isGerman)
{
    return isGerman ? u'.' : u'/';
}

// A part of a typed date: ASCII digits only, no sign and no blank, and few enough to fit.
std::optional<int> dateNumber(QStringView part)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int, while ten might not. Leading
    // zeros are fine: "05" gives 5.
    if (part.isEmpty() || part.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

bool standardControlsAreGerman(const QLocale &locale)
{
    // Compares the language and not the country, so German as used in Austria or Switzerland
    // counts too.
    return locale.language() == QLocale::German;
}

StandardControlTexts standardControlTexts(bool isGerman)
{
    auto text = [isGerman](const char *key) { return AppTranslations::t(QString::fromLatin1(key), isGerman); };
    // The texts are assigned by position, so their order must match the fields of
    // StandardControlTexts. They are made the same way, and a swapped pair would still compile.
    return {
        text("control_cancel"),
        text("control_copy"),
        text("control_cut"),
        text("control_paste"),
        text("control_select_all"),
        text("control_delete"),
        text("control_back"),
        text("control_close"),
        text("control_date_picker_help"),
        text("control_date_help"),
        text("control_date_input"),
        text("control_calendar_mode"),
        text("control_input_mode"),
        text("control_invalid_date_format"),
        text("control_date_out_of_range"),
        text("control_select_year"),
    };
}

QStringList narrowWeekdays(bool isGerman)
{
    QStringList out;
    for (const char16_t *name : isGerman ? germanWeekdaysNarrow : englishWeekdaysNarrow)
        out << QString::fromUtf16(name);
    return out;
}

// Read as a position in narrowWeekdays(), 1 is Monday. It is the same for both languages.
int firstDayOfWeekIndex()
{
    return 1;
}

QString formatMonthYear(const QDate &date, bool isGerman)
{
    return monthLongOf(date, isGerman) + u' ' + QString::number(date.year());
}

// Leaves out the year: 1 April 2024 gives "Mo., 1. Apr." or "Mon, 1 Apr". The dot in the short
// German names comes from the table, the one after the day from here.
QString formatMediumDate(const QDate &date, bool isGerman)
{
    const QString day = QString::number(date.day());
    if (isGerman)
        return weekdayShortOf(date, true) + u", " + day + u". " + monthShortOf(date, true);
    return weekdayShortOf(date, false) + u", " + day + u' ' + monthShortOf(date, false);
}

QString formatFullDate(const QDate &date, bool isGerman)
{
    const QString day = QString::number(date.day());
    const QString year = QString::number(date.year());
    if (isGerman)
        return weekdayLongOf(date, true) + u", " + day + u". " + monthLongOf(date, true) + u' ' + year;
    return weekdayLongOf(date, false) + u", " + day + u' ' + monthLongOf(date, false) + u' ' + year;
}

// Day and month are padded to two digits and the day comes first in English as well: 1 April 2024
// gives "01.04.2024" or "01/04/2024".
QString formatCompactDate(const QDate &date, bool isGerman)
{
    const QChar separator = compactSeparator(isGerman);
    return QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + separator
        + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + separator + QString::number(date.year());
}

// Needs exactly three parts with the separator of the given language, but no padding, so
// "1.4.2024" is read in German. The year is taken as typed: "24" means the year 24, not 2024.
std::optional<QDateTime> parseCompactDate(const QString &input, bool isGerman)
{
    const auto parts = QStringView(input).split(compactSeparator(isGerman));
    if (parts.size() != 3)
        return std::nullopt;
    const auto day = dateNumber(parts[0]);
    const auto month = dateNumber(parts[1]);
    const auto year = dateNumber(parts[2]);
    if (!day || !month || !year || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    // An invalid date is a day beyond its month's end, or the year 0, which the calendar lacks.
    const QDate date(*year, *month, *day);
    // Catches what the checks above let through, such as 31 April.
    if (!date.isValid())
        return std::nullopt;
    // The start of the day, which is midnight except where a clock change skips it.
    return date.startOfDay();
}

} // namespace kirt
