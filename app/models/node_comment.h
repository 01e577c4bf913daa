#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

class OrderedJson;
struct NodeCommentChanges;

// A comment on a node, with the author's name as it was when the comment was written.
struct NodeComment {
    QString id;
    QString workspaceId;
    QString nodeId;
    std::optional<QString> userId;
    std::optional<QString> authorName;
    QString content;
    QDateTime createdAt;
    QDateTime updatedAt;

    // Reads a row of "node_comments". Times are local; a missing or unreadable time reads as
    // the moment of reading. Throws RowTypeError when "id", "workspace_id" or "node_id" is not
    // text, or an optional field holds something other than text.
    static NodeComment fromJson(const QJsonObject &row);
    // The row to upsert; "user_id" and "author_name" only when set, times as UTC text.
    QJsonObject toJson() const;
    // The same row with its keys in write order, for export files.
    OrderedJson toOrderedJson() const;
    NodeComment copyWith(const NodeCommentChanges &changes) const;

    friend bool operator==(const NodeComment &, const NodeComment &) = default;
};

// The values of NodeComment::copyWith: an edit gives the new text and the time of the edit.
struct NodeCommentChanges {
    std::optional<QString> content;
    std::optional<QDateTime> updatedAt;
};

} // namespace kirt
