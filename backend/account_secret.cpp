#include "account_secret.h"

#include "backend_context.h"
#include "crypto.h"
#include "database.h"
#include "server_config.h"

using namespace Qt::StringLiterals;

namespace kirt::backend {

std::optional<QString> unsealAccountSecret(BackendContext &ctx, const QString &kind, const QString &accountId)
{
    const std::optional<Database::Row> row = ctx.db().selectOne(
        u"SELECT ciphertext, nonce FROM account_secrets WHERE kind = ? AND account_id = ?"_s, {kind, accountId});
    if (!row)
        return std::nullopt;
    const crypto::Sealed sealed {row->at(0).toByteArray(), row->at(1).toByteArray()};
    const std::optional<QByteArray> plain = crypto::open(ctx.config().encryptionKey(), sealed, accountId.toUtf8());
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

} // namespace kirt::backend
