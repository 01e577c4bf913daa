#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

class OrderedJson;
struct TagChanges;

// A label that nodes carry by id, shown with its icon.
struct Tag {
    QString id;
    QString name;
    // Never blank: a tag without an icon shows the hash sign.
    QString icon = QStringLiteral("hash");

    // Reads a row of "tags" (or a device copy). The icon is trimmed; a missing or blank one
    // reads as "hash". Throws RowTypeError when "id" or "name" is not text, or "icon" holds
    // something other than text.
    static Tag fromJson(const QJsonObject &row);
    // {"id", "name", "icon"}; callers add "workspace_id".
    QJsonObject toJson() const;
    // The same map with its keys in field order, for export files.
    OrderedJson toOrderedJson() const;
    Tag copyWith(const TagChanges &changes) const;

    friend bool operator==(const Tag &, const Tag &) = default;
};

// The values of Tag::copyWith; a value not given stays as it was.
struct TagChanges {
    std::optional<QString> name;
    std::optional<QString> icon;
};

} // namespace kirt
