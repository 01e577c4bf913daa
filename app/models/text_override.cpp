/*
 * Maps an operator's text override to and from its JSON row. Reading is lenient: each field goes
 * through its text form.
 */
#include "models/text_override.h"

#include "models/row_codec.h"

namespace kirt {

TextOverride TextOverride::fromJson(const QJsonObject &row)
{
    TextOverride o;
    o.key = row::valueText(row.value(QStringLiteral("key")));
    // The comparison is exact, so "EN", "en-GB" or a missing language all end up as "de".
    const bool english = row::valueText(row.value(QStringLiteral("lang"))) == u"en";
    o.lang = english ? QStringLiteral("en") : QStringLiteral("de");
    o.value = row::valueText(row.value(QStringLiteral("value")));
    o.baseValue = row::valueText(row.value(QStringLiteral("base_value")));
    return o;
}

QJsonObject TextOverride::toJson() const
{
    return {
        {QStringLiteral("key"), key},
        {QStringLiteral("lang"), lang},
        {QStringLiteral("value"), value},
        {QStringLiteral("base_value"), baseValue},
    };
}

} // namespace kirt
