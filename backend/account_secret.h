#pragma once

#include <QString>

#include <optional>

namespace kirt::backend {

class BackendContext;

// The stored password of a calendar ("calendar") or mail ("email") account of ownerId, unsealed
// for the proxies alone; none when the account is not ownerId's, has no secret, or its secret
// was stored for another account or owner (it then does not open either: the account id is
// sealed in). Callers never log or answer the value.
std::optional<QString> unsealAccountSecret(
    BackendContext &ctx, const QString &kind, const QString &accountId, const QString &ownerId);

} // namespace kirt::backend
