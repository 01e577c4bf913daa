#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kirt::backend::crypto {

// Must run once before any other call (initialises libsodium).
void initialize();

QByteArray randomBytes(int count);
// URL-safe base64 without padding, as tokens and JWT parts use it.
QString base64Url(const QByteArray &bytes);
std::optional<QByteArray> fromBase64Url(QStringView text);
// A random UUID (version 4) in its lower-case text form.
QString uuid();
// A random token of the given number of bytes, URL-safe base64.
QString randomToken(int bytes = 32);

QByteArray sha256(const QByteArray &data);
QString sha256Hex(const QByteArray &data);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
// Compares in time independent of where the texts differ.
bool equalConstantTime(const QByteArray &a, const QByteArray &b);

// Salted slow password hashes (argon2id). The cost is the libsodium "interactive" level;
// "minimal" is for test runs that create many users.
enum class HashCost { Interactive, Minimal };
QString hashPassword(const QString &password, HashCost cost);
bool verifyPassword(const QString &password, const QString &hash);

// Authenticated encryption of a stored secret under a 32-byte key, bound to its context
// (the associated data, such as an account id). The nonce is random per value.
struct Sealed {
    QByteArray ciphertext;
    QByteArray nonce;
};
Sealed seal(const QByteArray &key, const QByteArray &plaintext, const QByteArray &context);
std::optional<QByteArray> open(const QByteArray &key, const Sealed &sealed, const QByteArray &context);

} // namespace kirt::backend::crypto
