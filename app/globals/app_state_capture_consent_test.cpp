// The capture channels and the assistant consent through the application state, against the
// local backend.

#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "globals/inbound_controller.h"
#include "globals/oauth_consent_controller.h"
#include "globals/pending_oauth_consent.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "models/inbound_phone_link.h"
#include "models/inbound_token.h"
#include "models/oauth_connection.h"
#include "models/oauth_consent_request.h"
#include "support/device_store.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Every test starts with a signed-in user on the local backend and an application state whose
// first load has finished. The tests then compare what the state reports with the rows the backend
// holds, so a change that lives only in memory is caught.
class CaptureAndConsent : public ::testing::Test {
protected:
    CaptureAndConsent()
    {
        messenger.mount(&host);
        state.startSession();
        // The session loads its data in the background, so the test body must not begin before the
        // loading flag drops. EXPECT stands here because the ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData(); }));
    }
    // The destructor body runs while the members still exist, so onboarding work still under way
    // can finish against a live state and backend. The wait ends after five seconds, so a stuck
    // flag cannot hang the run.
    ~CaptureAndConsent() override
    {
        QElapsedTimer waited;
        waited.start();
        while (state.onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    QString lastSmsCode()
    {
        QString code;
        // Each SMS overwrites the code found before it, so the last one in the outbox wins. The
        // first run of six digits counts: "Code 123456" gives "123456". Without an SMS the result
        // is empty, which the caller's check on the length catches.
        for (const QJsonValue &message : backend.server().outbox()) {
            if (message.toObject().value(u"kind"_s) == u"sms"_s)
                code = QRegularExpression(u"\\d{6}"_s).match(message.toObject().value(u"body"_s).toString()).captured();
        }
        return code;
    }
    QString lastErrorLine() const { return state.errorLog().isEmpty() ? QString() : state.errorLog().last(); }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    // Declared last because it takes the addresses of the backend's parts and of the messenger:
    // members are built in this order and destroyed in reverse, so those objects outlive the
    // state.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(CaptureAndConsent, NewTokenGoesToThePreferredShortcutWorkspaceUntilThatIsDeleted)
{
    const std::optional<Workspace> team = backend.run(state.createWorkspace(u"Team"_s, u"#112233"_s));
    ASSERT_TRUE(team);
    // The flag picks the channel: false sets the target for shortcut tokens, true the one for the
    // phone link, as the phone test below uses it.
    state.preferences().setInboundWorkspaceChoice(false, team->id);
    EXPECT_EQ(state.inboundTokensWorkspaceId(), team->id);

    const std::optional<QString> token = backend.run(state.createInboundToken(u"Phone"_s));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), 43);
    ASSERT_EQ(state.inboundTokens().size(), 1);
    EXPECT_EQ(state.inboundTokens().first().workspaceId, team->id);
    EXPECT_TRUE(state.inboundLoaded());
    const QJsonArray rows = backend.rows(u"inbound_tokens?select=workspace_id"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"workspace_id"_s).toString(), team->id);

    // With the first token gone, the list is empty again, and the later size check and first() can
    // only mean the token named "Watch".
    backend.run(state.deleteInboundToken(state.inboundTokens().first().id));
    EXPECT_TRUE(state.inboundTokens().isEmpty());
    backend.run(state.deleteWorkspace(team->id));
    ASSERT_FALSE(state.getWorkspaceById(team->id));
    EXPECT_EQ(state.inboundTokensWorkspaceId(), std::nullopt) << "a deleted workspace is no choice";

    ASSERT_TRUE(backend.run(state.createInboundToken(u"Watch"_s)));
    ASSERT_EQ(state.inboundTokens().size(), 1);
    EXPECT_EQ(state.inboundTokens().first().workspaceId, std::nullopt);
    // A missing row or field would give an undefined value, not null, so this also proves that the
    // row exists and carries an explicit null.
    EXPECT_TRUE(backend.rows(u"inbound_tokens?select=workspace_id"_s).first().toObject().value(u"workspace_id"_s).isNull());
}

TEST_F(CaptureAndConsent, TheTokenLimitHasItsOwnMessage)
{
    // The ten tokens are made directly on the server, each with a null workspace, and each must
    // succeed. The eleventh, made through the state, is therefore the first one over the limit.
    for (int i = 0; i < 10; ++i) {
        const QJsonObject args {{u"p_label"_s, QString(u"t"_s + QString::number(i))}, {u"p_workspace_id"_s, QJsonValue()}};
        const testing::BackendReply made = backend.server().rpc(u"create_inbound_token"_s, args, backend.user.accessToken);
        ASSERT_EQ(made.status, 200) << made.body.constData();
    }
    EXPECT_EQ(backend.run(state.createInboundToken(u"Eleventh"_s)), std::nullopt);
    EXPECT_EQ(state.lastError(), u"inbound_error_token_limit"_s);
    EXPECT_TRUE(lastErrorLine().contains(u"createInboundToken"_s)) << qPrintable(lastErrorLine());

    // The ten tokens still exist, but the request now fails for another reason, so the general key
    // must appear and not the one for the limit.
    backend.server().failRequestsContaining({u"create_inbound_token"_s});
    EXPECT_EQ(backend.run(state.createInboundToken(u"Other"_s)), std::nullopt);
    EXPECT_EQ(state.lastError(), u"inbound_error_token"_s);
    backend.server().failRequestsContaining({});
}

TEST_F(CaptureAndConsent, ChoosingATargetWithoutTokensOnlyStoresTheChoice)
{
    // Matching requests recorded so far are taken out and dropped, so the check after the call
    // sees only what that call sent.
    backend.takeRequests("POST", u"/rest/v1/rpc/set_inbound_tokens_workspace"_s);
    backend.run(state.setInboundTokensWorkspace(backend.workspace));
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/rpc/set_inbound_tokens_workspace"_s).isEmpty());
    EXPECT_EQ(state.preferences().settings().inboundShortcutWorkspaceId, backend.workspace);
    EXPECT_EQ(state.inboundTokensWorkspaceId(), backend.workspace);
}

TEST_F(CaptureAndConsent, PhoneIsVerifiedWithTheCodeFromTheOutboxAndTakesThePreferredWorkspace)
{
    // The choice is stored before the link is made, because the verified link is expected to take
    // its workspace from it.
    state.preferences().setInboundWorkspaceChoice(true, backend.workspace);
    EXPECT_EQ(backend.run(state.startInboundPhoneLink(u"12"_s)), u"invalid_phone"_s);
    // A refused number must also release the busy flag, or the channel would still look occupied
    // when the valid number is tried next.
    EXPECT_FALSE(state.inboundBusy());
    ASSERT_EQ(backend.run(state.startInboundPhoneLink(u"+49 151 2345678"_s)), u"ok"_s);
    ASSERT_TRUE(state.inboundPhoneLink());
    // A pending link is recognised by these two fields together: no time of verification yet, but
    // a time at which the code expires.
    EXPECT_FALSE(state.inboundPhoneLink()->verifiedAt);
    EXPECT_TRUE(state.inboundPhoneLink()->otpExpiresAt);
    // A pending link sends nowhere yet: the preferred workspace is shown.
    EXPECT_EQ(state.inboundSmsWorkspaceId(), backend.workspace);

    const QString code = lastSmsCode();
    ASSERT_EQ(code.size(), 6);
    // The wrong code must differ from the real one: if the SMS says 000000, then 111111 is sent,
    // otherwise 000000.
    const QString wrong = code == u"000000"_s ? u"111111"_s : u"000000"_s;
    EXPECT_EQ(backend.run(state.verifyInboundPhoneLink(wrong)), u"wrong"_s);
    // One wrong try must not use up the link: the right code sent afterwards still verifies it.
    EXPECT_EQ(backend.run(state.verifyInboundPhoneLink(code)), u"ok"_s);
    EXPECT_FALSE(state.inboundBusy());
    ASSERT_TRUE(state.inboundPhoneLink());
    EXPECT_TRUE(state.inboundPhoneLink()->verifiedAt);
    EXPECT_EQ(state.inboundPhoneLink()->workspaceId, backend.workspace);
    EXPECT_EQ(state.inboundSmsWorkspaceId(), backend.workspace);
    EXPECT_EQ(backend.rows(u"inbound_phone_links?select=workspace_id"_s).first().toObject().value(u"workspace_id"_s).toString(),
        backend.workspace);

    EXPECT_TRUE(backend.run(state.unlinkInboundPhone()));
    EXPECT_FALSE(state.inboundPhoneLink());
    EXPECT_TRUE(backend.rows(u"inbound_phone_links?select=phone"_s).isEmpty());
}

TEST_F(CaptureAndConsent, SignOutWhileChannelsLoadLeavesNothingBehind)
{
    backend.run(state.createInboundToken(u"Phone"_s));
    ASSERT_EQ(state.inboundTokens().size(), 1);
    // A QCoro task starts running when it is called, up to its first suspension, so the load is
    // already under way when the local data is cleared on the next line.
    QCoro::Task<void> loading = state.loadInboundChannels();
    state._clearLocalData();
    // The task can only be moved, not copied. Running it to its end lets the late answer arrive
    // after the clearing, and it must then neither refill the list nor set the loaded flag.
    backend.run(std::move(loading));
    EXPECT_TRUE(state.inboundTokens().isEmpty());
    EXPECT_FALSE(state.inboundLoaded());
}

// Adds what the consent tests need: a way to place an authorization request on the server for the
// signed-in user, and a count of the consent requests the client has sent.
class ConsentFixture : public CaptureAndConsent {
protected:
    // Each call registers a fresh request for the same client, so a test can ask a second time
    // after a grant. The status is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    QString authorize()
    {
        const testing::BackendReply reply = backend.server().post(u"/_test/oauth/authorizations"_s,
            QJsonObject {{u"client_id"_s, u"helper"_s}, {u"client_name"_s, u"Helper"_s},
                {u"redirect_uri"_s, redirectUri}, {u"user_id"_s, backend.user.id}, {u"scope"_s, u"read"_s}});
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return reply.object().value(u"authorization_id"_s).toString();
    }
    qsizetype consentReads()
    {
        qsizetype count = 0;
        for (const HttpRequest &request : std::as_const(backend.requests))
            count += request.path.startsWith(u"/auth/v1/oauth/authorizations"_s) ? 1 : 0;
        return count;
    }

    const QString redirectUri = u"https://assistant.example.com/callback"_s;
};

TEST_F(ConsentFixture, IdsOfTheWrongFormAreRefusedWithoutARequest)
{
    // Two ids fail by length, with 3 and 129 characters. The other two have 11 characters each and
    // fail for the space and the slash they contain.
    for (const QString &id : {u"abc"_s, u"abc def ghi"_s, u"ab/cdefghij"_s, QString(129, u'a')}) {
        backend.run(state.loadOAuthConsent(id));
        EXPECT_EQ(state.oauthConsentErrorKey(), u"oauth_consent_invalid"_s) << qPrintable(id);
        EXPECT_FALSE(state.oauthConsentRequest());
        EXPECT_FALSE(state.oauthConsentLoading());
    }
    EXPECT_EQ(consentReads(), 0);
}

TEST_F(ConsentFixture, ApprovedClientIsListedAndItsRightsChangeUntilDisconnected)
{
    backend.run(state.loadOAuthConsent(authorize()));
    ASSERT_TRUE(state.oauthConsentRequest());
    EXPECT_EQ(state.oauthConsentRequest()->clientId, u"helper"_s);
    EXPECT_TRUE(state.oauthConsentErrorKey().isEmpty());

    const QString back = backend.run(state.approveOAuthConsent(true));
    // Approval returns the address the browser goes to next: the client's own redirect address
    // with a code added.
    EXPECT_TRUE(back.startsWith(redirectUri + u"?code="_s)) << qPrintable(back);
    EXPECT_FALSE(state.oauthConsentBusy());

    backend.run(state.loadOAuthConnections());
    ASSERT_TRUE(state.oauthConnectionsLoaded());
    ASSERT_EQ(state.oauthConnections().size(), 1);
    EXPECT_EQ(state.oauthConnections().first().redirectHost, u"assistant.example.com"_s);
    // The true given to the approval is what shows up here as the right to write.
    EXPECT_TRUE(state.oauthConnections().first().canWrite);

    // Emptying the record first means that any entry found afterwards comes from the call for the
    // unknown client.
    backend.requests.clear();
    EXPECT_FALSE(backend.run(state.setOAuthConnectionCanWrite(u"stranger"_s, false)));
    EXPECT_TRUE(backend.requests.isEmpty()) << "an unknown client is refused without a request";
    EXPECT_TRUE(backend.run(state.setOAuthConnectionCanWrite(u"helper"_s, false)));
    EXPECT_FALSE(state.oauthConnections().first().canWrite);
    // The default of true makes a missing row or field fail the check, so only a stored false
    // passes.
    EXPECT_FALSE(backend.rows(u"mcp_client_grants?select=can_write"_s).first().toObject().value(u"can_write"_s).toBool(true));

    // Asked again for what it holds, the client needs no decision, and approving writes nothing.
    backend.run(state.loadOAuthConsent(authorize()));
    ASSERT_TRUE(state.oauthConsentRequest());
    EXPECT_TRUE(state.oauthConsentRequest()->alreadyGranted());
    backend.requests.clear();
    // The write right was withdrawn above, yet true is passed here. As no request leaves, this
    // approval cannot bring the right back, and the empty result means there is no address to go
    // to.
    EXPECT_TRUE(backend.run(state.approveOAuthConsent(true)).isEmpty());
    EXPECT_TRUE(backend.requests.isEmpty());

    EXPECT_TRUE(backend.run(state.disconnectOAuthConnection(u"helper"_s)));
    EXPECT_TRUE(state.oauthConnections().isEmpty());
    EXPECT_FALSE(state.oauthConnectionsBusy());
}

TEST_F(ConsentFixture, OnlyTheLastLoadStartedIsShownAndDenialSendsTheClientBack)
{
    const QString second = authorize();
    // This id has an acceptable form but no request behind it, so its load fails. It is started
    // first, which makes it the outdated one as soon as the second load begins.
    QCoro::Task<void> stale = state.loadOAuthConsent(u"unknown-authorization"_s);
    QCoro::Task<void> current = state.loadOAuthConsent(second);
    backend.run(std::move(current));
    // The older load is also run to its end before the checks, so its failure has had its chance
    // to overwrite the newer result.
    backend.run(std::move(stale));
    ASSERT_TRUE(state.oauthConsentRequest());
    EXPECT_EQ(state.oauthConsentRequest()->authorizationId, second);
    EXPECT_TRUE(state.oauthConsentErrorKey().isEmpty()) << "the late failure of the older load changes nothing";

    const QString back = backend.run(state.denyOAuthConsent());
    EXPECT_TRUE(back.contains(u"error=access_denied"_s)) << qPrintable(back);

    // The decided request is gone on the backend: a second answer fails and says so.
    EXPECT_TRUE(backend.run(state.approveOAuthConsent(false)).isEmpty());
    // A failed approval shows in three ways: an empty address, the error key, and a log line
    // naming the method.
    EXPECT_EQ(state.oauthConsentErrorKey(), u"oauth_consent_failed"_s);
    EXPECT_TRUE(lastErrorLine().contains(u"approveOAuthConsent"_s)) << qPrintable(lastErrorLine());
}

TEST(PendingConsent, RememberedForFifteenMinutesToTheMillisecondAndGoneOnceUsed)
{
    QTemporaryDir dir;
    DeviceStore store(dir.filePath(u"prefs.json"_s));
    PendingOAuthConsent::start(&store);
    // The time is passed in, so the limit is tested exactly and without waiting: 900 seconds later
    // the id is still there, at 900,001 milliseconds it is not.
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    PendingOAuthConsent::remember(u"request-0001"_s, start);
    EXPECT_EQ(PendingOAuthConsent::peek(start.addSecs(15 * 60)), u"request-0001"_s);
    EXPECT_EQ(PendingOAuthConsent::peek(start.addMSecs(15 * 60 * 1000 + 1)), std::nullopt);
    // Reading an expired entry also removes both stored keys, so a later start cannot bring it
    // back.
    EXPECT_FALSE(store.containsKey(PendingOAuthConsent::idKey));
    EXPECT_FALSE(store.containsKey(PendingOAuthConsent::atKey));

    // A stored id without its time is not restored.
    store.setString(PendingOAuthConsent::idKey, u"request-0002"_s);
    // Starting again on the same store stands for a restart of the application, which has to read
    // the entry back from the device.
    PendingOAuthConsent::start(&store);
    EXPECT_EQ(PendingOAuthConsent::peek(start), std::nullopt);
    // The binding is static and would outlive the local store, so it is released before the store
    // goes out of scope.
    PendingOAuthConsent::start(nullptr);
}

} // namespace
} // namespace kirt
