#pragma once

#include <QString>

namespace kirt::backend {

class BackendContext;

// "delete_user_account", "log_product_event" and "seed_guest_board".
void registerAccountRpcs(BackendContext &ctx);

// Deletes the user with everything that is theirs: the workspaces they alone belong to (with
// all their rows and files), their memberships elsewhere, every row that carries their id,
// their sign-in records and their avatar pictures (the files once the transaction committed).
void deleteUserAccount(BackendContext &ctx, const QString &userId);

} // namespace kirt::backend
