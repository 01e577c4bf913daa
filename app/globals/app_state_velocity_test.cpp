/*
 * Checks free minutes and completion history against real local servers. The first fixture seeds
 * completions and stored days straight into the backend, runs the history load and compares what
 * the state holds with what the backend then holds. The same fixture is reused to show that a load
 * overtaken by a workspace switch or a sign-out leaves no trace. The second fixture puts meetings
 * on a CalDAV server, lets the backend sync them and compares the free minutes of two separate
 * clients of one user.
 */
#include "globals/app_state.h"

#include "functions/daily_band.h"
#include "functions/date_utils.h"
#include "globals/app_messenger.h"
#include "globals/calendar_state.h"
#include "globals/onboarding_controller.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "integrations/sync_coordinator.h"
#include "models/calendar_account.h"
#include "support/device_store.h"
#include "testing/caldav_fixture.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Builds the key under which both the state's free minutes and the rows read back from the backend
// are looked up.
QString dayText(const QDate &day)
{
    return dailyBandDbDay(localMidnight(day));
}

// The completions and stored free minutes of the last weeks, read after the board.
class VelocityHistory : public ::testing::Test {
protected:
    // Sets the workspace without loading its board, so a test can run the history load by itself.
    VelocityHistory()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
    }
    // Onboarding work may still be running when a test ends. The body of a destructor runs before
    // the members go, so the wait lets that work finish while state and backend exist; after five
    // seconds it gives up rather than hang the run.
    ~VelocityHistory() override
    {
        QElapsedTimer waited;
        waited.start();
        while (state.onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // Taken from the backend's clock, so seeded days and the days the tests expect count from the
    // same date.
    QDate today() const { return backend.clock->now().date(); }
    // A completion of a task that no longer exists, at 10:00 that many days ago.
    void seedCompletion(const QString &nodeId, int daysAgo, qint64 estimate)
    {
        const QDateTime at(today().addDays(-daysAgo), QTime(10, 0));
        // The row goes straight into the server's table. The state learns of it only through a
        // load, and no node with this id is ever created.
        backend.server().loadFixture(QJsonObject {{u"rows"_s,
            QJsonObject {{u"task_completions"_s,
                QJsonArray {QJsonObject {{u"workspace_id"_s, backend.workspace}, {u"user_id"_s, backend.user.id},
                    {u"node_id"_s, nodeId}, {u"completed_at"_s, at.toUTC().toString(Qt::ISODateWithMs)},
                    {u"created_at"_s, at.toUTC().toString(Qt::ISODateWithMs)}, {u"estimate_min"_s, estimate}}}}}}});
    }
    void seedStoredDay(int daysAgo, qint64 minutes)
    {
        // Plays the part of an earlier load that has already stored this day, with minutes of its
        // own.
        backend.server().loadFixture(QJsonObject {{u"rows"_s,
            QJsonObject {{u"workday_capacity"_s,
                QJsonArray {QJsonObject {{u"workspace_id"_s, backend.workspace}, {u"user_id"_s, backend.user.id},
                    {u"day"_s, dayText(today().addDays(-daysAgo))}, {u"free_minutes"_s, minutes}}}}}}});
    }
    // The stored days of the workspace, day → minutes.
    QMap<QString, qint64> storedDays()
    {
        // Reads the backend and not the state, so it proves what was really written. The day is
        // cut to its first ten characters, the length of a yyyy-MM-dd date, to match the keys of
        // dayText().
        QMap<QString, qint64> days;
        for (const QJsonValue &row : backend.rows(u"workday_capacity?select=day,free_minutes&workspace_id=eq."_s
                 + backend.workspace))
            days.insert(row[u"day"_s].toString().left(10), row[u"free_minutes"_s].toInteger());
        return days;
    }
    // Passes the current generation, as a load that is still valid would, and returns once the
    // load has finished.
    void load() { backend.run(state._loadVelocityHistory(state.loadGeneration())); }

    // The state comes last because it points to the client, the coordinator and the messenger, and
    // so has to be destroyed before them.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(VelocityHistory, PastWorkDaysAreStoredOnceAndKeepTheirMinutes)
{
    // From 8 to 18 o'clock is 600 minutes, the value that days without a stored row must receive.
    state.preferences().setWorkHours(8, 18, 600);
    seedCompletion(u"gone-1"_s, 1, 120);
    seedCompletion(u"gone-2"_s, 2, 60);
    seedCompletion(u"gone-3"_s, 3, 30);
    // Of the three days with completions only this one has a row. The load must fill in 600 for
    // days 1 and 3 and leave 123 on day 2.
    seedStoredDay(2, 123);
    load();

    // Sorted, since the order of the history is not what is checked here.
    QStringList ids = testing::idsOf(state.velocityHistory());
    ids.sort();
    EXPECT_EQ(ids, (QStringList {u"gone-1"_s, u"gone-2"_s, u"gone-3"_s}));
    EXPECT_EQ(state.statNodes().size(), 3);
    const QMap<QString, qint64> expected {{dayText(today().addDays(-1)), 600}, {dayText(today().addDays(-2)), 123},
        {dayText(today().addDays(-3)), 600}};
    EXPECT_EQ(storedDays(), expected) << "the stored day kept its first value";
    EXPECT_EQ(state.velocityFreeMinutes(), expected);
    EXPECT_EQ(state.velocityFreeMinutesOn(today().addDays(-2)), 123);
    EXPECT_EQ(state.lastError(), std::nullopt);

    // Other hours change only the days not stored yet.
    state.preferences().setWorkHours(8, 12, 240);
    // Day 4 is the only day still without a row, so it alone takes the new 240 minutes, while day
    // 1 stays at 600.
    seedCompletion(u"gone-4"_s, 4, 30);
    load();
    EXPECT_EQ(state.velocityFreeMinutesOn(today().addDays(-1)), 600);
    EXPECT_EQ(storedDays().value(dayText(today().addDays(-1))), 600);
    EXPECT_EQ(storedDays().value(dayText(today().addDays(-4))), 240);
    // Four and not seven: a second load replaces the history instead of adding to it.
    EXPECT_EQ(state.velocityHistory().size(), 4);
}

TEST_F(VelocityHistory, TheFullLoadReadsItAfterTheBoard)
{
    seedCompletion(u"gone"_s, 1, 45);
    state.startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return !state.velocityHistory().isEmpty(); }));
    EXPECT_EQ(testing::idsOf(state.velocityHistory()), QStringList {u"gone"_s});
    // The history can be in the state before the day's row has reached the backend, so this needs
    // a wait of its own.
    ASSERT_TRUE(backend.waitUntil([&] { return storedDays().contains(dayText(today().addDays(-1))); }));
    // Lets the whole load end before the fixture is torn down.
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData(); }));
}

struct LateLoadCase {
    const char *name;
    bool signOut;
};

class LateVelocityLoad : public VelocityHistory, public ::testing::WithParamInterface<LateLoadCase> { };

TEST_P(LateVelocityLoad, ChangesNothing)
{
    seedCompletion(u"gone"_s, 1, 45);
    seedStoredDay(2, 100);
    // The coroutine runs up to its first suspension and is then left hanging, with the generation
    // and workspace of this moment. What follows changes the state under it before its answers are
    // handled.
    auto running = state._loadVelocityHistory(state.loadGeneration());
    if (GetParam().signOut)
        state._clearLocalData();
    else
        state._setActiveWorkspaceId(u"another-workspace"_s);
    backend.run(std::move(running));

    EXPECT_TRUE(state.velocityHistory().isEmpty());
    EXPECT_TRUE(state.velocityFreeMinutes().isEmpty());
    // The one row is the seeded day 2. A load that carried on would have added day 1, where the
    // completion lies, and made it two.
    EXPECT_EQ(storedDays().size(), 1) << "nothing was stored for the workspace left behind";
}

// The names become part of the test names, where only letters and digits are sure to work, hence
// no spaces.
INSTANTIATE_TEST_SUITE_P(VelocityHistory, LateVelocityLoad,
    ::testing::Values(LateLoadCase {"AfterAWorkspaceSwitch", false}, LateLoadCase {"AfterASignOut", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Meetings from a real CalDAV server, synced through the backend: today's free minutes follow
// them, and another device of the same user computes the same.
class CapacityFromCaldav : public ::testing::Test {
protected:
    // Both servers are started once and shared by the suite. The calendar server comes first
    // because the backend is given its certificate file at construction.
    static void SetUpTestSuite()
    {
        caldav = new testing::CaldavServer();
        ASSERT_TRUE(caldav->start());
        ASSERT_TRUE(caldav->createCalendar(u"work"_s));
        // The series and the lunch are dated by the system clock, as are the checks below; a fixed
        // date would move them away from today.
        ASSERT_TRUE(caldav->put(u"work"_s, u"daily.ics"_s, testing::dailySeriesIcs(QDate::currentDate())));
        ASSERT_TRUE(caldav->put(u"work"_s, u"lunch.ics"_s, lunchIcs(QDate::currentDate())));
        server = new testing::LocalBackend(QJsonObject {{u"proxy.extra_ca_file"_s, caldav->certificateFile()}});
        ASSERT_TRUE(server->start());
    }
    // Deleting null does nothing, so this also holds when the setup stopped before the backend was
    // made.
    static void TearDownTestSuite()
    {
        delete server;
        delete caldav;
        server = nullptr;
        caldav = nullptr;
    }

    // A single event from 12:00 to 13:00 Berlin time with no repeat rule, so it takes an hour from
    // the given day and nothing from the next. The lines end in CRLF, as the iCalendar format
    // demands.
    static QByteArray lunchIcs(const QDate &day)
    {
        const QByteArray date = day.toString(u"yyyyMMdd"_s).toLatin1();
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kirt tests//EN\r\n"
               "BEGIN:VEVENT\r\nUID:lunch@test\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Lunch\r\n"
               "DTSTART;TZID=Europe/Berlin:"
            + date + "T120000\r\nDTEND;TZID=Europe/Berlin:" + date + "T130000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    CapacityFromCaldav()
    {
        setSharedPrefs(&prefs);
        user = server->createUser();
        workspace = server->personalWorkspace(user);
        // The service is a singleton that outlives a test, so it is shut down before it is set up
        // again for the new user.
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(server->baseUrl()), server->anonKey()}, &secrets));
        testing::runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));
        // Made after initialize(), because it takes the address of the client that the service
        // then holds.
        sync = std::make_unique<SyncCoordinator>(&SupabaseService::requireClient());
        sync->setUserId(user.id);
    }
    // Takes things down from user to used: the states, then the coordinators they point to, then
    // the clients. The coordinator of the first state uses the service's client, so it goes before
    // the shutdown. A test that stopped early leaves a state null, which the loop allows for.
    ~CapacityFromCaldav() override
    {
        for (AppState *state : {first.get(), second.get()}) {
            QElapsedTimer waited;
            waited.start();
            while (state && state->onboardingBusy() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        first.reset();
        second.reset();
        secondSync.reset();
        secondClient.reset();
        sync.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
    }

    // Returns the result instead of failing, so the caller can add the error log to its message.
    // The condition is asked once more at the end, so one that came true in the last round still
    // counts.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return done();
    }
    // An account can be listed before its sync has ended, so its status counts too. Looking at the
    // first account is enough, as the test adds just one.
    static bool synced(AppState &state)
    {
        const QList<CalendarAccount> &accounts = state.calendarState().accounts;
        return !state.isLoadingUserData() && !accounts.isEmpty() && accounts.first().syncStatus == u"ok";
    }

    static inline testing::CaldavServer *caldav = nullptr;
    static inline testing::LocalBackend *server = nullptr;
    // Declared before the two stores, whose initialisers take their paths from it.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    testing::BackendUser user;
    QString workspace;
    std::unique_ptr<SyncCoordinator> sync;
    AppMessenger messenger;
    std::unique_ptr<AppState> first;
    std::unique_ptr<BackendClient> secondClient;
    std::unique_ptr<SyncCoordinator> secondSync;
    std::unique_ptr<AppState> second;
};

TEST_F(CapacityFromCaldav, TodaysFreeMinutesFollowTheMeetingsOnEveryClient)
{
    // The account exists on the server before any client starts a session, so both clients find it
    // through an ordinary load. An empty result means it could not be added.
    ASSERT_FALSE(testing::addCalendarAccount(*server, user, workspace, caldav->baseUrl(), caldav->user(),
        caldav->password())
            .isEmpty());
    first = std::make_unique<AppState>(AppState::Services {
        .client = &SupabaseService::requireClient(), .sync = sync.get(), .messenger = &messenger});
    first->startSession();
    // The load syncs the account on its own.
    ASSERT_TRUE(waitUntil([&] { return synced(*first) && first->calendarState().meetings.size() >= 2; }))
        << first->errorLog().join(u"\n"_s).toStdString();
    const QDate today = QDate::currentDate();
    // The expected values are built from the hours in force and not from fixed numbers. Hours of 8
    // to 18, for example, give 600, and today should then have 510 free minutes.
    const qint64 window = qint64(first->workspaceController().workEndHour() - first->workspaceController().workStartHour()) * 60;
    ASSERT_GE(first->workspaceController().workStartHour(), 0);
    // With the next check this makes sure that both meetings lie inside the working hours. A later
    // start or an earlier end would cut off part of the 90 minutes and spoil the sums.
    ASSERT_LE(first->workspaceController().workStartHour(), 9);
    ASSERT_GE(first->workspaceController().workEndHour(), 13);
    // 09:00 to 09:30 and 12:00 to 13:00.
    EXPECT_EQ(first->freeMinutesOnDay(today), window - 90);
    // Counted over the whole day, minute 0 to 1440, the result is the same 90, so no meeting lies
    // outside the working hours.
    EXPECT_EQ(first->busyMinutesOnDay(today, 0, 24 * 60), 90);
    EXPECT_EQ(first->freeMinutesOnDay(today.addDays(1)), window - 30) << "the next occurrence moved, still 30 minutes";
    EXPECT_EQ(first->freeMinutesOnDay(today.addDays(2)), window) << "a cancelled occurrence is free";

    // Another device of the same user reads the synced meetings from the backend.
    secondClient = std::make_unique<BackendClient>(
        BackendClient::Options {{QUrl(server->baseUrl()), server->anonKey()}});
    // A client with a session of its own, so nothing the first one holds in memory can reach the
    // second state.
    testing::runTask(secondClient->signInWithPassword(user.email, user.password));
    secondSync = std::make_unique<SyncCoordinator>(secondClient.get());
    secondSync->setUserId(user.id);
    second = std::make_unique<AppState>(
        AppState::Services {.client = secondClient.get(), .sync = secondSync.get(), .messenger = &messenger});
    testing::runTask(second->_loadUserData(true));
    ASSERT_TRUE(waitUntil([&] { return synced(*second); }));
    // Compared with the first client, day by day: one with two meetings, one with a moved
    // occurrence and one with a cancelled one.
    for (const QDate &day : {today, today.addDays(1), today.addDays(2)})
        EXPECT_EQ(second->freeMinutesOnDay(day), first->freeMinutesOnDay(day)) << day.toString().toStdString();
}

} // namespace
} // namespace kirt
