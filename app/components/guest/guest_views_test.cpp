// The guest views in a real window against the local backend: the start screen's states, the
// banner that only a guest sees, the account dialog in both modes driven by typing, the save
// prompt on the test clock, and pictures of each in both themes and languages.

#include "guest_save_prompt_model.h"

#include "app_translations.h"
#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QLocale>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

// Key clicks go to the window, so the field meant to get the text must already hold the focus.
// toLatin1() turns a character outside Latin-1 into 0, so pass plain ASCII text.
void typeInto(QQuickWindow *window, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(window, char(c.toLatin1()));
}

// Only hasSession looks at live state; the other callbacks give fixed answers: no challenge
// pending, no consent stored. The lambda keeps the raw client pointer, so the client must outlive
// the router built on these services.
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

// The guest views over a signed-out state on the local backend.
class GuestViews : public ::testing::Test {
protected:
    GuestViews()
    {
        // forgetOffer() is called on the class, not on an object, so it runs at both ends of a
        // test to keep one test's save prompt from affecting the next. The sign-out then gives the
        // signed-out start that the tests build on.
        GuestSavePromptModel::forgetOffer();
        backend.run(backend.client.signOut());
        router.go(u"/auth"_s);
        state.setLanguage(u"en"_s);
    }
    ~GuestViews() override
    {
        // The members still live while this body runs, so each test of the fixture also fails on a
        // warning the harness collected. The theme and the default locale belong to the process
        // and are put back for the tests that follow.
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        GuestSavePromptModel::forgetOffer();
        QLocale::setDefault(QLocale::c());
    }

    // Call this before loading a view or building a file name: suffix() reads the language back
    // from the state set here. The font is loaded first, so that pictures are not drawn before it
    // is there.
    void useLook(const Look &look)
    {
        testing::runTask(FontManager::ensureFontLoaded(QStringLiteral("Onest")));
        ThemeTokens::instance()->setDarkMode(look.dark);
        state.setLanguage(look.german ? u"de"_s : u"en"_s);
    }
    // Starts demos from this network until the backend refuses the next one.
    void useUpDemos()
    {
        // A non-empty error code is the refusal this waits for, and it ends the loop. A demo that
        // starts is signed out again before the next try. If a backend allowed three, rounds 0 to
        // 2 would sign in and out and round 3 would return. Ten accepted demos record a failure,
        // but the calling test carries on.
        for (int demo = 0; demo < 10; ++demo) {
            if (!backend.authErrorCode(state.signInAsGuest()).isEmpty())
                return;
            backend.run(backend.client.signOut());
        }
        ADD_FAILURE() << "the backend never refused a demo";
    }
    QString suffix(const Look &look) const
    {
        // A dark German look gives "-dark-de", so the pictures of different looks get different
        // file names.
        return QString::fromLatin1(look.dark ? "-dark-" : "-light-") + state.language();
    }
    // The home page's guest parts: the banner under a stand-in top bar, the save prompt at the
    // foot and both account dialogs.
    QQuickItem *loadGuestParts()
    {
        // The banner and the prompt both open the dialog with id "account"; the password dialog
        // has no opener here and is opened by name from a test.
        QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    Column {
        width: parent.width
        Rectangle { width: parent.width; height: 56; color: Theme.card }
        GuestModeBanner {
            objectName: "banner"
            width: parent.width
            onCreateAccount: account.open()
        }
    }
    GuestSavePrompt {
        objectName: "prompt"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        onCreateAccount: account.open()
    }
    GuestAccountDialog { id: account; objectName: "accountDialog" }
    GuestAccountDialog { objectName: "passwordDialog"; passwordMode: true }
}
)",
            QSize(960, 640));
        // ASSERT macros return without a value and cannot stand in a function that returns an
        // item. The failure is only recorded here, and each caller asserts that the result is not
        // null.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Finds the inner text input through the field's "input" property. The result is null when the
    // field does not exist or the property holds no item.
    QQuickItem *input(const QString &field) const
    {
        QQuickItem *column = harness.find(field);
        return column ? column->property("input").value<QQuickItem *>() : nullptr;
    }
    // Grabbing a frame first lets the layout settle, so that the click lands where the item really
    // is. A missing item ends only this helper, not the test that called it.
    void clickPlaced(const QString &name)
    {
        QQuickItem *item = harness.find(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        harness.grab();
        harness.click(item);
        harness.settle();
    }

    // The order matters: state and router keep pointers to the backend's client, and state also to
    // the messenger, so those come first. The harness comes last and is destroyed first, which
    // takes the views down before the objects they use.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    AppRouter router {guardOn(&backend.client), u"/auth"_s};
    // As in the app, the views speak the state's language.
    AppRoot appRoot {&state, nullptr, nullptr};
    ViewHarness harness;
};

TEST_F(GuestViews, TheStartScreenShowsWhyItFailedAndRetriesOrLeaves)
{
    // The screen's QML creates its own model, which works on the process's state. Unless that is
    // this fixture's state, the demo would not run against the backend used up below.
    ASSERT_EQ(AppState::of(), &state);
    // The network's demos for the day are used up.
    useUpDemos();
    QQuickItem *root = harness.load("import QtQuick\nimport Kirt\nGuestStartScreen {}", QSize(720, 640));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QObject *model = harness.findObject(u"guestStartModel"_s);
    model->setProperty("router", QVariant::fromValue(&router));
    // The model counts as loading until it has an error text, so this waits for the refusal itself
    // and not merely for the end of a request.
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !model->property("loading").toBool(); }));
    harness.settle();
    EXPECT_EQ(harness.find(u"guestStartTitle"_s)->property("text").toString(),
        AppTranslations::t(u"guest_start_failed"_s, false));
    EXPECT_EQ(harness.find(u"guestStartError"_s)->property("text").toString(),
        AppTranslations::t(u"auth_error_guest_limit"_s, false));
    EXPECT_FALSE(harness.find(u"guestStartSpinner"_s)->isVisible());

    clickPlaced(u"guestStartRetry"_s);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !model->property("loading").toBool(); }));
    EXPECT_EQ(model->property("errorText").toString(), AppTranslations::t(u"auth_error_guest_limit"_s, false));

    // The router has stood at "/auth" since the fixture was built. Moving it to "/demo" first
    // makes the last check prove that the button really navigated.
    router.go(u"/demo"_s);
    harness.settle();
    clickPlaced(u"guestStartToSignIn"_s);
    EXPECT_EQ(router.location(), u"/auth"_s);
}

TEST_F(GuestViews, OnlyAGuestSeesTheBannerAndItsButtonOpensTheDialog)
{
    // A registered user comes first: the banner must be hidden and also have no height, so that it
    // leaves no gap in the page.
    backend.run(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    ASSERT_NE(loadGuestParts(), nullptr);
    EXPECT_FALSE(harness.find(u"banner"_s)->isVisible());
    EXPECT_EQ(harness.find(u"banner"_s)->height(), 0);

    // The session changes under the loaded view, so this also checks that the banner follows the
    // state without a reload.
    backend.run(backend.client.signOut());
    backend.run(state.signInAsGuest());
    harness.settle();
    ASSERT_TRUE(harness.find(u"banner"_s)->isVisible());
    EXPECT_GT(harness.find(u"banner"_s)->height(), 0);
    clickPlaced(u"guestBannerCreate"_s);
    QObject *dialog = harness.findObject(u"accountDialog"_s);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return dialog->property("opened").toBool(); }));
    EXPECT_TRUE(input(u"guestEmailField"_s)->hasActiveFocus()) << "the address field takes the focus";
}

TEST_F(GuestViews, TheDialogRefusesTypedInputAndSendsTheLinkOnce)
{
    backend.run(state.signInAsGuest());
    ASSERT_NE(loadGuestParts(), nullptr);
    QObject *dialog = harness.findObject(u"accountDialog"_s);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(ViewHarness::waitFor([&] { return dialog->property("opened").toBool(); }));
    QObject *model = harness.findObject(u"guestAccountModel"_s);

    // The typing relies on the address field having the focus once the dialog is open. The text
    // has no "@", so Return must show the error for an invalid address.
    typeInto(harness.window(), u"no.at.sign"_s);
    harness.press(Qt::Key_Return);
    harness.settle();
    EXPECT_EQ(dialog->property("error").toString(), AppTranslations::t(u"auth_error_invalid_email"_s, false));

    // Select all, so that the next typing replaces the refused text and does not append to it.
    harness.press(Qt::Key_A, Qt::ControlModifier);
    typeInto(harness.window(), u"guest@example.com"_s);
    // Earlier requests are dropped, so that the count further down covers only what this dialog
    // sends.
    backend.requests.clear();
    // The server holds its answer while the busy dialog is looked at: a quick answer would
    // otherwise end the request inside the key press's own event processing.
    const auto server = pid_t(backend.server().processId());
    ::kill(server, SIGSTOP);
    harness.press(Qt::Key_Return);
    // Only EXPECT checks stand between the stop and the continue signal: an ASSERT that failed
    // here would leave the test with the server still stopped.
    EXPECT_TRUE(model->property("busy").toBool());
    harness.grab();
    EXPECT_TRUE(harness.find(u"guestAccountSpinner"_s)->isVisible()) << "the main button spins";
    // A second Return while the first request is still open must be ignored; the single PUT
    // counted below proves it.
    harness.press(Qt::Key_Return);
    ::kill(server, SIGCONT);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !model->property("busy").toBool(); }));
    harness.settle();
    EXPECT_EQ(backend.takeRequests("PUT", u"/auth/v1/user"_s).size(), 1);
    EXPECT_EQ(dialog->property("error").toString(), QString());
    // After sending, the same dialog changes its content: the address field goes, the description
    // names the address, and the main button now closes the dialog.
    EXPECT_FALSE(harness.find(u"guestEmailField"_s)->isVisible());
    EXPECT_EQ(harness.find(u"guestAccountDescription"_s)->property("text").toString(),
        AppTranslations::t(u"guest_account_sent"_s, false, {{u"email"_s, u"guest@example.com"_s}}));
    clickPlaced(u"guestAccountMain"_s);
    // "visible" turns false only when the popup's closing transition is over, so this waits for
    // the dialog to be gone completely.
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !dialog->property("visible").toBool(); }));
}

TEST_F(GuestViews, TheSavePromptShowsAfterAMinuteAndStaysUntilClosed)
{
    backend.run(state.signInAsGuest());
    ASSERT_NE(loadGuestParts(), nullptr);
    QQuickItem *prompt = harness.find(u"prompt"_s);
    EXPECT_FALSE(prompt->isVisible());
    // The minute passes on the test clock, so nothing waits for real. The opacity is polled
    // because the prompt need not be fully shown as soon as the clock has moved.
    backend.clock->advance(60s);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return prompt->opacity() == 1; }));
    // Five more minutes without any input must not take the prompt away; only its close button
    // does.
    backend.clock->advance(5min);
    harness.settle();
    EXPECT_TRUE(prompt->isVisible());
    clickPlaced(u"guestPromptClose"_s);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !prompt->isVisible(); }));
}

// Every state, in both themes and languages, for review.
class GuestPictures : public GuestViews, public ::testing::WithParamInterface<Look> {};

// Runs through the states in one go, since each part builds on the session the part before left
// behind. The ASSERTs end the run early, because a picture of a state that was not reached would
// mislead.
TEST_P(GuestPictures, RenderEveryState)
{
    const Look look = GetParam();
    useLook(look);
    const QString tail = suffix(look);

    // The start screen while the session is prepared, then after the network used up its demos.
    // The demo link names the language, as the sign-in screen's does.
    router.go(look.german ? u"/demo?lang=de"_s : u"/demo?lang=en"_s);
    {
        // The router is handed over before the first frame, when the screen starts the demo
        // and reads its language from the link.
        QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
GuestStartScreen {
    property QtObject testRouter
    Component.onCompleted: model.router = testRouter
})",
                                        QSize(720, 520), {{u"testRouter"_s, QVariant::fromValue<QObject *>(&router)}});
        ASSERT_NE(root, nullptr);
        QObject *model = harness.findObject(u"guestStartModel"_s);
        // The view starts the demo after its first frame. Grabbing that frame gets it going, and
        // the picture is taken before the test waits for an answer.
        harness.grab();
        harness.screenshot(u"guest-start-loading"_s + tail);
        // Either outcome ends the wait. A successful start leaves "loading" true, because only an
        // error text turns it off, so success has to be seen from the client's session.
        ASSERT_TRUE(ViewHarness::waitFor([&] { return !model->property("loading").toBool() || backend.client.hasSession(); }));
        // The demo that just started is signed out and the rest of the allowance used up, so that
        // the next start must fail.
        backend.run(backend.client.signOut());
        useUpDemos();
        // The first start went on to the home page; the retry happens on the demo link again.
        router.go(look.german ? u"/demo?lang=de"_s : u"/demo?lang=en"_s);
        // Calls what the retry button would call; no error is on screen yet, as the first start
        // went through.
        QMetaObject::invokeMethod(model, "start");
        ASSERT_TRUE(ViewHarness::waitFor([&] { return !model->property("loading").toBool(); }));
        harness.settle();
        harness.screenshot(u"guest-start-failed"_s + tail);
    }

    // Moves the server's clock on by 86,460 seconds, a day and a minute. The demos used up above
    // then belong to a past day, and the guest sign-in below can succeed.
    backend.server().setClockOffset(86400 + 60);
    backend.run(state.signInAsGuest());
    ASSERT_NE(loadGuestParts(), nullptr);
    backend.clock->advance(60s);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return harness.find(u"prompt"_s)->opacity() == 1; }));
    harness.screenshot(u"guest-banner-prompt"_s + tail);

    QObject *dialog = harness.findObject(u"accountDialog"_s);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(ViewHarness::waitFor([&] { return dialog->property("opened").toBool(); }));
    harness.screenshot(u"guest-account-email"_s + tail);
    typeInto(harness.window(), u"guest@example.com"_s);
    harness.press(Qt::Key_Return);
    QObject *model = harness.findObject(u"guestAccountModel"_s);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return model->property("sent").toBool(); }));
    harness.settle();
    harness.screenshot(u"guest-account-sent"_s + tail);
    // The first dialog must be gone before the second opens, or the typed password could still go
    // to the first one.
    QMetaObject::invokeMethod(dialog, "close");
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !dialog->property("visible").toBool(); }));

    QObject *password = harness.findObject(u"passwordDialog"_s);
    QMetaObject::invokeMethod(password, "open");
    ASSERT_TRUE(ViewHarness::waitFor([&] { return password->property("opened").toBool(); }));
    // Submits a three-character password. No check follows; the picture records what the dialog
    // makes of it.
    typeInto(harness.window(), u"123"_s);
    harness.press(Qt::Key_Return);
    harness.settle();
    harness.screenshot(u"guest-account-password"_s + tail);
}

// Runs the picture test once for each look and names each run after its look.
INSTANTIATE_TEST_SUITE_P(Guest, GuestPictures, testing::everyLook(), testing::lookName);

// The settings card on its own, with both of its bodies.
TEST_F(GuestViews, TheSettingsCardShowsItsBodyAndOffersTheAccount)
{
    // Only the first card handles onCreateAccount, so "asked" counts that card's button alone.
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    property int asked: 0
    Column {
        x: 24; y: 24; width: parent.width - 48; spacing: 16
        GuestAccountSettingsCard { objectName: "account"; width: parent.width; bodyKey: "guest_settings_body"; onCreateAccount: asked++ }
        GuestAccountSettingsCard { objectName: "calendar"; width: parent.width; bodyKey: "guest_calendar_body" }
    }
}
)",
        QSize(640, 420));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    // Both cards name their body text the same, so a search for a single item could not tell them
    // apart. The size is asserted before at(1) is used, which must not go past the end.
    const QList<QQuickItem *> bodies = root->findChildren<QQuickItem *>(u"guestCardBody"_s);
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies.at(0)->property("text").toString(), AppTranslations::t(u"guest_settings_body"_s, false));
    EXPECT_EQ(bodies.at(1)->property("text").toString(), AppTranslations::t(u"guest_calendar_body"_s, false));
    clickPlaced(u"guestCardCreate"_s);
    // A count of exactly 1 shows that the click reached the first card and was reported once.
    EXPECT_EQ(root->property("asked").toInt(), 1);
    harness.screenshot(u"guest-settings-cards-light-en"_s);
}

} // namespace
} // namespace kirt
