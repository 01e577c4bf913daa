#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kirt::backend::totp {

// Time-based one-time passwords: HMAC-SHA-1, six digits, 30-second steps.
constexpr qint64 stepSeconds = 30;

QString base32(const QByteArray &bytes);
std::optional<QByteArray> fromBase32(QStringView text);
QString code(const QByteArray &secret, qint64 step);

} // namespace kirt::backend::totp
