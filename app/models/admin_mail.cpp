/*
 * Reads one logged mail from JSON and sorts its recipients into sent and failed account ids.
 */
#include "models/admin_mail.h"

#include "models/admin_values.h"

#include <QJsonArray>

namespace kirt {

AdminMail AdminMail::fromJson(const QJsonObject &json)
{
    using namespace adminvalue;
    AdminMail m;
    m.id = text(json, QStringLiteral("id"));
    m.subject = text(json, QStringLiteral("subject"));
    m.body = text(json, QStringLiteral("body"));
    m.createdAt = printedDate(json, QStringLiteral("created_at"));
    for (const QJsonValue &entry : json.value(QStringLiteral("recipients")).toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject recipient = entry.toObject();
        const QString userId = text(recipient, QStringLiteral("user_id"));
        if (userId.isEmpty())
            continue;
        // Only the exact text "sent" counts as sent; a missing status or one such as "bounced"
        // puts the id among the failed.
        QStringList &target = recipient.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("sent"))
            ? m.sentUserIds
            : m.failedUserIds;
        // Only the chosen list is checked, so an id repeated with the same outcome keeps its first
        // position.
        if (!target.contains(userId))
            target.append(userId);
    }
    return m;
}

} // namespace kirt
