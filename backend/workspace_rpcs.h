#pragma once

#include <QString>

namespace kirt::backend {

class BackendContext;

// "is_admin", "ensure_personal_workspace", "create_workspace" and "delete_workspace".
void registerWorkspaceRpcs(BackendContext &ctx);

// The caller's personal workspace (the oldest membership), created on first need.
QString ensurePersonalWorkspace(BackendContext &ctx, const QString &userId);

// Deletes the workspace with everything in it (rows, accounts homed there, stored files; the
// files once the transaction has committed). Rights are the caller's to check.
void deleteWorkspaceData(BackendContext &ctx, const QString &workspaceId);

} // namespace kirt::backend
