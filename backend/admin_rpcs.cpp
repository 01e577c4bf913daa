/*
 * Lets admins list and change the admins, read the sign-up funnel and publish the release details
 * of the two desktop apps. registerAdminRpcs puts the functions into the context's RPC registry
 * under their public names, together with the argument names they take. A call then passes the
 * admin check, has its arguments validated and reads or writes the database through the context it
 * carries. Refusals are thrown, so a refused call stops before its own write.
 */
#include "admin_rpcs.h"

#include "accounts.h"
#include "backend_context.h"
#include "operator_rpcs.h"
#include "registries.h"
#include "rest_handler.h"
#include "schema.h"
#include "timestamp.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Also keeps the microsecond arithmetic in productFunnel far from overflow: 3650 days are about
// 3.2e14 microseconds, while qint64 holds about 9.2e18.
constexpr qint64 maxFunnelDays = 3650;

void requireAdmin(RpcCall &call)
{
    if (!call.ctx.isAdmin(call.caller))
        throw adminRequired();
}

// Ordered by grant time, with the user id breaking ties, so the list is stable between calls.
QJsonValue listAdmins(RpcCall &call)
{
    requireAdmin(call);
    QJsonArray ids;
    for (const Database::Row &row :
        call.ctx.db().select(u"SELECT user_id FROM admin_users ORDER BY granted_at, user_id"_s))
        ids.append(row.first().toString());
    return ids;
}

QJsonValue setAdmin(RpcCall &call)
{
    requireAdmin(call);
    BackendContext &ctx = call.ctx;
    const QString userId = rpcTextArgument(call.args, u"p_user"_s);
    const QJsonValue grant = call.args.value(u"p_is_admin"_s);
    // toBool() turns a missing or non-boolean value into false, which would read as a request to
    // revoke.
    if (!grant.isBool())
        throw rpcRefusal(u"invalid_is_admin"_s);
    const std::optional<UserRecord> user = loadUser(ctx, userId);
    if (!user)
        throw rpcRefusal(u"user_not_found"_s);
    if (grant.toBool()) {
        if (user->isAnonymous)
            throw rpcRefusal(u"guest_not_allowed"_s);
        grantAdmin(ctx, userId, call.caller.userId);
        return QJsonValue::Undefined;
    }
    // The count matters only if the target is an admin. With A as the sole admin, revoking A is
    // refused, while revoking B passes and deletes nothing.
    const bool isAdmin = ctx.db().selectOne(u"SELECT 1 FROM admin_users WHERE user_id = ?"_s, {userId}).has_value();
    if (isAdmin && ctx.db().selectValue(u"SELECT COUNT(*) FROM admin_users"_s).toLongLong() <= 1)
        throw rpcRefusal(u"last_admin"_s);
    ctx.db().exec(u"DELETE FROM admin_users WHERE user_id = ?"_s, {userId});
    return QJsonValue::Undefined;
}

// How far new accounts of the last days got: each step counts the accounts that reached it.
QJsonValue productFunnel(RpcCall &call)
{
    requireAdmin(call);
    BackendContext &ctx = call.ctx;
    const QJsonValue daysValue = call.args.value(u"p_days"_s);
    // A missing value means 30 days. Text or a fraction such as 1.5 becomes -1 and is refused by
    // the range check.
    const qint64 days = daysValue.isNull() || daysValue.isUndefined() ? 30 : daysValue.toInteger(-1);
    if (days < 1 || days > maxFunnelDays)
        throw rpcRefusal(u"invalid_days"_s);
    const QString since = formatTimestampMicros(ctx.clock().nowMicros() - days * 24 * 3600 * qint64(1000000));
    const QString base = u"SELECT COUNT(*) FROM users u WHERE u.is_anonymous = 0 AND u.created_at > ?"_s;
    // The names are pasted into the SQL text, so they must be quoted literals written in this
    // function, never input.
    const auto event = [](const QString &names) {
        return u" AND EXISTS (SELECT 1 FROM product_events e WHERE e.user_id = u.id AND e.event IN (%1))"_s.arg(names);
    };
    // Each condition is added to the base query on its own, not to the step before it, so a later
    // step can count more accounts than an earlier one. Week 2 means calendar days 7 to 13 after
    // sign-up: an account made on 1 March counts if it was active from 8 to 14 March.
    const QList<std::pair<QString, QString>> steps {{u"accounts"_s, QString()},
        {u"onboarding_done"_s, event(u"'onboarding_done'"_s)},
        {u"calendar_connected"_s,
            u" AND (EXISTS (SELECT 1 FROM product_events e WHERE e.user_id = u.id AND e.event IN "
            u"('calendar_connected', 'onboarding_calendar_connected')) OR EXISTS (SELECT 1 FROM calendar_accounts c "
            u"WHERE c.user_id = u.id) OR EXISTS (SELECT 1 FROM google_connections g WHERE g.user_id = u.id) OR "
            u"EXISTS (SELECT 1 FROM m365_connections m WHERE m.user_id = u.id))"_s},
        {u"first_task"_s, event(u"'first_task'"_s)}, {u"import_done"_s, event(u"'import_done'"_s)},
        {u"active_week_2"_s,
            u" AND (EXISTS (SELECT 1 FROM product_events e WHERE e.user_id = u.id AND e.event = 'active' AND "
            u"julianday(substr(e.created_at, 1, 10)) - julianday(substr(u.created_at, 1, 10)) BETWEEN 7 AND 13) OR "
            u"EXISTS (SELECT 1 FROM user_activity a WHERE a.user_id = u.id AND "
            u"julianday(a.day) - julianday(substr(u.created_at, 1, 10)) BETWEEN 7 AND 13))"_s}};
    QJsonArray rows;
    for (const auto &[step, condition] : steps)
        rows.append(QJsonObject {
            {u"step"_s, step}, {u"accounts"_s, ctx.db().selectValue(base + condition, {since}).toLongLong()}});
    return rows;
}

// Up to four dot-separated whole numbers, optionally with a "+build" suffix: what the app
// can compare.
bool isVersion(const QString &version)
{
    // Accepts "2", "1.4.0" and "1.4.0+77"; refuses "1.", "v1.4" and "1.2.3.4.5".
    static const QRegularExpression pattern(u"^[0-9]+(\\.[0-9]+){0,3}(\\+.*)?$"_s);
    return pattern.match(version).hasMatch();
}

// Empty values skip the format checks and are stored as they are, which is how an admin clears a
// version or the address.
QJsonValue setRelease(RpcCall &call, const QString &prefix)
{
    requireAdmin(call);
    BackendContext &ctx = call.ctx;
    const QString latest = rpcTextArgument(call.args, u"p_latest"_s).trimmed();
    const QString minimum = rpcTextArgument(call.args, u"p_min"_s).trimmed();
    const QString url = rpcTextArgument(call.args, u"p_url"_s).trimmed();
    if ((!latest.isEmpty() && !isVersion(latest)) || (!minimum.isEmpty() && !isVersion(minimum)))
        throw rpcRefusal(u"invalid_version"_s);
    if (!url.isEmpty() && !url.startsWith(u"https://"_s))
        throw rpcRefusal(u"url_not_https"_s);
    // The UPDATE below has no WHERE clause and would change nothing in an empty table, so a row is
    // inserted first.
    if (ctx.db().selectValue(u"SELECT COUNT(*) FROM app_settings"_s).toLongLong() == 0)
        insertTableRow(ctx, *Schema::instance().table(u"app_settings"_s), QJsonObject(), {});
    // The column names come from the fixed prefix, never from the request.
    ctx.db().exec(u"UPDATE app_settings SET %1latest_version = ?, %1min_version = ?, %1download_url = ?, "
                  u"updated_at = ?"_s.arg(prefix),
        {latest, minimum, url, ctx.now()});
    return QJsonValue::Undefined;
}

QJsonValue setWindowsRelease(RpcCall &call)
{
    return setRelease(call, u"win_"_s);
}

QJsonValue setMacRelease(RpcCall &call)
{
    return setRelease(call, u"mac_"_s);
}

} // namespace

void registerAdminRpcs(BackendContext &ctx)
{
    RpcRegistry &rpcs = ctx.rpcs();
    rpcs.add(u"admin_list_admins"_s, RpcFunction {{}, listAdmins});
    rpcs.add(u"admin_set_admin"_s, RpcFunction {{u"p_user"_s, u"p_is_admin"_s}, setAdmin});
    rpcs.add(u"admin_product_funnel"_s, RpcFunction {{u"p_days"_s}, productFunnel});
    const QStringList release {u"p_latest"_s, u"p_min"_s, u"p_url"_s};
    rpcs.add(u"admin_set_windows_release"_s, RpcFunction {release, setWindowsRelease});
    rpcs.add(u"admin_set_mac_release"_s, RpcFunction {release, setMacRelease});
}

} // namespace kirt::backend
