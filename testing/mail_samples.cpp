/*
 * Builds complete mail messages as bytes. The helpers produce body parts that start with their own
 * Content-Type header and end with a line break, so compose() can put the same part directly below
 * the message head or nest it in a multipart.
 */
#include "testing/mail_samples.h"

#include <QLocale>

namespace kirt::testing::mail {

namespace {

QByteArray quotedPrintable(const QByteArray &utf8)
{
    QByteArray out;
    int lineLength = 0;
    auto put = [&](const QByteArray &piece) {
        // Stopping at 75 leaves column 76 for the "=" of a soft break. Escapes arrive as one piece
        // and are never split: at length 73, "=C3" would reach 76, so it moves to the next line.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += int(piece.size());
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            out += "\r\n";
            lineLength = 0;
        } else if (c == '\r') {
            continue;
        } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ') {
            put(QByteArray(1, char(c)));
        } else {
            put("=" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
        }
    }
    return out;
}

QByteArray crlf(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Existing CRLF pairs are reduced first; otherwise their LF would be expanded again into CR CR
    // LF.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

QByteArray textPart(const QByteArray &subtype, const QString &text, bool qp)
{
    QByteArray part = "Content-Type: text/" + subtype + "; charset=UTF-8\r\n";
    if (qp)
        part += "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(text.toUtf8());
    else
        part += "Content-Transfer-Encoding: 8bit\r\n\r\n" + crlf(text);
    return part + "\r\n";
}

QByteArray base64Lines(const QByteArray &content)
{
    const QByteArray encoded = content.toBase64();
    QByteArray out;
    // Two extra bytes per full line and two for a partial last one: 100 bytes encode to 136
    // characters, and 136 + 2 + 2 = 140 fits both lines.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

// Each part must end with CRLF, since a delimiter counts only at the start of a line. Nested
// multiparts need different boundaries.
QByteArray multipart(const QByteArray &subtype, const QByteArray &boundary, const QList<QByteArray> &parts)
{
    QByteArray out = "Content-Type: multipart/" + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
    for (const QByteArray &part : parts)
        out += "--" + boundary + "\r\n" + part;
    return out + "--" + boundary + "--\r\n";
}

} // namespace

QByteArray compose(const Sample &sample)
{
    // The C locale keeps day and month names English, and toUTC() makes the fixed +0000 true.
    // Samples with equal subject and second share a Message-ID.
    QByteArray head = "From: " + sample.from + "\r\nTo: " + sample.to + "\r\nSubject: " + sample.subject
        + "\r\nDate: " + QLocale::c().toString(sample.date.toUTC(), u"ddd, dd MMM yyyy HH:mm:ss").toLatin1()
        + " +0000\r\nMessage-ID: <" + QByteArray::number(qHash(sample.subject) ^ sample.date.toSecsSinceEpoch())
        + "@example.org>\r\nMIME-Version: 1.0\r\n";

    QList<QByteArray> texts;
    // A sample without any text still gets an empty plain part, so texts is never empty below.
    if (!sample.plain.isEmpty() || sample.html.isEmpty())
        texts.append(textPart("plain", sample.plain, sample.quotedPrintable));
    if (!sample.html.isEmpty())
        texts.append(textPart("html", sample.html, sample.quotedPrintable));
    QByteArray body = texts.size() == 1 ? texts.first() : multipart("alternative", "alt-boundary-1", texts);

    if (!sample.attachments.isEmpty()) {
        QList<QByteArray> parts {body};
        for (const Attachment &attachment : sample.attachments) {
            const QByteArray name = attachment.name.toUtf8();
            parts.append("Content-Type: " + attachment.mime + "; name=\"" + name
                + "\"\r\nContent-Disposition: attachment; filename=\"" + name
                + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(attachment.content));
        }
        body = multipart("mixed", "mixed-boundary-1", parts);
    }
    return head + body;
}

QByteArray binaryContent(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        // The unsigned state wraps at 32 bits, so equal seeds repeat the same bytes. The top byte
        // is used because the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

} // namespace kirt::testing::mail
