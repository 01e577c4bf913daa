// The capture-channel store against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_inbound_store.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// Each test gets a backend of its own with a user already signed in, and a store that sends its
// requests through that user's client.
class InboundStoreTest : public ::testing::Test {
protected:
    QString lastCode()
    {
        // The loop runs through the whole outbox without stopping, so the last text message wins.
        // Without one the result stays empty, which the size check in the phone test catches.
        QString code;
        for (const QJsonValue &message : backend.server().outbox()) {
            if (message.toObject().value(u"kind"_s) == u"sms"_s)
                code = QRegularExpression(u"\\d{6}"_s).match(message.toObject().value(u"body"_s).toString()).captured();
        }
        return code;
    }

    // Declared before the store, whose initializer takes the address of this object's client.
    SignedInBackend backend;
    SupabaseInboundStore store {&backend.client};
};

TEST_F(InboundStoreTest, TokensAreShownOnceAndListedNewestFirst)
{
    const QString first = backend.run(store.createToken(u"Phone"_s, backend.workspace));
    EXPECT_EQ(first.size(), 43);
    // Gives the second token a later creation time than the first, so that newest first has one
    // possible order: "Watch", then "Phone".
    backend.server().setClockOffset(5);
    backend.run(store.createToken(u"Watch"_s, std::nullopt));
    QList<InboundToken> tokens = backend.run(store.loadTokens());
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens.at(0).label, u"Watch"_s);
    EXPECT_EQ(tokens.at(1).label, u"Phone"_s);
    EXPECT_EQ(tokens.at(1).workspaceId, backend.workspace);

    // The call names no token and so covers them all. "Watch" was created without a workspace,
    // which makes it the one that shows the change.
    backend.run(store.setTokensWorkspace(backend.workspace));
    tokens = backend.run(store.loadTokens());
    EXPECT_EQ(tokens.at(0).workspaceId, backend.workspace);
    backend.run(store.deleteToken(tokens.at(0).id));
    EXPECT_EQ(backend.run(store.loadTokens()).size(), 1);

    // Reads the table directly with another user's access token, past the store's own user filter.
    // The "Phone" token still exists here, so an empty answer means the backend hides it.
    const testing::BackendUser other = backend.server().createUser();
    EXPECT_TRUE(backend.server().get(u"/rest/v1/inbound_tokens?select=id"_s, other.accessToken).array().isEmpty());
    // A workspace of someone else is refused as the backend's error.
    const QString foreign = backend.server().personalWorkspace(other);
    EXPECT_THROW(backend.run(store.createToken(u"x"_s, foreign)), BackendError);
}

// The steps build on each other: a code can be verified only after a start, and the refused
// attempts come before the one that succeeds.
TEST_F(InboundStoreTest, PhoneIsLinkedWithTheCodeFromTheTextMessage)
{
    EXPECT_FALSE(backend.run(store.loadPhoneLink()).has_value());
    EXPECT_EQ(backend.run(store.verifyPhoneLink(u"123456"_s)), u"none"_s);
    // A refused number does not count as a start: the next call answers "ok", not "too_soon".
    EXPECT_EQ(backend.run(store.startPhoneLink(u"12"_s)), u"invalid_phone"_s);
    ASSERT_EQ(backend.run(store.startPhoneLink(u"+49 151 2345678"_s)), u"ok"_s);
    EXPECT_EQ(backend.run(store.startPhoneLink(u"+49 151 2345678"_s)), u"too_soon"_s);
    const QString code = lastCode();
    ASSERT_EQ(code.size(), 6);
    // Picks a guess that cannot be the real code: "000000", or "111111" when the code is "000000"
    // itself. One wrong guess does not use up the code, which still verifies on the next line.
    EXPECT_EQ(backend.run(store.verifyPhoneLink(code == u"000000" ? u"111111"_s : u"000000"_s)), u"wrong"_s);
    EXPECT_EQ(backend.run(store.verifyPhoneLink(code)), u"ok"_s);

    backend.run(store.setPhoneWorkspace(backend.workspace));
    const std::optional<InboundPhoneLink> link = backend.run(store.loadPhoneLink());
    ASSERT_TRUE(link.has_value());
    // The number is kept as digits only: "+49 151 2345678" loses its plus sign and spaces.
    EXPECT_EQ(link->phone, u"491512345678"_s);
    EXPECT_TRUE(link->verifiedAt.has_value());
    EXPECT_EQ(link->workspaceId, backend.workspace);

    backend.run(store.unlinkPhone());
    EXPECT_FALSE(backend.run(store.loadPhoneLink()).has_value());
}

TEST_F(InboundStoreTest, AnAnswerWithoutATextStatusIsFailed)
{
    EXPECT_EQ(SupabaseInboundStore::statusOf(QJsonObject {{u"status"_s, u"wrong"_s}}), u"wrong"_s);
    EXPECT_EQ(SupabaseInboundStore::statusOf(QJsonObject {{u"status"_s, 3}}), u"failed"_s);
    EXPECT_EQ(SupabaseInboundStore::statusOf(QJsonObject {{u"message"_s, u"x"_s}}), u"failed"_s);
    // A bare text is not accepted even when it reads like a status, because the status must be a
    // field of an object.
    EXPECT_EQ(SupabaseInboundStore::statusOf(u"ok"_s), u"failed"_s);

    BackendClient down(BackendClient::Options {{testing::unreachableBackendAddress(), u"anon"_s}});
    SupabaseInboundStore offline {&down};
    // The number is well formed, so "failed" stems from the connection and not from the number.
    // The store answers it as a status instead of throwing.
    EXPECT_EQ(backend.run(offline.startPhoneLink(u"+491512345678"_s)), u"failed"_s);
}

TEST_F(InboundStoreTest, WithoutASessionTheUserFilterIsEmpty)
{
    // Has the server's address and the anonymous key but never signs in, so the store finds no
    // user id to filter by.
    BackendClient guest(BackendClient::Options {{QUrl(backend.server().baseUrl()), backend.server().anonKey()}});
    SupabaseInboundStore signedOut {&guest};
    QList<HttpRequest> sent;
    QObject::connect(&guest, &BackendClient::requestSent, &guest, [&sent](const HttpRequest &r) { sent.append(r); });
    // The store asks without testing for a session; the backend refuses the anonymous key on
    // these tables, and the refusal passes on.
    EXPECT_THROW(backend.run(signedOut.loadTokens()), BackendError);
    EXPECT_THROW(backend.run(signedOut.loadPhoneLink()), BackendError);
    EXPECT_THROW(backend.run(signedOut.unlinkPhone()), BackendError);
    // One request for each of the three calls. The check also keeps the loop below from passing
    // over an empty list.
    ASSERT_EQ(sent.size(), 3);
    // The filter may stand in the middle of the query or at its end, hence the two forms. With an
    // id after "eq." neither would match.
    for (const HttpRequest &request : sent)
        EXPECT_TRUE(request.query.contains(u"user_id=eq.&"_s) || request.query.endsWith(u"user_id=eq."_s))
            << qPrintable(request.query);
    // The function refuses a caller without a session with a status of its own.
    EXPECT_EQ(backend.run(signedOut.verifyPhoneLink(u"123456"_s)), u"failed"_s);
}

} // namespace
} // namespace kirt
