#pragma once

#include "testing/backend_fixture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

// What a user does outside the app during sign-in: follows the link of a mail from the local
// backend's outbox, and reads the current code off an authenticator.
namespace kirt::testing {

// The address an e-mail link redirects to (the deep link with the sign-in code).
inline QUrl redirectOf(const QUrl &link)
{
    QNetworkAccessManager network;
    QNetworkRequest request(link);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(10000))
        return {};
    return QUrl(QString::fromUtf8(reply->rawHeader("Location")));
}

// The newest sign-in link the backend mailed to address.
inline QUrl mailedLink(LocalBackend &backend, const QString &address)
{
    static const QRegularExpression link(QStringLiteral(R"(https?://[^\s"'<>]+/auth/v1/verify\?[^\s"'<>]+)"));
    const QJsonArray mails = backend.outbox();
    for (qsizetype i = mails.size() - 1; i >= 0; --i) {
        const QJsonObject mail = mails[i].toObject();
        if (mail.value(QStringLiteral("to")).toString().compare(address, Qt::CaseInsensitive) != 0)
            continue;
        const auto match = link.match(mail.value(QStringLiteral("body")).toString());
        if (match.hasMatch())
            return QUrl(match.captured().replace(QStringLiteral("&amp;"), QStringLiteral("&")));
    }
    return {};
}

// The current code of a TOTP secret (RFC 6238: HMAC-SHA-1, 30 s, 6 digits).
inline QString totpCode(const QString &base32Secret, qint64 epochSeconds)
{
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray key;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : base32Secret.toUpper()) {
        const qsizetype value = alphabet.indexOf(char(c.toLatin1()));
        if (value < 0)
            continue;
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            key.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    QByteArray counter(8, '\0');
    qint64 step = epochSeconds / 30;
    for (int i = 7; i >= 0; --i, step >>= 8)
        counter[i] = char(step & 0xff);
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    const int offset = mac[19] & 0x0f;
    const quint32 binary = (quint32(mac[offset] & 0x7f) << 24) | (quint32(quint8(mac[offset + 1])) << 16)
        | (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
    return QString::number(binary % 1000000).rightJustified(6, u'0');
}

} // namespace kirt::testing
