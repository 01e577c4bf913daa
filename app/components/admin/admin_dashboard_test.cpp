// The admin console against the local backend: its loads, what an administrator and anyone
// else sees, the overlapping reloads, the users tab's state, the dialogs it runs, its header,
// cards and switch in a real window, and pictures of it in both themes and languages.

#include "admin_dashboard_model.h"
#include "admin_funnel_card_model.h"

#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/admin_service.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/view_harness.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::BackendUser;
using testing::ViewHarness;

// Holds a scripted answer back until the test lets it go.
class Gate : public QObject {
    Q_OBJECT
public:
    // The flag is set before the signal: a coroutine that asks later passes straight through, and
    // one already waiting is woken by opened.
    void open()
    {
        _open = true;
        emit opened();
    }
    bool isOpen() const { return _open; }
signals:
    void opened();

private:
    bool _open = false;
};

// A null or open gate answers without suspending, so a load whose parts are all ungated finishes
// inside the call to reload. The value is copied when the loader is called; changing the script
// afterwards doesn't alter an answer that is still held back.
template<typename T> QCoro::Task<T> answerAfter(QPointer<Gate> gate, T value)
{
    if (gate && !gate->isOpen())
        co_await qCoro(gate.data(), &Gate::opened);
    co_return value;
}

// Being a coroutine, it keeps the exception in its task, so loadPart meets it at the co_await and
// not at the call. T appears only in the return type and has to be named by the caller.
template<typename T> QCoro::Task<T> failAfter(QPointer<Gate> gate, QString message)
{
    if (gate && !gate->isOpen())
        co_await qCoro(gate.data(), &Gate::opened);
    throw AdminError(message);
}

AdminUser account(const QString &id, bool guest = false)
{
    AdminUser user;
    user.id = id;
    user.email = id + u"@example.com"_s;
    user.isGuest = guest;
    return user;
}

// What the scripted console answers; each part counts its calls and can be held back or fail.
struct Script {
    QList<AdminUser> users;
    // An empty list stands for an available log without mails; nullopt stands for an unavailable
    // one.
    std::optional<QList<AdminMail>> mailLog = QList<AdminMail> {};
    std::optional<AdminDashboardMetrics> metrics = AdminDashboardMetrics {};
    // Holds back the users alone and takes precedence over everyGate, so one part can lag while
    // the other six answer.
    QPointer<Gate> usersGate;
    // Holds back the parts that succeed; a part scripted to fail ignores it.
    QPointer<Gate> everyGate;
    // A text here makes the part fail with it, once adminIdsGate is open or at once when that gate
    // is null.
    QString adminIdsFailure;
    QPointer<Gate> adminIdsGate;
    // This failure has no gate and comes as soon as the part is called.
    QString metricsFailure;
    int usersCalls = 0;
    // Rises by seven for each load, as each of the seven loaders adds one.
    int allCalls = 0;
};

// The loaders share the script instead of copying it, so a test can change it between two reloads
// and the next one answers differently. syncPaddle stays empty, as these tests run no sync.
AdminDashboardLoaders scripted(const std::shared_ptr<Script> &script)
{
    AdminDashboardLoaders loaders;
    loaders.mailLog = [script] {
        ++script->allCalls;
        return answerAfter(script->everyGate, script->mailLog);
    };
    loaders.adminIds = [script] {
        ++script->allCalls;
        if (!script->adminIdsFailure.isEmpty())
            return failAfter<QSet<QString>>(script->adminIdsGate, script->adminIdsFailure);
        return answerAfter(script->everyGate, QSet<QString> {u"admin"_s});
    };
    loaders.metrics = [script] {
        ++script->allCalls;
        if (!script->metricsFailure.isEmpty())
            return failAfter<std::optional<AdminDashboardMetrics>>(nullptr, script->metricsFailure);
        return answerAfter(script->everyGate, script->metrics);
    };
    loaders.users = [script] {
        ++script->allCalls;
        ++script->usersCalls;
        return answerAfter(script->usersGate ? script->usersGate : script->everyGate, script->users);
    };
    loaders.revenue = [script] {
        ++script->allCalls;
        return answerAfter(script->everyGate, AdminRevenueSummary {});
    };
    loaders.announcements = [script] {
        ++script->allCalls;
        return answerAfter(script->everyGate, QList<AppAnnouncement> {});
    };
    loaders.appVersion = [script] {
        ++script->allCalls;
        return answerAfter(script->everyGate, u"1.4.2"_s);
    };
    return loaders;
}

// Keeps the list's order, so a comparison with it checks the order of the accounts as well.
QStringList idsOf(const QList<AdminUser> &accounts)
{
    QStringList ids;
    for (const AdminUser &a : accounts)
        ids << a.id;
    return ids;
}

// One local backend for the suite with an administrator, a member, a guest, product events
// for the funnel and a refused request; each test signs in through the app's own service.
class AdminConsole : public testing::BackendSuite {
protected:
    static void SetUpTestSuite()
    {
        BackendSuite::SetUpTestSuite();
        admin = backend->createUser(u"operator@example.com"_s, {{u"admin"_s, true}, {u"personal_workspace"_s, true}});
        member = backend->createUser(u"mia@example.com"_s,
            {{u"user_metadata"_s, QJsonObject {{u"display_name"_s, u"Mia"_s}}}, {u"personal_workspace"_s, true}});
        const QJsonObject ids = backend->loadFixture(QJsonObject {
            {u"users"_s, QJsonArray {QJsonObject {{u"email"_s, u"noah@example.com"_s}, {u"password"_s, u"long enough"_s}},
                             QJsonObject {{u"email"_s, u"lena@example.com"_s}, {u"password"_s, u"long enough"_s}}}}});
        const QString noah = ids.value(u"noah@example.com"_s).toString();
        const QString lena = ids.value(u"lena@example.com"_s).toString();
        // Two of the four non-guest users have finished onboarding, which the funnel test reads as
        // "2 · 50%"; the other two events have one user each.
        backend->loadFixture(QJsonObject {{u"product_events"_s,
            QJsonArray {QJsonObject {{u"user_id"_s, member.id}, {u"event"_s, u"onboarding_done"_s}},
                QJsonObject {{u"user_id"_s, noah}, {u"event"_s, u"onboarding_done"_s}},
                QJsonObject {{u"user_id"_s, member.id}, {u"event"_s, u"first_task"_s}},
                QJsonObject {{u"user_id"_s, lena}, {u"event"_s, u"calendar_connected"_s}}}}});
        // A guest, and one request the backend refuses.
        backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}});
        // Sent with the member's token. The security card's warning and its admin_denied row in
        // the first test come from this refusal.
        backend->post(u"/functions/v1/admin-dashboard"_s, QJsonObject {{u"action"_s, u"metrics"_s}}, member.accessToken);
    }

    AdminConsole()
    {
        // The language is shared by the whole process and the tests compare English texts, so each
        // one starts from English.
        TextLookup::instance()->setGerman(false);
        setSharedPrefs(&prefs);
        AppMessenger::instance().mount(&snackBarHost);
    }
    ~AdminConsole() override
    {
        // Applies to every test of the fixture: a QML warning fails it even when its own checks
        // pass.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Answers still held back are let go while the models exist, so that no load stays
        // suspended past the test.
        for (const QPointer<Gate> &gate : gates) {
            if (gate)
                gate->open();
        }
        // An empty item replaces the page first, since its bindings read the models and the state
        // that are taken down below.
        harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(false);
        AppMessenger::instance().unmount(&snackBarHost);
        models.clear();
        // The state runs on the service's client, so it goes before the shutdown.
        state.reset();
        SupabaseService::shutdown();
        // prefs is a member and dies right after this body, so the shared pointer to it must be
        // cleared here.
        setSharedPrefs(nullptr);
    }

    static BackendClient &client() { return SupabaseService::requireClient(); }
    // Gives the test a fresh client and a fresh state for this user. It may run twice in one test;
    // a model made earlier then loses its state, which it holds through a QPointer, and counts as
    // no administrator's.
    void signIn(const BackendUser &user)
    {
        // The state of an earlier sign-in goes before the client it runs on.
        state.reset();
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        // The backend allows ten sign-ins from one address in five minutes; its clock moves on
        // past that window for each of the suite's many sign-ins.
        signIns += 1;
        // Five minutes are 300 seconds, so each step of 301 leaves the window: the third sign-in
        // runs at an offset of 903.
        backend->setClockOffset(signIns * 301);
        testing::runTask(client().signInWithPassword(user.email, user.password));
        // The client is also the context object, so the connection ends with it and a second
        // sign-in doesn't count twice. The counters themselves are not reset between sign-ins of
        // one test.
        QObject::connect(&client(), &BackendClient::requestSent, &client(), [this](const HttpRequest &request) {
            if (request.path == u"/functions/v1/admin-dashboard"_s)
                ++consoleCalls;
            if (request.path == u"/rest/v1/rpc/admin_product_funnel"_s)
                ++funnelCalls;
        });
        state = std::make_unique<AppState>(AppState::Services {.client = &client()});
        // Waited for here, so a model made afterwards knows from its first moment whether it
        // serves an administrator.
        testing::runTask(state->refreshAdminStatus());
    }
    // The fixture owns the model. Without a script it keeps the service's loaders and talks to the
    // local backend; nothing loads until the page or the test asks for it.
    AdminDashboardModel *model(const std::shared_ptr<Script> &script = {})
    {
        models.push_back(std::make_unique<AdminDashboardModel>());
        AdminDashboardModel *made = models.back().get();
        made->setState(state.get());
        if (script)
            made->setLoaders(scripted(script));
        return made;
    }
    // Owned by snackBarHost. The list keeps QPointers, which lets the destructor skip a gate that
    // is already gone.
    Gate *gate()
    {
        auto *made = new Gate;
        made->setParent(&snackBarHost);
        gates.append(made);
        return made;
    }
    // Showing the section is enough to start the model's first load; the tests that use it call no
    // reload of their own for that. A failure to load is only noted here, and callers assert that
    // the result isn't null.
    QQuickItem *section(AdminDashboardModel *dashboard, QSize size = QSize(1280, 900))
    {
        QQuickItem *root = harness.load(QByteArrayLiteral("import Kirt\nAdminDashboardSection {}\n"), size,
            {{u"dashboard"_s, QVariant::fromValue<QObject *>(dashboard)}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // False for an item that doesn't exist as well as for a hidden one, so a negative check
    // accepts either.
    bool shown(const QString &name) const
    {
        QQuickItem *item = harness.find(name);
        return item && item->isVisible();
    }
    void letFramesPass()
    {
        for (int i = 0; i < 5; ++i) {
            harness.settle();
            harness.grab();
        }
    }
    // Must run before the page is loaded and pictured. Dark and German give the name "dark-de",
    // which ends the names of the screenshots.
    void look(const testing::Look &look)
    {
        testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
        ThemeTokens::instance()->setDarkMode(look.dark);
        TextLookup::instance()->setGerman(look.german);
        lookName = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    }

    // Created once in SetUpTestSuite and shared by the tests, each of which signs in anew.
    static inline BackendUser admin;
    static inline BackendUser member;
    // Static because the backend and its clock outlive a single test; starting again from zero
    // would set the clock back into windows already used.
    static inline qint64 signIns = 0;
    // Declared before prefs and secrets, whose initialisers take their paths from it, and
    // therefore removed after both.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    QObject snackBarHost;
    // Made anew for each test, so its count starts at zero.
    QSignalSpy snackBars {&AppMessenger::instance(), &AppMessenger::snackBarRequested};
    QList<QPointer<Gate>> gates;
    std::unique_ptr<AppState> state;
    std::vector<std::unique_ptr<AdminDashboardModel>> models;
    int consoleCalls = 0;
    int funnelCalls = 0;
    QString lookName;
    // Declared last and so destroyed first, before the objects its page may still refer to.
    ViewHarness harness;
};

TEST_F(AdminConsole, AnAdministratorsConsoleLoadsEverythingFromTheBackend)
{
    signIn(admin);
    // Written through the real service, so the version chip checked below has come back from the
    // backend.
    testing::runTask(AdminService::setAppVersion(u"1.4.2"_s));
    AdminDashboardModel *dashboard = model();
    ASSERT_TRUE(dashboard->isAdmin());
    testing::runTask(dashboard->loadData());

    EXPECT_EQ(dashboard->error(), QString());
    EXPECT_FALSE(dashboard->loading());
    EXPECT_TRUE(idsOf(dashboard->users()).contains(member.id));
    ASSERT_EQ(dashboard->guests().size(), 1);
    EXPECT_TRUE(dashboard->guests().first().isGuest);
    // The four accounts are the operator, Mia, Noah and Lena; the one demo account is the guest
    // signed up in SetUpTestSuite.
    EXPECT_EQ(dashboard->segmentLabels(), (QStringList {u"Accounts 4"_s, u"Demo 1"_s}));
    EXPECT_EQ(dashboard->adminIds(), QSet<QString> {admin.id});
    EXPECT_TRUE(dashboard->mailLogAvailable());
    EXPECT_EQ(dashboard->versionChipText(), u"v1.4.2"_s);
    ASSERT_TRUE(dashboard->metrics().has_value());
    EXPECT_EQ(dashboard->metrics()->totalUsers, 4) << "the guest counts nowhere";
    EXPECT_EQ(dashboard->accountsCard().value(u"value"_s).toString(), u"4"_s);

    const QVariantMap security = dashboard->securityCard();
    EXPECT_TRUE(security.value(u"warning"_s).toBool()) << "the member's refused request";
    const QStringList rows = security.value(u"rows"_s).toStringList();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
        [](const QString &row) { return row.startsWith(u"functions · admin_denied: "_s); }))
        << rows.join(u", "_s).toStdString();
}

TEST_F(AdminConsole, AFailedPartKeepsItsLastValueAndShowsItsErrorUntilAReloadSucceeds)
{
    signIn(admin);
    AdminDashboardModel *dashboard = model();
    testing::runTask(dashboard->loadData());
    ASSERT_EQ(dashboard->adminIds(), QSet<QString> {admin.id});

    // Only the list of administrators fails; the other six parts still get their answers.
    backend->failRequestsContaining({u"admin_list_admins"_s});
    testing::runTask(dashboard->loadData());
    // Lifted at once: the backend is shared, so the setting would otherwise reach the next load
    // and later tests.
    backend->failRequestsContaining({});
    EXPECT_FALSE(dashboard->error().isEmpty());
    EXPECT_EQ(dashboard->adminIds(), QSet<QString> {admin.id}) << "the last list stays";
    EXPECT_FALSE(dashboard->users().isEmpty()) << "the other parts are fresh";

    testing::runTask(dashboard->loadData());
    EXPECT_EQ(dashboard->error(), QString());
}

TEST_F(AdminConsole, AnyoneElseSeesTheRestrictedTextAndNoConsoleCallIsMade)
{
    signIn(member);
    AdminDashboardModel *dashboard = model();
    EXPECT_FALSE(dashboard->isAdmin());
    ASSERT_NE(section(dashboard), nullptr);
    letFramesPass();
    // reload and loadData each check the right for themselves, so both are tried here, besides the
    // start that comes with the page.
    dashboard->reload();
    testing::runTask(dashboard->loadData());
    letFramesPass();
    EXPECT_EQ(consoleCalls, 0);
    EXPECT_TRUE(shown(u"adminRestricted"_s));
    EXPECT_FALSE(shown(u"adminHeader"_s));
    EXPECT_FALSE(shown(u"funnelCard"_s));
}

TEST_F(AdminConsole, OfTwoOverlappingReloadsOnlyTheNewerIsApplied)
{
    signIn(admin);
    auto script = std::make_shared<Script>();
    script->users = {account(u"a"_s)};
    script->usersGate = gate();
    AdminDashboardModel *dashboard = model(script);
    // The first load's users, just a, wait behind the gate while its other six parts answer.
    dashboard->reload();
    EXPECT_TRUE(dashboard->loading());

    // A newer reload answers first; the older one answers last and is dropped.
    script->usersGate = nullptr;
    script->users = {account(u"a"_s), account(u"b"_s)};
    // Nothing is held back this time, so the whole load ends within this call and the checks below
    // need no waiting.
    dashboard->reload();
    EXPECT_EQ(idsOf(dashboard->users()), (QStringList {u"a"_s, u"b"_s}));
    EXPECT_FALSE(dashboard->loading()) << "the newest load has ended";
    gates.first()->open();
    ASSERT_TRUE(ViewHarness::waitFor([&] { return script->usersCalls == 2; }));
    // Gives the older load time to reach its generation check: it carries 1, the model is at 2,
    // and so its answer is dropped.
    harness.settle();
    EXPECT_EQ(idsOf(dashboard->users()), (QStringList {u"a"_s, u"b"_s}));
    EXPECT_FALSE(dashboard->loading());

    // The older one answers first while the newer still runs: still loading, nothing applied.
    Gate *older = gate();
    script->usersGate = older;
    script->users = {account(u"c"_s)};
    dashboard->reload();
    Gate *newer = gate();
    script->usersGate = newer;
    script->users = {account(u"d"_s)};
    dashboard->reload();
    // This load carries 3 while the model is at 4. It returns before touching any member, which is
    // why loading must stay true until the newer gate opens.
    older->open();
    harness.settle();
    EXPECT_EQ(idsOf(dashboard->users()), (QStringList {u"a"_s, u"b"_s}));
    EXPECT_TRUE(dashboard->loading());
    newer->open();
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !dashboard->loading(); }));
    EXPECT_EQ(idsOf(dashboard->users()), (QStringList {u"d"_s}));
}

TEST_F(AdminConsole, OnlyTheFirstFailureOfALoadShows)
{
    signIn(admin);
    auto script = std::make_shared<Script>();
    script->adminIdsFailure = u"admin_list_failed_later"_s;
    script->adminIdsGate = gate();
    script->metricsFailure = u"admin_metrics_failed_500"_s;
    AdminDashboardModel *dashboard = model(script);
    // The metrics fail within this call, while the administrators' list waits for its gate.
    // loadData awaits that list first, so the check shows that the time of failure decides, not
    // the order of awaiting.
    dashboard->reload();
    script->adminIdsGate->open();
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !dashboard->loading(); }));
    EXPECT_EQ(dashboard->error(), u"admin_metrics_failed_500"_s) << "the metrics failed first";
}

TEST_F(AdminConsole, AnUnavailableMailLogIsEmptyAndAccountsThatLeftTheTableAreDeselected)
{
    signIn(admin);
    auto script = std::make_shared<Script>();
    AdminMail mail;
    mail.id = u"m1"_s;
    script->mailLog = QList<AdminMail> {mail};
    script->users = {account(u"a"_s), account(u"b"_s), account(u"c"_s)};
    AdminDashboardModel *dashboard = model(script);
    dashboard->reload();
    ASSERT_EQ(dashboard->mails().size(), 1);
    // All three are accounts at this point, so the whole selection is valid until the next load.
    dashboard->setSelectedIds({u"a"_s, u"b"_s, u"c"_s});

    // The part still succeeds, but with the answer that there is no log. Unlike a failure, this
    // replaces the mail shown before.
    script->mailLog = std::nullopt;
    script->users = {account(u"a"_s, true), account(u"c"_s)};
    dashboard->reload();
    EXPECT_FALSE(dashboard->mailLogAvailable());
    EXPECT_TRUE(dashboard->mails().isEmpty());
    EXPECT_EQ(dashboard->selectedIdList(), QStringList {u"c"_s}) << "a became a guest, b is gone";
    EXPECT_EQ(idsOf(dashboard->guests()), QStringList {u"a"_s});
}

TEST_F(AdminConsole, TabsSwitchWithoutReloadingAndSortingStartsDescendingExceptForNames)
{
    signIn(admin);
    auto script = std::make_shared<Script>();
    script->users = {account(u"a"_s)};
    AdminDashboardModel *dashboard = model(script);
    ASSERT_NE(section(dashboard), nullptr);
    // Seven calls are one load, started by the section itself; that number is the baseline for the
    // check after the switching.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return script->allCalls == 7 && !dashboard->loading(); }));
    // The model starts on the overview, so each step is a real change, and the last one returns to
    // a tab already visited.
    for (const QString &tab : {u"texts"_s, u"users"_s, u"overview"_s, u"revenue"_s, u"overview"_s}) {
        harness.click(harness.find(u"adminTab_"_s + tab));
        EXPECT_EQ(dashboard->tab(), tab);
    }
    EXPECT_EQ(script->allCalls, 7) << "switching tabs loads nothing";
    EXPECT_EQ(idsOf(dashboard->users()), QStringList {u"a"_s});

    // The loop ended on the overview, and the segment switch belongs to the users tab.
    harness.click(harness.find(u"adminTab_users"_s));
    harness.click(harness.find(u"segment_1"_s));
    EXPECT_TRUE(dashboard->showGuests());
    harness.click(harness.find(u"segment_0"_s));
    EXPECT_FALSE(dashboard->showGuests());

    dashboard->sortBy(u"items"_s);
    EXPECT_EQ(dashboard->sortColumn(), u"items"_s);
    EXPECT_FALSE(dashboard->sortAscending());
    dashboard->sortBy(u"items"_s);
    EXPECT_TRUE(dashboard->sortAscending());
    dashboard->sortBy(u"name"_s);
    EXPECT_EQ(dashboard->sortColumn(), u"name"_s);
    EXPECT_TRUE(dashboard->sortAscending());
}

// A dialog of the console as the later dialogs are made: a frame with a result.
const QByteArray dialogHost = R"(
import QtQuick
import Kirt
Item {
    property Component dialog: Component {
        AdminDialogFrame {
            id: frame
            property bool result: false
            title: "Dialog"
            actions: [
                UiFilledButton { objectName: "cancel"; label: "Cancel"; tapAction: () => frame.close() },
                UiFilledButton { objectName: "confirm"; label: "OK"; tapAction: () => { frame.result = true; frame.close() } }
            ]
        }
    }
}
)";

TEST_F(AdminConsole, ADialogClosedWithTrueShowsItsSuccessTextAndReloadsFalseChangesNothing)
{
    signIn(admin);
    auto script = std::make_shared<Script>();
    AdminDashboardModel *dashboard = model(script);
    QQuickItem *root = harness.load(dialogHost, QSize(900, 700));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    auto *dialog = root->property("dialog").value<QQmlComponent *>();
    ASSERT_NE(dialog, nullptr);

    // The cancelled round comes first because both counts add up over the loop: zero after it,
    // then seven loader calls and one snack bar from the confirmed round alone.
    for (const bool confirm : {false, true}) {
        std::optional<bool> answer;
        // Each round has a name of its own, so the second can't pick up the dialog of the first.
        const QString name = confirm ? u"confirmedDialog"_s : u"cancelledDialog"_s;
        QCoro::connect(dashboard->runDialogTask(root, dialog, {{u"objectName"_s, name}}, u"admin_user_created_success"_s),
            dashboard, [&answer](bool confirmed) { answer = confirmed; });
        harness.settle();
        QObject *shownDialog = harness.findObject(name);
        ASSERT_NE(shownDialog, nullptr);
        auto *button = shownDialog->findChild<QQuickItem *>(confirm ? u"confirm"_s : u"cancel"_s);
        ASSERT_NE(button, nullptr);
        harness.click(button);
        ASSERT_TRUE(ViewHarness::waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, confirm);
        // No wait for the reload is needed: runDialogTask starts it before it answers, and the
        // seven loaders are called within that start.
        EXPECT_EQ(script->allCalls, confirm ? 7 : 0);
        EXPECT_EQ(snackBars.size(), confirm ? 1 : 0);
    }
    EXPECT_EQ(snackBars.first().first().toString(), u"User created."_s);
}

TEST_F(AdminConsole, TheHeaderNamesTheVersionHoldsRefreshWhileLoadingAndReportsEveryTab)
{
    // The header is tried without a model. The surrounding item supplies its values and records
    // its actions, so the test can switch loading and version by hand.
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Item {
    property bool loading: false
    property bool unset: true
    property var picks: []
    property int refreshes: 0
    AdminHeaderBar {
        objectName: "header"
        width: parent.width
        loading: parent.loading
        versionText: parent.unset ? "No version" : "v1.4.2"
        versionUnset: parent.unset
        tab: "revenue"
        refreshAction: () => parent.refreshes += 1
        tabAction: (key) => parent.picks = parent.picks.concat([key])
    }
}
)", QSize(1000, 200));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    auto *label = harness.find(u"versionLabel"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("color").value<QColor>(), ThemeTokens::instance()->textMuted());
    EXPECT_FALSE(shown(u"addUserButton"_s)) << "no create dialog to open yet";
    root->setProperty("unset", false);
    harness.settle();
    EXPECT_EQ(label->property("text").toString(), u"v1.4.2"_s);
    EXPECT_EQ(label->property("color").value<QColor>(), ThemeTokens::instance()->textPrimary());

    harness.click(harness.find(u"refreshButton"_s));
    EXPECT_EQ(root->property("refreshes").toInt(), 1);
    root->setProperty("loading", true);
    harness.settle();
    EXPECT_FALSE(harness.find(u"refreshButton"_s)->isEnabled());
    // A click on the disabled button must leave the count where the first click put it.
    harness.click(harness.find(u"refreshButton"_s));
    EXPECT_EQ(root->property("refreshes").toInt(), 1) << "no refresh while loading";
    EXPECT_NE(harness.findObject(u"refreshSpinner"_s)->property("item").value<QObject *>(), nullptr);

    // The header is given "revenue" as its tab, so this first click lands on the one already
    // shown.
    harness.click(harness.find(u"adminTab_revenue"_s));
    harness.click(harness.find(u"adminTab_users"_s));
    EXPECT_EQ(root->property("picks").toStringList(), (QStringList {u"revenue"_s, u"users"_s}))
        << "the tab already shown reports itself again";
    // By keyboard: Tab to a tab, Space picks it.
    harness.find(u"adminTab_texts"_s)->forceActiveFocus(Qt::TabFocusReason);
    harness.press(Qt::Key_Space);
    EXPECT_EQ(root->property("picks").toStringList().last(), u"texts"_s);
}

TEST_F(AdminConsole, TheSegmentSwitchReportsEachIndexByTapAndArrowKeys)
{
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Item {
    property var picks: []
    property int chosen: 0
    AdminSegmentSwitch {
        objectName: "switch"
        labels: ["One", "Two", "Three"]
        selectedIndex: parent.chosen
        changeAction: (index) => { parent.picks = parent.picks.concat([index]); parent.chosen = index }
    }
}
)");
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    // The taps go 2, 0, 1 and leave the switch on 1. From there Right gives 2 and Left gives 1
    // again, hence the expected 2, 0, 1, 2, 1. The keys need changeAction to write the index back,
    // since they move on from selectedIndex.
    for (const char *segment : {"segment_2", "segment_0", "segment_1"})
        harness.click(harness.find(QString::fromLatin1(segment)));
    harness.find(u"switch"_s)->forceActiveFocus(Qt::TabFocusReason);
    harness.press(Qt::Key_Right);
    harness.press(Qt::Key_Left);
    QList<int> picks;
    for (const QVariant &pick : root->property("picks").toList())
        picks << pick.toInt();
    EXPECT_EQ(picks, (QList<int> {2, 0, 1, 2, 1}));
}

TEST_F(AdminConsole, TheMetricCardsStandSideBySideFrom900Pixels)
{
    QQuickItem *root = harness.load(QByteArrayLiteral("import Kirt\nAdminMetricsRow {}\n"), QSize(900, 700));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    // The width is set on the row itself, so the check meets the limit exactly: 900 places the
    // cards beside each other, 899 below one another, with a gap of 16 both times.
    root->setWidth(900);
    harness.settle();
    QQuickItem *items = harness.find(u"itemsCard"_s);
    QQuickItem *accounts = harness.find(u"accountsCard"_s);
    EXPECT_EQ(items->y(), 0);
    EXPECT_EQ(items->x(), accounts->width() + 16);
    EXPECT_EQ(items->height(), accounts->height());
    root->setWidth(899);
    harness.settle();
    EXPECT_EQ(items->x(), 0);
    EXPECT_EQ(items->y(), accounts->height() + 16);
}

TEST_F(AdminConsole, TheFunnelCardLoadsOnceAndShowsTheUnavailableTextWhenRefused)
{
    signIn(admin);
    ASSERT_NE(harness.load(QByteArrayLiteral("import Kirt\nAdminFunnelCard { width: 800 }\n"), QSize(840, 600)), nullptr);
    auto *funnel = harness.find<AdminFunnelCardModel>(u"funnelModel"_s);
    ASSERT_NE(funnel, nullptr);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return funnel->loaded(); }));
    harness.settle();
    EXPECT_FALSE(shown(u"funnelUnavailable"_s));
    const QVariantList rows = funnel->rows();
    ASSERT_EQ(rows.size(), 6);
    // The shares refer to the four non-guest users: 4 of 4 is 100%, 2 of 4 is 50% and 1 of 4 is
    // 25%.
    EXPECT_EQ(rows.at(0).toMap().value(u"value"_s).toString(), u"4 · 100%"_s);
    EXPECT_EQ(rows.at(1).toMap().value(u"value"_s).toString(), u"2 · 50%"_s);
    EXPECT_EQ(rows.at(3).toMap().value(u"value"_s).toString(), u"1 · 25%"_s);
    // The card has already loaded by itself, so this further call must send no request.
    funnel->load();
    harness.settle();
    EXPECT_EQ(funnelCalls, 1) << "loaded once for the card";

    signIn(member);
    ASSERT_NE(harness.load(QByteArrayLiteral("import Kirt\nAdminFunnelCard { width: 800 }\n"), QSize(840, 600)), nullptr);
    // Looked up again because the new page replaced the one that held the earlier model.
    funnel = harness.find<AdminFunnelCardModel>(u"funnelModel"_s);
    // loaded turns true after a refusal too; the unavailable text is what tells the two outcomes
    // apart.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return funnel->loaded(); }));
    harness.settle();
    EXPECT_TRUE(shown(u"funnelUnavailable"_s));
    EXPECT_EQ(harness.find(u"funnelUnavailable"_s)->property("color").value<QColor>(), ThemeTokens::instance()->warning());
}

TEST_F(AdminConsole, AnAdministratorsRailEntryOpensTheConsole)
{
    signIn(admin);
    AppRoot appRoot {state.get(), nullptr, ThemeTokens::instance()};
    QQuickItem *root = harness.load(QByteArrayLiteral("import Kirt\nHomePage {}\n"), QSize(1280, 800));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    QObject *rail = harness.findObject(u"rail"_s);
    ASSERT_NE(rail, nullptr);
    // Calls the rail's admin member by name, so the test doesn't depend on where the entry is
    // drawn.
    QMetaObject::invokeMethod(rail, "admin");
    harness.settle();
    QObject *loader = harness.findObject(u"section_admin"_s);
    ASSERT_NE(loader, nullptr);
    auto *console = loader->property("item").value<QQuickItem *>();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    // The test hands in no dashboard here, so the console opened from the home page has to come
    // with its own.
    EXPECT_NE(console->property("dashboard").value<AdminDashboardModel *>(), nullptr);
    // Takes the page down while appRoot still exists; as a local it goes at the end of this test,
    // before the fixture's destructor clears the harness.
    harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
    harness.settle();
}

// The console in both themes and languages: the overview with the backend's data, the first
// load, the error banner and the restricted view.
class AdminConsolePictures : public AdminConsole, public ::testing::WithParamInterface<testing::Look> {};

TEST_P(AdminConsolePictures, OverviewLoadingErrorAndRestricted)
{
    look(GetParam());
    signIn(admin);
    AdminDashboardModel *dashboard = model();
    ASSERT_NE(section(dashboard, QSize(1280, 1000)), nullptr);
    // The funnel card loads separately from the dashboard, so the picture has to wait for both.
    ASSERT_TRUE(ViewHarness::waitFor([&] {
        auto *funnel = harness.find<AdminFunnelCardModel>(u"funnelModel"_s);
        return !dashboard->loading() && dashboard->metrics() && funnel && funnel->loaded();
    }));
    letFramesPass();
    harness.screenshot(u"admin-overview-"_s + lookName);

    // The same model in a narrower window: it has already started, so showing it again begins no
    // new load.
    ASSERT_NE(section(dashboard, QSize(860, 1000)), nullptr);
    letFramesPass();
    harness.screenshot(u"admin-overview-narrow-"_s + lookName);

    auto script = std::make_shared<Script>();
    // Left closed for the rest of the test, so the first load can't end before its picture is
    // taken; the fixture's destructor opens it.
    script->everyGate = gate();
    AdminDashboardModel *loading = model(script);
    ASSERT_NE(section(loading, QSize(1280, 700)), nullptr);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return loading->loading(); }));
    letFramesPass();
    EXPECT_TRUE(shown(u"adminLoading"_s));
    harness.screenshot(u"admin-loading-"_s + lookName);

    backend->failRequestsContaining({u"admin_list_admins"_s});
    // Uses the real service, so the error comes from a refused request and not from a script.
    // Being a new model, it has no earlier values to fall back on.
    AdminDashboardModel *failing = model();
    ASSERT_NE(section(failing, QSize(1280, 700)), nullptr);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !failing->loading() && !failing->error().isEmpty(); }));
    // Lifted only once the error has arrived, so the load can't slip past the failure, and before
    // the member signs in below.
    backend->failRequestsContaining({});
    harness.click(harness.find(u"adminTab_users"_s));
    letFramesPass();
    EXPECT_TRUE(shown(u"adminError"_s));
    harness.screenshot(u"admin-error-users-"_s + lookName);

    // Replaces the state as well, so the model made in the next line belongs to someone without
    // the right.
    signIn(member);
    ASSERT_NE(section(model(), QSize(1280, 700)), nullptr);
    letFramesPass();
    harness.screenshot(u"admin-restricted-"_s + lookName);
}

// Runs the picture test once for each look, with testing::lookName supplying the name of each run.
INSTANTIATE_TEST_SUITE_P(Admin, AdminConsolePictures, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt

#include "admin_dashboard_test.moc"
