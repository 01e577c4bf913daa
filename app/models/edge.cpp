/*
 * Converts one edge row to an Edge and back. toOrderedJson reuses toJson and passes its own key
 * list, so the two must name the same keys.
 */
#include "models/edge.h"

#include "models/row_codec.h"
#include "support/ordered_json.h"

namespace kirt {

Edge Edge::fromJson(const QJsonObject &row)
{
    Edge edge;
    edge.fromNode = row::requiredText(row, QStringLiteral("from_node"));
    edge.toNode = row::requiredText(row, QStringLiteral("to_node"));
    // A missing or null type becomes "blocks"; other text is kept unchecked.
    edge.type = row::text(row, QStringLiteral("type")).value_or(QStringLiteral("blocks"));
    return edge;
}

QJsonObject Edge::toJson() const
{
    return {
        {QStringLiteral("from_node"), fromNode}, {QStringLiteral("to_node"), toNode}, {QStringLiteral("type"), type}};
}

OrderedJson Edge::toOrderedJson() const
{
    static const QStringList keys = {QStringLiteral("from_node"), QStringLiteral("to_node"), QStringLiteral("type")};
    return OrderedJson::fromJson(toJson(), keys);
}

} // namespace kirt
