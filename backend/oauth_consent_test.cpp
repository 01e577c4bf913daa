// The consent side of the authorisation server for assistant clients, against the real server.

#include "testing/backend_fixture.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// It has no query of its own, so the redirects expected below start with this text and "?".
const QString redirectUri = u"https://assistant.example.com/callback"_s;

// Each test starts its own backend with two users, so grants and clock changes don't carry over to
// the next.
class OAuthConsent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running against a server that didn't
        // start.
        ASSERT_TRUE(backend.start());
        alice = backend.createUser(u"alice@example.com"_s);
        bob = backend.createUser(u"bob@example.com"_s);
    }

    // Makes a pending authorisation through the test hook and returns its id. Each call registers
    // "helper" again with the same address. The space in the state is there to exercise
    // percent-encoding. EXPECT is used because ASSERT needs a function that returns void.
    QString authorize(const BackendUser &user, const QString &scope = u"read write"_s)
    {
        const BackendReply reply = backend.post(u"/_test/oauth/authorizations"_s,
            QJsonObject {{u"client_id"_s, u"helper"_s}, {u"client_name"_s, u"Helper"_s},
                {u"redirect_uri"_s, redirectUri}, {u"user_id"_s, user.id}, {u"scope"_s, scope},
                {u"state"_s, u"s t"_s}});
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        return reply.object().value(u"authorization_id"_s).toString();
    }
    BackendReply details(const QString &id, const QString &token)
    {
        return backend.get(u"/auth/v1/oauth/authorizations/"_s + id, token);
    }
    BackendReply decide(const QString &id, const QString &action, const QString &token)
    {
        return backend.post(
            u"/auth/v1/oauth/authorizations/"_s + id + u"/consent"_s, QJsonObject {{u"action"_s, action}}, token);
    }

    LocalBackend backend;
    BackendUser alice;
    BackendUser bob;
};

// Follows one client through approval, a repeated request and revocation. The order matters: the
// repeated request depends on the grant made before it.
TEST_F(OAuthConsent, ApprovalGrantsTheClientUntilItIsRevoked)
{
    const QString id = authorize(alice);
    // 24 random bytes make 24 / 3 * 4 = 32 base64 characters.
    EXPECT_EQ(id.size(), 32);
    // The user's browser is sent to the app's consent link by default.
    const BackendReply made = backend.post(u"/_test/oauth/authorizations"_s,
        QJsonObject {{u"client_id"_s, u"helper"_s}, {u"user_id"_s, alice.id}, {u"scope"_s, u"read"_s}});
    // The request above names no redirect_uri, so it works just because authorize() has already
    // registered "helper".
    const QUrl consent(made.object().value(u"consent_url"_s).toString());
    EXPECT_EQ(consent.scheme(), u"kirt"_s);
    EXPECT_EQ(consent.host(), u"oauth-consent"_s);
    EXPECT_EQ(QUrlQuery(consent).queryItemValue(u"authorization_id"_s), made.object().value(u"authorization_id"_s));
    const QJsonObject request = details(id, alice.accessToken).object();
    EXPECT_EQ(request.value(u"authorization_id"_s), id);
    EXPECT_EQ(request.value(u"redirect_uri"_s), redirectUri);
    EXPECT_EQ(request.value(u"client"_s).toObject().value(u"client_name"_s), u"Helper"_s);
    EXPECT_EQ(request.value(u"user"_s).toObject().value(u"email"_s), u"alice@example.com"_s);

    const BackendReply approved = decide(id, u"approve"_s, alice.accessToken);
    ASSERT_EQ(approved.status, 200) << approved.body.constData();
    const QUrl back(approved.object().value(u"redirect_url"_s).toString());
    // Removing the query shows that the client's own address comes back unchanged in front of the
    // added parameters.
    EXPECT_EQ(back.toString(QUrl::RemoveQuery), redirectUri);
    EXPECT_FALSE(QUrlQuery(back).queryItemValue(u"code"_s).isEmpty());
    // The state travels as "s%20t"; full decoding is needed to get the space back for the
    // comparison.
    EXPECT_EQ(QUrlQuery(back).queryItemValue(u"state"_s, QUrl::FullyDecoded), u"s t"_s);
    EXPECT_EQ(decide(id, u"approve"_s, alice.accessToken).status, 404); // decided once

    const QJsonArray grants = backend.get(u"/auth/v1/user/oauth/grants"_s, alice.accessToken).array();
    ASSERT_EQ(grants.size(), 1);
    EXPECT_EQ(grants.first().toObject().value(u"client"_s).toObject().value(u"client_id"_s), u"helper"_s);
    EXPECT_TRUE(grants.first().toObject().value(u"granted_at"_s).isString());
    // The other user's list stays empty, which shows that grants are kept per user.
    EXPECT_TRUE(backend.get(u"/auth/v1/user/oauth/grants"_s, bob.accessToken).array().isEmpty());

    // Asked again for what it holds already, the client is sent back at once.
    const QJsonObject again = details(authorize(alice, u"read"_s), alice.accessToken).object();
    // "read" lies within the granted "read write", so reading the details already returns a code,
    // without the client data a consent screen would need.
    EXPECT_TRUE(again.value(u"redirect_url"_s).toString().startsWith(redirectUri + u"?code="_s));
    EXPECT_FALSE(again.contains(u"client"_s));

    EXPECT_EQ(backend.del(u"/auth/v1/user/oauth/grants?client_id=helper"_s, alice.accessToken).status, 204);
    EXPECT_TRUE(backend.get(u"/auth/v1/user/oauth/grants"_s, alice.accessToken).array().isEmpty());
}

// A denial still answers 200 with an address to go to; the refusal is in its error parameter, and
// neither a code nor a grant comes of it.
TEST_F(OAuthConsent, DenialSendsTheClientBackWithAnError)
{
    const BackendReply denied = decide(authorize(alice), u"deny"_s, alice.accessToken);
    ASSERT_EQ(denied.status, 200);
    const QUrlQuery query(QUrl(denied.object().value(u"redirect_url"_s).toString()));
    EXPECT_EQ(query.queryItemValue(u"error"_s), u"access_denied"_s);
    EXPECT_FALSE(query.hasQueryItem(u"code"_s));
    EXPECT_TRUE(backend.get(u"/auth/v1/user/oauth/grants"_s, alice.accessToken).array().isEmpty());
}

// Every refusal here has to leave the authorisation undecided, because the expiry check at the end
// uses the same id.
TEST_F(OAuthConsent, OnlyItsOwnUserDecidesAPendingAuthorization)
{
    const QString id = authorize(alice);
    struct Case {
        const char *name;
        BackendReply reply;
        int status;
        QString code;
    };
    // The guest asks about an authorisation of its own, so the 403 comes from being a guest and
    // not from ownership.
    const BackendUser guest = backend.createUser({}, {{u"anonymous"_s, true}});
    // The requests run while this array is built, in the order written and before the clock is
    // moved; the loop only compares their replies.
    const Case cases[] = {
        {"another user", decide(id, u"approve"_s, bob.accessToken), 403, u"oauth_authorization_forbidden"_s},
        {"another user reads", details(id, bob.accessToken), 403, u"oauth_authorization_forbidden"_s},
        {"guest", details(authorize(guest), guest.accessToken), 403, u"oauth_authorization_forbidden"_s},
        {"unknown", details(u"x"_s.repeated(32), alice.accessToken), 404, u"oauth_authorization_not_found"_s},
        {"bad action", decide(id, u"maybe"_s, alice.accessToken), 400, u"validation_failed"_s},
        {"no session", details(id, {}), 401, u"no_authorization"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.reply.status, c.status) << c.name;
        EXPECT_EQ(c.reply.object().value(u"error_code"_s), c.code) << c.name;
    }
    // The lifetime is 600 seconds and its last instant still counts, so 601 is clearly past it.
    // The id was never decided, which leaves expiry as the reason for the 404.
    backend.setClockOffset(601);
    EXPECT_EQ(details(id, alice.accessToken).status, 404); // ten minutes are over
}

} // namespace
