#include "account_secret.h"

#include "backend_context.h"
#include "crypto.h"
#include "database.h"
#include "server_config.h"

using namespace Qt::StringLiterals;

namespace kirt::backend {

std::optional<QString> unsealAccountSecret(
    BackendContext &ctx, const QString &kind, const QString &accountId, const QString &ownerId)
{
    QString table;
    if (kind == u"calendar")
        table = u"calendar_accounts"_s;
    else if (kind == u"email")
        table = u"email_accounts"_s;
    else
        return std::nullopt;
    // Only the secret the account row names, stored by the row's owner for this very id: a
    // secret left under an id that later went to someone else never answers for it.
    const std::optional<Database::Row> row = ctx.db().selectOne(
        u"SELECT s.ciphertext, s.nonce FROM account_secrets s JOIN %1 a ON a.password_secret_id = s.id "
        u"WHERE a.id = ? AND a.user_id = ? AND s.kind = ? AND s.account_id = a.id AND s.user_id = a.user_id"_s.arg(
            table),
        {accountId, ownerId, kind});
    if (!row || ownerId.isEmpty())
        return std::nullopt;
    const crypto::Sealed sealed {row->at(0).toByteArray(), row->at(1).toByteArray()};
    const std::optional<QByteArray> plain = crypto::open(ctx.config().encryptionKey(), sealed, accountId.toUtf8());
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

} // namespace kirt::backend
