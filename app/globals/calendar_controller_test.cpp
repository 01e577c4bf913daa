// The calendar controller's CalDAV side against the local backend and a real CalDAV server.

#include "globals/calendar_controller.h"

#include "app_translations.h"
#include "caldav_service.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_calendar_store.h"
#include "integrations/supabase_mail_store.h"
#include "integrations/supabase_service.h"
#include "testing/backend_fixture.h"
#include "testing/caldav_fixture.h"
#include "testing/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;
using kirt::testing::BackendUser;
using kirt::testing::CaldavServer;
using kirt::testing::LocalBackend;
using kirt::testing::runTask;

namespace {

// Needs neither backend nor controller, as the row builder is static. The suffix is the event's
// position in the list, not a count of repeats: with a, a, b, c, a the second a sits at position 1
// and becomes cal-acc-a-1, while the last sits at position 4 and becomes cal-acc-a-4.
TEST(CalendarMeetingRows, RepeatedUidsGetTheirPositionAppended)
{
    CalendarAccount account;
    account.id = u"acc"_s;
    account.workspaceId = u"ws"_s;
    account.color = u"#112233"_s;
    QList<CaldavEventItem> events;
    for (const QString &uid : {u"a"_s, u"a"_s, u"b"_s, u"c"_s, u"a"_s}) {
        CaldavEventItem event;
        event.uid = uid;
        // Built without a zone, so this is 09:00 in the local time of the machine running the
        // test.
        event.startTime = QDateTime(QDate(2030, 1, 1), QTime(9, 0));
        event.endTime = event.startTime.addSecs(1800);
        events.append(event);
    }
    const QJsonArray rows = CalendarController::meetingRows(account, events);
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(row[u"id"_s].toString());
    EXPECT_EQ(ids, QStringList({u"cal-acc-a"_s, u"cal-acc-a-1"_s, u"cal-acc-b"_s, u"cal-acc-c"_s, u"cal-acc-a-4"_s}));
    // The row holds UTC, so 09:00 local turns into 08:00Z only where the local zone is one hour
    // ahead of UTC in January, as in Europe/Berlin.
    EXPECT_EQ(rows.at(0)[u"start_time"_s].toString(), u"2030-01-01T08:00:00.000Z"_s);
    EXPECT_EQ(rows.at(0)[u"color"_s].toString(), u"#112233"_s);
    EXPECT_EQ(rows.at(0)[u"workspace_id"_s].toString(), u"ws"_s);
    // A missing key would read as undefined and fail here, so the row has to carry the key with an
    // explicit null.
    EXPECT_TRUE(rows.at(0)[u"description"_s].isNull());
}

// Shares one CalDAV server and one backend across the suite, since both are started only once, and
// gives each test its own user, workspace, state objects and controller. Tests read the state
// objects directly, because the controller works on them by reference, and compare them with the
// rows the backend holds.
class CalendarControllerCaldav : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The CalDAV server comes first because the backend is configured with its certificate
        // file.
        caldav = new CaldavServer();
        ASSERT_TRUE(caldav->start());
        ASSERT_TRUE(caldav->createCalendar(u"home"_s));
        ASSERT_TRUE(caldav->put(u"home"_s, u"daily.ics"_s, kirt::testing::dailySeriesIcs(day)));
        // The all-day event lies three days after the first day of the series.
        ASSERT_TRUE(caldav->put(u"home"_s, u"day-off.ics"_s, kirt::testing::allDayIcs(day.addDays(3))));
        backend = new LocalBackend(QJsonObject {{u"proxy.extra_ca_file"_s, caldav->certificateFile()}});
        ASSERT_TRUE(backend->start());
    }
    static void TearDownTestSuite()
    {
        delete backend;
        delete caldav;
        backend = nullptr;
        caldav = nullptr;
    }

    void SetUp() override
    {
        // A new user for each test keeps rows left by earlier tests out of the queries, which run
        // with this user's token.
        user = backend->createUser();
        workspace = backend->personalWorkspace(user);
        // The service is a process-wide singleton, so a client left from before is shut down
        // first; the sign-in then needs the client that the initialization sets up.
        SupabaseService::shutdown();
        runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));
        StateCallbacks callbacks;
        callbacks.notify = [this] { ++notifications; };
        callbacks.reportError = [this](const QString &where, const std::exception_ptr &, const std::optional<QString> &key) {
            // Keeps the place and, when given, the user key as one text, which the assertions
            // print when an expectation fails.
            reported.append(where + (key ? u" " + *key : QString()));
        };
        callbacks.setLastError = [this](const std::optional<QString> &key) { lastError = key; };
        callbacks.isGerman = [] { return false; };
        callbacks.showInfo = [this](const QString &text) { infos.append(text); };
        callbacks.currentUserId = [this] { return user.id; };
        // Read at the time of each call, so a test switches the active workspace just by assigning
        // another id to the member.
        callbacks.activeWorkspaceId = [this] { return std::optional<QString>(workspace); };
        // Mail sync and services are left at their empty defaults, so a sync result here has no
        // snack-bar host.
        controller = std::make_unique<CalendarController>(
            calendarStore, mailStore, calendar, google, mail, links, callbacks);
    }
    void TearDown() override
    {
        // The controller goes before the client is shut down. The failure patterns are then
        // emptied because the backend outlives the test and would go on refusing requests in the
        // next one.
        controller.reset();
        backend->failRequestsContaining({});
        SupabaseService::shutdown();
    }

    // Asks the backend directly with the user's token, bypassing the controller's cached state, so
    // a test can tell what is stored from what is shown.
    QJsonArray rowsOf(const QString &path) { return backend->get(path, user.accessToken).array(); }

    // Runs the addition to its end before returning, so the caller can check state, messages and
    // rows straight away.
    void add(const QString &password)
    {
        runTask(controller->addCalendarAccount(
            u"caldav"_s, u"#0284C7"_s, u"Home"_s, password, caldav->baseUrl(), caldav->user()));
    }

    // Computed once per process, so the served events and the expected times agree even if the run
    // passes midnight. Being relative to today, it keeps the events in the near future.
    static inline const QDate day = QDate::currentDate().addDays(3);
    static inline CaldavServer *caldav = nullptr;
    static inline LocalBackend *backend = nullptr;
    BackendUser user;
    QString workspace;
    QString secondWorkspace;
    QTemporaryDir dir;
    // Takes its path from the temporary directory, which therefore has to be declared above it.
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    SupabaseCalendarStore calendarStore;
    SupabaseMailStore mailStore;
    CalendarState calendar;
    GoogleCalendars google;
    MailState mail;
    // The first callback finds an account's home workspace in the cached CalDAV accounts and
    // ignores the kind; an unknown id gives none. All three callbacks read the fixture's members
    // when called, so they follow changes a test makes midway.
    WorkspaceAccountLinks links {{[this](const QString &, const QString &accountId) -> std::optional<QString> {
                                      for (const CalendarAccount &account : calendar.accounts) {
                                          if (account.id == accountId)
                                              return account.workspaceId;
                                      }
                                      return std::nullopt;
                                  },
        [this] { return user.id; }, [this] { return QStringList {workspace, secondWorkspace}; }}};
    // Declared after the stores and states it refers to, so it is destroyed before them even if
    // the teardown did not reset it.
    std::unique_ptr<CalendarController> controller;
    int notifications = 0;
    QStringList reported;
    std::optional<QString> lastError;
    QStringList infos;
};

// Follows one account through its life: added and synced, then failing to sync with a wrong
// password, then deleted. State and backend rows are compared at each stage.
TEST_F(CalendarControllerCaldav, AnAddedAccountIsSyncedIntoMeetingsAndAFailedSyncKeepsThem)
{
    add(caldav->password());
    ASSERT_EQ(calendar.accounts.size(), 1) << reported.join(u", "_s).toStdString();
    // A copy, because the id is still needed after the deletion has emptied the list.
    const CalendarAccount account = calendar.accounts.first();
    EXPECT_EQ(account.syncStatus, u"ok"_s);
    EXPECT_TRUE(account.hasVaultSecret());
    EXPECT_EQ(infos, QStringList {AppTranslations::t(u"app_state_calendar_account_added"_s, false)});
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u", "_s).toStdString();

    const QString prefix = u"cal-"_s + *account.id + u'-';
    // The series is anchored to Berlin wall time, so its UTC hour depends on the season: 09:00 is
    // 08:00Z in winter and 07:00Z in summer.
    const QDateTime first(day, QTime(9, 0), QTimeZone("Europe/Berlin"));
    const auto idAt = [&](const QDateTime &time) -> QString {
        // An occurrence's id ends in its UTC slot: 09:00 Berlin time on 1 January 2030 would give
        // daily@test_20300101T080000Z.
        return prefix + u"daily@test_"_s + time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    };
    QStringList meetings;
    for (const Meeting &meeting : calendar.meetings)
        meetings.append(meeting.id + u' ' + meeting.startTime.toString(Qt::ISODate));
    // Both lists are sorted before comparison, so the order in which meetings arrive does not
    // matter.
    meetings.sort();
    // The second occurrence starts at 15:00 but its id still names the 09:00 slot, so moving an
    // occurrence does not change its identity. The all-day event starts at local midnight and has
    // no slot in its id.
    QStringList expected {
        idAt(first) + u' ' + first.toLocalTime().toString(Qt::ISODate),
        idAt(first.addDays(1)) + u' ' + QDateTime(day.addDays(1), QTime(15, 0), QTimeZone("Europe/Berlin")).toLocalTime().toString(Qt::ISODate),
        prefix + u"day-off@test "_s + day.addDays(3).startOfDay().toString(Qt::ISODate),
    };
    expected.sort();
    EXPECT_EQ(meetings, expected);
    EXPECT_EQ(rowsOf(u"/rest/v1/meetings?select=id&workspace_id=eq."_s + workspace).size(), 3);

    // The stored password stops working: the sync fails, says why, and the meetings stay.
    ASSERT_EQ(backend
                  ->rpc(u"set_account_secret"_s,
                      {{u"p_kind"_s, u"calendar"_s}, {u"p_account_id"_s, *account.id}, {u"p_secret"_s, u"old"_s}},
                      user.accessToken)
                  .status,
        200);
    runTask(controller->syncCalendarAccount(calendar.accounts.first()));
    EXPECT_EQ(calendar.accounts.first().syncStatus, u"error"_s);
    EXPECT_EQ(calendar.accounts.first().errorMessage, u"conn_auth_failed_401"_s);
    // A failed fetch must not be taken for an empty calendar: the three meetings remain both in
    // the state and in the backend.
    EXPECT_EQ(calendar.meetings.size(), 3);
    EXPECT_EQ(rowsOf(u"/rest/v1/meetings?select=id&workspace_id=eq."_s + workspace).size(), 3);
    const QJsonArray stored = rowsOf(u"/rest/v1/calendar_accounts?select=*"_s);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()[u"sync_status"_s].toString(), u"error"_s);
    // Searches the whole serialized answer, so the password would be found in whichever column it
    // had ended up.
    EXPECT_FALSE(QJsonDocument(stored).toJson().contains(caldav->password().toUtf8()));

    runTask(controller->deleteCalendarAccount(*account.id));
    EXPECT_TRUE(calendar.accounts.isEmpty());
    EXPECT_TRUE(calendar.meetings.isEmpty());
    EXPECT_TRUE(rowsOf(u"/rest/v1/calendar_accounts?select=id"_s).isEmpty());
    EXPECT_TRUE(rowsOf(u"/rest/v1/meetings?select=id&workspace_id=eq."_s + workspace).isEmpty());
}

// The user renames and switches off the calendar while its events are being fetched: the
// sync's result is laid over the account as it is then.
TEST_F(CalendarControllerCaldav, ASyncKeepsARenameAndADeactivationMadeWhileItRan)
{
    add(caldav->password());
    ASSERT_EQ(calendar.accounts.size(), 1) << reported.join(u", "_s).toStdString();
    const QString id = *calendar.accounts.first().id;
    // The second pass takes the failure path, which also writes a status back and so could
    // overwrite the user's edit as well. It starts from the account the first pass left switched
    // off.
    for (const bool failing : {false, true}) {
        if (failing) {
            ASSERT_EQ(backend
                          ->rpc(u"set_account_secret"_s,
                              {{u"p_kind"_s, u"calendar"_s}, {u"p_account_id"_s, id}, {u"p_secret"_s, u"old"_s}},
                              user.accessToken)
                          .status,
                200);
        }
        CalendarAccount started = calendar.accounts.first();
        // The first pass leaves the account inactive, and an inactive account would not be synced
        // at all.
        started.isActive = true;
        // Started here, it waits for the events until the event loop runs below.
        QCoro::Task<void> syncing = controller->syncCalendarAccount(started);
        // A different name in each pass, so the second cannot succeed on what the first one
        // stored.
        const QString name = failing ? u"Renamed again"_s : u"Renamed"_s;
        calendar.accounts.first().name = name;
        calendar.accounts.first().isActive = false;
        // Makes the edit in the backend too, as the cache alone was changed above. Dividing by 100
        // accepts any 2xx status, for example 204.
        ASSERT_EQ(backend->patch(u"/rest/v1/calendar_accounts?id=eq."_s + id,
                      QJsonObject {{u"name"_s, name}, {u"is_active"_s, false}}, user.accessToken).status / 100, 2);
        // The task still carries the copy with the old name and the active flag; writing that copy
        // back whole would undo the edit.
        runTask(std::move(syncing));

        const QJsonObject row = rowsOf(u"/rest/v1/calendar_accounts?select=*&id=eq."_s + id).first().toObject();
        EXPECT_EQ(row[u"name"_s].toString(), name) << failing;
        EXPECT_FALSE(row[u"is_active"_s].toBool()) << failing;
        EXPECT_EQ(row[u"sync_status"_s].toString(), failing ? u"error"_s : u"ok"_s);
        EXPECT_EQ(calendar.accounts.first().name, name);
        EXPECT_FALSE(calendar.accounts.first().isActive);
        EXPECT_EQ(calendar.accounts.first().syncStatus, failing ? u"error"_s : u"ok"_s);
    }
}

TEST_F(CalendarControllerCaldav, AnAccountWhoseSecretCannotBeStoredLeavesNothingBehind)
{
    // Only requests containing this text fail, so the account row itself can be created before the
    // secret is refused, and has to be removed again.
    backend->failRequestsContaining({u"set_account_secret"_s});
    add(caldav->password());
    EXPECT_TRUE(calendar.accounts.isEmpty());
    EXPECT_TRUE(calendar.meetings.isEmpty());
    EXPECT_EQ(lastError, std::optional<QString>(u"app_state_error_add_calendar_account"_s));
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(rowsOf(u"/rest/v1/calendar_accounts?select=id"_s).isEmpty());
    EXPECT_TRUE(rowsOf(u"/rest/v1/meetings?select=id"_s).isEmpty());
    EXPECT_TRUE(links.links().isEmpty());
}

// Shows an account in a second workspace, then makes the save of the opposite change fail and
// expects the earlier links back.
TEST_F(CalendarControllerCaldav, ShowingAnAccountElsewhereStoresLinksAndAFailedSaveRestoresThem)
{
    secondWorkspace = backend
                          ->rpc(u"create_workspace"_s,
                              {{u"p_name"_s, u"Side"_s}, {u"p_color"_s, u"#123456"_s}, {u"p_icon"_s, QJsonValue()}},
                              user.accessToken)
                          .object()
                          .value(u"id"_s)
                          .toString();
    ASSERT_FALSE(secondWorkspace.isEmpty());
    add(caldav->password());
    ASSERT_EQ(calendar.accounts.size(), 1);
    const QString account = *calendar.accounts.first().id;

    runTask(controller->setAccountShown(u"calendar"_s, account, secondWorkspace, true, std::nullopt));
    EXPECT_TRUE(links.isShown(u"calendar"_s, account, true, secondWorkspace));
    EXPECT_TRUE(links.isShown(u"calendar"_s, account, true, workspace));
    QStringList stored;
    for (const QJsonValue &row : rowsOf(u"/rest/v1/workspace_account_links?select=*"_s))
        stored.append(row[u"workspace_id"_s].toString());
    // Just the second workspace has a stored link; the home workspace counts as shown without a
    // row of its own.
    EXPECT_EQ(stored, QStringList {secondWorkspace});

    // Copied before the refused change, so the comparison below covers the complete list and its
    // order.
    const QList<WorkspaceAccountLink> before = links.links();
    backend->failRequestsContaining({u"workspace_account_links"_s});
    runTask(controller->setAccountShown(u"calendar"_s, account, secondWorkspace, false, std::nullopt));
    EXPECT_EQ(links.links(), before);
    EXPECT_EQ(lastError, std::optional<QString>(u"app_state_error_account_visibility"_s));
}

TEST_F(CalendarControllerCaldav, AReloadBringsBackAccountsLinksAndMeetingsOfEveryHomeWorkspace)
{
    add(caldav->password());
    ASSERT_EQ(calendar.meetings.size(), 3);
    // Emptied in place, because the controller holds references to these objects; the reload then
    // has only the backend to draw on.
    calendar = CalendarState();
    mail = MailState();
    links.clear();

    // The account's home is not the active workspace: its meetings still load with it.
    secondWorkspace = backend
                          ->rpc(u"create_workspace"_s,
                              {{u"p_name"_s, u"Side"_s}, {u"p_color"_s, u"#123456"_s}, {u"p_icon"_s, QJsonValue()}},
                              user.accessToken)
                          .object()
                          .value(u"id"_s)
                          .toString();
    // Saved first, as the next assignment makes the new workspace the active one.
    const QString home = workspace;
    workspace = secondWorkspace;
    runTask(controller->reloadAccountsAndLinks());
    ASSERT_EQ(calendar.accounts.size(), 1);
    EXPECT_EQ(calendar.accounts.first().workspaceId, home);
    EXPECT_EQ(calendar.meetings.size(), 3);
    EXPECT_TRUE(links.loaded());
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u", "_s).toStdString();
}

// Each variant differs from the base account in a single field, so each of the three conditions
// has to stop the sync by itself.
TEST_F(CalendarControllerCaldav, InactiveUnsecuredOrForeignAccountsAreNeverSynced)
{
    CalendarAccount base;
    base.id = u"cal-x"_s;
    base.userId = user.id;
    base.workspaceId = workspace;
    base.passwordSecretId = u"secret"_s;
    CalendarAccount inactive = base;
    inactive.isActive = false;
    CalendarAccount unsecured = base;
    unsecured.passwordSecretId.reset();
    CalendarAccount foreign = base;
    foreign.userId = u"someone-else"_s;
    for (const CalendarAccount &account : {inactive, unsecured, foreign}) {
        // The account is put into the cache so that a sync that did run would have a status to
        // change.
        calendar.accounts = {account};
        runTask(controller->syncCalendarAccount(account));
        EXPECT_EQ(calendar.accounts.first().syncStatus, u"idle"_s);
    }
    // Counted over all three attempts: a skipped sync must not even trigger a notification.
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(reported.isEmpty());
}

} // namespace
