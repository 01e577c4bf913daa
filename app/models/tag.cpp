/*
 * Turns tag rows into values and back. Reading fills the gaps and rejects wrong types, while the
 * ordered form is built from the plain one.
 */
#include "models/tag.h"

#include "models/row_codec.h"
#include "support/ordered_json.h"

namespace kirt {

Tag Tag::fromJson(const QJsonObject &row)
{
    Tag tag;
    tag.id = row::requiredText(row, QStringLiteral("id"));
    tag.name = row::requiredText(row, QStringLiteral("name"));
    const QString icon = row::text(row, QStringLiteral("icon")).value_or(QString()).trimmed();
    // Without this test a blank icon would overwrite the member's default "hash".
    if (!icon.isEmpty())
        tag.icon = icon;
    return tag;
}

QJsonObject Tag::toJson() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("icon"), icon}};
}

OrderedJson Tag::toOrderedJson() const
{
    // QJsonObject sorts its keys by name, so the field order has to be given separately.
    static const QStringList keys = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("icon")};
    return OrderedJson::fromJson(toJson(), keys);
}

Tag Tag::copyWith(const TagChanges &changes) const
{
    Tag tag = *this;
    if (changes.name)
        tag.name = *changes.name;
    if (changes.icon)
        tag.icon = *changes.icon;
    return tag;
}

} // namespace kirt
