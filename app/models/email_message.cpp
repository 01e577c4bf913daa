/*
 * Reads an inbox row into an EmailMessage, writes it back and makes changed copies. Attachments
 * and links are delegated to their own types, and their optional lists keep "not loaded" apart
 * from "loaded but empty" through reading, writing and copying.
 */
#include "models/email_message.h"

#include "models/row_codec.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QJsonArray>

namespace kirt {

namespace {

// An empty list gives an empty array, so the key is still written for a message loaded without
// extras.
template<typename T> QJsonArray listToJson(const QList<T> &items)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(item.toJson());
    return out;
}

} // namespace

EmailMessage EmailMessage::fromJson(const QJsonObject &row)
{
    const auto textOr
        = [&row](const QString &key, const QString &fallback) { return row::text(row, key).value_or(fallback); };
    EmailMessage m;
    // The one value without a fallback: a row lacking it throws before anything else is read.
    m.id = row::requiredText(row, QStringLiteral("id"));
    m.accountId = textOr(QStringLiteral("account_id"), QString());
    m.accountName = textOr(QStringLiteral("account_name"), QStringLiteral("Inbox"));
    m.accountColor = textOr(QStringLiteral("account_color"), QStringLiteral("#38BDF8"));
    m.senderName = textOr(QStringLiteral("sender_name"), QStringLiteral("Unbekannt"));
    m.senderEmail = textOr(QStringLiteral("sender_email"), QString());
    m.recipient = textOr(QStringLiteral("recipient"), QString());
    m.subject = textOr(QStringLiteral("subject"), QStringLiteral("(Kein Betreff)"));
    m.snippet = textOr(QStringLiteral("snippet"), QString());
    m.bodyText = row::text(row, QStringLiteral("body_text"));
    const auto received = row::textDateAsParsed(row, QStringLiteral("received_at"));
    // Two reads of a row without a usable time can give messages that do not compare equal, as
    // each takes the clock's time.
    m.receivedAt = received ? *received : clockNow();
    m.isStarred = row::boolean(row, QStringLiteral("is_starred")).value_or(false);
    m.hasAttachments = row::boolean(row, QStringLiteral("has_attachments")).value_or(false);
    m.relatedNodeId = row::text(row, QStringLiteral("related_node_id"));
    // A missing key or a null gives none here. An attachment with a mistyped "size" throws and
    // fails the whole message, not just that entry.
    m.attachments = EmailAttachment::listFromJson(row.value(QStringLiteral("attachments")));
    m.links = EmailLink::listFromJson(row.value(QStringLiteral("links")));
    return m;
}

QJsonObject EmailMessage::toJson() const
{
    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("account_id"), accountId);
    row.insert(QStringLiteral("account_name"), accountName);
    row.insert(QStringLiteral("account_color"), accountColor);
    row.insert(QStringLiteral("sender_name"), senderName);
    row.insert(QStringLiteral("sender_email"), senderEmail);
    row.insert(QStringLiteral("recipient"), recipient);
    row.insert(QStringLiteral("subject"), subject);
    row.insert(QStringLiteral("snippet"), snippet);
    if (bodyText)
        row.insert(QStringLiteral("body_text"), *bodyText);
    row.insert(QStringLiteral("received_at"), formatUtcIso(receivedAt));
    row.insert(QStringLiteral("is_starred"), isStarred);
    row.insert(QStringLiteral("has_attachments"), hasAttachments);
    // With no related node the key is left out, not written as null; the same holds for the body
    // and both lists.
    if (relatedNodeId)
        row.insert(QStringLiteral("related_node_id"), *relatedNodeId);
    if (attachments)
        row.insert(QStringLiteral("attachments"), listToJson(*attachments));
    if (links)
        row.insert(QStringLiteral("links"), listToJson(*links));
    return row;
}

// An unset change keeps the old value. Only relatedNodeId can go back to none, through its flag; a
// list can be replaced by an empty one but not returned to "not loaded".
EmailMessage EmailMessage::copyWith(const EmailMessageChanges &c) const
{
    EmailMessage m = *this;
    m.accountName = c.accountName.value_or(accountName);
    m.accountColor = c.accountColor.value_or(accountColor);
    m.isStarred = c.isStarred.value_or(isStarred);
    // The flag is tested first: with "n1" stored, the flag set and "n2" given, the result is none.
    // With neither, "n1" stays.
    if (c.unsetRelatedNodeId)
        m.relatedNodeId.reset();
    else if (c.relatedNodeId)
        m.relatedNodeId = c.relatedNodeId;
    if (c.attachments)
        m.attachments = c.attachments;
    if (c.links)
        m.links = c.links;
    return m;
}

} // namespace kirt
