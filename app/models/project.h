#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

class OrderedJson;
struct ProjectChanges;

// A project that groups nodes on the board, with its own colour.
struct Project {
    QString id;
    QString name;
    std::optional<QString> color;
    std::optional<QString> icon;
    std::optional<QString> description;

    // Reads a row of "projects" (or a device copy). A missing or null colour reads as the
    // default blue; an empty one stays empty. Throws RowTypeError when "id" or "name" is not
    // text, or an optional field holds something other than text.
    static Project fromJson(const QJsonObject &row);
    // The five fields, each as held (none is written as null); callers add "workspace_id".
    QJsonObject toJson() const;
    // The same map with its keys in field order, for export files.
    OrderedJson toOrderedJson() const;
    // A copy with the same id and icon.
    Project copyWith(const ProjectChanges &changes) const;

    friend bool operator==(const Project &, const Project &) = default;
};

// The values of Project::copyWith. The editors always pass name and colour. clearDescription
// wins over a description given in the same call.
struct ProjectChanges {
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<QString> description;
    bool clearDescription = false;
};

} // namespace kirt
