// The assistant-consent store against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_oauth_consent_store.h"
#include "testing/signed_in_backend.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// Its host is the one the first test passes to saveClientGrant by hand and expects back as
// redirectHost, so the two texts have to change together.
const QString redirectUri = u"https://assistant.example.com/callback"_s;

// Gives each test a fresh backend with a signed-in user, and a store that works through that
// user's client.
class ConsentStoreTest : public ::testing::Test {
protected:
    // Plants a consent request for the signed-in user on the test server and returns its id, which
    // the store's load, approve and deny calls take. The client id is "helper" on each call, so a
    // second call stands for the same client asking again. The status is checked with EXPECT
    // because gtest's ASSERT macros can't be used in a function that returns a value.
    QString authorize(const QString &clientName = u"Helper"_s, const QString &scope = u"read"_s)
    {
        const testing::BackendReply reply = backend.server().post(u"/_test/oauth/authorizations"_s,
            QJsonObject {{u"client_id"_s, u"helper"_s}, {u"client_name"_s, clientName},
                {u"redirect_uri"_s, redirectUri}, {u"user_id"_s, backend.user.id}, {u"scope"_s, scope}});
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return reply.object().value(u"authorization_id"_s).toString();
    }

    SignedInBackend backend;
    // Keeps a pointer to the client inside backend, so it has to be declared after it: members are
    // destroyed in reverse order, and the store goes first.
    SupabaseOAuthConsentStore store {&backend.client};
};

TEST_F(ConsentStoreTest, ApprovedClientIsListedWithItsWriteRightUntilDisconnected)
{
    // Longer than the 200 characters the grant row keeps, so the test can tell which source a
    // listed name came from: 250 characters means the authorisation server, 200 the row.
    const QString longName = u"N"_s.repeated(250);
    const OAuthConsentRequest request = backend.run(store.loadRequest(authorize(longName)));
    EXPECT_EQ(request.clientId, u"helper"_s);
    EXPECT_EQ(request.clientName, longName);
    EXPECT_EQ(request.redirectUri, redirectUri);
    EXPECT_EQ(request.email, backend.user.email);
    EXPECT_FALSE(request.alreadyGranted());

    // The write right lives in a row of mcp_client_grants, apart from the approval itself;
    // loadConnections below has to bring the two together.
    backend.run(store.saveClientGrant(request, u"assistant.example.com"_s, true));
    const QString back = backend.run(store.approve(request.authorizationId));
    EXPECT_TRUE(back.startsWith(redirectUri + u"?code="_s));

    QList<OAuthConnection> connections = backend.run(store.loadConnections());
    // Has to be an ASSERT, since first() on an empty list is undefined behaviour.
    ASSERT_EQ(connections.size(), 1);
    EXPECT_EQ(connections.first().clientName, longName); // the authorisation server's name comes first
    EXPECT_EQ(connections.first().redirectHost, u"assistant.example.com"_s);
    EXPECT_TRUE(connections.first().canWrite);
    EXPECT_TRUE(connections.first().grantedAt.isValid());
    const QJsonArray rows = backend.rows(u"mcp_client_grants?select=client_name"_s);
    EXPECT_EQ(rows.first().toObject().value(u"client_name"_s).toString(), longName.left(200));

    backend.run(store.setCanWrite(connections.first(), false));
    EXPECT_FALSE(backend.run(store.loadConnections()).first().canWrite);

    // The same client asking again for what it holds needs no decision.
    const OAuthConsentRequest again = backend.run(store.loadRequest(authorize()));
    // The second request has the default scope "read", the same as the first. Its answer carries
    // the redirect alone, which is why the client id is empty.
    EXPECT_TRUE(again.alreadyGranted());
    EXPECT_TRUE(again.clientId.isEmpty());

    // Another user's token must not see the row. This has to run before the disconnect below,
    // because afterwards the table would be empty for everyone and the check would prove nothing.
    const testing::BackendUser other = backend.server().createUser();
    EXPECT_TRUE(backend.server().get(u"/rest/v1/mcp_client_grants?select=*"_s, other.accessToken).array().isEmpty());

    // Both halves must go: the grant, seen through loadConnections, and the row, read straight
    // from the table.
    backend.run(store.disconnect(u"helper"_s));
    EXPECT_TRUE(backend.run(store.loadConnections()).isEmpty());
    EXPECT_TRUE(backend.rows(u"mcp_client_grants?select=client_id"_s).isEmpty());
}

TEST_F(ConsentStoreTest, DeniedRequestSendsTheClientBackWithAnError)
{
    // Denying also yields an address to send the browser to, with the refusal in its query; no
    // connection may be left behind.
    const QString back = backend.run(store.deny(authorize()));
    EXPECT_TRUE(back.contains(u"error=access_denied"_s));
    EXPECT_TRUE(backend.run(store.loadConnections()).isEmpty());
    EXPECT_THROW(backend.run(store.approve(u"unknown-authorization-id"_s)), AuthError);
}

TEST_F(ConsentStoreTest, EveryAuthorisationCallNeedsASession)
{
    // Same server and anonymous key as the fixture's client, but nobody ever signs in on it, so
    // each failure below comes from the lack of a session.
    BackendClient signedOut(BackendClient::Options {{QUrl(backend.server().baseUrl()), backend.server().anonKey()}});
    SupabaseOAuthConsentStore noSession {&signedOut};
    // Checks the message as well as the type, which EXPECT_THROW can't do. Reaching ADD_FAILURE
    // means the task ended without throwing.
    const auto expectNoSession = [this](QCoro::Task<void> task) {
        try {
            backend.run(std::move(task));
            ADD_FAILURE() << "no failure";
        } catch (const AuthError &error) {
            EXPECT_EQ(error.message(), u"oauth_consent_no_session"_s);
        }
    };
    expectNoSession(noSession.disconnect(u"helper"_s));
    EXPECT_THROW(backend.run(noSession.loadRequest(u"abcdefgh"_s)), AuthError);
    EXPECT_THROW(backend.run(noSession.approve(u"abcdefgh"_s)), AuthError);
    EXPECT_THROW(backend.run(noSession.deny(u"abcdefgh"_s)), AuthError);
    EXPECT_THROW(backend.run(noSession.loadConnections()), AuthError);
}

TEST_F(ConsentStoreTest, ExpiredSessionIsRenewedBeforeDisconnecting)
{
    backend.run(store.approve(authorize()));
    // Two hours ahead puts the clock past the end of the session, so the next call has to renew it
    // first.
    backend.clock->setNow(QDateTime::currentDateTime().addSecs(2 * 3600));
    // Drops the requests of signing in and approving, so that index 0 below is the first one
    // disconnect causes.
    backend.requests.clear();
    backend.run(store.disconnect(u"helper"_s));
    QStringList sent;
    for (const HttpRequest &request : std::as_const(backend.requests))
        sent.append(QString::fromLatin1(request.method) + u' ' + request.path);
    // Renewal, row and grant make three requests at least. The last two are addressed from the
    // end, so extra requests after the renewal do no harm: with four sent, the row is index 2 and
    // the grant index 3.
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.at(0), u"POST /auth/v1/token"_s);
    EXPECT_EQ(sent.at(sent.size() - 2), u"DELETE /rest/v1/mcp_client_grants"_s);
    EXPECT_EQ(sent.last(), u"DELETE /auth/v1/user/oauth/grants"_s);
    // The list sent has one entry for each recorded request, so an index into one fits the other.
    // The filter keeps the deletion to this user's rows.
    EXPECT_TRUE(backend.requests.at(sent.size() - 2).query.contains(u"user_id=eq."_s + backend.user.id));
}

TEST(ConsentAnswers, GrantsAreJoinedWithTheirRowsNewestFirst)
{
    // Deliberately out of date order, with a blank name, a padded one and none at all.
    const QJsonArray grants {
        QJsonObject {{u"client"_s, QJsonObject {{u"client_id"_s, u"old"_s}, {u"client_name"_s, u"  "_s}}},
            {u"granted_at"_s, u"2025-01-01T10:00:00Z"_s}},
        QJsonObject {{u"client"_s, QJsonObject {{u"client_id"_s, u"new"_s}, {u"client_name"_s, u" Bot "_s}}},
            {u"granted_at"_s, u"2025-03-01T10:00:00Z"_s}},
        QJsonObject {
            {u"client"_s, QJsonObject {{u"client_id"_s, u"bare"_s}}}, {u"granted_at"_s, u"2025-02-01T10:00:00Z"_s}},
    };
    // "old" has two rows, to show that the later one wins; "gone" has a row but no grant and must
    // not be listed.
    const QJsonArray rows {
        QJsonObject {{u"client_id"_s, u"old"_s}, {u"client_name"_s, u"Stored"_s}, {u"redirect_host"_s, u"a.example"_s},
            {u"can_write"_s, false}},
        QJsonObject {{u"client_id"_s, u"old"_s}, {u"client_name"_s, u"Later"_s}, {u"redirect_host"_s, u"b.example"_s},
            {u"can_write"_s, true}},
        QJsonObject {{u"client_id"_s, u"gone"_s}, {u"client_name"_s, u"No grant"_s}},
    };
    const QList<OAuthConnection> connections = SupabaseOAuthConsentStore::connectionsFrom(grants, rows);
    ASSERT_EQ(connections.size(), 3);
    // Sorted by granted_at, latest first: March ("new"), February ("bare"), January ("old").
    EXPECT_EQ(connections.at(0).clientId, u"new"_s);
    EXPECT_EQ(connections.at(0).clientName, u"Bot"_s);
    EXPECT_EQ(connections.at(1).clientId, u"bare"_s);
    EXPECT_TRUE(connections.at(1).clientName.isEmpty());
    // A grant without a row is still listed, but with no right to write.
    EXPECT_FALSE(connections.at(1).canWrite);
    EXPECT_EQ(connections.at(2).clientName, u"Later"_s); // a blank name falls back to the later row
    EXPECT_EQ(connections.at(2).redirectHost, u"b.example"_s);
    EXPECT_TRUE(connections.at(2).canWrite);
}

TEST(ConsentAnswers, ReadyRedirectCarriesOnlyTheIdAndTheAddress)
{
    const OAuthConsentRequest ready = SupabaseOAuthConsentStore::requestFrom(
        u"auth-1"_s, QJsonObject {{u"redirect_url"_s, u"https://x.example/cb?code=1"_s}});
    // Compares the whole value, field by field in order of declaration, so anything set beyond the
    // id and the redirect address fails the test.
    EXPECT_EQ(ready, (OAuthConsentRequest {u"auth-1"_s, {}, {}, {}, {}, u"https://x.example/cb?code=1"_s}));
    const OAuthConsentRequest open = SupabaseOAuthConsentStore::requestFrom(u"auth-1"_s,
        QJsonObject {{u"authorization_id"_s, u"auth-1"_s}, {u"redirect_uri"_s, u"https://x.example/cb"_s},
            {u"client"_s, QJsonObject {{u"client_id"_s, u"c"_s}}}, {u"scope"_s, u"read"_s}});
    // The scope in the answer shows up in no field, and the redirect address stays empty because
    // the request still awaits a decision.
    EXPECT_EQ(open, (OAuthConsentRequest {u"auth-1"_s, u"c"_s, {}, u"https://x.example/cb"_s, {}, {}}));
}

} // namespace
} // namespace kirt
