/*
 * Connects users' Google and Microsoft 365 calendars to the local database, with a table of preset
 * answers taking the place of the real providers. Registration prepares the tables, seals old
 * plain tokens and adds the functions that clients call. A sync looks up the caller's own
 * connection, reads the preset answer for it, and writes either events and a sync time or an error
 * onto the connection row. The test hook fills the same tables: it loads connections and events,
 * and sets the answer that later syncs read. Refresh tokens are kept sealed in account_secrets,
 * and the connection row holds only the id of its secret.
 */
#include "calendar_connections.h"

#include "backend_context.h"
#include "crypto.h"
#include "database.h"
#include "registries.h"
#include "rest_handler.h"
#include "schema.h"
#include "server_config.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// These strings are stored data as well as labels: they are the kind in account_secrets and the
// source in calendar_events and provider_answers. The disconnect statements spell 'google' out in
// their SQL, so a changed value must be changed there too.
const QString googleSource = u"google"_s;
const QString m365Source = u"m365"_s;
const QString unreachable = u"provider_unreachable"_s;

// Whatever is not Google maps to the Microsoft table, so callers must pass one of the two source
// constants.
QString tableOf(const QString &source)
{
    return source == googleSource ? u"google_connections"_s : u"m365_connections"_s;
}

// The token is sealed with its provider and connection bound in, so a stored value opens for
// no other connection.
QByteArray tokenContext(const QString &source, const QString &connectionId)
{
    // For source google and connection c1 the context is "google:c1". Opening a sealed token needs
    // the same bytes, so a change of this format makes stored tokens unreadable.
    return QString(source + u':' + connectionId).toUtf8();
}

void removeProviderToken(Database &db, const QString &source, const QString &connectionId)
{
    db.exec(u"DELETE FROM account_secrets WHERE kind = ? AND account_id = ?"_s, {source, connectionId});
}

// Replaces the connection's token: the old secret goes first, so a connection keeps at most one.
// The connection row must already exist, because the last step is an UPDATE that would otherwise
// match nothing and leave the secret unreferenced.
void storeProviderToken(BackendContext &ctx, const QString &source, const QString &connectionId,
    const QString &userId, const QString &token)
{
    Database &db = ctx.db();
    removeProviderToken(db, source, connectionId);
    const crypto::Sealed sealed
        = crypto::seal(ctx.config().encryptionKey(), token.toUtf8(), tokenContext(source, connectionId));
    const QString id = crypto::uuid();
    db.exec(u"INSERT INTO account_secrets (id, user_id, kind, account_id, ciphertext, nonce, created_at) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
        {id, userId, source, connectionId, sealed.ciphertext, sealed.nonce, ctx.now()});
    // A table name cannot be a bound parameter, so it is quoted into the text while the values
    // stay bound.
    db.exec(u"UPDATE %1 SET refresh_token_secret_id = ? WHERE id = ?"_s.arg(quoteIdentifier(tableOf(source))),
        {id, connectionId});
}

// A data folder from before the tokens were sealed keeps them in a plain column: they move
// into the secret table and the column is emptied.
void sealLegacyGoogleTokens(BackendContext &ctx)
{
    Database &db = ctx.db();
    // SQLite has no "IF NOT EXISTS" for added columns and fails on a duplicate, hence the look at
    // the table's columns first.
    if (!db.selectOne(u"SELECT 1 FROM pragma_table_info('google_connections') WHERE name = 'refresh_token_secret_id'"_s))
        db.exec(u"ALTER TABLE google_connections ADD COLUMN refresh_token_secret_id TEXT"_s);
    if (!db.selectOne(u"SELECT 1 FROM pragma_table_info('google_connections') WHERE name = 'refresh_token'"_s))
        return;
    // Sealing and emptying the column commit together, so no token is cleared without its sealed
    // copy being stored. A later run finds only NULLs and moves nothing.
    Transaction transaction(db);
    for (const Database::Row &row : db.select(
             u"SELECT id, user_id, refresh_token FROM google_connections WHERE refresh_token IS NOT NULL"_s)) {
        if (!row.at(2).toString().isEmpty())
            storeProviderToken(ctx, googleSource, row.at(0).toString(), row.at(1).toString(), row.at(2).toString());
    }
    db.exec(u"UPDATE google_connections SET refresh_token = NULL"_s);
    transaction.commit();
}

HttpResponse notFound(const QString &code)
{
    return HttpResponse::json(404, QJsonObject {{u"error"_s, code}});
}

// What the stand-in provider answers for a connection: the test mode's setting, else that it
// cannot be reached.
QJsonObject providerAnswer(Database &db, const QString &source, const QString &connectionId)
{
    const QVariant stored = db.selectValue(
        u"SELECT answer FROM provider_answers WHERE source = ? AND connection_id = ?"_s, {source, connectionId});
    // With no answer set, the result has the same shape as a configured failure, so callers need
    // no separate case. A stored "{}" is different: it has no sync_error, so a sync counts it as a
    // success with no events.
    if (!stored.isValid() || stored.isNull())
        return QJsonObject {{u"sync_error"_s, unreachable}};
    return QJsonDocument::fromJson(stored.toString().toUtf8()).object();
}

// A successful sync writes the provider's events of the connection (one row per id, the
// owner's) and its sync time, and clears the last error.
void writeSyncedEvents(BackendContext &ctx, const QString &source, const QString &connectionId,
    const QString &userId, const QJsonArray &events)
{
    // Both callers open a transaction around this, which keeps the events and the sync time in
    // step.
    Database &db = ctx.db();
    const Table &table = *Schema::instance().table(u"calendar_events"_s);
    for (const QJsonValue &value : events) {
        QJsonObject row = value.toObject();
        // Owner, source and sync time overwrite whatever the answer carried, so an event cannot be
        // filed under another user.
        row.insert(u"user_id"_s, userId);
        row.insert(u"source"_s, source);
        row.insert(u"synced_at"_s, ctx.now());
        // Google events name their connection first, which is how the app groups them.
        const QString graphId = row.value(u"graph_event_id"_s).toString();
        // With connection c1, "e9" becomes "c1:e9", while "c1:e9" is left as it is. Disconnecting
        // finds a connection's events by this prefix.
        if (source == googleSource && !graphId.startsWith(QString(connectionId + u':')))
            row.insert(u"graph_event_id"_s, QString(connectionId + u':' + graphId));
        const QString id = row.value(u"id"_s).toString();
        // An id already held by another user is skipped, since the delete below would not remove
        // that row and the insert would meet it.
        const bool othersRow = db.selectOne(u"SELECT 1 FROM calendar_events WHERE id = ? AND user_id <> ?"_s,
                                     {id, userId})
                                   .has_value();
        if (othersRow)
            continue;
        db.exec(u"DELETE FROM calendar_events WHERE id = ? AND user_id = ?"_s, {id, userId});
        insertTableRow(ctx, table, row, userId);
    }
    db.exec(u"UPDATE %1 SET last_sync_at = ?, last_sync_error = NULL WHERE id = ?"_s.arg(
                quoteIdentifier(tableOf(source))),
        {ctx.now(), connectionId});
}

// An empty id, an unknown id and another user's id all give nullopt, so the caller gets the same
// 404 and cannot tell whether a connection exists.
std::optional<QString> ownGoogleConnection(Database &db, const QString &connectionId, const QString &userId)
{
    if (connectionId.isEmpty()
        || !db.selectOne(u"SELECT 1 FROM google_connections WHERE id = ? AND user_id = ?"_s, {connectionId, userId}))
        return std::nullopt;
    return connectionId;
}

HttpResponse googleSync(FunctionCall &call)
{
    Database &db = call.ctx.db();
    const QJsonObject body = call.body.toObject();
    const QString action = body.value(u"action"_s).toString();
    const std::optional<QString> connection
        = ownGoogleConnection(db, body.value(u"connection_id"_s).toString(), call.caller.userId);
    if (!connection)
        return notFound(u"not_found"_s);
    const QString &id = *connection;
    if (action == u"disconnect") {
        // Everything tied to the connection goes in one transaction: its row, sealed token,
        // events, workspace links and preset answer.
        Transaction transaction(db);
        db.exec(u"DELETE FROM google_connections WHERE id = ?"_s, {id});
        removeProviderToken(db, googleSource, id);
        // For id c1 the first three characters are compared with "c1:", which matches "c1:e9" but
        // not "c10:e9". Unlike LIKE, this gives "%" and "_" in an id no special meaning.
        db.exec(u"DELETE FROM calendar_events WHERE user_id = ? AND source = 'google' "
                u"AND substr(graph_event_id, 1, ?) = ?"_s,
            {call.caller.userId, qint64(id.size() + 1), QString(id + u':')});
        db.exec(u"DELETE FROM workspace_account_links WHERE account_kind = 'google' AND account_id = ?"_s, {id});
        db.exec(u"DELETE FROM provider_answers WHERE source = 'google' AND connection_id = ?"_s, {id});
        transaction.commit();
        return HttpResponse::json(200, QJsonObject {{u"status"_s, u"ok"_s}});
    }
    const QJsonObject answer = providerAnswer(db, googleSource, id);
    if (action == u"list_calendars") {
        if (!answer.value(u"calendars"_s).isArray())
            return HttpResponse::json(200, QJsonObject {{u"error"_s, answer.value(u"sync_error"_s).toString(unreachable)}});
        return HttpResponse::json(200, QJsonObject {{u"calendars"_s, answer.value(u"calendars"_s)}});
    }
    // An empty or absent action means sync; any other name not handled above is refused before
    // anything is written.
    if (!action.isEmpty())
        return HttpResponse::json(400, QJsonObject {{u"error"_s, u"unknown_action"_s}});
    const QString error = answer.value(u"sync_error"_s).toString();
    Transaction transaction(db);
    QJsonObject result {{u"connection_id"_s, id}};
    // A failed sync changes only last_sync_error, so earlier events and the last successful sync
    // time stay.
    if (error.isEmpty()) {
        writeSyncedEvents(call.ctx, googleSource, id, call.caller.userId, answer.value(u"events"_s).toArray());
        result.insert(u"status"_s, u"ok"_s);
    } else {
        db.exec(u"UPDATE google_connections SET last_sync_error = ? WHERE id = ?"_s, {error, id});
        result.insert(u"status"_s, u"error"_s);
        result.insert(u"error"_s, error);
    }
    transaction.commit();
    return HttpResponse::json(200, QJsonObject {{u"results"_s, QJsonArray {result}}});
}

// Answers at once, as a real sync runs on after the answer; the outcome is read from the
// connection row.
HttpResponse m365Sync(FunctionCall &call)
{
    Database &db = call.ctx.db();
    const QString id
        = db.selectValue(u"SELECT id FROM m365_connections WHERE user_id = ?"_s, {call.caller.userId}).toString();
    if (id.isEmpty())
        return notFound(u"not_connected"_s);
    const QJsonObject answer = providerAnswer(db, m365Source, id);
    // A pending answer leaves the connection row untouched, as if the sync were still running. The
    // reply is "started" in every case, even when the sync has failed.
    if (!answer.value(u"pending"_s).toBool()) {
        const QString error = answer.value(u"sync_error"_s).toString();
        Transaction transaction(db);
        if (error.isEmpty())
            writeSyncedEvents(call.ctx, m365Source, id, call.caller.userId, answer.value(u"events"_s).toArray());
        else
            db.exec(u"UPDATE m365_connections SET last_sync_error = ? WHERE id = ?"_s, {error, id});
        transaction.commit();
    }
    return HttpResponse::json(200, QJsonObject {{u"status"_s, u"started"_s}});
}

HttpResponse authNotConfigured(FunctionCall &)
{
    return HttpResponse::json(200, QJsonObject {{u"error"_s, u"not_configured"_s}});
}

HttpError badBody(const QString &reason)
{
    return jsonError(400, QJsonObject {{u"message"_s, reason}});
}

// Loads everything in one transaction, connections before events. A connection that is rejected
// throws before the commit.
HttpResponse loadConnections(BackendContext &ctx, const QJsonObject &body)
{
    Transaction transaction(ctx.db());
    for (const QString &name : {u"google_connections"_s, u"m365_connections"_s}) {
        const Table &table = *Schema::instance().table(name);
        for (const QJsonValue &row : body.value(name).toArray())
            insertConnectionRow(ctx, table, row.toObject());
    }
    const Table &events = *Schema::instance().table(u"calendar_events"_s);
    for (const QJsonValue &row : body.value(u"calendar_events"_s).toArray())
        insertTableRow(ctx, events, row.toObject(), {});
    transaction.commit();
    return HttpResponse::json(200, QJsonObject {{u"ok"_s, true}});
}

HttpResponse setProviderAnswer(BackendContext &ctx, const QJsonObject &body)
{
    const QString source = body.value(u"source"_s).toString();
    const QString connectionId = body.value(u"connection_id"_s).toString();
    if ((source != googleSource && source != m365Source) || connectionId.isEmpty())
        throw badBody(u"source and connection_id are required"_s);
    // Source and connection id form the key, and what remains is the answer. Setting it again for
    // the same key replaces the earlier one.
    QJsonObject answer = body;
    answer.remove(u"source"_s);
    answer.remove(u"connection_id"_s);
    ctx.db().exec(u"INSERT OR REPLACE INTO provider_answers (source, connection_id, answer) VALUES (?, ?, ?)"_s,
        {source, connectionId, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))});
    return HttpResponse::json(200, answer);
}

} // namespace

// Inserts a connection without letting its plain token reach the table: the token is taken out
// first and stored sealed afterwards.
void insertConnectionRow(BackendContext &ctx, const Table &table, const QJsonObject &row)
{
    QJsonObject stored = row;
    const QString token = stored.take(u"refresh_token"_s).toString();
    // A supplied secret id is dropped, because the column is set from the secret created here.
    stored.remove(u"refresh_token_secret_id"_s);
    // The row goes in before the token, since storing the token updates this row with the secret's
    // id.
    insertTableRow(ctx, table, stored, {});
    if (token.isEmpty())
        return;
    const QString source = table.name == u"google_connections" ? googleSource : m365Source;
    const QString id = stored.value(u"id"_s).toString();
    if (id.isEmpty())
        throw badBody(u"a connection with a token needs its id"_s);
    storeProviderToken(ctx, source, id, stored.value(u"user_id"_s).toString(), token);
}

HttpResponse handleCalendarTestHook(BackendContext &ctx, const HttpRequest &request, const QString &path)
{
    const QJsonObject body = readObjectBody(request, badBody);
    // Any other path is treated as setting a provider answer, so the caller must pass on only the
    // paths meant for this hook.
    if (path == u"calendar_connections")
        return loadConnections(ctx, body);
    return setProviderAnswer(ctx, body);
}

// Can run again on an existing database: the table is created only if absent, and tokens already
// moved are not moved twice. The encryption key must be configured by now, as sealing old tokens
// uses it.
void registerCalendarConnections(BackendContext &ctx)
{
    ctx.db().exec(u"CREATE TABLE IF NOT EXISTS provider_answers (source TEXT NOT NULL, connection_id TEXT NOT NULL, "
                  u"answer TEXT NOT NULL, PRIMARY KEY (source, connection_id))"_s);
    sealLegacyGoogleTokens(ctx);
    ctx.functions().add(u"google-sync"_s, EdgeFunction {googleSync});
    ctx.functions().add(u"m365-sync"_s, EdgeFunction {m365Sync});
    ctx.functions().add(u"google-auth-start"_s, EdgeFunction {authNotConfigured});
    ctx.functions().add(u"m365-auth-start"_s, EdgeFunction {authNotConfigured});
}

} // namespace kirt::backend
