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

// Deletes every guest created seven days ago or earlier on the server's clock, each with all
// their data, in a transaction of its own. Answers how many went. Runs at start and hourly.
int deleteExpiredGuests(BackendContext &ctx);

} // namespace kirt::backend
