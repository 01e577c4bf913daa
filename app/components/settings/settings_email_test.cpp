// The mail settings page and the workspace visibility views: the rows' texts and status lines,
// the Microsoft 365 mailbox with and without the mail scope, the chips and the panel with their
// last-workspace lock, and removals that the local backend refuses, in a real window.

#include "account_workspace_chips_model.h"
#include "settings_account_row.h"
#include "settings_email_section_model.h"
#include "workspace_accounts_model.h"
#include "workspace_accounts_panel_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_controller.h"
#include "globals/calendar_state.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "globals/workspace_controller.h"
#include "models/calendar_account.h"
#include "models/email_account.h"
#include "models/m365_connection.h"
#include "globals/mail_controller.h"
#include "integrations/node_file_service.h"
#include "integrations/sync_coordinator.h"
#include "support/device_store.h"
#include "testing/mail_backend.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// A fixed time handed to the row functions as an argument, so these text tests depend on no clock.
const QDateTime now {QDate(2026, 7, 4), QTime(10, 30)};

// Builds the expected line from the English translations, so a test pins which key and number are
// chosen and not the wording around them. The name in param has to be the placeholder that the
// key's text uses.
QString lastSync(const QString &key, const char *param, qint64 value)
{
    return AppTranslations::t(u"settings_calendars_last_sync"_s, false) + u' '
        + AppTranslations::t(key, false, {{QString::fromLatin1(param), value}});
}

// One age and the line it should give. The name becomes the test's suffix, so it may hold letters
// and digits but no spaces.
struct SyncLineCase {
    const char *name;
    qint64 secondsAgo;
    QString expected;
};

class AccountSyncLine : public ::testing::TestWithParam<SyncLineCase> {};

TEST_P(AccountSyncLine, TellsHowLongAgo)
{
    // The age is taken off the fixed time; the two flags stand for "not syncing" and "not German".
    EXPECT_EQ(accountSyncLine(now.addSecs(-GetParam().secondsAgo), false, false, now), GetParam().expected);
}

// The ages sit just inside each unit, and the numbers are rounded down. 90 seconds give 1 minute,
// 3599 seconds still 59 minutes, and 86340 seconds still 23 hours. From a day on the date is
// shown: 25 hours before 4 July 10:30 is 3 July 09:30.
INSTANTIATE_TEST_SUITE_P(SettingsEmail, AccountSyncLine,
    ::testing::Values(SyncLineCase {"NinetySeconds", 90, lastSync(u"settings_calendars_m_ago"_s, "in_minutes", 1)},
        SyncLineCase {"AlmostAnHour", 59 * 60 + 59, lastSync(u"settings_calendars_m_ago"_s, "in_minutes", 59)},
        SyncLineCase {"AlmostADay", 23 * 3600 + 59 * 60, lastSync(u"settings_calendars_h_ago"_s, "in_hours", 23)},
        SyncLineCase {"MoreThanADay", 25 * 3600, u"Last sync: 3.7. 09:30"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsAccountRowTexts, SyncingNeverSyncedAndStoredErrors)
{
    // A running sync wins over a known time, even one that is just now.
    EXPECT_EQ(accountSyncLine(now, true, false, now), u"Syncing…"_s);
    EXPECT_EQ(accountSyncLine(std::nullopt, false, false, now), u"Last sync: Never"_s);

    // A key with its detail shows the key's text with the detail filled in.
    EXPECT_EQ(accountErrorLine(u"app_state_connection_failed|timeout"_s, false),
        u"Error: Connection failed (timeout)."_s);
    // A message that is no key shows as stored.
    EXPECT_EQ(accountErrorLine(u"Server said no|really"_s, false), u"Error: Server said no|really"_s);
    // Without a bar there is no detail to split off, and the message passes through unchanged.
    EXPECT_EQ(accountErrorLine(u"connection reset"_s, false), u"Error: connection reset"_s);
    // No stored error gives an empty line, without the "Error:" prefix.
    EXPECT_EQ(accountErrorLine(std::nullopt, false), QString());
}

// Builds the same account's row twice, first with the error status and then while syncing, to show
// which parts follow the status and which follow the stored values.
TEST(SettingsAccountRowTexts, MailRowNamesTheServerAndShowsItsStatus)
{
    EmailAccount account;
    account.id = u"mail-1"_s;
    account.name = u"Work"_s;
    account.emailAddress = u"me@example.org"_s;
    account.serverHost = u"imap.example.org"_s;
    account.serverPort = 993;
    // Not a colour Qt can parse, so the row has to fall back to its default, which is checked
    // below.
    account.color = u"not a colour"_s;
    account.syncStatus = u"error"_s;
    account.errorMessage = u"app_state_connection_failed|refused"_s;
    account.lastSyncedAt = now.addSecs(-90);

    SettingsAccountRowValues row = mailAccountRowValues(account, false, now);
    EXPECT_EQ(row.color, QColor(u"#38BDF8"_s));
    EXPECT_EQ(row.badge, u"IMAP"_s);
    EXPECT_EQ(row.subtitle, u"me@example.org • imap.example.org:993"_s);
    EXPECT_TRUE(row.hasError);
    EXPECT_FALSE(row.isSyncing);
    EXPECT_EQ(row.errorLine, u"Error: Connection failed (refused)."_s);
    EXPECT_EQ(row.syncLine, lastSync(u"settings_calendars_m_ago"_s, "in_minutes", 1));

    // The error message and the last sync time stay set on purpose: if the row looked at them and
    // not at the status, the old error would still show here.
    account.syncStatus = u"syncing"_s;
    row = mailAccountRowValues(account, false, now);
    EXPECT_TRUE(row.isSyncing);
    EXPECT_FALSE(row.hasError);
    EXPECT_EQ(row.errorLine, QString()) << "an error shows only with the error status";
    EXPECT_EQ(row.syncLine, u"Syncing…"_s);
}

// The first half has neither an address nor the mail scope, so the subtitle falls back to a
// general name and the hint to sign in again takes the place of the sync line. The second half
// adds both, and the hint goes.
TEST(SettingsAccountRowTexts, Microsoft365MailboxWithAndWithoutTheMailScope)
{
    M365Connection connection;
    connection.id = u"m365-1"_s;
    connection.userId = u"u"_s;
    connection.scopeGranted = u"Calendars.Read"_s;
    // Set from the start, so the empty sync line below comes from the missing scope and not from a
    // missing time.
    connection.lastSyncAt = now.addSecs(-90);

    SettingsAccountRowValues row = m365MailRowValues(connection, false, now);
    EXPECT_EQ(row.subtitle, u"Outlook / Exchange"_s);
    EXPECT_EQ(row.badge, u"M365"_s);
    EXPECT_EQ(row.color, QColor(u"#00A4EF"_s));
    EXPECT_EQ(row.note, AppTranslations::t(u"settings_email_m365_reauth_hint"_s, false));
    EXPECT_EQ(row.syncLine, QString()) << "no last sync without the mail scope";

    connection.accountEmail = u"anna@contoso.example"_s;
    // The odd letter case and the second place in the list are deliberate: the mail scope has to
    // be found in spite of both.
    connection.scopeGranted = u"calendars.read MAIL.READ"_s;
    row = m365MailRowValues(connection, false, now);
    EXPECT_EQ(row.subtitle, u"anna@contoso.example"_s);
    EXPECT_EQ(row.note, QString());
    EXPECT_EQ(row.syncLine, lastSync(u"settings_calendars_m_ago"_s, "in_minutes", 1));
    EXPECT_FALSE(row.hasError);
}

// ---------------------------------------------------------------------------------------------
// The page and the visibility views over the state of a signed-in user of the local backend.

const QByteArray emailPageHost = R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    SettingsEmailSection {
        x: 24
        y: 24
        width: 760
    }
}
)";

// Shows the panel and the chips side by side over one state, so a change in one can be checked in
// the other. The workspace comes in as a root property when the scene is loaded, while the chips
// are tied to the account id "mail-home", which a test has to store under exactly that id to see
// them.
const QByteArray panelHost = R"(
import QtQuick
import Kirt

Rectangle {
    id: host
    property string workspaceId
    color: Theme.page
    Rectangle {
        x: 24
        y: 24
        width: 560
        height: panel.implicitHeight + 24
        radius: 12
        color: Theme.card
        WorkspaceAccountsPanel {
            id: panel
            objectName: "panel"
            x: 12
            y: 12
            width: parent.width - 24
            workspaceId: host.workspaceId
        }
    }
    Column {
        x: 24
        y: 320
        width: 560
        spacing: 12
        AccountWorkspaceChips {
            objectName: "mailChips"
            width: parent.width
            accountKind: "email"
            accountId: "mail-home"
        }
    }
}
)";

// Runs the real page over an application state that talks to the local backend as a signed-in
// user. A test usually stores its data first, then calls load(), clicks, and waits with settles()
// for what the backend has to answer. The checks look at three places: the items on screen, the
// state, and the backend's tables.
class SettingsEmailPage : public ::testing::Test {
protected:
    SettingsEmailPage()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        // The expected texts in these tests are English.
        TextLookup::instance()->setGerman(false);
    }
    ~SettingsEmailPage() override
    {
        // Checked after every test of this fixture, so a broken binding fails a test even if its
        // own checks pass.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Theme and language are shared by the whole process and outlive the fixture, so they are
        // put back for the tests that follow.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // The page reads the state as it is at this moment, so data set earlier is there in the first
    // frame. EXPECT is used because ASSERT needs a function that returns nothing.
    QQuickItem *load(const QByteArray &qml = emailPageHost, const QVariantMap &properties = {})
    {
        QQuickItem *root = harness.load(qml, QSize(820, 1000), properties);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // For items that must exist: a missing one fails the test here, with its name. The null
    // pointer is still returned, so a caller that goes on to use it should check it first.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // False both for a hidden item and for one that was never created, since the page may do
    // either with a part it leaves out.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // Searches below one item, because the rows repeat the same inner names. A missing item reads
    // as an empty text.
    QString text(QQuickItem *under, const QString &name) const
    {
        QQuickItem *found = ViewHarness::findItem(under, name);
        return found ? found->property("text").toString() : QString();
    }
    SettingsEmailSectionModel *page() const
    {
        return harness.find<SettingsEmailSectionModel>(u"emailPageModel"_s);
    }
    // Lets the state's coalesced notification through and a frame lay out what it changed.
    void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.settle();
    }
    // Waits for the condition first and lets the view settle after it, so checks on items see the
    // result. It only reports whether the condition came true, so callers wrap it in EXPECT_TRUE.
    bool settles(const std::function<bool()> &done)
    {
        const bool finished = backend.waitUntil(done);
        harness.settle();
        return finished;
    }
    // Puts a connection on the test server and reads it back through the state's own loading, so
    // the scope text takes the same way as in the app. Call it before load() to have the row in
    // the first frame.
    void loadM365(const QString &scope)
    {
        const QString userId = backend.user.id;
        // The last sync lies 110 seconds back, which reads as 1 minute. The text would change at
        // 120 seconds, so a slow run has 10 seconds to spare.
        const auto loaded = backend.server().post(u"/_test/calendar_connections"_s,
            QJsonObject {{u"m365_connections"_s,
                QJsonArray {QJsonObject {{u"id"_s, QString(u"m365-"_s + userId)}, {u"user_id"_s, userId},
                    {u"account_email"_s, u"anna@contoso.example"_s}, {u"scope_granted"_s, scope},
                    {u"last_sync_at"_s, QDateTime::currentDateTimeUtc().addSecs(-110).toString(Qt::ISODate)}}}}});
        ASSERT_EQ(loaded.status, 200);
        backend.run(state.loadM365Data());
        ASSERT_TRUE(state.calendarState().m365Connection);
    }
    // Mail accounts stored on the backend, read back into the state as the app's load would.
    void storeMailAccounts(const QJsonArray &rows)
    {
        backend.seed(u"email_accounts"_s, rows);
        QList<EmailAccount> accounts;
        for (const QJsonValue &row : backend.rows(u"email_accounts?select=*&order=created_at.asc"_s))
            accounts.append(EmailAccount::fromJson(row.toObject()));
        // Writing into the list directly tells nobody, so the notification has to be sent by hand
        // before the page can follow.
        state.mailState().accounts = accounts;
        state._notify();
        nextTurn();
    }
    QJsonObject mailRow(const QString &id, const QString &name, const QString &status,
        const QJsonValue &error = QJsonValue::Null)
    {
        return QJsonObject {{u"id"_s, id}, {u"user_id"_s, backend.user.id}, {u"workspace_id"_s, backend.workspace},
            {u"name"_s, name}, {u"email_address"_s, QString(id + u"@example.org"_s)}, {u"account_type"_s, u"imap"_s},
            {u"server_host"_s, u"imap.example.org"_s}, {u"server_port"_s, 993}, {u"use_ssl"_s, true},
            {u"username"_s, id}, {u"color"_s, u"#0E6470"_s}, {u"is_active"_s, true}, {u"sync_status"_s, status},
            {u"error_message"_s, error},
            {u"last_synced_at"_s, QDateTime::currentDateTimeUtc().addSecs(-(3 * 3600 + 1800)).toString(Qt::ISODate)}};
    }
    // A second workspace, loaded with the first.
    QString addWorkspace(const QString &name)
    {
        // Created with the user's own token, so the workspace belongs to the signed-in user.
        const QJsonObject created = backend.server()
                                        .rpc(u"create_workspace"_s,
                                            {{u"p_name"_s, name}, {u"p_color"_s, u"#7C3AED"_s}, {u"p_icon"_s, QJsonValue::Null}},
                                            backend.user.accessToken)
                                        .object();
        // The call above went past the state, so the workspaces are loaded again before anything
        // can show the new one. If the creation failed, the returned id is empty.
        backend.run(state.workspaceController().loadWorkspaces());
        return created[u"id"_s].toString();
    }
    // Takes the user's way through the row's button, the question and its footer. It returns
    // without waiting for the backend, so a caller that expects a deletion or an error has to wait
    // for it with settles(). The row is given by its position in the list, as in "mailRow_0".
    void answerRemoval(const QString &row, bool yes)
    {
        harness.click(ViewHarness::findItem(item(row), u"mailRemove"_s));
        harness.settle();
        // The question must be open before a button is looked for, which also shows that the row's
        // id led askRemoval to an account.
        ASSERT_TRUE(page()->removalOpen());
        QQuickItem *footer = item(u"removeFooter"_s);
        ASSERT_NE(footer, nullptr);
        harness.click(ViewHarness::findItem(footer, yes ? u"primary"_s : u"cancel"_s));
        harness.settle();
    }

    // The order matters: members are destroyed from the last to the first. The view goes before
    // the state it shows, and the state before the messenger and the backend whose client and sync
    // it borrows.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

// The starting point without any mailbox: the empty text and the offer to connect show, and "Sync
// all" is hidden because it would have nothing to do.
TEST_F(SettingsEmailPage, WithoutAccountsTheCountIsZeroAndTheEmptyStateShows)
{
    load();
    EXPECT_EQ(page()->accountCount(), 0);
    EXPECT_EQ(text(item(u"emailAccountsCard"_s), u"cardTitle"_s), u"Connected email accounts (0):"_s);
    EXPECT_FALSE(shown(u"emailSyncAll"_s));
    EXPECT_TRUE(shown(u"emailEmpty"_s));
    EXPECT_TRUE(shown(u"emailConnectM365"_s));
    EXPECT_FALSE(shown(u"m365Row"_s));
    harness.screenshotEveryLook(u"settings-email-empty"_s);
}

TEST_F(SettingsEmailPage, Microsoft365WithoutTheMailScopeAsksForAReconnect)
{
    loadM365(u"Calendars.Read offline_access"_s);
    load();
    // The connection counts as a mailbox although it cannot be synced yet, so the title says 1 and
    // the empty text is gone while "Sync all" stays hidden.
    EXPECT_EQ(page()->accountCount(), 1);
    EXPECT_EQ(text(item(u"emailAccountsCard"_s), u"cardTitle"_s), u"Connected email accounts (1):"_s);
    EXPECT_FALSE(shown(u"emailSyncAll"_s));
    EXPECT_FALSE(shown(u"emailEmpty"_s));
    EXPECT_FALSE(shown(u"emailConnectM365"_s));
    QQuickItem *row = item(u"m365Row"_s);
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(text(row, u"accountRowSubtitle"_s), u"anna@contoso.example"_s);
    EXPECT_EQ(text(row, u"accountRowNote"_s), AppTranslations::t(u"settings_email_m365_reauth_hint"_s, false));
    // The sync line exists in the row but is hidden, whereas the chips further down must not have
    // been created at all, hence the search for a null pointer there.
    EXPECT_FALSE(ViewHarness::findItem(row, u"accountRowSync"_s)->isVisible());
    EXPECT_TRUE(shown(u"m365Reconnect"_s));
    EXPECT_FALSE(shown(u"m365Fetch"_s));
    EXPECT_EQ(harness.find(u"m365Chips"_s), nullptr);

    // Its visibility list offers only the calendar switch.
    const QList<WorkspaceAccountEntry> entries = workspaceAccountEntries(state, backend.workspace);
    ASSERT_EQ(entries.size(), 1);
    ASSERT_EQ(entries[0].switches.size(), 1);
    EXPECT_EQ(entries[0].switches[0].labelKey, u"workspace_accounts_calendar"_s);
    harness.screenshotEveryLook(u"settings-email-m365-no-mail-scope"_s);
}

TEST_F(SettingsEmailPage, Microsoft365WithTheMailScopeSyncsAndShowsItsInboxChips)
{
    loadM365(u"Calendars.Read Mail.Read"_s);
    // The chips need a second workspace: with a single one there is nothing to choose and they
    // stay hidden.
    addWorkspace(u"Studio"_s);
    load();
    EXPECT_TRUE(shown(u"emailSyncAll"_s));
    EXPECT_FALSE(shown(u"emailEmpty"_s));
    QQuickItem *row = item(u"m365Row"_s);
    // The 110 seconds set by loadM365 read as 1 minute.
    EXPECT_EQ(text(row, u"accountRowSync"_s), lastSync(u"settings_calendars_m_ago"_s, "in_minutes", 1));
    EXPECT_TRUE(shown(u"m365Fetch"_s));
    EXPECT_FALSE(shown(u"m365Reconnect"_s));
    ASSERT_TRUE(shown(u"m365Chips"_s));
    // A Microsoft 365 mailbox shows in every workspace until links say otherwise.
    QQuickItem *chips = item(u"m365Chips"_s);
    // No link has been stored for this mailbox, so both workspaces show it by default.
    EXPECT_TRUE(ViewHarness::findItem(chips, u"workspaceChip_0"_s)->property("shown").toBool());
    EXPECT_TRUE(ViewHarness::findItem(chips, u"workspaceChip_1"_s)->property("shown").toBool());
    harness.screenshotEveryLook(u"settings-email-m365-mail-scope"_s);
}

// One account for each look a row can have: fine, syncing, an error with a known key, and an error
// with a free message. The rows are named by position, so mailRow_2 is the third account stored
// here.
TEST_F(SettingsEmailPage, AccountsSyncingInErrorAndFine)
{
    storeMailAccounts({mailRow(u"fine"_s, u"Home"_s, u"ok"_s),
        mailRow(u"syncing"_s, u"Work"_s, u"syncing"_s),
        mailRow(u"broken"_s, u"Club"_s, u"error"_s, u"app_state_connection_failed|certificate expired"_s),
        mailRow(u"odd"_s, u"Shop"_s, u"error"_s, u"Mailbox locked"_s)});
    load();
    EXPECT_EQ(page()->accountCount(), 4);
    EXPECT_TRUE(shown(u"emailSyncAll"_s));
    EXPECT_FALSE(shown(u"emailEmpty"_s));

    QQuickItem *fine = item(u"mailRow_0"_s);
    // Three and a half hours since the last sync are rounded down to 3.
    EXPECT_EQ(text(fine, u"accountRowSync"_s), lastSync(u"settings_calendars_h_ago"_s, "in_hours", 3));
    EXPECT_FALSE(fine->property("hasError").toBool());
    EXPECT_TRUE(ViewHarness::findItem(fine, u"mailSync"_s)->property("pressAction").isValid());

    QQuickItem *syncing = item(u"mailRow_1"_s);
    EXPECT_EQ(text(syncing, u"accountRowSync"_s), u"Syncing…"_s);
    QQuickItem *syncButton = ViewHarness::findItem(syncing, u"mailSync"_s);
    // A button without an action is a disabled one. This is the visible side of the check in
    // syncAccount, which ignores an account that is already syncing.
    EXPECT_TRUE(syncButton->property("pressAction").isNull());
    EXPECT_TRUE(ViewHarness::findItem(syncing, u"mailSyncSpinner"_s)->isVisible());
    // Edit and remove stay on while it syncs.
    EXPECT_FALSE(ViewHarness::findItem(syncing, u"mailEdit"_s)->property("pressAction").isNull());

    QQuickItem *broken = item(u"mailRow_2"_s);
    EXPECT_TRUE(broken->property("hasError").toBool());
    EXPECT_EQ(text(broken, u"accountRowError"_s), u"Error: Connection failed (certificate expired)."_s);
    EXPECT_TRUE(ViewHarness::findItem(broken, u"accountRowErrorBadge"_s)->isVisible());
    // This message is no translation key, so it follows "Error:" word for word.
    EXPECT_EQ(text(item(u"mailRow_3"_s), u"accountRowError"_s), u"Error: Mailbox locked"_s);
    harness.screenshotEveryLook(u"settings-email-accounts"_s);
}

// Goes through every way out of the question in turn: cancel, Escape, a yes that the backend
// refuses, and a yes that it carries out. The account may disappear for good only after the last
// one.
TEST_F(SettingsEmailPage, ARefusedRemovalBringsTheAccountBackWithItsError)
{
    storeMailAccounts({mailRow(u"keep-me"_s, u"Home"_s, u"ok"_s)});
    load();
    harness.click(ViewHarness::findItem(item(u"mailRow_0"_s), u"mailRemove"_s));
    harness.settle();
    ASSERT_TRUE(shown(u"removeText"_s));
    EXPECT_EQ(item(u"removeTitle"_s)->property("text").toString(),
        AppTranslations::t(u"settings_email_disconnect_email_account"_s, false));
    // The name in the question comes from the copy that askRemoval took.
    EXPECT_EQ(item(u"removeText"_s)->property("text").toString(), u"Disconnect email account \"Home\"?"_s);
    harness.screenshotEveryLook(u"settings-email-removal-question"_s);
    // Cancel keeps it, and so does Escape.
    harness.click(ViewHarness::findItem(item(u"removeFooter"_s), u"cancel"_s));
    harness.settle();
    EXPECT_FALSE(page()->removalOpen());
    harness.click(ViewHarness::findItem(item(u"mailRow_0"_s), u"mailRemove"_s));
    harness.settle();
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_FALSE(page()->removalOpen());
    // Neither way of closing the question may have touched the list.
    EXPECT_EQ(state.mailState().accounts.size(), 1);

    // From here on the server refuses requests that mention this id, which includes the deletion.
    backend.server().failRequestsContaining({u"keep-me"_s});
    answerRemoval(u"mailRow_0"_s, true);
    // The error is the sign that the refusal has arrived; looking at the list earlier could catch
    // it halfway through the removal.
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_error_delete_email_account"_s; }));
    ASSERT_EQ(state.mailState().accounts.size(), 1);
    EXPECT_EQ(state.mailState().accounts.first().id, u"keep-me"_s);
    EXPECT_TRUE(settles([&] { return shown(u"mailRow_0"_s); }));
    // The account has to come back with its visibility too, not just as an entry in the list.
    EXPECT_TRUE(state.isAccountShown(u"email"_s, u"keep-me"_s, false, backend.workspace));
    // This query does not name the id, so it gets through although the refusal is still in force.
    EXPECT_EQ(backend.rows(u"email_accounts?select=id"_s).size(), 1);

    // An empty list lifts the refusal, and the same click now deletes the account.
    backend.server().failRequestsContaining({});
    answerRemoval(u"mailRow_0"_s, true);
    // The backend's table is what is waited for, so the account is known to be gone there and not
    // just from the page.
    EXPECT_TRUE(settles([&] { return backend.rows(u"email_accounts?select=id"_s).isEmpty(); }));
    EXPECT_TRUE(state.mailState().accounts.isEmpty());
    EXPECT_TRUE(shown(u"emailEmpty"_s));
}

// Two removals that must stop early, at different places: the page's model drops the one for an
// account without an id, and the state turns down the other because no workspace is active.
TEST_F(SettingsEmailPage, WithoutAWorkspaceOrAnIdNothingIsRemoved)
{
    EmailAccount unsaved;
    unsaved.name = u"Draft"_s;
    storeMailAccounts({mailRow(u"stays"_s, u"Home"_s, u"ok"_s)});
    // Added in memory after the stored account, so it becomes mailRow_1 and the backend knows
    // nothing of it.
    state.mailState().accounts.append(unsaved);
    state._notify();
    load();

    // The question opens here as well, since askRemoval treats the missing id as an empty one.
    // answerRemoval then closes it and returns before it asks the state to delete anything.
    answerRemoval(u"mailRow_1"_s, true);
    // Gives a wrong removal the chance to show before the list is counted.
    nextTurn();
    EXPECT_EQ(state.mailState().accounts.size(), 2) << "an account without id has nothing to remove";

    // The stored account has an id, so this time the request reaches the state, which answers with
    // an error of its own.
    state._setActiveWorkspaceId(std::nullopt);
    answerRemoval(u"mailRow_0"_s, true);
    EXPECT_TRUE(settles([&] { return state.lastError() == u"app_state_no_workspace_not_saved"_s; }));
    // Two in the state but one in the table below, because the draft was never stored.
    EXPECT_EQ(state.mailState().accounts.size(), 2);
    EXPECT_EQ(backend.rows(u"email_accounts?select=id"_s).size(), 1);
}

// The calendar counterpart of the refused mail removal. It calls the state directly and loads no
// page, so it needs neither a notification nor a frame to settle.
TEST_F(SettingsEmailPage, ARefusedCalendarRemovalBringsTheAccountBack)
{
    backend.seed(u"calendar_accounts"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"cal-keep"_s}, {u"user_id"_s, backend.user.id},
            {u"workspace_id"_s, backend.workspace}, {u"name"_s, u"Family"_s}, {u"account_type"_s, u"caldav"_s},
            {u"server_url"_s, u"https://dav.example.org/"_s}, {u"username"_s, u"anna"_s},
            {u"color"_s, u"#0E6470"_s}, {u"is_active"_s, true}}});
    QList<CalendarAccount> accounts;
    for (const QJsonValue &row : backend.rows(u"calendar_accounts?select=*"_s))
        accounts.append(CalendarAccount::fromJson(row.toObject()));
    ASSERT_EQ(accounts.size(), 1);
    state.calendarState().accounts = accounts;

    backend.server().failRequestsContaining({u"cal-keep"_s});
    // run() finishes the task before it returns, so the checks can follow at once, unlike after a
    // click.
    backend.run(state.deleteCalendarAccount(u"cal-keep"_s));
    EXPECT_EQ(state.lastError(), u"app_state_error_delete_calendar_account"_s);
    ASSERT_EQ(state.calendarState().accounts.size(), 1);
    EXPECT_EQ(state.calendarState().accounts.first().id, u"cal-keep"_s);

    // The refusal is lifted first, so the missing workspace is the one reason left for the next
    // attempt to fail.
    backend.server().failRequestsContaining({});
    state._setActiveWorkspaceId(std::nullopt);
    backend.run(state.deleteCalendarAccount(u"cal-keep"_s));
    EXPECT_EQ(state.lastError(), u"app_state_no_workspace_not_saved"_s);
    EXPECT_EQ(state.calendarState().accounts.size(), 1);

    // With the workspace back and no refusal, the same call now goes through, which shows that the
    // two failures left the account fit to be deleted.
    state._setActiveWorkspaceId(backend.workspace);
    backend.run(state.deleteCalendarAccount(u"cal-keep"_s));
    EXPECT_TRUE(state.calendarState().accounts.isEmpty());
    EXPECT_TRUE(backend.rows(u"calendar_accounts?select=id"_s).isEmpty());
}

// Uses one workspace throughout, first without and then with an account, and keeps the panel
// loaded in between, so the count has to follow the state by itself.
TEST_F(SettingsEmailPage, ThePanelCountsAndFoldsOutTheWorkspacesSwitches)
{
    // The panel and the chips take their workspaces from the state, so these are loaded before the
    // scene.
    backend.run(state.workspaceController().loadWorkspaces());
    load(panelHost, {{u"workspaceId"_s, backend.workspace}});
    QQuickItem *panel = item(u"panel"_s);
    // No accounts: "0 visible", closed, and open the empty text.
    EXPECT_EQ(text(panel, u"accountsPanelCount"_s), u"0 visible"_s);
    // The list starts folded, and a click on the header opens it; the empty text can be seen only
    // after that.
    EXPECT_FALSE(panel->property("model").value<WorkspaceAccountsPanelModel *>()->expanded());
    EXPECT_FALSE(ViewHarness::findItem(panel, u"accountsPanelList"_s)->isVisible());
    harness.click(item(u"accountsPanelHeader"_s));
    harness.settle();
    EXPECT_TRUE(shown(u"accountsEmpty"_s));
    // With one workspace the chips show nothing.
    EXPECT_FALSE(shown(u"mailChips"_s));

    // The name is deliberately the same as the address that mailRow makes from the id, so the
    // entry's subtitle has nothing to add.
    storeMailAccounts({mailRow(u"mail-home"_s, u"mail-home@example.org"_s, u"ok"_s)});
    EXPECT_EQ(text(panel, u"accountsPanelCount"_s), u"1 visible"_s);
    const QList<WorkspaceAccountEntry> entries = workspaceAccountEntries(state, backend.workspace);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].subtitle, QString()) << "an address equal to the name is not repeated";
    EXPECT_FALSE(ViewHarness::findItem(item(u"accountRow_0"_s), u"accountSubtitle"_s)->isVisible());
    // Its only workspace cannot hide it.
    EXPECT_FALSE(item(u"accountSwitch_0_0"_s)->property("switchEnabled").toBool());
    harness.screenshotEveryLook(u"workspace-accounts-panel-open"_s);
}

// Follows one account from being visible in its home workspace alone to being visible in two. The
// panel looks at the second workspace, so its count goes from 0 to 1 with the chip.
TEST_F(SettingsEmailPage, TheChipsLockTheLastWorkspaceAndFollowTheSwitches)
{
    const QString studio = addWorkspace(u"Studio"_s);
    ASSERT_FALSE(studio.isEmpty());
    // The stored links decide which chips are on, so the state has them before the account
    // appears.
    backend.run(state.calendarController().loadAccountLinks());
    storeMailAccounts({mailRow(u"mail-home"_s, u"Home"_s, u"ok"_s)});
    load(panelHost, {{u"workspaceId"_s, studio}});
    ASSERT_TRUE(shown(u"mailChips"_s));
    QQuickItem *chips = item(u"mailChips"_s);
    QQuickItem *home = ViewHarness::findItem(chips, u"workspaceChip_0"_s);
    QQuickItem *other = ViewHarness::findItem(chips, u"workspaceChip_1"_s);
    ASSERT_TRUE(home && other);
    // Homed in the first workspace only: locked there with the reason, free in the other.
    EXPECT_TRUE(home->property("shown").toBool());
    EXPECT_TRUE(home->property("locked").toBool());
    EXPECT_FALSE(other->property("shown").toBool());
    EXPECT_EQ(text(item(u"panel"_s), u"accountsPanelCount"_s), u"0 visible"_s);
    // A click on the locked chip has to change nothing; the turn after it gives a wrong change
    // time to reach the state.
    harness.click(home);
    nextTurn();
    EXPECT_TRUE(state.isAccountShown(u"email"_s, u"mail-home"_s, false, backend.workspace));
    harness.screenshotEveryLook(u"account-workspace-chips-locked"_s);

    // The chips were made anew for each look: the other one is found again.
    harness.click(ViewHarness::findItem(item(u"mailChips"_s), u"workspaceChip_1"_s));
    // Two link rows, one for each workspace, are what makes the account visible in both. Waiting
    // for the table shows that the click was saved and not just drawn.
    EXPECT_TRUE(settles([&] {
        return backend.rows(u"workspace_account_links?select=workspace_id&account_id=eq.mail-home"_s).size() == 2;
    }));
    chips = item(u"mailChips"_s);
    EXPECT_TRUE(ViewHarness::findItem(chips, u"workspaceChip_1"_s)->property("shown").toBool());
    // With a second workspace showing the account, the first is no longer the last one, so its
    // lock opens.
    EXPECT_FALSE(ViewHarness::findItem(chips, u"workspaceChip_0"_s)->property("locked").toBool());
    // The panel was not touched: it counts the account because the chips changed the state they
    // share.
    EXPECT_EQ(text(item(u"panel"_s), u"accountsPanelCount"_s), u"1 visible"_s);
    harness.screenshotEveryLook(u"account-workspace-chips-both"_s);
}


// ---------------------------------------------------------------------------------------------
// Real mailboxes: accounts added through the state against the IMAP test server behind the
// backend's mail proxy, synced from their row.

class SettingsEmailOnImap : public ::testing::Test {
protected:
    // Builds by hand what the other fixture gets from its members, because each part needs the one
    // before: the backend fills in the user, the client comes from the running service, and the
    // state borrows the client, the sync and the files. The view comes last.
    void SetUp() override
    {
        setSharedPrefs(&prefs);
        testing::startMailBackend(imap, backend, user, secrets);
        // A failed ASSERT inside the helper leaves just the helper, so without this check the
        // setup would go on with a backend that never started.
        if (HasFatalFailure())
            return;
        client = &SupabaseService::requireClient();
        sync = std::make_unique<SyncCoordinator>(client);
        sync->setUserId(user.id);
        files = std::make_unique<NodeFileService>(client);
        messenger.mount(&host);
        state = std::make_unique<AppState>(
            AppState::Services {.client = client, .sync = sync.get(), .messenger = &messenger, .files = files.get()});
        state->_setActiveWorkspaceId(backend->personalWorkspace(user));
        // Starts at the real time, so that it agrees with the times the backend writes, and from
        // then on moves when waitUntil advances it.
        clock.emplace(QDateTime::currentDateTime());
        TextLookup::instance()->setGerman(false);
        harness = std::make_unique<ViewHarness>();
    }
    // Takes things down in the reverse order of their use: the view before the state, the state
    // before the services it borrows, and the shared client after all of them. The shared
    // preferences pointer is cleared because its target dies with the fixture.
    void TearDown() override
    {
        // The view is missing if the setup stopped early.
        if (harness) {
            EXPECT_EQ(harness->warnings(), QStringList());
        }
        harness.reset();
        state.reset();
        files.reset();
        sync.reset();
        clock.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
        TextLookup::instance()->setGerman(true);
    }
    // Has to serve two kinds of time. Timers of the code under test run on the test clock and fire
    // when it is advanced, while the servers answer in real time through the event loop. The limit
    // of 30 seconds is real time, so a server that does not answer ends the wait with false.
    bool waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        bool finished = done();
        while (!finished && waited.elapsed() < 30000) {
            const auto due = clock->timeToNextTimer();
            // Only short delays are skipped. One of 200 milliseconds is run at once, but the
            // page's refresh every 30 seconds is left alone, since jumping to it again and again
            // would age the "Just now" that the test expects.
            if (due && *due <= std::chrono::seconds(1))
                clock->advance(*due);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            finished = done();
        }
        return finished;
    }
    // Adds an account the way the app does, against the IMAP server's TLS port. The password is
    // what a test varies, so a wrong one is the one reason for a refusal. If no result arrives in
    // time, the check fails and an empty result is returned.
    EmailAccountSaveResult add(const QString &name, const QString &password)
    {
        std::optional<EmailAccountSaveResult> result;
        QCoro::connect(state->mailController().addEmailAccount(u"imap"_s, u"#0E6470"_s, name + u"@example.org"_s, name,
                           [] {}, password, u"localhost"_s, imap.tlsPort(), true, imap.user()),
            &host, [&result](const EmailAccountSaveResult &value) { result = value; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(EmailAccountSaveResult {});
    }
    // What the user can read: a missing row, a missing line and a hidden line all give an empty
    // text.
    QString rowText(const QString &row, const QString &name) const
    {
        QQuickItem *found = harness->find(row);
        QQuickItem *line = found ? ViewHarness::findItem(found, name) : nullptr;
        return line && line->isVisible() ? line->property("text").toString() : QString();
    }

    // Comes first because the preferences and the secrets below take their paths from it while
    // they are being constructed.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    testing::ImapServer imap;
    std::unique_ptr<testing::LocalBackend> backend;
    testing::BackendUser user;
    BackendClient *client = nullptr;
    std::unique_ptr<SyncCoordinator> sync;
    std::unique_ptr<NodeFileService> files;
    AppMessenger messenger;
    QObject host;
    std::unique_ptr<AppState> state;
    std::optional<testing::TestClock> clock;
    std::unique_ptr<ViewHarness> harness;
};

// Two accounts on the same server, one with the right password and one with a wrong one. The
// second is kept in spite of its failed sync, and its row has to say why.
TEST_F(SettingsEmailOnImap, ASyncedMailboxReadsFineAWrongPasswordShowsTheServersRefusal)
{
    ASSERT_EQ(add(u"Home"_s, imap.password()).status, u"synced"_s);
    const EmailAccountSaveResult refused = add(u"Old"_s, u"not-the-password"_s);
    ASSERT_EQ(refused.status, u"sync_failed"_s);
    ASSERT_NE(harness->load(emailPageHost, QSize(820, 1000)), nullptr) << harness->warnings().join(u'\n').toStdString();
    harness->settle();

    EXPECT_EQ(rowText(u"mailRow_0"_s, u"accountRowSync"_s), u"Last sync: Just now"_s);
    EXPECT_EQ(rowText(u"mailRow_0"_s, u"accountRowError"_s), QString());
    // Compares the row with the line made from the stored error, so the page is shown to pass it
    // on unchanged. The next check pins the stored error itself.
    EXPECT_EQ(rowText(u"mailRow_1"_s, u"accountRowError"_s),
        accountErrorLine(state->mailState().accounts.at(1).errorMessage, false));
    // The proxy reports the key with the server's own words as its detail.
    EXPECT_EQ(state->mailState().accounts.at(1).errorMessage, u"conn_auth_failed_401|Authentication failed."_s);
    // Just the beginning is compared, which leaves open how the server's own words are added after
    // it.
    EXPECT_TRUE(rowText(u"mailRow_1"_s, u"accountRowError"_s).startsWith(u"Error: Authentication failed (401)."_s))
        << rowText(u"mailRow_1"_s, u"accountRowError"_s).toStdString();

    // The row's sync button runs the account's sync.
    harness->click(ViewHarness::findItem(harness->find(u"mailRow_0"_s), u"mailSync"_s));
    // Checked right after the click without waiting: the state marks the account before the server
    // can answer, and that mark is what blocks a second sync.
    EXPECT_EQ(state->mailState().accounts.first().syncStatus, u"syncing"_s);
    EXPECT_TRUE(waitUntil([&] { return state->mailState().accounts.first().syncStatus == u"ok"_s; }));
    harness->settle();
    EXPECT_EQ(rowText(u"mailRow_0"_s, u"accountRowSync"_s), u"Last sync: Just now"_s);
}

} // namespace
} // namespace kirt
