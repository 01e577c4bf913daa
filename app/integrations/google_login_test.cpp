/*
 * Pins the sign-in helpers to fixed expected values, without network or browser. The first tests
 * cover what is sent: random texts, the PKCE challenge, the nonce hash, the state and the
 * authorisation address. A parameterised suite then feeds replies to both reply readers, and the
 * last tests follow failure reasons to their keys and displayed texts. The displayed texts are
 * compared word for word, so rewording those translations means changing them here too.
 */
#include "integrations/google_login.h"

#include "integrations/auth_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

TEST(GoogleLogin, RandomTextsUseOnlyTheUnreservedCharactersEvenly)
{
    // A fixed seed makes the drawn characters, and so the counts below, the same on each run.
    QRandomGenerator random(42);
    const QString verifier = googleLoginRandom(random, 64);
    EXPECT_EQ(verifier.size(), 64);
    QHash<QChar, int> counts;
    // 66 characters times 300 gives 19800 draws, about 300 for each character.
    const QString many = googleLoginRandom(random, 66 * 300);
    const QString all = verifier + many;
    for (QChar c : all) {
        // Prints the code number on failure, since a stray character might not be printable.
        ASSERT_TRUE(googleLoginAlphabet.contains(c)) << int(c.unicode());
        ++counts[c];
    }
    // Each character of the alphabet has to turn up at least once, the last ones included.
    EXPECT_EQ(counts.size(), 66);
    // With the high bytes drawn again every character is equally likely (300 expected each);
    // a plain byte modulo 66 would give the first 58 characters a third more.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        EXPECT_LT(it.value(), 420) << QString(it.key()).toStdString();
}

TEST(GoogleLogin, ChallengeNonceAndStateHaveTheirPublishedForms)
{
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
        u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    // The widely published SHA-256 test value for "abc"; it also fixes the lower-case hex form.
    EXPECT_EQ(nonceHash(u"abc"_s), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);

    // Holds nothing that JSON would escape, so it appears unchanged in the expected text below.
    const QString seed = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde~"_s;
    const QString state = googleLoginState(seed);
    EXPECT_FALSE(state.contains(u'='));
    const QByteArray json = QByteArray::fromBase64(state.toLatin1(), QByteArray::Base64UrlEncoding);
    // Compared as bytes, because parsing would hide the order of the keys and any added spaces.
    EXPECT_EQ(json, "{\"org\":null,\"r\":\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde~\"}");
    // A missing key would give an undefined value, for which isNull is false, so this proves that
    // "org" is there and null.
    EXPECT_TRUE(QJsonDocument::fromJson(json).object().value(u"org"_s).isNull());
}

TEST(GoogleLogin, TheAuthorizeAddressCarriesTheHashedNonce)
{
    // Client id and redirect address are passed explicitly, so the result does not depend on the
    // settings of the build.
    const QUrl url = googleLoginAuthorizeUrl(u"chal"_s, nonceHash(u"raw"_s), u"st+ate"_s, u"client-1"_s,
        QUrl(u"https://kirt.example/oauth/google/login/callback"_s));
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_EQ(url.host(), u"accounts.google.com"_s);
    EXPECT_EQ(url.path(), u"/o/oauth2/v2/auth"_s);
    const QUrlQuery query(url);
    QStringList keys;
    for (const auto &item : query.queryItems())
        keys.append(item.first);
    // Compares the whole list, so an added, dropped or moved parameter fails here.
    EXPECT_EQ(keys, (QStringList {u"client_id"_s, u"redirect_uri"_s, u"response_type"_s, u"scope"_s,
                        u"code_challenge"_s, u"code_challenge_method"_s, u"nonce"_s, u"state"_s, u"prompt"_s}));
    // FullyDecoded undoes the percent-encoding, so the values compare in the form they were passed
    // in, such as the scope with its spaces.
    EXPECT_EQ(query.queryItemValue(u"nonce"_s, QUrl::FullyDecoded), nonceHash(u"raw"_s));
    EXPECT_EQ(query.queryItemValue(u"state"_s, QUrl::FullyDecoded), u"st+ate"_s);
    EXPECT_EQ(query.queryItemValue(u"scope"_s, QUrl::FullyDecoded), u"openid email profile"_s);
    EXPECT_EQ(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded),
        u"https://kirt.example/oauth/google/login/callback"_s);
}

// One reply with what both readers must make of it; an empty reason stands for success.
struct ReplyCase {
    const char *json;
    const char *reason;
    const char *idToken; // "" for none
};

// Adds nothing to the base class; it gives the suite its name and parameter type.
class OAuthReplies : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(OAuthReplies, GiveTheReasonAndTheToken)
{
    const ReplyCase c = GetParam();
    // QJsonDocument parses only an array or an object at the top, so the reply is wrapped in an
    // array and taken out again. That lets the table hold bare values such as "ok" and null.
    const QJsonValue reply = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().first();
    EXPECT_EQ(oauthCompleteReason(reply), QString::fromUtf8(c.reason));
    // No token turns into an empty text here, to match the "" of the table.
    EXPECT_EQ(googleLoginIdToken(reply).value_or(QString()), QString::fromUtf8(c.idToken));
}

// The rows cover the order of the checks: "reason" wins over "error", "error" counts when "reason"
// is absent, an empty or numeric reason falls back to "request_failed", and so does a reply that
// is no object. The second row succeeds by its status and still yields no token.
INSTANTIATE_TEST_SUITE_P(GoogleLogin, OAuthReplies,
    ::testing::Values(ReplyCase {R"({"status":"ok","id_token":"tok"})", "", "tok"},
        ReplyCase {R"({"status":"ok","id_token":""})", "", ""},
        ReplyCase {R"({"status":"error","reason":"not_configured","error":"x"})", "not_configured", ""},
        ReplyCase {R"({"error":"invalid_grant"})", "invalid_grant", ""},
        ReplyCase {R"({"status":"error","reason":""})", "request_failed", ""},
        ReplyCase {R"({"status":"error","reason":7})", "request_failed", ""},
        ReplyCase {R"("ok")", "request_failed", ""}, ReplyCase {"null", "request_failed", ""}));

TEST(GoogleLogin, ReasonsMapToTheirTexts)
{
    // "anything" stands for any code without a case of its own.
    const QList<std::pair<QString, QString>> login {{u"access_denied"_s, u"auth_google_cancelled"_s},
        {u"state_mismatch"_s, u"auth_google_expired"_s}, {u"missing_code"_s, u"auth_google_expired"_s},
        {u"code_invalid"_s, u"auth_google_expired"_s}, {u"not_configured"_s, u"auth_google_unavailable"_s},
        {u"request_failed"_s, u"auth_error_offline"_s}, {u"anything"_s, u"auth_google_failed"_s}};
    for (const auto &[reason, key] : login)
        EXPECT_EQ(googleLoginErrorKey(reason), key) << reason.toStdString();

    // "not_configured" has its own key for the sign-in but falls to the generic one here and for
    // Microsoft 365.
    const QList<std::pair<QString, QString>> google {{u"access_denied"_s, u"google_connect_cancelled"_s},
        {u"calendar_scope_missing"_s, u"google_connect_scope_missing"_s},
        {u"admin_policy_enforced"_s, u"google_connect_admin_policy"_s},
        {u"invalid_state"_s, u"google_connect_session_expired"_s},
        {u"wrong_account"_s, u"oauth_connect_wrong_account"_s}, {u"not_configured"_s, u"google_connect_failed"_s}};
    for (const auto &[reason, key] : google)
        EXPECT_EQ(googleConnectErrorKey(reason), key) << reason.toStdString();

    const QList<std::pair<QString, QString>> m365 {
        {u"admin_consent_required"_s, u"app_state_administrator_needs_consent_app"_s},
        {u"invalid_state"_s, u"app_state_login_session_expired_try"_s},
        {u"wrong_account"_s, u"oauth_connect_wrong_account"_s}, {u"not_configured"_s, u"app_state_connection_failed"_s}};
    for (const auto &[reason, key] : m365)
        EXPECT_EQ(m365ConnectErrorKey(reason), key) << reason.toStdString();

    // Goes through the real translations: the code lands in the brackets, and an empty reason is
    // replaced by "Unknown error".
    EXPECT_EQ(m365ConnectErrorMessage(u"not_configured"_s, false), u"Connection failed (not_configured)."_s);
    EXPECT_EQ(m365ConnectErrorMessage(QString(), false), u"Connection failed (Unknown error)."_s);
}

// A reason is passed on from a link or a page: anything but a plain code stays off the screen.
TEST(ConnectFailureText, OnlyAShortCodeReachesTheGenericText)
{
    // Has no key of its own but passes as a plain code, so the generic text shows it unchanged.
    EXPECT_EQ(googleConnectErrorMessage(u"token_exchange_failed"_s, false),
        u"Connecting Google failed: token_exchange_failed"_s);
    // Spaces, "+" and "<" are outside the allowed characters, so nothing of the text is shown.
    EXPECT_EQ(googleConnectErrorMessage(u"Call +1 555 now <b>"_s, false), u"Connecting Google failed: Unknown error"_s);
    // Every character is allowed here; the length of 70, above the limit of 64, is what rejects
    // it. This is also the German case.
    EXPECT_EQ(googleConnectErrorMessage(QString(70, u'x'), true), u"Verbindung mit Google fehlgeschlagen: Unbekannter Fehler"_s);
    EXPECT_EQ(m365ConnectErrorMessage(u"visit evil.test"_s, false), u"Connection failed (Unknown error)."_s);
    // A reason with its own key shows that text alone, without the code.
    EXPECT_EQ(m365ConnectErrorMessage(u"invalid_state"_s, false), u"Sign-in expired. Try again."_s);
    EXPECT_EQ(connectFailureCode(u"missing_code"_s), u"missing_code"_s);
    // The hyphen rejects the whole reason; the valid letters around it are not kept.
    EXPECT_EQ(connectFailureCode(u"a-b"_s), QString());
}

} // namespace
} // namespace kirt
