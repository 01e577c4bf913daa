#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt::backend::jwt {

// Compact HS256 JSON web tokens: access tokens, the anonymous key and signed storage addresses.
QString sign(const QJsonObject &claims, const QByteArray &secret);

// The claims of a token whose header names HS256 and whose signature matches; none for a
// malformed token or a bad signature. Expiry is the caller's check (it owns the clock).
std::optional<QJsonObject> verify(QStringView token, const QByteArray &secret);

} // namespace kirt::backend::jwt
