// The Google and Microsoft 365 connection functions and their test-mode provider, against the
// real server.

#include "testing/backend_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// Both values are long and distinctive, so a byte search through replies and files finds them only
// where a token really leaked. SetUp hands them to the server, and the last test looks for them.
const QString googleToken = u"1//google-refresh-token-9c2e"_s;
const QString m365Token = u"0.m365-refresh-token-41bd"_s;

// Counts from the real clock, in UTC with milliseconds; a negative argument lies in the past.
// Fractions are cut to whole seconds, so 0.5 gives 1800 seconds.
QString inHours(double hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(hours * 3600)).toString(Qt::ISODateWithMs);
}

// One "calendar_events" row that starts in 24 hours and lasts an hour. The graphId matters most
// here: for Google events it begins with the connection's id, as in "g1:primary:a", and that
// prefix is what ties an event to its connection.
QJsonObject event(const QString &id, const QString &userId, const QString &source, const QString &graphId)
{
    return QJsonObject {{u"id"_s, id}, {u"user_id"_s, userId}, {u"source"_s, source}, {u"source_uid"_s, u"series"_s},
        {u"starts_at"_s, inHours(24)}, {u"ends_at"_s, inHours(25)}, {u"subject"_s, u"Standup"_s},
        {u"graph_event_id"_s, graphId}};
}

// Each test runs against its own server, with alice holding g1, g2 and m1 and bob holding gb.
// Alice has one event per connection, so an event that disappears or stays tells which connection
// a call touched.
class CalendarConnections : public ::testing::Test {
protected:
    // A failed ASSERT here also keeps the test body from running, so the tests can rely on all of
    // these rows being present.
    void SetUp() override
    {
        backend.captureLog = true;
        ASSERT_TRUE(backend.start());
        alice = backend.createUser(u"alice@example.com"_s);
        bob = backend.createUser(u"bob@example.com"_s);
        aliceWs = backend.personalWorkspace(alice);
        // The rows go in through the test hook because it takes a plain "refresh_token" and has
        // the server seal it. Only g1 and m1 carry one. The m1 row starts with a sync time three
        // hours old, so a later stamp can be told from the first.
        const BackendReply loaded = backend.post(u"/_test/calendar_connections"_s,
            QJsonObject {
                {u"google_connections"_s,
                    QJsonArray {QJsonObject {{u"id"_s, u"g1"_s}, {u"user_id"_s, alice.id},
                                    {u"account_email"_s, u"alice@gmail.test"_s}, {u"refresh_token"_s, googleToken},
                                    {u"created_at"_s, inHours(-2)}},
                        QJsonObject {{u"id"_s, u"g2"_s}, {u"user_id"_s, alice.id}, {u"created_at"_s, inHours(-1)}},
                        QJsonObject {{u"id"_s, u"gb"_s}, {u"user_id"_s, bob.id}}}},
                {u"m365_connections"_s,
                    QJsonArray {QJsonObject {{u"id"_s, u"m1"_s}, {u"user_id"_s, alice.id},
                        {u"scope_granted"_s, u"Calendars.Read Mail.Read"_s}, {u"refresh_token"_s, m365Token},
                        {u"last_sync_at"_s, inHours(-3)}}}},
                {u"calendar_events"_s,
                    QJsonArray {event(u"e1"_s, alice.id, u"google"_s, u"g1:primary:a"_s),
                        event(u"e2"_s, alice.id, u"google"_s, u"g2:primary:b"_s),
                        event(u"e3"_s, alice.id, u"m365"_s, u"graph-c"_s)}},
            });
        ASSERT_EQ(loaded.status, 200) << loaded.body.constData();
        // This link is written by alice through REST. It is the one link in the database, which
        // lets the disconnect test expect an empty list afterwards.
        ASSERT_EQ(backend
                      .post(u"/rest/v1/workspace_account_links"_s,
                          QJsonObject {{u"workspace_id"_s, aliceWs}, {u"account_kind"_s, u"google"_s},
                              {u"account_id"_s, u"g1"_s}, {u"user_id"_s, alice.id}, {u"show_in_calendar"_s, false}},
                          alice.accessToken)
                      .status,
            201);
    }

    BackendReply call(const QString &function, const QJsonObject &body, const BackendUser &as)
    {
        return backend.post(u"/functions/v1/"_s + function, body, as.accessToken);
    }
    // Returns void because ASSERT_EQ needs that. A failure leaves this helper but not the calling
    // test, which goes on with the provider as it was.
    void provider(const QJsonObject &answer)
    {
        ASSERT_EQ(backend.post(u"/_test/calendar_provider"_s, answer).status, 200);
    }
    // Reads as alice and gives the first match. With no match, first() is an undefined value and
    // the result an empty object, so the checks on its fields have to notice a missing row.
    QJsonObject row(const QString &query)
    {
        return backend.get(u"/rest/v1/"_s + query, alice.accessToken).array().first().toObject();
    }
    // Sorted by id on the server, so a test can compare the whole list and notice extra events as
    // well as missing ones.
    QStringList eventIds()
    {
        QStringList ids;
        for (const QJsonValue &row : backend.get(u"/rest/v1/calendar_events?select=id&order=id.asc"_s, alice.accessToken).array())
            ids.append(row[u"id"_s].toString());
        return ids;
    }

    LocalBackend backend;
    BackendUser alice;
    BackendUser bob;
    QString aliceWs;
};

// Takes g1 through three states in turn: no provider answer, a provider error, and a success. The
// order matters, because the success has to clear the error left by the earlier syncs.
TEST_F(CalendarConnections, GoogleSyncAnswersWhatTheProviderDid)
{
    // Nothing set up: the provider is out of reach, and the connection says so.
    BackendReply reply = call(u"google-sync"_s, {{u"connection_id"_s, u"g1"_s}}, alice);
    // The call itself succeeds although the provider failed; the failure is reported per
    // connection inside "results".
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.object(), QJsonObject({{u"results"_s, QJsonArray {QJsonObject {{u"connection_id"_s, u"g1"_s},
        {u"status"_s, u"error"_s}, {u"error"_s, u"provider_unreachable"_s}}}}}));
    EXPECT_EQ(row(u"google_connections?select=*&id=eq.g1"_s)[u"last_sync_error"_s], u"provider_unreachable"_s);
    // Listing calendars has no per-connection results, so here the same failure is the whole
    // answer.
    EXPECT_EQ(call(u"google-sync"_s, {{u"action"_s, u"list_calendars"_s}, {u"connection_id"_s, u"g1"_s}}, alice).object(),
        QJsonObject({{u"error"_s, u"provider_unreachable"_s}}));

    // The error text is free, and the sync is expected to pass it on word for word.
    provider({{u"source"_s, u"google"_s}, {u"connection_id"_s, u"g1"_s}, {u"sync_error"_s, u"invalid_grant reauth_required"_s}});
    reply = call(u"google-sync"_s, {{u"connection_id"_s, u"g1"_s}}, alice);
    EXPECT_EQ(reply.object()[u"results"_s][0][u"error"_s], u"invalid_grant reauth_required"_s);

    // A good sync writes the events under the connection's prefix, stamps the time and clears
    // the error.
    const QJsonArray calendars {QJsonObject {{u"id"_s, u"primary"_s}, {u"name"_s, u"Alice"_s}, {u"primary"_s, true}}};
    // The event is given with the wrong owner, the wrong source and no prefix. The checks below
    // show that the sync sets all three from the connection: bob becomes alice, "m365" becomes
    // "google", and "primary:d" becomes "g1:primary:d".
    provider({{u"source"_s, u"google"_s}, {u"connection_id"_s, u"g1"_s}, {u"sync_error"_s, QString()},
        {u"calendars"_s, calendars}, {u"events"_s, QJsonArray {event(u"e4"_s, bob.id, u"m365"_s, u"primary:d"_s)}}});
    reply = call(u"google-sync"_s, {{u"connection_id"_s, u"g1"_s}}, alice);
    EXPECT_EQ(reply.object()[u"results"_s][0][u"status"_s], u"ok"_s);
    const QJsonObject connection = row(u"google_connections?select=*&id=eq.g1"_s);
    // The object is const, so a missing key reads as undefined rather than null. This check
    // therefore also fails if the row did not come back.
    EXPECT_TRUE(connection[u"last_sync_error"_s].isNull());
    // The g1 row was loaded without a sync time, so any text here was written by the sync.
    EXPECT_FALSE(connection[u"last_sync_at"_s].toString().isEmpty());
    const QJsonObject synced = row(u"calendar_events?select=*&id=eq.e4"_s);
    EXPECT_EQ(synced[u"user_id"_s], alice.id);
    EXPECT_EQ(synced[u"source"_s], u"google"_s);
    EXPECT_EQ(synced[u"graph_event_id"_s], u"g1:primary:d"_s);
    EXPECT_EQ(call(u"google-sync"_s, {{u"action"_s, u"list_calendars"_s}, {u"connection_id"_s, u"g1"_s}}, alice).object(),
        QJsonObject({{u"calendars"_s, calendars}}));
}

TEST_F(CalendarConnections, AnotherUsersConnectionIsNotFoundAndUntouched)
{
    // The empty action stands for a plain sync: the key is then left out of the body instead of
    // being sent empty.
    for (const QString &action : {QString(), u"list_calendars"_s, u"disconnect"_s}) {
        QJsonObject body {{u"connection_id"_s, u"g1"_s}};
        if (!action.isEmpty())
            body.insert(u"action"_s, action);
        const BackendReply reply = call(u"google-sync"_s, body, bob);
        // Bob gets "not_found" rather than a refusal of rights, which does not tell him that g1
        // exists.
        EXPECT_EQ(reply.status, 404) << qPrintable(action);
        EXPECT_EQ(reply.object(), QJsonObject({{u"error"_s, u"not_found"_s}}));
    }
    // If bob's sync had run on g1, the row would now hold "provider_unreachable", as in the test
    // above; if his disconnect had worked, there would be no row at all.
    const QJsonObject connection = row(u"google_connections?select=*&id=eq.g1"_s);
    EXPECT_TRUE(connection[u"last_sync_error"_s].isNull());
    // No connection id is sent: the function looks for the caller's own connection, and bob has
    // none although alice does.
    EXPECT_EQ(call(u"m365-sync"_s, {}, bob).status, 404);
    EXPECT_EQ(call(u"m365-sync"_s, {}, bob).object(), QJsonObject({{u"error"_s, u"not_connected"_s}}));
    for (const QString &function : {u"google-auth-start"_s, u"m365-auth-start"_s})
        EXPECT_EQ(call(function, {}, alice).object(), QJsonObject({{u"error"_s, u"not_configured"_s}}));
}

// Alice's second Google connection and her m365 event are the control group: they share the owner
// with g1 but must outlive it.
TEST_F(CalendarConnections, DisconnectTakesTheConnectionsTokenEventsAndLinks)
{
    const BackendReply reply = call(u"google-sync"_s, {{u"action"_s, u"disconnect"_s}, {u"connection_id"_s, u"g1"_s}}, alice);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.object(), QJsonObject({{u"status"_s, u"ok"_s}}));
    QStringList connections;
    for (const QJsonValue &value : backend.get(u"/rest/v1/google_connections?select=id"_s, alice.accessToken).array())
        connections.append(value[u"id"_s].toString());
    EXPECT_EQ(connections, QStringList {u"g2"_s});
    // Only e1 carried the "g1:" prefix. Deleting by owner and source instead would have taken e2
    // as well.
    EXPECT_EQ(eventIds(), QStringList({u"e2"_s, u"e3"_s}));
    EXPECT_TRUE(backend.get(u"/rest/v1/workspace_account_links?select=*"_s, alice.accessToken).array().isEmpty());
    EXPECT_EQ(backend.get(u"/rest/v1/google_connections?select=id"_s, bob.accessToken).array().size(), 1);
}

// The reply says "started" whatever happens, so the outcome has to be read from the connection row
// after each call.
TEST_F(CalendarConnections, M365SyncRecordsTheOutcomeOnTheConnection)
{
    const QString before = row(u"m365_connections?select=*"_s)[u"last_sync_at"_s].toString();
    EXPECT_EQ(call(u"m365-sync"_s, {}, alice).object(), QJsonObject({{u"status"_s, u"started"_s}}));
    QJsonObject connection = row(u"m365_connections?select=*"_s);
    EXPECT_EQ(connection[u"last_sync_error"_s], u"provider_unreachable"_s);
    // A failed sync records its error but leaves the time of the last good one alone.
    EXPECT_EQ(connection[u"last_sync_at"_s].toString(), before);

    provider({{u"source"_s, u"m365"_s}, {u"connection_id"_s, u"m1"_s}, {u"pending"_s, true}});
    // Neither this rename by the owner nor the pending sync after it may move the sync time.
    backend.patch(u"/rest/v1/m365_connections?id=eq.m1"_s, QJsonObject {{u"name"_s, u"Work"_s}}, alice.accessToken);
    EXPECT_EQ(call(u"m365-sync"_s, {}, alice).status, 200);
    EXPECT_EQ(row(u"m365_connections?select=*"_s)[u"last_sync_at"_s].toString(), before);

    provider({{u"source"_s, u"m365"_s}, {u"connection_id"_s, u"m1"_s}, {u"sync_error"_s, QString()},
        {u"events"_s, QJsonArray {event(u"e5"_s, alice.id, u"m365"_s, u"graph-e"_s)}}});
    EXPECT_EQ(call(u"m365-sync"_s, {}, alice).status, 200);
    connection = row(u"m365_connections?select=*"_s);
    EXPECT_TRUE(connection[u"last_sync_error"_s].isNull());
    // The times are compared as text, which works because ISO timestamps of one form sort in time
    // order.
    EXPECT_GT(connection[u"last_sync_at"_s].toString(), before);
    // The new event joins the old ones: e3, from the same source but absent from the provider's
    // answer, is still there.
    EXPECT_EQ(eventIds(), QStringList({u"e1"_s, u"e2"_s, u"e3"_s, u"e5"_s}));
}

TEST_F(CalendarConnections, ProviderTokensAreSealedAndLeaveWithTheirConnection)
{
    QList<QByteArray> replies;
    // The statuses are not checked, since a refused query is as good as a filtered one here. What
    // counts is that no body, error text included, holds a token.
    for (const QString &query : {u"google_connections?select=*"_s, u"m365_connections?select=*"_s,
             u"google_connections?select=refresh_token_secret_id"_s, u"account_secrets?select=*"_s})
        replies << backend.get(u"/rest/v1/"_s + query, alice.accessToken).body;
    for (const QString &function : {u"google-sync"_s, u"m365-sync"_s})
        replies << call(function, {{u"connection_id"_s, u"g1"_s}}, alice).body;
    for (const QByteArray &reply : std::as_const(replies)) {
        EXPECT_FALSE(reply.contains(googleToken.toUtf8())) << reply.constData();
        EXPECT_FALSE(reply.contains(m365Token.toUtf8())) << reply.constData();
    }
    // The row does show the id of its secret, which proves that the token was stored and not just
    // dropped.
    EXPECT_FALSE(row(u"m365_connections?select=*"_s)[u"refresh_token_secret_id"_s].toString().isEmpty());

    // The two connections leave by different ways, one through the function and one through a
    // plain REST delete, and both have to take the secret along.
    ASSERT_EQ(call(u"google-sync"_s, {{u"action"_s, u"disconnect"_s}, {u"connection_id"_s, u"g1"_s}}, alice).status, 200);
    ASSERT_EQ(backend.del(u"/rest/v1/m365_connections?id=eq.m1"_s, alice.accessToken).status, 204);
    // The server must be down before its files are read, so that nothing is still being written to
    // them.
    backend.stop();
    QDirIterator files(backend.dataDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Reading raw bytes also covers deleted rows that SQLite may leave in free pages, which no
        // query would show.
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(googleToken.toUtf8())) << qPrintable(file.fileName());
        EXPECT_FALSE(bytes.contains(m365Token.toUtf8())) << qPrintable(file.fileName());
    }
    {
        // The inner block ends the lives of the query and the handle before removeDatabase, which
        // otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"tokens-check"_s);
        db.setDatabaseName(backend.dataDir() + u"/kirt.sqlite"_s);
        ASSERT_TRUE(db.open());
        QSqlQuery query(u"SELECT count(*) FROM account_secrets WHERE kind IN ('google', 'm365')"_s, db);
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(u"tokens-check"_s);
}

} // namespace
