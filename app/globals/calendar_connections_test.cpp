// The calendar controller's Google and Microsoft 365 side, the sync of all calendars and the
// series rules, against the local backend and its stand-in providers.

#include "globals/calendar_controller.h"

#include "app_translations.h"
#include "functions/calendar_name.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_calendar_store.h"
#include "integrations/supabase_mail_store.h"
#include "integrations/supabase_service.h"
#include "models/calendar_series_rule.h"
#include "models/google_calendar_info.h"
#include "testing/backend_fixture.h"
#include "testing/opened_urls.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;
using kirt::testing::runTask;

namespace {

// A negative value gives a time in the past, and fractions count: 0.5 adds 1800 seconds. The
// result is UTC text with milliseconds, the form in which the rows below carry their timestamps.
QString inHours(double hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(hours * 3600)).toString(Qt::ISODateWithMs);
}

// The fixed false asks for the English text. It matches the isGerman callback in SetUp, so the
// expected texts and the controller's own are in the same language.
QString en(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, false, params);
}

TEST(CalendarNameOrNull, TrimsCutsAtEightyAndDropsBlankNames)
{
    // Trimmed at both ends this is 78 a, two spaces and 20 b, exactly 100 characters. The first 80
    // of those end in the two spaces, so the result must be trimmed after the cut as well to leave
    // 78 a.
    const QString long100 = u"  "_s + QString(78, u'a') + u"  "_s + QString(20, u'b');
    EXPECT_EQ(calendarNameOrNull(long100), QString(78, u'a'));
    EXPECT_EQ(calendarNameOrNull(QString(100, u'x')), QString(80, u'x'));
    EXPECT_EQ(calendarNameOrNull(u"  Team  "_s), u"Team"_s);
    EXPECT_EQ(calendarNameOrNull(u"   "_s), std::nullopt);
    // A null string counts as blank too: both give no name rather than an empty one.
    EXPECT_EQ(calendarNameOrNull(QString()), std::nullopt);
}

// One reply with what both readers must make of it. An empty googleError or m365Address means that
// the reply holds none. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct ReplyCase {
    const char *name;
    const char *reply;
    QString googleError;
    QString m365Address;
};

class ConnectionReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ConnectionReplies, AreReadWithoutThrowing)
{
    // A JSON document holds an array or an object at its top, so a bare null or a bare text could
    // not be parsed alone. Wrapped in brackets, each reply becomes the first element of an array.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + GetParam().reply + "]");
    const QJsonValue reply = document.array().first();
    // Both readers get the same reply, so each case also checks that the Google reader ignores a
    // Microsoft 365 answer and the other way round.
    EXPECT_EQ(CalendarController::googleSyncError(reply), GetParam().googleError);
    EXPECT_EQ(CalendarController::m365AuthorizeUrl(reply), GetParam().m365Address);
}

// The cases fix the order of choice: a status of "ok" wins over an error text beside it, an error
// without text is told as "error", and authorize_url comes before url. A results entry that is the
// plain text "error" is not taken for a status.
INSTANTIATE_TEST_SUITE_P(CalendarController, ConnectionReplies,
    ::testing::Values(ReplyCase {"null", "null", {}, {}},
        ReplyCase {"bareText", R"("https://login.test/a")", {}, u"https://login.test/a"_s},
        ReplyCase {"emptyResults", R"({"results": []})", {}, {}},
        ReplyCase {"firstNotAnObject", R"({"results": ["error"]})", {}, {}},
        ReplyCase {"ok", R"({"results": [{"status": "ok", "error": "x"}]})", {}, {}},
        ReplyCase {"errorWithoutText", R"({"results": [{"status": "error"}]})", u"error"_s, {}},
        ReplyCase {"errorText", R"({"results": [{"status": "error", "error": "boom"}, {"status": "ok"}]})",
            u"boom"_s, {}},
        ReplyCase {"authorizeFirst", R"({"authorize_url": "https://a.test", "url": "https://b.test"})", {},
            u"https://a.test"_s},
        ReplyCase {"urlOnly", R"({"url": "https://b.test"})", {}, u"https://b.test"_s},
        ReplyCase {"notConfigured", R"({"error": "not_configured"})", {}, {}}),
    [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST(GoogleCalendarInfo, ReadsTheListedFieldsWithTheirDefaults)
{
    EXPECT_EQ(GoogleCalendarInfo::fromMap(QJsonObject {{u"id"_s, u"a@b"_s}, {u"name"_s, u"Team"_s},
                  {u"color"_s, u"#123456"_s}, {u"primary"_s, true}}),
        (GoogleCalendarInfo {u"a@b"_s, u"Team"_s, u"#123456"_s, true}));
    // Wrong types do not fail the read: the number 7 becomes the id "7", a colour that is not text
    // becomes no colour, a missing name is empty, and the text "true" does not count as true.
    EXPECT_EQ(GoogleCalendarInfo::fromMap(QJsonObject {{u"id"_s, 7}, {u"color"_s, 3}, {u"primary"_s, u"true"_s}}),
        (GoogleCalendarInfo {u"7"_s, QString(), std::nullopt, false}));
}

// Runs a real controller against a local backend that all tests of the suite share, with a new
// user for each test. The controller works on the state objects held here, and its callbacks write
// to plain members such as lastError, snackBars and nodeReloads. A test prepares rows or provider
// answers, awaits a controller call, then compares the state, the stored rows and what the
// callbacks recorded.
class CalendarConnectionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        backend = new LocalBackend();
        ASSERT_TRUE(backend->start());
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    void SetUp() override
    {
        user = backend->createUser();
        workspace = backend->personalWorkspace(user);
        // The service is a single instance for the whole process, so whatever client is left from
        // before must go before this test's user signs in.
        SupabaseService::shutdown();
        runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));
        // Connected after the sign-in, so the list starts without it. Entries read like "GET
        // /rest/v1/m365_connections". requestsOwner is the context object: the connection ends
        // with it, and the lambda cannot run on a fixture that is gone.
        QObject::connect(&SupabaseService::requireClient(), &BackendClient::requestSent, &requestsOwner,
            [this](const HttpRequest &request) { requests.append(QString::fromLatin1(request.method) + u' ' + request.path); });
        StateCallbacks callbacks;
        callbacks.notify = [this] { ++notifications; };
        // A report without a key is recorded in reported but leaves lastError as it was, so a test
        // that checks lastError sees the latest key or text that was set.
        callbacks.reportError = [this](const QString &where, const std::exception_ptr &, const std::optional<QString> &key) {
            reported.append(where + (key ? u" " + *key : QString()));
            if (key)
                lastError = key;
        };
        callbacks.setLastError = [this](const std::optional<QString> &key) { lastError = key; };
        callbacks.isGerman = [] { return false; };
        // Only the id the controller sees goes empty when signedOut is set; the backend client
        // keeps its session.
        callbacks.currentUserId = [this] { return signedOut ? QString() : user.id; };
        callbacks.activeWorkspaceId = [this] { return activeWorkspace; };
        callbacks.successColor = [] { return QColor(u"#00aa00"_s); };
        callbacks.dangerColor = [] { return QColor(u"#aa0000"_s); };
        CalendarController::Services services;
        services.reloadNodes = [this]() -> QCoro::Task<void> { return countNodeReload(); };
        // The background colour is the only sign of success or failure here, so it is turned into
        // a prefix that the tests can compare together with the text.
        services.showSnackBar = [this](const QString &text, const QColor &background) {
            snackBars.append((background == QColor(u"#00aa00"_s) ? u"ok: "_s : u"failed: "_s) + text);
        };
        services.connectStarted = [this](const QString &provider, const QUrl &url) {
            started.append(provider + u' ' + url.toString());
        };
        controller = std::make_unique<CalendarController>(
            calendarStore, mailStore, calendar, google, mail, links, callbacks, CalendarController::MailSync {}, services);
        // The callbacks read the members when they are called, not when they are made. That is why
        // the workspace can be set after the controller exists, and why a test can clear it
        // midway.
        activeWorkspace = workspace;
        g1 = u"g1-"_s + user.id;
    }
    void TearDown() override
    {
        // The controller goes first, while the service and the state it was given are still there.
        controller.reset();
        // The backend outlives the test, and a failed assertion can leave a test before it lifts
        // its own refusal. Without this line the next test would inherit the refused requests.
        backend->failRequestsContaining({});
        SupabaseService::shutdown();
    }

    // The coroutine is a member function and the lambda in SetUp merely returns its task. The
    // suspended frame therefore depends on the fixture, not on the lifetime of a lambda object.
    QCoro::Task<void> countNodeReload()
    {
        ++nodeReloads;
        co_return;
    }

    // The keys are table names and the values are arrays of rows, so one call can fill a
    // connection and its events. A failed assertion in this helper ends the helper only; the
    // calling test goes on.
    void connections(const QJsonObject &rows)
    {
        const auto reply = backend->post(u"/_test/calendar_connections"_s, rows);
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
    }
    void provider(const QJsonObject &answer)
    {
        ASSERT_EQ(backend->post(u"/_test/calendar_provider"_s, answer).status, 200);
    }
    // The address is built from the id because a connection without a name shows its address as
    // the calendar name.
    QJsonObject googleRow(const QString &id, const QString &createdAt = inHours(-1))
    {
        return {{u"id"_s, id}, {u"user_id"_s, user.id}, {u"account_email"_s, QString(id + u"@gmail.test"_s)},
            {u"created_at"_s, createdAt}};
    }
    // The id is fixed per user, so a second row for the same user needs the first one deleted. The
    // sync time lies two hours back, which makes a sync run during the test count as newer.
    QJsonObject m365Row(const QJsonValue &lastSyncAt = inHours(-2))
    {
        return {{u"id"_s, QString(u"m365-"_s + user.id)}, {u"user_id"_s, user.id}, {u"account_email"_s, u"a@corp.test"_s},
            {u"scope_granted"_s, u"Calendars.Read Mail.Read"_s}, {u"last_sync_at"_s, lastSyncAt}};
    }
    // Makes a one-hour meeting of a recurring series. The default source_uid "series-1" is what
    // ties it to the rule in the series test.
    QJsonObject event(const QString &id, const QString &source, const QString &graphId, double startsInHours,
        const QString &sourceUid = u"series-1"_s)
    {
        // Ids are unique per user: the tests share one backend.
        return {{u"id"_s, QString(id + u'-' + user.id)}, {u"user_id"_s, user.id}, {u"source"_s, source}, {u"source_uid"_s, sourceUid},
            {u"starts_at"_s, inHours(startsInHours)}, {u"ends_at"_s, inHours(startsInHours + 1)},
            {u"is_recurring"_s, true}, {u"subject"_s, u"Weekly sync"_s}, {u"graph_event_id"_s, graphId}};
    }
    // Reads the stored rows directly, past the controller's state, to prove that a change was
    // really saved. The queries do not filter by user, so the counts rely on the access token
    // limiting the rows to the user's own.
    QJsonArray rowsOf(const QString &path) { return backend->get(u"/rest/v1/"_s + path, user.accessToken).array(); }
    // Hands over the list and empties it. Calling it without using the result marks the point from
    // which a test checks that nothing is sent.
    QStringList takeRequests()
    {
        QStringList taken = requests;
        requests.clear();
        return taken;
    }

    static inline LocalBackend *backend = nullptr;
    BackendUser user;
    QString workspace;
    QString g1;
    std::optional<QString> activeWorkspace;
    bool signedOut = false;
    // Must stay above secrets: members are built in order of declaration and secrets takes its
    // path from dir. Destruction runs backwards, so the folder outlives the store that uses it.
    QTemporaryDir dir;
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    SupabaseCalendarStore calendarStore;
    SupabaseMailStore mailStore;
    CalendarState calendar;
    GoogleCalendars google;
    MailState mail;
    // The three lambdas look at the fixture when called, since user and workspace are still empty
    // when this member is built. The first finds an account's workspace among the loaded accounts
    // and gives none for an account that is not loaded.
    WorkspaceAccountLinks links {{[this](const QString &, const QString &accountId) -> std::optional<QString> {
                                      for (const CalendarAccount &account : calendar.accounts) {
                                          if (account.id == accountId)
                                              return account.workspaceId;
                                      }
                                      return std::nullopt;
                                  },
        [this] { return user.id; }, [this] { return QStringList {workspace}; }}};
    // Declared after the stores and states, so it is also destroyed before them if TearDown has
    // not already done so.
    std::unique_ptr<CalendarController> controller;
    QObject requestsOwner;
    QStringList requests;
    int notifications = 0;
    int nodeReloads = 0;
    QStringList reported;
    std::optional<QString> lastError;
    QStringList snackBars;
    QStringList started;
};

TEST_F(CalendarConnectionsTest, AGoogleSyncShowsWhatTheProviderAnswered)
{
    connections({{u"google_connections"_s, QJsonArray {googleRow(g1)}}});
    runTask(controller->loadGoogleData());
    ASSERT_EQ(google.connections.size(), 1);

    struct Step {
        QJsonValue syncError; // null: the provider is out of reach
        QString shown;
    };
    // The null step has to be first: it depends on the provider having no answer yet, and later
    // answers stay in place. The last step's QString() is an empty text, not a JSON null, so it
    // still sets an answer, one without an error.
    const QList<Step> steps {
        {QJsonValue(), u"failed: "_s + en(u"app_state_google_sync_failed"_s, {{u"detail"_s, u"provider_unreachable"_s}})},
        {u"invalid_grant: reauth_required"_s, u"failed: "_s + en(u"app_state_google_reauth"_s)},
        {QString(), u"ok: "_s + en(u"app_state_google_calendar_synced"_s)},
    };
    for (const Step &step : steps) {
        if (!step.syncError.isNull()) {
            provider({{u"source"_s, u"google"_s}, {u"connection_id"_s, g1}, {u"sync_error"_s, step.syncError},
                {u"events"_s, QJsonArray {event(u"ge1"_s, u"google"_s, u"primary:1"_s, 30)}}});
        }
        snackBars.clear();
        runTask(controller->requestGoogleSync(g1));
        EXPECT_EQ(snackBars, QStringList {step.shown});
        // The busy mark must be gone after a failed sync too, not just after a good one.
        EXPECT_FALSE(controller->isGoogleSyncing(g1));
    }
    // The event came with two answers, the refused one and the good one, under the same id, and
    // still appears once.
    ASSERT_EQ(google.eventsOf(g1).size(), 1);
    EXPECT_EQ(google.eventsOf(g1).first().id, QString(u"ge1-"_s + user.id));
    // The good sync also clears the error that the step before left on the connection.
    EXPECT_EQ(google.byId(g1)->lastSyncError, std::nullopt);
    EXPECT_FALSE(reported.contains(u"invoking google-sync"_s));
}

TEST_F(CalendarConnectionsTest, SettingsOfAGoogleConnectionAreSavedOrPutBack)
{
    connections({{u"google_connections"_s, QJsonArray {googleRow(g1)}}});
    runTask(controller->loadGoogleData());

    // A name of 100 characters keeps its first 80, trimmed; one of spaces is no name.
    const QString hundred = QString(79, u'n') + u' ' + QString(20, u'z');
    // 79 n, a space and 20 z make the 100 characters. The cut keeps the n and the space, and the
    // trim after it drops the space, so 79 characters are stored.
    runTask(controller->setGoogleDetails(g1, hundred, u"#336699"_s));
    EXPECT_EQ(google.byId(g1)->name, QString(79, u'n'));
    // The state alone could show a value that was never saved, so the stored row is compared as
    // well.
    QJsonObject row = rowsOf(u"google_connections?select=*"_s).first().toObject();
    EXPECT_EQ(row[u"name"_s], QString(79, u'n'));
    EXPECT_EQ(row[u"color"_s], u"#336699"_s);
    runTask(controller->setGoogleDetails(g1, u"   "_s, u"#336699"_s));
    EXPECT_EQ(google.byId(g1)->name, std::nullopt);
    EXPECT_EQ(google.byId(g1)->calendarName(), QString(g1 + u"@gmail.test"_s));
    EXPECT_TRUE(rowsOf(u"google_connections?select=*"_s).first()[u"name"_s].isNull());

    // An empty choice of calendars is never stored and sends nothing.
    takeRequests();
    runTask(controller->setGoogleCalendars(g1, {}));
    EXPECT_TRUE(takeRequests().isEmpty());

    // A refused save puts the old values back and says so.
    backend->failRequestsContaining({g1});
    // The refusal matches requests that contain this connection's id.
    runTask(controller->setGoogleAvailability(g1, false));
    // The value was true after loading. The state must return to it once the save for false is
    // refused.
    EXPECT_TRUE(google.byId(g1)->useForAvailability);
    EXPECT_EQ(lastError, u"app_state_error_google_save"_s);
    runTask(controller->setGoogleDetails(g1, u"Team"_s, u"#000000"_s));
    // No name is the value left by the save of spaces above, so this is the old state and not
    // "Team".
    EXPECT_EQ(google.byId(g1)->name, std::nullopt);
    EXPECT_EQ(lastError, u"app_state_error_calendar_details"_s);
    backend->failRequestsContaining({});

    EXPECT_TRUE(runTask(controller->disconnectGoogle(g1)));
    EXPECT_TRUE(google.connections.isEmpty());
    EXPECT_TRUE(rowsOf(u"google_connections?select=id"_s).isEmpty());
}

// The poll looks at the connection at once and then every 1200 ms. A newer sync time or an error
// ends it at the first look; without either it gives up after six and still shows the good
// message.
TEST_F(CalendarConnectionsTest, TheMicrosoft365PollStopsAtANewerSyncOrAfterSixLooks)
{
    connections({{u"m365_connections"_s, QJsonArray {m365Row()}}});
    runTask(controller->loadM365Data());
    ASSERT_TRUE(calendar.m365Connection);
    // Taken as a copy, because later loads replace calendar.m365Connection.
    const QString id = calendar.m365Connection->id;

    struct Case {
        const char *name;
        QJsonObject answer; // empty: the provider is out of reach
        int looks;
        QString shown;
    };
    const QList<Case> cases {
        {"newer sync", {{u"sync_error"_s, QString()}}, 1, u"ok: "_s + en(u"app_state_microsoft_365_calendar_synced"_s)},
        {"unreachable", {}, 1,
            u"failed: "_s
                + en(u"app_state_microsoft_365_sync_failed"_s, {{u"sync_error"_s, u"provider_unreachable"_s}})},
        {"no news", {{u"pending"_s, true}}, 6, u"ok: "_s + en(u"app_state_microsoft_365_calendar_synced"_s)},
    };
    for (const Case &c : cases) {
        // Each case starts from a connection without an error and with an old sync time.
        backend->failRequestsContaining({});
        QJsonObject answer = c.answer.isEmpty() ? QJsonObject {{u"sync_error"_s, u"provider_unreachable"_s}} : c.answer;
        answer.insert(u"source"_s, u"m365"_s);
        answer.insert(u"connection_id"_s, id);
        provider(answer);
        if (c.answer.value(u"pending"_s).toBool()) {
            // The earlier error would stop the poll at once: a fresh connection row.
            ASSERT_EQ(backend->del(u"/rest/v1/m365_connections?id=eq."_s + id, user.accessToken).status, 204);
            connections({{u"m365_connections"_s, QJsonArray {m365Row()}}});
            // Given again because the row was deleted and inserted after the first call.
            provider(answer);
            // Brings the fresh row into the state. Otherwise the poll would start from the
            // connection that still carries the earlier case's error.
            runTask(controller->loadM365Data());
        }
        snackBars.clear();
        // This clock moves only through advance(), so the times of the looks can be compared to
        // the millisecond. Each case gets its own.
        kirt::testing::TestClock clock(QDateTime::currentDateTime());
        QList<qint64> lookedAt;
        // Declared after the clock and the list that the lambda refers to, so it is destroyed
        // first and the connection never outlives them.
        QObject listener;
        QObject::connect(&SupabaseService::requireClient(), &BackendClient::requestSent, &listener,
            [&](const HttpRequest &request) {
                // Only reads of the connection count as looks; the request that starts the sync
                // does not.
                if (request.method == "GET" && request.path == u"/rest/v1/m365_connections")
                    lookedAt.append(clock.now().toMSecsSinceEpoch());
            });
        const qint64 start = clock.now().toMSecsSinceEpoch();
        QEventLoop loop;
        kirt::testing::detail::Outcome<void> outcome;
        // Starts the call without waiting for its end, so that the loop below can move the clock
        // in between. outcome.done tells when it has finished, and running keeps the task until
        // then.
        auto running = kirt::testing::detail::settle(controller->requestM365SyncManual(), &outcome, &loop);
        while (!outcome.done) {
            // Only the poll's own wait is moved over; a request's time-out is not.
            const std::optional<std::chrono::milliseconds> next = clock.timeToNextTimer();
            // A timer due in 1200 ms or less is jumped over by exactly its remaining time. For a
            // longer one, or none, the event loop runs in real time instead, so a reply that is
            // still under way is not turned into a time-out.
            if (next && *next <= std::chrono::milliseconds(1200))
                clock.advance(*next);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        ASSERT_EQ(lookedAt.size(), c.looks) << c.name;
        // Six looks fall at 0, 1200, 2400, 3600, 4800 and 6000 ms after the start.
        for (int i = 0; i < lookedAt.size(); ++i)
            EXPECT_EQ(lookedAt.at(i) - start, 1200 * i) << c.name;
        // The sixth look is followed by one more wait, so giving up takes 7200 ms, not 6000. A
        // poll that ends at its first look takes no time at all.
        EXPECT_EQ(clock.now().toMSecsSinceEpoch() - start, c.looks == 6 ? 6 * 1200 : 0) << c.name;
        EXPECT_EQ(snackBars, QStringList {c.shown}) << c.name;
        EXPECT_FALSE(calendar.isM365Syncing);
    }
}

TEST_F(CalendarConnectionsTest, Microsoft365SignInAndLoadFailuresAreTold)
{
    // The client still has a valid session, so the request would go out if the controller did not
    // ask for the user id first.
    signedOut = true;
    takeRequests();
    runTask(controller->startM365Auth());
    EXPECT_EQ(lastError, u"app_state_sign_first"_s);
    EXPECT_EQ(en(*lastError), u"Sign in first."_s);
    EXPECT_TRUE(takeRequests().isEmpty());
    signedOut = false;

    // The stand-in backend has no sign-in configured: no address comes back.
    runTask(controller->startM365Auth());
    EXPECT_EQ(lastError, u"app_state_authorization_url_received_from"_s);
    runTask(controller->startGoogleAuth());
    EXPECT_EQ(lastError, u"app_state_error_google_auth"_s);
    // connectStarted must not be called without an address, or the caller would wait for a sign-in
    // that never began.
    EXPECT_TRUE(started.isEmpty());

    connections({{u"m365_connections"_s, QJsonArray {m365Row()}}});
    backend->failRequestsContaining({u"m365_connections"_s});
    runTask(controller->loadM365Data());
    EXPECT_EQ(lastError, u"app_state_error_load_m365"_s);
    EXPECT_EQ(en(*lastError), u"Could not load the Microsoft 365 data."_s);
    // The row exists in the backend, but a load that fails must not leave a connection in the
    // state.
    EXPECT_FALSE(calendar.m365Connection);
}

TEST_F(CalendarConnectionsTest, SyncingAllCalendarsShowsOneResult)
{
    connections({{u"google_connections"_s, QJsonArray {googleRow(g1)}},
        {u"m365_connections"_s, QJsonArray {m365Row()}}});
    runTask(controller->loadGoogleData());
    runTask(controller->loadM365Data());
    ASSERT_TRUE(calendar.m365Connection);

    // Silent, only the CalDAV accounts sync: with none, nothing happens at all.
    takeRequests();
    notifications = 0;
    runTask(controller->syncAllCalendars(true));
    // Google and Microsoft 365 are both connected here, and even so the silent run sends nothing
    // to them.
    EXPECT_TRUE(takeRequests().isEmpty());
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(snackBars.isEmpty());

    // A CalDAV account whose server does not answer, beside a Google calendar that syncs well.
    ASSERT_EQ(backend
                  ->post(u"/rest/v1/calendar_accounts"_s,
                      QJsonObject {{u"id"_s, QString(u"cal-"_s + user.id)}, {u"user_id"_s, user.id}, {u"workspace_id"_s, workspace},
                          {u"name"_s, u"Office"_s}, {u"server_url"_s, u"https://127.0.0.1:9/dav/"_s}, {u"username"_s, u"u"_s}},
                      user.accessToken)
                  .status,
        201);
    // The password is stored by a call of its own, keyed by kind and account id, and is not part
    // of the account row above. The account has to exist before it.
    ASSERT_EQ(backend
                  ->rpc(u"set_account_secret"_s,
                      {{u"p_kind"_s, u"calendar"_s}, {u"p_account_id"_s, QString(u"cal-"_s + user.id)}, {u"p_secret"_s, u"pw"_s}},
                      user.accessToken)
                  .status,
        200);
    runTask(controller->reloadAccountsAndLinks());
    ASSERT_EQ(calendar.accounts.size(), 1);
    // Microsoft 365 is taken out in the backend and then in the state, which leaves one failing
    // and one working source.
    ASSERT_EQ(backend->del(u"/rest/v1/m365_connections?id=eq.m365-"_s + user.id, user.accessToken).status, 204);
    runTask(controller->loadM365Data());
    provider({{u"source"_s, u"google"_s}, {u"connection_id"_s, g1}, {u"sync_error"_s, QString()}});
    runTask(controller->syncAllCalendars());
    // A single message covers the whole run, and a failed account decides it: the Google calendar
    // that synced is not mentioned.
    EXPECT_EQ(snackBars, QStringList {u"failed: "_s + en(u"app_state_caldav_sync_failed"_s, {{u"name"_s, u"Office"_s}})});
    EXPECT_EQ(en(u"app_state_caldav_sync_failed"_s, {{u"name"_s, u"Office"_s}}), u"Could not sync \"Office\"."_s);
    EXPECT_FALSE(calendar.isSyncingAll);

    // With the CalDAV account gone, the result names what synced.
    calendar.accounts.clear();
    snackBars.clear();
    // Only the loaded list was emptied; the account's row is still stored. The run goes by the
    // list, and the Google answer set above is still in force.
    runTask(controller->syncAllCalendars());
    EXPECT_EQ(snackBars, QStringList {u"ok: "_s + en(u"app_state_calendars_synced_sources"_s, {{u"sources"_s, u"Google"_s}})});
}

TEST_F(CalendarConnectionsTest, DisconnectingMicrosoft365EmptiesItsInboxAtOnce)
{
    connections({{u"m365_connections"_s, QJsonArray {m365Row()}},
        {u"calendar_events"_s, QJsonArray {event(u"me1"_s, u"m365"_s, u"graph-1"_s, 5)}}});
    runTask(controller->loadM365Data());
    ASSERT_EQ(calendar.m365Events.size(), 1);
    EmailMessage fromM365;
    fromM365.id = u"m365mail-1"_s;
    // The fixed account id "m365" is what marks a mail as belonging to this inbox. The IMAP mail
    // beside it has to survive the disconnect.
    fromM365.accountId = u"m365"_s;
    EmailMessage fromImap;
    fromImap.id = u"mail-1"_s;
    fromImap.accountId = u"imap-account"_s;
    mail.messages = {fromM365, fromImap};

    backend->failRequestsContaining({u"m365_connections"_s});
    EXPECT_FALSE(runTask(controller->disconnectM365())) << "a refused disconnect tells its caller";
    // Nothing is removed locally until the backend has agreed, so the connection and both mails
    // are still there.
    EXPECT_TRUE(calendar.m365Connection);
    EXPECT_EQ(mail.messages.size(), 2);
    // Here lastError holds a finished sentence with the cause behind it, not a translation key, so
    // only its start is compared.
    EXPECT_TRUE(lastError && lastError->startsWith(u"Could not disconnect: "_s)) << lastError.value_or(QString()).toStdString();
    backend->failRequestsContaining({});

    EXPECT_TRUE(runTask(controller->disconnectM365()));
    EXPECT_FALSE(calendar.m365Connection);
    EXPECT_TRUE(calendar.m365Events.isEmpty());
    ASSERT_EQ(mail.messages.size(), 1);
    EXPECT_EQ(mail.messages.first().id, u"mail-1"_s);
    EXPECT_TRUE(rowsOf(u"m365_connections?select=id"_s).isEmpty());
    // The connection's events go from the backend too, not just from the state.
    EXPECT_TRUE(rowsOf(u"calendar_events?select=id"_s).isEmpty());
}

TEST_F(CalendarConnectionsTest, ASavedSeriesRuleReplacesTheSeriesRuleAndIsClamped)
{
    connections({{u"m365_connections"_s, QJsonArray {m365Row()}},
        {u"calendar_events"_s, QJsonArray {event(u"me1"_s, u"m365"_s, u"graph-1"_s, 30)}}});
    runTask(controller->loadM365Data());

    // source and sourceUid match the event above, which is how the rule finds its series. The test
    // never sets an id.
    CalendarSeriesRule rule;
    rule.source = u"m365"_s;
    rule.sourceUid = u"series-1"_s;
    rule.workspaceId = workspace;
    rule.title = u"Prepare the sync"_s;
    // All three values lie outside their limits: an estimate of 2 is raised to 5, 90 lead days are
    // cut to 60, and an offset of 50000 minutes is cut to 43200, which is 30 days of 1440 minutes.
    rule.estimateMin = 2;
    rule.leadDays = 90;
    rule.dueOffsetMin = 50000;
    EXPECT_TRUE(runTask(controller->saveSeriesRule(rule))) << reported.join(u", "_s).toStdString();
    ASSERT_EQ(calendar.seriesRules.size(), 1);
    const QJsonObject stored = rowsOf(u"calendar_series_rules?select=*"_s).first().toObject();
    EXPECT_EQ(stored[u"estimate_min"_s].toInteger(), 5);
    EXPECT_EQ(stored[u"lead_days"_s].toInteger(), 60);
    EXPECT_EQ(stored[u"due_offset_min"_s].toInteger(), 43200);
    // The rule made a task of the coming meeting: the nodes and the events were reloaded.
    EXPECT_EQ(nodeReloads, 1);
    ASSERT_EQ(calendar.m365Events.size(), 1);
    ASSERT_TRUE(calendar.m365Events.first().taskId);
    // The event points back to the rule that made its task.
    EXPECT_EQ(calendar.m365Events.first().autoRuleId, calendar.seriesRules.first().id);

    // A second save of the same series replaces the rule; nothing new to make, no reload.
    rule.title = u"Renamed"_s;
    // The rule still has no id set by the test, so the stored rule is matched by its series. One
    // row must remain, not two.
    EXPECT_TRUE(runTask(controller->saveSeriesRule(rule)));
    ASSERT_EQ(calendar.seriesRules.size(), 1);
    EXPECT_EQ(calendar.seriesRules.first().title, u"Renamed"_s);
    EXPECT_EQ(rowsOf(u"calendar_series_rules?select=id"_s).size(), 1);
    EXPECT_EQ(nodeReloads, 1);

    // Without a workspace nothing is written.
    rule.workspaceId.clear();
    takeRequests();
    // The workspace is checked before any request, which the empty request list below confirms.
    EXPECT_FALSE(runTask(controller->saveSeriesRule(rule)));
    EXPECT_EQ(lastError, u"app_state_no_workspace_selected"_s);
    EXPECT_EQ(en(*lastError), u"No workspace selected."_s);
    EXPECT_TRUE(takeRequests().isEmpty());

    // A refused delete puts the rule back.
    const QString ruleId = *calendar.seriesRules.first().id;
    // Copied first, because the delete takes the rule out of the list. Using the id as the pattern
    // refuses the requests that name this rule.
    backend->failRequestsContaining({ruleId});
    runTask(controller->deleteSeriesRule(ruleId));
    EXPECT_EQ(calendar.seriesRules.size(), 1);
    EXPECT_EQ(lastError, u"calendar_series_rule_error_delete"_s);
    backend->failRequestsContaining({});
    runTask(controller->deleteSeriesRule(ruleId));
    EXPECT_TRUE(calendar.seriesRules.isEmpty());
    EXPECT_TRUE(rowsOf(u"calendar_series_rules?select=id"_s).isEmpty());
}

TEST_F(CalendarConnectionsTest, ATaskFromASyncedEventNeedsAWorkspace)
{
    // The event is put straight into the table, so its graph id already starts with the
    // connection's id; the events in a provider answer carry the short form "primary:1".
    connections({{u"google_connections"_s, QJsonArray {googleRow(g1)}},
        {u"calendar_events"_s, QJsonArray {event(u"ge1"_s, u"google"_s, QString(g1 + u":primary:1"_s), 30)}}});
    runTask(controller->loadGoogleData());

    activeWorkspace.reset();
    // Despite its name the method takes Google events as well; the event is found by its id alone.
    EXPECT_EQ(runTask(controller->createTaskFromM365Event(QString(u"ge1-"_s + user.id))), std::nullopt);
    EXPECT_EQ(lastError, u"app_state_no_workspace_selected"_s);
    activeWorkspace = workspace;

    const std::optional<QString> taskId = runTask(controller->createTaskFromM365Event(QString(u"ge1-"_s + user.id)));
    ASSERT_TRUE(taskId) << reported.join(u", "_s).toStdString();
    EXPECT_EQ(nodeReloads, 1);
    // The event in the state gets the new task's id at once, the same one the caller receives.
    EXPECT_EQ(google.eventsOf(g1).first().taskId, taskId);

    // Emptied so that the check below cannot pass on the key left by the attempt without a
    // workspace.
    lastError.reset();
    EXPECT_EQ(runTask(controller->createTaskFromM365Event(u"no-such-event"_s)), std::nullopt);
    ASSERT_TRUE(lastError);
    EXPECT_TRUE(lastError->startsWith(u"Could not create the task: "_s)) << lastError->toStdString();
}

} // namespace
