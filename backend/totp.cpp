/*
 * Computes time-based one-time codes and converts their secrets between bytes and base32 text.
 * Both converters collect bits in a small buffer and take them out in groups of five or eight;
 * code works on the decoded bytes, for a step number that the caller derives from the time.
 */
#include "totp.h"

#include <QMessageAuthenticationCode>

using namespace Qt::StringLiterals;

namespace kirt::backend::totp {

namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
}

QString base32(const QByteArray &bytes)
{
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            out.append(QLatin1Char(alphabet[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    // Left-over bits are filled with zeros on the right and no "=" is added: the byte 0xFF gives
    // "74".
    if (bits > 0)
        out.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 31]));
    return out;
}

std::optional<QByteArray> fromBase32(QStringView text)
{
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const char *found = std::strchr(alphabet, c.toUpper().toLatin1());
        // Padding ends the reading; fewer than eight bits left over are dropped.
        if (c == u'=')
            break;
        if (!found || c.unicode() == 0)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(found - alphabet);
        bits += 5;
        if (bits >= 8) {
            out.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

QString code(const QByteArray &secret, qint64 step)
{
    QByteArray counter(8, '\0');
    // The counter is hashed as eight bytes, highest first.
    for (int i = 7; i >= 0; --i) {
        counter[i] = char(step & 0xff);
        step >>= 8;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, secret, QCryptographicHash::Sha1);
    // The low four bits of the last byte choose where to read. At most 15, they leave room for
    // four bytes within the 20 of SHA-1.
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    const quint32 binary = (quint32(quint8(mac.at(offset)) & 0x7f) << 24) | (quint32(quint8(mac.at(offset + 1))) << 16)
        | (quint32(quint8(mac.at(offset + 2))) << 8) | quint32(quint8(mac.at(offset + 3)));
    return u"%1"_s.arg(binary % 1000000, 6, 10, QLatin1Char('0'));
}

} // namespace kirt::backend::totp
