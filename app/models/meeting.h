#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// One event of a connected CalDAV calendar, as stored in "meetings". Meetings built from
// synced Google and Microsoft 365 events take the same form, so every rule that counts busy
// time or lays out a day reads only this record.
struct Meeting {
    QString id;
    QString title = QStringLiteral("Meeting");
    QDateTime startTime; // local
    QDateTime endTime;   // local
    std::optional<QString> workspaceId;
    std::optional<QString> calendarAccountId;
    std::optional<QString> description;
    std::optional<QString> location;
    bool isAllDay = false;
    std::optional<QString> uid;
    std::optional<QString> color;
    bool isTentative = false;

    // Reads a "meetings" row. A start that is missing or unreadable is the moment of reading;
    // an end that is missing or unreadable lies 30 minutes after the start, so a meeting never
    // ends before it begins. Throws RowTypeError on a missing id or a value of the wrong kind.
    static Meeting fromJson(const QJsonObject &row);
    // The row to upsert: times as UTC text, optional texts only when set.
    QJsonObject toJson() const;

    friend bool operator==(const Meeting &, const Meeting &) = default;
};

} // namespace kirt
