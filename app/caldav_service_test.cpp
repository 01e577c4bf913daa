// The CalDAV service: its reading rules, and its calls through the local backend's calendar
// proxy to a real CalDAV server, with the direct fallback test.

#include "caldav_service.h"

#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "testing/backend_fixture.h"
#include "testing/caldav_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/time_zone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::CaldavConnectionTestResult;
using kirt::CaldavEventItem;
using kirt::CaldavService;
using kirt::testing::BackendUser;
using kirt::testing::CaldavServer;
using kirt::testing::LocalBackend;
using kirt::testing::runTask;

namespace {

// Checks the calendar service at two levels: its static reading and cleaning rules on literal
// values, and its fetches and connection tests against running servers. The server tests share one
// CalDAV server, one backend and one account for the whole suite, while each test signs in afresh
// and leaves the service's direct-test settings at their defaults. Reason codes show which path
// answered: a wrong password is a 401 code through the proxy, but the general failure code from
// the direct test.
const QDateTime fallback(QDate(2000, 1, 1), QTime(12, 0));

// Runs the same texts under two zones on either side of UTC, since a rule that mixed up UTC and
// local time could pass in one zone by chance.
TEST(CaldavDateRule, ReadsBasicFormsIsoTextAndFallsBack)
{
    struct Case {
        QJsonValue value;
        QDateTime expected;
    };
    // Built under each zone, so that "local" means that zone.
    const auto casesHere = []() -> QList<Case> {
        // With the Z, 09:30 is UTC and becomes 10:30 in Berlin or 01:30 in Los Angeles; without
        // it, 09:30 stays the wall time in both. The offset +05:00 makes 09:30 into 04:30 UTC. The
        // last text has the right shape but month 13, day 45 and hour 25, so it must give the
        // fallback and not a rolled-over date.
        return {
        {u"20240115T093000Z"_s, QDateTime(QDate(2024, 1, 15), QTime(9, 30), QTimeZone::utc()).toLocalTime()},
        {u" 20240115T093000 "_s, QDateTime(QDate(2024, 1, 15), QTime(9, 30))},
        {u"20240115"_s, QDate(2024, 1, 15).startOfDay()},
        {u"2024-01-15T09:30:00+05:00"_s, QDateTime(QDate(2024, 1, 15), QTime(4, 30), QTimeZone::utc()).toLocalTime()},
        {u"not a date"_s, fallback},
        {u"   "_s, fallback},
        {QJsonValue(), fallback},
        {u"20241345T250000Z"_s, fallback},
        };
    };
    for (const QByteArray zone : {"Europe/Berlin", "America/Los_Angeles"}) {
        kirt::testing::ScopedTimeZone scoped(zone);
        for (const Case &c : casesHere()) {
            SCOPED_TRACE(zone.toStdString() + " " + c.value.toString().toStdString());
            const QDateTime read = CaldavService::_parseDateTime(c.value, fallback);
            EXPECT_EQ(read, c.expected);
            EXPECT_EQ(read.toLocalTime().time(), c.expected.toLocalTime().time());
        }
    }
}

// An item's missing fields are filled from the call's arguments: the uid from the microsecond
// count, the times from the window's two ends.
TEST(CaldavReplyReading, ItemsTakeDefaultsAndTheTentativeRule)
{
    const QDateTime start(QDate(2030, 1, 1), QTime(0, 0));
    const QDateTime end(QDate(2030, 3, 1), QTime(0, 0));
    const CaldavEventItem bare = CaldavService::_eventFrom({}, start, end, 1234567);
    EXPECT_EQ(bare.uid, u"evt-1234567"_s);
    EXPECT_EQ(bare.title, u"Kalendertermin"_s);
    EXPECT_EQ(bare.startTime, start);
    EXPECT_EQ(bare.endTime, end);
    EXPECT_FALSE(bare.description);
    EXPECT_FALSE(bare.isAllDay);
    EXPECT_FALSE(bare.isTentative);

    struct Case {
        QJsonObject item;
        bool tentative;
    };
    // A real boolean in is_tentative decides alone, even against a TENTATIVE status. The text
    // "true" is no boolean: it is passed over, and partstat or status decides, without regard to
    // case.
    const QList<Case> cases {
        {{{u"is_tentative"_s, true}}, true},
        {{{u"is_tentative"_s, false}, {u"status"_s, u"TENTATIVE"_s}}, false},
        {{{u"is_tentative"_s, u"true"_s}}, false},
        {{{u"is_tentative"_s, u"true"_s}, {u"partstat"_s, u"tentative"_s}}, true},
        {{{u"status"_s, u"Tentative"_s}}, true},
        {{{u"status"_s, u"CONFIRMED"_s}}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CaldavService::_parseTentative(c.item), c.tentative) << QJsonDocument(c.item).toJson().constData();

    // Unlike a missing field, a field of the wrong type throws, so a malformed reply is not
    // mistaken for an event with defaults.
    EXPECT_THROW(CaldavService::_eventFrom({{u"title"_s, 5}}, start, end, 1), std::exception);
    EXPECT_THROW(CaldavService::_eventFrom({{u"is_all_day"_s, u"yes"_s}}, start, end, 1), std::exception);

    const auto ok = CaldavService::_testResultFrom(QJsonObject {{u"success"_s, true}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->message, u"conn_ok"_s);
    // Only a boolean true counts as success, so the text "true" is a failure. With no message in
    // the reply, the outcome picks the key: conn_ok or conn_error.
    const auto failed = CaldavService::_testResultFrom(QJsonObject {{u"success"_s, u"true"_s}});
    EXPECT_FALSE(failed->success);
    EXPECT_EQ(failed->message, u"conn_error"_s);
    // A reply that is no object gives no result at all, which is different from a failed result
    // and from the throw for a bad detail.
    EXPECT_FALSE(CaldavService::_testResultFrom(QJsonArray {}));
    EXPECT_THROW(CaldavService::_testResultFrom(QJsonObject {{u"detail"_s, 3}}), std::exception);
}

// Whatever scheme was typed, the result is https with the path and a trailing slash kept. An empty
// text gives the bare scheme, so the result is never empty and can't serve as a check for a
// missing address.
TEST(CaldavFormCleaning, AddressesBecomeHttpsAndPasswordsLoseTheirSpaces)
{
    const QList<std::pair<QString, QString>> urls {
        {u"webcal://cal.example.org/a/b"_s, u"https://cal.example.org/a/b"_s},
        {u"webcals://cal.example.org/"_s, u"https://cal.example.org/"_s},
        {u" http://cal.example.org "_s, u"https://cal.example.org"_s},
        {u"https://cal.example.org/dav"_s, u"https://cal.example.org/dav"_s},
        {u"cal.example.org/dav"_s, u"https://cal.example.org/dav"_s},
        {u""_s, u"https://"_s},
    };
    for (const auto &[typed, cleaned] : urls)
        EXPECT_EQ(CaldavService::_cleanUrl(typed), cleaned);
    EXPECT_EQ(CaldavService::_cleanPassword(u" abcd efgh ijkl "_s), u"abcdefghijkl"_s);
    // Four spaces clean to an empty password, so the test must end at the credentials check; no
    // server or sign-in exists here to answer it.
    EXPECT_EQ(runTask(CaldavService::testConnectionDetailed(u"https://cal.example.org"_s, u"me"_s, u"    "_s)).message,
        u"conn_missing_credentials"_s);
}

QByteArray icsDate(const QDate &date)
{
    return date.toString(u"yyyyMMdd"_s).toLatin1();
}

// Events around today: a daily series of three with the second moved and the third
// cancelled, an all-day event and an evening event in New York.
struct Calendar {
    // Five days ahead keeps the three days of the series well inside the fetch window of 30 days
    // back to 60 days ahead.
    QDate day = QDate::currentDate().addDays(5);

    QByteArray series() const { return kirt::testing::dailySeriesIcs(day); }
    QByteArray allDay() const { return kirt::testing::allDayIcs(day); }
    // 20:00 in New York is already the next day in UTC, so this event shows whether a day is taken
    // from the right zone.
    QByteArray newYork() const
    {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kirt tests//EN\r\n"
               "BEGIN:VEVENT\r\nUID:evening@test\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Evening call\r\n"
               "DTSTART;TZID=America/New_York:"
            + icsDate(day) + "T200000\r\nDTEND;TZID=America/New_York:" + icsDate(day)
            + "T210000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
};

// Keeps the costly servers for the whole suite and renews the client for each test, so that a test
// may shut the client down without harming the next one.
class CaldavThroughProxy : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        caldav = new CaldavServer();
        ASSERT_TRUE(caldav->start());
        ASSERT_TRUE(caldav->createCalendar(u"home"_s));
        const Calendar events;
        ASSERT_TRUE(caldav->put(u"home"_s, u"daily.ics"_s, events.series()));
        ASSERT_TRUE(caldav->put(u"home"_s, u"day-off.ics"_s, events.allDay()));
        ASSERT_TRUE(caldav->put(u"home"_s, u"evening.ics"_s, events.newYork()));
        // The backend is created after the CalDAV server has started because it is configured with
        // that server's certificate file, which the proxy needs for the https connection.
        backend = new LocalBackend(QJsonObject {{u"proxy.extra_ca_file"_s, caldav->certificateFile()}});
        ASSERT_TRUE(backend->start());
        user = backend->createUser();
        workspace = backend->personalWorkspace(user);
        // The account holds the server's base address, not the calendar's own, so the fetch also
        // covers finding the calendar from there.
        account = kirt::testing::addCalendarAccount(
            *backend, user, workspace, caldav->baseUrl(), caldav->user(), caldav->password());
        ASSERT_FALSE(account.isEmpty());
    }
    static void TearDownTestSuite()
    {
        // Deletes in reverse order of creation. If the setup stopped early, a pointer may still be
        // null, which delete accepts.
        delete backend;
        delete caldav;
        backend = nullptr;
        caldav = nullptr;
    }

    void SetUp() override
    {
        // Clears any client left in the process-wide service before a new one is initialized with
        // this test's secret store.
        kirt::SupabaseService::shutdown();
        runTask(kirt::SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        runTask(kirt::SupabaseService::requireClient().signInWithPassword(user.email, user.password));
        // The direct test's certificates and timeout are static in the service, so they outlast a
        // test; TearDown puts both back.
        CaldavService::setDirectTestCertificates(QSslCertificate::fromPath(caldav->certificateFile()));
    }
    void TearDown() override
    {
        // Runs while secrets still exists, since the client holds a pointer to it. It may be the
        // second shutdown in a test that has already closed the client.
        kirt::SupabaseService::shutdown();
        CaldavService::setDirectTestCertificates({});
        CaldavService::setDirectTestTimeout(std::chrono::milliseconds(15000));
    }

    // Must be declared before secrets, whose initializer takes a path from it; members are also
    // destroyed in reverse, so the folder goes last.
    QTemporaryDir dir;
    kirt::SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), kirt::SecretStore::Mode::FileOnly};
    static inline CaldavServer *caldav = nullptr;
    static inline LocalBackend *backend = nullptr;
    static inline BackendUser user;
    static inline QString workspace;
    static inline QString account;
};

TEST_F(CaldavThroughProxy, EventsLandOnTheirLocalDaysInEveryZone)
{
    const QDate day = Calendar().day;
    for (const QByteArray zone : {"Europe/Berlin", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone.toStdString());
        kirt::testing::ScopedTimeZone scoped(zone);
        const QList<CaldavEventItem> events = runTask(CaldavService::fetchEvents(account));
        // One text per event joins uid and local start, so a single comparison checks the number,
        // the order, the ids and the times.
        QStringList seen;
        for (const CaldavEventItem &event : events)
            seen.append(event.uid + u' ' + event.startTime.toString(Qt::ISODate));

        const QTimeZone berlin("Europe/Berlin");
        const QDateTime first(day, QTime(9, 0), berlin);
        const QDateTime moved(day.addDays(1), QTime(15, 0), berlin);
        // An occurrence's uid is the series uid plus its planned start in UTC: 09:00 in Berlin on
        // 15 January 2024 would give "daily@test_20240115T080000Z".
        const auto uidAt = [](const QDateTime &time) -> QString {
            return u"daily@test_"_s + time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
        };
        const QDateTime evening(day, QTime(20, 0), QTimeZone("America/New_York"));
        // The moved occurrence keeps the uid of its planned 09:00 slot but starts at 15:00, and
        // the cancelled third one is absent. In Los Angeles 09:00 Berlin time is usually local
        // midnight, the same instant as the all-day event, which is still expected first.
        EXPECT_EQ(seen,
            QStringList({
                u"day-off@test "_s + day.startOfDay().toString(Qt::ISODate),
                uidAt(first) + u' ' + first.toLocalTime().toString(Qt::ISODate),
                u"evening@test "_s + evening.toLocalTime().toString(Qt::ISODate),
                uidAt(first.addDays(1)) + u' ' + moved.toLocalTime().toString(Qt::ISODate),
            }));
        // Stops the test here on a wrong count, since the at() calls below need four entries.
        ASSERT_EQ(events.size(), 4);
        EXPECT_TRUE(events.at(0).isAllDay);
        EXPECT_EQ(events.at(0).startTime.date(), day);
        // The end of an all-day event is exclusive: a one-day event ends at the start of the
        // following day.
        EXPECT_EQ(events.at(0).endTime.date(), day.addDays(1));
        // New York's evening is the next morning in Berlin and the same afternoon on the west coast.
        EXPECT_EQ(events.at(2).startTime.date(), zone == "Europe/Berlin" ? day.addDays(1) : day);
        EXPECT_EQ(events.at(3).title, u"Daily (moved)"_s);
    }
}

TEST_F(CaldavThroughProxy, TestsGoThroughTheProxyWithTheirCodes)
{
    // The address is typed with http although the server speaks https, and the user and password
    // carry extra spaces, so the test succeeds only if all three are cleaned on the way.
    const QString typedAddress = u"http://localhost:%1"_s.arg(caldav->port());
    CaldavConnectionTestResult typed
        = runTask(CaldavService::testConnectionDetailed(typedAddress, u" alice "_s, u" calendar -pass-4f9c "_s));
    EXPECT_TRUE(typed.success) << typed.message.toStdString() << " " << typed.detail.value_or(QString()).toStdString();
    EXPECT_EQ(typed.message, u"conn_ok"_s);

    // The specific 401 code proves that the proxy answered; the direct fallback would report
    // conn_failed_caldav for the same password.
    const CaldavConnectionTestResult wrong
        = runTask(CaldavService::testConnectionDetailed(typedAddress, u"alice"_s, u"wrong"_s));
    EXPECT_FALSE(wrong.success);
    EXPECT_EQ(wrong.message, u"conn_auth_failed_401"_s);

    EXPECT_EQ(runTask(CaldavService::testStoredConnection(account)).message, u"conn_ok"_s);
    EXPECT_EQ(runTask(CaldavService::testStoredConnection(u"cal-unknown"_s)).message,
        u"conn_calendar_account_not_found"_s);
}

TEST_F(CaldavThroughProxy, WithoutTheProxyTheTestAsksTheServerDirectlyAndFetchesGiveNothing)
{
    kirt::SupabaseService::shutdown(); // no backend client: every proxy call fails
    EXPECT_TRUE(runTask(CaldavService::fetchEvents(account)).isEmpty());
    // A stored account has no direct fallback: its password is kept by the backend, so without the
    // proxy there is nothing to log in with.
    EXPECT_EQ(runTask(CaldavService::testStoredConnection(account)).message, u"conn_failed_caldav"_s);

    // Typed settings include the password, so the service can ask the server itself. This works
    // because SetUp added the server's certificate.
    EXPECT_EQ(runTask(CaldavService::testConnectionDetailed(caldav->baseUrl(), caldav->user(), caldav->password()))
                  .message,
        u"conn_ok"_s);
    EXPECT_EQ(runTask(CaldavService::testConnectionDetailed(caldav->baseUrl(), caldav->user(), u"wrong"_s)).message,
        u"conn_failed_caldav"_s);

    // Accepts connections on a free port but never answers the TLS handshake, so only the timeout
    // can end the test. The result is conn_error, not conn_failed_caldav, because no answer came.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    CaldavService::setDirectTestTimeout(std::chrono::milliseconds(300));
    EXPECT_EQ(runTask(CaldavService::testConnectionDetailed(
                  u"https://127.0.0.1:%1/"_s.arg(silent.serverPort()), u"alice"_s, u"secret"_s))
                  .message,
        u"conn_error"_s);
}

} // namespace
