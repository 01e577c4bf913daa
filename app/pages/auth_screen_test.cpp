// The sign-in screen in a real window: typed input and clicks against the local backend, the
// Google error of the route, and pictures of every task in both themes and languages.

#include "app_translations.h"
#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "integrations/google_login.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/signed_in_backend.h"
#include "testing/opened_urls.h"
#include "testing/view_harness.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// Types ASCII text into the window's focused item, key by key.
void typeInto(QQuickWindow *window, const QString &text)
{
    // Each click is a press and a release sent to the window, so the caller has to give the right
    // field the focus first.
    for (QChar c : text)
        QTest::keyClick(window, char(c.toLatin1()));
}

// Drives the loaded screen by object names. Every click goes through clickPlaced, and the harness
// must outlive this object, which keeps only a reference to it.
class AuthScreenView {
public:
    explicit AuthScreenView(ViewHarness &harness)
        : _harness(harness)
    {
    }
    // The screen on the page colour that the app root paints under every screen.
    QQuickItem *load(QSize size = QSize(720, 980))
    {
        QQuickItem *root = _harness.load(
            "import QtQuick\nimport Kirt\nRectangle { color: Theme.page; AuthScreen { anchors.fill: parent } }", size);
        // An EXPECT, because gtest's fatal assertions work only in functions that return void.
        // Callers therefore test the returned root themselves.
        EXPECT_NE(root, nullptr) << _harness.warnings().join(u'\n').toStdString();
        _harness.settle();
        return root;
    }
    QObject *model() const { return _harness.findObject(u"authModel"_s); }
    // The named item is the whole field; the item that takes the focus and the keys is handed out
    // by its "input" property.
    QQuickItem *input(const QString &field) const
    {
        QQuickItem *column = _harness.find(field);
        EXPECT_NE(column, nullptr) << field.toStdString();
        return column ? column->property("input").value<QQuickItem *>() : nullptr;
    }
    void type(const QString &field, const QString &text)
    {
        // The click gives the input the focus that typeInto relies on. Text already in the field
        // is not cleared.
        clickPlaced(input(field));
        typeInto(_harness.window(), text);
        _harness.settle();
    }
    // Clicks an item once the layout has placed it: a task switch or a new message box moves
    // the rows on the next polish, which grabbing the window runs at once.
    void clickPlaced(QQuickItem *item)
    {
        // A failure leaves only this helper; the calling test runs on with the failure recorded.
        ASSERT_NE(item, nullptr);
        _harness.grab();
        _harness.click(item);
    }
    void click(const QString &name) { clickPlaced(_harness.find(name)); }
    // The text of a message box, or an empty string when the box is absent or hidden. Tests can
    // thus wait for a message by waiting for text.
    QString shown(const QString &box) const
    {
        QQuickItem *item = _harness.find(box);
        if (!item || !item->isVisible())
            return {};
        return item->findChild<QObject *>(u"messageText"_s)->property("text").toString();
    }

private:
    ViewHarness &_harness;
};

// A guard that takes the session from the client, reports no pending challenge and forgets every
// consent. The lambda holds the raw pointer, so the client must outlive the router that gets these
// services.
RouterGuardServices guardOn(BackendClient *client)
{
    RouterGuardServices services;
    services.hasSession = [client] { return client->hasSession(); };
    services.isChallengePending = [] { return false; };
    services.rememberConsent = [](const QString &) {};
    services.peekConsent = [] { return std::optional<QString>(); };
    services.clearConsent = [] {};
    return services;
}

// The screen over a state on the local backend, signed out, in English, with a router whose
// guard asks that backend.
class AuthScreenOnBackend : public ::testing::Test {
protected:
    AuthScreenOnBackend()
    {
        // Signing out comes before go(), so that the guard's session question meets a client
        // without a session.
        backend.run(backend.client.signOut());
        router.go(u"/auth"_s);
        state.setLanguage(u"en"_s);
    }
    // The body runs before the members are destroyed, so the harness can still be asked. Any QML
    // warning fails the test, even when all its own checks passed.
    ~AuthScreenOnBackend() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    // The order of these members matters. State points to the client, the sync and the messenger,
    // the router's guard points to the client, and view refers to harness; destruction in reverse
    // order keeps each target alive long enough.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    AppRouter router {guardOn(&backend.client), u"/auth"_s};
    ViewHarness harness;
    AuthScreenView view {harness};
};

TEST_F(AuthScreenOnBackend, TypedSignInReachesHome)
{
    ASSERT_EQ(AppState::of(), &state);
    ASSERT_NE(view.load(), nullptr);
    // The model exists only once the screen is loaded. It gets the fixture's router, whose
    // location is checked at the end.
    view.model()->setProperty("router", QVariant::fromValue(&router));

    // Clicking the main button with nothing typed shows the local check.
    view.click(u"mainButton"_s);
    EXPECT_EQ(view.shown(u"errorBox"_s), AppTranslations::t(u"auth_enter_email_password"_s, false));

    view.type(u"emailField"_s, backend.user.email);
    harness.press(Qt::Key_Return);
    EXPECT_TRUE(view.input(u"passwordField"_s)->hasActiveFocus()) << "Enter moves on to the password";
    typeInto(harness.window(), u"wrong password"_s);
    harness.press(Qt::Key_Return);
    // Sign-in runs asynchronously, so the error is read only after the model is no longer busy.
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !view.model()->property("busy").toBool(); }, 15000));
    harness.settle();
    EXPECT_EQ(view.shown(u"errorBox"_s), AppTranslations::t(u"auth_error_invalid_credentials"_s, false));

    // German switches every text at once, the next failure included.
    view.click(u"languageChip"_s);
    // Lets queued events from the click run before the language is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(state.language(), u"de"_s);
    view.clickPlaced(view.input(u"passwordField"_s));
    // The wrong password is still in the field. Selecting all of it makes the typed one replace it
    // instead of being appended.
    harness.press(Qt::Key_A, Qt::ControlModifier);
    typeInto(harness.window(), backend.user.password);
    view.click(u"mainButton"_s);
    // Waits for the route, not for busy, as the sign-in counts as done once the home page is
    // reached.
    EXPECT_TRUE(ViewHarness::waitFor([&] { return router.location() == u"/home-page"; }, 15000));
    EXPECT_TRUE(backend.client.hasSession());
}

TEST_F(AuthScreenOnBackend, ASignUpThatNeedsConfirmationShowsTheInfoAndTheResendLink)
{
    ASSERT_EQ(AppState::of(), &state);
    ASSERT_NE(view.load(), nullptr);
    view.model()->setProperty("router", QVariant::fromValue(&router));

    const QString address = u"fresh@example.com"_s;
    view.click(u"signUpTab"_s);
    view.type(u"emailField"_s, address);
    view.type(u"passwordField"_s, u"correct horse 7"_s);
    view.type(u"confirmationField"_s, u"correct horse 7"_s);
    view.click(u"mainButton"_s);
    // Waits for the text itself, since the info box appears only after the backend has answered.
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !view.shown(u"infoBox"_s).isEmpty(); }, 15000));
    EXPECT_EQ(view.shown(u"infoBox"_s),
        AppTranslations::t(u"auth_confirm_mail_sent"_s, false, {{u"email"_s, address}}));
    // The card goes back to sign-in after the sign-up, while the info box and the resend link stay
    // in view.
    EXPECT_EQ(view.model()->property("mode").toString(), u"signIn"_s);
    harness.grab();
    EXPECT_TRUE(harness.find(u"resendLink"_s)->isVisible());
    harness.screenshot(u"auth-signup-sent-light-en"_s);
}

// The fixture for tests without a backend: the state has no client, and the preferences live in a
// temporary directory.
class AuthScreenLocal : public ::testing::Test {
protected:
    AuthScreenLocal() { setSharedPrefs(&prefs); }
    ~AuthScreenLocal() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        // The shared pointer must be cleared before prefs, a member, is destroyed; the destructor
        // body runs early enough for that.
        setSharedPrefs(nullptr);
    }

    // Declared before prefs, which takes its path from it, and so removed only after prefs is
    // gone.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    ViewHarness harness;
    AuthScreenView view {harness};
};

TEST_F(AuthScreenLocal, AGoogleErrorOnTheRouteShowsTheCancelledText)
{
    state.setLanguage(u"en"_s);
    // The route is set before loading, so the screen starts with the error in place. This fixture
    // has no router of its own and uses the shared instance.
    AppRouter::instance()->go(u"/auth?google_error=access_denied"_s);
    ASSERT_NE(view.load(), nullptr);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !view.shown(u"errorBox"_s).isEmpty(); }));
    EXPECT_EQ(view.shown(u"errorBox"_s), AppTranslations::t(u"auth_google_cancelled"_s, false));
    // The shared router outlives this test, so the error is taken off the route again for the
    // tests that follow.
    AppRouter::instance()->go(u"/auth"_s);
}

TEST_F(AuthScreenLocal, TabsLinksAndEyeButtonsSwitchWhatTheCardShows)
{
    ASSERT_NE(view.load(), nullptr);
    QObject *model = view.model();
    view.click(u"signUpTab"_s);
    EXPECT_EQ(model->property("mode").toString(), u"signUp"_s);
    EXPECT_TRUE(harness.find(u"confirmationField"_s)->isVisible());
    EXPECT_TRUE(harness.find(u"updateMailsOption"_s)->isVisible());
    view.click(u"updateMailsText"_s);
    EXPECT_TRUE(model->property("updateMails").toBool());

    QQuickItem *password = view.input(u"passwordField"_s);
    // Echo mode 2 hides the text and 0 shows it. The eye button is looked up inside the password
    // field, so a button of the same name elsewhere cannot be hit.
    EXPECT_EQ(password->property("echoMode").toInt(), 2) << "hidden behind bullets";
    view.clickPlaced(harness.find(u"passwordField"_s)->findChild<QQuickItem *>(u"eyeButton"_s));
    EXPECT_EQ(password->property("echoMode").toInt(), 0);

    // Back to sign-in first, because the link in the password field is what leads to the
    // forgotten-password task.
    view.click(u"signInTab"_s);
    view.clickPlaced(harness.find(u"passwordField"_s)->findChild<QQuickItem *>(u"fieldLink"_s));
    EXPECT_EQ(model->property("mode").toString(), u"forgotPassword"_s);
    EXPECT_FALSE(harness.find(u"passwordField"_s)->isVisible());
    view.click(u"backLink"_s);
    EXPECT_EQ(model->property("mode").toString(), u"signIn"_s);
}


TEST_F(AuthScreenLocal, TheGoogleButtonOpensTheBrowserAndTheFooterTheLegalPages)
{
    // Collects the URLs that clicks open, so it has to exist before the first click.
    testing::OpenedUrls opened;
    state.setLanguage(u"en"_s);
    ASSERT_NE(view.load(), nullptr);
    view.click(u"googleButton"_s);
    ASSERT_EQ(opened.urls.size(), 1);
    // Only the paths are compared, which leaves the query and its values out of the check.
    EXPECT_EQ(opened.urls.first().path(), googleLoginAuthorizeUrl(u"c"_s, u"n"_s, u"s"_s).path());
    // Once the browser is opened, the card must be idle again and show no error.
    EXPECT_FALSE(view.model()->property("googleBusy").toBool());
    EXPECT_EQ(view.shown(u"errorBox"_s), QString());

    view.click(u"legalPrivacy"_s);
    ASSERT_EQ(opened.urls.size(), 2);
    // The "en" in the path follows from the language set at the start of the test.
    EXPECT_EQ(opened.urls.last().path(), u"/en/privacy.html"_s);
}

// Every task of the card in both themes and languages, for review.
using testing::Look;

// Adds the parameter through WithParamInterface, as TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class AuthScreenPictures : public AuthScreenLocal, public ::testing::WithParamInterface<Look> {};

TEST_P(AuthScreenPictures, RenderEveryTask)
{
    const Look look = GetParam();
    // Loads the font before the screen, so the pictures do not depend on when it arrives.
    testing::runTask(FontManager::ensureFontLoaded(QStringLiteral("Onest")));
    ThemeTokens::instance()->setDarkMode(look.dark);
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    // Gives names such as "auth-signup-dark-de", so the looks do not overwrite each other's
    // pictures.
    const QString suffix = QString::fromLatin1(look.dark ? "-dark-" : "-light-") + state.language();
    ASSERT_NE(view.load(), nullptr);
    QObject *model = view.model();

    // With both fields empty the local check fails, which puts an error into the picture without a
    // backend.
    view.click(u"mainButton"_s);
    harness.screenshot(u"auth-signin-error"_s + suffix);
    for (const QString &mode : {u"signUp"_s, u"forgotPassword"_s, u"setNewPassword"_s}) {
        // Sets the mode directly, as no click in these tests leads to "setNewPassword".
        QMetaObject::invokeMethod(model, "setMode", Q_ARG(QString, mode));
        harness.settle();
        // Checked for every mode as well as in the destructor, so that a failure names the mode it
        // came from.
        EXPECT_EQ(harness.warnings(), QStringList()) << mode.toStdString();
        harness.screenshot(u"auth-"_s + mode.toLower() + suffix);
    }
    // The theme tokens are shared by the whole process, so the light theme is put back for later
    // tests.
    ThemeTokens::instance()->setDarkMode(false);
}

INSTANTIATE_TEST_SUITE_P(Auth, AuthScreenPictures, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt

