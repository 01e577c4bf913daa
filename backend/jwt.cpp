/*
 * Builds and checks compact tokens: header, claims and signature in base64url, joined by dots.
 * Signing and verifying both run the HMAC over the text before the last dot, so they need the same
 * secret. Verification decodes the claims last, after the header and the signature have passed.
 */
#include "jwt.h"

#include "crypto.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt::backend::jwt {

namespace {

QString encodePart(const QJsonObject &object)
{
    return crypto::base64Url(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> decodePart(QStringView part)
{
    const std::optional<QByteArray> bytes = crypto::fromBase64Url(part);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QString sign(const QJsonObject &claims, const QByteArray &secret)
{
    const QString signingInput
        = encodePart(QJsonObject {{u"alg"_s, u"HS256"_s}, {u"typ"_s, u"JWT"_s}}) + u'.' + encodePart(claims);
    return signingInput + u'.' + crypto::base64Url(crypto::hmacSha256(secret, signingInput.toLatin1()));
}

std::optional<QJsonObject> verify(QStringView token, const QByteArray &secret)
{
    // Refused before any search or hashing, so the work per call stays bounded.
    if (token.size() > 16384)
        return std::nullopt;
    const qsizetype first = token.indexOf(u'.');
    const qsizetype last = token.lastIndexOf(u'.');
    // Wants a non-empty header and two dots: "a.b.c" gives first 1 and last 3, "a.b" gives 1 for
    // both, and "a.b.c.d" leaves a dot in the middle part.
    if (first <= 0 || last <= first || token.sliced(first + 1, last - first - 1).contains(u'.'))
        return std::nullopt;
    const std::optional<QJsonObject> header = decodePart(token.first(first));
    // The algorithm is fixed: a token naming another (or "none") is refused outright.
    if (!header || header->value(u"alg"_s).toString() != u"HS256")
        return std::nullopt;
    const std::optional<QByteArray> signature = crypto::fromBase64Url(token.sliced(last + 1));
    if (!signature)
        return std::nullopt;
    const QByteArray expected = crypto::hmacSha256(secret, token.first(last).toLatin1());
    if (!crypto::equalConstantTime(expected, *signature))
        return std::nullopt;
    return decodePart(token.sliced(first + 1, last - first - 1));
}

} // namespace kirt::backend::jwt
