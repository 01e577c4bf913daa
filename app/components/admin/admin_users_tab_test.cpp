// The users tab of the admin console: the account table (cells, actions, search, selection,
// sort), the demo table, and the four user dialogs, against the local backend where the
// console's requests go and with scripted loads where a picture needs particular accounts.

#include "admin_dashboard_model.h"
#include "admin_guest_table_model.h"
#include "admin_user_dialogs.h"
#include "admin_user_table_model.h"

#include "font_manager.h"
#include "globals/app_messenger.h"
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
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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
    // The flag is set before the signal goes out, so a coroutine that asks afterwards finds the
    // gate open and does not wait for a signal that has already been sent.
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

// A null gate or one already open lets the caller straight through; otherwise the coroutine is
// suspended until opened() is emitted. The QPointer turns null if the gate has been destroyed, so
// the check also covers that case.
QCoro::Task<void> passAfter(QPointer<Gate> gate)
{
    if (gate && !gate->isOpen())
        co_await qCoro(gate.data(), &Gate::opened);
}

// An action that succeeds at once. The co_return is what makes it a coroutine with a finished task
// to await.
QCoro::Task<void> done()
{
    co_return;
}

// The value is taken by copy and lives in the coroutine, so later changes to the script do not
// reach an answer already given.
template<typename T> QCoro::Task<T> answer(T value)
{
    co_return value;
}

// Types text into the window's focused item, one key at a time.
void typeText(QWindow *window, const QString &text)
{
    // Characters go through Latin-1, so the text has to stay within it; anything else would be
    // sent as a null character.
    for (const QChar ch : text)
        QTest::keyClick(window, ch.toLatin1());
}

// A local time counted back from today: at(3, 14, 20) is three days ago at 14:20. Where a test
// compares a written date, it uses a fixed one instead.
QDateTime at(int daysAgo, int hour = 9, int minute = 5)
{
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, minute));
}

// Accounts with every kind of cell: the operator's own (in other letters), an unnamed one, one
// with neither name nor address, an administrator, and demo users due at different times.
struct Scripted {
    QList<AdminUser> accounts;
    QList<AdminMail> mails;
    QSet<QString> adminIds;
    // Counts console loads. The mail log loader in scripted() raises it, so a test can tell
    // whether closing a dialog led to a reload.
    int loads = 0;
};

// Nine accounts: five ordinary ones, then four demo users. The tests rely on these counts, on the
// ids and on the order of the demo users, so a new account here changes what they expect.
QList<AdminUser> pictureAccounts()
{
    QList<AdminUser> accounts;
    AdminUser self;
    self.id = u"self"_s;
    self.email = u"OPERATOR@example.com"_s;
    self.name = u"Olivia Operator"_s;
    self.emailConfirmed = true;
    self.updateMails = true;
    self.updateMailsAt = at(40);
    self.createdAt = at(400);
    self.lastActiveAt = at(0, 8, 30);
    self.lastSignInAt = at(1);
    self.totalNodes = 812;
    self.nodesChanged24h = 14;
    self.lastNodeChange = at(0, 8, 29);
    accounts << self;
    AdminUser mia;
    mia.id = u"mia"_s;
    mia.email = u"mia.sommer@example.com"_s;
    mia.name = u"Mia Sommer"_s;
    // Unconfirmed, so the row offers to resend the mail. With no activity and no sign-in date set
    // it also serves as the "Never active" account.
    mia.emailConfirmed = false;
    // A given "no", which differs from leaving the field unset as the unnamed account does: one
    // reads "Updates: no", the other "Updates: not asked".
    mia.updateMails = false;
    mia.createdAt = at(3, 14, 20);
    mia.totalNodes = 3;
    accounts << mia;
    AdminUser unnamed;
    unnamed.id = u"unnamed"_s;
    unnamed.email = u"zeno@example.org"_s;
    unnamed.emailConfirmed = true;
    unnamed.createdAt = at(30);
    unnamed.lastActiveAt = at(2, 19, 45);
    unnamed.lastSignInAt = at(2, 19, 40);
    unnamed.totalNodes = 41;
    unnamed.lastNodeChange = at(5, 10, 0);
    accounts << unnamed;
    // Just an id: the avatar falls back to "?", and with no creation date the account comes last
    // when sorted newest first.
    AdminUser blank;
    blank.id = u"blank"_s;
    accounts << blank;
    AdminUser admin;
    admin.id = u"noah"_s;
    admin.email = u"noah@example.com"_s;
    admin.name = u"Noah Falk"_s;
    admin.emailConfirmed = true;
    admin.updateMails = true;
    admin.createdAt = at(200);
    admin.lastActiveAt = at(1, 7, 0);
    admin.totalNodes = 120;
    admin.nodesChanged24h = 2;
    admin.lastNodeChange = at(1, 7, 0);
    accounts << admin;
    for (const auto &[id, hoursLeft] : {std::pair {u"0f3c9a1e-77b2-4c1d-9e0a-5b6d7e8f9a0b"_s, 170},
             std::pair {u"a81d2c44-1b2c-4d3e-8f90-112233445566"_s, 20}, std::pair {u"guest-9"_s, -3}}) {
        AdminUser guest;
        guest.id = id;
        guest.isGuest = true;
        // Counts from a life of 168 hours, one week: with 20 hours left the account was created
        // 148 hours ago, and with -3 it was created 171 hours ago and is already due.
        guest.createdAt = QDateTime::currentDateTime().addSecs(-3600LL * (168 - hoursLeft));
        guest.lastActiveAt = guest.createdAt;
        // The extra minute keeps the remaining time from dropping below the full hour while the
        // test runs; without it "in 20 h" could turn into 19.
        guest.deleteAt = QDateTime::currentDateTime().addSecs(3600LL * hoursLeft + 60);
        guest.totalNodes = 12;
        // Just the first guest, with 170 hours left, gets recent changes, so the pictures show the
        // demo table with and without them.
        guest.nodesChanged24h = hoursLeft > 100 ? 5 : 0;
        accounts << guest;
    }
    // A demo user with neither a creation nor a deletion date, for the cells that have nothing to
    // show.
    AdminUser undated;
    undated.id = u"guest-without-date"_s;
    undated.isGuest = true;
    accounts << undated;
    return accounts;
}

// The loaders share ownership of the script and read it at the time of the call, so a test may
// change it between two loads and the next load sees the change.
AdminDashboardLoaders scripted(const std::shared_ptr<Scripted> &script)
{
    AdminDashboardLoaders loaders;
    loaders.mailLog = [script] {
        // Counted in this one loader, so that a load which asks all of them still counts once.
        ++script->loads;
        return answer(std::optional<QList<AdminMail>>(script->mails));
    };
    loaders.adminIds = [script] { return answer(script->adminIds); };
    // The optional holds a value although its figures are defaults: usersTab() waits for metrics()
    // to be set and would run into its time limit otherwise.
    loaders.metrics = [] { return answer(std::optional<AdminDashboardMetrics>(AdminDashboardMetrics {})); };
    loaders.users = [script] { return answer(script->accounts); };
    loaders.revenue = [] { return answer(AdminRevenueSummary {}); };
    loaders.announcements = [] { return answer(QList<AppAnnouncement> {}); };
    loaders.appVersion = [] { return answer(u"1.4.2"_s); };
    return loaders;
}

// Test fixture around one local backend. The accounts made for the suite are shared by its tests,
// so a test that changes one has to change it back. A test calls signIn() first, then model(),
// then usersTab(), because the model takes the state that signIn() builds and the view takes the
// model.
class AdminUsersTab : public testing::BackendSuite {
protected:
    // The base class has to go first, as it provides the backend used below. GoogleTest runs this
    // once per suite, the two parameterized suites derived from this class included, so admin and
    // member are set anew for each.
    static void SetUpTestSuite()
    {
        BackendSuite::SetUpTestSuite();
        admin = backend->createUser(u"operator@example.com"_s, {{u"admin"_s, true}, {u"personal_workspace"_s, true}});
        member = backend->createUser(u"mia@example.com"_s,
            {{u"user_metadata"_s, QJsonObject {{u"display_name"_s, u"Mia"_s}}}, {u"personal_workspace"_s, true}});
        // An account whose address is not confirmed yet, and a guest.
        backend->post(u"/auth/v1/signup"_s,
            QJsonObject {{u"email"_s, u"unconfirmed@example.com"_s}, {u"password"_s, u"long enough"_s}});
        // A sign-up without address and password, which Supabase treats as an anonymous user.
        backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject {}}});
    }

    AdminUsersTab()
    {
        // The tests compare English texts, and the language is a process-wide setting, so it is
        // set before any view is loaded.
        TextLookup::instance()->setGerman(false);
        setSharedPrefs(&prefs);
        AppMessenger::instance().mount(&snackBarHost);
    }
    // Takes things down in dependency order: waiting coroutines are let go while their models
    // still exist, the scene goes before the models it shows, the models before the state they
    // point to, and the state before the client it uses.
    ~AdminUsersTab() override
    {
        // Checked before the teardown, so that warnings caused by taking the scene apart are not
        // held against the test.
        EXPECT_EQ(harness.warnings(), QStringList());
        for (const QPointer<Gate> &gate : gates) {
            if (gate)
                gate->open();
        }
        // Loading an empty item replaces the console, so no view is left bound to a dashboard when
        // the models are cleared below.
        harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
        // Theme and language are shared by the whole process; the picture tests change both, and
        // the next test must not inherit them.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(false);
        AppMessenger::instance().unmount(&snackBarHost);
        models.clear();
        state.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
    }

    static BackendClient &client() { return SupabaseService::requireClient(); }
    // Starts a fresh session and may be called more than once. The old state goes first because it
    // holds a pointer to the client that the shutdown takes away.
    void signIn(const BackendUser &user)
    {
        state.reset();
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        // Past the backend's sign-in limit for one address, once per sign-in.
        signIns += 1;
        backend->setClockOffset(signIns * 301);
        testing::runTask(client().signInWithPassword(user.email, user.password));
        // Connected after the sign-in and with the client as context, so the connection ends with
        // that client. Both loads and actions sent to this function are counted.
        QObject::connect(&client(), &BackendClient::requestSent, &client(), [this](const HttpRequest &request) {
            if (request.path == u"/functions/v1/admin-dashboard"_s)
                ++consoleCalls;
        });
        state = std::make_unique<AppState>(AppState::Services {.client = &client()});
        // Run to its end here, so the state already knows about the admin right when a model
        // receives it.
        testing::runTask(state->refreshAdminStatus());
    }
    // Without a script the model keeps its own loaders and talks to the local backend. The fixture
    // owns the model, so the returned pointer is good until the teardown.
    AdminDashboardModel *model(const std::shared_ptr<Scripted> &script = {})
    {
        models.push_back(std::make_unique<AdminDashboardModel>());
        AdminDashboardModel *made = models.back().get();
        made->setState(state.get());
        if (script)
            made->setLoaders(scripted(script));
        return made;
    }
    // The console on its users tab, loaded.
    QQuickItem *usersTab(AdminDashboardModel *dashboard, QSize size = QSize(1400, 1000))
    {
        QQuickItem *root = harness.load(QByteArrayLiteral("import Kirt\nAdminDashboardSection {}\n"), size,
            {{u"dashboard"_s, QVariant::fromValue<QObject *>(dashboard)}});
        // GoogleTest's ASSERT macros need a function returning void, so this one only notes the
        // failure; callers assert that the returned root is not null.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        // The tab is chosen after the first load is complete, so the rows exist when a test looks
        // for them.
        EXPECT_TRUE(ViewHarness::waitFor([&] { return !dashboard->loading() && dashboard->metrics(); }));
        dashboard->setTab(u"users"_s);
        harness.settle();
        return root;
    }
    // The gate belongs to snackBarHost and is freed with the fixture. It is also listed in gates,
    // so the destructor can open one that a test left shut.
    Gate *gate()
    {
        auto *made = new Gate;
        made->setParent(&snackBarHost);
        gates.append(made);
        return made;
    }
    // Rows are found by object name, "userRow_" followed by the account's id; null when the table
    // has no such row.
    QQuickItem *row(const QString &id) const { return harness.find(u"userRow_"_s + id); }
    QQuickItem *inRow(const QString &id, const QString &name) const { return ViewHarness::findItem(row(id), name); }
    // A missing item counts as not shown, just like a hidden one, so EXPECT_FALSE(shown(...))
    // passes in both cases. isVisible() also takes hidden parents into account.
    bool shown(QQuickItem *item) const { return item && item->isVisible(); }
    // Reads the values the table model hands to a row, which lets a test check tooltips without
    // hovering. An id that is not in the table gives an empty map, whose values read as empty
    // strings or 0.
    QVariantMap rowValues(const QString &id) const
    {
        auto *table = harness.find<AdminUserTableModel>(u"userTableModel"_s);
        for (const QVariant &value : table->rows()) {
            if (value.toMap().value(u"id"_s) == id)
                return value.toMap();
        }
        return {};
    }
    // Adds to what the field already holds: typing "zzz" after "  MIA " leaves "  MIA zzz". To
    // empty a field the tests set its text property.
    void type(QQuickItem *field, const QString &text)
    {
        field->forceActiveFocus(Qt::TabFocusReason);
        typeText(harness.window(), text);
        harness.settle();
    }
    // The first argument of the latest message, or an empty string when there has been none.
    QString lastSnackBar() const { return snackBars.isEmpty() ? QString() : snackBars.last().first().toString(); }
    // Grabbing makes the window render, so taking turns with settle() gives changes that follow
    // from one frame the chance to be drawn in the next.
    void letFramesPass()
    {
        for (int i = 0; i < 4; ++i) {
            harness.settle();
            harness.grab();
        }
    }

    static inline BackendUser admin;
    static inline BackendUser member;
    // Static because the backend's clock outlives a single test: the first sign-in sets the offset
    // to 301, the second to 602. Starting again in each test would put the clock back to an offset
    // already used.
    static inline qint64 signIns = 0;
    // Declared before prefs and secrets, whose files lie in it: members are destroyed in reverse
    // order, so the directory goes after both.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    QObject snackBarHost;
    // Listens from the construction of the fixture on, so tests that expect no message compare the
    // count with one taken earlier.
    QSignalSpy snackBars {&AppMessenger::instance(), &AppMessenger::snackBarRequested};
    QList<QPointer<Gate>> gates;
    std::unique_ptr<AppState> state;
    std::vector<std::unique_ptr<AdminDashboardModel>> models;
    // Rises with the console's own loading as well, so tests compare it with a value noted just
    // before the step in question.
    int consoleCalls = 0;
    // The last member, so it is built when everything else exists and is destroyed first.
    ViewHarness harness;
};

TEST_F(AdminUsersTab, EachRowShowsItsAccountAndOnlyTheActionsThatApply)
{
    signIn(admin);
    auto script = std::make_shared<Scripted>();
    script->accounts = pictureAccounts();
    script->adminIds = {u"noah"_s};
    AdminMail mail;
    mail.subject = u"Welcome"_s;
    // A fixed date rather than at(), because the tooltip below spells it out as 3.11.2025.
    mail.createdAt = QDateTime(QDate(2025, 11, 3), QTime(9, 5));
    mail.sentUserIds = {u"mia"_s};
    script->mails = {mail};
    ASSERT_NE(usersTab(model(script)), nullptr);

    // The operator's own account, matched in other letters: "You", no role and no delete.
    EXPECT_TRUE(shown(inRow(u"self"_s, u"youBadge"_s)));
    EXPECT_FALSE(shown(inRow(u"self"_s, u"roleButton"_s)));
    EXPECT_FALSE(shown(inRow(u"self"_s, u"deleteButton"_s)));
    EXPECT_FALSE(shown(inRow(u"self"_s, u"resendButton"_s))) << "confirmed";
    EXPECT_FALSE(shown(inRow(u"mia"_s, u"youBadge"_s)));
    EXPECT_TRUE(shown(inRow(u"mia"_s, u"resendButton"_s)));
    EXPECT_TRUE(shown(inRow(u"mia"_s, u"deleteButton"_s)));
    EXPECT_TRUE(shown(inRow(u"noah"_s, u"adminIcon"_s)));
    // The same button grants or takes the right; the script lists noah among the administrators
    // and mia not.
    EXPECT_EQ(rowValues(u"noah"_s).value(u"roleTooltip"_s).toString(), u"Remove administrator rights"_s);
    EXPECT_EQ(rowValues(u"mia"_s).value(u"roleTooltip"_s).toString(), u"Make administrator"_s);

    // Unnamed: the address as the name, no second line, its first letter upper case.
    EXPECT_EQ(inRow(u"unnamed"_s, u"displayName"_s)->property("text").toString(), u"zeno@example.org"_s);
    EXPECT_FALSE(shown(inRow(u"unnamed"_s, u"emailLine"_s)));
    EXPECT_EQ(inRow(u"unnamed"_s, u"avatarLetter"_s)->property("text").toString(), u"Z"_s);
    EXPECT_EQ(inRow(u"blank"_s, u"avatarLetter"_s)->property("text").toString(), u"?"_s);

    // No activity and no sign-in: "Never active", and the tooltip says so for the sign-in.
    EXPECT_EQ(inRow(u"mia"_s, u"lastActiveText"_s)->property("text").toString(), u"Never active"_s);
    EXPECT_EQ(rowValues(u"mia"_s).value(u"lastSignInTooltip"_s).toString(), u"Last sign-in: Never active"_s);
    // A missing date reads "Never active" in this table; mia has a creation date, so this cell
    // must show something else.
    EXPECT_NE(inRow(u"mia"_s, u"createdText"_s)->property("text").toString(), u"Never active"_s);
    EXPECT_EQ(rowValues(u"mia"_s).value(u"itemsTooltip"_s).toString(), u"0 created/updated in the last 24 hours"_s);
    // The badge depends on the changes of the last 24 hours: mia has none, the operator 14.
    EXPECT_FALSE(shown(inRow(u"mia"_s, u"changedBadge"_s)));
    EXPECT_TRUE(shown(inRow(u"self"_s, u"changedBadge"_s)));

    // The mail figures, and the updates answer.
    EXPECT_EQ(rowValues(u"mia"_s).value(u"mailCount"_s).toInt(), 1);
    EXPECT_EQ(rowValues(u"mia"_s).value(u"mailTooltip"_s).toString(),
        u"Write email. Sent so far: 1, last on 3.11.2025: Welcome"_s);
    // The one mail went to mia alone, so the operator's tooltip has no count, date or subject to
    // add.
    EXPECT_EQ(rowValues(u"self"_s).value(u"mailTooltip"_s).toString(), u"Write email"_s);
    EXPECT_EQ(rowValues(u"mia"_s).value(u"updateMailsText"_s).toString(), u"Updates: no"_s);
    EXPECT_EQ(rowValues(u"unnamed"_s).value(u"updateMailsText"_s).toString(), u"Updates: not asked"_s);
    EXPECT_EQ(rowValues(u"unnamed"_s).value(u"updateMailsTooltip"_s).toString(), QString());
    EXPECT_FALSE(shown(inRow(u"mia"_s, u"mailAction"_s))) << "no compose dialog is wired here yet";
}

TEST_F(AdminUsersTab, SearchSelectionAndTheHeaderBoxWorkOnTheVisibleAccounts)
{
    signIn(admin);
    auto script = std::make_shared<Scripted>();
    script->accounts = pictureAccounts();
    AdminDashboardModel *dashboard = model(script);
    ASSERT_NE(usersTab(dashboard), nullptr);
    auto *table = harness.find<AdminUserTableModel>(u"userTableModel"_s);
    QQuickItem *header = harness.find(u"headerCheck"_s);
    ASSERT_NE(table, nullptr);
    // The four demo users among the nine accounts are left out here.
    EXPECT_EQ(table->visibleCount(), 5);

    harness.click(inRow(u"mia"_s, u"rowCheck"_s));
    EXPECT_EQ(table->headerCheckState(), int(Qt::PartiallyChecked));
    EXPECT_TRUE(shown(harness.find(u"clearSelection"_s)));
    // Pressing the half-ticked box ticks the rest instead of clearing the one that was ticked.
    harness.click(header);
    EXPECT_EQ(table->headerCheckState(), int(Qt::Checked));
    EXPECT_EQ(dashboard->selectedIds().size(), 5);

    type(harness.find(u"userSearch"_s), u"  MIA "_s);
    // The model keeps the text as typed, while the filter ignores the outer spaces and the case: "
    // MIA " finds Mia Sommer and nobody else.
    EXPECT_EQ(dashboard->search(), u"  MIA "_s);
    EXPECT_EQ(table->visibleCount(), 1);
    // The box speaks for the visible accounts, and the one still visible is ticked.
    EXPECT_EQ(table->headerCheckState(), int(Qt::Checked));
    harness.click(header);
    // Five were ticked and mia is taken away, which leaves the four the search hides.
    EXPECT_EQ(dashboard->selectedIds().size(), 4) << "only the visible account is unticked";
    EXPECT_EQ(table->selectedCount(), 4) << "hidden ticks still count for the mail";
    EXPECT_EQ(table->mailSelectedLabel(), u"Email 4"_s);

    // Nothing found: count 0, the text, and a header box that cannot be pressed.
    type(harness.find(u"userSearch"_s), u"zzz"_s);
    // The field now holds "  MIA zzz", since typing adds to the earlier search.
    EXPECT_EQ(table->visibleCount(), 0);
    EXPECT_TRUE(shown(harness.find(u"noUsers"_s)));
    EXPECT_FALSE(header->isEnabled());

    // Switched to the demo users and back, the table is made anew and shows the search it
    // still filters by.
    harness.click(harness.find(u"segment_1"_s));
    EXPECT_TRUE(shown(harness.find(u"guestTable"_s)));
    harness.click(harness.find(u"segment_0"_s));
    harness.settle();
    EXPECT_EQ(harness.find(u"userSearch"_s)->property("text").toString(), u"  MIA zzz"_s);

    // Emptied through the property, as typing could only add. The four hidden ticks are still
    // there, so the button to clear them is too.
    harness.find<QQuickItem>(u"userSearch"_s)->setProperty("text", QString());
    harness.settle();
    harness.click(harness.find(u"clearSelection"_s));
    EXPECT_TRUE(dashboard->selectedIds().isEmpty());
    EXPECT_FALSE(shown(harness.find(u"clearSelection"_s)));
}

TEST_F(AdminUsersTab, SortHeadersStartDescendingExceptNamesAndFlip)
{
    signIn(admin);
    auto script = std::make_shared<Scripted>();
    script->accounts = pictureAccounts();
    AdminDashboardModel *dashboard = model(script);
    ASSERT_NE(usersTab(dashboard), nullptr);
    // shown() also covers the case that no arrow exists at all.
    EXPECT_FALSE(shown(harness.find(u"sortArrow"_s))) << "no column chosen";

    harness.click(harness.find(u"sort_created"_s));
    EXPECT_EQ(dashboard->sortColumn(), u"created"_s);
    EXPECT_FALSE(dashboard->sortAscending());
    auto *table = harness.find<AdminUserTableModel>(u"userTableModel"_s);
    // Of the creation dates, mia's is 3 days back, the unnamed account's 30, noah's 200 and the
    // operator's 400.
    EXPECT_EQ(table->rows().first().toMap().value(u"id"_s).toString(), u"mia"_s) << "newest first";
    EXPECT_EQ(table->rows().last().toMap().value(u"id"_s).toString(), u"blank"_s) << "without a date last";
    EXPECT_TRUE(shown(ViewHarness::findItem(harness.find(u"sort_created"_s), u"sortArrow"_s)));

    harness.click(harness.find(u"sort_created"_s));
    EXPECT_TRUE(dashboard->sortAscending());
    // By keyboard.
    harness.find(u"sort_name"_s)->forceActiveFocus(Qt::TabFocusReason);
    // Space on the focused header has to do the same as a click.
    harness.press(Qt::Key_Space);
    EXPECT_EQ(dashboard->sortColumn(), u"name"_s);
    EXPECT_TRUE(dashboard->sortAscending());
}

TEST_F(AdminUsersTab, TheDemoTableNamesGuestsShortAndDeletesThroughTheQuestion)
{
    signIn(admin);
    auto script = std::make_shared<Scripted>();
    script->accounts = pictureAccounts();
    AdminDashboardModel *dashboard = model(script);
    ASSERT_NE(usersTab(dashboard), nullptr);
    dashboard->chooseSegment(1);
    harness.settle();
    auto *guests = harness.find<AdminGuestTableModel>(u"guestTableModel"_s);
    ASSERT_NE(guests, nullptr);
    // The three guests with a deletion date and the one without, in the order of the script.
    ASSERT_EQ(guests->rows().size(), 4);
    const QVariantMap first = guests->rows().at(0).toMap();
    // "Guest" and the first eight characters of the id stand in for a name.
    EXPECT_EQ(first.value(u"name"_s).toString(), u"Guest 0f3c9a1e"_s);
    // 170 hours and a minute are 7 days and 2 hours; the rest is dropped.
    EXPECT_EQ(first.value(u"remaining"_s).toString(), u"in 7 days"_s);
    EXPECT_EQ(first.value(u"remainingColor"_s).value<QColor>(), ThemeTokens::instance()->textPrimary());
    const QVariantMap soon = guests->rows().at(1).toMap();
    // Less than a day away, so it is told in hours and in the warning colour.
    EXPECT_EQ(soon.value(u"remaining"_s).toString(), u"in 20 h"_s);
    EXPECT_EQ(soon.value(u"remainingColor"_s).value<QColor>(), ThemeTokens::instance()->warning());
    // This guest's deletion time passed three hours ago, so there is no time left to give.
    EXPECT_EQ(guests->rows().at(2).toMap().value(u"remaining"_s).toString(), u"With the next run"_s);
    EXPECT_FALSE(guests->rows().at(3).toMap().value(u"hasDeleteAt"_s).toBool());
    EXPECT_EQ(guests->rows().at(3).toMap().value(u"createdText"_s).toString(), u"Never active"_s);

    QQuickItem *guestRow = harness.find(u"guestRow_a81d2c44-1b2c-4d3e-8f90-112233445566"_s);
    harness.click(ViewHarness::findItem(guestRow, u"guestDelete"_s));
    harness.settle();
    auto *message = harness.find(u"deleteMessage"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(),
        u"The account Guest a81d2c44 and all of its data will be permanently deleted."_s);
    harness.press(Qt::Key_Escape);
    harness.settle();
    // The one load is the console's first.
    EXPECT_EQ(script->loads, 1) << "no reload after a dialog closed without deleting";
}

// Fails like a refused request. The co_await makes this a coroutine, so the error is kept in the
// task and thrown where the dialog awaits it, not at the call. A null gate passes at once, so
// nothing is delayed.
QCoro::Task<void> failWith(QString message)
{
    co_await passAfter(nullptr);
    throw AdminError(message);
}

// A request that succeeds, but not before the test opens the gate.
QCoro::Task<void> passWhenOpen(QPointer<Gate> gate)
{
    co_await passAfter(gate);
}

// Compares the address exactly and gives an empty string when no loaded account has it, so tests
// can wait both for an account to appear and for it to go.
QString idOf(const AdminDashboardModel &dashboard, const QString &email)
{
    for (const AdminUser &user : dashboard.users()) {
        if (user.email == email)
            return user.id;
    }
    return {};
}

// Runs against the backend with the model's own loaders. Deleting the account through its row also
// leaves the shared backend as it was found.
TEST_F(AdminUsersTab, ACreatedUserAppearsAfterTheReloadAndGoesWithItsDelete)
{
    signIn(admin);
    AdminDashboardModel *dashboard = model();
    ASSERT_NE(usersTab(dashboard), nullptr);
    harness.click(harness.find(u"addUserButton"_s));
    harness.settle();
    // Typed without a click, because the dialog opens with the address field focused. The first
    // Return moves to the password, the second sends the form.
    typeText(harness.window(), u"created@example.com"_s);
    harness.press(Qt::Key_Return);
    typeText(harness.window(), u"  password1  "_s);
    harness.press(Qt::Key_Return);
    // The list is filled by loading, so finding the address here proves that the console has
    // reloaded after the dialog.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !idOf(*dashboard, u"created@example.com"_s).isEmpty(); }));
    EXPECT_EQ(lastSnackBar(), u"User created."_s);
    EXPECT_EQ(harness.find(u"createUserDialog"_s), nullptr) << "closed";
    harness.settle();
    const QString created = idOf(*dashboard, u"created@example.com"_s);
    ASSERT_NE(row(created), nullptr);

    // And deleted again through its row.
    harness.click(inRow(created, u"deleteButton"_s));
    harness.settle();
    EXPECT_EQ(harness.find(u"deleteMessage"_s)->property("text").toString(),
        u"The account created@example.com and all of its data will be permanently deleted."_s);
    harness.click(harness.find(u"confirm"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return idOf(*dashboard, u"created@example.com"_s).isEmpty(); }));
    EXPECT_EQ(lastSnackBar(), u"User deleted."_s);
}

TEST_F(AdminUsersTab, GrantingTheAdminRightShowsOnTheRowAndTheOwnRowOffersNoDelete)
{
    signIn(admin);
    AdminDashboardModel *dashboard = model();
    ASSERT_NE(usersTab(dashboard), nullptr);
    EXPECT_FALSE(shown(inRow(admin.id, u"deleteButton"_s)));
    EXPECT_FALSE(shown(inRow(admin.id, u"roleButton"_s)));
    EXPECT_TRUE(shown(inRow(admin.id, u"youBadge"_s)));
    // The member is shared with other tests, so this makes sure the right really starts out
    // missing before it is granted.
    ASSERT_FALSE(dashboard->adminIds().contains(member.id));

    harness.click(inRow(member.id, u"roleButton"_s));
    harness.settle();
    auto *message = harness.find(u"confirmMessage"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->property("text").toString().startsWith(u"mia@example.com"_s));
    harness.click(harness.find(u"confirm"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return dashboard->adminIds().contains(member.id); }));
    EXPECT_EQ(lastSnackBar(), u"Administrator rights changed."_s);
    harness.settle();
    EXPECT_TRUE(shown(inRow(member.id, u"adminIcon"_s)));

    // And taken back the same way.
    harness.click(inRow(member.id, u"roleButton"_s));
    harness.settle();
    harness.click(harness.find(u"confirm"_s));
    // Waiting for this matters beyond the test: it leaves the shared member without the right, as
    // the check above requires.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !dashboard->adminIds().contains(member.id); }));
}

TEST_F(AdminUsersTab, AFailedDeleteKeepsTheDialogOpenAndCancelNeitherReloadsNorTells)
{
    signIn(admin);
    AdminDashboardModel *dashboard = model();
    ASSERT_NE(usersTab(dashboard), nullptr);
    const int snacks = int(snackBars.size());
    harness.click(inRow(member.id, u"deleteButton"_s));
    harness.settle();
    auto *remove = harness.find<AdminDeleteUserModel>(u"deleteUserModel"_s);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->userId(), member.id);
    // Replaces the dialog's request, so nothing reaches the backend and the shared member survives
    // the press on confirm.
    remove->remove = [](QString) { return failWith(u"user_locked"_s); };
    harness.click(harness.find(u"confirm"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !remove->error().isEmpty(); }));
    harness.settle();
    EXPECT_EQ(remove->error(), u"user_locked"_s);
    EXPECT_FALSE(remove->busy());
    EXPECT_TRUE(shown(harness.find(u"errorBanner"_s)));
    EXPECT_TRUE(harness.find(u"confirm"_s)->isEnabled()) << "a second press tries again";
    EXPECT_TRUE(harness.find(u"cancel"_s)->isEnabled());

    // Noted after the failed attempt, so what is compared below covers just the two ways of
    // closing.
    const int callsBefore = consoleCalls;
    harness.click(harness.find(u"cancel"_s));
    harness.settle();
    EXPECT_EQ(harness.find(u"deleteUserDialog"_s), nullptr);
    // The frame's close does the same.
    harness.click(inRow(member.id, u"deleteButton"_s));
    harness.settle();
    harness.click(harness.find(u"close"_s));
    harness.settle();
    EXPECT_EQ(harness.find(u"deleteUserDialog"_s), nullptr);
    EXPECT_EQ(consoleCalls, callsBefore) << "no reload";
    EXPECT_EQ(snackBars.size(), snacks) << "no message";
    EXPECT_TRUE(dashboard->account(member.id).has_value());
}

TEST_F(AdminUsersTab, ADialogClosedWhileItsRequestRunsAnswersFalseAndTheConsoleStillReloads)
{
    signIn(admin);
    auto script = std::make_shared<Scripted>();
    script->accounts = pictureAccounts();
    AdminDashboardModel *dashboard = model(script);
    ASSERT_NE(usersTab(dashboard), nullptr);
    harness.click(harness.find(u"addUserButton"_s));
    harness.settle();
    auto *create = harness.find<AdminCreateUserModel>(u"createUserModel"_s);
    ASSERT_NE(create, nullptr);
    QPointer<Gate> held = gate();
    // The lambda holds its own copy of the QPointer. The task it returns stays unfinished until
    // held->open(), which keeps the dialog busy for the checks below.
    create->create = [held](QString, QString) { return passWhenOpen(held); };
    create->setEmail(u"late@example.com"_s);
    create->setPassword(u"password1"_s);
    harness.click(harness.find(u"confirm"_s));
    // True straight after the click, as the request has started and is waiting at the gate.
    ASSERT_TRUE(create->busy());
    EXPECT_FALSE(harness.find(u"confirm"_s)->isEnabled());
    EXPECT_FALSE(harness.find(u"cancel"_s)->isEnabled());

    const int loads = script->loads;
    const int snacks = int(snackBars.size());
    // Cancel is disabled while the request runs, but the frame's close still works.
    harness.click(harness.find(u"close"_s));
    harness.settle();
    EXPECT_EQ(harness.find(u"createUserDialog"_s), nullptr) << "closed at once";
    // The request ends after its dialog is gone. The account may have been made by then, so the
    // console has to load once more even though it was told false.
    held->open();
    ASSERT_TRUE(ViewHarness::waitFor([&] { return script->loads == loads + 1; }));
    EXPECT_EQ(snackBars.size(), snacks) << "the dialog answered false: no success text";
}

TEST_F(AdminUsersTab, ResendingTheConfirmationAsksFirstAndSendsOnlyOnYes)
{
    signIn(admin);
    AdminDashboardModel *dashboard = model();
    ASSERT_NE(usersTab(dashboard), nullptr);
    const QString id = idOf(*dashboard, u"unconfirmed@example.com"_s);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(shown(inRow(member.id, u"resendButton"_s))) << "confirmed";
    // The outbox is shared with the rest of the suite, so only the difference counts.
    const qsizetype mailsBefore = backend->outbox().size();

    harness.click(inRow(id, u"resendButton"_s));
    harness.settle();
    EXPECT_EQ(harness.find(u"resendMessage"_s)->property("text").toString(),
        u"Resend the confirmation email to unconfirmed@example.com?"_s);
    harness.click(harness.find(u"cancel"_s));
    harness.settle();
    EXPECT_EQ(backend->outbox().size(), mailsBefore);

    const int callsBefore = consoleCalls;
    harness.click(inRow(id, u"resendButton"_s));
    harness.settle();
    harness.click(harness.find(u"confirm"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return lastSnackBar() == u"Confirmation email sent."_s; }));
    EXPECT_EQ(backend->outbox().size(), mailsBefore + 1);
    // An action goes through the same function as a load, so a reload on top of the send would
    // raise the count by more than one.
    EXPECT_EQ(consoleCalls, callsBefore + 1) << "the one send, no reload";
}

// The create dialog's checks, before anything is sent, and what is sent.
struct CreateCase {
    const char *email;
    const char *password;
    // Empty when no error is expected.
    const char *error;
    // The password as it should arrive, or empty when nothing may be sent at all.
    const char *sentPassword;
};
class AdminCreateUserChecks : public AdminUsersTab, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(AdminCreateUserChecks, CheckTheTrimmedFieldsAndSendThemTrimmed)
{
    signIn(admin);
    auto script = std::make_shared<Scripted>();
    AdminDashboardModel *dashboard = model(script);
    ASSERT_NE(usersTab(dashboard), nullptr);
    harness.click(harness.find(u"addUserButton"_s));
    harness.settle();
    // Gone with its dialog once the account is made.
    QPointer<AdminCreateUserModel> create = harness.find<AdminCreateUserModel>(u"createUserModel"_s);
    ASSERT_NE(create, nullptr);
    QStringList sent;
    // Records what would be sent instead of sending it. sent is captured by reference and outlives
    // the dialog, as both end within this test.
    create->create = [&sent](QString email, QString password) {
        sent = {email, password};
        return done();
    };
    // The address field has the focus when the dialog opens; Enter there moves on.
    typeText(harness.window(), QString::fromUtf8(GetParam().email));
    harness.press(Qt::Key_Return);
    typeText(harness.window(), QString::fromUtf8(GetParam().password));
    harness.press(Qt::Key_Return);
    harness.settle();
    // A null pointer means the dialog closed after a success and took its model along, which
    // counts as no error.
    EXPECT_EQ(create ? create->error() : QString(), QString::fromUtf8(GetParam().error));
    // Looks at the first character: for an empty string that is the terminating zero.
    if (*GetParam().sentPassword) {
        ASSERT_TRUE(ViewHarness::waitFor([&] { return !sent.isEmpty(); }));
        EXPECT_EQ(sent, (QStringList {QString::fromUtf8(GetParam().email).trimmed(),
                            QString::fromUtf8(GetParam().sentPassword)}));
    } else {
        EXPECT_TRUE(sent.isEmpty());
    }
}

// The length is checked after trimming, with the limit between 7 and 8 characters. In the last
// case " 12345678 " is 10 characters as typed and 8 as sent. An address of three spaces counts as
// empty even with a good password.
INSTANTIATE_TEST_SUITE_P(Admin, AdminCreateUserChecks,
    ::testing::Values(CreateCase {"   ", "long enough", "Enter an email address and a password.", ""},
        CreateCase {"", "", "Enter an email address and a password.", ""},
        CreateCase {"new@example.com", "1234567", "The password must be at least 8 characters long.", ""},
        CreateCase {"new@example.com", "12345678", "", "12345678"},
        CreateCase {" new@example.com ", " 12345678 ", "", "12345678"}));

// The users tab in both themes and languages: both tables filled, searched and empty, the mixed
// header box, and every dialog with and without an error.
class AdminUsersTabPictures : public AdminUsersTab, public ::testing::WithParamInterface<testing::Look> {
protected:
    // The look is added to the name, so "admin-guests" in dark German becomes
    // "admin-guests-dark-de".
    void shoot(const QString &name)
    {
        letFramesPass();
        harness.screenshot(name + u"-"_s + lookName);
    }
    void closeDialog()
    {
        harness.press(Qt::Key_Escape);
        harness.settle();
    }
    QString lookName;
};

TEST_P(AdminUsersTabPictures, TablesAndDialogs)
{
    const testing::Look look = GetParam();
    // Loaded before the view, so that the pictures are drawn with this font and not with a
    // substitute.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    lookName = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    signIn(admin);
    auto script = std::make_shared<Scripted>();
    script->accounts = pictureAccounts();
    script->adminIds = {u"noah"_s};
    AdminMail mail;
    mail.subject = u"Welcome"_s;
    mail.createdAt = at(2);
    mail.sentUserIds = {u"mia"_s, u"noah"_s};
    // The same mail three times gives mia and noah a count of 3 each.
    script->mails = {mail, mail, mail};
    AdminDashboardModel *dashboard = model(script);
    ASSERT_NE(usersTab(dashboard, QSize(1400, 900)), nullptr);
    // Two of five accounts, which puts the header box in its mixed state.
    dashboard->setSelectedIds({u"mia"_s, u"unnamed"_s});
    shoot(u"admin-users-mixed"_s);

    type(harness.find(u"userSearch"_s), u"example.com"_s);
    shoot(u"admin-users-searched"_s);
    // Added to the earlier text, so the search is "example.comzzz" and finds nobody.
    type(harness.find(u"userSearch"_s), u"zzz"_s);
    shoot(u"admin-users-empty"_s);

    dashboard->chooseSegment(1);
    shoot(u"admin-guests"_s);

    // The dialogs over the tab.
    dashboard->chooseSegment(0);
    harness.settle();
    harness.click(harness.find(u"addUserButton"_s));
    harness.settle();
    shoot(u"admin-create-user"_s);
    // Both fields are empty, so the dialog shows its own error and no request is made.
    harness.click(harness.find(u"confirm"_s));
    shoot(u"admin-create-user-error"_s);
    closeDialog();

    // The search lives in the model and in the field; both are emptied, so that mia's row is back
    // for the dialogs below.
    dashboard->setSearch({});
    harness.find<QQuickItem>(u"userSearch"_s)->setProperty("text", QString());
    harness.settle();
    harness.click(inRow(u"mia"_s, u"deleteButton"_s));
    harness.settle();
    shoot(u"admin-delete-user"_s);
    auto *remove = harness.find<AdminDeleteUserModel>(u"deleteUserModel"_s);
    ASSERT_NE(remove, nullptr);
    remove->remove = [](QString) { return failWith(u"cannot_delete_self"_s); };
    harness.click(harness.find(u"confirm"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !remove->error().isEmpty(); }));
    shoot(u"admin-delete-user-error"_s);
    closeDialog();

    harness.click(inRow(u"mia"_s, u"roleButton"_s));
    harness.settle();
    shoot(u"admin-confirm-role"_s);
    auto *confirm = harness.find<AdminConfirmModel>(u"confirmModel"_s);
    ASSERT_NE(confirm, nullptr);
    // The dialog's model is given only the address of this local object, so it has to outlive the
    // dialog, which is closed further down before the test ends.
    AdminDialogAction failing;
    failing.run = [] { return failWith(u"admin_set_admin_failed_500"_s); };
    confirm->setAction(&failing);
    harness.click(harness.find(u"confirm"_s));
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !confirm->error().isEmpty(); }));
    shoot(u"admin-confirm-role-error"_s);
    closeDialog();

    harness.click(inRow(u"mia"_s, u"resendButton"_s));
    harness.settle();
    shoot(u"admin-resend"_s);
    closeDialog();

    // The table with its mail actions wired, as the console shows it once it writes mails.
    auto *table = harness.load(R"(
import QtQuick
import Kirt
Item {
    property AdminDashboardModel dashboard: null
    AdminUserTable {
        x: 20; y: 20
        width: parent.width - 40
        dashboard: parent.dashboard
        composeAction: (ids) => {}
        mailLogAction: () => {}
    }
}
)", QSize(1400, 700), {{u"dashboard"_s, QVariant::fromValue<QObject *>(dashboard)}});
    // This load replaces the console with the bare table. The dashboard keeps its accounts, so no
    // new load is awaited.
    ASSERT_NE(table, nullptr) << harness.warnings().join(u'\n').toStdString();
    shoot(u"admin-users-mail"_s);

    // A second dashboard without any accounts; the first one stays alive in models until the
    // teardown.
    auto empty = std::make_shared<Scripted>();
    AdminDashboardModel *nobody = model(empty);
    ASSERT_NE(usersTab(nobody, QSize(1400, 600)), nullptr);
    nobody->chooseSegment(1);
    shoot(u"admin-guests-empty"_s);
}

// One run per look, with the look in the test's name.
INSTANTIATE_TEST_SUITE_P(Admin, AdminUsersTabPictures, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt

#include "admin_users_tab_test.moc"
