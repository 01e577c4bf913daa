#pragma once

#include <QString>

#include <optional>

namespace kirt::backend {

class BackendContext;

// The stored password of a calendar ("calendar") or mail ("email") account, unsealed for the
// proxies alone; none when the account has no secret or it does not open (another key).
// Callers check the account's owner first and never log or answer the value.
std::optional<QString> unsealAccountSecret(BackendContext &ctx, const QString &kind, const QString &accountId);

} // namespace kirt::backend
