/*
 * Builds a token record from one JSON row, turning absent texts into empty strings and a missing
 * or unreadable creation time into the epoch, while the last use and the workspace may stay none.
 */
#include "models/inbound_token.h"

#include "models/row_codec.h"
#include "support/iso_date.h"

namespace kirt {

InboundToken InboundToken::fromJson(const QJsonObject &row)
{
    InboundToken token;
    token.id = row::text(row, QStringLiteral("id")).value_or(QString());
    token.label = row::text(row, QStringLiteral("label")).value_or(QString());
    token.createdAt = parseIsoDateTime(row::text(row, QStringLiteral("created_at")).value_or(QString()))
                          .value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    token.lastUsedAt = parseIsoDateTime(row::text(row, QStringLiteral("last_used_at")).value_or(QString()));
    token.workspaceId = row::text(row, QStringLiteral("workspace_id"));
    return token;
}

} // namespace kirt
