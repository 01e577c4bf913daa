/*
 * Reads attachment maps, alone or as a list, and writes them back. The list reader checks for an
 * id only after fromJson has run, so a "size" of the wrong kind throws out of the whole list, even
 * for an entry that would be dropped.
 */
#include "models/email_attachment.h"

#include "models/row_codec.h"

#include <QJsonArray>

namespace kirt {

EmailAttachment EmailAttachment::fromJson(const QJsonObject &map)
{
    EmailAttachment a;
    a.id = row::valueText(map.value(QStringLiteral("id")));
    a.name = row::valueText(map.value(QStringLiteral("name")));
    a.mime = row::valueText(map.value(QStringLiteral("mime")));
    a.size = row::numberToInteger(map, QStringLiteral("size")).value_or(0);
    return a;
}

std::optional<QList<EmailAttachment>> EmailAttachment::listFromJson(const QJsonValue &value)
{
    // None and an empty list differ: the second means a list came but held nothing usable.
    if (!value.isArray())
        return std::nullopt;
    QList<EmailAttachment> out;
    const QJsonArray items = value.toArray();
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            continue;
        EmailAttachment attachment = fromJson(item.toObject());
        if (!attachment.id.isEmpty())
            out.append(std::move(attachment));
    }
    return out;
}

QJsonObject EmailAttachment::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("mime"), mime},
        {QStringLiteral("size"), size},
    };
}

} // namespace kirt
