#pragma once

#include "models/email_attachment.h"
#include "models/email_link.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

struct EmailMessageChanges;

// One inbox row ("email_messages"), as the backend's mail function delivered it.
struct EmailMessage {
    QString id;
    QString accountId;
    QString accountName = QStringLiteral("Inbox");
    QString accountColor = QStringLiteral("#38BDF8");
    // The two fallbacks below are German in every interface language, as the mail function
    // stores them.
    QString senderName = QStringLiteral("Unbekannt");
    QString senderEmail;
    QString recipient;
    QString subject = QStringLiteral("(Kein Betreff)");
    QString snippet;
    std::optional<QString> bodyText;
    // As parsed: a text with a zone gives a UTC time, which the mail state turns local.
    QDateTime receivedAt;
    bool isStarred = false;
    bool hasAttachments = false;
    std::optional<QString> relatedNodeId;              // the task or note made from this mail
    std::optional<QList<EmailAttachment>> attachments; // once loaded
    std::optional<QList<EmailLink>> links;             // once loaded

    // Reads a row; a missing or unreadable receipt time is the moment of reading. Throws
    // RowTypeError on a missing id or a value of the wrong kind.
    static EmailMessage fromJson(const QJsonObject &row);
    // The row; the mail state adds the workspace.
    QJsonObject toJson() const;
    // Only the account's name and colour, the star, the related node and the extras change.
    EmailMessage copyWith(const EmailMessageChanges &changes) const;

    friend bool operator==(const EmailMessage &, const EmailMessage &) = default;
};

// The values of EmailMessage::copyWith; unsetRelatedNodeId wins over a relatedNodeId given in
// the same call.
struct EmailMessageChanges {
    std::optional<QString> accountName;
    std::optional<QString> accountColor;
    std::optional<bool> isStarred;
    std::optional<QString> relatedNodeId;
    bool unsetRelatedNodeId = false;
    std::optional<QList<EmailAttachment>> attachments;
    std::optional<QList<EmailLink>> links;
};

} // namespace kirt
