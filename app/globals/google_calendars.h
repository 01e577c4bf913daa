#pragma once

#include "models/calendar_event_item.h"
#include "models/google_connection.h"
#include "models/meeting.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

// The user's Google connections and their synced events, grouped by connection.
class GoogleCalendars {
public:
    QList<GoogleConnection> connections;
    QSet<QString> syncingIds;

    // The connections become the given list and the events are grouped anew: Google events
    // that are not cancelled, by the connection their id names ("<connection>:<calendar>:
    // <event>"), one per occurrence. Events of no given connection are dropped.
    void replaceAll(const QList<GoogleConnection> &connections, const QList<CalendarEventItem> &events);
    // Replaces the connection of the same id in place; an unknown id changes nothing.
    void replaceConnection(const GoogleConnection &connection);
    void remove(const QString &connectionId);
    std::optional<GoogleConnection> byId(const QString &connectionId) const;
    bool isSyncing(const QString &connectionId) const { return syncingIds.contains(connectionId); }
    bool isAnySyncing() const { return !syncingIds.isEmpty(); }
    void clear();

    // The events of a connection, sorted by start; empty for a connection without events.
    QList<CalendarEventItem> eventsOf(const QString &connectionId) const;
    // The events of every group, group after group in the order their first event arrived.
    QList<CalendarEventItem> allEvents() const;
    // The meetings of the connections shown in the active workspace's calendar (with
    // availability, only those that count as busy time), in connection order.
    QList<Meeting> meetings(const QString &defaultTitle, bool availability,
        const std::function<bool(const QString &connectionId)> &isShown) const;

    // One event per occurrence: of several rows of one occurrence the latest sync wins, a tie
    // keeps the first; sorted by start.
    static QList<CalendarEventItem> latestPerOccurrence(const QList<CalendarEventItem> &events);
    // The connection an event's id names, or none.
    static std::optional<QString> connectionIdOf(const CalendarEventItem &event);

private:
    // In the order each connection's first event arrived.
    QList<QString> _groupOrder;
    QMap<QString, QList<CalendarEventItem>> _eventsByConnection;
};

} // namespace kirt
