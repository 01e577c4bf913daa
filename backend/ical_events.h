#pragma once

#include <QByteArray>
#include <QDate>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kirt::backend {

// One occurrence of a calendar event as the calendar proxy answers it.
struct CalendarItem {
    QString uid;
    QString title;
    QString description;
    QString location;
    bool allDay = false;
    bool tentative = false;
    // Timed events: UTC seconds since the epoch, end exclusive.
    qint64 startSecs = 0;
    qint64 endSecs = 0;
    // All-day events: the first day and the day after the last.
    QDate startDate;
    QDate endDate;

    // The start as an instant (an all-day event at midnight UTC), for ordering.
    qint64 sortKey() const;
    // {"uid","title","start_time","end_time","description","location","is_all_day","is_tentative"}:
    // timed times as UTC ISO text, all-day days as "YYYYMMDD".
    QJsonObject toJson() const;
};

// Reads iCalendar texts (each one VCALENDAR, as a CalDAV server answers them) and gives the
// occurrences of their events that overlap [windowStartSecs, windowEndSecs), sorted by start.
// Times with a TZID are read in that zone (the text's VTIMEZONE first, then the system's zone
// data). Recurring events are expanded here, over the window, with their EXDATEs, their
// RECURRENCE-ID overrides (moved or changed instances) and cancelled instances left out; an
// instance's uid is the event's UID, "_" and its recurrence id in basic UTC form, so that it
// stays the same while the instance is moved. Instances a server already expanded (with a
// RECURRENCE-ID and no master) are read the same way. attendee: the account's user, whose
// PARTSTAT TENTATIVE makes an event tentative. Texts that do not read are skipped.
//
// What one call may cost is bounded, whatever the texts hold: components nest at most
// maxComponentDepth deep (a deeper text is skipped), a time zone's rules are read only in the
// yearly form time zones use, and the expansion stops with a CalendarLimitError once the
// budget's occurrences, recurrence steps or time are spent. Each series has a budget of its
// own within that: a series past it is cut there (the instances before the cut stay, its uid
// goes to truncated), so that one runaway series does not cost the rest of the calendar.
struct ExpansionBudget {
    qint64 occurrences = 20000;
    qint64 steps = 2000000;
    qint64 seriesOccurrences = 3000;
    qint64 seriesSteps = 200000;
    QDeadlineTimer deadline = QDeadlineTimer(10000);
};

// The reason is a short stable text: "too_many_occurrences", "calendar_too_complex" or
// "expansion_time_exceeded".
class CalendarLimitError : public std::runtime_error {
public:
    explicit CalendarLimitError(const QString &reason);
    QString reason;
};

constexpr int maxComponentDepth = 8;

QList<CalendarItem> calendarItems(const QList<QByteArray> &calendars, qint64 windowStartSecs, qint64 windowEndSecs,
    const QString &attendee, ExpansionBudget budget = {}, QStringList *truncated = nullptr);

} // namespace kirt::backend
