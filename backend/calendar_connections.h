#pragma once

#include "http_message.h"

#include <QJsonObject>
#include <QString>

namespace kirt::backend {

class BackendContext;
class Database;
struct Table;

// The Google and Microsoft 365 calendar connections: "google-sync" (sync, "list_calendars",
// "disconnect"), "google-auth-start", "m365-auth-start" and "m365-sync". No provider is
// reachable from this server: a sync records "provider_unreachable" on the connection, the
// sign-in starts answer that they are not configured, and "disconnect" removes the connection
// with its token, events and links for real.
void registerCalendarConnections(BackendContext &ctx);

// Inserts one "google_connections" or "m365_connections" row as the server itself. A
// "refresh_token" in the row is sealed like the account passwords and stored only in the
// secret table; the row keeps the secret's id, never the token. Throws HttpError.
void insertConnectionRow(BackendContext &ctx, const Table &table, const QJsonObject &row);

// The test mode's stand-in for the providers:
//  "calendar_connections" loads {"google_connections", "m365_connections", "calendar_events"}
//  rows as the server (tokens sealed as above);
//  "calendar_provider" sets what the next syncs of one connection meet
//  {"source": "google"|"m365", "connection_id", "sync_error": text ("" succeeds),
//   "pending": bool (an "m365-sync" that writes nothing yet), "calendars": [...],
//   "events": ["calendar_events" rows written by a successful sync]}.
HttpResponse handleCalendarTestHook(BackendContext &ctx, const HttpRequest &request, const QString &path);

} // namespace kirt::backend
