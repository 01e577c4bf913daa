// The sign-in card's rules: the checks made before anything is sent, and every request against
// the real local backend, from sign-up through the mailed confirmation to the home route, and
// a password reset through the mailed link.

#include "auth_screen_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "integrations/backend_errors.h"
#include "integrations/mfa_service.h"
#include "support/device_store.h"
#include "testing/auth_mail.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// Takes the expected text from the same translations the card uses, so the tests pin the key, the
// language and the filled-in address but not the wording.
QString tr(const char *key, bool german, const QString &email = {})
{
    if (email.isNull())
        return AppTranslations::t(QString::fromLatin1(key), german);
    return AppTranslations::t(QString::fromLatin1(key), german, {{u"email"_s, email}});
}

// Guards for a router on the given client, which the lambdas hold as a bare pointer, so it must
// outlive the router. A null client counts as signed out with no challenge pending. The consent
// services remember nothing.
RouterGuardServices guardOn(BackendClient *client)
{
    RouterGuardServices services;
    services.hasSession = [client] { return client && client->hasSession(); };
    services.isChallengePending = [client] { return client && MfaService::isChallengePending(client); };
    services.rememberConsent = [](const QString &) {};
    services.peekConsent = [] { return std::optional<QString>(); };
    services.clearConsent = [] {};
    return services;
}

// --- Checks before anything is sent: no backend at all, so a request would fail loudly.

struct CheckCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores, as GoogleTest demands.
    const char *name;
    AuthScreenModel::Mode mode;
    const char *email;
    const char *password;
    const char *confirmation;
    // The translation key of the expected refusal, not the text itself.
    const char *error;
};

// Sets up a card without a backend. The shared preferences point at a file in a temporary
// directory and are unset in the destructor's body, before the store itself is destroyed.
class AuthCardChecks : public ::testing::TestWithParam<CheckCase> {
protected:
    AuthCardChecks() { setSharedPrefs(&prefs); }
    ~AuthCardChecks() override { setSharedPrefs(nullptr); }

    QTemporaryDir dir;
    // Declared after dir, because its path is taken from the directory when it is constructed.
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    AppRouter router {guardOn(nullptr), u"/auth"_s};
};

// Fills the card as the case says and submits. startBusy() would run before submit() returned, so
// a card that is not busy here shows that the refusal came before any request.
TEST_P(AuthCardChecks, RefuseLocallyWithTheirText)
{
    const CheckCase &c = GetParam();
    // Fixed before submitting, since the error is translated at the moment of refusal and compared
    // with the English text.
    state.setLanguage(u"en"_s);
    AuthScreenModel model(&state, &router);
    model.switchTo(c.mode);
    model.setEmail(QString::fromUtf8(c.email));
    model.setPassword(QString::fromUtf8(c.password));
    model.setConfirmation(QString::fromUtf8(c.confirmation));
    model.submit();
    EXPECT_EQ(model.errorText(), tr(c.error, false));
    EXPECT_EQ(model.infoText(), QString());
    EXPECT_FALSE(model.busy());
}

using Mode = AuthScreenModel::Mode;
// The cases sit on the edges of the checks. "12345" is one short of the minimum of 6, also when
// spaces surround it, and "123456" just reaches it, so the check of the repetition decides. A
// missing repetition has its own text in sign-up but counts as a mismatch for a new password.
INSTANTIATE_TEST_SUITE_P(Auth, AuthCardChecks,
    ::testing::Values(CheckCase {"SignInWithoutPassword", Mode::SignIn, "a@b.de", "", "", "auth_enter_email_password"},
        CheckCase {"SignInWithSpacesOnlyAddress", Mode::SignIn, "   ", "secret1", "", "auth_enter_email_password"},
        CheckCase {"SignInFiveCharacters", Mode::SignIn, "a@b.de", "12345", "", "auth_password_must_at_least"},
        CheckCase {"SignInFiveAfterTrimming", Mode::SignIn, "a@b.de", "  12345  ", "", "auth_password_must_at_least"},
        CheckCase {"SignUpFiveCharacters", Mode::SignUp, "a@b.de", "12345", "12345", "auth_password_must_at_least"},
        CheckCase {"SignUpWithoutRepeat", Mode::SignUp, "a@b.de", "123456", "", "auth_repeat_password_required"},
        CheckCase {"SignUpRepeatDiffers", Mode::SignUp, "a@b.de", "123456", "123457", "settings_account_passwords_match"},
        CheckCase {"ResetWithoutAddress", Mode::ForgotPassword, " ", "", "", "auth_enter_email_address"},
        CheckCase {"NewPasswordEmpty", Mode::SetNewPassword, "", "", "", "settings_account_enter_new_password"},
        CheckCase {"NewPasswordFiveCharacters", Mode::SetNewPassword, "", "12345", "12345", "auth_password_must_at_least"},
        CheckCase {"NewPasswordWithoutRepeat", Mode::SetNewPassword, "", "123456", "", "settings_account_passwords_match"}),
    [](const auto &info) { return std::string(info.param.name); });

// Run through TEST_F, this has no parameter, so GetParam() must not be called here. The refusal
// texts serve as proof that Enter reached submit().
TEST_F(AuthCardChecks, EnterMovesOnOrSubmitsByTask)
{
    state.setLanguage(u"de"_s);
    AuthScreenModel model(&state, &router);
    EXPECT_EQ(model.enterIn(u"email"_s), u"password"_s);
    // The inputs are still empty, so submit() refuses locally and nothing needs a backend.
    EXPECT_EQ(model.enterIn(u"password"_s), QString()) << "signing in submits";
    EXPECT_EQ(model.errorText(), tr("auth_enter_email_password", true));

    model.setMode(u"signUp"_s);
    EXPECT_EQ(model.errorText(), QString()) << "switching clears the error";
    EXPECT_EQ(model.enterIn(u"password"_s), u"confirmation"_s);

    model.setMode(u"forgotPassword"_s);
    EXPECT_EQ(model.enterIn(u"email"_s), QString());
    EXPECT_EQ(model.errorText(), tr("auth_enter_email_address", true));

    model.switchTo(Mode::SetNewPassword);
    // Six characters pass the length check, so the empty repetition is what gets refused.
    model.setPassword(u"123456"_s);
    EXPECT_EQ(model.enterIn(u"password"_s), QString()) << "the new password submits at once";
    EXPECT_EQ(model.errorText(), tr("settings_account_passwords_match", true));
}

// A new card starts in sign-in, so the first checks need no switch. Each later group follows a
// switch and looks at what differs in that mode.
TEST_F(AuthCardChecks, RowsAndKeysFollowTheTask)
{
    AuthScreenModel model(&state, &router);
    EXPECT_TRUE(model.showModeSwitch() && model.showForgotLink() && model.showPassword());
    EXPECT_FALSE(model.showConfirmation() || model.showBackLink() || model.showUpdateMails());
    EXPECT_EQ(model.titleKey(), QString());
    model.switchTo(Mode::SignUp);
    EXPECT_TRUE(model.showConfirmation() && model.showUpdateMails());
    EXPECT_EQ(model.mainButtonKey(), u"auth_create_account_btn"_s);
    model.switchTo(Mode::ForgotPassword);
    EXPECT_FALSE(model.showPassword() || model.showModeSwitch());
    EXPECT_EQ(model.titleKey(), u"auth_reset_password"_s);
    model.switchTo(Mode::SetNewPassword);
    EXPECT_FALSE(model.showEmail());
    EXPECT_EQ(model.passwordLabelKey(), u"settings_account_new_password"_s);
    EXPECT_TRUE(model.showBackLink());
}

// Checks that the demo's address takes the language at the time of the call, and that a failed
// Google sign-in is read from the route's query.
TEST_F(AuthCardChecks, DemoAndGoogleErrorUseTheLanguageAndTheRoute)
{
    state.setLanguage(u"en"_s);
    AuthScreenModel model(&state, &router);
    model.openDemo();
    EXPECT_EQ(router.location(), u"/demo?lang=en"_s);

    router.go(u"/auth?google_error=access_denied"_s);
    model.showRouteGoogleError();
    EXPECT_EQ(model.errorText(), tr("auth_google_cancelled", false));

    // The same model is kept: it reads the language from the state on each call, so the chip and
    // the next demo address turn German without a rebuild.
    state.setLanguage(u"de"_s);
    EXPECT_EQ(model.languageChip(), u"DE"_s);
    model.openDemo();
    EXPECT_EQ(router.location(), u"/demo?lang=de"_s);
}

// --- Against the local backend.

class AuthCardBackend : public ::testing::Test {
protected:
    AuthCardBackend()
    {
        messenger.mount(&host);
        // The fixture's backend starts with a signed-in user, while these tests need the card to
        // begin without a session.
        backend.run(backend.client.signOut());
        // The router came up while the fixture's user was still signed in.
        router.go(u"/auth"_s);
    }

    // Runs the event loop until the card is idle again, moving the test clock over the short
    // waits of the client.
    void settle(AuthScreenModel &model)
    {
        QElapsedTimer waited;
        waited.start();
        // The limit of 15 seconds is real time, so a request that never ends fails the assertion
        // below instead of hanging the test.
        while ((model.busy() || model.resending() || model.googleBusy()) && waited.elapsed() < 15000) {
            const auto due = backend.clock->timeToNextTimer();
            // Only timers due within a second are jumped to. A timer further off is left alone,
            // and the loop waits up to 50 ms for real network events instead.
            if (due && *due <= 1s)
                backend.clock->advance(*due);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ASSERT_FALSE(model.busy() || model.resending());
    }
    // For inputs that pass the local checks only: a refused submit never becomes busy and would
    // fail the expectation. Leaving out the confirmation clears that field.
    void submit(AuthScreenModel &model, const QString &email, const QString &password, const QString &confirmation = {})
    {
        model.setEmail(email);
        model.setPassword(password);
        model.setConfirmation(confirmation);
        model.submit();
        EXPECT_TRUE(model.busy());
        settle(model);
    }
    // Follows the link mailed to the address up to its redirect into the app and hands that to the
    // client, as if the system had opened it. The last step delivers events still queued, so the
    // card has reacted when this returns.
    void openMailedLink(const QString &address)
    {
        const QUrl deepLink = testing::redirectOf(testing::mailedLink(backend.server(), address));
        ASSERT_TRUE(deepLink.toString().startsWith(u"kirt://login-callback?code="_s)) << qPrintable(deepLink.toString());
        ASSERT_TRUE(backend.run(backend.client.handleIncomingLink(deepLink)));
        QCoreApplication::processEvents();
    }

    // The order matters: the state and the router point to the backend and the messenger, so they
    // are declared later and destroyed first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    AppRouter router {guardOn(&backend.client), u"/auth"_s};
};

// Walks one new account through its whole life on a single card: sign-up, refused sign-in, resent
// mail, confirmation, wrong password and finally home. Each step relies on what the one before
// left on the server and in the card.
TEST_F(AuthCardBackend, SignUpConfirmThroughTheMailAndReachHome)
{
    state.setLanguage(u"en"_s);
    AuthScreenModel model(&state, &router);
    const QString address = u"new.person@example.com"_s;
    model.switchTo(Mode::SignUp);
    model.toggleUpdateMails();
    submit(model, u"  "_s + address + u" "_s, u" correct horse 7 "_s, u"correct horse 7"_s);

    // The address must be confirmed first: the card is back at sign-in with the resend link.
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_EQ(model.infoText(), tr("auth_confirm_mail_sent", false, address));
    EXPECT_EQ(model.mode(), Mode::SignIn);
    EXPECT_TRUE(model.showResend());
    EXPECT_EQ(model.pendingConfirmationEmail(), address);
    EXPECT_EQ(model.password(), QString());
    const QList<HttpRequest> sent = backend.takeRequests("POST", u"/auth/v1/signup"_s);
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body.value_or(QByteArray())).object();
    EXPECT_EQ(body.value(u"email"_s), address) << "sent trimmed";
    EXPECT_EQ(body.value(u"password"_s), u"correct horse 7"_s) << "sent trimmed";
    // The flag comes from toggleUpdateMails() above and the language from the state.
    EXPECT_EQ(body.value(u"data"_s), (QJsonObject {{u"language"_s, u"en"_s}, {u"update_mails"_s, true}}));

    // Switching to sign-up and back keeps the link but clears the info.
    model.setMode(u"signUp"_s);
    model.setMode(u"signIn"_s);
    EXPECT_EQ(model.infoText(), QString());
    // Asked only after the return to sign-in, because showResend() is false in the other modes
    // even while an address is pending.
    EXPECT_TRUE(model.showResend());

    // Signing in before confirming names the cause and keeps the resend link for the address.
    state.setLanguage(u"de"_s);
    submit(model, address, u"correct horse 7"_s);
    EXPECT_EQ(model.errorText(), tr("auth_error_email_not_confirmed", true));
    EXPECT_EQ(model.pendingConfirmationEmail(), address);

    // A second mail within the minute meets the mail limit; a minute later it goes out.
    model.resendConfirmation();
    settle(model);
    EXPECT_EQ(model.errorText(), tr("auth_error_rate_limited", true));
    // This moves the server's clock, which is separate from the client's test clock that settle()
    // advances.
    backend.server().setClockOffset(61);
    model.resendConfirmation();
    settle(model);
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_EQ(model.infoText(), tr("auth_confirm_mail_sent", true, address));

    openMailedLink(address);
    ASSERT_TRUE(backend.client.hasSession());
    // The confirmation link has opened a session by itself. It is closed so that the next sign-ins
    // are the card's own work.
    backend.run(backend.client.signOut());

    state.setLanguage(u"en"_s);
    submit(model, address, u"wrong password"_s);
    EXPECT_EQ(model.errorText(), tr("auth_error_invalid_credentials", false));
    EXPECT_EQ(router.location(), u"/auth"_s);

    // The route guard sees the new session through the client, so the move to the home route goes
    // through.
    submit(model, address, u"correct horse 7"_s);
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_FALSE(model.showResend()) << "a successful sign-in forgets the pending address";
    EXPECT_EQ(router.location(), u"/home-page"_s);
}

TEST_F(AuthCardBackend, TheServersRefusalsShowTheirTexts)
{
    AuthScreenModel model(&state, &router);
    model.switchTo(Mode::SignUp);
    // Six characters pass the card's own check; the server wants eight.
    state.setLanguage(u"de"_s);
    submit(model, u"short@example.com"_s, u"abcdef"_s, u"abcdef"_s);
    EXPECT_EQ(model.errorText(), tr("auth_error_weak_password", true));
    state.setLanguage(u"en"_s);
    // Submitted again rather than only switching the language, since an error already shown is not
    // translated anew.
    submit(model, u"short@example.com"_s, u"abcdef"_s, u"abcdef"_s);
    EXPECT_EQ(model.errorText(), tr("auth_error_weak_password", false));

    // The fixture's user already has an account, and this password is long enough for both the
    // card and the server, so only the address can be refused.
    submit(model, backend.user.email, u"another secret"_s, u"another secret"_s);
    EXPECT_EQ(model.errorText(), tr("auth_error_email_taken", false));
    EXPECT_EQ(model.mode(), Mode::SignUp);
}

// Leaves the server's exact limit open: up to 12 wrong attempts are made, each must be refused as
// wrong credentials until one meets the limit, and the loop stops there. No language is set, so
// the German texts rely on the state's starting language.
TEST_F(AuthCardBackend, SignInAttemptsAreLimited)
{
    AuthScreenModel model(&state, &router);
    bool limited = false;
    for (int attempt = 0; attempt < 12 && !limited; ++attempt) {
        submit(model, backend.user.email, u"not the password"_s);
        limited = model.errorText() == tr("auth_error_rate_limited", true);
        if (!limited)
            EXPECT_EQ(model.errorText(), tr("auth_error_invalid_credentials", true));
    }
    EXPECT_TRUE(limited);
}

TEST_F(AuthCardBackend, AResetLinkLeadsToTheNewPasswordWhichThenSignsIn)
{
    state.setLanguage(u"en"_s);
    AuthScreenModel model(&state, &router);
    model.setMode(u"forgotPassword"_s);
    submit(model, backend.user.email, {});
    EXPECT_EQ(model.infoText(), tr("auth_password_reset_link_sent", false, backend.user.email));

    // The new password is set through the session the link opens, so the card must manage without
    // an address.
    model.setEmail(QString());
    openMailedLink(backend.user.email);
    // The client's recovery event reached onPasswordRecovery(), whose switchTo() also cleared the
    // notice about the mail.
    EXPECT_EQ(model.mode(), Mode::SetNewPassword);
    EXPECT_EQ(model.infoText(), QString());

    submit(model, {}, u"a brand new secret"_s, u"a brand new secret"_s);
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_EQ(model.infoText(), tr("auth_password_updated_successfully_now", false));
    EXPECT_EQ(model.mode(), Mode::SignIn);
    EXPECT_EQ(model.password(), QString());

    // The reset link left a session open, which must end before the old and the new password are
    // tried.
    backend.run(backend.client.signOut());
    submit(model, backend.user.email, backend.user.password);
    EXPECT_EQ(model.errorText(), tr("auth_error_invalid_credentials", false)) << "the old password is gone";
    submit(model, backend.user.email, u"a brand new secret"_s);
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_EQ(router.location(), u"/home-page"_s);
}

TEST_F(AuthCardBackend, AResetLinkOfAProtectedAccountAsksForTheCodeFirst)
{
    backend.run(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    MfaService mfa(&backend.client);
    const MfaEnrollment enrollment = backend.run(mfa.startEnrollment());
    // The code is computed from the enrollment's secret for the present time, as an authenticator
    // app would do it.
    backend.run(mfa.confirmEnrollment(
        enrollment.factorId, testing::totpCode(enrollment.sharedSecret, QDateTime::currentSecsSinceEpoch())));
    backend.run(backend.client.signOut());
    router.go(u"/auth"_s);

    // Created only after the setup, so the sign-in and sign-out above never reach this card.
    AuthScreenModel model(&state, &router);
    model.setMode(u"forgotPassword"_s);
    submit(model, backend.user.email, {});
    openMailedLink(backend.user.email);
    EXPECT_TRUE(MfaService::isChallengePending(&backend.client));
    EXPECT_EQ(router.location(), u"/mfa?reset=1"_s);
    EXPECT_EQ(model.mode(), Mode::ForgotPassword) << "the card stays as it was";
}

// Destroys the card while its sign-in is under way. The request still finishes and opens a
// session, but the coroutine finds its QPointer null and returns before go().
TEST_F(AuthCardBackend, ResultsAfterTheCardClosedChangeNothing)
{
    auto model = std::make_unique<AuthScreenModel>(&state, &router);
    model->setEmail(backend.user.email);
    model->setPassword(backend.user.password);
    model->submit();
    ASSERT_TRUE(model->busy());
    model.reset();
    QElapsedTimer waited;
    waited.start();
    while (!backend.client.hasSession() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(backend.client.hasSession());
    // One more round of events gives the resumed coroutine its chance to run. Without it the
    // location might be checked too early to prove anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(router.location(), u"/auth"_s) << "a closed card does not navigate";
}

} // namespace
} // namespace kirt
