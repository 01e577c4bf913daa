/*
 * Wraps libsodium and Qt's hash classes in small functions on Qt types: random values, text
 * encodings, digests, password hashes and authenticated encryption. Random ids, tokens and nonces
 * all draw on randomBytes. initialize must succeed before the rest is used. Failures that depend
 * on input come back as false or an empty optional, while a library that does not start or a hash
 * that runs out of memory throws.
 */
#include "crypto.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <sodium.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt::backend::crypto {

// sodium_init gives 0 the first time and 1 when it has already run, so calling this again does no
// harm; only a negative result is a failure.
void initialize()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(count));
    return bytes;
}

// Uses "-" and "_" in place of "+" and "/" and leaves out the "=" padding, so the text can stand
// in a URL unescaped.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> fromBase64Url(QStringView text)
{
    // Checked before toLatin1, which would replace characters outside Latin-1. Padding is refused
    // as well, since base64Url writes none. Empty text passes and gives an empty array, not
    // nullopt.
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QString uuid()
{
    QByteArray bytes = randomBytes(16);
    // Marks a version 4 UUID: the high half of byte 6 becomes 4 and the top two bits of byte 8
    // become 10. For example, 0xb7 turns into 0x47 and 0xff into 0xbf. The other 122 bits stay
    // random.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

// The argument counts random bytes, not characters: 18 bytes give 24 characters.
QString randomToken(int bytes)
{
    return base64Url(randomBytes(bytes));
}

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(sha256(data).toHex());
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    // Qt takes the message first and the key second, the reverse of this function's own order.
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // sodium_memcmp compares one common length, so unequal sizes must be settled first. For equal
    // sizes, the time taken does not tell where the bytes differ.
    if (a.size() != b.size())
        return false;
    return sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The result holds the salt and the cost limits along with the hash, so verifyPassword needs no
// cost argument. The salt is new each time, so the same password gives a different string on every
// call.
QString hashPassword(const QString &password, HashCost cost)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool minimal = cost == HashCost::Minimal;
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
            minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
            minimal ? crypto_pwhash_MEMLIMIT_MIN * 8 : crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &password, const QString &hash)
{
    if (hash.isEmpty())
        return false;
    const QByteArray utf8 = password.toUtf8();
    const QByteArray stored = hash.toLatin1();
    // A stored text that is not a valid hash string also gives a nonzero result and so counts as a
    // mismatch.
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

// The key must be 32 bytes long, because the library reads that many from the pointer. The context
// is authenticated but not encrypted, and open needs the same one again.
Sealed seal(const QByteArray &key, const QByteArray &plaintext, const QByteArray &context)
{
    Sealed sealed;
    // A fresh nonce for each call lets one key seal many messages; repeating one under the same
    // key would break the encryption.
    sealed.nonce = randomBytes(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    // Leaves room for the 16-byte tag: 100 bytes of plaintext give 116 of ciphertext.
    sealed.ciphertext.resize(plaintext.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(sealed.ciphertext.data()), &length,
        reinterpret_cast<const unsigned char *>(plaintext.constData()), quint64(plaintext.size()),
        reinterpret_cast<const unsigned char *>(context.constData()), quint64(context.size()), nullptr,
        reinterpret_cast<const unsigned char *>(sealed.nonce.constData()),
        reinterpret_cast<const unsigned char *>(key.constData()));
    sealed.ciphertext.resize(qsizetype(length));
    return sealed;
}

std::optional<QByteArray> open(const QByteArray &key, const Sealed &sealed, const QByteArray &context)
{
    // The library reads nonce and key at fixed lengths, so their sizes are checked first. A
    // ciphertext of exactly 16 bytes is allowed: it is a sealed empty text.
    if (sealed.nonce.size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES
        || sealed.ciphertext.size() < crypto_aead_xchacha20poly1305_ietf_ABYTES
        || key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES)
        return std::nullopt;
    QByteArray plaintext(sealed.ciphertext.size(), Qt::Uninitialized);
    unsigned long long length = 0;
    // Fails alike for a wrong key, a changed nonce or ciphertext, and a different context; no
    // plaintext is handed out then.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plaintext.data()), &length,
            nullptr, reinterpret_cast<const unsigned char *>(sealed.ciphertext.constData()),
            quint64(sealed.ciphertext.size()), reinterpret_cast<const unsigned char *>(context.constData()),
            quint64(context.size()), reinterpret_cast<const unsigned char *>(sealed.nonce.constData()),
            reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        return std::nullopt;
    plaintext.resize(qsizetype(length));
    return plaintext;
}

} // namespace kirt::backend::crypto
