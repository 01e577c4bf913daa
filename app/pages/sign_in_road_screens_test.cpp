// The screens on the roads into the app: the Google sign-in and calendar-connection returns,
// the two-factor challenge and the assistant consent screen, each in a real window against the
// local backend, with pictures of every look.

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/mfa_service.h"
#include "integrations/product_addresses.h"
#include "testing/auth_mail.h"
#include "testing/opened_urls.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QClipboard>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

#include <cctype>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::SignedInBackend;
using testing::ViewHarness;

// The guard of the app, asking this test's client.
RouterGuardServices guardOn(BackendClient *client)
{
    // The lambdas keep the raw client pointer, so the client must outlive the router that holds
    // these services. The consent hooks remember nothing: peekConsent answers empty each time, so
    // no test here can depend on the guard bringing a stored consent request back.
    RouterGuardServices services;
    services.hasSession = [client] { return client->hasSession(); };
    services.isChallengePending = [client] { return MfaService::isChallengePending(client); };
    services.rememberConsent = [](const QString &) {};
    services.peekConsent = [] { return std::optional<QString>(); };
    services.clearConsent = [] {};
    return services;
}

// Catches the snack bars the screens show, as the app root's host would show them.
class SnackBars : public QObject {
public:
    explicit SnackBars(AppMessenger &messenger)
    {
        messenger.mount(this);
        // This object is the connection's context, so the connection ends with it. In the fixture
        // it is declared after the messenger, and therefore goes first.
        connect(&messenger, &AppMessenger::snackBarRequested, this,
            [this](const QString &text, const QColor &background) { shown.append({text, background}); });
    }
    struct Shown {
        QString text;
        QColor background;
    };
    QList<Shown> shown;
};

class RoadScreens : public ::testing::Test {
protected:
    // The views speak the state's language, as the app root keeps them.
    RoadScreens()
    {
        // Connected in the constructor's body, after the backend member is fully built, so
        // requests sent during its setup are not counted. One of those answered later would still
        // count down and take the number to -1, which is why the destructor asks for <= 0 and not
        // for == 0.
        QObject::connect(&backend.client, &BackendClient::requestSent, &backend.client, [this] { ++_inFlight; });
        QObject::connect(&backend.client, &BackendClient::answered, &backend.client, [this] { --_inFlight; });
        state.setLanguage(u"en"_s);
        TextLookup::instance()->setGerman(false);
    }
    ~RoadScreens() override
    {
        // Stands in the destructor so that it runs for each test built on this fixture: a warning
        // the harness collected fails the test even when its own checks passed.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Saves still waiting on the test clock (the language, say) end while the state lives.
        // A write still on its way when the state goes would take its retry's wait with it; on a
        // loaded machine the language's save can still be travelling here.
        backend.waitUntil([this] {
            // Quiet means no request under way and no timer due within two seconds of the test
            // clock. A save waiting 1.5 seconds is waited for; a timer 30 seconds away is left
            // alone. The result of the wait is not looked at, so an unquiet end does not fail the
            // test.
            const auto due = backend.clock->timeToNextTimer();
            return _inFlight <= 0 && (!due || *due > std::chrono::seconds(2));
        });
    }

    // The screen of the router's location, as the app root shows it.
    QQuickItem *show(const QString &location, const QByteArray &screen, QSize size = QSize(720, 860))
    {
        // The router moves before the screen is built, so the screen finds its location and query
        // in place from the start. Loading first would create it on the location of the step
        // before.
        router.go(location);
        QQuickItem *root = harness.load("import QtQuick\nimport Kirt\n" + screen + " {}", size,
            {{u"router"_s, QVariant::fromValue(&router)}});
        // An EXPECT, because a gtest ASSERT cannot be used in a function that returns a value. The
        // caller has to stop on null itself, as the tests do with ASSERT_NE around this call.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    bool reaches(const QString &location)
    {
        return backend.waitUntil([&] { return router.location() == location; });
    }
    QString textOf(const QString &name) const
    {
        // A missing item gives the same empty string as an item without text. Comparing with an
        // expected non-empty text catches both, but a check for emptiness would not prove that the
        // item exists.
        const QQuickItem *item = harness.find(name);
        return item ? item->property("text").toString() : QString();
    }
    bool isShown(const QString &name) const
    {
        // isVisible() is the effective visibility: an item whose parent is hidden counts as not
        // shown, even when its own flag was never changed. A missing item counts as not shown too.
        const QQuickItem *item = harness.find(name);
        return item && item->isVisible();
    }
    void signOut() { backend.run(backend.client.signOut()); }

    // The order of these members matters. They are built from top to bottom and destroyed from
    // bottom to top: state and router hold pointers to the backend's client, and the views hold
    // the router, so the harness must go before the router and the backend last.
    SignedInBackend backend;
    // Requests sent and not yet answered.
    int _inFlight = 0;
    AppMessenger messenger;
    SnackBars snackBars {messenger};
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    AppRouter router {guardOn(&backend.client), u"/home-page"_s};
    ViewHarness harness;
    testing::OpenedUrls opened;
};

// --- Google sign-in return

struct GoogleReturnCase {
    const char *name;
    QString location;
    QString target;
};
class GoogleLoginReturn : public RoadScreens, public ::testing::WithParamInterface<GoogleReturnCase> {};

TEST_P(GoogleLoginReturn, EndsOnTheSignInScreenWithTheReason)
{
    // The fixture starts with a session, while these returns belong to someone who is not signed
    // in yet.
    signOut();
    ASSERT_NE(show(GetParam().location, "GoogleLoginScreen"), nullptr);
    EXPECT_TRUE(reaches(GetParam().target)) << GetParam().name << ": " << router.location().toStdString();
}

// The last case guards the encoding. The reason a%20b%26c decodes to "a b&c" and has to be encoded
// again in the target. With a bare & the query would split, and google_error would hold only "a
// b".
INSTANTIATE_TEST_SUITE_P(Road, GoogleLoginReturn,
    ::testing::Values(GoogleReturnCase {"cancelled", u"/google-login?status=error&reason=access_denied"_s,
                          u"/auth?google_error=access_denied"_s},
        GoogleReturnCase {"nothing said", u"/google-login"_s, u"/auth?google_error=missing_code"_s},
        // No sign-in was started on this device, so the answer is not ours.
        GoogleReturnCase {"not started here", u"/google-login?status=confirm&code=c0de&state=abc"_s,
            u"/auth?google_error=state_mismatch"_s},
        GoogleReturnCase {"reason with signs", u"/google-login?status=error&reason=a%20b%26c"_s,
            u"/auth?google_error=a%20b%26c"_s}));

TEST_F(RoadScreens, GoogleLoginShowsOnlyASpinner)
{
    signOut();
    ASSERT_NE(show(u"/google-login?status=error&reason=access_denied"_s, "GoogleLoginScreen"), nullptr);
    // The error also sends the router on to the sign-in screen, but show() loads the one screen
    // directly and not through the app root, so it stays in the window for the check and the
    // pictures.
    EXPECT_TRUE(isShown(u"googleLoginSpinner"_s));
    harness.screenshotEveryLook(u"google-login"_s);
}

// --- Calendar connection returns

struct ConnectedCase {
    const char *name;
    QString location;
    QByteArray screen;
    // The snack bar's text; none expected when empty.
    QString message;
    // Whether the snack bar's background is the state's danger colour. Not read when the message
    // is empty, since the test returns before that check.
    bool danger;
};
class ConnectionReturn : public RoadScreens, public ::testing::WithParamInterface<ConnectedCase> {};

TEST_P(ConnectionReturn, TellsTheOutcomeAndGoesHome)
{
    ASSERT_NE(show(GetParam().location, GetParam().screen), nullptr);
    ASSERT_TRUE(reaches(u"/home-page"_s)) << GetParam().name;
    if (GetParam().message.isEmpty()) {
        // gtest evaluates the streamed part only when the check fails, and then the list has an
        // entry, so first() is never called on an empty list.
        EXPECT_TRUE(snackBars.shown.isEmpty()) << GetParam().name << ": " << snackBars.shown.first().text.toStdString();
        return;
    }
    ASSERT_EQ(snackBars.shown.size(), 1) << GetParam().name;
    EXPECT_EQ(snackBars.shown.first().text, GetParam().message) << GetParam().name;
    // Compares two booleans, so the check works both ways: with danger false, a snack bar in the
    // danger colour fails the test just as a missing one does with danger true.
    EXPECT_EQ(snackBars.shown.first().background == state.dangerColor(), GetParam().danger) << GetParam().name;
}

// A reason that looks like a code, such as not_configured, appears in the message as it is. Free
// text does not: Call%20%2B1%20555%20now decodes to "Call +1 555 now" and must come out as
// "Unknown error", so a link cannot put its own words into the snack bar. The Google failures
// expect the danger colour, the Microsoft ones another.
INSTANTIATE_TEST_SUITE_P(Road, ConnectionReturn,
    ::testing::Values(
        ConnectedCase {"google cancelled", u"/google-connected?status=error&reason=access_denied"_s,
            "GoogleConnectedScreen", u"Google connection cancelled."_s, true},
        ConnectedCase {"google confirm without code", u"/google-connected?status=confirm"_s, "GoogleConnectedScreen",
            u"Connecting Google failed: missing_code"_s, true},
        // The backend here cannot reach Google: its callback answers "not_configured".
        ConnectedCase {"google confirm refused", u"/google-connected?status=confirm&code=c&state=s"_s,
            "GoogleConnectedScreen", u"Connecting Google failed: not_configured"_s, true},
        ConnectedCase {"google reason that is no code",
            u"/google-connected?status=error&reason=Call%20%2B1%20555%20now"_s, "GoogleConnectedScreen",
            u"Connecting Google failed: Unknown error"_s, true},
        ConnectedCase {"google connected, nothing to sync", u"/google-connected?status=ok"_s,
            "GoogleConnectedScreen", u"Google Calendar connected"_s, false},
        ConnectedCase {"google other status", u"/google-connected?status=later"_s, "GoogleConnectedScreen", {}, false},
        ConnectedCase {"m365 without reason", u"/m365-connected?status=error"_s, "M365ConnectedScreen",
            u"Microsoft 365 connection failed."_s, false},
        ConnectedCase {"m365 expired", u"/m365-connected?status=error&reason=invalid_state"_s, "M365ConnectedScreen",
            u"Sign-in expired. Try again."_s, false},
        ConnectedCase {"m365 wrong account", u"/m365-connected?status=error&reason=wrong_account"_s,
            "M365ConnectedScreen", u"This connection was started in another Kirt account. Start it again from here."_s,
            false},
        ConnectedCase {"m365 reason that is no code", u"/m365-connected?status=error&reason=%3Cb%3Ehi%3C%2Fb%3E"_s,
            "M365ConnectedScreen", u"Connection failed (Unknown error)."_s, false},
        ConnectedCase {"m365 confirm refused", u"/m365-connected?status=confirm&code=c&state=s"_s,
            "M365ConnectedScreen", u"Connection failed (not_configured)."_s, false},
        ConnectedCase {"m365 other status", u"/m365-connected?status=later"_s, "M365ConnectedScreen", {}, false}),
    [](const ::testing::TestParamInfo<ConnectedCase> &info) {
        // gtest accepts only letters, digits and underscores in a parameter name, and the names
        // must differ within the suite. "google connected, nothing to sync" becomes
        // google_connected__nothing_to_sync, with two underscores for the comma and the space. The
        // cast is needed because isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(RoadScreens, ConnectionScreensShowOnlyASpinner)
{
    // The status "later" is one the cases above expect no snack bar for, so the pictures show the
    // spinner alone.
    ASSERT_NE(show(u"/google-connected?status=later"_s, "GoogleConnectedScreen"), nullptr);
    EXPECT_TRUE(isShown(u"connectionSpinner"_s));
    harness.screenshotEveryLook(u"google-connected"_s);
    ASSERT_NE(show(u"/m365-connected?status=later"_s, "M365ConnectedScreen"), nullptr);
    EXPECT_TRUE(isShown(u"connectionSpinner"_s));
    harness.screenshotEveryLook(u"m365-connected"_s);
}

// --- Two-factor challenge

// A password account with a verified factor, signed in again with its password: the session
// owes the code.
class MfaChallenge : public RoadScreens {
protected:
    // The order matters: the secret must be stored before nextCode() can compute anything, and the
    // factor must be confirmed before the new sign-in, or the new session would owe no code. The
    // last step asks for the home page, and the guard is expected to answer with /mfa, which the
    // first test checks.
    MfaChallenge()
    {
        MfaService mfa(&backend.client);
        const MfaEnrollment enrollment = backend.run(mfa.startEnrollment());
        _secret = enrollment.sharedSecret;
        backend.run(mfa.confirmEnrollment(enrollment.factorId, nextCode()));
        signOut();
        backend.run(backend.client.signInWithPassword(backend.user.email, backend.user.password));
        router.go(u"/home-page"_s);
    }
    // The code the authenticator shows now; the server's clock moves on by three steps each
    // time, since a used code is refused.
    QString nextCode()
    {
        // Authenticator codes change every 30 seconds, so 90 seconds are three steps. The offset
        // adds up over a test: 90 for the enrolment in the constructor, 180 for the next code, 270
        // for the one after. Server and code use the same offset and therefore agree on the time.
        _offset += 90;
        backend.server().setClockOffset(_offset);
        return testing::totpCode(_secret, QDateTime::currentSecsSinceEpoch() + _offset);
    }
    // Differs from the right code in every case: 000000 is used unless that happens to be the
    // right one, and then 111111.
    static QString wrongCode(const QString &right) { return right == u"000000" ? u"111111"_s : u"000000"_s; }
    QObject *model() const { return harness.findObject(u"mfaModel"_s); }
    QQuickItem *field() const { return harness.find(u"mfaCodeField"_s); }
    void typeDigits(const QString &digits)
    {
        // The keys go to the window and not to the field, so the digits land only where the active
        // focus is. The code field must have it before this is called.
        for (const QChar c : digits)
            QTest::keyClick(harness.window(), char(c.toLatin1()));
        harness.settle();
    }

private:
    QString _secret;
    qint64 _offset = 0;
};

TEST_F(MfaChallenge, AWrongPastedCodeIsRefusedAndTheRightOneSignsIn)
{
    EXPECT_EQ(router.location(), u"/mfa"_s);
    ASSERT_NE(show(u"/mfa"_s, "MfaChallengeScreen"), nullptr);
    EXPECT_FALSE(isShown(u"mfaRecoveryNote"_s));
    EXPECT_TRUE(field()->hasActiveFocus());
    EXPECT_FALSE(harness.find(u"mfaSubmit"_s)->isEnabled());

    // Pasted as the app shows it, in two groups: the digits alone are kept and sent at once.
    const QString wrong = wrongCode(nextCode());
    // 000000 goes onto the clipboard as "000 000", seven characters, so a field that merely cut
    // the text at six would lose a digit.
    QGuiApplication::clipboard()->setText(wrong.left(3) + u' ' + wrong.mid(3));
    QTest::keyClick(harness.window(), Qt::Key_V, Qt::ControlModifier);
    harness.settle();
    // Nothing was pressed after pasting, so either sign proves that the code was sent by itself:
    // the request is still running, or the refusal already arrived while the window settled.
    EXPECT_TRUE(model()->property("busy").toBool() || !model()->property("errorText").toString().isEmpty());
    ASSERT_TRUE(backend.waitUntil([&] { return !model()->property("errorText").toString().isEmpty(); }));
    EXPECT_EQ(textOf(u"mfaError"_s), u"That code is wrong or has expired. Use the code the app is showing right now."_s);
    // After a refusal the field is empty and keeps the focus, so the next code can be typed
    // without a click.
    EXPECT_EQ(field()->property("text").toString(), QString());
    EXPECT_TRUE(field()->hasActiveFocus());
    EXPECT_EQ(router.location(), u"/mfa"_s);

    // Submit waits for six digits.
    typeDigits(u"12345"_s);
    harness.settle();
    EXPECT_FALSE(harness.find(u"mfaSubmit"_s)->isEnabled());
    harness.screenshotEveryLook(u"mfa-challenge-error"_s);
    // The Return key must not get round the disabled button: with five digits the model has to
    // stay idle.
    QTest::keyClick(harness.window(), Qt::Key_Return);
    harness.settle();
    EXPECT_FALSE(model()->property("busy").toBool());
    // Without this the first digit of the right code would become the sixth after 12345, and that
    // wrong code would be sent at once.
    field()->setProperty("text", QString());
    harness.settle();

    typeDigits(nextCode());
    ASSERT_TRUE(reaches(u"/home-page"_s)) << router.location().toStdString();
    // Leaving the screen is not enough: the session itself must have risen to aal2, the level
    // reached with a second factor.
    EXPECT_EQ(backend.client.currentAal(), u"aal2"_s);
}

TEST_F(MfaChallenge, TheRecoveryFormAddsItsNote)
{
    ASSERT_NE(show(u"/mfa?reset=1"_s, "MfaChallengeScreen"), nullptr);
    EXPECT_TRUE(isShown(u"mfaRecoveryNote"_s));
    // The address is taken from the build's own settings, so the expected text follows whatever
    // support address the build carries.
    EXPECT_EQ(textOf(u"mfaLost"_s), u"Lost access to the app? Write to "_s + ProductAddresses::fromBuild().supportEmail
            + u" and we will reset two-factor sign-in."_s);
    harness.screenshotEveryLook(u"mfa-challenge-recovery"_s);
}

TEST_F(MfaChallenge, SigningOutGoesToSignInEvenWhenTheBackendIsAway)
{
    ASSERT_NE(show(u"/mfa"_s, "MfaChallengeScreen"), nullptr);
    // Stopped before the click, so the sign-out cannot reach the backend. The session on the
    // device must end all the same.
    backend.server().stop();
    harness.click(harness.find(u"mfaSignOut"_s));
    EXPECT_TRUE(reaches(u"/auth"_s)) << router.location().toStdString();
    EXPECT_FALSE(backend.client.hasSession());
}

TEST_F(RoadScreens, TheCodeFieldTakesSixDigitsAtMost)
{
    ASSERT_NE(harness.load("import QtQuick\nimport Kirt\nItem { MfaCodeField { objectName: \"field\"; width: 220; "
                           "takesFocus: true } }"),
        nullptr);
    QQuickItem *field = harness.find(u"field"_s);
    ASSERT_TRUE(field->hasActiveFocus());
    // The letter and the space are dropped and leave 1234567; the 7 is the seventh digit and finds
    // no room, so 123456 remains.
    for (const char c : QByteArray("12a3 4567"))
        QTest::keyClick(harness.window(), c);
    harness.settle();
    EXPECT_EQ(field->property("text").toString(), u"123456"_s);
}

// --- Assistant consent

class Consent : public RoadScreens {
protected:
    // A pending authorisation of a client for the signed-in user.
    QString authorize(const QString &redirectUri, const QString &clientName = u"Helper"_s,
        const QString &clientId = u"helper"_s)
    {
        const testing::BackendReply reply = backend.server().post(u"/_test/oauth/authorizations"_s,
            QJsonObject {{u"client_id"_s, clientId}, {u"client_name"_s, clientName}, {u"redirect_uri"_s, redirectUri},
                {u"user_id"_s, backend.user.id}, {u"scope"_s, u"read write"_s}, {u"state"_s, u"st"_s}});
        // On a failure the backend's answer is printed and the returned id is empty, so the
        // consent checks that follow would fail as well.
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return reply.object().value(u"authorization_id"_s).toString();
    }
    QQuickItem *showConsent(const QString &id)
    {
        QQuickItem *root = show(u"/oauth-consent?authorization_id="_s + id, "OAuthConsentScreen");
        // Loading ends in one of two ways: the request is shown, or only the way to the board is.
        // Waiting for either lets the same helper serve valid and invalid ids; the test then
        // checks which one came.
        backend.waitUntil([&] { return isShown(u"consentRequest"_s) || isShown(u"consentToBoard"_s); });
        harness.settle();
        return root;
    }
    QObject *model() const { return harness.findObject(u"consentModel"_s); }
    QJsonArray grants()
    {
        // Read from the backend and not from the model, so the tests see what was really stored.
        return backend.server().get(u"/rest/v1/mcp_client_grants?select=*"_s, backend.user.accessToken).array();
    }
    bool consentRequestsSent() const
    {
        // Looks through everything recorded since the list was last cleared, so a test that sent
        // such requests earlier has to clear it first.
        for (const HttpRequest &request : backend.requests) {
            if (request.path.contains(u"/oauth/"_s))
                return true;
        }
        return false;
    }
};

TEST_F(Consent, AllowingWithWriteAccessSendsTheClientItsCode)
{
    const QString id = authorize(u"http://127.0.0.1:48123/callback"_s, u"  Desk Helper  "_s);
    ASSERT_NE(showConsent(id), nullptr);
    ASSERT_TRUE(isShown(u"consentRequest"_s));
    EXPECT_EQ(textOf(u"consentTitle"_s), u"\"Desk Helper\" wants to connect to your Kirt account"_s);
    EXPECT_EQ(textOf(u"consentAccount"_s), u"Account: "_s + backend.user.email);
    EXPECT_EQ(textOf(u"destinationLabel"_s), u"127.0.0.1"_s);
    EXPECT_EQ(model()->property("destinationTrust").toString(), u"local"_s);
    EXPECT_TRUE(isShown(u"consentAllow"_s));
    EXPECT_FALSE(isShown(u"consentToBoard"_s));
    harness.screenshotEveryLook(u"consent-local"_s);

    harness.click(harness.find(u"consentCanWriteTitle"_s));
    EXPECT_TRUE(model()->property("canWrite").toBool());
    harness.click(harness.find(u"consentAllow"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !opened.urls.isEmpty(); }));
    const QUrl back = opened.urls.first();
    // The query is cut off for this comparison, because the code in it differs from run to run.
    // The state is checked on its own below and must come back exactly as authorize() sent it.
    EXPECT_EQ(back.toString(QUrl::RemoveQuery), u"http://127.0.0.1:48123/callback"_s);
    EXPECT_FALSE(QUrlQuery(back).queryItemValue(u"code"_s).isEmpty());
    EXPECT_EQ(QUrlQuery(back).queryItemValue(u"state"_s), u"st"_s);
    // Leaving: the card only turns its spinner now.
    harness.settle();
    EXPECT_TRUE(isShown(u"consentSpinner"_s));
    EXPECT_FALSE(isShown(u"consentRequest"_s));

    const QJsonArray saved = grants();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first()[u"client_id"_s], u"helper"_s);
    EXPECT_EQ(saved.first()[u"can_write"_s], true);
    EXPECT_EQ(saved.first()[u"redirect_host"_s], u"127.0.0.1"_s);

    // Asked again while the screen is open, the screen takes the new request, and the client is
    // sent back at once without a question.
    opened.urls.clear();
    const QString again = authorize(u"http://127.0.0.1:48123/callback"_s, u"Desk Helper"_s);
    router.go(u"/oauth-consent?authorization_id="_s + again);
    ASSERT_TRUE(backend.waitUntil([&] { return !opened.urls.isEmpty(); }));
    EXPECT_FALSE(QUrlQuery(opened.urls.first()).queryItemValue(u"code"_s).isEmpty());
    EXPECT_FALSE(isShown(u"consentRequest"_s));
    EXPECT_FALSE(isShown(u"consentToBoard"_s));
}

TEST_F(Consent, KnownAndUnknownDestinationsAndTheUnnamedClient)
{
    // value(0) gives an empty string when the build lists no hosts, and the check below then stops
    // the test with a clear reason. The app. put in front shows that a subdomain of a listed host
    // counts as known too.
    const QString knownHost = ProductAddresses::fromBuild().assistantHosts.value(0);
    ASSERT_FALSE(knownHost.isEmpty());
    ASSERT_NE(showConsent(authorize(u"https://app."_s + knownHost + u"/oauth/callback"_s, u"Assistant"_s)), nullptr);
    EXPECT_EQ(model()->property("destinationTrust").toString(), u"known"_s);
    EXPECT_EQ(textOf(u"destinationTrustText"_s), u"Known address of an assistant."_s);
    harness.screenshotEveryLook(u"consent-known"_s);

    // A name of three spaces has nothing left once trimmed, so the title falls back to "An unnamed
    // program".
    ASSERT_NE(showConsent(authorize(u"https://tools.example.net/cb"_s, u"   "_s, u"nameless"_s)), nullptr);
    EXPECT_EQ(model()->property("destinationTrust").toString(), u"unknown"_s);
    EXPECT_EQ(textOf(u"consentTitle"_s), u"\"An unnamed program\" wants to connect to your Kirt account"_s);
    EXPECT_EQ(harness.find(u"consentDestination"_s)->property("border").value<QObject *>()->property("color").value<QColor>(),
        ThemeTokens::instance()->danger());
    harness.screenshotEveryLook(u"consent-unknown"_s);
}

TEST_F(Consent, AFailedApproveKeepsTheRequestWithItsError)
{
    // authorize() uses the client id "helper" by default, and that is the text by which the
    // requests to be refused are picked out below.
    const QString id = authorize(u"https://tools.example.net/cb"_s);
    ASSERT_NE(showConsent(id), nullptr);
    // The grant is saved first; the backend refuses it.
    backend.server().failRequestsContaining({u"helper"_s});
    harness.click(harness.find(u"consentAllow"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !model()->property("errorText").toString().isEmpty(); }));
    harness.settle();
    // Lifted before the second click, or the new attempt would be refused like the first.
    backend.server().failRequestsContaining({});
    EXPECT_EQ(textOf(u"consentErrorText"_s), u"Could not send the answer."_s);
    EXPECT_TRUE(isShown(u"consentRequest"_s));
    EXPECT_TRUE(harness.find(u"consentAllow"_s)->isEnabled());
    EXPECT_TRUE(harness.find(u"consentDeny"_s)->isEnabled());
    EXPECT_TRUE(opened.urls.isEmpty());
    harness.screenshotEveryLook(u"consent-failed"_s);

    // Tried again, it goes through.
    harness.click(harness.find(u"consentAllow"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !opened.urls.isEmpty(); }));
}

TEST_F(Consent, DenyingSendsTheClientItsRefusal)
{
    ASSERT_NE(showConsent(authorize(u"https://tools.example.net/cb"_s)), nullptr);
    harness.click(harness.find(u"consentDeny"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !opened.urls.isEmpty(); }));
    EXPECT_EQ(QUrlQuery(opened.urls.first()).queryItemValue(u"error"_s), u"access_denied"_s);
    // A denial must leave no grant behind, not even one without write access.
    EXPECT_TRUE(grants().isEmpty());
}

TEST_F(Consent, AnInvalidRequestOnlyLeadsToTheBoard)
{
    ASSERT_NE(showConsent(u"short"_s), nullptr);
    EXPECT_EQ(textOf(u"consentErrorText"_s),
        u"This request is invalid or has expired. Please start the connection again in your assistant."_s);
    // Checked between the two ids: "short" has to be turned down without asking the backend. The
    // second id has 32 characters and gets the same message, but nothing is claimed about its
    // requests.
    EXPECT_FALSE(consentRequestsSent());
    ASSERT_NE(showConsent(u"abcdefghijklmnopqrstuvwxyz012345"_s), nullptr);
    EXPECT_EQ(textOf(u"consentErrorText"_s),
        u"This request is invalid or has expired. Please start the connection again in your assistant."_s);
    harness.screenshotEveryLook(u"consent-invalid"_s);
    harness.click(harness.find(u"consentToBoard"_s));
    EXPECT_EQ(router.location(), u"/home-page"_s);
}

TEST_F(Consent, AGuestIsToldAndNothingIsLoaded)
{
    signOut();
    backend.run(backend.client.signInAnonymously());
    // Drops what the sign-out and the guest sign-in sent, so the check at the end covers the
    // consent screen alone.
    backend.requests.clear();
    ASSERT_NE(showConsent(u"abcdefghijklmnopqrstuvwxyz012345"_s), nullptr);
    EXPECT_EQ(textOf(u"consentErrorText"_s), u"As a guest you cannot connect an assistant. This needs an account."_s);
    EXPECT_TRUE(isShown(u"consentToBoard"_s));
    EXPECT_EQ(harness.find(u"consentToBoard"_s)->property("label").toString(), u"Go to board"_s);
    EXPECT_FALSE(isShown(u"consentRequest"_s));
    EXPECT_FALSE(isShown(u"consentSpinner"_s));
    EXPECT_FALSE(consentRequestsSent());
    harness.screenshotEveryLook(u"consent-guest"_s);
}

// Passes every request on to the local backend, except the ones `doctor` answers itself: for
// answers the backend never gives but a server might.
class AnsweringProxy : public QObject {
public:
    using Doctor = std::function<std::optional<QByteArray>(const QByteArray &method, const QByteArray &path)>;

    AnsweringProxy(const QString &target, Doctor doctor)
        : _target(target)
        , _doctor(std::move(doctor))
    {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are taken. The
            // sockets are children of the server and are deleted with it at the latest.
            while (QTcpSocket *socket = _server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        // No port is given, so the system picks a free one. address() is only of use after this
        // call, because it reads that port back.
        _server.listen(QHostAddress::LocalHost);
    }
    QUrl address() const { return QUrl(u"http://127.0.0.1:"_s + QString::number(_server.serverPort())); }

private:
    void read(QTcpSocket *socket)
    {
        // A request may arrive in pieces, and this runs for each of them. The bytes gather per
        // socket, and the header is parsed afresh until the whole request is there.
        QByteArray &buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // The lines were split at the line feed alone, so trimming removes the carriage return
        // left at the end. "POST /path HTTP/1.1" gives the method at 0 and the path with its query
        // at 1.
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        QNetworkRequest request(QUrl(_target + QString::fromUtf8(requestLine.value(1))));
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            const QByteArray name = lines.at(i).left(colon).trimmed();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            // Three headers are not passed on: the network manager writes its own host, connection
            // and length for its own request. The length is kept here to know when the body is
            // complete; without the header it stays 0, so a GET is complete at the end of its
            // header.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
            else if (name.compare("host", Qt::CaseInsensitive) != 0 && name.compare("connection", Qt::CaseInsensitive) != 0)
                request.setRawHeader(name, value);
        }
        // The 4 is the blank line's \r\n\r\n. With the header ending at 100 and a length of 20,
        // the body starts at 104 and the request is complete at 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer.mid(headerEnd + 4, length);
        // The body is copied out before this, since removing the entry leaves the buffer reference
        // dangling. Nothing below may use it.
        _buffers.remove(socket);
        if (const std::optional<QByteArray> answer = _doctor(requestLine.value(0), requestLine.value(1))) {
            answerWith(socket, 200, {{"Content-Type", "application/json"}}, *answer);
            return;
        }
        QNetworkReply *reply = _network.sendCustomRequest(request, requestLine.value(0), body);
        // The client may be gone before the backend answers. The QPointer turns null when the
        // socket is destroyed, and the answer is then dropped.
        connect(reply, &QNetworkReply::finished, this, [this, reply, socket = QPointer<QTcpSocket>(socket)] {
            reply->deleteLater();
            if (!socket)
                return;
            QList<QPair<QByteArray, QByteArray>> headers;
            for (const auto &header : reply->rawHeaderPairs()) {
                // The body read from the reply is already joined from its chunks, and answerWith()
                // writes its own length and connection headers. Passing these on would contradict
                // or repeat them.
                if (header.first.compare("content-length", Qt::CaseInsensitive) != 0
                    && header.first.compare("connection", Qt::CaseInsensitive) != 0
                    && header.first.compare("transfer-encoding", Qt::CaseInsensitive) != 0)
                    headers.append(header);
            }
            answerWith(socket, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), headers, reply->readAll());
        });
    }
    static void answerWith(QTcpSocket *socket, int status, const QList<QPair<QByteArray, QByteArray>> &headers,
        const QByteArray &body)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
        for (const auto &[name, value] : headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(out);
        // Closes only after the waiting bytes are written, so the answer is not cut short. Each
        // connection carries one request, as the Connection: close header tells the client.
        socket->disconnectFromHost();
    }

    QString _target;
    Doctor _doctor;
    QTcpServer _server;
    QNetworkAccessManager _network;
    QHash<QTcpSocket *, QByteArray> _buffers;
};

// A server that answers a denial without any address: the screen goes home.
TEST(ConsentDenial, AnsweredWithoutAnAddressGoesHome)
{
    SignedInBackend backend;
    // Only the POST to a path ending in /consent gets the empty object. The sign-in and the
    // loading of the request still reach the backend, so the screen shows a real request before it
    // is denied.
    AnsweringProxy proxy(backend.server().baseUrl(), [](const QByteArray &method, const QByteArray &path) {
        return method == "POST" && path.endsWith("/consent") ? std::optional<QByteArray>("{}") : std::nullopt;
    });
    // A client of its own, because the one in the backend helper does not go through the proxy.
    // State, router and guard are therefore built on this one by hand instead of by the fixture.
    BackendClient client(BackendClient::Options {{proxy.address(), backend.server().anonKey()}});
    backend.run(client.signInWithPassword(backend.user.email, backend.user.password));
    SyncCoordinator sync(&client);
    AppMessenger messenger;
    AppState state {{.client = &client, .sync = &sync, .messenger = &messenger}};
    state.setLanguage(u"en"_s);
    AppRouter router {guardOn(&client), u"/home-page"_s};
    ViewHarness harness;
    testing::OpenedUrls opened;

    const QString id = backend.server()
                           .post(u"/_test/oauth/authorizations"_s,
                               QJsonObject {{u"client_id"_s, u"helper"_s}, {u"client_name"_s, u"Helper"_s},
                                   {u"redirect_uri"_s, u"https://tools.example.net/cb"_s},
                                   {u"user_id"_s, backend.user.id}, {u"scope"_s, u"read"_s}})
                           .object()
                           .value(u"authorization_id"_s)
                           .toString();
    router.go(u"/oauth-consent?authorization_id="_s + id);
    ASSERT_NE(harness.load("import QtQuick\nimport Kirt\nOAuthConsentScreen {}", QSize(720, 860),
                  {{u"router"_s, QVariant::fromValue(&router)}}),
        nullptr);
    ASSERT_TRUE(backend.waitUntil([&] { return harness.find(u"consentDeny"_s)->isVisible(); }));
    harness.click(harness.find(u"consentDeny"_s));
    EXPECT_TRUE(backend.waitUntil([&] { return router.location() == u"/home-page"_s; })) << router.location().toStdString();
    // With no address in the answer there is nothing to open, so going home must be the only
    // effect of the denial.
    EXPECT_TRUE(opened.urls.isEmpty());
    // The fixture's destructor makes this check for the other tests; this one stands outside the
    // fixture and has to make it itself.
    EXPECT_EQ(harness.warnings(), QStringList());
}

} // namespace
} // namespace kirt
