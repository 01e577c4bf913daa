// The calendar proxy against a real CalDAV server on loopback, and the iCalendar reading.

#include "ical_events.h"

#include "testing/backend_fixture.h"
#include "testing/caldav_fixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::backend::CalendarItem;
using kirt::backend::calendarItems;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::CaldavServer;
using kirt::testing::LocalBackend;

namespace {

// CET is one hour ahead of UTC and CEST two. In 2030 summer time starts on 31 March, the last
// Sunday, so all Berlin times in the tests' window are UTC plus one. The lines carry CRLF already,
// since calendar() converts only the events. The zone has to stay above the calendars that use it:
// constants of one file are set up in the order they are written.
const QByteArray berlinZone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
                              "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
                              "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
                              "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
                              "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                              "END:VTIMEZONE\r\n";
// Summer time starts on the second Sunday of March, which is 10 March in 2030, at 02:00; from then
// on New York is four hours behind UTC instead of five.
const QByteArray newYorkZone = "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"
                               "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nTZNAME:EDT\r\n"
                               "DTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
                               "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\n"
                               "DTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\n"
                               "END:VTIMEZONE\r\n";

// A VCALENDAR around the given components; "\n" line ends become CRLF.
QByteArray calendar(const QByteArray &zones, QByteArray events)
{
    // Reduces CRLF to "\n" first, so text that already has CRLF does not end up with a doubled
    // "\r".
    events.replace("\r\n", "\n").replace("\n", "\r\n");
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kirt tests//EN\r\n" + zones + events + "END:VCALENDAR\r\n";
}

// A daily stand-up at 09:00 Berlin time on three days from 4 March 2030 (still winter time,
// 08:00 UTC): the second is moved to 14:00, the third cancelled.
const QByteArray standup = calendar(berlinZone,
    "BEGIN:VEVENT\nUID:standup@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Stand-up\n"
    "DTSTART;TZID=Europe/Berlin:20300304T090000\nDTEND;TZID=Europe/Berlin:20300304T091500\n"
    "RRULE:FREQ=DAILY;COUNT=3\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:standup@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Stand-up (moved)\n"
    "RECURRENCE-ID;TZID=Europe/Berlin:20300305T090000\n"
    "DTSTART;TZID=Europe/Berlin:20300305T140000\nDTEND;TZID=Europe/Berlin:20300305T141500\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:standup@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Stand-up\nSTATUS:CANCELLED\n"
    "RECURRENCE-ID;TZID=Europe/Berlin:20300306T090000\n"
    "DTSTART;TZID=Europe/Berlin:20300306T090000\nDTEND;TZID=Europe/Berlin:20300306T091500\nEND:VEVENT\n");

// A weekly review on three Mondays with the middle one taken out by EXDATE.
const QByteArray review = calendar(berlinZone,
    "BEGIN:VEVENT\nUID:review@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Review\n"
    "DTSTART;TZID=Europe/Berlin:20300311T160000\nDURATION:PT1H\n"
    "RRULE:FREQ=WEEKLY;COUNT=3\nEXDATE;TZID=Europe/Berlin:20300318T160000\nEND:VEVENT\n");

// An all-day event, and an evening in New York on the day its summer time starts (20:00 EDT is
// already midnight UTC of the next day).
const QByteArray holiday = calendar({},
    "BEGIN:VEVENT\nUID:holiday@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Holiday\n"
    "DTSTART;VALUE=DATE:20300310\nDTEND;VALUE=DATE:20300311\nEND:VEVENT\n");
// 20:00 at four hours behind UTC is 00:00 UTC on 11 March. A reader that still used the winter
// offset would give 01:00, so the event shows whether the change of that same day is applied.
const QByteArray newYorkCall = calendar(newYorkZone,
    "BEGIN:VEVENT\nUID:ny-call@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Call with New York\nLOCATION:Video\n"
    "DTSTART;TZID=America/New_York:20300310T200000\nDTEND;TZID=America/New_York:20300310T210000\nEND:VEVENT\n");
// Outside the window of the tests.
const QByteArray later = calendar({},
    "BEGIN:VEVENT\nUID:later@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Later\n"
    "DTSTART:20300601T090000Z\nDTEND:20300601T100000Z\nEND:VEVENT\n");

// The window takes in the events from 4 to 25 March and leaves out the one on 1 June.
const QString windowStart = u"2030-03-01T00:00:00Z"_s;
const QString windowEnd = u"2030-03-31T00:00:00Z"_s;

// Uses EXPECT because gtest's ASSERT macros return without a value and do not fit a function that
// returns one. After a failed reply the caller goes on with an empty list.
QJsonArray eventsOf(const BackendReply &reply)
{
    EXPECT_EQ(reply.status, 200) << reply.body.constData();
    EXPECT_EQ(reply.object().value(u"success"_s), QJsonValue(true)) << reply.body.constData();
    return reply.object().value(u"events"_s).toArray();
}

// Gives an empty object when nothing matches, so the tests check absence with isEmpty(). An
// instance of a series needs its full uid, with the start time at the end.
QJsonObject eventWithUid(const QJsonArray &events, const QString &uid)
{
    for (const QJsonValue &event : events) {
        if (event[u"uid"_s].toString() == uid)
            return event.toObject();
    }
    return {};
}

// One CalDAV server and one backend serve all tests of this fixture, which saves starting them
// each time. Accounts and the users' hourly budgets therefore carry over between tests: a test
// adds the accounts it needs and must not rely on being the first to run.
class CaldavProxy : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        caldav = new CaldavServer();
        ASSERT_TRUE(caldav->start());
        ASSERT_TRUE(caldav->createCalendar(u"work"_s));
        ASSERT_TRUE(caldav->put(u"work"_s, u"standup.ics"_s, standup));
        ASSERT_TRUE(caldav->put(u"work"_s, u"review.ics"_s, review));
        ASSERT_TRUE(caldav->put(u"work"_s, u"holiday.ics"_s, holiday));
        ASSERT_TRUE(caldav->put(u"work"_s, u"ny-call.ics"_s, newYorkCall));
        ASSERT_TRUE(caldav->put(u"work"_s, u"later.ics"_s, later));
        // The setting names the CalDAV server's certificate file, so that server has to be up
        // before the backend is made.
        backend = new LocalBackend(QJsonObject {{u"proxy.extra_ca_file"_s, caldav->certificateFile()}});
        ASSERT_TRUE(backend->start());
        // Two users, so that the tests can ask with one for what belongs to the other.
        alice = backend->createUser(u"alice@example.com"_s);
        bob = backend->createUser(u"bob@example.com"_s);
        workspace = backend->personalWorkspace(alice);
    }
    static void TearDownTestSuite()
    {
        // The backend goes first, while the server it talks to still exists. Deleting a null
        // pointer does nothing, so this also holds when the setup stopped early.
        delete backend;
        delete caldav;
        backend = nullptr;
        caldav = nullptr;
    }

    // The user name is the CalDAV server's own in all accounts made here; the tests vary the
    // address and the password. An empty password makes an account without a stored one.
    static QString addAccount(LocalBackend &server, const BackendUser &user, const QString &workspaceId,
        const QString &url, const QString &password)
    {
        return kirt::testing::addCalendarAccount(server, user, workspaceId, url, caldav->user(), password);
    }

    // Sends the user's own token. A call without one goes through the backend's post() directly,
    // as the tests for 401 do.
    static BackendReply proxy(LocalBackend &server, const BackendUser &user, const QJsonObject &body)
    {
        return server.post(u"/functions/v1/caldav-proxy"_s, body, user.accessToken);
    }

    // Asks the shared backend for the fixed March window; the events expected in the tests follow
    // from it.
    static BackendReply fetch(const QString &accountId, const BackendUser &user)
    {
        return proxy(*backend, user,
            {{u"action"_s, u"fetch_events"_s}, {u"accountId"_s, accountId}, {u"startDate"_s, windowStart},
                {u"endDate"_s, windowEnd}});
    }

    // Static, because the suite's setup runs before any test object exists; inline, so that they
    // need no definition outside the class.
    static inline CaldavServer *caldav = nullptr;
    static inline LocalBackend *backend = nullptr;
    static inline BackendUser alice;
    static inline BackendUser bob;
    static inline QString workspace;
};

// The account holds the server's base address, not a calendar's, so the fetch also has to find the
// calendar "work" by discovery.
TEST_F(CaldavProxy, RecurringEventsKeepTheMovedInstanceAndDropTheCancelledAndExcludedOnes)
{
    const QString account = addAccount(*backend, alice, workspace, caldav->baseUrl(), caldav->password());
    const QJsonArray events = eventsOf(fetch(account, alice));

    // Puts uid, start, end and title of each instance into one string, so a single comparison
    // covers the fields, the number of instances and their order.
    QStringList standups;
    for (const QJsonValue &event : events) {
        if (event[u"uid"_s].toString().startsWith(u"standup@test"_s))
            standups.append(event[u"uid"_s].toString() + u' ' + event[u"start_time"_s].toString() + u' '
                + event[u"end_time"_s].toString() + u' ' + event[u"title"_s].toString());
    }
    // The moved instance keeps the uid of its planned slot, 09:00 in Berlin or 08:00 UTC, while
    // its times are the new ones, 14:00 or 13:00 UTC. A uid made from the new time would change
    // with every move. The cancelled third day is missing from the list.
    EXPECT_EQ(standups,
        QStringList({u"standup@test_20300304T080000Z 2030-03-04T08:00:00Z 2030-03-04T08:15:00Z Stand-up"_s,
            u"standup@test_20300305T080000Z 2030-03-05T13:00:00Z 2030-03-05T13:15:00Z Stand-up (moved)"_s}));

    // 16:00 in Berlin is 15:00 UTC, hence the end of the uid. COUNT=3 counts the excluded date as
    // well: the series is 11, 18 and 25 March, and taking out the 18th does not add a fourth
    // Monday.
    EXPECT_FALSE(eventWithUid(events, u"review@test_20300311T150000Z"_s).isEmpty());
    EXPECT_TRUE(eventWithUid(events, u"review@test_20300318T150000Z"_s).isEmpty());
    const QJsonObject third = eventWithUid(events, u"review@test_20300325T150000Z"_s);
    EXPECT_EQ(third[u"start_time"_s].toString(), u"2030-03-25T15:00:00Z"_s);
    // The event has no DTEND; the end comes from DURATION:PT1H, 15:00 plus one hour.
    EXPECT_EQ(third[u"end_time"_s].toString(), u"2030-03-25T16:00:00Z"_s);
    // A single event has its plain uid without a time, so this would find it if the window had let
    // it through.
    EXPECT_TRUE(eventWithUid(events, u"later@test"_s).isEmpty());

    QStringList starts;
    for (const QJsonValue &event : events)
        starts.append(event[u"start_time"_s].toString());
    // Two stand-ups, two reviews, the holiday and the New York call. The count catches extra
    // events that the checks by uid would not notice.
    EXPECT_EQ(events.size(), 6);
    // The stand-up of 4 March is the earliest of all, so it has to lead the list.
    EXPECT_EQ(starts.first(), u"2030-03-04T08:00:00Z"_s);
}

// Here the account's address is the calendar collection itself, so discovery takes it from the
// first answer without looking for a principal or a home.
TEST_F(CaldavProxy, AllDayEventsComeAsDatesAndZonedTimesAsUtc)
{
    const QString account = addAccount(*backend, alice, workspace, caldav->calendarUrl(u"work"_s), caldav->password());
    const QJsonArray events = eventsOf(fetch(account, alice));

    const QJsonObject day = eventWithUid(events, u"holiday@test"_s);
    // Without hyphens, unlike the times of timed events, and without a zone: a date turned into a
    // UTC time could land on the neighbouring day.
    EXPECT_EQ(day[u"start_time"_s].toString(), u"20300310"_s);
    // The end is the first day after the event, as iCalendar counts it: a holiday on the 10th
    // alone ends on the 11th.
    EXPECT_EQ(day[u"end_time"_s].toString(), u"20300311"_s);
    EXPECT_EQ(day[u"is_all_day"_s], QJsonValue(true));

    const QJsonObject call = eventWithUid(events, u"ny-call@test"_s);
    // 20:00 on 10 March plus four hours falls on the next day in UTC.
    EXPECT_EQ(call[u"start_time"_s].toString(), u"2030-03-11T00:00:00Z"_s);
    EXPECT_EQ(call[u"end_time"_s].toString(), u"2030-03-11T01:00:00Z"_s);
    EXPECT_EQ(call[u"is_all_day"_s], QJsonValue(false));
    EXPECT_EQ(call[u"location"_s].toString(), u"Video"_s);
    // The event has neither a STATUS nor an attendee, and such an event counts as accepted.
    EXPECT_EQ(call[u"is_tentative"_s], QJsonValue(false));
}

TEST_F(CaldavProxy, FetchFailuresAnswerAReasonAndNoEvents)
{
    // The three accounts point at the same server and differ only in the password, so a different
    // answer can come from nothing else.
    const QString wrong = addAccount(*backend, alice, workspace, caldav->baseUrl(), u"not-the-password"_s);
    const QString noSecret = addAccount(*backend, alice, workspace, caldav->baseUrl(), {});
    const QString good = addAccount(*backend, alice, workspace, caldav->baseUrl(), caldav->password());
    struct Case {
        const char *name;
        QString accountId;
        // Points to the fixture's static users, which outlive the table.
        const BackendUser *user;
        QString message;
    };
    // The rows stop at different steps of the fetch: the wrong password only at the server's 401,
    // the others before any request. Bob gets the answer he would get for an id that does not
    // exist, so he cannot learn that Alice has such an account.
    const QList<Case> cases {
        {"wrong stored password", wrong, &alice, u"conn_auth_failed_401"_s},
        {"no stored password", noSecret, &alice, u"conn_missing_credentials"_s},
        {"another user's account", good, &bob, u"conn_calendar_account_not_found"_s},
        {"no account id", {}, &alice, u"conn_missing_account_id"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BackendReply reply = fetch(c.accountId, *c.user);
        // The proxy itself worked, so the status stays 200 and the reason is in the body.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.object().value(u"success"_s), QJsonValue(false));
        EXPECT_EQ(reply.object().value(u"message"_s).toString(), c.message);
        // Without this key the app cannot mistake a failed fetch for an empty calendar.
        EXPECT_FALSE(reply.object().contains(u"events"_s));
    }
}

// Runs typed and saved settings through the same table, since both end in the same connection test
// and have to answer with the same codes.
TEST_F(CaldavProxy, ConnectionTestsAnswerTheirReasonCodes)
{
    const QString stored = addAccount(*backend, alice, workspace, caldav->baseUrl(), caldav->password());
    struct Case {
        const char *name;
        QJsonObject body;
        bool success;
        QString message;
    };
    // Three rows reach the connection test and are charged to Alice: the right password, the wrong
    // one and the saved account. The other two are refused before that. The shared backend keeps
    // her count, so rows added here bring the other tests nearer to the hourly limit.
    const QList<Case> cases {
        {"right password",
            {{u"action"_s, u"test"_s}, {u"serverUrl"_s, caldav->baseUrl()}, {u"username"_s, caldav->user()},
                {u"password"_s, caldav->password()}},
            true, u"conn_ok"_s},
        {"wrong password",
            {{u"action"_s, u"test"_s}, {u"serverUrl"_s, caldav->baseUrl()}, {u"username"_s, caldav->user()},
                {u"password"_s, u"wrong"_s}},
            false, u"conn_auth_failed_401"_s},
        {"no password",
            {{u"action"_s, u"test"_s}, {u"serverUrl"_s, caldav->baseUrl()}, {u"username"_s, caldav->user()}}, false,
            u"conn_missing_credentials"_s},
        {"saved account", {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, stored}}, true, u"conn_ok"_s},
        {"saved account of nobody", {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, u"cal-none"_s}}, false,
            u"conn_calendar_account_not_found"_s},
    };
    // The trace names the row in a failure message, as all rows share the same checks.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BackendReply reply = proxy(*backend, alice, c.body);
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        EXPECT_EQ(reply.object().value(u"success"_s), QJsonValue(c.success));
        EXPECT_EQ(reply.object().value(u"message"_s).toString(), c.message) << reply.body.constData();
    }

    // An unknown action is a mistake of the calling program and not a result for the user, so it
    // gets status 400; the detail repeats the action sent.
    const BackendReply unknown = proxy(*backend, alice, {{u"action"_s, u"sync_everything"_s}});
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.object().value(u"message"_s).toString(), u"conn_unknown_action"_s);
    EXPECT_EQ(unknown.object().value(u"detail"_s).toString(), u"sync_everything"_s);
    // Sent without a user's token: the sign-in check comes before the action is looked at.
    EXPECT_EQ(backend->post(u"/functions/v1/caldav-proxy"_s, QJsonObject {{u"action"_s, u"test"_s}}).status, 401);
}

// Has its own backend, because the short time-out would disturb the tests that share one.
TEST(CaldavProxyOutbound, ASilentServerGivesAConnectionErrorWithinTheTimeOut)
{
    QTcpServer silent; // listens, so connections are made, but never answers
    // Port 0 lets the system pick a free one. It also completes the TCP connection by itself, so
    // the client gets through and then waits for a TLS answer that does not come.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    LocalBackend backend(QJsonObject {{u"proxy.call_timeout_ms"_s, 800}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();

    QElapsedTimer timer;
    timer.start();
    const BackendReply reply = backend.post(u"/functions/v1/caldav-proxy"_s,
        QJsonObject {{u"action"_s, u"test"_s}, {u"serverUrl"_s, u"https://127.0.0.1:%1/"_s.arg(silent.serverPort())},
            {u"username"_s, u"alice"_s}, {u"password"_s, u"secret"_s}},
        user.accessToken);
    EXPECT_EQ(reply.object().value(u"success"_s), QJsonValue(false));
    // The time-out has no code of its own; the app sees the general connection error.
    EXPECT_EQ(reply.object().value(u"message"_s).toString(), u"conn_error"_s) << reply.body.constData();
    // Far above the 800 ms allowed, so a slow machine does not fail the test, yet low enough to
    // notice a call that ignores its limit.
    EXPECT_LT(timer.elapsed(), 15000);
}

TEST(CaldavProxyOutbound, LoopbackSwitchedOffIsRefusedBeforeAnyConnectionAndTestsAreLimited)
{
    QTcpServer local;
    // A real listener, so that an attempt to connect would leave a trace for the check further
    // down.
    ASSERT_TRUE(local.listen(QHostAddress::LocalHost, 0));
    // The limit of three equals the number of hosts in the loop, so the loop spends the whole
    // budget.
    LocalBackend backend(QJsonObject {{u"proxy.allow_loopback"_s, false}, {u"proxy.tests_per_hour"_s, 3}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const QString workspaceId = backend.personalWorkspace(user);

    // The same machine written as an IPv4 address, a name and an IPv6 address, the last in the
    // brackets a URL needs. A rule that looked only for "127." would let two of them pass.
    for (const QString &host : {u"127.0.0.1"_s, u"localhost"_s, u"[::1]"_s}) {
        SCOPED_TRACE(host.toStdString());
        const BackendReply reply = backend.post(u"/functions/v1/caldav-proxy"_s,
            QJsonObject {{u"action"_s, u"test"_s}, {u"serverUrl"_s, u"https://%1:%2/"_s.arg(host).arg(local.serverPort())},
                {u"username"_s, u"alice"_s}, {u"password"_s, u"secret"_s}},
            user.accessToken);
        EXPECT_EQ(reply.object().value(u"message"_s).toString(), u"conn_server_not_allowed"_s)
            << reply.body.constData();
    }
    const QString account = kirt::testing::addCalendarAccount(backend, user, workspaceId,
        u"https://127.0.0.1:%1/"_s.arg(local.serverPort()), u"alice"_s, u"secret"_s);
    ASSERT_FALSE(account.isEmpty());
    const BackendReply fetched = backend.post(u"/functions/v1/caldav-proxy"_s,
        QJsonObject {{u"action"_s, u"fetch_events"_s}, {u"accountId"_s, account}, {u"startDate"_s, windowStart},
            {u"endDate"_s, windowEnd}},
        user.accessToken);
    // The budget is spent by now, yet the answer names the address rule and not the limit: a fetch
    // meets the same rule as a test.
    EXPECT_EQ(fetched.object().value(u"message"_s).toString(), u"conn_server_not_allowed"_s);
    // Looks back over all the calls above: a connection made earlier would still be waiting in the
    // listener's queue. The 200 ms leave room for a late one.
    EXPECT_FALSE(local.waitForNewConnection(200));

    // Three tests were counted above; the fourth within the hour is refused.
    const BackendReply limited = backend.post(u"/functions/v1/caldav-proxy"_s,
        QJsonObject {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, account}}, user.accessToken);
    // The three counted tests had typed settings and this one uses a saved account; both kinds are
    // counted together.
    EXPECT_EQ(limited.object().value(u"message"_s).toString(), u"conn_test_rate_limited"_s);
}

// Checks that a stored password belongs to the account id and the user together. If it hung on the
// id alone, anyone who took over a freed id could log in with the password of its former owner.
TEST_F(CaldavProxy, AStoredPasswordNeverAnswersForAnotherUsersAccount)
{
    const QString bobWs = backend->personalWorkspace(bob);
    const QString first = addAccount(*backend, alice, workspace, caldav->baseUrl(), caldav->password());
    ASSERT_FALSE(first.isEmpty());
    const QString renamed = first + u"-renamed"_s;
    // An account keeps its id: its secret hangs off it.
    const BackendReply rename = backend->patch(
        u"/rest/v1/calendar_accounts?id=eq."_s + first, QJsonObject {{u"id"_s, renamed}}, alice.accessToken);
    // Refusing the rename closes another way to the same end: an account moved to a new id would
    // leave its secret behind under the old one.
    EXPECT_EQ(rename.status, 403) << rename.body.constData();
    // Names both ids, so the account is gone and its id free whichever of the two it had after the
    // attempt.
    ASSERT_EQ(backend->del(u"/rest/v1/calendar_accounts?id=in.(\"%1\",\"%2\")"_s.arg(first, renamed), alice.accessToken)
                  .status,
        204);

    // Bob takes the freed id for an account of his own on the same server, without a password.
    ASSERT_EQ(backend
                  ->post(u"/rest/v1/calendar_accounts"_s,
                      QJsonObject {{u"id"_s, first}, {u"workspace_id"_s, bobWs}, {u"name"_s, u"Mine"_s},
                          {u"server_url"_s, caldav->baseUrl()}, {u"username"_s, caldav->user()}},
                      bob.accessToken)
                  .status,
        201);
    // The account is Bob's now, so the lookup by owner succeeds and the refusal has to come from
    // the step that unseals the password.
    const BackendReply tested = proxy(*backend, bob, {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, first}});
    EXPECT_EQ(tested.object().value(u"success"_s), QJsonValue(false)) << tested.body.constData();
    EXPECT_EQ(tested.object().value(u"message"_s).toString(), u"conn_missing_credentials"_s);
    // The fetch unseals the password in its own code, so it is checked separately from the test.
    const BackendReply fetched = fetch(first, bob);
    EXPECT_EQ(fetched.object().value(u"message"_s).toString(), u"conn_missing_credentials"_s);

    // His own password works, and Alice's stored one never comes back for her either.
    ASSERT_EQ(backend
                  ->rpc(u"set_account_secret"_s,
                      {{u"p_kind"_s, u"calendar"_s}, {u"p_account_id"_s, first}, {u"p_secret"_s, caldav->password()}},
                      bob.accessToken)
                  .status,
        200);
    // Same id, same server, now with a password that Bob stored: it shows that the refusals above
    // came from the missing secret and not from the account.
    EXPECT_EQ(proxy(*backend, bob, {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, first}})
                  .object()
                  .value(u"message"_s)
                  .toString(),
        u"conn_ok"_s);
    // For Alice the id is somebody else's now, so the lookup by owner already fails.
    EXPECT_EQ(proxy(*backend, alice, {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, first}})
                  .object()
                  .value(u"message"_s)
                  .toString(),
        u"conn_calendar_account_not_found"_s);
}

// Goes through all three actions with no other field in the body. The 401 has to come first,
// before a missing account id or password is reported.
TEST_F(CaldavProxy, TheAnonymousKeyAloneIsToldToSignIn)
{
    for (const QString &action : {u"fetch_events"_s, u"test"_s, u"test_stored"_s}) {
        const BackendReply reply = backend->post(u"/functions/v1/caldav-proxy"_s, QJsonObject {{u"action"_s, action}});
        EXPECT_EQ(reply.status, 401);
        // Compares the whole object, so an added "success" or "detail" would fail here as well.
        EXPECT_EQ(reply.object(), QJsonObject({{u"message"_s, u"conn_not_signed_in"_s}})) << reply.body.constData();
    }
}

// Answers every request on a plain socket with a redirect to the given address.
class Redirector : public QTcpServer {
public:
    // Takes the complete address, since the target's port is known only once the target listens.
    explicit Redirector(QByteArray location) : _location(std::move(location))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is the context object, so the handler is disconnected when the socket
                // goes.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces. What came so far is kept as a property of
                    // its socket, so connections do not mix, and the answer waits for the empty
                    // line that ends the headers.
                    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
                    socket->setProperty("received", received);
                    if (!received.contains("\r\n\r\n"))
                        return;
                    // No body and no reuse: the client knows at once that the answer is complete
                    // and has to open a new connection for the next request.
                    socket->write("HTTP/1.1 301 Moved Permanently\r\nLocation: " + _location
                        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // Closes only after the written bytes have gone out; abort() would drop them.
                    socket->disconnectFromHost();
                });
            }
        });
    }

private:
    QByteArray _location;
};

// A followed redirect takes the request to another address, so the tests look at the target's
// socket as well as at the reply: a connection there is the proof that the redirect was followed.
TEST(CaldavProxyOutbound, RedirectsAreFollowedOnlyToHttpsOnTheSameHost)
{
    // The target below never finishes a TLS handshake: the call ends at its deadline.
    LocalBackend backend(QJsonObject {{u"proxy.call_timeout_ms"_s, 1500}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    struct Case {
        const char *name;
        QByteArray scheme;
        QString host;
        bool followed;
    };
    const QList<Case> cases {
        {"plain http to another port", "http", u"127.0.0.1"_s, false},
        {"https to another port of the same host", "https", u"127.0.0.1"_s, true},
        {"https to another host", "https", u"127.0.0.2"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row, so a connection from the row before cannot count for this
        // one.
        QTcpServer target;
        ASSERT_TRUE(target.listen(QHostAddress(c.host), 0));
        Redirector redirector(
            c.scheme + "://" + c.host.toLatin1() + ':' + QByteArray::number(target.serverPort()) + "/");
        ASSERT_TRUE(redirector.listen(QHostAddress::LocalHost, 0));
        const BackendReply reply = backend.post(u"/functions/v1/caldav-proxy"_s,
            QJsonObject {{u"action"_s, u"test"_s},
                {u"serverUrl"_s, u"http://127.0.0.1:%1/dav/"_s.arg(redirector.serverPort())},
                {u"username"_s, u"alice"_s}, {u"password"_s, u"secret"_s}},
            user.accessToken);
        // False in the followed row too: its target accepts the connection but speaks no TLS.
        EXPECT_EQ(reply.object().value(u"success"_s), QJsonValue(false));
        // The connection may have come in during the call, so the queue is checked before waiting.
        // An expected one gets up to five seconds; where none should come, 200 ms are enough.
        const bool reached = target.hasPendingConnections() || target.waitForNewConnection(c.followed ? 5000 : 200);
        EXPECT_EQ(reached, c.followed);
        // A redirect that is not followed comes back as the answer itself, and its 301 is reported
        // like any other status outside 200 to 299.
        if (!c.followed) {
            EXPECT_EQ(reply.object().value(u"message"_s).toString(), u"conn_http_status"_s) << reply.body.constData();
            EXPECT_EQ(reply.object().value(u"detail"_s).toString(), u"301"_s);
        }
    }
}

// Without the budget and the equal answers, a user could save accounts with one port after another
// and learn from the fetches which of them are open.
TEST(CaldavProxyOutbound, FetchesToNewPortsCountAsTestsAndFailuresLookAlike)
{
    LocalBackend backend(QJsonObject {{u"proxy.tests_per_hour"_s, 3}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const QString workspaceId = backend.personalWorkspace(user);
    // An open port that hangs up at once, and ports where nothing listens.
    QTcpServer open;
    ASSERT_TRUE(open.listen(QHostAddress::LocalHost, 0));
    // Dropping the connection at once makes the open port fail too, so its answer can be compared
    // with that of a closed one.
    QObject::connect(&open, &QTcpServer::newConnection, &open, [&open] {
        while (QTcpSocket *socket = open.nextPendingConnection())
            socket->abort();
    });
    QList<quint16> ports {open.serverPort()};
    // Each listener gets a free port from the system and closes at the end of its round, which
    // leaves a port number where nothing listens.
    for (int i = 0; i < 4; ++i) {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        ports.append(closed.serverPort());
    }
    QStringList accounts;
    // One account per port. The host is the same in all of them, so only the port makes a server
    // count as new.
    for (quint16 port : ports)
        accounts.append(kirt::testing::addCalendarAccount(
            backend, user, workspaceId, u"http://127.0.0.1:%1/"_s.arg(port), u"alice"_s, u"secret"_s));
    const auto fetch = [&](const QString &account) {
        return backend
            .post(u"/functions/v1/caldav-proxy"_s,
                QJsonObject {{u"action"_s, u"fetch_events"_s}, {u"accountId"_s, account}, {u"startDate"_s, windowStart},
                    {u"endDate"_s, windowEnd}},
                user.accessToken)
            .object();
    };
    // The first new target uses one of the three charges; the loop below uses the other two.
    const QJsonObject first = fetch(accounts[0]);
    EXPECT_EQ(first.value(u"message"_s).toString(), u"conn_error"_s);
    for (int i = 1; i < 3; ++i) {
        const QJsonObject failed = fetch(accounts[i]);
        // A closed port answers exactly as the open one did.
        EXPECT_EQ(failed.value(u"message"_s), first.value(u"message"_s)) << i;
        // The detail has to match as well: a text such as "connection refused" would give the
        // closed port away.
        EXPECT_EQ(failed.value(u"detail"_s), first.value(u"detail"_s)) << i;
    }
    // The fourth and fifth ports are new and the budget is spent, so the fetch is refused with the
    // limit's code and not with a connection error.
    EXPECT_EQ(fetch(accounts[3]).value(u"message"_s).toString(), u"conn_test_rate_limited"_s);
    EXPECT_EQ(fetch(accounts[4]).value(u"message"_s).toString(), u"conn_test_rate_limited"_s);
    // Servers already reached stay reachable; tests are counted on their own budget, now spent.
    EXPECT_EQ(fetch(accounts[1]).value(u"message"_s).toString(), u"conn_error"_s);
    // This account's server was reached by the very first fetch. That spares later fetches the
    // charge, but a test is charged whichever server it asks.
    const BackendReply test = backend.post(u"/functions/v1/caldav-proxy"_s,
        QJsonObject {{u"action"_s, u"test_stored"_s}, {u"accountId"_s, accounts[0]}}, user.accessToken);
    EXPECT_EQ(test.object().value(u"message"_s).toString(), u"conn_test_rate_limited"_s);
}

// The reading of iCalendar texts on its own, for the shapes a server may send.
TEST(CalendarItems, ReadsServerExpandedInstancesDurationsAndTentativeAnswers)
{
    // What a server sends after expanding a series itself: no RRULE, one event per instance, and
    // the RECURRENCE-ID to tell them apart.
    const QByteArray expanded = calendar({},
        "BEGIN:VEVENT\nUID:series@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Planning\n"
        "RECURRENCE-ID:20300305T100000Z\nDTSTART:20300305T100000Z\nDURATION:PT30M\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:series@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Planning\n"
        "RECURRENCE-ID:20300306T100000Z\nDTSTART:20300306T100000Z\nDURATION:PT30M\nEND:VEVENT\n");
    // Two ways to be tentative: the user's own answer in ATTENDEE, here with capitals in the
    // address, and the STATUS of the event.
    const QByteArray invited = calendar({},
        "BEGIN:VEVENT\nUID:invite@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Invite\n"
        "DTSTART:20300307T120000Z\n"
        "ATTENDEE;PARTSTAT=TENTATIVE:mailto:Alice@Example.com\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:maybe@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Maybe\nSTATUS:TENTATIVE\n"
        "DTSTART;VALUE=DATE:20300308\nEND:VEVENT\n");
    const qint64 start = QDateTime(QDate(2030, 3, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2030, 3, 31), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // The third text is no calendar at all; it has to be skipped without losing the events of the
    // other two. The last argument is the address that is looked for among the attendees.
    const QList<CalendarItem> items
        = calendarItems({expanded, invited, "this is no calendar"}, start, end, u"alice@example.com"_s);

    // An ASSERT, because the at() calls below need all four items to exist.
    ASSERT_EQ(items.size(), 4);
    // Both instances carry the uid "series@test"; the instance's start is added so that the app
    // can keep them apart.
    EXPECT_EQ(items.at(0).uid, u"series@test_20300305T100000Z"_s);
    // PT30M is 30 times 60 seconds.
    EXPECT_EQ(items.at(0).endSecs - items.at(0).startSecs, 1800);
    EXPECT_EQ(items.at(1).uid, u"series@test_20300306T100000Z"_s);
    // No DTEND and no DURATION: a timed event ends when it starts, an all-day one lasts a day.
    EXPECT_EQ(items.at(2).uid, u"invite@test"_s);
    EXPECT_EQ(items.at(2).endSecs, items.at(2).startSecs);
    // The address passed in is in small letters and the attendee's is not, so this holds only if
    // case is ignored.
    EXPECT_TRUE(items.at(2).tentative);
    EXPECT_EQ(items.at(3).uid, u"maybe@test"_s);
    // The event is on 8 March; the end names the day after it.
    EXPECT_EQ(items.at(3).endDate, QDate(2030, 3, 9));
    EXPECT_TRUE(items.at(3).tentative);
}

// Covers both sources of a zone in one calendar: a made-up name that only the text explains, and a
// known name the text does not define.
TEST(CalendarItems, ZonesUnknownToTheSystemComeFromTheCalendarsOwnDefinition)
{
    // "Office Time" has the same offset before and after its only rule, three hours ahead of UTC
    // all year. Asia/Tokyo has no VTIMEZONE here, so its offset has to come from the system.
    const QByteArray custom = calendar(
        "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\n"
        "TZNAME:OT\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
        "BEGIN:VEVENT\nUID:office@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Office\n"
        "DTSTART;TZID=Office Time:20300305T090000\nDTEND;TZID=Office Time:20300305T100000\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:tokyo@test\nDTSTAMP:20300101T000000Z\nSUMMARY:Tokyo\n"
        "DTSTART;TZID=Asia/Tokyo:20300305T090000\nDTEND;TZID=Asia/Tokyo:20300305T100000\nEND:VEVENT\n");
    const qint64 start = QDateTime(QDate(2030, 3, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // 30 days of 86400 seconds reach to 31 March. The empty address stands for a user who is not
    // looked for among attendees.
    const QList<CalendarItem> items = calendarItems({custom}, start, start + 30 * 86400, {});
    ASSERT_EQ(items.size(), 2);
    // Comes first although it stands second in the text: both start at 09:00 local time, but nine
    // hours ahead gives 00:00 UTC and three hours ahead 06:00, and the items are ordered by the
    // real time.
    EXPECT_EQ(items.at(0).uid, u"tokyo@test"_s);
    EXPECT_EQ(items.at(0).toJson()[u"start_time"_s].toString(), u"2030-03-05T00:00:00Z"_s);
    EXPECT_EQ(items.at(1).uid, u"office@test"_s);
    EXPECT_EQ(items.at(1).toJson()[u"start_time"_s].toString(), u"2030-03-05T06:00:00Z"_s);
}

} // namespace
