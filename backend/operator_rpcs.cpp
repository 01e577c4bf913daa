/*
 * Lets admins replace the maintenance notice, shows each user the newest announcement they have
 * not seen, and signs an identity token for a feedback board. registerOperatorRpcs creates the
 * announcement tables and then hands the handlers to the context's registries. The announcement
 * handlers share one piece of state, a seen-until time per user: nextAnnouncement selects what
 * lies after it and markAnnouncementsSeen moves it. Times are stored and compared as text, so
 * times given from outside pass through canonicalTimestamp before they are stored.
 */
#include "operator_rpcs.h"

#include "accounts.h"
#include "backend_context.h"
#include "crypto.h"
#include "jwt.h"
#include "registries.h"
#include "rest_handler.h"
#include "schema.h"
#include "timestamp.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// The feedback board's identity token is short-lived: the page asks for a fresh one each time.
constexpr qint64 identityTokenSeconds = 10 * 60;

// The order is part of the contract: nextAnnouncement reads these by position from its SELECT, and
// insertAnnouncement appends their values in this order for its INSERT. Adding or moving a name
// means changing both statements too.
const QStringList announcementTexts {u"title"_s, u"body"_s, u"title_en"_s, u"body_en"_s, u"image_url"_s, u"link_url"_s,
    u"link_label"_s, u"link_label_en"_s};

// IF NOT EXISTS keeps the rows of a database that already has the tables. published_at is the one
// column besides the key that may be NULL, which stands for an announcement that is not published.
void createTables(Database &db)
{
    db.exec(u"CREATE TABLE IF NOT EXISTS announcements (id TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', "
            u"body TEXT NOT NULL DEFAULT '', title_en TEXT NOT NULL DEFAULT '', body_en TEXT NOT NULL DEFAULT '', "
            u"image_url TEXT NOT NULL DEFAULT '', link_url TEXT NOT NULL DEFAULT '', link_label TEXT NOT NULL "
            u"DEFAULT '', link_label_en TEXT NOT NULL DEFAULT '', is_active INTEGER NOT NULL DEFAULT 0, "
            u"published_at TEXT, created_at TEXT NOT NULL)"_s);
    // The primary key allows one mark per user and is what the ON CONFLICT clause in
    // markAnnouncementsSeen relies on.
    db.exec(u"CREATE TABLE IF NOT EXISTS announcement_marks (user_id TEXT PRIMARY KEY, seen_until TEXT NOT NULL)"_s);
}

bool isEmptyOrHttps(const QString &address)
{
    return address.isEmpty() || address.startsWith(u"https://"_s);
}

// Replaces the single notice; the table never holds more than one row, since the app fails
// its load on two.
QJsonValue setMaintenance(RpcCall &call)
{
    // The right is checked before the arguments, so a caller without it gets the same refusal
    // whatever was sent.
    if (!call.ctx.isAdmin(call.caller))
        throw adminRequired();
    const QJsonValue enabled = call.args.value(u"p_enabled"_s);
    if (!enabled.isBool())
        throw rpcRefusal(u"invalid_enabled"_s);
    // The writer's id comes from the authenticated caller, not from the arguments.
    QJsonObject row {{u"enabled"_s, enabled}, {u"updated_by"_s, call.caller.userId}};
    for (const QString &column : {u"title"_s, u"message"_s, u"title_en"_s, u"message_en"_s, u"image_url"_s})
        row.insert(column, rpcTextArgument(call.args, u"p_"_s + column));
    if (!isEmptyOrHttps(row.value(u"image_url"_s).toString()))
        throw rpcRefusal(u"image_url_not_https"_s);
    // All arguments have been checked by now, so a refused call leaves the current notice in
    // place.
    call.ctx.db().exec(u"DELETE FROM app_maintenance"_s);
    insertTableRow(call.ctx, *Schema::instance().table(u"app_maintenance"_s), row, call.caller.userId);
    return QJsonValue::Undefined;
}

// The newest live announcement published after the caller's mark, as a list of none or one.
QJsonValue nextAnnouncement(RpcCall &call)
{
    BackendContext &ctx = call.ctx;
    // A user who has marked nothing yet has no row here; the "? IS NULL" branch below then lets
    // every published announcement through.
    const QVariant mark
        = ctx.db().selectValue(u"SELECT seen_until FROM announcement_marks WHERE user_id = ?"_s, {call.caller.userId});
    // The mark is bound twice, once for the NULL test and once for the comparison. The comparison
    // is strict, so an announcement published exactly at the mark counts as seen. Among equal
    // times the smaller id wins, which keeps the answer stable between calls.
    const auto row = ctx.db().selectOne(
        u"SELECT id, title, body, title_en, body_en, image_url, link_url, link_label, link_label_en, "
        u"published_at, created_at FROM announcements WHERE is_active = 1 AND published_at IS NOT NULL "
        u"AND published_at <= ? AND (? IS NULL OR published_at > ?) ORDER BY published_at DESC, id LIMIT 1"_s,
        {ctx.now(), mark, mark});
    if (!row)
        return QJsonArray();
    QJsonObject announcement {{u"id"_s, row->at(0).toString()}};
    // Column 0 is the id, so text i sits in column i + 1. The eight texts fill columns 1 to 8,
    // which puts published_at at 9 and created_at at 10.
    for (qsizetype i = 0; i < announcementTexts.size(); ++i)
        announcement.insert(announcementTexts.at(i), row->at(i + 1).toString());
    const QString publishedAt = row->at(9).toString();
    announcement.insert(u"is_active"_s, true);
    announcement.insert(u"published_at"_s, publishedAt);
    announcement.insert(u"created_at"_s, row->at(10).toString());
    announcement.insert(u"seen_count"_s, announcementSeenCount(ctx, publishedAt));
    return QJsonArray {announcement};
}

// The mark only moves forward: an older time never shows seen announcements again.
QJsonValue markAnnouncementsSeen(RpcCall &call)
{
    const std::optional<QString> until = canonicalTimestamp(call.args.value(u"p_until"_s).toString());
    if (!until)
        throw rpcRefusal(u"invalid_until"_s);
    // The first call inserts the mark and later ones keep the greater of the two texts, which is
    // the later time because both are in canonical form.
    call.ctx.db().exec(u"INSERT INTO announcement_marks (user_id, seen_until) VALUES (?, ?) ON CONFLICT (user_id) "
                       u"DO UPDATE SET seen_until = max(seen_until, excluded.seen_until)"_s,
        {call.caller.userId, *until});
    return QJsonValue::Undefined;
}

// Takes the first of the three metadata keys that holds more than white space; a display_name of "
// " falls through to full_name. Without a usable one the name is empty.
QString displayName(const UserRecord &user)
{
    for (const QString &key : {u"display_name"_s, u"full_name"_s, u"name"_s}) {
        const QString name = user.userMetadata.value(key).toString().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// Signs who the user is for the outside feedback board, with the secret shared with it.
HttpResponse userjot(FunctionCall &call)
{
    if (call.body.toObject().value(u"action"_s).toString() != u"identify")
        return HttpResponse::json(400, QJsonObject {{u"error"_s, u"unknown_action"_s}});
    // Guests and a missing secret are answered with status 200 and an error field, unlike an
    // unknown action (400) or a missing user record (401).
    if (call.caller.isAnonymousUser)
        return HttpResponse::json(200, QJsonObject {{u"error"_s, u"guest"_s}});
    const QString secret = call.ctx.config().text(u"userjot.secret"_s);
    if (secret.isEmpty())
        return HttpResponse::json(200, QJsonObject {{u"error"_s, u"not_configured"_s}});
    const std::optional<UserRecord> user = loadUser(call.ctx, call.caller.userId);
    if (!user)
        return HttpResponse::json(401, QJsonObject {{u"error"_s, u"not_signed_in"_s}});
    // Both times derive from a single clock reading, so the lifetime is exact: issued at 1000, the
    // token expires at 1600.
    const qint64 now = call.ctx.clock().nowSeconds();
    const QJsonObject claims {{u"sub"_s, user->id}, {u"email"_s, user->email}, {u"name"_s, displayName(*user)},
        {u"iat"_s, now}, {u"exp"_s, now + identityTokenSeconds}};
    return HttpResponse::json(200, QJsonObject {{u"token"_s, jwt::sign(claims, secret.toUtf8())}});
}

} // namespace

// Builds the error without throwing it, so the caller writes "throw adminRequired()".
HttpError adminRequired()
{
    return restError(
        403, u"42501"_s, u"admin_required"_s, QJsonValue::Null, QJsonValue::Null, SecurityKind::AdminDenied);
}

QString rpcTextArgument(const QJsonObject &args, const QString &name)
{
    const QJsonValue value = args.value(name);
    // Never a null text: bound into SQL it would be NULL, not "".
    if (value.isNull() || value.isUndefined())
        return u""_s;
    // mid(2) cuts two characters without looking at them, so argument names must start with "p_"
    // for the reason to read well: "p_title" gives "invalid_title".
    if (!value.isString())
        throw rpcRefusal(u"invalid_"_s + name.mid(2));
    return value.toString();
}

// Uses >= as the counterpart of the strict > in nextAnnouncement: a mark equal to the published
// time means seen. The inner join leaves out marks whose user no longer exists.
qint64 announcementSeenCount(BackendContext &ctx, const QString &publishedAt)
{
    // Guests come and go within days; only real accounts count as readers.
    return ctx.db()
        .selectValue(u"SELECT COUNT(*) FROM announcement_marks m JOIN users u ON u.id = m.user_id "
                     u"WHERE u.is_anonymous = 0 AND m.seen_until >= ?"_s,
            {publishedAt})
        .toLongLong();
}

void insertAnnouncement(BackendContext &ctx, const QJsonObject &announcement)
{
    QString id = announcement.value(u"id"_s).toString();
    if (id.isEmpty())
        id = crypto::uuid();
    // The values follow the INSERT's column order: id, eight texts, is_active, published_at and
    // created_at, twelve in all for twelve placeholders.
    QVariantList values {id};
    for (const QString &column : announcementTexts)
        values.append(announcement.value(column).toString());
    values.append(announcement.value(u"is_active"_s).toBool() ? 1 : 0);
    const QJsonValue published = announcement.value(u"published_at"_s);
    // A text must be a valid time or the insert is refused. Anything else, such as null or an
    // absent field, is stored as NULL, and nextAnnouncement then never returns the row.
    if (published.isString()) {
        const std::optional<QString> at = canonicalTimestamp(published.toString());
        if (!at)
            throw restError(400, u"22P02"_s, u"invalid published_at"_s);
        values.append(*at);
    } else {
        values.append(QVariant());
    }
    // A created_at that is absent or unreadable is replaced by the current time instead of being
    // refused.
    values.append(canonicalTimestamp(announcement.value(u"created_at"_s).toString()).value_or(ctx.now()));
    // A field missing from the JSON yields a null QString, which binds as NULL; coalesce turns it
    // into '' because the text columns are NOT NULL.
    ctx.db().exec(u"INSERT INTO announcements (id, title, body, title_en, body_en, image_url, link_url, link_label, "
                  u"link_label_en, is_active, published_at, created_at) VALUES (?, coalesce(?, ''), coalesce(?, ''), "
                  u"coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), "
                  u"coalesce(?, ''), ?, ?, ?)"_s,
        values);
}

void registerOperatorRpcs(BackendContext &ctx)
{
    // The tables must exist before any handler runs, since the handlers query them without
    // checking.
    createTables(ctx.db());
    RpcRegistry &rpcs = ctx.rpcs();
    rpcs.add(u"admin_set_maintenance"_s,
        RpcFunction {
            {u"p_enabled"_s, u"p_title"_s, u"p_message"_s, u"p_title_en"_s, u"p_message_en"_s, u"p_image_url"_s},
            setMaintenance});
    rpcs.add(u"next_announcement"_s, RpcFunction {{}, nextAnnouncement});
    rpcs.add(u"mark_announcements_seen"_s, RpcFunction {{u"p_until"_s}, markAnnouncementsSeen});
    ctx.functions().add(u"userjot"_s, EdgeFunction {userjot});
}

} // namespace kirt::backend
