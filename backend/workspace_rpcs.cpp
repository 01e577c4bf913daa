/*
 * Implements the workspace calls: the admin query, the personal workspace made on first need,
 * creation and deletion. A user's personal workspace is not marked in any column; it is the one of
 * the oldest membership, which oldestMembership finds for both ensurePersonalWorkspace and the
 * refusal in deleteWorkspace. The handlers check arguments and rights, while createWorkspace and
 * deleteWorkspaceData do the writing unchecked.
 */
#include "workspace_rpcs.h"

#include "accounts.h"
#include "backend_context.h"
#include "calendar_mail_rpcs.h"
#include "crypto.h"
#include "registries.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr qsizetype maxWorkspaceName = 80;
const QString defaultColour = u"#0284C7"_s;

// The reading order of the columns must match the SELECT, since values are taken by position. An
// unknown id gives an empty object.
QJsonObject workspaceRow(BackendContext &ctx, const QString &id)
{
    const auto row = ctx.db().selectOne(
        u"SELECT id, name, color, icon, created_at, work_start_hour, work_end_hour, rail_start_hour, "
        u"rail_end_hour FROM workspaces WHERE id = ?"_s,
        {id});
    if (!row)
        return {};
    return QJsonObject {{u"id"_s, row->at(0).toString()}, {u"name"_s, row->at(1).toString()},
        {u"color"_s, row->at(2).toString()},
        {u"icon"_s, row->at(3).isNull() ? QJsonValue() : QJsonValue(row->at(3).toString())},
        {u"created_at"_s, row->at(4).toString()}, {u"work_start_hour"_s, row->at(5).toLongLong()},
        {u"work_end_hour"_s, row->at(6).toLongLong()}, {u"rail_start_hour"_s, row->at(7).toLongLong()},
        {u"rail_end_hour"_s, row->at(8).toLongLong()}};
}

// Adds the workspace and its owner's membership with the same time. Both rows are needed: without
// the membership the user would not be found as a member, and ensurePersonalWorkspace would create
// another workspace on its next call. Name and colour must already be checked; an icon that is not
// a string is stored as NULL.
QString createWorkspace(
    BackendContext &ctx, const QString &userId, const QString &name, const QString &colour, const QJsonValue &icon)
{
    const QString id = crypto::uuid();
    const QString now = ctx.now();
    ctx.db().exec(u"INSERT INTO workspaces (id, name, color, icon, created_at, work_start_hour, "
                  u"work_end_hour, rail_start_hour, rail_end_hour) VALUES (?, ?, ?, ?, ?, 8, 18, 0, 24)"_s,
        {id, name, colour, icon.isString() ? QVariant(icon.toString()) : QVariant(), now});
    ctx.db().exec(
        u"INSERT INTO workspace_members (workspace_id, user_id, role, created_at) VALUES (?, ?, 'owner', ?)"_s,
        {id, userId, now});
    return id;
}

// Memberships made at the same time are ordered by rowid, so the answer does not waver between
// them. None means that the user belongs to no workspace.
std::optional<QString> oldestMembership(BackendContext &ctx, const QString &userId)
{
    const QVariant id = ctx.db().selectValue(
        u"SELECT workspace_id FROM workspace_members WHERE user_id = ? ORDER BY created_at, rowid LIMIT 1"_s, {userId});
    if (!id.isValid())
        return std::nullopt;
    return id.toString();
}

QJsonValue isAdmin(RpcCall &call)
{
    return call.ctx.isAdmin(call.caller);
}

QJsonValue ensurePersonal(RpcCall &call)
{
    return ensurePersonalWorkspace(call.ctx, call.caller.userId);
}

QJsonValue create(RpcCall &call)
{
    const QString name = call.args.value(u"p_name"_s).toString().trimmed();
    // The limit applies after trimming and counts UTF-16 units. A missing or non-string name reads
    // as empty and is refused here too.
    if (name.isEmpty() || name.size() > maxWorkspaceName)
        throw rpcRefusal(u"invalid_name"_s);
    static const QRegularExpression colourPattern(u"^#[0-9A-Fa-f]{6}$"_s);
    const QString colour = call.args.value(u"p_color"_s).toString();
    if (!colourPattern.match(colour).hasMatch())
        throw rpcRefusal(u"invalid_color"_s);
    const QString id = createWorkspace(call.ctx, call.caller.userId, name, colour, call.args.value(u"p_icon"_s));
    return workspaceRow(call.ctx, id);
}

QJsonValue deleteWorkspace(RpcCall &call)
{
    BackendContext &ctx = call.ctx;
    const QString id = call.args.value(u"p_id"_s).toString();
    // Checked first, so that a stranger gets the refusal of rights whatever kind of workspace the
    // id names.
    if (!ctx.isMember(call.caller.userId, id))
        throw rightsRefusal(u"not a member of this workspace"_s);
    const QSet<QString> memberships = ctx.memberWorkspaces(call.caller.userId);
    // The oldest membership is what ensurePersonalWorkspace answers; deleting it would make
    // another workspace the personal one, or leave the user without any.
    if (oldestMembership(ctx, call.caller.userId) == id || memberships.size() <= 1)
        throw rpcRefusal(u"personal_workspace"_s);
    deleteWorkspaceData(ctx, id);
    // There is no value to answer; the tests see status 204.
    return QJsonValue::Undefined;
}

} // namespace

QString ensurePersonalWorkspace(BackendContext &ctx, const QString &userId)
{
    if (const std::optional<QString> existing = oldestMembership(ctx, userId))
        return *existing;
    const std::optional<UserRecord> user = loadUser(ctx, userId);
    // Only the exact value "de" selects the German name; a missing user, no language or "de-AT"
    // gives the English one. The name is chosen at creation and does not follow a later change of
    // language.
    const bool german = user && user->userMetadata.value(u"language"_s).toString() == u"de";
    return createWorkspace(ctx, userId, german ? u"Persönlich"_s : u"Personal"_s, defaultColour, QJsonValue::Null);
}

// Everything that lives in a workspace goes with it: its rows in every table, the accounts
// homed there with their secrets, messages and links, and its stored files.
void deleteWorkspaceData(BackendContext &ctx, const QString &id)
{
    Database &db = ctx.db();
    for (const QString &kind : {u"calendar"_s, u"email"_s}) {
        const QString table = kind == u"calendar" ? u"calendar_accounts"_s : u"email_accounts"_s;
        // Accounts are cleared one by one before their rows go, because the ids and secret ids
        // needed for that are read from those rows.
        for (const Database::Row &row :
            db.select(u"SELECT id, password_secret_id FROM "_s + table + u" WHERE workspace_id = ?", {id}))
            removeAccountData(db, kind, row.at(0).toString(), row.at(1).toString());
        db.exec(u"DELETE FROM "_s + table + u" WHERE workspace_id = ?", {id});
    }
    // Table names cannot be bound as parameters, so they come from this fixed list, while the id
    // is bound. A new table with a workspace_id column has to be added here, or its rows stay
    // behind.
    for (const QString &table : {u"nodes"_s, u"edges"_s, u"areas"_s, u"projects"_s, u"tags"_s, u"node_comments"_s,
             u"workday_capacity"_s, u"task_completions"_s, u"daily_band_plans"_s, u"workspace_user_settings"_s,
             u"meetings"_s, u"workspace_account_links"_s, u"email_messages"_s})
        db.exec(u"DELETE FROM "_s + table + u" WHERE workspace_id = ?", {id});
    // Inbound tokens and phone links outlive the workspace; they merely lose their reference to
    // it.
    db.exec(u"UPDATE inbound_tokens SET workspace_id = NULL WHERE workspace_id = ?"_s, {id});
    db.exec(u"UPDATE inbound_phone_links SET workspace_id = NULL WHERE workspace_id = ?"_s, {id});
    db.exec(u"DELETE FROM workspace_members WHERE workspace_id = ?"_s, {id});
    db.exec(u"DELETE FROM workspaces WHERE id = ?"_s, {id});
    ctx.removeStorageObjects(u"node-files"_s, id + u'/');
}

void registerWorkspaceRpcs(BackendContext &ctx)
{
    RpcRegistry &rpcs = ctx.rpcs();
    // The listed names are the arguments that a function takes; the tests get 404 for one outside
    // the list. The flag set on "is_admin" goes with its use without signing in, where the tests
    // expect false.
    rpcs.add(u"is_admin"_s, RpcFunction {{}, isAdmin, true});
    rpcs.add(u"ensure_personal_workspace"_s, RpcFunction {{}, ensurePersonal});
    rpcs.add(u"create_workspace"_s, RpcFunction {{u"p_name"_s, u"p_color"_s, u"p_icon"_s}, create});
    rpcs.add(u"delete_workspace"_s, RpcFunction {{u"p_id"_s}, deleteWorkspace});
}

} // namespace kirt::backend
