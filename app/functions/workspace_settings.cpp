/*
 * Turns a settings row into a set of optional changes and lets copyWith apply them, so a field
 * left empty here keeps the workspace's own value.
 */
#include "functions/workspace_settings.h"

#include "functions/date_utils.h"
#include "models/row_codec.h"
#include "models/workspace.h"

#include <cmath>

namespace kirt {

namespace {

// Any number, its fraction dropped; a text or a missing value gives none.
std::optional<qint64> hourOf(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double whole = std::trunc(value.toDouble());
    // Converting a double beyond the range of qint64 is undefined, so such numbers are refused
    // before the cast.
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15)
        return std::nullopt;
    return qint64(whole);
}

} // namespace

Workspace workspaceWithUserSettings(const Workspace &workspace, const QJsonObject &settingsRow)
{
    WorkspaceChanges changes;
    const QString daysKey = QStringLiteral("work_days");
    // textList is used only on a real array; for a missing value or a text such as "1,2" the days
    // stay unset.
    if (settingsRow.value(daysKey).isArray())
        changes.workDays = parseWorkDays(row::textList(settingsRow, daysKey));
    changes.workStartHour = hourOf(settingsRow, QStringLiteral("work_start_hour"));
    changes.workEndHour = hourOf(settingsRow, QStringLiteral("work_end_hour"));
    changes.railStartHour = hourOf(settingsRow, QStringLiteral("rail_start_hour"));
    changes.railEndHour = hourOf(settingsRow, QStringLiteral("rail_end_hour"));
    return workspace.copyWith(changes);
}

} // namespace kirt
