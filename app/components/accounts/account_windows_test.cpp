// The mail and calendar account windows in a real window against the local backend, with a real
// IMAP server (Dovecot) and a real CalDAV server (Radicale) behind the backend's proxies: tests
// that fail and pass, saves that add and update accounts without their passwords ever landing
// in a row, on the device or in the log, the onboarding's CalDAV tile, and pictures in both
// themes and languages.

#include "account_form_rules.h"
#include "account_windows.h"
#include "calendar_account_form_model.h"
#include "email_account_form_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/backend_client.h"
#include "integrations/node_file_service.h"
#include "integrations/sync_coordinator.h"
#include "models/calendar_account.h"
#include "models/email_account.h"
#include "support/device_store.h"
#include "testing/caldav_fixture.h"
#include "testing/looks.h"
#include "testing/mail_backend.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

// The bare page the windows open over. Its colour is bound to the theme, so the pictures show the
// look under test behind the window as well.
constexpr const char *pageQml = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
}
)";

// Makes a store the shared one for as long as this object lives, then clears the pointer, so no
// later test reaches a store that is gone.
struct InstalledPrefs {
    explicit InstalledPrefs(DeviceStore *store) { setSharedPrefs(store); }
    ~InstalledPrefs() { setSharedPrefs(nullptr); }
};

// Names the pictures by look: dark and German gives "dark-de", light and English "light-en".
QString lookSuffix(const Look &look)
{
    return QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
}

// What the account windows' tests share: the app's state over a signed-in backend client, a
// window to open them in, typing into their fields and the requests the app sent.
class AccountWindowTest : public ::testing::Test {
protected:
    // Builds the app's state over the shared client. The caller must have initialised the service
    // and signed the user in before, as the client is required here and not created.
    void startState(testing::LocalBackend &server, const testing::BackendUser &signedIn)
    {
        client = &SupabaseService::requireClient();
        // Connected before the state exists, so requests sent while it is being built are recorded
        // too.
        QObject::connect(client, &BackendClient::requestSent, client,
            [this](const HttpRequest &request) { requests.append(request); });
        sync = std::make_unique<SyncCoordinator>(client);
        sync->setUserId(signedIn.id);
        files = std::make_unique<NodeFileService>(client);
        messenger.mount(&host);
        state = std::make_unique<AppState>(
            AppState::Services {.client = client, .sync = sync.get(), .messenger = &messenger, .files = files.get()});
        state->_setActiveWorkspaceId(server.personalWorkspace(signedIn));
        // Sign-in is done: from here the window's close delay and the state's short waits run
        // on the test clock.
        clock.emplace(QDateTime::currentDateTime());
        harness = std::make_unique<ViewHarness>();
    }
    void TearDown() override
    {
        // The harness is missing when SetUp stopped early; otherwise a QML warning during the test
        // fails it.
        if (harness) {
            EXPECT_EQ(harness->warnings(), QStringList());
        }
        // Users go before what they use: the views first, then the state, which was given plain
        // pointers to the file service and the sync, and the client's service after all of them.
        harness.reset();
        state.reset();
        files.reset();
        sync.reset();
        clock.reset();
        SupabaseService::shutdown();
        // These singletons outlive a test, so light and German are put back. The tests that set no
        // look compare with German texts.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    void setLook(const Look &look)
    {
        // The state and the tokens each hold a dark mode, so both are set to agree.
        state->setDarkMode(look.dark);
        ThemeTokens::instance()->setDarkMode(look.dark);
        TextLookup::instance()->setGerman(look.german);
    }
    QQuickItem *page(QSize size = QSize(900, 900))
    {
        QQuickItem *root = harness->load(pageQml, size);
        // An ASSERT cannot be used in a function that returns a value; a failed load is recorded
        // and null is passed on, for which the window openers return null.
        EXPECT_NE(root, nullptr) << harness->warnings().join(u'\n').toStdString();
        return root;
    }
    // Runs the event loop until the condition holds, moving the test clock over short waits.
    bool waitUntil(const std::function<bool()> &done)
    {
        // Measures real time, apart from the test clock, so that a condition that never comes true
        // ends the wait after 30 seconds.
        QElapsedTimer waited;
        waited.start();
        bool finished = done();
        while (!finished && waited.elapsed() < 30000) {
            const auto due = clock->timeToNextTimer();
            // A timer due in 200 ms is jumped to at once. One due in 1400 ms, such as the mail
            // window's close delay, is left alone, and real events such as network replies get up
            // to 50 ms per round.
            if (due && *due <= std::chrono::seconds(1))
                clock->advance(*due);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            finished = done();
        }
        return finished;
    }
    // Runs an operation of the state to its end on the test clock.
    EmailAccountSaveResult run(QCoro::Task<EmailAccountSaveResult> task)
    {
        // Stays empty until the task ends, which tells a finished task from a timeout; after a
        // timeout the failure is recorded and a default result returned.
        std::optional<EmailAccountSaveResult> result;
        QCoro::connect(std::move(task), &host, [&result](const EmailAccountSaveResult &value) { result = value; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(EmailAccountSaveResult {});
    }
    void run(QCoro::Task<void> task)
    {
        // The same for a task without a result, where a flag stands in for the value.
        bool done = false;
        QCoro::connect(std::move(task), &host, [&done] { done = true; });
        EXPECT_TRUE(waitUntil([&] { return done; }));
    }
    // Types into an account field as the user does: click, then keys; `replace` first selects
    // what the field holds.
    void type(const QString &field, const QString &text, bool replace = false)
    {
        QQuickItem *holder = harness->find(field);
        ASSERT_NE(holder, nullptr) << field.toStdString();
        // The named item is a holder around the real text input, which it offers as its "input"
        // property; the click has to land on that one.
        auto *input = holder->property("input").value<QQuickItem *>();
        ASSERT_NE(input, nullptr);
        harness->click(input);
        if (replace) {
            // Selecting all and deleting comes before the typing, so `replace` with an empty text
            // clears the field.
            QTest::keyClick(harness->window(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(harness->window(), Qt::Key_Backspace);
        } else {
            // The click may put the cursor anywhere in the text; End makes the new text follow
            // what is there.
            QTest::keyClick(harness->window(), Qt::Key_End);
        }
        // Each key is sent as a Latin-1 character, so texts typed by the tests have to stay within
        // that set.
        for (const QChar c : text)
            QTest::keyClick(harness->window(), c.toLatin1());
        harness->settle();
    }
    void click(const QString &name)
    {
        QQuickItem *item = harness->find(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        harness->click(item);
        harness->settle();
    }
    bool shown(const QString &name) const
    {
        // An item that was never created counts as not shown, just like a hidden one.
        QQuickItem *item = harness->find(name);
        return item && item->isVisible();
    }
    QString fieldText(const QString &field) const
    {
        // A missing field reads as empty text, the same as a field that holds nothing.
        QQuickItem *holder = harness->find(field);
        auto *input = holder ? holder->property("input").value<QQuickItem *>() : nullptr;
        return input ? input->property("text").toString() : QString();
    }
    QList<HttpRequest> sentTo(const QString &pathPart) const
    {
        QList<HttpRequest> found;
        // Matches a part of the path and keeps the order of sending, so the first entry is the
        // oldest request.
        for (const HttpRequest &request : requests) {
            if (request.path.contains(pathPart))
                found << request;
        }
        return found;
    }
    // Neither the device's store nor the log holds the secret.
    void expectSecretKeptOffTheDevice(const QString &secret)
    {
        QFile stored(dir.filePath(u"prefs.json"_s));
        // The store's file may not have been written; then the error log is the only place to
        // look.
        if (stored.open(QIODevice::ReadOnly))
            EXPECT_FALSE(stored.readAll().contains(secret.toUtf8()));
        EXPECT_FALSE(state->errorLog().join(u'\n').contains(secret));
    }

    // The order of these members matters: the folder comes before the stores that keep files in
    // it, and `installed` after `prefs`, so that the shared pointer is cleared before the store is
    // destroyed.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    InstalledPrefs installed {&prefs};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    // Belongs to SupabaseService, which ends it in shutdown, so it is not deleted here.
    BackendClient *client = nullptr;
    std::unique_ptr<SyncCoordinator> sync;
    std::unique_ptr<NodeFileService> files;
    AppMessenger messenger;
    QObject host;
    std::unique_ptr<AppState> state;
    // Empty until startState, so that sign-in still runs on real time.
    std::optional<testing::TestClock> clock;
    std::unique_ptr<ViewHarness> harness;
    QList<HttpRequest> requests;
};

// ---------------------------------------------------------------------------------------------
// Mail

class MailAccountWindow : public AccountWindowTest {
protected:
    void SetUp() override
    {
        testing::startMailBackend(imap, backend, user, secrets);
        // A fatal failure inside a helper returns from that helper alone. Without this check the
        // state would be built over a backend that may not be running.
        if (HasFatalFailure())
            return;
        startState(*backend, user);
    }
    // Opens the window over a freshly loaded page and returns its form model, or null when it did
    // not open. An empty id gives the form for a new account.
    EmailAccountFormModel *open(const QString &accountId = QString())
    {
        window = AccountWindows::openEmailAccountWindow(page(), accountId);
        EXPECT_NE(window, nullptr);
        harness->settle();
        return window ? window->property("form").value<EmailAccountFormModel *>() : nullptr;
    }
    // A new mailbox on the test server, as far as the password.
    void fillNew(const QString &port)
    {
        type(u"mailNameField"_s, u"Work"_s);
        type(u"mailAddressField"_s, u"alice@example.org"_s);
        type(u"mailHostField"_s, u"localhost"_s);
        // The user field follows the address typed just above, so its text has to be replaced and
        // not added to.
        type(u"mailPortField"_s, port, true);
        type(u"mailUserField"_s, imap.user(), true);
    }
    // Presses the test button and waits for the answer. The ASSERT ends just this helper, so a
    // test that times out goes on to its own checks.
    void test(EmailAccountFormModel *form)
    {
        click(u"mailTestButton"_s);
        ASSERT_TRUE(waitUntil([&] { return !form->testing(); }));
        harness->settle();
    }
    // Read from the backend with the user's token, not from the app's state, so it shows what was
    // really stored.
    QJsonArray accountRows() { return backend->get(u"/rest/v1/email_accounts?select=*"_s, user.accessToken).array(); }

    testing::ImapServer imap;
    std::unique_ptr<testing::LocalBackend> backend;
    testing::BackendUser user;
    // Becomes null by itself when the window is deleted after closing.
    QPointer<QObject> window;
};

// Takes one form through a failed test, a passed test and a save, and reads the backend's rows
// after each, so the account must appear with the save and not before.
TEST_F(MailAccountWindow, AWrongPasswordFailsAndStoresNothingARightOneAddsTheAccountWithoutIt)
{
    EmailAccountFormModel *form = open();
    ASSERT_NE(form, nullptr);
    fillNew(QString::number(imap.tlsPort()));
    type(u"mailPasswordField"_s, u"not-the-password"_s);
    test(form);
    EXPECT_EQ(form->testMessage(), u"conn_auth_failed_401"_s);
    ASSERT_TRUE(shown(u"mailTestStatus"_s));
    // Built with the same function as the app's text, in German, so the check covers the key and
    // the detail without repeating the wording.
    EXPECT_EQ(harness->find(u"mailTestStatus"_s)->property("message").toString(),
        accountMessageText(u"conn_auth_failed_401"_s, form->testDetail(), true));
    EXPECT_EQ(harness->find(u"mailTestStatus"_s)->property("kind").toString(), u"error"_s);
    EXPECT_TRUE(accountRows().isEmpty());

    // Replaces the wrong password; typed without `replace` it would be added behind it.
    type(u"mailPasswordField"_s, imap.password(), true);
    test(form);
    EXPECT_EQ(form->testMessage(), u"conn_ok"_s);
    EXPECT_TRUE(form->testSuccess());
    EXPECT_TRUE(accountRows().isEmpty()) << "a test stores nothing";

    click(u"mailSaveButton"_s);
    // The result is set while the window is still open, which lets the test look at the form
    // before the close delay has run.
    ASSERT_TRUE(waitUntil([&] { return form->saveResult().has_value(); }));
    EXPECT_EQ(form->saveResult()->status, u"synced"_s) << form->saveResult()->errorKey.value_or(QString()).toStdString();
    EXPECT_FALSE(form->saveEnabled());
    const QJsonArray rows = accountRows();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row[u"username"_s].toString(), imap.user());
    EXPECT_EQ(row[u"server_port"_s].toInteger(), imap.tlsPort());
    EXPECT_EQ(row[u"email_address"_s].toString(), u"alice@example.org"_s);
    // Searches the whole rows as JSON, so the password would be found in whatever column it had
    // landed.
    EXPECT_FALSE(QJsonDocument(rows).toJson().contains(imap.password().toUtf8()));
    expectSecretKeptOffTheDevice(imap.password());

    // The window stays for the success line, then goes.
    clock->advance(std::chrono::milliseconds(1399));
    harness->settle();
    EXPECT_TRUE(window && window->property("visible").toBool());
    // 1399 ms and this one make 1400, so the two steps pin the delay to the millisecond. The
    // closed window may be hidden or already deleted, and both are accepted.
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !window || !window->property("visible").toBool(); }));
}

// Reads the port from the request the app sent, as the form still shows "abc", and then walks the
// note for port 143 and the empty user field.
TEST_F(MailAccountWindow, AnUnreadablePortIsTestedAs993AndAnEmptyUserFieldNeedsCredentials)
{
    EmailAccountFormModel *form = open();
    ASSERT_NE(form, nullptr);
    fillNew(u"abc"_s);
    type(u"mailPasswordField"_s, u"pw"_s);
    test(form);
    const QList<HttpRequest> tests = sentTo(u"email-proxy"_s);
    ASSERT_EQ(tests.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(tests.first().body.value_or(QByteArray())).object();
    // "abc" does not parse, so typedMailPort gives 993 in the request.
    EXPECT_EQ(body[u"port"_s].toInteger(), 993);
    EXPECT_FALSE(form->testSuccess());

    // " 143 " shows the note, "1430" does not.
    type(u"mailPortField"_s, u" 143 "_s, true);
    EXPECT_TRUE(shown(u"port143Note"_s));
    type(u"mailPortField"_s, u"1430"_s, true);
    EXPECT_FALSE(shown(u"port143Note"_s));

    QQuickItem *userField = harness->find(u"mailUserField"_s);
    ASSERT_NE(userField, nullptr);
    // Clearing the field must leave it empty at first, though an address is there to fill it from.
    type(u"mailUserField"_s, QString(), true);
    EXPECT_EQ(form->username(), QString());
    test(form);
    EXPECT_EQ(form->testMessage(), u"conn_missing_server_credentials"_s);
    // The one request is that of the first test; the second was stopped in the app.
    EXPECT_EQ(sentTo(u"email-proxy"_s).size(), 1) << "no request without a user";

    // Emptied, the user field follows the address again.
    type(u"mailAddressField"_s, u"x"_s);
    // The "x" was typed at the end of the address, and the user field took over the whole new
    // address.
    EXPECT_EQ(fieldText(u"mailUserField"_s), u"alice@example.orgx"_s);
}

// The first host holds "gmail", "icloud" and "office365" at once. mailServiceHint checks Google
// first, so its box is the one to show.
TEST_F(MailAccountWindow, AHostNamingGmailAndAnotherServiceShowsOnlyTheGoogleBox)
{
    EmailAccountFormModel *form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(shown(u"mailHint"_s));
    type(u"mailHostField"_s, u"imap.gmail.icloud.office365.example"_s);
    ASSERT_TRUE(shown(u"mailHint"_s));
    EXPECT_EQ(form->hintKind(), u"google"_s);
    EXPECT_EQ(harness->find(u"mailHint"_s)->property("title").toString(),
        AppTranslations::t(u"email_account_google_gmail_setup"_s, true));
    // This host has to replace the old one: added behind it, "gmail" would still win.
    type(u"mailHostField"_s, u"outlook.office365.com"_s, true);
    EXPECT_EQ(harness->find(u"mailHint"_s)->property("title").toString(),
        AppTranslations::t(u"email_account_microsoft_365_exchange"_s, true));
}

// Shows that a stored password is used for the stored settings alone, and that a save without a
// new password leaves it untouched.
TEST_F(MailAccountWindow, AnEditedAccountTestsItsStoredPasswordUntilItsSettingsChange)
{
    // The account is added through the controller and not through the window, so the form under
    // test starts out with an account to edit.
    const EmailAccountSaveResult added = run(state->mailController().addEmailAccount(u"imap"_s,
        u"#0e6470"_s, u"alice@example.org"_s, u"Home"_s, [] {}, imap.password(), u"localhost"_s, imap.tlsPort(),
        true, imap.user()));
    ASSERT_EQ(added.status, u"synced"_s);
    // Drops the requests of adding the account, so the counts below cover only what the window
    // sends.
    requests.clear();

    EmailAccountFormModel *form = open(*added.accountId);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->editing());
    EXPECT_EQ(fieldText(u"mailNameField"_s), u"Home"_s);
    // The form does not show the stored password; an empty field stands for keeping it.
    EXPECT_EQ(fieldText(u"mailPasswordField"_s), QString());
    // The stored colour in lower case marks its swatch.
    QQuickItem *swatch = harness->find(u"swatch_1"_s);
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(swatch->property("checked").toBool());

    test(form);
    EXPECT_EQ(form->testMessage(), u"conn_ok"_s);
    // With port 994 the settings differ from the stored ones, so the form asks for the password
    // instead of sending the stored one to another place.
    type(u"mailPortField"_s, u"994"_s, true);
    test(form);
    EXPECT_EQ(form->testMessage(), u"conn_password_for_changed_test"_s);
    // Still the one request of the first test.
    EXPECT_EQ(sentTo(u"email-proxy"_s).size(), 1);

    // A save with an empty password keeps the stored one.
    type(u"mailPortField"_s, QString::number(imap.tlsPort()), true);
    type(u"mailNameField"_s, u"Home mail"_s, true);
    click(u"mailSaveButton"_s);
    ASSERT_TRUE(waitUntil([&] { return form->saveResult().has_value(); }));
    EXPECT_EQ(form->saveResult()->status, u"synced"_s);
    // No call to set the secret means the stored one was not overwritten with an empty text.
    EXPECT_TRUE(sentTo(u"set_account_secret"_s).isEmpty());
    const QJsonArray rows = accountRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()[u"name"_s].toString(), u"Home mail"_s);
}

// Adds the look as a parameter to the mail fixture, so the same servers and helpers serve the
// pictures.
class MailAccountPictures : public MailAccountWindow, public ::testing::WithParamInterface<Look> { };

// Walks one form through its states and takes a picture of each, checking on the way that the
// state was really reached.
TEST_P(MailAccountPictures, NewHintsTestsAndEdited)
{
    const Look look = GetParam();
    // Set before the window opens, so that its first picture is already in the right theme and
    // language.
    setLook(look);
    const QString suffix = lookSuffix(look);
    EmailAccountFormModel *form = open();
    ASSERT_NE(form, nullptr);
    harness->screenshot(u"mail-account-new-"_s + suffix);

    // The three hosts lead to "google", "icloud" and "m365", which also name the pictures; the
    // second matches by "mail.me.com".
    for (const char *host : {"imap.gmail.com", "imap.mail.me.com", "outlook.office365.com"}) {
        type(u"mailHostField"_s, QString::fromLatin1(host), true);
        ASSERT_TRUE(shown(u"mailHint"_s));
        harness->screenshot(u"mail-account-hint-"_s + form->hintKind() + u'-' + suffix);
    }
    // fillNew adds to the host field, so the last host has to go first.
    type(u"mailHostField"_s, QString(), true);
    // Port 143 brings its note into the pictures of the running and the failed test.
    fillNew(u"143"_s);
    type(u"mailPasswordField"_s, u"not-the-password"_s);
    click(u"mailTestButton"_s);
    // The click helper lets events run, so the test may be over by now; the picture is taken only
    // if it is not.
    if (form->testing())
        harness->screenshot(u"mail-account-testing-"_s + suffix);
    ASSERT_TRUE(waitUntil([&] { return !form->testing(); }));
    harness->settle();
    harness->screenshot(u"mail-account-failed-"_s + suffix);

    // The real port and password turn the same form into one whose test passes.
    type(u"mailPortField"_s, QString::number(imap.tlsPort()), true);
    type(u"mailPasswordField"_s, imap.password(), true);
    test(form);
    ASSERT_TRUE(form->testSuccess());
    harness->screenshot(u"mail-account-succeeded-"_s + suffix);

    click(u"mailSaveButton"_s);
    ASSERT_TRUE(waitUntil([&] { return form->saveResult().has_value(); }));
    harness->settle();
    harness->screenshot(u"mail-account-synced-"_s + suffix);
    // Read before the window closes, because the form goes with it.
    const QString id = form->savedAccountId().value_or(QString());
    // Closes at once and does not wait for the delay after the save.
    QMetaObject::invokeMethod(window, "close");
    harness->settle();

    EmailAccountFormModel *edited = open(id);
    ASSERT_NE(edited, nullptr);
    EXPECT_TRUE(edited->editing());
    harness->screenshot(u"mail-account-edited-"_s + suffix);
}

// Runs the test once for each look and names the runs after it.
INSTANTIATE_TEST_SUITE_P(AccountWindows, MailAccountPictures, testing::everyLook(), testing::lookName);

// ---------------------------------------------------------------------------------------------
// Calendar

class CalendarAccountWindow : public AccountWindowTest {
protected:
    // Starts the servers once for the whole suite, as the tests can share them; each test brings
    // its own user instead. The CalDAV server has to come first, because the backend's settings
    // need the path of its certificate.
    static void SetUpTestSuite()
    {
        caldav = new testing::CaldavServer();
        ASSERT_TRUE(caldav->start());
        ASSERT_TRUE(caldav->createCalendar(u"home"_s));
        backend = new testing::LocalBackend(QJsonObject {{u"proxy.extra_ca_file"_s, caldav->certificateFile()}});
        ASSERT_TRUE(backend->start());
    }
    static void TearDownTestSuite()
    {
        // The backend goes first, since its proxy is set up to reach the CalDAV server.
        delete backend;
        delete caldav;
        backend = nullptr;
        caldav = nullptr;
    }
    void SetUp() override
    {
        // Still null when the CalDAV server did not start; each test then stops here and not at a
        // null pointer.
        ASSERT_NE(backend, nullptr);
        // A fresh user per test keeps the accounts of earlier tests out of the counts, though the
        // backend is shared.
        user = backend->createUser();
        // Ends a client left from before, so the service can be set up with this backend's address
        // and this test's own secret store.
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        testing::runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));
        startState(*backend, user);
    }
    // Loads a fresh page unless the caller passes the item to open the window over.
    CalendarAccountFormModel *open(const QString &accountId = QString(), QQuickItem *root = nullptr)
    {
        window = AccountWindows::openCalendarAccountWindow(root ? root : page(), accountId);
        EXPECT_NE(window, nullptr);
        harness->settle();
        return window ? window->property("form").value<CalendarAccountFormModel *>() : nullptr;
    }
    // Adds to the fields, so they have to be empty beforehand. The password is left to the caller,
    // as the tests differ in it.
    void fillNew()
    {
        type(u"calendarNameField"_s, u"Home"_s);
        type(u"calendarServerField"_s, caldav->baseUrl());
        type(u"calendarUserField"_s, caldav->user());
    }
    void test(CalendarAccountFormModel *form)
    {
        click(u"calendarTestButton"_s);
        ASSERT_TRUE(waitUntil([&] { return !form->testing(); }));
        harness->settle();
    }
    // A closed window may be deleted or just hidden, and both count.
    bool closed() const { return !window || !window->property("visible").toBool(); }
    QJsonArray accountRows() { return backend->get(u"/rest/v1/calendar_accounts?select=*"_s, user.accessToken).array(); }
    // The password with a blank in its middle, as app passwords are often shown.
    QString spacedPassword() const
    {
        // "abcdefghij" becomes "abcdefgh ij".
        const QString password = caldav->password();
        return password.left(8) + u' ' + password.mid(8);
    }

    // Static because the suite's set-up has no test object; shared by all tests of a suite and
    // created anew for the next one.
    static inline testing::CaldavServer *caldav = nullptr;
    static inline testing::LocalBackend *backend = nullptr;
    testing::BackendUser user;
    QPointer<QObject> window;
};

// Follows one new account from a failed test to a saved row, with blanks put inside and around the
// password on the way, and ends by testing the saved account.
TEST_F(CalendarAccountWindow, AWrongPasswordFailsAndStoresNothingARightOneAddsTheAccountWithoutIt)
{
    CalendarAccountFormModel *form = open();
    ASSERT_NE(form, nullptr);
    fillNew();
    type(u"calendarPasswordField"_s, u"not-the-password"_s);
    test(form);
    EXPECT_EQ(form->testMessage(), u"conn_auth_failed_401"_s);
    ASSERT_TRUE(shown(u"calendarTestStatus"_s));
    EXPECT_EQ(harness->find(u"calendarTestStatus"_s)->property("kind").toString(), u"error"_s);
    EXPECT_TRUE(accountRows().isEmpty());

    // The blank inside is dropped for the test.
    type(u"calendarPasswordField"_s, spacedPassword(), true);
    test(form);
    EXPECT_EQ(form->testMessage(), u"conn_ok"_s);
    EXPECT_TRUE(accountRows().isEmpty());

    // Blanks around the password this time, so the save has to cope with them as well.
    type(u"calendarPasswordField"_s, u"  "_s + caldav->password() + u"  "_s, true);
    click(u"calendarSaveButton"_s);
    // The window closes by itself after a save that worked, so its closing is the sign to wait
    // for.
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    const QJsonArray rows = accountRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()[u"server_url"_s].toString(), caldav->baseUrl());
    EXPECT_EQ(rows.first()[u"username"_s].toString(), caldav->user());
    EXPECT_FALSE(QJsonDocument(rows).toJson().contains(caldav->password().toUtf8()));
    // The password travels in a call of its own, once, and not with the row.
    EXPECT_EQ(sentTo(u"set_account_secret"_s).size(), 1);
    expectSecretKeptOffTheDevice(caldav->password());
    ASSERT_EQ(state->calendarState().accounts.size(), 1);

    // The stored password works for the stored settings.
    const QString id = state->calendarState().accounts.first().id.value_or(QString());
    CalendarAccountFormModel *edited = open(id);
    ASSERT_NE(edited, nullptr);
    // No password is typed here, so a pass shows that the secret saved with blanks around it
    // works.
    test(edited);
    EXPECT_EQ(edited->testMessage(), u"conn_ok"_s);
}

// Looks at the secret from two sides: no call to change it is sent, and a later test with it still
// passes.
TEST_F(CalendarAccountWindow, AnEditedAccountSavedWithoutAPasswordKeepsItsSecret)
{
    run(state->addCalendarAccount(
        u"caldav"_s, u"#0284C7"_s, u"Home"_s, caldav->password(), caldav->baseUrl(), caldav->user()));
    ASSERT_EQ(state->calendarState().accounts.size(), 1);
    const QString id = state->calendarState().accounts.first().id.value_or(QString());
    // Forgets the requests of adding the account, so a call to set the secret found below could
    // come only from the window.
    requests.clear();

    CalendarAccountFormModel *form = open(id);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->editing());
    EXPECT_EQ(fieldText(u"calendarServerField"_s), caldav->baseUrl());
    type(u"calendarNameField"_s, u"Family"_s, true);
    click(u"calendarSaveButton"_s);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_TRUE(sentTo(u"set_account_secret"_s).isEmpty());
    const QJsonArray rows = accountRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()[u"name"_s].toString(), u"Family"_s);

    CalendarAccountFormModel *again = open(id);
    ASSERT_NE(again, nullptr);
    // Signs in to the real server with an empty password field, which works only if the stored
    // secret is intact.
    test(again);
    EXPECT_EQ(again->testMessage(), u"conn_ok"_s) << "the stored secret is still there";
}

// Reaches the window as a new user does, through the onboarding, and checks that the dialog below
// stays open before and after the save.
TEST_F(CalendarAccountWindow, TheOnboardingsCaldavTileOpensTheWindowOverTheDialogAndAdds)
{
    // Loads a page of its own, as the onboarding dialog has to be part of it.
    QQuickItem *root = harness->load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    OnboardingDialog { objectName: "dialog" }
}
)",
        QSize(900, 900));
    ASSERT_NE(root, nullptr) << harness->warnings().join(u'\n').toStdString();
    QObject *dialog = harness->findObject(u"dialog"_s);
    QMetaObject::invokeMethod(dialog, "open");
    // The tiles cannot be clicked before the dialog has finished opening.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return dialog->property("opened").toBool(); }));
    harness->settle();
    click(u"welcomeNext"_s);
    QObject *onboarding = harness->findObject(u"onboardingModel"_s);
    // The CalDAV tile is clicked only once the model has reached step 1.
    ASSERT_TRUE(waitUntil([&] { return onboarding->property("step").toInt() == 1; }));
    harness->settle();
    click(u"caldavTile"_s);
    // The tile opens the window, so the test holds no pointer to it and knows it by one of its
    // fields.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return harness->find(u"calendarServerField"_s) != nullptr; }));
    harness->settle();
    EXPECT_TRUE(dialog->property("visible").toBool());
    fillNew();
    type(u"calendarPasswordField"_s, caldav->password());
    harness->screenshot(u"onboarding-caldav-window"_s);
    click(u"calendarSaveButton"_s);
    // The same field disappearing shows that the window has closed and been removed.
    ASSERT_TRUE(waitUntil([&] { return harness->find(u"calendarServerField"_s) == nullptr; }));
    const QJsonArray rows = accountRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()[u"name"_s].toString(), u"Home"_s);
    EXPECT_TRUE(dialog->property("visible").toBool()) << "the onboarding goes on";
}

// Adds the look as a parameter to the calendar fixture.
class CalendarAccountPictures : public CalendarAccountWindow, public ::testing::WithParamInterface<Look> { };

// Takes the calendar form through hint, failed test, passed test, save and editing, with a picture
// of each state it reaches.
TEST_P(CalendarAccountPictures, NewHintTestsAndEdited)
{
    const Look look = GetParam();
    setLook(look);
    const QString suffix = lookSuffix(look);
    CalendarAccountFormModel *form = open();
    ASSERT_NE(form, nullptr);
    harness->screenshot(u"calendar-account-new-"_s + suffix);
    type(u"calendarServerField"_s, u"https://caldav.icloud.com"_s);
    ASSERT_TRUE(shown(u"icloudHint"_s));
    harness->screenshot(u"calendar-account-hint-icloud-"_s + suffix);
    // The capital C is the point: showsIcloudCalendarHint compares the address as written, so
    // "iCloud.com" does not match "icloud.com".
    type(u"calendarServerField"_s, u"https://caldav.iCloud.com"_s, true);
    EXPECT_FALSE(shown(u"icloudHint"_s));
    // Cleared because fillNew would add the test server's address behind this one.
    type(u"calendarServerField"_s, QString(), true);

    fillNew();
    type(u"calendarPasswordField"_s, u"not-the-password"_s);
    click(u"calendarTestButton"_s);
    // A quick answer may already have ended the test, so this picture is optional.
    if (form->testing())
        harness->screenshot(u"calendar-account-testing-"_s + suffix);
    ASSERT_TRUE(waitUntil([&] { return !form->testing(); }));
    harness->settle();
    harness->screenshot(u"calendar-account-failed-"_s + suffix);
    type(u"calendarPasswordField"_s, caldav->password(), true);
    test(form);
    ASSERT_EQ(form->testMessage(), u"conn_ok"_s);
    harness->screenshot(u"calendar-account-succeeded-"_s + suffix);
    click(u"calendarSaveButton"_s);
    ASSERT_TRUE(waitUntil([&] { return closed(); }));
    ASSERT_EQ(state->calendarState().accounts.size(), 1);

    // Opens the account just saved, found through the state because the form that saved it has
    // closed.
    CalendarAccountFormModel *edited = open(state->calendarState().accounts.first().id.value_or(QString()));
    ASSERT_NE(edited, nullptr);
    harness->screenshot(u"calendar-account-edited-"_s + suffix);
}

// One run per look, as for the mail pictures.
INSTANTIATE_TEST_SUITE_P(AccountWindows, CalendarAccountPictures, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
