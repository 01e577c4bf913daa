/*
 * Tests the "/auth/v1" interface over HTTP, from sign-up through sessions to two-factor codes. A
 * test gets an account by signing up or from createUser, sends requests with its tokens, and
 * checks the status, the JSON body and the error_code. Mail flows read the link from the backend's
 * outbox, open it, and exchange the code in the redirect for a session. Auth tests share one
 * backend with its accounts, outbox and clock; tests with limits or settings of their own start a
 * separate LocalBackend. Expiry and rate windows are reached by moving the backend's clock offset,
 * not by waiting.
 */
#include "crypto.h"
#include "totp.h"

#include "testing/backend_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;
namespace crypto = kirt::backend::crypto;
namespace totp = kirt::backend::totp;

namespace {

const QString callback = u"kirt%3A%2F%2Flogin-callback"_s;

// A fresh password session of the user (at aal1): its access token.
QString passwordSession(LocalBackend &server, const BackendUser &user)
{
    // A refused sign-in is not reported here: the missing access_token turns into an empty string,
    // and the failure shows only in the caller's next request. Each call also counts against the
    // backend's sign-in limit.
    return server
        .post(u"/auth/v1/token?grant_type=password"_s,
            QJsonObject {{u"email"_s, user.email}, {u"password"_s, user.password}})
        .object()
        .value(u"access_token"_s)
        .toString();
}

// The number of whole 30-second steps since the Unix epoch, which is the counter a TOTP code is
// computed from. Integer division drops the rest, so seconds 60 to 89 all give step 2. It reads
// the real clock of the test process, which setClockOffset does not move.
qint64 currentTotpStep()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count()
        / 30;
}

// The backend outlives a single test, so a test may rely neither on an empty outbox nor on unused
// addresses. Those that count mails compare with the number before, and those that sign up take a
// fresh address.
class Auth : public kirt::testing::BackendSuite {
protected:
    static void SetUpTestSuite()
    {
        crypto::initialize();
        // This static method hides the one of the base class, and GoogleTest calls only the hiding
        // one. Without this call the base's own setup would not run.
        BackendSuite::SetUpTestSuite();
    }
    // The offset belongs to the shared backend, so one left at 3601, say, would carry over into
    // the next test, whose timing starts from 0. GoogleTest runs TearDown also after a failed
    // ASSERT has left the test early.
    void TearDown() override { backend->setClockOffset(0); }

    static QString uniqueEmail()
    {
        // Static, so the numbers go on across the tests of one run: person1, person2 and so on. A
        // repeated address would be refused as an existing account.
        static int counter = 0;
        return u"person%1@example.com"_s.arg(++counter);
    }
    // The link of the newest mail to the address.
    static QString linkTo(const QString &address)
    {
        static const QRegularExpression linkPattern(u"(http://\\S+)"_s);
        const QJsonArray mails = backend->outbox();
        // Searched from the end because a user may have several mails, as in the code exchange
        // test, and an older link may already be used. The index is signed, so an empty outbox
        // starts at -1 and skips the loop.
        for (qsizetype i = mails.size() - 1; i >= 0; --i) {
            const QJsonObject mail = mails[i].toObject();
            if (mail.value(u"to"_s).toString() == address)
                return linkPattern.match(mail.value(u"body"_s).toString()).captured(1);
        }
        // No mail to this address: the caller gets an empty link, not a failure at this point.
        return {};
    }
    // Opens a mail link as a browser would and answers where it redirects.
    static QUrl follow(const QString &link)
    {
        const QUrl url(link);
        // Only path and query of the link are used, since send already talks to the test backend.
        // The query stays fully encoded so that a nested redirect address keeps its escapes and is
        // not split into further parameters.
        const BackendReply reply
            = backend->send({"GET", url.path() + u'?' + url.query(QUrl::FullyEncoded), {}, {}, {}, false});
        // EXPECT and not ASSERT, because a GoogleTest ASSERT returns without a value and so does
        // not compile in a function that returns one. The location header is read even after a
        // failure.
        EXPECT_EQ(reply.status, 303) << reply.body.constData();
        return QUrl(QString::fromUtf8(reply.header("location")));
    }
    static BackendReply exchange(const QString &code, const QString &verifier)
    {
        // Returns the whole reply, since callers check refusals as well as sessions. The verifier
        // is the plain text whose challengeFor value went along when the mail was requested.
        return backend->post(
            u"/auth/v1/token?grant_type=pkce"_s, QJsonObject {{u"auth_code"_s, code}, {u"code_verifier"_s, verifier}});
    }
    static QString challengeFor(const QString &verifier)
    {
        // The S256 method of PKCE: the request carries only this hash, and the later exchange has
        // to present the text it was made from.
        return crypto::base64Url(crypto::sha256(verifier.toUtf8()));
    }
};

// Follows one new account through the whole flow. The order matters: the password is tried before
// and after the link is opened, and both code and link are used a second time only after their
// first use succeeded.
TEST_F(Auth, SignUpConfirmByLinkAndExchangeTheCodeOnce)
{
    const QString email = uniqueEmail();
    const QString verifier = crypto::randomToken(48);
    const BackendReply signUp = backend->post(u"/auth/v1/signup?redirect_to="_s + callback,
        QJsonObject {{u"email"_s, email}, {u"password"_s, u"long enough"_s},
            {u"data"_s, QJsonObject {{u"language"_s, u"de"_s}, {u"update_mails"_s, true}}},
            {u"code_challenge"_s, challengeFor(verifier)}, {u"code_challenge_method"_s, u"s256"_s}});
    ASSERT_EQ(signUp.status, 200) << signUp.body.constData();
    // Before confirmation the reply is the bare user, with user_metadata at the top level. A
    // session reply nests the user under "user", as the exchange further down shows.
    EXPECT_FALSE(signUp.object().contains(u"access_token"_s));
    EXPECT_EQ(signUp.object().value(u"user_metadata"_s).toObject().value(u"language"_s), u"de"_s);

    // Address and password are right here, so the refusal can come only from the missing
    // confirmation. The same request succeeds at the end of the test.
    const BackendReply early = backend->post(
        u"/auth/v1/token?grant_type=password"_s, QJsonObject {{u"email"_s, email}, {u"password"_s, u"long enough"_s}});
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.object().value(u"error_code"_s), u"email_not_confirmed"_s);

    const QUrl landing = follow(linkTo(email));
    EXPECT_EQ(landing.scheme(), u"kirt"_s);
    EXPECT_EQ(landing.host(), u"login-callback"_s);
    const QString code = QUrlQuery(landing).queryItemValue(u"code"_s);
    // An ASSERT because the exchange below means nothing without a code; a query without that item
    // gives an empty string.
    ASSERT_FALSE(code.isEmpty());
    // The link itself hands out no tokens.
    EXPECT_FALSE(landing.toString().contains(u"access_token"_s));

    const BackendReply session = exchange(code, verifier);
    ASSERT_EQ(session.status, 200) << session.body.constData();
    EXPECT_EQ(session.object().value(u"user"_s).toObject().value(u"email"_s), email);
    EXPECT_FALSE(session.object().value(u"user"_s).toObject().value(u"email_confirmed_at"_s).isNull());
    // Same code and same verifier as the successful exchange, so only the earlier use can explain
    // the 404.
    const BackendReply again = exchange(code, verifier);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.object().value(u"error_code"_s), u"flow_state_not_found"_s);
    // A used link leads back with an error instead.
    const QUrl reused = follow(linkTo(email));
    // No newer mail went to this address, so linkTo found the first link again. The answer is
    // still a 303, which follow checks, and the refusal travels in the redirect's query.
    EXPECT_EQ(QUrlQuery(reused).queryItemValue(u"error_code"_s), u"otp_expired"_s);

    const BackendReply signIn = backend->post(
        u"/auth/v1/token?grant_type=password"_s, QJsonObject {{u"email"_s, email}, {u"password"_s, u"long enough"_s}});
    EXPECT_EQ(signIn.status, 200);
}

// The mails go out at offsets 0, 61 and 423, which keeps them more than a minute apart. The three
// codes cover a wrong verifier, a code that is too old, and a normal recovery.
TEST_F(Auth, CodeExchangeChecksVerifierAndAge)
{
    const BackendUser user = backend->createUser();
    const QString verifier = crypto::randomToken(48);
    // Requests a recovery mail, opens its link and returns the code from the redirect. Each call
    // sends a mail, so the clock has to be moved on by more than a minute between two calls.
    const auto requestCode = [&] {
        EXPECT_EQ(backend
                      ->post(u"/auth/v1/recover?redirect_to="_s + callback,
                          QJsonObject {{u"email"_s, user.email}, {u"code_challenge"_s, challengeFor(verifier)},
                              {u"code_challenge_method"_s, u"s256"_s}})
                      .status,
            200);
        return QUrlQuery(follow(linkTo(user.email))).queryItemValue(u"code"_s);
    };
    const QString wrongVerifierCode = requestCode();
    EXPECT_EQ(
        exchange(wrongVerifierCode, u"not the verifier"_s).object().value(u"error_code"_s), u"bad_code_verifier"_s);
    // A failed try spends the code.
    EXPECT_EQ(exchange(wrongVerifierCode, verifier).status, 404);

    backend->setClockOffset(61); // past the sending limit of one mail a minute
    const QString lateCode = requestCode();
    // The code was issued at offset 61 and is now 301 seconds old. The verifier is the right one,
    // so age alone must refuse it.
    backend->setClockOffset(61 + 301);
    EXPECT_EQ(exchange(lateCode, verifier).object().value(u"error_code"_s), u"flow_state_expired"_s);

    // 423 seconds, which is 362 after the last mail and clear of the sending limit. This code is
    // requested and exchanged at the same offset, so it is fresh.
    backend->setClockOffset(2 * 61 + 301);
    const BackendReply recovered = exchange(requestCode(), verifier);
    EXPECT_EQ(recovered.status, 200);
    EXPECT_EQ(recovered.object().value(u"user"_s).toObject().value(u"id"_s), user.id);
}

TEST_F(Auth, RecoveryAnswersTheSameForUnknownAddresses)
{
    // Status and body would not show whether a mail went out, so the outbox is counted. It is
    // compared with the count before because earlier tests have left their mails in it.
    const int before = int(backend->outbox().size());
    const BackendReply reply
        = backend->post(u"/auth/v1/recover"_s, QJsonObject {{u"email"_s, u"nobody@example.com"_s}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.object(), QJsonObject());
    EXPECT_EQ(backend->outbox().size(), before);
}

TEST_F(Auth, PasswordSignInRefusals)
{
    const BackendUser user = backend->createUser();
    struct Case {
        QString email;
        QString password;
        QString code;
    };
    // A wrong password and an unknown address expect the same code and status, so the answer does
    // not tell whether an account exists.
    for (const Case &c : {Case {user.email, u"wrong password"_s, u"invalid_credentials"_s},
             Case {u"unknown@example.com"_s, u"whatever1"_s, u"invalid_credentials"_s}}) {
        const BackendReply reply = backend->post(
            u"/auth/v1/token?grant_type=password"_s, QJsonObject {{u"email"_s, c.email}, {u"password"_s, c.password}});
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.object().value(u"error_code"_s), c.code);
        // The body holds two codes: "code" repeats the HTTP status as a number, while "error_code"
        // is the text that names the reason.
        EXPECT_EQ(reply.object().value(u"code"_s), QJsonValue(400));
    }
    // The address is sent in capitals and must still find the account, so letter case does not
    // count when signing in.
    const BackendReply ok = backend->post(u"/auth/v1/token?grant_type=password"_s,
        QJsonObject {{u"email"_s, user.email.toUpper()}, {u"password"_s, user.password}});
    ASSERT_EQ(ok.status, 200);
    const QJsonObject session = ok.object();
    EXPECT_EQ(session.value(u"token_type"_s), u"bearer"_s);
    // In seconds; it agrees with the distance between iat and exp that the claims test checks in
    // the token itself.
    EXPECT_EQ(session.value(u"expires_in"_s), QJsonValue(3600));
    EXPECT_EQ(session.value(u"user"_s).toObject().value(u"app_metadata"_s).toObject().value(u"provider"_s), u"email"_s);
}

TEST_F(Auth, SignUpRefusals)
{
    const BackendUser existing = backend->createUser();
    struct Case {
        QString email;
        QString password;
        int status;
        QString code;
    };
    // Each case breaks one rule and keeps the others, so the expected code can be traced to that
    // rule: the known address comes with a long password, the short password with a new address.
    // The malformed address gives 400 where the other two give 422.
    for (const Case &c : {Case {existing.email, u"long enough"_s, 422, u"user_already_exists"_s},
             Case {uniqueEmail(), u"short"_s, 422, u"weak_password"_s},
             Case {u"not-an-address"_s, u"long enough"_s, 400, u"email_address_invalid"_s}}) {
        const BackendReply reply
            = backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"email"_s, c.email}, {u"password"_s, c.password}});
        EXPECT_EQ(reply.status, c.status) << qPrintable(c.email);
        EXPECT_EQ(reply.object().value(u"error_code"_s), c.code) << qPrintable(c.email);
    }
}

// Walks one refresh token through rotation, a repeat within the grace time and a repeat after it.
// The late repeat must come last, as it destroys the session.
TEST_F(Auth, RefreshRotatesAndDetectsReuse)
{
    const BackendUser user = backend->createUser();
    const auto refresh = [](const QString &token) {
        return backend->post(u"/auth/v1/token?grant_type=refresh_token"_s, QJsonObject {{u"refresh_token"_s, token}});
    };
    const BackendReply first = refresh(user.refreshToken);
    ASSERT_EQ(first.status, 200);
    const QString second = first.object().value(u"refresh_token"_s).toString();
    EXPECT_NE(second, user.refreshToken);
    // A parallel refresh with the just-retired token gets the same successor.
    EXPECT_EQ(refresh(user.refreshToken).object().value(u"refresh_token"_s).toString(), second);

    // The first token was retired at about offset 0, where a repeat was still answered. Eleven
    // seconds later the same request counts as reuse.
    backend->setClockOffset(11);
    const BackendReply reuse = refresh(user.refreshToken);
    EXPECT_EQ(reuse.status, 400);
    EXPECT_EQ(reuse.object().value(u"error_code"_s), u"refresh_token_not_found"_s);
    // Reuse after the grace ends the whole session, successors included.
    EXPECT_EQ(refresh(second).status, 400);
    // The access token is only seconds old and far from its expiry, so the 401 shows that it ended
    // together with its session.
    EXPECT_EQ(
        backend->get(u"/rest/v1/nodes?select=id"_s, first.object().value(u"access_token"_s).toString()).status, 401);
    // A token that never existed gets the same error code as a reused one.
    EXPECT_EQ(refresh(u"never issued"_s).object().value(u"error_code"_s), u"refresh_token_not_found"_s);
}

TEST_F(Auth, GuestSignUpAndLimit)
{
    // A server of its own, because the limit has to be set to 2 and the guests created here would
    // otherwise use up the shared backend's allowance.
    LocalBackend guests(QJsonObject {{u"auth.guest_signups_per_ip_per_day"_s, 2}});
    ASSERT_TRUE(guests.start());
    for (int i = 0; i < 2; ++i) {
        // A sign-up without address and password is what creates a guest. It answers with a
        // session at once, as no address has to be confirmed.
        const BackendReply reply = guests.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}});
        ASSERT_EQ(reply.status, 200);
        const QJsonObject user = reply.object().value(u"user"_s).toObject();
        EXPECT_TRUE(user.value(u"is_anonymous"_s).toBool());
        EXPECT_EQ(user.value(u"app_metadata"_s).toObject().value(u"providers"_s).toArray(), QJsonArray());
        // A guest's token must be good for data calls too, not only for the auth interface.
        EXPECT_EQ(
            guests.rpc(u"ensure_personal_workspace"_s, {}, reply.object().value(u"access_token"_s).toString()).status,
            200);
    }
    // The third guest from the same client address on the same day, one more than the limit of 2.
    const BackendReply limited = guests.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}});
    EXPECT_EQ(limited.status, 429);
    // This reason is looked for in the message text, not in error_code.
    EXPECT_TRUE(limited.object().value(u"msg"_s).toString().contains(u"guest_signup_limit"_s));
}

// A guest becomes a permanent user by setting an address and opening the link sent there. The id
// noted at the start must still be the same afterwards, since that is what ties the account to its
// data.
TEST_F(Auth, GuestLinksAnAddressAndKeepsItsData)
{
    const BackendReply guest = backend->post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}});
    ASSERT_EQ(guest.status, 200);
    const QString token = guest.object().value(u"access_token"_s).toString();
    const QString id = guest.object().value(u"user"_s).toObject().value(u"id"_s).toString();
    const QString email = uniqueEmail();
    const QString verifier = crypto::randomToken(48);
    // The PKCE challenge goes along with the update because the link will lead to a code, just as
    // after a sign-up.
    const BackendReply update = backend->send({"PUT", u"/auth/v1/user?redirect_to="_s + callback,
        QJsonDocument(QJsonObject {{u"email"_s, email}, {u"data"_s, QJsonObject {{u"needs_password"_s, true}}},
                          {u"code_challenge"_s, challengeFor(verifier)}, {u"code_challenge_method"_s, u"s256"_s}})
            .toJson(),
        {{"Content-Type", "application/json"}}, token});
    ASSERT_EQ(update.status, 200) << update.body.constData();
    // Until the link is opened, the address is only pending and is reported as new_email.
    EXPECT_EQ(update.object().value(u"new_email"_s), email);
    const BackendReply session = exchange(QUrlQuery(follow(linkTo(email))).queryItemValue(u"code"_s), verifier);
    ASSERT_EQ(session.status, 200);
    const QJsonObject user = session.object().value(u"user"_s).toObject();
    EXPECT_EQ(user.value(u"id"_s), id);
    EXPECT_EQ(user.value(u"email"_s), email);
    EXPECT_FALSE(user.value(u"is_anonymous"_s).toBool());
    EXPECT_TRUE(user.value(u"app_metadata"_s).toObject().value(u"providers"_s).toArray().contains(u"email"_s));
    // This flag was sent in the same request as the address and must survive the confirmation.
    EXPECT_TRUE(user.value(u"user_metadata"_s).toObject().value(u"needs_password"_s).toBool());
}

TEST_F(Auth, UpdateUserMergesMetadataAndChecksPasswords)
{
    const BackendUser user = backend->createUser({}, {{u"user_metadata"_s, QJsonObject {{u"language"_s, u"de"_s}}}});
    // Uses the token from createUser for all updates, so the tests below depend on one another's
    // order: a successful password change has to come after the check for the same password.
    const auto put = [&](const QJsonObject &body) {
        return backend->send({"PUT", u"/auth/v1/user"_s, QJsonDocument(body).toJson(),
            {{"Content-Type", "application/json"}}, user.accessToken});
    };
    // The body leaves out "language", which must survive, and sets "avatar_path" to null, which
    // must stay as a key and not delete it.
    const BackendReply merged
        = put({{u"data"_s, QJsonObject {{u"display_name"_s, u"Ada"_s}, {u"avatar_path"_s, QJsonValue::Null}}}});
    ASSERT_EQ(merged.status, 200);
    const QJsonObject metadata = merged.object().value(u"user_metadata"_s).toObject();
    EXPECT_EQ(metadata.value(u"language"_s), u"de"_s);
    EXPECT_EQ(metadata.value(u"display_name"_s), u"Ada"_s);
    EXPECT_TRUE(metadata.contains(u"avatar_path"_s));
    EXPECT_EQ(put({{u"password"_s, user.password}}).object().value(u"error_code"_s), u"same_password"_s);
    EXPECT_EQ(put({{u"password"_s, u"short"_s}}).object().value(u"error_code"_s), u"weak_password"_s);
    const BackendUser other = backend->createUser();
    EXPECT_EQ(put({{u"email"_s, other.email}}).object().value(u"error_code"_s), u"email_exists"_s);
    EXPECT_EQ(put({{u"password"_s, u"a brand new one"_s}}).status, 200);
    // Signing in with the new password shows that the change was stored, not merely accepted.
    EXPECT_EQ(backend
                  ->post(u"/auth/v1/token?grant_type=password"_s,
                      QJsonObject {{u"email"_s, user.email}, {u"password"_s, u"a brand new one"_s}})
                  .status,
        200);
}

// The user has three sessions: one from createUser and two from signing in. The third one does the
// signing out.
TEST_F(Auth, SignOutScopes)
{
    const BackendUser user = backend->createUser();
    const auto signIn = [&] { return passwordSession(*backend, user); };
    const QString second = signIn();
    const QString third = signIn();
    // "others" spares the session that asks, so the third token still works while the first two
    // end.
    ASSERT_EQ(backend->post(u"/auth/v1/logout?scope=others"_s, QJsonObject(), third).status, 204);
    // For an ended session the auth interface answers 403, while the data interface under
    // "/rest/v1" answers 401, as the refresh test shows.
    EXPECT_EQ(backend->get(u"/auth/v1/user"_s, user.accessToken).status, 403);
    EXPECT_EQ(backend->get(u"/auth/v1/user"_s, second).status, 403);
    EXPECT_EQ(backend->get(u"/auth/v1/user"_s, third).status, 200);
    // Unlike "others", "global" ends the calling session as well.
    ASSERT_EQ(backend->post(u"/auth/v1/logout?scope=global"_s, QJsonObject(), third).status, 204);
    EXPECT_EQ(backend->get(u"/auth/v1/user"_s, third).status, 403);
}

// The workers remember the claims of the tokens they verified; a remembered token must still
// end with its session and at its expiry, whichever worker answers. (The users come from the
// test hook: password sign-ins here would use up the suite's sign-in budget per address.)
TEST_F(Auth, RememberedTokensEndWithTheirSessionAndExpiry)
{
    // "end" is the step that makes the token invalid, and "code" is the error the data interface
    // must then give. The two ways of ending have different codes.
    struct Case {
        const char *name;
        std::function<void(const QString &)> end;
        QString code;
    };
    const Case cases[] = {
        {"signed out",
            [](const QString &token) {
                // An ASSERT inside the lambda leaves only the lambda, not the test, so the checks
                // after it still run.
                ASSERT_EQ(backend->post(u"/auth/v1/logout?scope=local"_s, QJsonObject(), token).status, 204);
            },
            u"PGRST301"_s},
        {"expired", [](const QString &) { backend->setClockOffset(3601); }, u"PGRST303"_s},
    };
    const QString path = u"/rest/v1/workspaces?select=id"_s;
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const BackendUser user = backend->createUser();
        // Twenty reads give several workers the chance to verify and remember this token before it
        // ends. The five reads afterwards make it likelier that one which remembers it is asked
        // again.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(backend->get(path, user.accessToken).status, 200);
        item.end(user.accessToken);
        for (int i = 0; i < 5; ++i) {
            const BackendReply reply = backend->get(path, user.accessToken);
            EXPECT_EQ(reply.status, 401);
            EXPECT_EQ(reply.object().value(u"code"_s).toString(), item.code);
        }
        // TearDown comes only after the last case, so a case that moved the clock has to put it
        // back itself.
        backend->setClockOffset(0);
    }
}

// Reads stamp the user's activity once their read has ended, refused ones too, and at most
// once a minute; the stamp is the server clock's own.
TEST_F(Auth, ReadsStampTheActivityAtMostOncePerMinute)
{
    const BackendUser user = backend->createUser();
    // Reads the stamp straight from the database file, so that looking at it is not itself a
    // request that could renew it. A failed query or a missing row gives an empty string.
    const auto lastActive = [&] {
        QString stamp;
        {
            // The inner block destroys the query and the connection object before removeDatabase
            // runs; Qt requires that a connection is no longer in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"activity"_s);
            db.setDatabaseName(backend->dataDir() + u"/kirt.sqlite"_s);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            query.prepare(u"SELECT last_active_at FROM users WHERE id = ?"_s);
            query.addBindValue(user.id);
            if (query.exec() && query.next())
                stamp = query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(u"activity"_s);
        return stamp;
    };
    ASSERT_EQ(backend->get(u"/rest/v1/workspaces?select=id"_s, user.accessToken).status, 200);
    const QString first = lastActive();
    ASSERT_FALSE(first.isEmpty());

    // Thirty seconds after the first stamp is within the minute, so the read succeeds but the
    // stamp must not change.
    backend->setClockOffset(30);
    ASSERT_EQ(backend->get(u"/rest/v1/workspaces?select=id"_s, user.accessToken).status, 200);
    EXPECT_EQ(lastActive(), first);

    // Now 65 seconds after the stamp, and the read asks for a table that does not exist: it is
    // refused with 404 and must stamp all the same.
    backend->setClockOffset(65);
    ASSERT_EQ(backend->get(u"/rest/v1/no_such_table"_s, user.accessToken).status, 404);
    const QString refused = lastActive();
    // Stamps are compared as text, which works only while their format sorts in order of time.
    EXPECT_GT(refused, first);

    // Again 65 seconds after the last stamp; this time a HEAD request has to count as a read.
    backend->setClockOffset(130);
    ASSERT_EQ(backend->send({"HEAD", u"/rest/v1/workspaces?select=id"_s, {}, {}, user.accessToken}).status, 200);
    EXPECT_GT(lastActive(), refused);
}

// Takes one factor from enrolment to removal. Along the way the session rises from aal1 to aal2,
// and the tokens of both levels are kept to compare what each may do.
TEST_F(Auth, TotpEnrolVerifyAndUnenrol)
{
    const BackendUser user = backend->createUser();
    // The same user with the token of a second session, kept only to see that session end when the
    // factor is confirmed.
    const BackendUser elsewhere = [&] {
        BackendUser copy = user;
        copy.accessToken = passwordSession(*backend, user);
        return copy;
    }();
    const BackendReply enrol = backend->post(
        u"/auth/v1/factors"_s, QJsonObject {{u"factor_type"_s, u"totp"_s}, {u"issuer"_s, u"Kirt"_s}}, user.accessToken);
    ASSERT_EQ(enrol.status, 200) << enrol.body.constData();
    const QString factorId = enrol.object().value(u"id"_s).toString();
    const QJsonObject totpPart = enrol.object().value(u"totp"_s).toObject();
    // Base32 carries 5 bits per character, so 32 characters are 160 bits, a secret of 20 bytes.
    EXPECT_EQ(totpPart.value(u"secret"_s).toString().size(), 32);
    EXPECT_TRUE(totpPart.value(u"uri"_s).toString().startsWith(u"otpauth://totp/Kirt:"_s));
    const QByteArray secret = *totp::fromBase32(totpPart.value(u"secret"_s).toString());

    const auto challenge = [&](const QString &token) {
        return backend->post(u"/auth/v1/factors/"_s + factorId + u"/challenge", QJsonObject(), token)
            .object()
            .value(u"id"_s)
            .toString();
    };
    // Sends the token of the first session throughout, whichever token was used to create the
    // challenge.
    const auto verify = [&](const QString &challengeId, const QString &code) {
        return backend->post(u"/auth/v1/factors/"_s + factorId + u"/verify",
            QJsonObject {{u"challenge_id"_s, challengeId}, {u"code"_s, code}}, user.accessToken);
    };
    // Taken once and kept, so that the right, the wrong and the repeated code refer to the same
    // step even if the clock passes a 30-second boundary meanwhile.
    const qint64 step = currentTotpStep();
    const QString firstChallenge = challenge(user.accessToken);
    // Makes sure the wrong code is really wrong: should the right one happen to be 000000, then
    // 111111 is sent.
    const BackendReply wrong
        = verify(firstChallenge, u"000000"_s == totp::code(secret, step) ? u"111111"_s : u"000000"_s);
    EXPECT_EQ(wrong.status, 422);
    EXPECT_EQ(wrong.object().value(u"error_code"_s), u"mfa_verification_failed"_s);

    // The same challenge as before: one wrong code does not spend it, a successful one does.
    const BackendReply verified = verify(firstChallenge, totp::code(secret, step));
    ASSERT_EQ(verified.status, 200) << verified.body.constData();
    const QString aal2Token = verified.object().value(u"access_token"_s).toString();
    // A JWT is three parts joined by dots, and the middle one holds the claims as base64url JSON.
    // It is only decoded here; the signature is not checked.
    const QJsonObject claims = QJsonDocument::fromJson(
        QByteArray::fromBase64(aal2Token.split(u'.')[1].toLatin1(), QByteArray::Base64UrlEncoding))
                                   .object();
    EXPECT_EQ(claims.value(u"aal"_s), u"aal2"_s);
    // Confirming the factor ended the user's other session.
    EXPECT_EQ(backend->get(u"/auth/v1/user"_s, elsewhere.accessToken).status, 403);
    const QJsonArray factors = backend->get(u"/auth/v1/user"_s, aal2Token).object().value(u"factors"_s).toArray();
    ASSERT_EQ(factors.size(), 1);
    EXPECT_EQ(factors[0].toObject().value(u"status"_s), u"verified"_s);

    // The same code cannot be used twice, and an old challenge is spent.
    EXPECT_EQ(verify(challenge(aal2Token), totp::code(secret, step)).status, 422);
    // The code of the next step has not been used yet, so the refusal must come from the
    // challenge.
    EXPECT_EQ(verify(firstChallenge, totp::code(secret, step + 1)).object().value(u"error_code"_s),
        u"mfa_challenge_expired"_s);

    // An aal1 session of the same user may not remove a verified factor.
    const QString aal1 = passwordSession(*backend, user);
    const BackendReply refused = backend->del(u"/auth/v1/factors/"_s + factorId, aal1);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.object().value(u"error_code"_s), u"insufficient_aal"_s);
    // The same request as the refused one; only the level of the session differs.
    const BackendReply removed = backend->del(u"/auth/v1/factors/"_s + factorId, aal2Token);
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(removed.object().value(u"id"_s), factorId);
}

TEST_F(Auth, TotpWrongCodesAreLimited)
{
    const BackendUser user = backend->createUser();
    const QString factorId
        = backend->post(u"/auth/v1/factors"_s, QJsonObject {{u"factor_type"_s, u"totp"_s}}, user.accessToken)
              .object()
              .value(u"id"_s)
              .toString();
    const QString challengeId
        = backend->post(u"/auth/v1/factors/"_s + factorId + u"/challenge", QJsonObject(), user.accessToken)
              .object()
              .value(u"id"_s)
              .toString();
    int lastStatus = 0;
    // The "x" can never match a code of digits, so all six tries are wrong. Only the last status
    // is kept: the test asks that the limit has set in by the sixth try, not at which one it
    // starts.
    for (int i = 0; i < 6; ++i)
        lastStatus = backend
                         ->post(u"/auth/v1/factors/"_s + factorId + u"/verify",
                             QJsonObject {{u"challenge_id"_s, challengeId}, {u"code"_s, u"12345x"_s}}, user.accessToken)
                         .status;
    EXPECT_EQ(lastStatus, 429);
    // After 301 seconds the answer is no longer 429 but names the challenge, which has expired by
    // then.
    backend->setClockOffset(301);
    EXPECT_EQ(backend
                  ->post(u"/auth/v1/factors/"_s + factorId + u"/verify",
                      QJsonObject {{u"challenge_id"_s, challengeId}, {u"code"_s, u"12345x"_s}}, user.accessToken)
                  .object()
                  .value(u"error_code"_s),
        u"mfa_challenge_expired"_s);
}

TEST_F(Auth, AccessTokenCarriesTheClaimsTheAppReads)
{
    const BackendUser user = backend->createUser();
    const QJsonObject claims = QJsonDocument::fromJson(
        QByteArray::fromBase64(user.accessToken.split(u'.')[1].toLatin1(), QByteArray::Base64UrlEncoding))
                                   .object();
    EXPECT_EQ(claims.value(u"sub"_s), user.id);
    EXPECT_EQ(claims.value(u"role"_s), u"authenticated"_s);
    EXPECT_EQ(claims.value(u"aud"_s), u"authenticated"_s);
    EXPECT_EQ(claims.value(u"aal"_s), u"aal1"_s);
    EXPECT_EQ(claims.value(u"is_anonymous"_s), QJsonValue(false));
    EXPECT_EQ(claims.value(u"iss"_s), QString(backend->baseUrl() + u"/auth/v1"));
    // Both times are in seconds, so the token lives for one hour; the tests that set the clock
    // offset to 3601 build on this.
    EXPECT_EQ(claims.value(u"exp"_s).toInteger() - claims.value(u"iat"_s).toInteger(), 3600);
    EXPECT_FALSE(claims.value(u"session_id"_s).toString().isEmpty());
}

// A password alone must not reach the second level by adding a factor of its own and then
// removing the owner's (nor pass the admin check that asks for that level).
TEST(AuthLimits, FactorChangesNeedTheSecondLevelOnceAFactorIsVerified)
{
    // A server of its own: the test signs in again, beyond the shared server's sign-in limit.
    LocalBackend server;
    ASSERT_TRUE(server.start());
    // A plain TEST has no fixture and therefore no shared backend; the local name lets the calls
    // read like those in the Auth tests.
    LocalBackend *backend = &server;
    const BackendUser user = backend->createUser();
    const auto enrol = [&](const QString &token) {
        return backend->post(u"/auth/v1/factors"_s, QJsonObject {{u"factor_type"_s, u"totp"_s}}, token);
    };
    // Starts a new challenge for each call, so that no refusal below is due to a spent one.
    const auto verify = [&](const QString &factorId, const QString &code, const QString &token) {
        const QString challengeId
            = backend->post(u"/auth/v1/factors/"_s + factorId + u"/challenge", QJsonObject(), token)
                  .object()
                  .value(u"id"_s)
                  .toString();
        return backend->post(u"/auth/v1/factors/"_s + factorId + u"/verify",
            QJsonObject {{u"challenge_id"_s, challengeId}, {u"code"_s, code}}, token);
    };
    const auto signIn = [&] { return passwordSession(*backend, user); };
    const qint64 step = currentTotpStep();
    // Both factors are enrolled while none is verified yet, when the first level is still enough.
    // The spare stays unverified as the target for the attempts below.
    const BackendReply owners = enrol(user.accessToken);
    const BackendReply spare = enrol(user.accessToken);
    ASSERT_EQ(owners.status, 200);
    ASSERT_EQ(spare.status, 200);
    const QString ownersId = owners.object().value(u"id"_s).toString();
    const QString spareId = spare.object().value(u"id"_s).toString();
    const QByteArray ownersSecret = *totp::fromBase32(owners.object()[u"totp"_s][u"secret"_s].toString());
    const QByteArray spareSecret = *totp::fromBase32(spare.object()[u"totp"_s][u"secret"_s].toString());
    ASSERT_EQ(verify(ownersId, totp::code(ownersSecret, step), user.accessToken).status, 200);

    // A new session, since verifying the factor has raised the first one. This one knows only the
    // password and is at aal1.
    const QString passwordOnly = signIn();
    const auto refused = [](const BackendReply &reply) {
        return reply.status == 403 && reply.object().value(u"error_code"_s) == u"insufficient_aal"_s;
    };
    EXPECT_TRUE(refused(enrol(passwordOnly)));
    // The code is correct, so only the level can be the reason. If this passed, a second factor
    // confirmed by password alone would lift the session.
    EXPECT_TRUE(refused(verify(spareId, totp::code(spareSecret, step), passwordOnly)));
    EXPECT_TRUE(refused(backend->del(u"/auth/v1/factors/"_s + spareId, passwordOnly)));
    EXPECT_TRUE(refused(backend->del(u"/auth/v1/factors/"_s + ownersId, passwordOnly)));
    const QJsonArray factors = backend->get(u"/auth/v1/user"_s, passwordOnly).object().value(u"factors"_s).toArray();
    // Still the two from the start: the refused enrolment added none and the refused removals took
    // none away.
    EXPECT_EQ(factors.size(), 2);

    // The owner's own factor still lifts the session, and then every change is allowed.
    const BackendReply stepUp = verify(ownersId, totp::code(ownersSecret, step + 1), passwordOnly);
    ASSERT_EQ(stepUp.status, 200) << stepUp.body.constData();
    const QString secondLevel = stepUp.object().value(u"access_token"_s).toString();
    EXPECT_EQ(backend->del(u"/auth/v1/factors/"_s + spareId, secondLevel).status, 200);
    EXPECT_EQ(enrol(secondLevel).status, 200);
}

TEST_F(Auth, PlainCodeChallengesAreRefused)
{
    const QString verifier = crypto::randomToken(48);
    // With the "plain" method the challenge is the verifier itself, so the request already reveals
    // what the exchange is meant to prove.
    const BackendReply plain = backend->post(u"/auth/v1/signup?redirect_to="_s + callback,
        QJsonObject {{u"email"_s, uniqueEmail()}, {u"password"_s, u"long enough"_s}, {u"code_challenge"_s, verifier},
            {u"code_challenge_method"_s, u"plain"_s}});
    EXPECT_EQ(plain.status, 400);
    EXPECT_EQ(plain.object().value(u"error_code"_s), u"validation_failed"_s);
    // Refused alike for known and unknown addresses, so the refusal reveals no account.
    const BackendUser user = backend->createUser();
    for (const QString &email : {user.email, uniqueEmail()}) {
        const BackendReply recovery = backend->post(u"/auth/v1/recover?redirect_to="_s + callback,
            QJsonObject {
                {u"email"_s, email}, {u"code_challenge"_s, verifier}, {u"code_challenge_method"_s, u"plain"_s}});
        EXPECT_EQ(recovery.status, 400);
        EXPECT_EQ(recovery.object().value(u"error_code"_s), u"validation_failed"_s);
    }
}

TEST_F(Auth, MetadataStaysSmallEnoughForEveryToken)
{
    const BackendUser user = backend->createUser();
    // At 20000 characters this goes beyond what both the update and the sign-up accept as
    // metadata.
    const QString big(20000, u'x');
    const BackendReply update = backend->send({"PUT", u"/auth/v1/user"_s,
        QJsonDocument(QJsonObject {{u"data"_s, QJsonObject {{u"display_name"_s, big}}}}).toJson(),
        {{"Content-Type", "application/json"}}, user.accessToken});
    EXPECT_EQ(update.status, 422);
    EXPECT_EQ(update.object().value(u"error_code"_s), u"validation_failed"_s);
    const BackendReply signUp = backend->post(u"/auth/v1/signup"_s,
        QJsonObject {{u"email"_s, uniqueEmail()}, {u"password"_s, u"long enough"_s},
            {u"data"_s, QJsonObject {{u"note"_s, big}}}});
    EXPECT_EQ(signUp.status, 422);
    // The user keeps a session that works, refreshed tokens included.
    const BackendReply refreshed = backend->post(
        u"/auth/v1/token?grant_type=refresh_token"_s, QJsonObject {{u"refresh_token"_s, user.refreshToken}});
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(backend->get(u"/auth/v1/user"_s, refreshed.object().value(u"access_token"_s).toString()).status, 200);
}

TEST(AuthLimits, SignUpsPerClientAddressAreLimited)
{
    LocalBackend server(QJsonObject {{u"auth.signups_per_ip_per_hour"_s, 3}, {u"auth.autoconfirm"_s, true}});
    ASSERT_TRUE(server.start());
    // The addresses many0 to many2 use up the allowance of 3. The fourth sign-up fails although
    // its own address is new, because the count is kept per client.
    for (int i = 0; i < 3; ++i) {
        const BackendReply reply = server.post(u"/auth/v1/signup"_s,
            QJsonObject {{u"email"_s, u"many%1@example.com"_s.arg(i)}, {u"password"_s, u"long enough"_s}});
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
    }
    const BackendReply limited = server.post(
        u"/auth/v1/signup"_s, QJsonObject {{u"email"_s, u"one-more@example.com"_s}, {u"password"_s, u"long enough"_s}});
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.object().value(u"error_code"_s), u"over_request_rate_limit"_s);
    // No guest has signed up on this server yet, so the refusal shows that ordinary sign-ups count
    // against guests too. Only the reason is worded differently.
    const BackendReply guest = server.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}});
    EXPECT_EQ(guest.status, 429);
    EXPECT_TRUE(guest.object().value(u"msg"_s).toString().contains(u"guest_signup_limit"_s));
    // An hour later the address may sign up again.
    server.setClockOffset(3601);
    EXPECT_EQ(server.post(u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, QJsonObject()}}).status, 200);
}

TEST(AuthLimits, RefreshRecoveryResendAndLinksArePerClientLimited)
{
    // Three requests in five minutes keeps the loops short. Alice is created before the budgets
    // are used up, and her refresh token is needed at the end.
    LocalBackend server(QJsonObject {{u"auth.requests_per_ip_per_5min"_s, 3}});
    ASSERT_TRUE(server.start());
    const BackendUser alice = server.createUser(u"alice@example.com"_s);
    struct Endpoint {
        const char *name;
        // Receives the number of the attempt, so that an endpoint can send a different address
        // each time and no limit per address gets in the way.
        std::function<BackendReply(int)> call;
    };
    const QList<Endpoint> endpoints {
        // Refreshes and code exchanges are one endpoint with one budget.
        {"token",
            [&](int i) {
                // Attempts 0 and 2 are refreshes, 1 and 3 are code exchanges. The fourth request
                // is refused after only one earlier exchange, which shows that the two kinds are
                // counted together.
                if (i % 2 == 0)
                    return server.post(u"/auth/v1/token?grant_type=refresh_token"_s,
                        QJsonObject {{u"refresh_token"_s, u"guessed-token"_s}});
                return server.post(u"/auth/v1/token?grant_type=pkce"_s,
                    QJsonObject {{u"auth_code"_s, u"guessed"_s}, {u"code_verifier"_s, u"x"_s}});
            }},
        {"recovery",
            [&](int i) {
                return server.post(u"/auth/v1/recover"_s, QJsonObject {{u"email"_s, u"who%1@example.com"_s.arg(i)}});
            }},
        {"resend",
            [&](int i) {
                return server.post(u"/auth/v1/resend"_s,
                    QJsonObject {{u"type"_s, u"signup"_s}, {u"email"_s, u"again%1@example.com"_s.arg(i)}});
            }},
        {"mail link", [&](int) { return server.get(u"/auth/v1/verify?token=guessed&type=signup"_s); }},
    };
    for (const Endpoint &endpoint : endpoints) {
        SCOPED_TRACE(endpoint.name);
        // These guessed requests may fail for other reasons, just not with 429. As the server
        // stays the same across endpoints, this also shows that each endpoint has its own budget.
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(endpoint.call(i).status, 429) << i;
        const BackendReply limited = endpoint.call(3);
        EXPECT_EQ(limited.status, 429);
        EXPECT_EQ(limited.object().value(u"error_code"_s), u"over_request_rate_limit"_s);
    }
    // Alice's own refresh from the same address waits as well, until the window has passed.
    QString token = alice.refreshToken;
    EXPECT_EQ(
        server.post(u"/auth/v1/token?grant_type=refresh_token"_s, QJsonObject {{u"refresh_token"_s, token}}).status,
        429);
    // One second past the five minutes. The token that was just refused with 429 now works, so the
    // refusal did not spend it.
    server.setClockOffset(301);
    EXPECT_EQ(
        server.post(u"/auth/v1/token?grant_type=refresh_token"_s, QJsonObject {{u"refresh_token"_s, token}}).status,
        200);
    EXPECT_EQ(server.post(u"/auth/v1/recover"_s, QJsonObject {{u"email"_s, alice.email}}).status, 200);
}

// With the real hash cost, an unknown address must not answer at once while a known one
// takes the time of a password check.
TEST(AuthLimits, UnknownAddressesTakeAsLongAsWrongPasswords)
{
    LocalBackend server(QJsonObject {{u"auth.password_hash_cost"_s, u"interactive"_s}});
    ASSERT_TRUE(server.start());
    const BackendUser user = server.createUser();
    // Times three wrong sign-ins and returns the middle one, so that a single slow request does
    // not decide the result.
    const auto median = [&](const QString &email) {
        QList<qint64> times;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            const BackendReply reply = server.post(u"/auth/v1/token?grant_type=password"_s,
                QJsonObject {{u"email"_s, email}, {u"password"_s, u"not the password"_s}});
            times.append(timer.nsecsElapsed());
            EXPECT_EQ(reply.object().value(u"error_code"_s), u"invalid_credentials"_s);
        }
        std::sort(times.begin(), times.end());
        // The middle of three sorted values.
        return times.at(1);
    };
    const qint64 known = median(user.email);
    const qint64 unknown = median(u"nobody-here@example.com"_s);
    // Leaves wide room for noise: if a known address takes 90 ms, an unknown one must take more
    // than 30 ms. Only too fast an answer fails; a slower one passes.
    EXPECT_GT(unknown * 3, known) << "unknown " << unknown << " ns, known " << known << " ns";
}

} // namespace
