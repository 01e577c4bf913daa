#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class QLocale;

namespace kirt {

// The words and date formats of the standard controls (date picker and date field, the
// text-field menu, dialog buttons and back and close tooltips): German for a German interface,
// British English otherwise. The app's own texts come from the text table as ever.

struct StandardControlTexts {
    QString cancelButtonLabel;
    QString copyButtonLabel;
    QString cutButtonLabel;
    QString pasteButtonLabel;
    QString selectAllButtonLabel;
    QString deleteButtonTooltip;
    QString backButtonTooltip;
    QString closeButtonTooltip;
    QString datePickerHelpText;
    QString dateHelpText;
    QString dateInputLabel;
    QString calendarModeButtonLabel;
    QString inputDateModeButtonLabel;
    QString invalidDateFormatLabel;
    QString dateOutOfRangeLabel;
    QString selectYearSemanticsLabel;
};

// True when the controls of a screen in this locale speak German; every other language gets
// the English texts and formats.
bool standardControlsAreGerman(const QLocale &locale);

StandardControlTexts standardControlTexts(bool isGerman);

// One letter per weekday, Sunday first, as the date picker heads its columns.
QStringList narrowWeekdays(bool isGerman);
// The column of the date picker's first day, counted from Sunday = 0: weeks start on Monday.
int firstDayOfWeekIndex();

// "März 2025" / "March 2025".
QString formatMonthYear(const QDate &date, bool isGerman);
// "Mo., 3. März" / "Mon, 3 Mar".
QString formatMediumDate(const QDate &date, bool isGerman);
// "Montag, 3. März 2025" / "Monday, 3 March 2025".
QString formatFullDate(const QDate &date, bool isGerman);
// "03.03.2025" / "03/03/2025".
QString formatCompactDate(const QDate &date, bool isGerman);

// A date typed as day, month and year, separated by full stops in German and by slashes in
// English, at the start of that day in local time; none for anything else, a day beyond its
// month's end included. The year is taken as written ("1.2.25" is in the year 25).
std::optional<QDateTime> parseCompactDate(const QString &input, bool isGerman);

} // namespace kirt
