/*
 * Produces the values a Google sign-in sends and interprets what comes back, in functions that
 * keep no sign-in state between calls. The random texts, the nonce hash and the state are made
 * first and then passed to googleLoginAuthorizeUrl. A reply is read by googleLoginIdToken for the
 * token and by oauthCompleteReason for the failure reason. That reason selects a translation key;
 * the connection texts pass it through connectFailureCode first, because they may also display it.
 */
#include "integrations/google_login.h"

#include "app_translations.h"
#include <QJsonArray>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

#ifndef KIRT_GOOGLE_CLIENT_ID
#define KIRT_GOOGLE_CLIENT_ID ""
#endif
#ifndef KIRT_GOOGLE_LOGIN_REDIRECT_URI
#define KIRT_GOOGLE_LOGIN_REDIRECT_URI "https://kirt.example/oauth/google/login/callback"
#endif

namespace kirt {

// Draws until enough bytes were accepted: byte 70 gives index 4, "E", while byte 200 is thrown
// away and drawn again. A generator with a fixed seed repeats its text, so unpredictability is up
// to the generator the caller passes.
QString googleLoginRandom(QRandomGenerator &random, int length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        const quint32 byte = random.generate() & 0xFFu;
        // 198 = 3 × 66: the bytes above would favour the first characters of the alphabet.
        if (byte >= 198)
            continue;
        text.append(googleLoginAlphabet.at(byte % 66));
    }
    return text;
}

QString b64urlNoPad(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString nonceHash(const QString &nonce)
{
    return QString::fromLatin1(QCryptographicHash::hash(nonce.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString googleLoginState(const QString &seed)
{
    // Written by hand so that "org" comes first, as the callback page reads it.
    const QByteArray seedJson = QJsonDocument(QJsonArray {seed}).toJson(QJsonDocument::Compact);
    // QJsonDocument holds only an array or an object at the top, so the seed is serialised as a
    // one-element array and mid cuts off the brackets: ["ab"] becomes "ab", with quotes and any
    // escapes kept.
    const QByteArray json = "{\"org\":null,\"r\":" + seedJson.mid(1, seedJson.size() - 2) + '}';
    return b64urlNoPad(json);
}

QString googleClientId()
{
    return QString::fromUtf8(KIRT_GOOGLE_CLIENT_ID);
}

QUrl googleLoginRedirectUri()
{
    return QUrl(QString::fromUtf8(KIRT_GOOGLE_LOGIN_REDIRECT_URI));
}

// Expects values that are already derived: the challenge rather than the verifier, and the hashed
// nonce rather than the raw one. The raw values must stay with the app.
QUrl googleLoginAuthorizeUrl(const QString &challenge, const QString &nonceHash, const QString &state,
    const QString &clientId, const QUrl &redirectUri)
{
    QUrl url(u"https://accounts.google.com/o/oauth2/v2/auth"_s);
    QUrlQuery query;
    const auto add = [&query](const QString &key, const QString &value) {
        // QUrlQuery leaves a "+" as it is, and many servers read that as a space. Encoding first
        // turns "st+ate" into "st%2Bate".
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
            QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(u"client_id"_s, clientId);
    add(u"redirect_uri"_s, redirectUri.toString(QUrl::FullyEncoded));
    add(u"response_type"_s, u"code"_s);
    add(u"scope"_s, u"openid email profile"_s);
    add(u"code_challenge"_s, challenge);
    add(u"code_challenge_method"_s, u"S256"_s);
    add(u"nonce"_s, nonceHash);
    add(u"state"_s, state);
    add(u"prompt"_s, u"select_account"_s);
    // The query is fully encoded by now; strict mode takes it without trying to correct it.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

std::optional<QString> googleLoginIdToken(const QJsonValue &reply)
{
    const QJsonObject object = reply.toObject();
    // toObject gives an empty object for any other kind of value, so reading it before this check
    // does no harm.
    if (!reply.isObject() || object.value(u"status"_s).toString() != u"ok")
        return std::nullopt;
    const QJsonValue token = object.value(u"id_token"_s);
    if (!token.isString() || token.toString().isEmpty())
        return std::nullopt;
    return token.toString();
}

// An empty result means only that the status was "ok". A reply with that status and an empty token
// gives no reason here and no token from googleLoginIdToken, so a sign-in needs both answers.
QString oauthCompleteReason(const QJsonValue &reply)
{
    if (!reply.isObject())
        return u"request_failed"_s;
    const QJsonObject object = reply.toObject();
    if (object.value(u"status"_s).toString() == u"ok")
        return QString();
    // The presence of "reason" decides, not its content: with an empty "reason" beside a filled
    // "error" the result is "request_failed".
    const QJsonValue reason = object.contains(u"reason"_s) ? object.value(u"reason"_s) : object.value(u"error"_s);
    if (reason.isString() && !reason.toString().isEmpty())
        return reason.toString();
    return u"request_failed"_s;
}

QString googleLoginErrorKey(const QString &reason)
{
    if (reason == u"access_denied")
        return u"auth_google_cancelled"_s;
    if (reason == u"code_invalid" || reason == u"invalid_state" || reason == u"state_mismatch"
        || reason == u"missing_code")
        return u"auth_google_expired"_s;
    if (reason == u"provider_disabled" || reason == u"not_configured")
        return u"auth_google_unavailable"_s;
    // Also the fallback of oauthCompleteReason, so a reply that could not be understood gets the
    // offline text.
    if (reason == u"request_failed")
        return u"auth_error_offline"_s;
    return u"auth_google_failed"_s;
}

QString googleConnectErrorKey(const QString &reason)
{
    if (reason == u"access_denied")
        return u"google_connect_cancelled"_s;
    if (reason == u"calendar_scope_missing")
        return u"google_connect_scope_missing"_s;
    if (reason == u"admin_policy_enforced")
        return u"google_connect_admin_policy"_s;
    if (reason == u"invalid_state")
        return u"google_connect_session_expired"_s;
    if (reason == u"wrong_account")
        return u"oauth_connect_wrong_account"_s;
    // Codes without a key of their own, "request_failed" among them, share this text, which names
    // the code.
    return u"google_connect_failed"_s;
}

QString m365ConnectErrorKey(const QString &reason)
{
    if (reason == u"admin_consent_required")
        return u"app_state_administrator_needs_consent_app"_s;
    if (reason == u"invalid_state")
        return u"app_state_login_session_expired_try"_s;
    if (reason == u"wrong_account")
        return u"oauth_connect_wrong_account"_s;
    return u"app_state_connection_failed"_s;
}

QString googleLoginErrorMessage(const QString &reason, bool isGerman)
{
    // The reason only selects the key and is not inserted into the text, so it needs no filter
    // here.
    return AppTranslations::t(googleLoginErrorKey(reason), isGerman);
}

QString connectFailureCode(const QString &reason)
{
    // Anchored to the whole text: without that, "a-b" would pass because of its "a".
    static const QRegularExpression code(QRegularExpression::anchoredPattern(u"[A-Za-z0-9_]{1,64}"_s));
    return code.match(reason).hasMatch() ? reason : QString();
}

QString googleConnectErrorMessage(const QString &reason, bool isGerman)
{
    // The reason comes from the link or the callback page: only a plain code is shown.
    const QString failure = connectFailureCode(reason);
    const QString shown = failure.isEmpty() ? AppTranslations::t(u"app_state_unknown_error"_s, isGerman) : failure;
    // The key is chosen from the filtered code as well, so a reason that is not a plain code ends
    // at the generic text.
    return AppTranslations::t(googleConnectErrorKey(failure), isGerman, {{u"reason"_s, shown}});
}

QString m365ConnectErrorMessage(const QString &reason, bool isGerman)
{
    const QString failure = connectFailureCode(reason);
    const QString detail = failure.isEmpty() ? AppTranslations::t(u"app_state_unknown_error"_s, isGerman) : failure;
    // This text takes its insert under the name "detail", where the Google one uses "reason".
    return AppTranslations::t(m365ConnectErrorKey(failure), isGerman, {{u"detail"_s, detail}});
}

} // namespace kirt
