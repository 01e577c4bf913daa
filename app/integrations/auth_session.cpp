/*
 * Converts sign-in state between the backend's answers, its stored form and the structs used in
 * memory, and makes the PKCE values for flows started by e-mail. A session is built by fromAnswer
 * after a sign-in, written by toStored and read back by fromStored. The readers return nothing
 * when a required field is missing, so callers do not get a half-filled session or flow.
 */
#include "integrations/auth_session.h"

#include "support/iso_date.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The URL-safe alphabet without "=" padding, which both JWT parts and PKCE values use.
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

std::optional<QDateTime> readUtc(const QJsonValue &value)
{
    const auto parsed = value.isString() ? parseIsoDateTime(value.toString()) : std::nullopt;
    if (!parsed)
        return std::nullopt;
    return parsed->toUTC();
}

} // namespace

QString AuthSession::userId() const
{
    const QString id = user.value(u"id"_s).toString();
    // When the user object has no id, the token's "sub" claim takes its place.
    return id.isEmpty() ? accessTokenClaims().value(u"sub"_s).toString() : id;
}

QString AuthSession::email() const
{
    return user.value(u"email"_s).toString();
}

bool AuthSession::isAnonymous() const
{
    return user.value(u"is_anonymous"_s).toBool(false);
}

QJsonObject AuthSession::accessTokenClaims() const
{
    // A JWT is header, payload and signature joined by dots; the claims are the middle part. A
    // payload that is not a JSON object gives an empty object.
    const QList<QStringView> parts = QStringView(accessToken).split(u'.');
    if (parts.size() != 3)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(), base64url);
    if (!decoded)
        return {};
    return QJsonDocument::fromJson(*decoded).object();
}

std::optional<AuthSession> AuthSession::fromAnswer(const QJsonObject &answer, const QDateTime &receivedAt)
{
    const QString access = answer.value(u"access_token"_s).toString();
    const QString refresh = answer.value(u"refresh_token"_s).toString();
    if (access.isEmpty() || refresh.isEmpty())
        return std::nullopt;
    AuthSession session;
    // Set before the expiry is worked out, because the fallback to the "exp" claim reads it from
    // this token.
    session.accessToken = access;
    session.refreshToken = refresh;
    if (const QString type = answer.value(u"token_type"_s).toString(); !type.isEmpty())
        session.tokenType = type;
    // The lifetime counts from our own clock, so a device clock that is off does not make a
    // fresh token look expired; the absolute time is the fallback.
    const QJsonValue expiresIn = answer.value(u"expires_in"_s);
    const QJsonValue expiresAt = answer.value(u"expires_at"_s);
    // Received at 12:00 with a lifetime of 3600, the token expires at 13:00. Only JSON numbers
    // count: a lifetime sent as text falls through to "expires_at", then to the "exp" claim, and
    // at last to one hour from receipt.
    if (expiresIn.isDouble())
        session.expiresAt = receivedAt.toUTC().addSecs(expiresIn.toInteger());
    else if (expiresAt.isDouble())
        session.expiresAt = QDateTime::fromSecsSinceEpoch(expiresAt.toInteger(), Qt::UTC);
    else if (const qint64 exp = session.accessTokenClaims().value(u"exp"_s).toInteger(); exp > 0)
        session.expiresAt = QDateTime::fromSecsSinceEpoch(exp, Qt::UTC);
    else
        session.expiresAt = receivedAt.toUTC().addSecs(3600);
    session.user = answer.value(u"user"_s).toObject();
    return session;
}

// The expiry is written as ISO text, whereas an answer holds it as epoch seconds, so this form
// must be read back with fromStored and not with fromAnswer.
QJsonObject AuthSession::toStored() const
{
    return {
        {u"access_token"_s, accessToken},
        {u"refresh_token"_s, refreshToken},
        {u"token_type"_s, tokenType},
        {u"expires_at"_s, formatUtcIso(expiresAt)},
        {u"user"_s, user},
    };
}

std::optional<AuthSession> AuthSession::fromStored(const QJsonObject &stored)
{
    AuthSession session;
    session.accessToken = stored.value(u"access_token"_s).toString();
    session.refreshToken = stored.value(u"refresh_token"_s).toString();
    session.tokenType = stored.value(u"token_type"_s).toString(u"bearer"_s);
    const auto expiresAt = readUtc(stored.value(u"expires_at"_s));
    session.user = stored.value(u"user"_s).toObject();
    // Without a refresh token or a readable expiry the entry is dropped. The access token may be
    // empty here, unlike in fromAnswer.
    if (session.refreshToken.isEmpty() || !expiresAt)
        return std::nullopt;
    session.expiresAt = *expiresAt;
    return session;
}

QJsonObject AuthFlow::toJson() const
{
    return {
        {u"verifier"_s, verifier},
        {u"kind"_s, kind},
        {u"email"_s, email},
        {u"started_at"_s, formatUtcIso(startedAt)},
    };
}

std::optional<AuthFlow> AuthFlow::fromJson(const QJsonObject &json)
{
    AuthFlow flow;
    flow.verifier = json.value(u"verifier"_s).toString();
    flow.kind = json.value(u"kind"_s).toString();
    flow.email = json.value(u"email"_s).toString();
    const auto startedAt = readUtc(json.value(u"started_at"_s));
    // The verifier and the start time are required; the kind and the address may be empty.
    if (flow.verifier.isEmpty() || !startedAt)
        return std::nullopt;
    flow.startedAt = *startedAt;
    return flow;
}

QString makePkceVerifier()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 32 bytes are 8 words. A new size must stay a multiple of
    // 4, or the last bytes would remain uninitialised.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(base64url));
}

QString pkceChallenge(const QString &verifier)
{
    // The hash covers the verifier's text and not the 32 bytes behind it, as S256 requires. The
    // 32-byte digest gives 43 characters.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(base64url));
}

} // namespace kirt
