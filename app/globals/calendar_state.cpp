/*
 * Merges the calendar's meeting sources into one list for a view and maps synced events onto the
 * common meeting type. Composing takes the stored meetings first, then the Microsoft 365 events,
 * then the Google meetings, and a later source skips occurrences an earlier one already supplied.
 * Two entries are the same occurrence when their uid and local start agree, which the key and its
 * hash express. Nothing here changes the state, so a caller composes again after the state has
 * moved.
 */
#include "globals/calendar_state.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString kM365Color = u"#00A4EF"_s;

// Returns local times untouched, so only moments in another time spec pay for a conversion.
QDateTime localTimeOf(const QDateTime &moment)
{
    return moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
}

} // namespace

std::optional<CalendarState::OccurrenceKey> CalendarState::occurrenceKey(
    const std::optional<QString> &uid, const QDateTime &start)
{
    // Without a uid there is no key, so such an entry is never dropped as a repeated occurrence.
    if (!uid || uid->isEmpty())
        return std::nullopt;
    // Two local times with the same wall clock are the same instant, so the wall clock serves as
    // the instant without asking the zone database for every meeting of every read.
    const QDateTime local = localTimeOf(start);
    // A 09:00 start gives 32400000 milliseconds; the day number keeps the occurrences of one
    // series apart.
    return OccurrenceKey {*uid, local.date().toJulianDay(), local.time().msecsSinceStartOfDay()};
}

size_t qHash(const CalendarState::OccurrenceKey &key, size_t seed)
{
    return qHashMulti(seed, key.uid, key.day, key.msecsOfDay);
}

Meeting CalendarState::meetingFromEvent(const CalendarEventItem &event, const QString &title,
    const std::optional<QString> &connectionColor, const QString &defaultColor)
{
    Meeting meeting;
    meeting.id = event.id;
    meeting.title = title;
    meeting.startTime = localTimeOf(event.startsAt);
    meeting.endTime = localTimeOf(event.endsAt);
    // Synced events carry no description; the location shows in both places.
    meeting.description = event.location;
    meeting.location = event.location;
    meeting.isAllDay = event.isAllDay;
    meeting.uid = event.sourceUid;
    meeting.color = connectionColor.value_or(defaultColor);
    meeting.isTentative = event.isTentative;
    return meeting;
}

QList<Meeting> CalendarState::compose(const std::optional<QString> &activeWorkspaceId, bool availability,
    const QList<Meeting> &googleMeetings, const std::function<bool(const QString &)> &isCaldavShown,
    bool isM365Shown, const QString &m365DefaultTitle) const
{
    QHash<QString, const CalendarAccount *> accountsById;
    // The map points into the accounts list, which must stay unchanged during this call. On a
    // repeated id the first account wins.
    for (const CalendarAccount &account : accounts) {
        if (account.id && !accountsById.contains(*account.id))
            accountsById.insert(*account.id, &account);
    }

    QList<Meeting> result;
    result.reserve(meetings.size() + m365Events.size() + googleMeetings.size());
    for (const Meeting &meeting : meetings) {
        const CalendarAccount *account =
            meeting.calendarAccountId ? accountsById.value(*meeting.calendarAccountId) : nullptr;
        if (account) {
            if (isCaldavShown(*meeting.calendarAccountId) && (!availability || account->useForAvailability))
                result.append(meeting);
        } else if (!meeting.workspaceId || meeting.workspaceId == activeWorkspaceId) {
            // A meeting without a cached account is judged by its own workspace, and the
            // availability filter does not apply to it.
            result.append(meeting);
        }
    }

    QSet<QString> ids;
    QSet<OccurrenceKey> keys;
    ids.reserve(result.size() + m365Events.size());
    keys.reserve(result.size() + m365Events.size() + googleMeetings.size());
    // Stored meetings are not checked against each other; they only fill the sets that the later
    // sources are tested with.
    for (const Meeting &meeting : std::as_const(result)) {
        ids.insert(meeting.id);
        if (auto key = occurrenceKey(meeting.uid, meeting.startTime))
            keys.insert(*key);
    }

    if (m365Connection && isM365Shown && (!availability || m365Connection->useForAvailability)) {
        for (const CalendarEventItem &event : m365Events) {
            const std::optional<OccurrenceKey> key = occurrenceKey(event.sourceUid, event.startsAt);
            if (ids.contains(event.id) || (key && keys.contains(*key)))
                continue;
            // A missing subject gets the default title; an empty one stays empty.
            result.append(meetingFromEvent(event, event.subject.value_or(m365DefaultTitle), m365Connection->color, kM365Color));
            // Recording the added event also drops repeats further on in the same list.
            ids.insert(event.id);
            if (key)
                keys.insert(*key);
        }
    }

    for (const Meeting &meeting : googleMeetings) {
        // Google meetings are compared by occurrence only; a shared id does not drop them.
        const std::optional<OccurrenceKey> key = occurrenceKey(meeting.uid, meeting.startTime);
        if (key && keys.contains(*key))
            continue;
        result.append(meeting);
        if (key)
            keys.insert(*key);
    }
    return result;
}

std::optional<CalendarSeriesRule> CalendarState::seriesRuleFor(const CalendarEventItem &event) const
{
    // The first matching rule wins, so the order of the list decides.
    for (const CalendarSeriesRule &rule : seriesRules) {
        if (rule.matches(event.source, event.sourceUid))
            return rule;
    }
    return std::nullopt;
}

} // namespace kirt
