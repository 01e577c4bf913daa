/*
 * Turns a maintenance notice into a JSON row and back, and picks the title or message for a
 * reader's language. Reading takes the texts with their spacing and writing returns them
 * unchanged; blanks are trimmed only when a text is picked.
 */
#include "models/maintenance_notice.h"

#include "models/row_codec.h"

namespace kirt {

namespace {

QString textForm(const QJsonObject &row, const QString &key)
{
    return row::valueText(row.value(key));
}

// The title and the message are chosen separately, so an English title can stand above a German
// message. German " Wartung " with a blank English text gives "Wartung" to both readers.
QString trimmedChoice(const QString &german, const QString &english, bool isGerman)
{
    if (!isGerman) {
        const QString trimmed = english.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return german.trimmed();
}

} // namespace

MaintenanceNotice MaintenanceNotice::fromJson(const QJsonObject &row)
{
    MaintenanceNotice notice;
    // The comparison covers the JSON type as well: 1 and the text "true" leave the notice off.
    notice.enabled = row.value(QStringLiteral("enabled")) == QJsonValue(true);
    notice.title = textForm(row, QStringLiteral("title"));
    notice.message = textForm(row, QStringLiteral("message"));
    notice.titleEn = textForm(row, QStringLiteral("title_en"));
    notice.messageEn = textForm(row, QStringLiteral("message_en"));
    notice.imageUrl = textForm(row, QStringLiteral("image_url"));
    return notice;
}

QJsonObject MaintenanceNotice::toJson() const
{
    return {
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("title"), title},
        {QStringLiteral("message"), message},
        {QStringLiteral("title_en"), titleEn},
        {QStringLiteral("message_en"), messageEn},
        {QStringLiteral("image_url"), imageUrl},
    };
}

QString MaintenanceNotice::titleFor(bool isGerman) const
{
    return trimmedChoice(title, titleEn, isGerman);
}
QString MaintenanceNotice::messageFor(bool isGerman) const
{
    return trimmedChoice(message, messageEn, isGerman);
}

} // namespace kirt
