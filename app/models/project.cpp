/*
 * Converts a project between a JSON row and the Project struct through the shared row readers and
 * writers, and applies edits to a copy. The default colour is filled in only on reading, so a
 * Project built directly with no colour still writes null.
 */
#include "models/project.h"

#include "models/row_codec.h"
#include "support/ordered_json.h"

namespace kirt {

namespace {

// QJsonObject keeps its keys sorted by name, so the field order for export has to be given
// separately. The names must match those written by toJson.
const QStringList &rowKeys()
{
    static const QStringList keys = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("color"),
        QStringLiteral("icon"), QStringLiteral("description")};
    return keys;
}

} // namespace

Project Project::fromJson(const QJsonObject &row)
{
    Project project;
    project.id = row::requiredText(row, QStringLiteral("id"));
    project.name = row::requiredText(row, QStringLiteral("name"));
    project.color = row::text(row, QStringLiteral("color")).value_or(QStringLiteral("#0284C7"));
    project.icon = row::text(row, QStringLiteral("icon"));
    project.description = row::text(row, QStringLiteral("description"));
    return project;
}

QJsonObject Project::toJson() const
{
    using rowout::orNull;
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("color"), orNull(color)},
        {QStringLiteral("icon"), orNull(icon)},
        {QStringLiteral("description"), orNull(description)},
    };
}

OrderedJson Project::toOrderedJson() const
{
    return OrderedJson::fromJson(toJson(), rowKeys());
}

Project Project::copyWith(const ProjectChanges &changes) const
{
    Project project = *this;
    if (changes.name)
        project.name = *changes.name;
    if (changes.color)
        project.color = changes.color;
    // A none in changes means "keep the old value", so removing a description needs its own flag.
    if (changes.clearDescription)
        project.description.reset();
    else if (changes.description)
        project.description = changes.description;
    return project;
}

} // namespace kirt
