#pragma once

#include "settings_account_row.h"

#include <QColor>
#include <QDateTime>

namespace kirt {

struct CalendarAccount;
struct GoogleConnection;
struct M365Connection;

// Google on the calendars page: its connect button, its rows and the colour of a connection
// that has none of its own.
inline const QColor googlePageColor {0x42, 0x85, 0xF4};

// Every calendar connection the page lists: the CalDAV accounts, the Microsoft 365 connection
// and the Google connections.
int calendarConnectionCount(qsizetype calDavAccounts, bool hasM365, qsizetype googleConnections);

// The Microsoft 365 calendar: its own name, else "Microsoft 365"; its stored sync error as it
// came.
SettingsAccountRowValues m365CalendarRowValues(const M365Connection &connection, bool isGerman, const QDateTime &now);
// A CalDAV account: it keeps telling its last sync while it syncs (its sync button shows that),
// and a stored error that is a text key reads as that key's text.
SettingsAccountRowValues calDavRowValues(const CalendarAccount &account, bool isGerman, const QDateTime &now);
// A Google connection: an expired grant asks for a reconnect, any other error shows as stored.
SettingsAccountRowValues googleRowValues(const GoogleConnection &connection, bool isGerman, const QDateTime &now);

} // namespace kirt
