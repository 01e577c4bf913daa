#pragma once

#include <QJsonObject>

namespace kirt {

struct Workspace;

// Lays one user's own work hours, time-rail hours and work days (a row of
// "workspace_user_settings") over a workspace. A value the row lacks, or cannot give, leaves
// the workspace's own; the hours are taken as they come, neither clamped nor ordered.
Workspace workspaceWithUserSettings(const Workspace &workspace, const QJsonObject &settingsRow);

} // namespace kirt
