#pragma once

#include <QString>

namespace kirt::backend {

class BackendContext;

// "is_admin", "ensure_personal_workspace", "create_workspace" and "delete_workspace".
void registerWorkspaceRpcs(BackendContext &ctx);

// The caller's personal workspace (the oldest membership), created on first need.
QString ensurePersonalWorkspace(BackendContext &ctx, const QString &userId);

} // namespace kirt::backend
