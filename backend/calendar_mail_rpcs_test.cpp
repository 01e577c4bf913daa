// Account secrets, tasks from synced events and the series rules, against the real server.

#include "testing/backend_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// Long and unusual, so that a hit in a reply, a log or a database file can only be this secret.
const QString secretText = u"correct-horse-battery-staple-7f3a"_s;

// Relative to the real clock, because the series rules compare event times with the present.
// Negative hours lie in the past.
QString inHours(double hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(hours * 3600)).toString(Qt::ISODateWithMs);
}

// Each test has a fresh server with two users, each with a personal workspace. Alice owns one
// calendar and one mail account, and bob owns none, so he serves as the stranger in the refusal
// checks.
class CalendarMailRpcs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is wanted because the secret test searches it and also checks that something was
        // written to it.
        backend.captureLog = true;
        ASSERT_TRUE(backend.start());
        alice = backend.createUser(u"alice@example.com"_s);
        bob = backend.createUser(u"bob@example.com"_s);
        aliceWs = backend.personalWorkspace(alice);
        bobWs = backend.personalWorkspace(bob);
        // The accounts get ids chosen here, so the tests can name them without reading them back.
        ASSERT_EQ(backend
                      .post(u"/rest/v1/calendar_accounts"_s,
                          QJsonObject {{u"id"_s, u"cal-1"_s}, {u"workspace_id"_s, aliceWs}, {u"name"_s, u"Work"_s}},
                          alice.accessToken)
                      .status,
            201);
        ASSERT_EQ(backend
                      .post(u"/rest/v1/email_accounts"_s,
                          QJsonObject {{u"id"_s, u"mail-1"_s}, {u"workspace_id"_s, aliceWs}, {u"name"_s, u"Inbox"_s}},
                          alice.accessToken)
                      .status,
            201);
    }

    // Returns the whole reply and checks nothing, since the tests need the refusals as much as the
    // successes.
    BackendReply setSecret(const QString &kind, const QString &account, const QString &secret, const BackendUser &as)
    {
        return backend.rpc(u"set_account_secret"_s,
            {{u"p_kind"_s, kind}, {u"p_account_id"_s, account}, {u"p_secret"_s, secret}}, as.accessToken);
    }

    // Loads the rows as a fixture, which lets a test set fields such as the owner and the
    // cancelled mark directly.
    void addEvents(const QJsonArray &events)
    {
        backend.loadFixture(QJsonObject {{u"rows"_s, QJsonObject {{u"calendar_events"_s, events}}}});
    }

    // The extra fields are inserted last and so replace the defaults. Without them the event ends
    // when it starts, which gives it no length of its own.
    QJsonObject event(const QString &id, const QString &startsAt, const QJsonObject &extra = {})
    {
        QJsonObject row {{u"id"_s, id}, {u"user_id"_s, alice.id}, {u"source"_s, u"m365"_s},
            {u"source_uid"_s, u"series-1"_s}, {u"starts_at"_s, startsAt}, {u"ends_at"_s, startsAt},
            {u"subject"_s, u"Stand-up"_s}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }

    LocalBackend backend;
    BackendUser alice;
    BackendUser bob;
    QString aliceWs;
    QString bobWs;
};

// Gathers every reply on the way and searches them all at the end, then does the same with the
// files on disk.
TEST_F(CalendarMailRpcs, SecretIsSealedAndReadableByNoReplyFileOrLogLine)
{
    QList<QByteArray> replies;
    for (const QString &kind : {u"calendar"_s, u"email"_s}) {
        const QString account = kind == u"calendar" ? u"cal-1"_s : u"mail-1"_s;
        const BackendReply first = setSecret(kind, account, secretText, alice);
        ASSERT_EQ(first.status, 200) << first.body.constData();
        // The same text is sent twice on purpose: the ids must differ because each call makes a
        // new secret, not because the content changed.
        const BackendReply second = setSecret(kind, account, secretText, alice);
        ASSERT_EQ(second.status, 200);
        EXPECT_NE(first.json().toString(), second.json().toString()); // a new secret replaces the old
        const QString table = kind == u"calendar" ? u"calendar_accounts"_s : u"email_accounts"_s;
        const BackendReply row = backend.get(u"/rest/v1/"_s + table + u"?select=*&id=eq." + account, alice.accessToken);
        // The account has to name the second secret, since the first one was deleted by that call.
        EXPECT_EQ(row.array().first().toObject().value(u"password_secret_id"_s), second.json().toString());
        replies << first.body << second.body << row.body;
    }

    // One refused call and the reason it must give. The user is held by pointer, so the table
    // below can refer to the fixture's users without copying them.
    struct Refusal {
        QString kind, account, secret;
        const BackendUser *as;
        QString reason;
    };
    // Each line breaks one condition of a call that would otherwise work: an unknown kind, a
    // stranger, a calendar id looked up among the mail accounts, and an empty secret. The last one
    // uses alice's own account because ownership is checked before the secret.
    for (const Refusal &refusal : {Refusal {u"files"_s, u"cal-1"_s, secretText, &alice, u"invalid_kind"_s},
             Refusal {u"calendar"_s, u"cal-1"_s, secretText, &bob, u"account_not_found"_s},
             Refusal {u"email"_s, u"cal-1"_s, secretText, &alice, u"account_not_found"_s},
             Refusal {u"calendar"_s, u"cal-1"_s, {}, &alice, u"empty_secret"_s}}) {
        const BackendReply reply = setSecret(refusal.kind, refusal.account, refusal.secret, *refusal.as);
        EXPECT_EQ(reply.status, 400) << qPrintable(refusal.reason);
        EXPECT_EQ(reply.object().value(u"message"_s), refusal.reason);
        // Refusals are searched too, since an error text could repeat the arguments it was given.
        replies << reply.body;
    }
    // The column is the server's: no REST write reaches it.
    const BackendReply forged = backend.patch(u"/rest/v1/calendar_accounts?id=eq.cal-1"_s,
        QJsonObject {{u"password_secret_id"_s, u"x"_s}}, alice.accessToken);
    EXPECT_EQ(forged.status, 400);
    // Asks for the secret's column by name and for the secret table itself, besides the plain
    // reads. Only the bodies matter, so a refused query is fine.
    for (const QString &query : {u"calendar_accounts?select=*"_s, u"email_accounts?select=*"_s,
             u"calendar_accounts?select=password_secret_id"_s, u"account_secrets?select=*"_s})
        replies << backend.get(u"/rest/v1/"_s + query, alice.accessToken).body;
    replies << backend.get(u"/auth/v1/user"_s, alice.accessToken).body;
    replies << QJsonDocument(backend.outbox()).toJson();
    for (const QByteArray &reply : std::as_const(replies))
        EXPECT_FALSE(reply.contains(secretText.toUtf8())) << reply.constData();

    // Deleting the account takes its secret with it; the other account keeps its own.
    ASSERT_EQ(backend.del(u"/rest/v1/calendar_accounts?id=eq.cal-1"_s, alice.accessToken).status, 204);
    // Stopped first, so the log and the database are complete and no longer changing while they
    // are read.
    backend.stop();
    QByteArray log;
    QDirIterator files(backend.dataDir(), QDir::Files, QDirIterator::Subdirectories);
    // Goes through every file below the data directory, so a copy in an unexpected place is found
    // as well. The log is picked out on the way.
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(secretText.toUtf8())) << qPrintable(file.fileName());
        if (file.fileName() == backend.logFile())
            log = bytes;
    }
    // If the log were not among the files, this text would be empty and the check would fail, so
    // the search above cannot pass for lack of a log.
    EXPECT_TRUE(log.contains("/rest/v1/rpc/set_account_secret")); // the log was written, without the secret
    {
        // The inner block destroys the query and the handle before the connection is removed, as
        // Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"secrets-check"_s);
        db.setDatabaseName(backend.dataDir() + u"/kirt.sqlite"_s);
        ASSERT_TRUE(db.open());
        QSqlQuery query(u"SELECT kind FROM account_secrets"_s, db);
        QStringList kinds;
        while (query.next())
            kinds.append(query.value(0).toString());
        // A single entry shows two things: the calendar secret left with its account, and the mail
        // account's first secret did not stay behind when the second was set.
        EXPECT_EQ(kinds, QStringList {u"email"_s});
    }
    QSqlDatabase::removeDatabase(u"secrets-check"_s);
}

// The same event is asked for four times; the first call makes the task, and the later ones must
// not make another.
TEST_F(CalendarMailRpcs, TaskFromEventIsMadeOnceInAMemberWorkspace)
{
    // A fixed date is enough here, because making a task from a chosen event does not look at the
    // clock.
    addEvents({event(u"ev-1"_s, u"2030-05-06T09:00:00Z"_s,
        {{u"ends_at"_s, u"2030-05-06T09:45:00Z"_s}, {u"location"_s, u"Room 4"_s},
            {u"web_link"_s, u"https://example.com/ev"_s}})});
    const BackendReply made = backend.rpc(
        u"create_task_from_event"_s, {{u"p_event_id"_s, u"ev-1"_s}, {u"p_workspace_id"_s, aliceWs}}, alice.accessToken);
    ASSERT_EQ(made.status, 200) << made.body.constData();
    const QString taskId = made.json().toString();
    const QJsonObject task
        = backend.get(u"/rest/v1/nodes?select=*&id=eq."_s + taskId, alice.accessToken).array().first().toObject();
    EXPECT_EQ(task.value(u"title"_s), u"Stand-up"_s);
    // From 09:00 to 09:45, so the estimate comes from the event and not from the default of 30.
    EXPECT_EQ(task.value(u"estimate_min"_s), 45);
    EXPECT_EQ(task.value(u"body"_s), u"Room 4\nhttps://example.com/ev"_s);
    EXPECT_EQ(task.value(u"workspace_id"_s), aliceWs);
    // Compares the beginning alone, so the test does not depend on how fractions and the zone are
    // written after the seconds.
    EXPECT_TRUE(task.value(u"due_date"_s).toString().startsWith(u"2030-05-06T09:00:00"_s));

    const BackendReply again = backend.rpc(
        u"create_task_from_event"_s, {{u"p_event_id"_s, u"ev-1"_s}, {u"p_workspace_id"_s, aliceWs}}, alice.accessToken);
    // The event names its task and the node still exists, so the stored id comes back.
    EXPECT_EQ(again.json().toString(), taskId);

    // Bob is a member of the workspace he names, so the event alone is the reason for this
    // refusal.
    const BackendReply foreignEvent = backend.rpc(
        u"create_task_from_event"_s, {{u"p_event_id"_s, u"ev-1"_s}, {u"p_workspace_id"_s, bobWs}}, bob.accessToken);
    EXPECT_EQ(foreignEvent.object().value(u"message"_s), u"event_not_found"_s);
    // The event already has a task, but membership is checked before that task is returned, so
    // alice is refused all the same.
    const BackendReply foreignWorkspace = backend.rpc(
        u"create_task_from_event"_s, {{u"p_event_id"_s, u"ev-1"_s}, {u"p_workspace_id"_s, bobWs}}, alice.accessToken);
    EXPECT_EQ(foreignWorkspace.status, 403);
}

// Five events of which one qualifies, so the count of 1 shows that each of the other four was held
// back.
TEST_F(CalendarMailRpcs, SeriesRulesMakeTasksForMeetingsWithinTheLeadDaysOnce)
{
    // Each of the others fails one condition: five days is beyond the lead time, one is cancelled,
    // one has started, and one belongs to another series.
    addEvents({event(u"soon"_s, inHours(2)), event(u"later"_s, inHours(24 * 5)),
        event(u"cancelled"_s, inHours(3), {{u"is_cancelled"_s, true}}), event(u"past"_s, inHours(-2)),
        event(u"other-series"_s, inHours(2), {{u"source_uid"_s, u"series-2"_s}})});
    // A lead of one day, not zero, keeps the test steady near midnight, when a meeting in two
    // hours falls on the next day. The offset of -60 puts the due time an hour before the start.
    const BackendReply rule = backend.post(u"/rest/v1/calendar_series_rules?on_conflict=user_id,source,source_uid"_s,
        QJsonObject {{u"source"_s, u"m365"_s}, {u"source_uid"_s, u"series-1"_s}, {u"workspace_id"_s, aliceWs},
            {u"title"_s, u"Prepare stand-up"_s}, {u"estimate_min"_s, 15}, {u"due_offset_min"_s, -60},
            {u"lead_days"_s, 1}},
        alice.accessToken, {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    ASSERT_EQ(rule.status, 201) << rule.body.constData();

    const BackendReply applied = backend.rpc(u"apply_my_calendar_series_rules"_s, {}, alice.accessToken);
    ASSERT_EQ(applied.status, 200) << applied.body.constData();
    EXPECT_EQ(applied.json(), 1);
    // Asks for linked events of any kind, so a wrongly chosen one would show up here and not just
    // in the count.
    const QJsonArray events
        = backend
              .get(u"/rest/v1/calendar_events?select=id,task_id,auto_rule_id&task_id=not.is.null"_s, alice.accessToken)
              .array();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().toObject().value(u"id"_s), u"soon"_s);
    // The rule's id is kept on the event, which tells this task from one that the user asked for.
    EXPECT_EQ(events.first().toObject().value(u"auto_rule_id"_s), rule.array().first().toObject().value(u"id"_s));
    const QJsonObject task
        = backend
              .get(u"/rest/v1/nodes?select=*&id=eq."_s + events.first().toObject().value(u"task_id"_s).toString(),
                  alice.accessToken)
              .array()
              .first()
              .toObject();
    // The rule's title wins over the event's subject, "Stand-up".
    EXPECT_EQ(task.value(u"title"_s), u"Prepare stand-up"_s);
    EXPECT_EQ(task.value(u"estimate_min"_s), 15);
    // The clock time depends on when the test runs, so only its presence is checked.
    EXPECT_FALSE(task.value(u"deadline_time"_s).toString().isEmpty());

    // The first meeting is linked by now and the later one is still too far off, so a second run
    // finds nothing to do.
    EXPECT_EQ(backend.rpc(u"apply_my_calendar_series_rules"_s, {}, alice.accessToken).json(), 0);
    // Rules belong to a user: bob has none, and alice's do not run for him.
    EXPECT_EQ(backend.rpc(u"apply_my_calendar_series_rules"_s, {}, bob.accessToken).json(), 0);
}

// Gives each account one dependent row and one link, then deletes the accounts one after the
// other, so each step shows what goes and what stays.
TEST_F(CalendarMailRpcs, DeletingAnAccountTakesItsMeetingsLinksAndMessages)
{
    // Needed for the links alone, which are written as an upsert on workspace, kind and account.
    const QList<QPair<QByteArray, QByteArray>> merge {{"Prefer", "resolution=merge-duplicates"}};
    // The meeting is tied to the calendar by "calendar_account_id", which is the column that the
    // clean-up deletes by.
    ASSERT_EQ(
        backend
            .post(u"/rest/v1/meetings"_s,
                QJsonObject {{u"id"_s, u"cal-cal-1-a"_s}, {u"title"_s, u"A"_s}, {u"start_time"_s, inHours(1)},
                    {u"end_time"_s, inHours(2)}, {u"workspace_id"_s, aliceWs}, {u"calendar_account_id"_s, u"cal-1"_s}},
                alice.accessToken)
            .status,
        201);
    ASSERT_EQ(backend
                  .post(u"/rest/v1/email_messages"_s,
                      QJsonObject {{u"id"_s, u"msg-1"_s}, {u"account_id"_s, u"mail-1"_s},
                          {u"received_at"_s, inHours(-1)}, {u"workspace_id"_s, aliceWs}},
                      alice.accessToken)
                  .status,
        201);
    // Both links lie in the same workspace and differ in kind and account, so deleting by
    // workspace would be noticed below.
    for (const auto &[kind, account] : {std::pair {u"calendar"_s, u"cal-1"_s}, std::pair {u"email"_s, u"mail-1"_s}})
        ASSERT_EQ(
            backend
                .post(u"/rest/v1/workspace_account_links?on_conflict=workspace_id,account_kind,account_id"_s,
                    QJsonObject {{u"workspace_id"_s, aliceWs}, {u"account_kind"_s, kind}, {u"account_id"_s, account}},
                    alice.accessToken, merge)
                .status,
            201);
    // Bob's delete reaches nothing of Alice's.
    EXPECT_EQ(backend.del(u"/rest/v1/calendar_accounts?id=eq.cal-1"_s, bob.accessToken).status, 204);
    // A delete that matches no row also answers 204, so the status proves nothing and the meeting
    // itself has to be counted.
    EXPECT_EQ(backend.get(u"/rest/v1/meetings?select=id"_s, alice.accessToken).array().size(), 1);

    ASSERT_EQ(backend.del(u"/rest/v1/calendar_accounts?id=eq.cal-1"_s, alice.accessToken).status, 204);
    EXPECT_TRUE(backend.get(u"/rest/v1/meetings?select=id"_s, alice.accessToken).array().isEmpty());
    // The link that remains is the mail account's, which has not been deleted yet.
    EXPECT_EQ(
        backend.get(u"/rest/v1/workspace_account_links?select=account_id"_s, alice.accessToken).array().size(), 1);
    ASSERT_EQ(backend.del(u"/rest/v1/email_accounts?id=eq.mail-1"_s, alice.accessToken).status, 204);
    // Messages go with a mail account where meetings go with a calendar, so this covers the other
    // branch of the clean-up.
    EXPECT_TRUE(backend.get(u"/rest/v1/email_messages?select=id"_s, alice.accessToken).array().isEmpty());
    EXPECT_TRUE(
        backend.get(u"/rest/v1/workspace_account_links?select=account_id"_s, alice.accessToken).array().isEmpty());
}

} // namespace
