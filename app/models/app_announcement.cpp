/*
 * Reads an announcement row, writes it back for saving and picks the text for the reader's
 * language. The three getters share one fallback rule, so title, body and link label are decided
 * separately: an announcement with only its title translated shows an English title above a German
 * body.
 */
#include "models/app_announcement.h"

#include "models/row_codec.h"
#include "support/iso_date.h"

namespace kirt {

namespace {

QString textForm(const QJsonObject &row, const QString &key)
{
    return row::valueText(row.value(key));
}

// Empty text is turned away before parsing, and so is a value that is not a string.
std::optional<QDateTime> localTimeFromText(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const auto parsed = parseIsoDateTime(value.toString());
    return parsed ? std::optional<QDateTime>(parsed->toLocalTime()) : std::nullopt;
}

// Trimming serves only the blank test; a twin of spaces alone counts as missing. The result refers
// to one of the two arguments, so both must outlive its use. The getters pass members and return a
// copy.
const QString &englishOr(const QString &german, const QString &english, bool isGerman)
{
    return isGerman || english.trimmed().isEmpty() ? german : english;
}

} // namespace

AppAnnouncement AppAnnouncement::fromJson(const QJsonObject &row)
{
    AppAnnouncement a;
    a.id = textForm(row, QStringLiteral("id"));
    a.title = textForm(row, QStringLiteral("title"));
    a.body = textForm(row, QStringLiteral("body"));
    a.titleEn = textForm(row, QStringLiteral("title_en"));
    a.bodyEn = textForm(row, QStringLiteral("body_en"));
    a.imageUrl = textForm(row, QStringLiteral("image_url"));
    a.linkUrl = textForm(row, QStringLiteral("link_url"));
    a.linkLabel = textForm(row, QStringLiteral("link_label"));
    a.linkLabelEn = textForm(row, QStringLiteral("link_label_en"));
    a.isActive = row.value(QStringLiteral("is_active")) == QJsonValue(true);
    a.publishedAt = localTimeFromText(row, QStringLiteral("published_at"));
    a.createdAt = localTimeFromText(row, QStringLiteral("created_at"));
    // A missing count becomes 0, but one of the wrong kind throws, unlike the other fields here.
    a.seenCount = row::numberToInteger(row, QStringLiteral("seen_count")).value_or(0);
    return a;
}

// All texts are sent even when empty, so clearing a field in the console reaches the backend. The
// republish flag belongs to this one save and is not kept in the announcement.
QJsonObject AppAnnouncement::toSaveJson(bool republish) const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), body},
        {QStringLiteral("title_en"), titleEn},
        {QStringLiteral("body_en"), bodyEn},
        {QStringLiteral("image_url"), imageUrl},
        {QStringLiteral("link_url"), linkUrl},
        {QStringLiteral("link_label"), linkLabel},
        {QStringLiteral("link_label_en"), linkLabelEn},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("republish"), republish},
    };
}

QString AppAnnouncement::titleFor(bool isGerman) const
{
    return englishOr(title, titleEn, isGerman);
}
QString AppAnnouncement::bodyFor(bool isGerman) const
{
    return englishOr(body, bodyEn, isGerman);
}
QString AppAnnouncement::linkLabelFor(bool isGerman) const
{
    return englishOr(linkLabel, linkLabelEn, isGerman);
}

} // namespace kirt
