#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kirt::backend {

struct MailAttachmentInfo {
    QString id; // the IMAP part number: "2", "1.2"
    QString name;
    QString mime;
    qint64 size = 0; // decoded
};

struct MailLinkInfo {
    QString url;
    QString text;
};

// One mail read through GMime: header words decoded, transfer encodings and character sets
// undone. Part ids follow the IMAP numbering, so they name the same parts on the server.
// Reading costs time in proportion to the message: HTML is converted in one pass with a size
// cap, and a message of more than a few hundred parts is read for its headers alone.
class MimeMessage {
public:
    // None when the bytes are no message at all.
    static std::optional<MimeMessage> parse(const QByteArray &raw);
    ~MimeMessage();
    MimeMessage(MimeMessage &&) noexcept;
    MimeMessage &operator=(MimeMessage &&) noexcept;

    // Empty when the mail lacks the field.
    QString senderName() const;
    QString senderEmail() const;
    QString firstRecipient() const;
    QString subject() const;
    // The text/plain part, else the HTML part reduced to text, at most 100 000 characters.
    QString bodyText() const;
    // The first 200 characters of the text with white space collapsed.
    QString snippet() const;
    // The message had more parts than are read; only its headers were.
    bool truncated() const;

    // Parts with a file name or an "attachment" disposition.
    QList<MailAttachmentInfo> attachments() const;
    // http and https targets of the HTML's anchors with their text, else the bare addresses
    // of the text; first occurrence kept, at most 100.
    QList<MailLinkInfo> links() const;
    // The decoded content of one attachment part, none when there is no such part.
    std::optional<QByteArray> attachmentContent(const QString &id, MailAttachmentInfo *info = nullptr) const;

private:
    struct Data;
    explicit MimeMessage(std::unique_ptr<Data> data);
    std::unique_ptr<Data> _data;
};

} // namespace kirt::backend
