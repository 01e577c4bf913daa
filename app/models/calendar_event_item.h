#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

class QJsonValue;

namespace kirt {

// One occurrence of a Google or Microsoft 365 event that the backend synced into
// "calendar_events". The app only reads these rows.
struct CalendarEventItem {
    QString id;
    QString source = QStringLiteral("m365");
    // The series (or single event) at the source; empty when the row names none.
    QString sourceUid;
    QDateTime instanceStart; // local: the occurrence's planned start within its series
    QDateTime startsAt;      // local
    QDateTime endsAt;        // local
    bool isAllDay = false;
    std::optional<QString> subject;
    std::optional<QString> location;
    std::optional<QString> organizerEmail;
    std::optional<QString> webLink;
    bool isCancelled = false;
    bool isTentative = false;
    std::optional<QString> taskId;
    std::optional<QDateTime> syncedAt; // local
    std::optional<QString> graphEventId;
    bool isRecurring = false;
    std::optional<QString> autoRuleId;

    // Reads a "calendar_events" row; its times follow calendarEventTime, and the three event
    // times fall back to the moment of reading. Throws RowTypeError on a missing id or user id
    // or a value of the wrong kind.
    static CalendarEventItem fromMap(const QJsonObject &row);

    friend bool operator==(const CalendarEventItem &, const CalendarEventItem &) = default;
};

// The time of a synced event, in local time. The sync writes clock times without a zone that
// mean UTC ("2025-03-05 09:00:00"), so such a text is read as UTC; a text with a zone keeps
// it, and a date alone is local midnight. None for a missing, blank or unreadable value.
std::optional<QDateTime> calendarEventTime(const QJsonValue &value);

} // namespace kirt
