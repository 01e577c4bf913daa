#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kirt::testing::mail {

struct Attachment {
    QString name;
    QByteArray mime = "application/octet-stream";
    QByteArray content;
};

// One test message. Header texts go out as given, so a test can pass MIME encoded words
// ("=?UTF-8?Q?...?=") or plain ASCII. The body parts are encoded as real mail programs do:
// text quoted-printable when quotedPrintable is set (else 8-bit UTF-8), attachments base64.
struct Sample {
    QByteArray from = "Anna Alt <anna@example.org>";
    QByteArray to = "alice@example.org";
    QByteArray subject = "Hello";
    QDateTime date = QDateTime::fromSecsSinceEpoch(1767225600); // 2026-01-01
    QString plain;                                              // empty: no text/plain part
    QString html;                                               // empty: no text/html part
    bool quotedPrintable = false;
    QList<Attachment> attachments;
};

// The message in RFC 5322 form with CRLF line ends: a single part, multipart/alternative
// for text and HTML, and multipart/mixed around it when there are attachments.
QByteArray compose(const Sample &sample);

// Content of the given size that is no text (so base64 really is needed).
QByteArray binaryContent(qsizetype size, char seed = 7);

} // namespace kirt::testing::mail
