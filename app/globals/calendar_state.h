#pragma once

#include "models/calendar_account.h"
#include "models/calendar_event_item.h"
#include "models/calendar_series_rule.h"
#include "models/m365_connection.h"
#include "models/meeting.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

// What the app knows of the user's calendars, and the one rule that turns it into the meetings
// of the active workspace: which entries of which calendar show there, which count as busy
// time, and how an entry that arrives by two roads shows once. Memory only; the calendar
// controller is its only writer.
struct CalendarState {
    QList<CalendarAccount> accounts;
    // CalDAV meetings of the active workspace, and those of accounts homed elsewhere.
    QList<Meeting> meetings;
    bool isSyncingAll = false;
    std::optional<M365Connection> m365Connection;
    // Not cancelled, one per occurrence, sorted by start.
    QList<CalendarEventItem> m365Events;
    bool isM365Syncing = false;
    QList<CalendarSeriesRule> seriesRules;

    // The meetings of the active workspace: CalDAV first, then Microsoft 365, then Google, each
    // in its own order; an occurrence that an earlier source already brought is left out. With
    // availability, only calendars that count as busy time.
    QList<Meeting> compose(const std::optional<QString> &activeWorkspaceId, bool availability,
        const QList<Meeting> &googleMeetings, const std::function<bool(const QString &accountId)> &isCaldavShown,
        bool isM365Shown, const QString &m365DefaultTitle) const;

    // The first rule of the event's series, or none.
    std::optional<CalendarSeriesRule> seriesRuleFor(const CalendarEventItem &event) const;

    // The meeting a synced event shows as.
    static Meeting meetingFromEvent(const CalendarEventItem &event, const QString &title,
        const std::optional<QString> &connectionColor, const QString &defaultColor);
    // The key under which two sources' copies of one occurrence meet: the uid and the start
    // instant; none without a uid.
    struct OccurrenceKey {
        QString uid;
        qint64 day = 0;
        int msecsOfDay = 0;
        bool operator==(const OccurrenceKey &) const = default;
    };
    static std::optional<OccurrenceKey> occurrenceKey(const std::optional<QString> &uid, const QDateTime &start);
};

size_t qHash(const CalendarState::OccurrenceKey &key, size_t seed = 0);

} // namespace kirt
