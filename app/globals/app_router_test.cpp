/*
 * Checks the navigation guard on three levels. A table drives routerRedirect() alone with
 * substitute services; a fixture then runs AppRouter against the real pending-consent storage with
 * a controllable session and clock. The last tests connect a router to a local backend and count
 * which sign-in events make it run its guard again.
 */
#include "globals/app_router.h"

#include "globals/pending_oauth_consent.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/case_name.h"
#include "testing/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Throws is separate from None because the guard must turn an exception into the signed-out result
// itself.
enum class SessionRead { None, Present, Throws };

// One row of the guard's decision table: the sign-in state and location going in, and the single
// redirect expected back.
struct GuardCase {
    std::string name;
    SessionRead session;
    bool mfaPending;
    const char *pendingConsent; // a remembered consent id, or null
    const char *location;
    const char *redirect; // null: no redirect
};

class RouterGuard : public ::testing::TestWithParam<GuardCase> {};

// Calls the guard once per row, so a row states the first redirect and not where a chain of them
// would end.
TEST_P(RouterGuard, SendsTheUserWhereTheSignInStateAllows)
{
    const GuardCase &c = GetParam();
    std::optional<QString> consent;
    if (c.pendingConsent)
        consent = QString::fromUtf8(c.pendingConsent);
    RouterGuardServices services;
    // The lambdas capture locals by reference, which holds because the guard calls them before it
    // returns.
    services.hasSession = [&] {
        if (c.session == SessionRead::Throws)
            throw std::runtime_error("session store unreadable");
        return c.session == SessionRead::Present;
    };
    services.isChallengePending = [&] { return c.mfaPending; };
    services.peekConsent = [&] { return consent; };
    services.clearConsent = [&] { consent.reset(); };
    services.rememberConsent = [&](const QString &id) { consent = id; };

    const std::optional<QString> redirect = routerRedirect(QString::fromUtf8(c.location), services);
    if (c.redirect)
        EXPECT_EQ(redirect, QString::fromUtf8(c.redirect));
    else
        EXPECT_EQ(redirect, std::nullopt);
}

using S = SessionRead;
// Rows with both a pending factor and a pending consent fix the priority between the two. The id
// "a b&c" must come back as a%20b%26c, which shows that a space and an "&" survive the trip
// through the query.
INSTANTIATE_TEST_SUITE_P(Router, RouterGuard, ::testing::Values(
    GuardCase{"signed out home goes to sign in", S::None, false, nullptr, "/home-page", "/auth"},
    GuardCase{"signed out second factor goes to sign in", S::None, false, nullptr, "/mfa?reset=1", "/auth"},
    GuardCase{"signed out connection callback goes to sign in", S::None, false, nullptr, "/google-connected", "/auth"},
    GuardCase{"signed out unknown path goes to sign in", S::None, false, nullptr, "/nowhere", "/auth"},
    GuardCase{"signed out consent goes to sign in", S::None, false, nullptr, "/oauth-consent?authorization_id=a1", "/auth"},
    GuardCase{"signed out sign in stays", S::None, false, nullptr, "/auth", nullptr},
    GuardCase{"signed out guest start stays", S::None, false, nullptr, "/demo?lang=de", nullptr},
    GuardCase{"signed out google login stays", S::None, false, nullptr, "/google-login", nullptr},
    GuardCase{"throwing session read counts as signed out", S::Throws, false, nullptr, "/home-page", "/auth"},
    GuardCase{"throwing session read keeps sign in", S::Throws, false, nullptr, "/auth", nullptr},
    GuardCase{"pending factor sends home to challenge", S::Present, true, nullptr, "/home-page", "/mfa"},
    GuardCase{"pending factor sends consent to challenge", S::Present, true, "a1", "/oauth-consent?authorization_id=a1", "/mfa"},
    GuardCase{"pending factor before pending consent", S::Present, true, "a1", "/home-page", "/mfa"},
    GuardCase{"pending factor keeps challenge", S::Present, true, nullptr, "/mfa", nullptr},
    GuardCase{"pending consent wins over home", S::Present, false, "a1", "/home-page", "/oauth-consent?authorization_id=a1"},
    GuardCase{"pending consent wins over sign in", S::Present, false, "a b&c", "/auth", "/oauth-consent?authorization_id=a%20b%26c"},
    GuardCase{"consent itself stays with pending consent", S::Present, false, "a1", "/oauth-consent?authorization_id=a1", nullptr},
    GuardCase{"session sends sign in home", S::Present, false, nullptr, "/auth", "/home-page"},
    GuardCase{"session sends guest start home", S::Present, false, nullptr, "/demo", "/home-page"},
    GuardCase{"session sends google login home", S::Present, false, nullptr, "/google-login", "/home-page"},
    GuardCase{"session without factor leaves challenge", S::Present, false, nullptr, "/mfa", "/home-page"},
    GuardCase{"session keeps home", S::Present, false, nullptr, "/home-page", nullptr},
    GuardCase{"session keeps google callback", S::Present, false, nullptr, "/google-connected", nullptr},
    GuardCase{"session keeps microsoft callback", S::Present, false, nullptr, "/m365-connected", nullptr},
    GuardCase{"session keeps unknown path", S::Present, false, nullptr, "/nowhere", nullptr}),
    testing::CaseName());

// Gives each test its own device store in a temporary directory and points the process-wide
// PendingOAuthConsent at it.
class PendingConsentRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<DeviceStore>(dir.filePath(u"prefs.json"_s));
        PendingOAuthConsent::start(store.get());
    }
    // Detaches the static consent storage before the store member is destroyed, so it is not left
    // with a dangling pointer into the next test.
    void TearDown() override { PendingOAuthConsent::start(nullptr); }

    // Session flag and clock are captured by reference: a test changes its own variables after
    // building the router, and the next guard run sees the new values. Both variables must outlive
    // the router.
    RouterGuardServices services(const bool &signedIn, const QDateTime &now)
    {
        RouterGuardServices s;
        s.hasSession = [&signedIn] { return signedIn; };
        s.isChallengePending = [] { return false; };
        s.rememberConsent = [&now](const QString &id) { PendingOAuthConsent::remember(id, now); };
        s.peekConsent = [&now] { return PendingOAuthConsent::peek(now); };
        s.clearConsent = [] { PendingOAuthConsent::clear(); };
        return s;
    }

    // Declared before the store, so the store is destroyed first and its directory is removed
    // afterwards.
    QTemporaryDir dir;
    std::unique_ptr<DeviceStore> store;
    const QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
};

// Follows the whole detour: consent while signed out, sign-in, return to the consent, and then
// free navigation.
TEST_F(PendingConsentRoute, ConsentOpenedSignedOutResumesOnceAfterSignIn)
{
    bool signedIn = false;
    QDateTime now = start;
    AppRouter router(services(signedIn, now), u"/oauth-consent?authorization_id=req-7"_s);
    EXPECT_EQ(router.location(), u"/auth"_s);
    // The id has to be in the store already, since the constructor runs the guard.
    EXPECT_EQ(store->getString(PendingOAuthConsent::idKey), u"req-7"_s);

    signedIn = true;
    // 14 minutes is 840 seconds, still inside the fifteen-minute window.
    now = start.addSecs(14 * 60);
    router.refresh();
    EXPECT_EQ(router.location(), u"/oauth-consent?authorization_id=req-7"_s);
    EXPECT_EQ(router.screen(), u"OAuthConsentScreen"_s);
    EXPECT_EQ(router.queryValue(u"authorization_id"_s), u"req-7"_s);
    // Resuming consumes the stored id; the step home below relies on that, or the guard would send
    // the user back to the consent.
    EXPECT_FALSE(store->containsKey(PendingOAuthConsent::idKey));

    router.go(u"/home-page"_s);
    EXPECT_EQ(router.location(), u"/home-page"_s);
}

TEST_F(PendingConsentRoute, ConsentOlderThanFifteenMinutesLeadsHome)
{
    bool signedIn = false;
    QDateTime now = start;
    AppRouter router(services(signedIn, now), u"/oauth-consent?authorization_id=req-7"_s);
    signedIn = true;
    // 901 seconds, one past the window. The refresh starts at /auth with a session and no valid
    // consent, so it ends at home.
    now = start.addSecs(15 * 60 + 1);
    router.refresh();
    EXPECT_EQ(router.location(), u"/home-page"_s);
    // The guard clears only when peek yields an id, so an absent key here means that peek dropped
    // the expired entry itself.
    EXPECT_FALSE(store->containsKey(PendingOAuthConsent::atKey));
}

TEST_F(PendingConsentRoute, ConsentWithoutIdRemembersNothing)
{
    bool signedIn = false;
    QDateTime now = start;
    AppRouter router(services(signedIn, now), u"/oauth-consent"_s);
    EXPECT_EQ(router.location(), u"/auth"_s);
    // The redirect still happens, but an empty id never reaches rememberConsent.
    EXPECT_FALSE(store->containsKey(PendingOAuthConsent::idKey));
}

TEST_F(PendingConsentRoute, RememberedConsentSurvivesARestart)
{
    PendingOAuthConsent::remember(u"req-9"_s, start);
    // Writes the file out first, because the second store reads the same path as a fresh start
    // would.
    store->flush();
    DeviceStore reopened(store->filePath());
    PendingOAuthConsent::start(&reopened);
    EXPECT_EQ(PendingOAuthConsent::peek(start.addSecs(60)), u"req-9"_s);
    // The reopened store is a local that ends before TearDown runs, so it is detached here.
    PendingOAuthConsent::start(nullptr);
}

TEST(AppRouterStart, EmptyOrRootLocationStartsAtHome)
{
    // Only the session function is set; the guard has to cope with the others being empty.
    RouterGuardServices open;
    open.hasSession = [] { return true; };
    for (const QString &initial : {QString(), u"/"_s})
        EXPECT_EQ(AppRouter(open, initial).location(), u"/home-page"_s) << initial.toStdString();
    // With a session and no pending factor the challenge has no purpose, so the start falls
    // through to home.
    EXPECT_EQ(AppRouter(open, u"/mfa?reset=1"_s).screen(), u"HomePage"_s);
}

TEST(AppRouterStart, RedirectLoopStopsAtTheLimit)
{
    // A guard that keeps sending elsewhere: the router gives up instead of spinning.
    RouterGuardServices services;
    int reads = 0;
    // Odd reads say signed out and even reads signed in, so /home-page leads to /auth, /auth back
    // to /home-page, and so on without settling.
    services.hasSession = [&reads] { return ++reads % 2 == 0; };
    services.isChallengePending = [] { return false; };
    AppRouter router(services, u"/home-page"_s);
    // Five redirects are followed and the sixth read gives up, hence six reads.
    EXPECT_EQ(reads, AppRouter::redirectLimit + 1);
    // The router had no location before this navigation, so staying put means an empty one.
    EXPECT_TRUE(router.location().isEmpty());
}

// Against the local backend: which auth events make the router run its guard again.
TEST(AuthRouterRefresh, SignInAndSignOutRefreshTokenRefreshDoesNot)
{
    kirt::testing::LocalBackend server;
    ASSERT_TRUE(server.start());
    const kirt::testing::BackendUser user = server.createUser();
    BackendClient client(BackendClient::Options {{QUrl(server.baseUrl()), server.anonKey()}});

    // Built before the sign-in, so it starts from "no session" and sees the sign-in as a change.
    AuthRouterRefresh refresh(&client);
    RouterGuardServices services;
    services.hasSession = [&client] { return client.hasSession(); };
    services.isChallengePending = [] { return false; };
    AppRouter router(services, u"/home-page"_s);
    // Without this connection the signal would be counted by the spy but the router would stay
    // where it is.
    router.listen(&refresh);
    QSignalSpy refreshes(&refresh, &AuthRouterRefresh::refreshRequested);
    EXPECT_FALSE(refresh.hadSession());
    EXPECT_EQ(router.location(), u"/auth"_s);

    kirt::testing::runTask(client.signInWithPassword(user.email, user.password));
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(router.location(), u"/home-page"_s);

    kirt::testing::runTask(client.refreshSession());
    // The session existed before and after the token refresh, so the count stays at one.
    EXPECT_EQ(refreshes.count(), 1);

    kirt::testing::runTask(client.signOut());
    EXPECT_EQ(refreshes.count(), 2);
    // The router was at home; the guard run triggered by the sign-out moves it without a call to
    // go() from the test.
    EXPECT_EQ(router.location(), u"/auth"_s);
}

// A null client leaves nothing connected and the session flag at its default.
TEST(AuthRouterRefresh, WithoutClientNeverSignals)
{
    AuthRouterRefresh refresh(nullptr);
    EXPECT_FALSE(refresh.hadSession());
}

} // namespace
} // namespace kirt
