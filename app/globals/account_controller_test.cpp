/*
 * Drives one AccountController against the signed-in local backend and checks its sign-in and
 * connection links, resume check, administrator flag, profile, avatar and account deletion. The
 * controller reaches the application through callbacks and platform hooks, which the fixture
 * answers from plain fields or records in lists. A test sets those fields, runs the controller's
 * coroutine to its end with backend.run, and then compares the recorded lists, the stored
 * preferences and the requests the backend saw. The counting helpers go over all requests still
 * held, so a test clears or takes them before the step it measures. Tests that depend on time move
 * the backend's clock instead of waiting.
 */
#include "globals/account_controller.h"

#include "app_translations.h"
#include "integrations/auth_session.h"
#include "integrations/deep_link_source.h"
#include "integrations/google_login.h"
#include "integrations/store_log.h"
#include "integrations/supabase_account_store.h"
#include "integrations/supabase_preferences_store.h"
#include "testing/signed_in_backend.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// The state callbacks hand out these two colours, so the background of a recorded snack bar tells
// which of them the controller asked for.
const QColor danger(u"#B00020"_s);
const QColor success(u"#1B873F"_s);

struct SnackBar {
    QString text;
    QColor background;
};

// The account controller on the local backend. The application state's side is kept in plain
// fields; the browser is a list of the addresses it was asked to open.
class AccountControllerTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the backend before the stores that take its client,
    // and the controller after random and links, whose addresses platform() passes on.
    AccountControllerTest() :
        store(&backend.client),
        prefsStore(&backend.client),
        controller(store, prefsStore, callbacks(), platform())
    {
    }

    // The lambdas capture the fixture and read its fields when called, so a test can still change
    // generation, sessionUserId or googleConnections after the controller is built.
    AccountControllerCallbacks callbacks()
    {
        AccountControllerCallbacks c;
        c.state.notify = [this] { ++notifications; };
        // Failures the controller reports are kept as text and do not fail the test by themselves;
        // tests that expect none check that errors is empty.
        c.state.reportError = [this](const QString &where, const std::exception_ptr &error,
                                  const std::optional<QString> &userKey) {
            errors.append(where + u": "_s + failureText(error));
            if (userKey)
                shownKeys.append(*userKey);
        };
        c.state.showInfo = [this](const QString &text) { infos.append(text); };
        c.state.isGerman = [] { return false; };
        c.state.currentUserId = [this] { return backend.client.userId(); };
        // With user id abc the key is_admin becomes u_abc_is_admin, and with nobody signed in it
        // becomes u_anon_is_admin. The administrator and deletion tests build the same names by
        // hand, so the pattern must match in both places.
        c.state.userKey = [this](const QString &key) -> QString {
            const QString id = backend.client.userId();
            return (id.isEmpty() ? u"u_anon_"_s : u"u_"_s + id + u'_') + key;
        };
        c.state.loadGeneration = [this] { return generation; };
        c.state.sessionUserId = [this] { return sessionUserId; };
        c.state.successColor = [] { return success; };
        c.state.dangerColor = [] { return danger; };
        c.clearSession = [this] { ++sessionClears; };
        c.googleConnectionIds = [this] { return googleConnections; };
        // The recording coroutines finish without suspending, so the order of the entries in calls
        // is the order in which the controller started them.
        c.loadGoogleData = [this]() -> QCoro::Task<void> {
            calls.append(u"loadGoogleData"_s);
            co_return;
        };
        c.requestGoogleSync = [this](QString id) -> QCoro::Task<void> {
            calls.append(u"requestGoogleSync "_s + id);
            co_return;
        };
        c.loadM365Data = [this]() -> QCoro::Task<void> {
            calls.append(u"loadM365Data"_s);
            co_return;
        };
        c.syncM365Mail = [this]() -> QCoro::Task<void> {
            calls.append(u"syncM365Mail"_s);
            co_return;
        };
        c.showSnackBar = [this](const QString &text, const QColor &background) {
            snackBars.append({text, background});
        };
        c.openRoute = [this](const QString &location) { routes.append(location); };
        return c;
    }

    AccountControllerPlatform platform()
    {
        AccountControllerPlatform p;
        p.client = &backend.client;
        // The address is recorded even when browserOpens is false, so a browser that fails to open
        // can be played without losing what it was asked for.
        p.openUrl = [this](const QUrl &url) {
            opened.append(url);
            return browserOpens;
        };
        p.random = &random;
        p.deepLinks = &links;
        return p;
    }

    void handle(const QString &link) { backend.run(controller.handleIncomingUri(QUrl(link))); }
    // The state of a started sign-in, as the callback page sends it back.
    QString startSignIn()
    {
        // An empty string means the start succeeded. ASSERT_EQ would not compile here, because it
        // returns from the function without a value.
        EXPECT_EQ(backend.run(controller.startGoogleSignIn()), QString());
        return backend.prefs.getString(AccountController::stateKey).value_or(QString());
    }
    // Percent-encoding keeps characters such as = in the state from being read as query syntax
    // when the link is parsed.
    QString encoded(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }
    qsizetype functionCalls(const QString &name)
    {
        // Each comparison adds 0 or 1, and std::as_const keeps the loop from detaching a shared Qt
        // container.
        qsizetype count = 0;
        for (const HttpRequest &request : std::as_const(backend.requests))
            count += request.path == u"/functions/v1/"_s + name;
        return count;
    }
    qsizetype requestsTo(const QByteArray &method, const QString &path)
    {
        qsizetype count = 0;
        for (const HttpRequest &request : std::as_const(backend.requests))
            count += request.method == method && request.path == path;
        return count;
    }
    // Lets requests started in the background reach their answers.
    void settleUntil(const std::function<bool()> &done)
    {
        // After ten seconds the wait ends even if the condition never held, so the caller must
        // still check the result itself.
        QDeadlineTimer deadline(10s);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    testing::SignedInBackend backend;
    SupabaseAccountStore store;
    SupabasePreferencesStore prefsStore;
    // The fixed seed makes the values drawn from it repeat from run to run.
    QRandomGenerator random {7};
    DeepLinkSource links;
    QList<QUrl> opened;
    bool browserOpens = true;
    int notifications = 0;
    QStringList errors;
    QStringList shownKeys;
    QStringList infos;
    QList<SnackBar> snackBars;
    QStringList calls;
    QStringList routes;
    QStringList googleConnections;
    int sessionClears = 0;
    // The number of the current load as the controller sees it; the avatar tests raise it to make
    // an earlier load outdated.
    qint64 generation = 1;
    // Starts without a value, which stands for a session whose user data has not been loaded.
    std::optional<QString> sessionUserId;
    // Declared last, so it is also destroyed first, while everything its callbacks and platform
    // pointers refer to still exists.
    AccountController controller;
};

// The verifier and the nonce stay in the preferences for the callback, and the opened address
// carries only what pkceChallenge and nonceHash make of them. The state travels unchanged, because
// the callback has to send back the same value.
TEST_F(AccountControllerTest, StartingTheGoogleSignInKeepsTheSecretsAndSendsOnlyTheirHashes)
{
    EXPECT_EQ(backend.run(controller.startGoogleSignIn()), QString());
    ASSERT_EQ(opened.size(), 1);
    const QString verifier = backend.prefs.getString(AccountController::verifierKey).value_or(QString());
    const QString nonce = backend.prefs.getString(AccountController::nonceKey).value_or(QString());
    const QString state = backend.prefs.getString(AccountController::stateKey).value_or(QString());
    EXPECT_EQ(verifier.size(), 64);
    EXPECT_EQ(nonce.size(), 32);
    // Full decoding turns percent escapes back into characters; a state with escapes would
    // otherwise differ from the stored one.
    const QUrlQuery query(opened.first());
    EXPECT_EQ(query.queryItemValue(u"code_challenge"_s, QUrl::FullyDecoded), pkceChallenge(verifier));
    EXPECT_EQ(query.queryItemValue(u"nonce"_s, QUrl::FullyDecoded), nonceHash(nonce));
    EXPECT_EQ(query.queryItemValue(u"state"_s, QUrl::FullyDecoded), state);
    // The state is a JSON object in base64, and the URL variant of the alphabet must be named here
    // so that - and _ are decoded as digits.
    const QJsonObject stateJson = QJsonDocument::fromJson(
        QByteArray::fromBase64(state.toLatin1(), QByteArray::Base64UrlEncoding)).object();
    EXPECT_EQ(stateJson.value(u"r"_s).toString().size(), 32);

    // A browser that does not open gives an error code as the result, not an exception, so the
    // caller can test for an empty string.
    browserOpens = false;
    EXPECT_EQ(backend.run(controller.startGoogleSignIn()), u"request_failed"_s);
}

// The code must reach the backend together with the verifier kept since the start. The three
// stored values go away although the exchange fails, and that removal is what makes the same link
// worthless the second time.
TEST_F(AccountControllerTest, ASignInLinkIsCompletedOnceAndItsReplayIsIgnored)
{
    const QString state = startSignIn();
    // Read before the link is handled, because handling it removes the stored verifier.
    const QString verifier = backend.prefs.getString(AccountController::verifierKey).value_or(QString());
    const QString link = u"kirt://google-login?status=confirm&code=c-1&state="_s + encoded(state);
    backend.requests.clear();
    handle(link);
    // Taking the exchange also removes it from the held requests, so the count of zero further
    // down covers the replay alone.
    const QList<HttpRequest> exchanges = backend.takeRequests("POST", u"/functions/v1/google-login-callback"_s);
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(exchanges.first().body.value_or(QByteArray())).object(),
        (QJsonObject {{u"code"_s, u"c-1"_s}, {u"code_verifier"_s, verifier}}));
    // The local backend has no Google to exchange the code with.
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars.first().text, googleLoginErrorMessage(u"not_configured"_s, false));
    EXPECT_EQ(snackBars.first().background, danger);
    for (const QString &key : {AccountController::verifierKey, AccountController::nonceKey, AccountController::stateKey})
        EXPECT_FALSE(backend.prefs.containsKey(key)) << key.toStdString();

    handle(link);
    EXPECT_EQ(functionCalls(u"google-login-callback"_s), 0) << "a replayed link reaches nothing";
    EXPECT_EQ(snackBars.size(), 1);
}

// Three ways for a link to miss are covered: no start at all, a start with another state, and a
// scheme or host that is not the sign-in's. Ignoring them must leave the stored state in place, or
// a stray link could end a sign-in that is still under way.
TEST_F(AccountControllerTest, SignInLinksThatAnswerNoStartOfThisDeviceAreIgnored)
{
    handle(u"kirt://google-login?status=confirm&code=c-1&state=forged"_s);
    handle(u"kirt://google-login?status=error&reason=access_denied"_s);
    EXPECT_TRUE(snackBars.isEmpty()) << "no sign-in was started here";

    const QString state = startSignIn();
    backend.requests.clear();
    handle(u"kirt://google-login?status=confirm&code=c-1&state=forged"_s);
    EXPECT_EQ(functionCalls(u"google-login-callback"_s), 0);
    EXPECT_TRUE(snackBars.isEmpty());
    EXPECT_EQ(backend.prefs.getString(AccountController::stateKey), state) << "the real answer can still come";

    // On the sign-in's own scheme and host the same status and reason would end the pending start
    // with a message, as the next test shows. The scheme or the host is therefore what gets these
    // three ignored.
    for (const QString &other : {u"https://kirt.example/google-login?status=error&reason=access_denied"_s,
             u"kirt://login-callback?status=error&reason=access_denied"_s,
             u"kirt://elsewhere?status=error&reason=access_denied"_s})
        handle(other);
    EXPECT_TRUE(snackBars.isEmpty());
    EXPECT_EQ(backend.prefs.getString(AccountController::stateKey), state);
}

TEST_F(AccountControllerTest, ACancelledSignInShowsTheCancelledTextWithoutTheBackend)
{
    startSignIn();
    backend.requests.clear();
    // An error link carries no state here and is accepted all the same, because a start is
    // pending. It uses that start up just as a confirm link does.
    handle(u"kirt://google-login?status=error&reason=access_denied"_s);
    EXPECT_EQ(functionCalls(u"google-login-callback"_s), 0);
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars.first().text, googleLoginErrorMessage(u"access_denied"_s, false));
    EXPECT_FALSE(backend.prefs.containsKey(AccountController::stateKey));
}

TEST_F(AccountControllerTest, ASignInAnsweredAfterFifteenMinutesHasExpired)
{
    const QString state = startSignIn();
    // Exactly 15 * 60 = 900 seconds after the start already counts as too late. The link carries
    // the right state, so the age alone leads to state_mismatch, and the code is not sent to the
    // backend.
    backend.clock->setNow(backend.clock->now().addSecs(15 * 60));
    backend.requests.clear();
    handle(u"kirt://google-login?status=confirm&code=c-1&state="_s + encoded(state));
    EXPECT_EQ(functionCalls(u"google-login-callback"_s), 0);
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars.first().text, googleLoginErrorMessage(u"state_mismatch"_s, false));
    EXPECT_FALSE(backend.prefs.containsKey(AccountController::stateKey));
}

TEST_F(AccountControllerTest, CompletingWithoutAStartOrACodeNamesTheReason)
{
    // Nothing has been started, so there is no stored state that this one could match.
    EXPECT_EQ(backend.run(controller.completeGoogleSignIn(u"c"_s, u"s"_s)), u"state_mismatch"_s);
    const QString state = startSignIn();
    // The state matches this time, so the check gets past it and stops at the empty code.
    EXPECT_EQ(backend.run(controller.completeGoogleSignIn(QString(), state)), u"missing_code"_s);
    EXPECT_FALSE(backend.prefs.containsKey(AccountController::verifierKey)) << "consumed whatever the outcome";
}

// One row of the link table: what was started, which link arrives and what must follow. The
// provider is that of the start and may differ from the host of the link, as in the last row.
struct ConnectCase {
    const char *name;
    const char *provider;
    const char *link; // "{state}" stands for the state of the started connection
    // The ids that the googleConnectionIds callback returns, with the newest one last.
    QStringList connections;
    QStringList calls;
    // Empty when no snack bar may appear; dangerous is then not looked at.
    QString snackBarText;
    bool dangerous;
    // Expected requests to the backend function named after the provider: 1 in the confirm rows, 0
    // in the others.
    int exchanges;
};

// Each row runs on a fixture of its own, so no stored start or recorded call carries over to the
// next row.
class ConnectLinks : public AccountControllerTest, public ::testing::WithParamInterface<ConnectCase> { };

TEST_P(ConnectLinks, AreActedOnOnlyForAConnectionStartedHere)
{
    const ConnectCase c = GetParam();
    const QString provider = QString::fromUtf8(c.provider);
    googleConnections = c.connections;
    // The state to expect is taken from the query of this address. It is st-9, the same text that
    // replaces {state} in the links of the table.
    controller.rememberConnectStart(provider, QUrl(u"https://login.example/authorize?client_id=1&state=st-9"_s));
    backend.requests.clear();
    handle(QString::fromUtf8(c.link).replace(u"{state}"_s, u"st-9"_s));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(functionCalls(provider + u"-oauth-callback"_s), c.exchanges);
    if (c.snackBarText.isEmpty()) {
        EXPECT_TRUE(snackBars.isEmpty());
    } else {
        ASSERT_EQ(snackBars.size(), 1);
        EXPECT_EQ(snackBars.first().text, c.snackBarText);
        EXPECT_EQ(snackBars.first().background, c.dangerous ? danger : success);
    }
    // Rows that expect a call or a message must also have used up the start, so the link is
    // handled once more and has to do nothing. Rows whose link is ignored skip this part.
    if (!c.calls.isEmpty() || !c.snackBarText.isEmpty()) {
        EXPECT_FALSE(backend.prefs.containsKey(AccountController::connectStateKey(provider))) << "used once";
        // Emptied so that the check after the second handling sees only what the replay caused.
        calls.clear();
        snackBars.clear();
        handle(QString::fromUtf8(c.link).replace(u"{state}"_s, u"st-9"_s));
        EXPECT_TRUE(calls.isEmpty() && snackBars.isEmpty()) << "a replay is ignored";
    }
}

// An ok link runs the loads on the device, a confirm link asks the backend, and an error link
// shows its reason. A missing state is accepted once a start exists, a different one is not. With
// g-1 and g-2 connected, the expected calls are loadGoogleData and then requestGoogleSync g-2,
// without a snack bar; with no connections the sync is left out and the connected text appears
// instead. The row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(AccountController, ConnectLinks,
    ::testing::Values(
        ConnectCase {"GoogleOkSyncsTheNewestConnection", "google", "kirt://google?status=ok",
            {u"g-1"_s, u"g-2"_s}, {u"loadGoogleData"_s, u"requestGoogleSync g-2"_s}, {}, false, 0},
        ConnectCase {"GoogleOkWithoutConnectionsSaysConnected", "google", "kirt://google?status=ok&state={state}", {},
            {u"loadGoogleData"_s}, AppTranslations::t(u"google_connected"_s, false), false, 0},
        ConnectCase {"GoogleConfirmAsksTheBackend", "google", "kirt://google?status=confirm&code=x&state={state}", {},
            {}, googleConnectErrorMessage(u"not_configured"_s, false), true, 1},
        ConnectCase {"GoogleWithAnotherStateIsIgnored", "google", "kirt://google?status=ok&state=forged", {}, {}, {},
            false, 0},
        ConnectCase {"M365OkLoadsAndFetchesMail", "m365", "kirt://m365?status=ok&state={state}", {},
            {u"loadM365Data"_s, u"syncM365Mail"_s},
            AppTranslations::t(u"app_state_connected_microsoft_365"_s, false), false, 0},
        ConnectCase {"M365ConfirmAsksTheBackend", "m365", "kirt://m365?status=confirm&code=x&state={state}", {}, {},
            m365ConnectErrorMessage(u"not_configured"_s, false), true, 1},
        ConnectCase {"M365ErrorShowsItsReason", "m365", "kirt://m365?status=error&reason=admin_consent_required", {},
            {}, m365ConnectErrorMessage(u"admin_consent_required"_s, false), true, 0},
        ConnectCase {"M365LinkOfAGoogleStartIsIgnored", "google", "kirt://m365?status=ok", {}, {}, {}, false, 0}),
    [](const ::testing::TestParamInfo<ConnectCase> &info) { return std::string(info.param.name); });

TEST_F(AccountControllerTest, AConnectionLinkWithoutAStartIsIgnored)
{
    // No start was remembered for either provider, so the ok link loads nothing and even the
    // error's reason stays unshown.
    handle(u"kirt://google?status=ok"_s);
    handle(u"kirt://m365?status=error&reason=anything"_s);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(snackBars.isEmpty());
}

// An assistant's request only opens the consent screen; the screen asks the user.
TEST_F(AccountControllerTest, AConsentLinkOpensTheConsentScreen)
{
    backend.requests.clear();
    handle(u"kirt://oauth-consent?authorization_id=Ab_-12345678"_s);
    // The escapes must survive into the route. Decoded, the id a&b=c would read as the value a
    // followed by a second parameter b.
    handle(u"kirt://oauth-consent?authorization_id=a%26b%3Dc"_s);
    // A link without an id still opens the screen, with an empty value in the route.
    handle(u"kirt://oauth-consent"_s);
    EXPECT_EQ(routes, QStringList({u"/oauth-consent?authorization_id=Ab_-12345678"_s,
                          u"/oauth-consent?authorization_id=a%26b%3Dc"_s, u"/oauth-consent?authorization_id="_s}));
    EXPECT_TRUE(backend.requests.isEmpty());
    EXPECT_TRUE(snackBars.isEmpty());
}

TEST_F(AccountControllerTest, TheIntakeHandlesTheStartLinkAndLaterLinksUntilCancelled)
{
    startSignIn();
    // The initial link has to be in place before initDeepLinks, which is the call that handles it.
    links.setInitialLink(QUrl(u"kirt://google-login?status=error&reason=access_denied"_s));
    controller.initDeepLinks();
    EXPECT_EQ(snackBars.size(), 1) << "the link the app was started with";

    // Handling a link uses its start up, so the next link needs a new one to have a visible
    // effect.
    startSignIn();
    links.deliver(QUrl(u"kirt://google-login?status=error&reason=access_denied"_s));
    EXPECT_EQ(snackBars.size(), 2);

    // A start is pending here too, so the count stays at 2 because of the cancelling and not for
    // want of a start.
    startSignIn();
    controller.cancelDeepLinks();
    links.deliver(QUrl(u"kirt://google-login?status=error&reason=access_denied"_s));
    EXPECT_EQ(snackBars.size(), 2);
}

TEST_F(AccountControllerTest, TheAccountIsCheckedOnResumeAtMostOncePerMinute)
{
    controller.checkAccountOnResume();
    EXPECT_EQ(requestsTo("GET", u"/auth/v1/user"_s), 0) << "no user data loaded yet";

    // The skipped check above must not begin the minute: the clock has not moved since, and the
    // next call is still expected to send a request.
    sessionUserId = backend.user.id;
    const QDateTime start = backend.clock->now();
    controller.checkAccountOnResume();
    // At 59 seconds the second check falls inside the minute and sends nothing; at 60 seconds,
    // further down, a check is due again.
    backend.clock->setNow(start.addSecs(59));
    controller.checkAccountOnResume();
    // The check runs in the background, so the event loop has to turn before its request is seen.
    // Waiting for at least one and then comparing with exactly one also catches a surplus request
    // that has arrived by then.
    settleUntil([&] { return requestsTo("GET", u"/auth/v1/user"_s) >= 1; });
    EXPECT_EQ(requestsTo("GET", u"/auth/v1/user"_s), 1);

    backend.clock->setNow(start.addSecs(60));
    controller.checkAccountOnResume();
    settleUntil([&] { return requestsTo("GET", u"/auth/v1/user"_s) >= 2; });
    EXPECT_EQ(requestsTo("GET", u"/auth/v1/user"_s), 2);
    EXPECT_TRUE(backend.client.hasSession()) << "the account exists";
}

TEST_F(AccountControllerTest, ASessionOfADeletedAccountIsDropped)
{
    backend.run(controller.dropSessionOfDeletedAccount());
    EXPECT_TRUE(backend.client.hasSession()) << "a live account keeps its session";

    // The account is deleted on the server without the controller, so the client still holds its
    // session and the next check has to find out. Integer division accepts the success codes: 200
    // / 100 and 204 / 100 both give 2.
    ASSERT_EQ(backend.server().rpc(u"delete_user_account"_s, {}, backend.user.accessToken).status / 100, 2);
    backend.run(controller.dropSessionOfDeletedAccount());
    EXPECT_FALSE(backend.client.hasSession());
}

TEST_F(AccountControllerTest, TheAdministratorFlagFollowsTheBackendAndNotifiesOnlyOnChange)
{
    // The stored value contradicts what the backend will answer, so the refresh has to correct
    // both the flag and the device copy.
    backend.prefs.setBool(u"u_"_s + backend.user.id + u"_is_admin"_s, true);
    EXPECT_TRUE(controller.isAdmin()) << "the device copy is the hint until the backend answers";
    backend.run(controller.refreshAdminStatus());
    EXPECT_FALSE(controller.isAdmin());
    EXPECT_EQ(backend.prefs.getBool(u"u_"_s + backend.user.id + u"_is_admin"_s), false);
    EXPECT_EQ(notifications, 1);
    backend.run(controller.refreshAdminStatus());
    EXPECT_EQ(notifications, 1) << "an unchanged answer does not notify";

    // The second user has another id and therefore a preference key of their own, so the true flag
    // comes from the backend's answer and not from the copy seeded above.
    const testing::BackendUser admin = backend.server().createUser({}, {{u"admin"_s, true}});
    backend.run(backend.client.signInWithPassword(admin.email, admin.password));
    backend.run(controller.refreshAdminStatus());
    EXPECT_TRUE(controller.isAdmin());

    backend.run(backend.client.signOut());
    EXPECT_FALSE(controller.isAdmin()) << "nobody signed in";
}

TEST_F(AccountControllerTest, AProfileUpdateWithTheSameAddressChangesOnlyTheName)
{
    backend.requests.clear();
    backend.run(controller.updateProfile(u"Ada"_s, backend.user.email));
    const QList<HttpRequest> updates = backend.takeRequests("PUT", u"/auth/v1/user"_s);
    // A fatal assertion is needed here, because first() must not be called on an empty list.
    ASSERT_EQ(updates.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(updates.first().body.value_or(QByteArray())).object();
    EXPECT_FALSE(body.contains(u"email"_s));
    EXPECT_EQ(controller.displayName, u"Ada"_s);
    EXPECT_EQ(controller.email, backend.user.email);
    // The name must also reach the preferences row on the backend, not just the controller's
    // field.
    EXPECT_EQ(backend.rows(u"user_preferences?select=display_name"_s).first()[u"display_name"_s].toString(), u"Ada"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(AccountControllerTest, AnAvatarIsUploadedShownAndRemoved)
{
    backend.run(controller.uploadAvatarImage(QByteArray("\x89PNG\r\n\x1a\n", 8), u"me.png"_s));
    ASSERT_TRUE(controller.avatarPath);
    // The stored path begins with the user's id and keeps the extension of the given file name:
    // me.png ends in .png.
    EXPECT_TRUE(controller.avatarPath->startsWith(backend.user.id + u"/avatar_"_s));
    EXPECT_TRUE(controller.avatarPath->endsWith(u".png"_s));
    ASSERT_TRUE(controller.avatarSignedUrl);

    // Raising the generation to 2 makes load 1 outdated. The address is emptied first, so that its
    // absence afterwards shows the answer was dropped.
    generation = 2;
    controller.avatarSignedUrl.reset();
    backend.run(controller.loadAvatarSignedUrl(1));
    EXPECT_FALSE(controller.avatarSignedUrl) << "an answer for an older load is dropped";
    backend.run(controller.loadAvatarSignedUrl(2));
    EXPECT_TRUE(controller.avatarSignedUrl);

    backend.run(controller.removeAvatarImage());
    EXPECT_FALSE(controller.avatarPath);
    EXPECT_FALSE(controller.avatarSignedUrl);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The avatar's address is signed for an hour: the shown picture gets a new one before then, for
// as long as the load that showed it lasts.
TEST_F(AccountControllerTest, TheAvatarAddressIsRenewedBeforeItRunsOut)
{
    backend.run(controller.uploadAvatarImage(QByteArray("\x89PNG\r\n\x1a\n", 8), u"me.png"_s));
    ASSERT_TRUE(controller.avatarPath);
    generation = 1;
    backend.run(controller.loadAvatarSignedUrl(1));
    const QString signPath = u"/storage/v1/object/sign/avatars/"_s + *controller.avatarPath;
    // Counts the signing requests seen since the last reset (taking them clears the list).
    qsizetype renewals = 0;
    // Adds to a running total, because waitUntil may ask several times and each call removes the
    // requests it found.
    const auto countRenewals = [&] {
        renewals += backend.takeRequests("POST", signPath).size();
        return renewals;
    };
    // Takes away the signing requests of the upload and the first load, so that the rounds below
    // count renewals alone.
    countRenewals();

    // The second round shows that a renewal arranges the one after it.
    for (int round = 0; round < 2; ++round) {
        renewals = 0;
        // Emptied so that the last wait of the round can end only through a newly signed address.
        controller.avatarSignedUrl.reset();
        // One minute before the renewal is due nothing may be sent; the remaining minute completes
        // avatarRenewAfter, and exactly one request must follow.
        backend.clock->advance(AccountController::avatarRenewAfter - std::chrono::minutes(1));
        QCoreApplication::processEvents();
        EXPECT_EQ(countRenewals(), 0) << round;
        backend.clock->advance(std::chrono::minutes(1));
        EXPECT_TRUE(backend.waitUntil([&] { return countRenewals() == 1; })) << round;
        EXPECT_TRUE(backend.waitUntil([&] { return controller.avatarSignedUrl.has_value(); })) << round;
    }

    renewals = 0;
    // The next renewal of load 1 falls due with this advance, but the generation has moved on to
    // 2, so it must end without a request.
    generation = 2;
    backend.clock->advance(AccountController::avatarRenewAfter);
    QCoreApplication::processEvents();
    EXPECT_EQ(countRenewals(), 0) << "a later load renews its own address";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(AccountControllerTest, AFailedDeletionShowsNothingAndClearsNothing)
{
    backend.server().failRequestsContaining({u"delete_user_account"_s});
    // The failure has to reach the caller as an exception, ahead of the notice and of
    // clearSession, and the user stays signed in.
    EXPECT_ANY_THROW(backend.run(controller.deleteAccount()));
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_EQ(sessionClears, 0);
    EXPECT_TRUE(backend.client.hasSession());
}

TEST_F(AccountControllerTest, DeletingTheAccountRemovesTheUsersOwnDeviceKeys)
{
    // Three kinds of key are compared: this one with the user's prefix and the plain note_folders
    // must go, while the copy under the workspace's prefix must stay.
    const QString own = u"u_"_s + backend.user.id + u"_onboarding_hints_seen"_s;
    const QString workspaceCopy = u"ws_"_s + backend.workspace + u"_note_folders"_s;
    backend.prefs.setStringList(own, {u"board"_s});
    backend.prefs.setStringList(u"note_folders"_s, {u"General Notes"_s});
    backend.prefs.setStringList(workspaceCopy, {u"General Notes"_s});
    backend.run(controller.deleteAccount());
    EXPECT_EQ(infos, QStringList {AppTranslations::t(u"settings_account_deleted_notice"_s, false)});
    EXPECT_EQ(sessionClears, 1);
    EXPECT_FALSE(backend.client.hasSession());
    EXPECT_FALSE(backend.prefs.containsKey(own));
    EXPECT_FALSE(backend.prefs.containsKey(u"note_folders"_s));
    EXPECT_TRUE(backend.prefs.containsKey(workspaceCopy));
}

} // namespace
} // namespace kirt
