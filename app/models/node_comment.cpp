/*
 * Converts a comment between its "node_comments" row and the struct, and makes edited copies.
 * fromJson reads through the shared row helpers and falls back to the clock for times.
 * toOrderedJson takes its values from toJson and adds only a key order.
 */
#include "models/node_comment.h"

#include "models/row_codec.h"
#include "support/clock.h"
#include "support/iso_date.h"
#include "support/ordered_json.h"

namespace kirt {

NodeComment NodeComment::fromJson(const QJsonObject &row)
{
    NodeComment comment;
    comment.id = row::requiredText(row, QStringLiteral("id"));
    comment.workspaceId = row::requiredText(row, QStringLiteral("workspace_id"));
    comment.nodeId = row::requiredText(row, QStringLiteral("node_id"));
    comment.userId = row::text(row, QStringLiteral("user_id"));
    comment.authorName = row::text(row, QStringLiteral("author_name"));
    // Missing or null content reads as an empty text, while content of another kind throws.
    comment.content = row::text(row, QStringLiteral("content")).value_or(QString());
    // One reading of the clock serves both stamps, so a row with neither gets two equal times.
    const QDateTime readAt = clockNow();
    comment.createdAt = row::date(row, QStringLiteral("created_at")).value_or(readAt);
    comment.updatedAt = row::date(row, QStringLiteral("updated_at")).value_or(readAt);
    return comment;
}

QJsonObject NodeComment::toJson() const
{
    QJsonObject out {
        {QStringLiteral("id"), id},
        {QStringLiteral("workspace_id"), workspaceId},
        {QStringLiteral("node_id"), nodeId},
        {QStringLiteral("content"), content},
        {QStringLiteral("created_at"), formatUtcIso(createdAt)},
        {QStringLiteral("updated_at"), formatUtcIso(updatedAt)},
    };
    if (userId)
        out.insert(QStringLiteral("user_id"), *userId);
    if (authorName)
        out.insert(QStringLiteral("author_name"), *authorName);
    return out;
}

OrderedJson NodeComment::toOrderedJson() const
{
    // Follows the order in which toJson adds its keys, the optional pair last; a key added there
    // needs its place here too.
    static const QStringList keys = {
        QStringLiteral("id"),
        QStringLiteral("workspace_id"),
        QStringLiteral("node_id"),
        QStringLiteral("content"),
        QStringLiteral("created_at"),
        QStringLiteral("updated_at"),
        QStringLiteral("user_id"),
        QStringLiteral("author_name"),
    };
    return OrderedJson::fromJson(toJson(), keys);
}

NodeComment NodeComment::copyWith(const NodeCommentChanges &changes) const
{
    NodeComment comment = *this;
    // An unset change keeps the present text, so blanking a comment takes an explicit empty text.
    comment.content = changes.content.value_or(content);
    comment.updatedAt = changes.updatedAt.value_or(updatedAt);
    return comment;
}

} // namespace kirt
