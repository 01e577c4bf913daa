#pragma once

#include <QString>

#include <optional>

namespace kirt::backend {

class BackendContext;
class Database;

// "set_account_secret", "apply_my_calendar_series_rules" and "create_task_from_event", and
// what goes with a deleted calendar or mail account (its secret, links, meetings and messages).
void registerCalendarMailRpcs(BackendContext &ctx);

// What goes with a calendar ("calendar") or mail ("email") account: its secret, its workspace
// links, and its meetings or cached messages. The account row itself is the caller's; secretId
// is the secret the row named ("password_secret_id"), empty for none.
void removeAccountData(Database &db, const QString &kind, const QString &accountId, const QString &secretId);

} // namespace kirt::backend
