/*
 * Turns mailbox operations into REST queries on two tables, accounts and messages, and one remote
 * procedure call for the password. No method awaits anything itself: the client is looked up and
 * the query built during the call, and the resulting task goes straight to the caller. The methods
 * that take a list answer an empty one at once, without touching the client.
 */
#include "integrations/supabase_mail_store.h"

#include "integrations/backend_client.h"
#include "integrations/rest_query.h"
#include "integrations/store_answers.h"
#include "integrations/supabase_service.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

SupabaseMailStore::SupabaseMailStore(BackendClient *client) : _client(client)
{ }

BackendClient &SupabaseMailStore::client() const
{
    // Looked up on every call, since the QPointer turns null once the client is destroyed.
    return SupabaseService::requireClient(_client);
}

QCoro::Task<QJsonArray> SupabaseMailStore::loadOwnEmailAccounts(QString userId)
{
    // Oldest account first; the messages below pass false to get the reverse order.
    return client().from(u"email_accounts"_s).eq(u"user_id"_s, userId).order(u"created_at"_s).fetch();
}

QCoro::Task<QJsonObject> SupabaseMailStore::upsertEmailAccount(QJsonObject row)
{
    return client().from(u"email_accounts"_s).upsertSingle(row);
}

QCoro::Task<void> SupabaseMailStore::deleteEmailAccount(QString accountId)
{
    return client().from(u"email_accounts"_s).eq(u"id"_s, accountId).remove();
}

QCoro::Task<QString> SupabaseMailStore::setEmailSecret(QString accountId, QString password)
{
    return textOrEmpty(client().rpc(u"set_account_secret"_s, accountSecretParameters(u"email"_s, accountId, password)));
}

QCoro::Task<QJsonArray> SupabaseMailStore::loadEmailMessagesForAccounts(QStringList accountIds)
{
    if (accountIds.isEmpty())
        return readyRows({});
    return client().from(u"email_messages"_s).in(u"account_id"_s, accountIds).order(u"received_at"_s, false).fetch();
}

QCoro::Task<void> SupabaseMailStore::insertEmailMessages(QJsonArray rows)
{
    if (rows.isEmpty())
        return done();
    // Rows are matched by "id", and true skips those already stored instead of updating them.
    return discardRows(client().from(u"email_messages"_s).upsert(rows, UpsertOptions {u"id"_s, true}));
}

QCoro::Task<void> SupabaseMailStore::updateEmailMessage(QString messageId, QJsonObject changes)
{
    // The id filter confines the change to one message; without it the update would address every
    // row the user may write.
    return client().from(u"email_messages"_s).eq(u"id"_s, messageId).update(changes);
}

QCoro::Task<void> SupabaseMailStore::deleteEmailMessages(QStringList messageIds)
{
    if (messageIds.isEmpty())
        return done();
    return client().from(u"email_messages"_s).in(u"id"_s, messageIds).remove();
}

QCoro::Task<void> SupabaseMailStore::deleteEmailMessagesOfAccount(QString accountId)
{
    return client().from(u"email_messages"_s).eq(u"account_id"_s, accountId).remove();
}

} // namespace kirt
