/*
 * Manages a user's inbound tokens and phone link on the backend. Tokens and the link are read and
 * deleted as table rows filtered by user or id, while creating a token and changing a workspace go
 * through database functions. Starting and verifying a phone link call an edge function, and both
 * end in a plain status text, even after an error. The small coroutines at the top turn raw
 * answers into typed results, so most methods just build a request and pass its task on.
 */
#include "integrations/supabase_inbound_store.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/edge_function.h"
#include "integrations/store_answers.h"
#include "integrations/supabase_service.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Stands in for an answer without a readable status, and for calls that fail in some other way.
const QString failedStatus = u"failed"_s;

// For a start this gives {"action": "start", "phone": ...}, and for a verification "code" takes
// the place of "phone".
QJsonObject linkBody(const QString &action, const QString &key, const QString &value)
{
    return {{u"action"_s, action}, {key, value}};
}

QJsonObject tokenParameters(const QString &label, const std::optional<QString> &workspaceId)
{
    return {{u"p_label"_s, label}, {u"p_workspace_id"_s, workspaceId ? QJsonValue(*workspaceId) : QJsonValue()}};
}

// Without a workspace the parameter is still sent, as an explicit null, so the function receives
// the same argument names either way.
QJsonObject workspaceParameter(const std::optional<QString> &workspaceId)
{
    return {{u"p_workspace_id"_s, workspaceId ? QJsonValue(*workspaceId) : QJsonValue()}};
}

// Takes the pending request and not its rows, so the caller needs no co_await of its own. A
// failure of the request passes through to whoever awaits the result.
QCoro::Task<QList<InboundToken>> readTokens(QCoro::Task<QJsonArray> rows)
{
    QList<InboundToken> tokens;
    const QJsonArray read = co_await std::move(rows);
    for (const QJsonValue &row : read)
        tokens.append(InboundToken::fromJson(row.toObject()));
    co_return tokens;
}

QCoro::Task<std::optional<InboundPhoneLink>> readPhoneLink(QCoro::Task<std::optional<QJsonObject>> row)
{
    const std::optional<QJsonObject> found = co_await std::move(row);
    if (!found)
        co_return std::nullopt;
    co_return InboundPhoneLink::fromJson(*found);
}

QCoro::Task<QString> tokenText(QCoro::Task<QJsonValue> answer)
{
    const QJsonValue token = co_await std::move(answer);
    // The request itself succeeded, which is why the error carries status 200; an answer that is
    // not text must not be handed on as an empty token.
    if (!token.isString())
        throw BackendError(200, u"unexpected_answer"_s, u"create_inbound_token did not answer a token"_s);
    co_return token.toString();
}

} // namespace

SupabaseInboundStore::SupabaseInboundStore(BackendClient *client) : _client(client)
{ }

BackendClient &SupabaseInboundStore::client() const
{
    return SupabaseService::requireClient(_client);
}

QString SupabaseInboundStore::currentUserId() const
{
    return client().userId();
}

// Reads the status from a good answer and from an error's details alike. A value that is not an
// object counts as an empty one, so null, a missing status and a number as status all give
// "failed".
QString SupabaseInboundStore::statusOf(const QJsonValue &answer)
{
    const QJsonValue status = answer.toObject().value(u"status"_s);
    return status.isString() ? status.toString() : failedStatus;
}

QCoro::Task<QList<InboundToken>> SupabaseInboundStore::loadTokens()
{
    // The token's own text is not among the selected columns; createToken is where a caller
    // receives it.
    return readTokens(client()
                          .from(u"inbound_tokens"_s)
                          .select(u"id, label, created_at, last_used_at, workspace_id"_s)
                          .eq(u"user_id"_s, currentUserId())
                          .order(u"created_at"_s, false)
                          .fetch());
}

QCoro::Task<QString> SupabaseInboundStore::createToken(QString label, std::optional<QString> workspaceId)
{
    return tokenText(client().rpc(u"create_inbound_token"_s, tokenParameters(label, workspaceId)));
}

QCoro::Task<void> SupabaseInboundStore::deleteToken(QString tokenId)
{
    return client().from(u"inbound_tokens"_s).eq(u"id"_s, tokenId).remove();
}

QCoro::Task<void> SupabaseInboundStore::setTokensWorkspace(std::optional<QString> workspaceId)
{
    return discardAnswer(client().rpc(u"set_inbound_tokens_workspace"_s, workspaceParameter(workspaceId)));
}

QCoro::Task<std::optional<InboundPhoneLink>> SupabaseInboundStore::loadPhoneLink()
{
    return readPhoneLink(client()
                             .from(u"inbound_phone_links"_s)
                             .select(u"phone, verified_at, otp_expires_at, workspace_id"_s)
                             .eq(u"user_id"_s, currentUserId())
                             .fetchMaybeSingle());
}

QCoro::Task<QString> SupabaseInboundStore::startPhoneLink(QString phone)
{
    return _link(linkBody(u"start"_s, u"phone"_s, phone));
}

QCoro::Task<QString> SupabaseInboundStore::verifyPhoneLink(QString code)
{
    return _link(linkBody(u"verify"_s, u"code"_s, code));
}

// Does not let a failed request reach the caller as an exception: both phone steps always resolve
// to a status text.
QCoro::Task<QString> SupabaseInboundStore::_link(QJsonObject body)
{
    try {
        const QString function = u"inbound-link"_s;
        // Built inside the try block, so a failure while preparing the headers also ends as
        // "failed".
        const HttpHeaders headers = edgeFunctionHeaders();
        const FunctionResponse response = co_await client().invokeFunction(function, std::move(body), headers);
        co_return statusOf(response.json);
    } catch (const EdgeFunctionError &error) {
        // When the function answers with an error, its details may still name a status, and that
        // is more precise than the general "failed".
        co_return statusOf(error.details());
    } catch (...) {
        co_return failedStatus;
    }
}

QCoro::Task<void> SupabaseInboundStore::unlinkPhone()
{
    // Filters by the user and not by a row id, so the caller need not load the link first. The
    // filter must stay in front of the delete, because it is what limits the delete to this user's
    // row.
    return client().from(u"inbound_phone_links"_s).eq(u"user_id"_s, currentUserId()).remove();
}

QCoro::Task<void> SupabaseInboundStore::setPhoneWorkspace(std::optional<QString> workspaceId)
{
    return discardAnswer(client().rpc(u"set_inbound_phone_workspace"_s, workspaceParameter(workspaceId)));
}

} // namespace kirt
