// The guest flows' rules: the demo's language, the guest start against the real local backend
// (success, the per-network limit and the retry), the one-time save prompt on the test clock,
// the account dialog's checks, and a whole conversion from a seeded demo board to an account
// that signs in with its address and password and finds every node again.

#include "guest_account_model.h"
#include "guest_save_prompt_model.h"
#include "guest_session_model.h"
#include "guest_start_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "integrations/mfa_service.h"
#include "support/device_store.h"
#include "testing/auth_mail.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// Expected texts come from the app's own table, so a test names a key and survives a change of
// wording.
QString tr(const char *key, bool german)
{
    return AppTranslations::t(QString::fromLatin1(key), german);
}

// The session and challenge checks ask the given client at each call, so the guard sees sign-ins
// and sign-outs as they happen. The consent functions are stubs that remember nothing. The client
// must outlive the router that holds these lambdas.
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

// --- The demo's language.

struct LanguageCase {
    const char *name;
    const char *parameter;
    const char *system;
    // The expected result.
    const char *language;
};

class DemoLanguage : public ::testing::TestWithParam<LanguageCase> {};

// The parameter is compared exactly, so "DE" does not count as German and the system locale en_GB
// decides for "en". Without a usable parameter only the locale's language matters, not its
// country: de_AT gives "de", and fr_FR, being neither, falls back to "en".
TEST_P(DemoLanguage, TheLinkWinsOnlyWithAKnownLanguage)
{
    const LanguageCase &c = GetParam();
    EXPECT_EQ(demoLanguage(QString::fromLatin1(c.parameter), QString::fromLatin1(c.system)), QString::fromLatin1(c.language));
}

INSTANTIATE_TEST_SUITE_P(Guest, DemoLanguage,
    ::testing::Values(LanguageCase {"GermanLinkOnEnglishSystem", "de", "en_US", "de"},
        LanguageCase {"EnglishLinkOnGermanSystem", "en", "de_DE", "en"},
        LanguageCase {"FrenchLinkOnGermanSystem", "fr", "de_DE", "de"},
        LanguageCase {"FrenchLinkOnEnglishSystem", "fr", "en_GB", "en"},
        LanguageCase {"NoLinkOnAustrianSystem", "", "de_AT", "de"},
        LanguageCase {"NoLinkOnFrenchSystem", "", "fr_FR", "en"},
        LanguageCase {"CapitalsAreNotAKnownLanguage", "DE", "en_GB", "en"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Against the local backend.

class GuestBackend : public ::testing::Test {
protected:
    // The offer flag belongs to the process and would leak from one test into the next, so it is
    // cleared at both ends. The sign-out makes each test begin without a session.
    GuestBackend()
    {
        GuestSavePromptModel::forgetOffer();
        messenger.mount(&host);
        backend.run(backend.client.signOut());
    }
    ~GuestBackend() override
    {
        GuestSavePromptModel::forgetOffer();
        QElapsedTimer waited;
        waited.start();
        // Onboarding or loading may still be running when a test ends. Events are processed until
        // both are done, so that they do not finish on destroyed members; after five seconds the
        // teardown goes on regardless.
        while ((state.onboardingBusy() || state.isLoadingUserData()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // Waits until busy() turns false. A timeout fails the test, but the ASSERT returns only from
    // this helper, so the caller's next lines still run.
    void settle(const std::function<bool()> &busy)
    {
        ASSERT_TRUE(backend.waitUntil([&] { return !busy(); }));
    }
    void loadBoard()
    {
        state.startSession();
        // The end of loading is not enough by itself: the board counts as loaded once a workspace
        // is active too.
        ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
    }
    // Sorted, so that two loads of the same board compare equal whatever order the nodes arrive
    // in.
    QStringList nodeIds() const
    {
        QStringList ids;
        for (const Node &node : state.nodes())
            ids.append(node.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The order of these members matters. The state and the router point at the backend's client,
    // and the state at the messenger; members are destroyed in reverse, so the users go first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    AppRouter router {guardOn(&backend.client), u"/auth"_s};
};

TEST_F(GuestBackend, TheLinksLanguageIsStoredBeforeTheGuestSignsInAndHomeFollows)
{
    // English is set first, and the system locale below is English too, so the German seen later
    // can only come from the link.
    state.setLanguage(u"en"_s);
    router.go(u"/demo?lang=de"_s);
    ASSERT_EQ(router.path(), u"/demo"_s);
    GuestStartModel model(&state, &router, u"en_GB"_s);
    EXPECT_TRUE(model.loading());
    model.start();
    // Set before the sign-in has answered.
    EXPECT_EQ(state.language(), u"de"_s);
    // start() returns at the sign-in's first suspension, and no events have been processed since,
    // so there is no session yet.
    EXPECT_FALSE(backend.client.hasSession());
    EXPECT_EQ(model.titleKey(), u"guest_start_loading"_s);
    // The model navigates only after the sign-in has answered, so both the session and the path
    // are waited for.
    settle([&] { return !backend.client.hasSession() || router.path() != u"/home-page"; });
    EXPECT_TRUE(backend.client.isAnonymousSession());
    EXPECT_TRUE(isGuestOf(&state));
    EXPECT_EQ(router.location(), u"/home-page"_s);
    // Success does not end the loading state; otherwise titleKey() would turn to the failed title
    // while the screen changes.
    EXPECT_TRUE(model.loading());
}

TEST_F(GuestBackend, ALimitedNetworkSeesWhyAndRetriesUntilItMayStart)
{
    // The network has used up its demos for the day.
    for (int demo = 0; demo < 5; ++demo) {
        // Five guest sign-ins use up the allowance, so the model's own start below is the sixth
        // and is refused.
        backend.run(state.signInAsGuest());
        backend.run(backend.client.signOut());
    }
    router.go(u"/demo?lang=fr"_s);
    GuestStartModel model(&state, &router, u"de_DE"_s);
    QSignalSpy changes(&model, &GuestStartModel::changed);
    model.start();
    EXPECT_EQ(state.language(), u"de"_s) << "an unknown language follows the system";
    settle([&] { return model.loading(); });
    EXPECT_EQ(model.titleKey(), u"guest_start_failed"_s);
    EXPECT_EQ(model.errorText(), tr("auth_error_guest_limit", true));
    EXPECT_FALSE(backend.client.hasSession());
    EXPECT_EQ(router.path(), u"/demo"_s);

    // Retrying shows the spinner again and repeats the sign-in.
    model.start();
    // start() drops the old error and reports the change before it awaits anything, so this can be
    // checked without waiting.
    EXPECT_TRUE(model.loading());
    EXPECT_EQ(model.errorText(), QString());
    settle([&] { return model.loading(); });
    // The server's clock has not moved, so the retry meets the same limit.
    EXPECT_EQ(model.errorText(), tr("auth_error_guest_limit", true));

    // One day and a minute, 86460 seconds, takes the server past the daily limit.
    backend.server().setClockOffset(86400 + 60);
    model.start();
    settle([&] { return router.path() != u"/home-page"; });
    EXPECT_TRUE(backend.client.isAnonymousSession());

    // From a failed start, the other way out is the sign-in screen.
    backend.run(backend.client.signOut());
    router.go(u"/demo"_s);
    model.toSignIn();
    EXPECT_EQ(router.location(), u"/auth"_s);
}

TEST_F(GuestBackend, AStartThatEndsAfterTheScreenWasLeftDoesNotNavigate)
{
    router.go(u"/demo?lang=en"_s);
    // Held by pointer so that the test can destroy the model while its sign-in is still waiting.
    auto model = std::make_unique<GuestStartModel>(&state, &router, u"en_GB"_s);
    model->start();
    // The coroutine outlives the model. When the answer comes it finds its QPointer null and
    // returns before it would navigate.
    model.reset();
    settle([&] { return !backend.client.hasSession(); });
    // One more round of events gives a wrong navigation the chance to happen before the path is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(router.path(), u"/demo"_s) << "only the router's own guard may move on";
    EXPECT_TRUE(backend.client.isAnonymousSession()) << "the session it made stays";
}

TEST_F(GuestBackend, TheSavePromptComesOnceAMinuteAfterTheFirstPageAndOnlyForAGuest)
{
    // Time moves only through advance(), so the minute passes without real waiting.
    testing::TestClock &clock = *backend.clock;
    // An account never sees it, and the offer is not spent on it.
    backend.run(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    {
        GuestSavePromptModel accountPage(&state, clock);
        // At 61 seconds the 60-second timer has fired, but fire() found no guest and left the flag
        // clear.
        clock.advance(61s);
        EXPECT_FALSE(accountPage.shown());
        EXPECT_FALSE(GuestSavePromptModel::offered());
    }
    backend.run(backend.client.signOut());
    backend.run(state.signInAsGuest());

    // A page that goes before the minute is up offers nothing.
    {
        GuestSavePromptModel shortPage(&state, clock);
        // The timer is the page's child and goes with it at the end of this block, 30 seconds
        // short.
        clock.advance(30s);
    }
    EXPECT_FALSE(GuestSavePromptModel::offered());

    GuestSavePromptModel page(&state, clock);
    // Each page counts from its own start. Had the earlier 30 seconds carried over, the offer
    // would already show at 59; it must come at exactly 59 + 1 = 60.
    clock.advance(59s);
    EXPECT_FALSE(page.shown());
    clock.advance(1s);
    EXPECT_TRUE(page.shown());
    EXPECT_TRUE(GuestSavePromptModel::offered());
    // It stays until it is closed.
    clock.advance(10min);
    EXPECT_TRUE(page.shown());
    QSignalSpy asked(&page, &GuestSavePromptModel::accountRequested);
    page.createAccount();
    EXPECT_FALSE(page.shown());
    EXPECT_EQ(asked.size(), 1);

    // A rebuilt page, or another demo in the same run, is not offered it again.
    backend.run(backend.client.signOut());
    backend.run(state.signInAsGuest());
    // With the flag set, the constructor returns before it makes a timer, so nothing is waiting
    // and no later time can show the offer.
    GuestSavePromptModel rebuilt(&state, clock);
    EXPECT_FALSE(rebuilt.waiting());
    clock.advance(2min);
    EXPECT_FALSE(rebuilt.shown());
}

// --- The account dialog's checks: nothing is sent for a refused input.

struct CheckCase {
    const char *name;
    bool passwordMode;
    const char *input;
    // The key of the expected text, not the text itself.
    const char *error;
};

// Gives each case its own preferences file in a temporary directory. The shared pointer is set
// after the members exist and cleared before they are destroyed, so it does not dangle between
// cases.
class GuestAccountChecks : public ::testing::TestWithParam<CheckCase> {
protected:
    GuestAccountChecks() { setSharedPrefs(&prefs); }
    ~GuestAccountChecks() override { setSharedPrefs(nullptr); }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
};

TEST_P(GuestAccountChecks, RefuseLocallyAndKeepTheInput)
{
    const CheckCase &c = GetParam();
    // Each case runs in both languages, since the error text is translated at the moment of the
    // refusal.
    for (const bool german : {false, true}) {
        state.setLanguage(german ? u"de"_s : u"en"_s);
        GuestAccountModel model(&state);
        model.setPasswordMode(c.passwordMode);
        const QString input = QString::fromUtf8(c.input);
        if (c.passwordMode)
            model.setPassword(input);
        else
            model.setEmail(input);
        // A refusal comes before any coroutine starts, so the results can be read at once, without
        // waiting.
        model.enter();
        EXPECT_EQ(model.errorText(), tr(c.error, german));
        EXPECT_FALSE(model.busy());
        EXPECT_FALSE(model.sent());
        // Trimming works on submit()'s local copies, so the field keeps what was typed, blanks
        // included.
        EXPECT_EQ(c.passwordMode ? model.password() : model.email(), input);
    }
}

// "  12345  " has nine characters but only five after trimming, one short of the minimum of six;
// three blanks trim to an empty address, which has no @.
INSTANTIATE_TEST_SUITE_P(Guest, GuestAccountChecks,
    ::testing::Values(CheckCase {"AddressWithoutAt", false, "guest.example.com", "auth_error_invalid_email"},
        CheckCase {"EmptyAddress", false, "   ", "auth_error_invalid_email"},
        CheckCase {"FiveCharacters", true, "12345", "auth_password_must_at_least"},
        CheckCase {"FiveCharactersAfterTrimming", true, "  12345  ", "auth_password_must_at_least"},
        CheckCase {"EmptyPassword", true, "", "auth_password_must_at_least"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuestAccountChecks, TitlesTextsAndButtonsFollowTheMode)
{
    state.setLanguage(u"en"_s);
    GuestAccountModel model(&state);
    EXPECT_EQ(model.titleKey(), u"guest_account_title"_s);
    EXPECT_EQ(model.description(), tr("guest_account_body", false));
    EXPECT_EQ(model.mainButtonKey(), u"guest_account_send"_s);
    EXPECT_TRUE(model.showEmailField());
    EXPECT_TRUE(model.closable());
    // The same model is switched over, which shows that the texts are worked out from the mode on
    // each read.
    model.setPasswordMode(true);
    EXPECT_FALSE(model.closable()) << "an address without a password is no account to leave";
    EXPECT_EQ(model.titleKey(), u"guest_password_title"_s);
    EXPECT_EQ(model.description(), tr("guest_password_body", false));
    EXPECT_EQ(model.mainButtonKey(), u"auth_save_new_password"_s);
    EXPECT_FALSE(model.showEmailField());
    // The temporary model is in the default e-mail mode and supplies the icon to compare with.
    EXPECT_NE(model.leadingIcon(), GuestAccountModel(&state).leadingIcon());
}

// --- The whole conversion.

TEST_F(GuestBackend, AConvertedGuestKeepsEveryNodeAndSignsInWithThePassword)
{
    state.setLanguage(u"en"_s);
    router.go(u"/demo?lang=en"_s);
    GuestStartModel start(&state, &router, u"en_GB"_s);
    start.start();
    settle([&] { return router.path() != u"/home-page"; });
    // Kept to prove later that the conversion changes this user and does not create another.
    const QString guestId = backend.client.userId();
    loadBoard();
    backend.run(state.maybeSeedDemoBoard());
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData(); }));
    const QStringList demoBoard = nodeIds();
    ASSERT_FALSE(demoBoard.isEmpty()) << "the backend seeded the guest's board";

    // E-mail mode: a trimmed address goes out; while it runs, Enter does nothing.
    const QString address = u"kept.board@example.com"_s;
    GuestAccountModel link(&state);
    link.setEmail(u"  "_s + address + u" "_s);
    QSignalSpy done(&link, &GuestAccountModel::finished);
    // Drops the requests recorded so far, so that the count below covers only the three presses.
    backend.requests.clear();
    link.enter();
    EXPECT_TRUE(link.busy());
    // The first press has set _busy, so this one and the next return without a request.
    link.enter();
    link.submit();
    settle([&] { return link.busy(); });
    EXPECT_EQ(backend.takeRequests("PUT", u"/auth/v1/user"_s).size(), 1) << "one request for three presses";
    EXPECT_EQ(link.errorText(), QString());
    EXPECT_TRUE(link.sent());
    EXPECT_EQ(link.sentAddress(), address);
    EXPECT_FALSE(link.showEmailField());
    EXPECT_EQ(link.description(), AppTranslations::t(u"guest_account_sent"_s, false, {{u"email"_s, address}}));
    EXPECT_EQ(link.mainButtonKey(), u"hint_dismiss"_s);
    // Sending does not finish the dialog: it stays open to show where the link went.
    EXPECT_TRUE(done.isEmpty());
    // With an address sent, the same button takes the closing branch and reports false, as no
    // password was saved.
    link.submit();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().first().toBool(), false);

    // The mailed link brings the same user back, now with the address.
    const QUrl deepLink = testing::redirectOf(testing::mailedLink(backend.server(), address));
    // The session taken from the mailed link must carry the guest's id, or the board would belong
    // to someone else.
    ASSERT_TRUE(backend.run(backend.client.handleIncomingLink(deepLink)));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.client.userId(), guestId);
    EXPECT_FALSE(isGuestOf(&state));
    EXPECT_TRUE(state.needsPasswordAfterGuestLink());

    GuestAccountModel password(&state);
    password.setPasswordMode(true);
    // Only the outer blanks are cut: " kept board 7 " is saved as "kept board 7", the form used
    // for the sign-in below.
    password.setPassword(u" kept board 7 "_s);
    QSignalSpy saved(&password, &GuestAccountModel::finished);
    password.enter();
    EXPECT_TRUE(password.busy());
    settle([&] { return password.busy(); });
    EXPECT_EQ(password.errorText(), QString());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().first().toBool(), true);
    EXPECT_FALSE(state.needsPasswordAfterGuestLink());

    // Ends the converted session, so that what follows rests on the address and password alone.
    backend.run(state.signOut());
    backend.run(backend.client.signInWithPassword(address, u"kept board 7"_s));
    EXPECT_EQ(backend.client.userId(), guestId);
    loadBoard();
    // The ids are compared with those taken before the conversion, so a lost, added or newly
    // created node would show.
    EXPECT_EQ(nodeIds(), demoBoard);
}

// This address passes the local check, so the refusal arrives with the server's answer and goes
// through failWith(), which keeps the input and clears _busy. That is what lets the second submit
// run on the same model.
TEST_F(GuestBackend, AnAddressTheServerRefusesShowsItsTextAndCanBeCorrected)
{
    state.setLanguage(u"de"_s);
    backend.run(state.signInAsGuest());
    GuestAccountModel model(&state);
    // The fixture's account holds this address already.
    model.setEmail(backend.user.email);
    model.submit();
    settle([&] { return model.busy(); });
    EXPECT_EQ(model.errorText(), tr("auth_error_email_taken", true));
    EXPECT_FALSE(model.sent());
    EXPECT_EQ(model.email(), backend.user.email);

    model.setEmail(u"free.address@example.com"_s);
    model.submit();
    settle([&] { return model.busy(); });
    // The old error went when the second submit passed its checks, and the success did not set a
    // new one.
    EXPECT_EQ(model.errorText(), QString());
    EXPECT_TRUE(model.sent());
}

} // namespace
} // namespace kirt
