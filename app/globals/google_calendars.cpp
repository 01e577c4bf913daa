/*
 * Groups synced Google events by connection and turns them into meetings. replaceAll does the
 * filtering, grouping and reduction to one row per occurrence, so the readers only hand out
 * finished groups. _groupOrder and _eventsByConnection hold the same ids and have to change
 * together.
 */
#include "globals/google_calendars.h"

#include "globals/calendar_state.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString kGoogleColor = u"#4285F4"_s;

} // namespace

std::optional<QString> GoogleCalendars::connectionIdOf(const CalendarEventItem &event)
{
    // "c1:cal:ev" gives "c1". A missing id, an id without a colon (-1) and one that starts with a
    // colon (0) all give none.
    const QString id = event.graphEventId.value_or(QString());
    const qsizetype colon = id.indexOf(u':');
    if (colon < 1)
        return std::nullopt;
    return id.left(colon);
}

QList<CalendarEventItem> GoogleCalendars::latestPerOccurrence(const QList<CalendarEventItem> &events)
{
    QHash<QString, qsizetype> slotOfKey;
    QList<CalendarEventItem> kept;
    for (const CalendarEventItem &event : events) {
        // Rows that share a source uid are told apart by their start, taken in UTC so that one
        // instant written in two time zones gives one key. A row without a uid can only match a
        // row of the same id.
        const QString key = event.sourceUid.isEmpty()
            ? event.id
            : event.sourceUid + u'|' + event.instanceStart.toUTC().toString(Qt::ISODateWithMs);
        const auto slot = slotOfKey.constFind(key);
        if (slot == slotOfKey.constEnd()) {
            slotOfKey.insert(key, kept.size());
            kept.append(event);
            continue;
        }
        // The slot stays valid because the list only grows at its end and a winner is written in
        // place. A row synced at 10:05 replaces one synced at 10:00.
        const CalendarEventItem &current = kept.at(*slot);
        // The latest sync wins; a tie, or a later row that was never synced, keeps the first.
        const bool keepCurrent = current.syncedAt && (!event.syncedAt || *current.syncedAt >= *event.syncedAt);
        if (!keepCurrent)
            kept[*slot] = event;
    }
    // Stable, so events with the same start keep the order in which their keys first appeared.
    std::stable_sort(kept.begin(), kept.end(),
        [](const CalendarEventItem &a, const CalendarEventItem &b) { return a.startsAt < b.startsAt; });
    return kept;
}

void GoogleCalendars::replaceAll(const QList<GoogleConnection> &newConnections, const QList<CalendarEventItem> &events)
{
    connections = newConnections;
    QSet<QString> known;
    for (const GoogleConnection &connection : newConnections)
        known.insert(connection.id);
    _groupOrder.clear();
    _eventsByConnection.clear();
    for (const CalendarEventItem &event : events) {
        if (event.source != u"google"_s || event.isCancelled)
            continue;
        const std::optional<QString> connectionId = connectionIdOf(event);
        if (!connectionId || !known.contains(*connectionId))
            continue;
        auto group = _eventsByConnection.find(*connectionId);
        // The id joins the order only when its group is created, so it appears there once.
        if (group == _eventsByConnection.end()) {
            _groupOrder.append(*connectionId);
            group = _eventsByConnection.insert(*connectionId, {});
        }
        group->append(event);
    }
    // The reduction runs within each group, so the same occurrence in two connections stays in
    // both.
    for (auto group = _eventsByConnection.begin(); group != _eventsByConnection.end(); ++group)
        *group = latestPerOccurrence(*group);
}

// Leaves the events and the position in the list alone, so the meeting order does not change.
void GoogleCalendars::replaceConnection(const GoogleConnection &connection)
{
    for (GoogleConnection &current : connections) {
        if (current.id == connection.id) {
            current = connection;
            return;
        }
    }
}

// An id left behind in any of the four containers would keep showing events or count as syncing.
void GoogleCalendars::remove(const QString &connectionId)
{
    connections.removeIf([&](const GoogleConnection &connection) { return connection.id == connectionId; });
    _eventsByConnection.remove(connectionId);
    _groupOrder.removeAll(connectionId);
    syncingIds.remove(connectionId);
}

std::optional<GoogleConnection> GoogleCalendars::byId(const QString &connectionId) const
{
    for (const GoogleConnection &connection : connections) {
        if (connection.id == connectionId)
            return connection;
    }
    return std::nullopt;
}

void GoogleCalendars::clear()
{
    connections.clear();
    _groupOrder.clear();
    _eventsByConnection.clear();
    syncingIds.clear();
}

QList<CalendarEventItem> GoogleCalendars::eventsOf(const QString &connectionId) const
{
    return _eventsByConnection.value(connectionId);
}

QList<CalendarEventItem> GoogleCalendars::allEvents() const
{
    QList<CalendarEventItem> all;
    for (const QString &connectionId : _groupOrder)
        all.append(_eventsByConnection.value(connectionId));
    return all;
}

QList<Meeting> GoogleCalendars::meetings(
    const QString &defaultTitle, bool availability, const std::function<bool(const QString &)> &isShown) const
{
    QList<Meeting> result;
    // Follows the connection list, not _groupOrder as allEvents does.
    for (const GoogleConnection &connection : connections) {
        if (!isShown(connection.id) || (availability && !connection.useForAvailability))
            continue;
        const auto group = _eventsByConnection.constFind(connection.id);
        if (group == _eventsByConnection.constEnd())
            continue;
        for (const CalendarEventItem &event : *group) {
            // A missing and an empty subject both fall back to the default title.
            const QString title = event.subject && !event.subject->isEmpty() ? *event.subject : defaultTitle;
            result.append(CalendarState::meetingFromEvent(event, title, connection.color, kGoogleColor));
        }
    }
    return result;
}

} // namespace kirt
