/*
 * Serves the operators' console through one edge function: the request body names an action,
 * adminDashboard checks the admin right, looks the action up in a table and runs its handler
 * inside one database transaction. Handlers work on the database through the context in
 * FunctionCall and either return a JSON answer or throw an HTTP error, in which case the commit is
 * not reached. Work queued for after the commit runs once the commit has succeeded and is dropped
 * on failure. registerAdminDashboard has to run first, since it creates the tables that the mail
 * and revenue handlers and insertAdminFixtureRows use.
 */
#include "admin_dashboard.h"

#include "account_rpcs.h"
#include "accounts.h"
#include "auth_service.h"
#include "backend_context.h"
#include "crypto.h"
#include "operator_rpcs.h"
#include "registries.h"
#include "rest_handler.h"
#include "schema.h"
#include "storage_service.h"
#include "timestamp.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <QSet>

#include <array>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// The cast on the first factor makes the whole product 64-bit: a day is 86,400,000,000
// microseconds, which a 32-bit int cannot hold.
constexpr qint64 microsPerDay = qint64(24) * 3600 * 1000000;
// Used by listUsers to work out the delete_at date it shows for a guest; changing it here moves
// that date.
constexpr qint64 guestLifetimeDays = 7;
// Measured on the decoded bytes. 3 MiB of image become 4 MiB of base64, which still fits the 5 MiB
// body limit set in registerAdminDashboard; raise the two together.
constexpr qint64 maxAnnouncementImageBytes = 3 * 1024 * 1024;
// Counts today as one of the days, so dailyActivity starts 29 days back.
constexpr int userDetailDays = 30;

// Can run on each start because of IF NOT EXISTS, which also means that a column added to a
// statement here does not reach a table that already exists. The nodes table must be there before
// the last two statements, as they index it.
void createTables(Database &db)
{
    // One row per mail written, whatever its number of recipients; the generated id links it to
    // admin_mail_recipients.
    db.exec(u"CREATE TABLE IF NOT EXISTS admin_mails (id INTEGER PRIMARY KEY AUTOINCREMENT, subject TEXT NOT NULL, "
            u"body TEXT NOT NULL, created_at TEXT NOT NULL, sent_by TEXT)"_s);
    // The table itself does not forbid two rows for the same mail and user; sendEmail keeps the
    // pair unique by skipping repeated ids.
    db.exec(u"CREATE TABLE IF NOT EXISTS admin_mail_recipients (mail_id INTEGER NOT NULL, user_id TEXT NOT NULL, "
            u"status TEXT NOT NULL)"_s);
    // Serves the mails_sent count in userDetail, which looks recipients up by user and not by
    // mail.
    db.exec(u"CREATE INDEX IF NOT EXISTS admin_mail_recipients_user ON admin_mail_recipients (user_id)"_s);
    // Money is kept in whole cents, so sums stay free of floating-point rounding. cycle, ended_at
    // and ref_id may be NULL, and revenue passes that on as JSON null.
    db.exec(u"CREATE TABLE IF NOT EXISTS billing_facts (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
            u"amount_cents INTEGER NOT NULL, started_at TEXT NOT NULL, cycle TEXT, cycle_frequency INTEGER NOT NULL "
            u"DEFAULT 1, ended_at TEXT, ref_id TEXT)"_s);
    db.exec(u"CREATE TABLE IF NOT EXISTS billing_transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, billed_at TEXT "
            u"NOT NULL, gross_cents INTEGER NOT NULL, tax_cents INTEGER NOT NULL, fee_cents INTEGER NOT NULL, "
            u"net_cents INTEGER NOT NULL, kind TEXT NOT NULL, subscription_id TEXT)"_s);
    // The overview counts nodes by when they were made and changed.
    db.exec(u"CREATE INDEX IF NOT EXISTS nodes_created_at ON nodes (created_at)"_s);
    // SQLite can answer a count with a range on one indexed column from the index alone, which is
    // what nodesAfter in metrics relies on.
    db.exec(u"CREATE INDEX IF NOT EXISTS nodes_updated_at ON nodes (updated_at)"_s);
}

// Actions with nothing to report call this without a body and so answer an empty JSON object with
// status 200.
HttpResponse ok(const QJsonObject &body = {})
{
    return HttpResponse::json(200, body);
}

// Returns the error instead of throwing it, so that call sites read "throw failure(...)" and the
// compiler sees that control ends there.
HttpError failure(int status, const QString &message)
{
    return jsonError(status, QJsonObject {{u"message"_s, message}});
}

// The result goes into SQL comparisons as text. That works as long as the stored stamps have the
// same layout as formatTimestampMicros gives, so that text order equals time order.
QString stampBefore(BackendContext &ctx, qint64 micros)
{
    return formatTimestampMicros(ctx.clock().nowMicros() - micros);
}

// Keeps SQL NULL apart from an empty text: NULL becomes JSON null, while "" stays "".
QJsonValue textOrNull(const QVariant &value)
{
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value.toString());
}

// A text of the request; missing or null reads as "" (never a null text, which SQL would store
// as NULL).
QString textField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return u""_s;
    // A value of another type is refused rather than converted: {"email": 5} ends in a 400 with
    // the message "invalid_email".
    if (!value.isString())
        throw failure(400, u"invalid_"_s + key);
    return value.toString();
}

bool isEmptyOrHttps(const QString &address)
{
    return address.isEmpty() || address.startsWith(u"https://"_s);
}

// Text that is NULL, malformed or a JSON array gives an empty object instead of an error, so one
// bad metadata value does not stop the whole user list.
QJsonObject parseObject(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// Takes the first key whose value is not blank after trimming: {"display_name": "  ", "full_name":
// "Ada"} gives "Ada". Values that are not strings read as empty and are passed over. The result is
// empty if none of the three fits.
QString metadataName(const QJsonObject &metadata)
{
    for (const QString &key : {u"display_name"_s, u"full_name"_s, u"name"_s}) {
        const QString name = metadata.value(key).toString().trimmed();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// The name the console shows: the one chosen in the app's preferences, else the sign-up's.
QString displayName(BackendContext &ctx, const QString &userId, const QJsonObject &metadata)
{
    // Costs one query per user, which suits sendEmail; listUsers applies the same precedence but
    // gets display_name through its join. A chosen name made up of blanks counts as not chosen.
    const QString chosen = ctx.db()
                               .selectValue(u"SELECT display_name FROM user_preferences WHERE user_id = ?"_s, {userId})
                               .toString()
                               .trimmed();
    return chosen.isEmpty() ? metadataName(metadata) : chosen;
}

// --- settings -------------------------------------------------------------------------------

void ensureSettingsRow(BackendContext &ctx)
{
    // setVersion changes the version with an UPDATE, and an UPDATE on an empty table changes
    // nothing without reporting an error. The row therefore has to exist first.
    if (ctx.db().selectValue(u"SELECT COUNT(*) FROM app_settings"_s).toLongLong() == 0)
        insertTableRow(ctx, *Schema::instance().table(u"app_settings"_s), QJsonObject(), {});
}

// Reads without creating the settings row; that is left to setVersion, the action that needs one.
HttpResponse getSettings(FunctionCall &call, const QJsonObject &)
{
    return ok(
        {{u"app_version"_s, call.ctx.db().selectValue(u"SELECT app_version FROM app_settings LIMIT 1"_s).toString()}});
}

HttpResponse setVersion(FunctionCall &call, const QJsonObject &body)
{
    const QString version = textField(body, u"app_version"_s).trimmed();
    ensureSettingsRow(call.ctx);
    // There is no WHERE because app_settings is treated as a table of one row. An empty version is
    // accepted and stored.
    call.ctx.db().exec(u"UPDATE app_settings SET app_version = ?, updated_at = ?"_s, {version, call.ctx.now()});
    return ok();
}

// --- accounts -------------------------------------------------------------------------------

HttpResponse listUsers(FunctionCall &call, const QJsonObject &)
{
    BackendContext &ctx = call.ctx;
    // Node figures of one user, gathered over the workspaces they are a member of. A node in a
    // shared workspace therefore counts for each member, and adding up the users' totals can
    // exceed the number of nodes.
    struct NodeStats {
        qint64 total = 0;
        qint64 changed24h = 0;
        QVariant lastChange;
    };
    QHash<QString, NodeStats> stats;
    // One grouped query for everybody instead of one per user. A comparison yields 1 or 0 in
    // SQLite, so SUM(n.updated_at > ?) counts the nodes changed in the last 24 hours. Users
    // without nodes get no row here.
    for (const Database::Row &row :
        ctx.db().select(u"SELECT m.user_id, COUNT(n.id), SUM(n.updated_at > ?), MAX(n.updated_at) FROM "
                        u"workspace_members m JOIN nodes n ON n.workspace_id = m.workspace_id GROUP BY m.user_id"_s,
            {stampBefore(ctx, microsPerDay)}))
        stats.insert(row.at(0).toString(), {row.at(1).toLongLong(), row.at(2).toLongLong(), row.at(3)});

    QJsonArray users;
    QJsonArray guests;
    // The LEFT JOIN keeps users who have no preferences row; their p columns come back as NULL.
    // The handler reads columns by position, so a column added in the middle shifts the row.at
    // indexes below.
    for (const Database::Row &row :
        ctx.db().select(u"SELECT u.id, u.email, u.created_at, u.last_sign_in_at, u.last_active_at, "
                        u"u.email_confirmed_at, u.is_anonymous, u.user_metadata, p.display_name, p.update_mails, "
                        u"p.update_mails_at FROM users u LEFT JOIN user_preferences p ON p.user_id = u.id "
                        u"ORDER BY u.created_at DESC, u.id"_s)) {
        const QString id = row.at(0).toString();
        const bool guest = row.at(6).toBool();
        QString name = row.at(8).toString().trimmed();
        if (name.isEmpty())
            name = metadataName(parseObject(row.at(7)));
        // A user missing from the map gets a default NodeStats: zero counts and a null last
        // change, which goes out as JSON null.
        const NodeStats nodes = stats.value(id);
        // Stays null for registered users and for a guest whose created_at cannot be parsed. A
        // guest created on 1 March at noon gets 8 March at noon.
        QJsonValue deleteAt = QJsonValue::Null;
        if (guest) {
            if (const auto created = parseTimestampMicros(row.at(2).toString()))
                deleteAt = formatTimestampMicros(*created + guestLifetimeDays * microsPerDay);
        }
        // update_mails has three states: true, false, and null when no choice is stored. Reading
        // NULL with toBool() would turn "not answered" into "no".
        const QJsonObject user {{u"id"_s, id}, {u"email"_s, row.at(1).toString()}, {u"name"_s, name},
            {u"created_at"_s, textOrNull(row.at(2))}, {u"last_sign_in_at"_s, textOrNull(row.at(3))},
            {u"last_active_at"_s, textOrNull(row.at(4))}, {u"is_email_confirmed"_s, !row.at(5).isNull()},
            {u"email_confirmed_at"_s, textOrNull(row.at(5))}, {u"total_nodes"_s, nodes.total},
            {u"nodes_changed_24h"_s, nodes.changed24h}, {u"last_node_change"_s, textOrNull(nodes.lastChange)},
            {u"is_guest"_s, guest}, {u"delete_at"_s, deleteAt},
            {u"update_mails"_s, row.at(9).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(row.at(9).toBool())},
            {u"update_mails_at"_s, textOrNull(row.at(10))}};
        (guest ? guests : users).append(user);
    }
    // Both lists keep the order of the query, newest account first.
    return ok({{u"users"_s, users}, {u"guests"_s, guests}});
}

// A NULL result reads as 0.
qint64 countOf(BackendContext &ctx, const QString &sql, const QVariantList &binds)
{
    return ctx.db().selectValue(sql, binds).toLongLong();
}

// Returns one entry per day, oldest first, with the counts of nodes created, nodes changed and
// tasks completed. memberWorkspaces is an SQL condition pasted into the statements, so it must be
// fixed text from the code and hold exactly one placeholder, the one for the user id.
QJsonArray dailyActivity(BackendContext &ctx, const QString &userId, const QString &memberWorkspaces)
{
    // The first ten characters of a stamp are its date. Today is taken from the context's clock,
    // the same source as the stamps written here, and not from the system's local date.
    const QDate today = QDate::fromString(ctx.now().left(10), Qt::ISODate);
    // Both ends are included: with today at 30 June, 29 days back is 1 June, which makes 30
    // entries.
    const QDate first = today.addDays(-(userDetailDays - 1));
    // A bare date works as lower bound for full stamps: "2024-06-01" is a prefix of
    // "2024-06-01T08:00" and so sorts before it, which lets the whole first day in.
    const QString from = first.toString(Qt::ISODate);
    // Slots of the array: 0 created, 1 changed, 2 completed.
    QHash<QString, std::array<qint64, 3>> perDay;
    // Runs one query of day and count and stores it in the given slot. Indexing the hash creates a
    // zeroed array for a new day, so a day known from one query alone has 0 in the other two
    // slots.
    const auto collect = [&](const QString &sql, const QVariantList &binds, int slot) {
        for (const Database::Row &row : ctx.db().select(sql, binds))
            perDay[row.at(0).toString()][slot] = row.at(1).toLongLong();
    };
    // The binds follow the placeholders in the text: the user id sits in the pasted condition,
    // which comes before the date.
    collect(u"SELECT substr(created_at, 1, 10) AS d, COUNT(*) FROM nodes WHERE "_s + memberWorkspaces
            + u" AND created_at >= ? GROUP BY d"_s,
        {userId, from}, 0);
    // A node holds just its latest change, so it counts on one day: changed on the 3rd and again
    // on the 9th, it appears on the 9th.
    collect(u"SELECT substr(updated_at, 1, 10) AS d, COUNT(*) FROM nodes WHERE "_s + memberWorkspaces
            + u" AND updated_at >= ? GROUP BY d"_s,
        {userId, from}, 1);
    // Completions are counted by the user who made them, unlike the two node counts above, which
    // cover the member workspaces whoever did the work.
    collect(u"SELECT substr(completed_at, 1, 10) AS d, COUNT(*) FROM task_completions WHERE user_id = ? "
            u"AND completed_at >= ? GROUP BY d"_s,
        {userId, from}, 2);
    QJsonArray daily;
    // Walks the calendar and not the hash, so days without activity appear with zeros and the
    // order is by date.
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        const QString key = day.toString(Qt::ISODate);
        const auto counts = perDay.value(key, {0, 0, 0});
        daily.append(QJsonObject {
            {u"day"_s, key}, {u"created"_s, counts[0]}, {u"changed"_s, counts[1]}, {u"completed"_s, counts[2]}});
    }
    return daily;
}

// Collects the figures of one account for the console's detail view. Node figures cover the
// workspaces the user belongs to, while comments, completions and connected accounts are counted
// by user_id.
HttpResponse userDetail(FunctionCall &call, const QJsonObject &body)
{
    BackendContext &ctx = call.ctx;
    const QString userId = textField(body, u"user_id"_s);
    const std::optional<UserRecord> user = loadUser(ctx, userId);
    if (!user)
        throw failure(404, u"user_not_found"_s);
    // Shared condition with one placeholder. Each query that pastes it in must bind the user id at
    // that position; in the large nodes query below that is last, after the two cut-offs.
    const QString inWorkspaces = u"workspace_id IN (SELECT workspace_id FROM workspace_members WHERE user_id = ?)"_s;
    const QString cut7 = stampBefore(ctx, 7 * microsPerDay);
    const QString cut30 = stampBefore(ctx, 30 * microsPerDay);

    QJsonObject byKind;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT kind, COUNT(*) FROM nodes WHERE "_s + inWorkspaces + u" GROUP BY kind"_s, {userId}))
        byKind.insert(row.at(0).toString(), row.at(1).toLongLong());
    // Scans the user's nodes once for ten figures. A NULL status compared with 'done' gives NULL,
    // which SUM skips; coalesce turns it into '' so that such a task counts as open. Without
    // matching rows the plain SUMs are NULL and read as 0.
    const Database::Row nodes = ctx.db()
                                    .selectOne(u"SELECT COUNT(*), "
                                               u"SUM(kind = 'task' AND coalesce(status, '') <> 'done'), "
                                               u"SUM(kind = 'task' AND status = 'done'), SUM(created_at > ?), "
                                               u"SUM(created_at > ?), SUM(parent_id IS NOT NULL), "
                                               u"SUM(coalesce(recurrence_freq, '') <> ''), "
                                               u"SUM(reminder_days IS NOT NULL), SUM(deadline IS NOT NULL), "
                                               u"coalesce(SUM(file_size), 0) FROM nodes WHERE "_s
                                            + inWorkspaces,
                                        {cut7, cut30, userId})
                                    .value_or(Database::Row());
    // i is the position in the SELECT above: 0 is the total, 1 open tasks, 2 done tasks, up to 9
    // for the file bytes. The size check covers the empty row that value_or supplies.
    const auto nodeCount = [&nodes](int i) { return i < nodes.size() ? nodes.at(i).toLongLong() : 0; };
    // A table name cannot be a bound value, so it is quoted and pasted in; the callers pass
    // literals.
    const auto ownRows = [&](const QString &table) {
        return countOf(ctx, u"SELECT COUNT(*) FROM %1 WHERE user_id = ?"_s.arg(quoteIdentifier(table)), {userId});
    };

    // Stands for a user without a preferences row, so that the answer has the same keys either
    // way. A key added here must be added to the assignment below too, since that replaces the
    // whole object.
    QJsonObject preferences {{u"language"_s, QString()}, {u"is_dark"_s, false}, {u"time_zone"_s, QString()},
        {u"enable_calendar"_s, false}, {u"enable_email"_s, false}, {u"enable_notes_studio"_s, false},
        {u"email_overdue_digest"_s, false}, {u"hints_seen"_s, 0}};
    // The list of seen hints is stored as JSON text; coalesce makes a NULL count as an empty list,
    // so hints_seen is 0 and not null.
    if (const auto prefs = ctx.db().selectOne(
            u"SELECT language, is_dark, time_zone, enable_calendar, enable_email, enable_notes_studio, "
            u"email_overdue_digest, json_array_length(coalesce(onboarding_hints_seen, '[]')) FROM "
            u"user_preferences WHERE user_id = ?"_s,
            {userId})) {
        preferences = {{u"language"_s, prefs->at(0).toString()}, {u"is_dark"_s, prefs->at(1).toBool()},
            {u"time_zone"_s, prefs->at(2).toString()}, {u"enable_calendar"_s, prefs->at(3).toBool()},
            {u"enable_email"_s, prefs->at(4).toBool()}, {u"enable_notes_studio"_s, prefs->at(5).toBool()},
            {u"email_overdue_digest"_s, prefs->at(6).toBool()}, {u"hints_seen"_s, prefs->at(7).toLongLong()}};
    }

    // tasks_done and tasks_done_7d come from different sources: the first counts nodes that now
    // have status 'done', the second rows of task_completions by this user. They need not agree,
    // for instance when a colleague finished a task in a shared workspace.
    const QJsonObject detail {
        {u"workspaces"_s, countOf(ctx, u"SELECT COUNT(*) FROM workspace_members WHERE user_id = ?"_s, {userId})},
        {u"projects"_s, countOf(ctx, u"SELECT COUNT(*) FROM projects WHERE "_s + inWorkspaces, {userId})},
        {u"items_total"_s, nodeCount(0)}, {u"items_by_kind"_s, byKind}, {u"tasks_open"_s, nodeCount(1)},
        {u"tasks_done"_s, nodeCount(2)},
        {u"tasks_done_7d"_s,
            countOf(ctx, u"SELECT COUNT(*) FROM task_completions WHERE user_id = ? AND completed_at > ?"_s,
                {userId, cut7})},
        {u"tasks_done_30d"_s,
            countOf(ctx, u"SELECT COUNT(*) FROM task_completions WHERE user_id = ? AND completed_at > ?"_s,
                {userId, cut30})},
        {u"items_created_7d"_s, nodeCount(3)}, {u"items_created_30d"_s, nodeCount(4)}, {u"subtasks"_s, nodeCount(5)},
        {u"recurring"_s, nodeCount(6)}, {u"with_reminder"_s, nodeCount(7)}, {u"with_deadline"_s, nodeCount(8)},
        {u"file_bytes"_s, nodeCount(9)}, {u"comments"_s, ownRows(u"node_comments"_s)},
        {u"calendar_accounts"_s, ownRows(u"calendar_accounts"_s)}, {u"email_accounts"_s, ownRows(u"email_accounts"_s)},
        {u"m365_connections"_s, ownRows(u"m365_connections"_s)},
        {u"google_connections"_s, ownRows(u"google_connections"_s)},
        {u"mails_sent"_s,
            countOf(
                ctx, u"SELECT COUNT(*) FROM admin_mail_recipients WHERE user_id = ? AND status = 'sent'"_s, {userId})},
        {u"preferences"_s, preferences}, {u"providers"_s, user->appMetadata.value(u"providers"_s).toArray()},
        {u"daily"_s, dailyActivity(ctx, userId, inWorkspaces)}};
    return ok({{u"detail"_s, detail}});
}

// Validates in order: address form, password length, address not taken. The last check belongs
// here because createUser leaves it to its caller.
HttpResponse createUserAction(FunctionCall &call, const QJsonObject &body)
{
    BackendContext &ctx = call.ctx;
    const QString email = textField(body, u"email"_s).trimmed().toLower();
    // Not trimmed, unlike the address: blanks are part of a password and count towards its length.
    const QString password = textField(body, u"password"_s);
    if (!isValidEmail(email))
        throw failure(400, u"email_address_invalid"_s);
    if (password.size() < ctx.config().integer(u"auth.min_password_length"_s, 8))
        throw failure(400, u"weak_password"_s);
    if (findUserByEmail(ctx, email))
        throw failure(400, u"email_exists"_s);
    // confirmed is false by default in NewUser, so it is set explicitly for an account made by an
    // operator. No display name is passed on.
    NewUser user;
    user.email = email;
    user.password = password;
    user.confirmed = true;
    createUser(ctx, user);
    return ok();
}

HttpResponse deleteUserAction(FunctionCall &call, const QJsonObject &body)
{
    const QString userId = textField(body, u"user_id"_s);
    // An operator who removes their own account would lock themselves out mid-session.
    if (userId == call.caller.userId)
        throw failure(400, u"cannot_delete_self"_s);
    // Gives the operator a 404 for an unknown id before the deletion is attempted.
    if (!loadUser(call.ctx, userId))
        throw failure(404, u"user_not_found"_s);
    deleteUserAccount(call.ctx, userId);
    return ok();
}

HttpResponse resendConfirmation(FunctionCall &call, const QJsonObject &body)
{
    const QString email = textField(body, u"email"_s).trimmed().toLower();
    const std::optional<UserRecord> user = findUserByEmail(call.ctx, email);
    // A guest is reported like an unknown address, since there is no sign-up to confirm.
    if (!user || user->isAnonymous)
        throw failure(404, u"user_not_found"_s);
    if (!user->emailConfirmedAt.isEmpty())
        throw failure(400, u"email_already_confirmed"_s);
    // A missing redirect_to is passed on as an empty text.
    sendSignupConfirmation(call.ctx, user->id, email, textField(body, u"redirect_to"_s));
    return ok();
}

// --- overview -------------------------------------------------------------------------------

QHash<QString, qint64> perDay(BackendContext &ctx, const QString &sql, const QVariantList &binds)
{
    // Expects a query that returns a day and a count, with one row per day: insert replaces an
    // earlier value, so a missing GROUP BY would keep the last row instead of adding up.
    QHash<QString, qint64> counts;
    for (const Database::Row &row : ctx.db().select(sql, binds))
        counts.insert(row.at(0).toString(), row.at(1).toLongLong());
    return counts;
}

// Builds the overview in three parts: current figures, the security events of the last 24 hours,
// and a day-by-day series since the first registration. User figures leave guests out, but node
// figures count the nodes of guests as well.
HttpResponse metrics(FunctionCall &call, const QJsonObject &)
{
    BackendContext &ctx = call.ctx;
    const QString cut24 = stampBefore(ctx, microsPerDay);
    const QString cut7 = stampBefore(ctx, 7 * microsPerDay);
    const QString cut30 = stampBefore(ctx, 30 * microsPerDay);
    // Guests are visitors, not users: they count in no user figure.
    const Database::Row users
        = *ctx.db().selectOne(u"SELECT COUNT(*), SUM(last_active_at > ?), SUM(last_active_at > ?), "
                              u"SUM(last_active_at > ?), MIN(substr(created_at, 1, 10)) FROM users "
                              u"WHERE is_anonymous = 0"_s,
            {cut24, cut7, cut30});
    // Each count reads only the index of its column, never the rows.
    const auto nodesAfter = [&ctx](const QString &column, const QString &cut) {
        // The column is pasted into the statement, so it must be a literal from the code; the
        // cut-off is bound.
        return ctx.db().selectValue(u"SELECT COUNT(*) FROM nodes WHERE %1 > ?"_s.arg(column), {cut});
    };
    // Read by position further down: 0 is the total, 1 to 3 are nodes added in 24 hours, 7 and 30
    // days, 4 to 6 are nodes changed in the same spans.
    const Database::Row nodes {ctx.db().selectValue(u"SELECT COUNT(*) FROM nodes"_s),
        nodesAfter(u"created_at"_s, cut24), nodesAfter(u"created_at"_s, cut7), nodesAfter(u"created_at"_s, cut30),
        nodesAfter(u"updated_at"_s, cut24), nodesAfter(u"updated_at"_s, cut7), nodesAfter(u"updated_at"_s, cut30)};
    QJsonArray events;
    qint64 events24h = 0;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT source, kind, COUNT(*) AS c FROM security_events WHERE at > ? GROUP BY source, kind "
                        u"ORDER BY c DESC, source, kind"_s,
            {cut24})) {
        // Adds up the groups, so the total equals the sum of the listed counts without another
        // query.
        events24h += row.at(2).toLongLong();
        events.append(QJsonObject {{u"source"_s, row.at(0).toString()}, {u"kind"_s, row.at(1).toString()},
            {u"count"_s, row.at(2).toLongLong()}});
    }
    const QJsonObject figures {{u"total_users"_s, users.at(0).toLongLong()},
        {u"active_users_24h"_s, users.at(1).toLongLong()}, {u"active_users_7d"_s, users.at(2).toLongLong()},
        {u"active_users_30d"_s, users.at(3).toLongLong()}, {u"total_nodes"_s, nodes.at(0).toLongLong()},
        {u"nodes_added_24h"_s, nodes.at(1).toLongLong()}, {u"nodes_added_7d"_s, nodes.at(2).toLongLong()},
        {u"nodes_added_30d"_s, nodes.at(3).toLongLong()}, {u"nodes_changed_24h"_s, nodes.at(4).toLongLong()},
        {u"nodes_changed_7d"_s, nodes.at(5).toLongLong()}, {u"nodes_changed_30d"_s, nodes.at(6).toLongLong()},
        {u"security_events_24h"_s, events24h}};

    QJsonArray series;
    // Column 4 is the earliest registration date. Without registered users MIN gives NULL, the
    // date is invalid, and the series stays empty.
    const QDate first = QDate::fromString(users.at(4).toString(), Qt::ISODate);
    if (first.isValid()) {
        const QString from = first.toString(Qt::ISODate);
        // Needs no lower bound, since the series starts at the earliest registration.
        const auto registered = perDay(
            ctx, u"SELECT substr(created_at, 1, 10) AS d, COUNT(*) FROM users WHERE is_anonymous = 0 GROUP BY d"_s, {});
        const auto active = perDay(ctx,
            u"SELECT a.day, COUNT(*) FROM user_activity a JOIN users u ON u.id = a.user_id "
            u"WHERE u.is_anonymous = 0 AND a.day >= ? GROUP BY a.day"_s,
            {from});
        // The bound drops nodes made before the first registration, for which the series has no
        // day.
        const auto created = perDay(ctx,
            u"SELECT substr(created_at, 1, 10) AS d, COUNT(*) FROM nodes WHERE created_at >= ? GROUP BY d"_s, {from});
        const auto changed = perDay(ctx,
            u"SELECT substr(updated_at, 1, 10) AS d, COUNT(*) FROM nodes WHERE updated_at >= ? GROUP BY d"_s, {from});
        const QDate today = QDate::fromString(ctx.now().left(10), Qt::ISODate);
        // Days absent from a map read as 0, so the series has no gaps: a first registration on 1
        // May and today at 3 May give three entries.
        for (QDate day = first; day <= today; day = day.addDays(1)) {
            const QString key = day.toString(Qt::ISODate);
            series.append(QJsonObject {{u"day"_s, key}, {u"registered"_s, registered.value(key)},
                {u"active_users"_s, active.value(key)}, {u"items_created"_s, created.value(key)},
                {u"items_changed"_s, changed.value(key)}});
        }
    }
    return ok({{u"metrics"_s, figures}, {u"series"_s, series}, {u"security_events"_s, events}});
}

// --- mails ----------------------------------------------------------------------------------

HttpResponse mailLog(FunctionCall &call, const QJsonObject &)
{
    BackendContext &ctx = call.ctx;
    // Recipients are read in one query and grouped by mail id, which saves a query per mail. The
    // order by rowid keeps them as sendEmail inserted them.
    QHash<qint64, QJsonArray> recipients;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT mail_id, user_id, status FROM admin_mail_recipients ORDER BY rowid"_s))
        recipients[row.at(0).toLongLong()].append(
            QJsonObject {{u"user_id"_s, row.at(1).toString()}, {u"status"_s, row.at(2).toString()}});
    QJsonArray mails;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT id, subject, body, created_at FROM admin_mails ORDER BY created_at DESC, id DESC"_s)) {
        const qint64 id = row.at(0).toLongLong();
        // The id goes out as text but is matched as a number. A mail without recipient rows gets
        // an empty array.
        mails.append(QJsonObject {{u"id"_s, QString::number(id)}, {u"subject"_s, row.at(1).toString()},
            {u"body"_s, row.at(2).toString()}, {u"created_at"_s, row.at(3).toString()},
            {u"recipients"_s, recipients.value(id)}});
    }
    return ok({{u"available"_s, true}, {u"mails"_s, mails}});
}

// Stores the mail, then goes through the recipients, sending to those who can be reached and
// recording the outcome for each. An unreachable recipient does not stop the others; the answer
// lists them under failed.
HttpResponse sendEmail(FunctionCall &call, const QJsonObject &body)
{
    BackendContext &ctx = call.ctx;
    // The subject is one header line: a line break in it would start headers of its own.
    const QString subject = textField(body, u"subject"_s).replace(u'\r', u' ').replace(u'\n', u' ');
    const QString text = textField(body, u"body"_s);
    const QJsonValue ids = body.value(u"user_ids"_s);
    // Trimming serves the check alone; subject and text are stored as written. A subject made up
    // of line breaks has become blanks by now and is refused too.
    if (subject.trimmed().isEmpty() || text.trimmed().isEmpty() || !ids.isArray() || ids.toArray().isEmpty())
        throw failure(400, u"admin_mail_missing_fields"_s);
    const QString now = ctx.now();
    // Replies go to the operator who sent the mail. If their record cannot be loaded, the reply
    // address is left empty.
    const std::optional<UserRecord> sender = loadUser(ctx, call.caller.userId);
    const QString replyTo = sender ? sender->email : QString();
    // Has to come before the loop, because the recipient rows carry the generated id.
    const qint64 mailId
        = ctx.db()
              .exec(u"INSERT INTO admin_mails (subject, body, created_at, sent_by) VALUES (?, ?, ?, ?)"_s,
                  {subject, text, now, call.caller.userId})
              .lastInsertId.toLongLong();
    qint64 sent = 0;
    QJsonArray failed;
    // Ensures one mail per person: ["a", "a", ""] sends to "a" once. Empty entries and values that
    // are not strings are skipped without appearing in failed.
    QSet<QString> seen;
    for (const QJsonValue &value : ids.toArray()) {
        const QString userId = value.toString();
        if (userId.isEmpty() || seen.contains(userId))
            continue;
        seen.insert(userId);
        const std::optional<UserRecord> user = loadUser(ctx, userId);
        // Guests and users without an address cannot receive mail; neither can an id that belongs
        // to nobody.
        const bool reachable = user && !user->isAnonymous && !user->email.isEmpty();
        if (reachable) {
            // Falls back from the chosen name to the sign-up name to the address, so {name} is not
            // replaced with nothing.
            QString name = displayName(ctx, userId, user->userMetadata);
            if (name.isEmpty())
                name = user->email;
            // The body is plain text: the name goes in as text, never as markup.
            ctx.sendMail(user->email, subject, QString(text).replace(u"{name}"_s, name), replyTo);
            // Counts mails handed to sendMail, which says nothing about delivery. The replacement
            // above works on a copy, so the placeholder is still in the text for the next
            // recipient.
            ++sent;
        } else {
            failed.append(userId);
        }
        // Written for failures as well, so that mailLog can show who was not reached.
        ctx.db().exec(u"INSERT INTO admin_mail_recipients (mail_id, user_id, status) VALUES (?, ?, ?)"_s,
            {mailId, userId, reachable ? u"sent"_s : u"failed"_s});
    }
    return ok({{u"sent"_s, sent}, {u"failed"_s, failed}});
}

// --- announcements --------------------------------------------------------------------------

HttpResponse listAnnouncements(FunctionCall &call, const QJsonObject &)
{
    BackendContext &ctx = call.ctx;
    // Serves as the JSON keys for columns 1 to 8 of the SELECT below and must keep their order.
    static const QStringList texts {u"title"_s, u"body"_s, u"title_en"_s, u"body_en"_s, u"image_url"_s, u"link_url"_s,
        u"link_label"_s, u"link_label_en"_s};
    QJsonArray list;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT id, title, body, title_en, body_en, image_url, link_url, link_label, link_label_en, "
                        u"is_active, published_at, created_at FROM announcements ORDER BY created_at DESC, id"_s)) {
        QJsonObject announcement {{u"id"_s, row.at(0).toString()}};
        // Column 0 is the id, hence the offset of one: image_url is entry 4 here and column 5 in
        // the row.
        for (qsizetype i = 0; i < texts.size(); ++i)
            announcement.insert(texts.at(i), row.at(i + 1).toString());
        announcement.insert(u"is_active"_s, row.at(9).toBool());
        announcement.insert(u"published_at"_s, textOrNull(row.at(10)));
        announcement.insert(u"created_at"_s, row.at(11).toString());
        // The count is looked up by publication stamp and not by id, so a republished announcement
        // is counted under its new stamp. One that was not published yet shows 0.
        announcement.insert(
            u"seen_count"_s, row.at(10).isNull() ? 0 : announcementSeenCount(ctx, row.at(10).toString()));
        list.append(announcement);
    }
    return ok({{u"announcements"_s, list}});
}

HttpResponse saveAnnouncement(FunctionCall &call, const QJsonObject &body)
{
    BackendContext &ctx = call.ctx;
    // An empty id means a new announcement, any other an existing one. Both paths end in the same
    // UPDATE.
    QString id = textField(body, u"id"_s);
    // Collects the binds of the UPDATE at the end in the order of its placeholders. The checks
    // below also read by position: 0 is the title, 4 the image address, 5 the link address.
    QVariantList values;
    for (const QString &key : {u"title"_s, u"body"_s, u"title_en"_s, u"body_en"_s, u"image_url"_s, u"link_url"_s,
             u"link_label"_s, u"link_label_en"_s})
        values.append(textField(body, key));
    if (values.first().toString().trimmed().isEmpty())
        throw failure(400, u"admin_announcement_title_missing"_s);
    // Everyone's app shows these addresses: only https may be published, and images the server
    // itself stored (its own address, plain http on a loopback stand-in).
    const QString image = values.at(4).toString();
    const bool ownImage = image.startsWith(ctx.baseUrl() + u"/storage/v1/object/public/announcements/"_s);
    if (!(ownImage || isEmptyOrHttps(image)) || !isEmptyOrHttps(values.at(5).toString()))
        throw failure(400, u"url_not_https"_s);
    const bool active = body.value(u"is_active"_s).toBool();
    const bool republish = body.value(u"republish"_s).toBool();
    // Null means not published yet. An existing announcement brings its stored stamp along, which
    // the UPDATE writes back unless it is renewed below.
    QVariant publishedAt;
    if (!id.isEmpty()) {
        const auto existing = ctx.db().selectOne(u"SELECT published_at FROM announcements WHERE id = ?"_s, {id});
        if (!existing)
            throw failure(404, u"announcement_not_found"_s);
        publishedAt = existing->first();
    }
    // A draft gets its stamp when it is first activated. Saving an active one again keeps the old
    // stamp unless republish is set, and switching it off keeps the stamp as well; republish on an
    // inactive one has no effect.
    if (active && (publishedAt.isNull() || republish))
        publishedAt = ctx.now();
    // Inserts a bare row that the UPDATE then fills. It comes after the checks, so a refused
    // request creates nothing.
    if (id.isEmpty()) {
        id = crypto::uuid();
        ctx.db().exec(u"INSERT INTO announcements (id, created_at) VALUES (?, ?)"_s, {id, ctx.now()});
    }
    // These three must follow the eight texts in this order, as the placeholders for is_active,
    // published_at and the WHERE clause come last.
    values.append(active ? 1 : 0);
    values.append(publishedAt);
    values.append(id);
    ctx.db().exec(u"UPDATE announcements SET title = ?, body = ?, title_en = ?, body_en = ?, image_url = ?, "
                  u"link_url = ?, link_label = ?, link_label_en = ?, is_active = ?, published_at = ? WHERE id = ?"_s,
        values);
    return ok();
}

HttpResponse deleteAnnouncement(FunctionCall &call, const QJsonObject &body)
{
    // Removes the announcement's row and leaves its stored image alone. An id that does not exist
    // also answers 200, so a repeated request does no harm.
    call.ctx.db().exec(u"DELETE FROM announcements WHERE id = ?"_s, {textField(body, u"id"_s)});
    return ok();
}

// The image type from its first bytes; the client's claim is not trusted.
QString imageExtension(const QByteArray &bytes)
{
    // None of these signatures contains a zero byte, so they can be written as plain C strings.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return u"png"_s;
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return u"jpg"_s;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return u"gif"_s;
    // RIFF alone is not enough, since WAV and AVI files start with it too. Bytes 4 to 7 hold a
    // length, and the format name follows in bytes 8 to 11.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return u"webp"_s;
    return {};
}

// The extension doubles as the subtype, as in png and image/png; jpg is the exception, because its
// registered type is image/jpeg.
QString contentTypeFor(const QString &extension)
{
    return extension == u"jpg" ? u"image/jpeg"_s : u"image/"_s + extension;
}

HttpResponse uploadAnnouncementImage(FunctionCall &call, const QJsonObject &body)
{
    BackendContext &ctx = call.ctx;
    // Without the abort option Qt skips characters outside the base64 alphabet and would decode
    // damaged input to other bytes. An empty text decodes to no bytes and is refused further down
    // as an unknown type.
    const auto decoded = QByteArray::fromBase64Encoding(
        textField(body, u"data_base64"_s).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw failure(400, u"invalid_image_data"_s);
    const QByteArray &bytes = *decoded;
    if (bytes.size() > maxAnnouncementImageBytes)
        throw failure(413, u"admin_announcement_image_too_large"_s);
    const QString extension = imageExtension(bytes);
    if (extension.isEmpty())
        throw failure(415, u"image_type_not_allowed"_s);
    // The name is random and the extension comes from the bytes, so nothing the client sends
    // becomes part of the path.
    const QString path = crypto::uuid() + u'.' + extension;
    const QString now = ctx.now();
    // The row is written before the file. If the file then fails, the throw leaves the transaction
    // before its commit.
    ctx.db().exec(u"INSERT INTO storage_objects (bucket, path, id, owner, size, content_type, cache_control, "
                  u"created_at, updated_at) VALUES ('announcements', ?, ?, ?, ?, ?, 'max-age=3600', ?, ?)"_s,
        {path, crypto::uuid(), call.caller.userId, bytes.size(), contentTypeFor(extension), now, now});
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a half-written
    // image does not appear under the final path. The conditions run in this order, and the first
    // failure skips the rest.
    QSaveFile file(ctx.storageFilePath(u"announcements"_s, path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw failure(500, u"storage_failed"_s);
    // Starts with the prefix that saveAnnouncement accepts as the server's own image, so the
    // address can be used as image_url even when the base address is plain http.
    return ok({{u"url"_s, QString(ctx.baseUrl() + u"/storage/v1/object/public/announcements/" + path)}});
}

// --- revenue --------------------------------------------------------------------------------

HttpResponse revenue(FunctionCall &call, const QJsonObject &)
{
    // Hands out the stored rows without adding anything up. The id as second sort key keeps rows
    // with the same stamp in insertion order.
    BackendContext &ctx = call.ctx;
    QJsonArray facts;
    for (const Database::Row &row : ctx.db().select(
             u"SELECT kind, amount_cents, started_at, cycle, cycle_frequency, ended_at, ref_id FROM billing_facts "
             u"ORDER BY started_at, id"_s))
        facts.append(QJsonObject {{u"kind"_s, row.at(0).toString()}, {u"amount_cents"_s, row.at(1).toLongLong()},
            {u"started_at"_s, row.at(2).toString()}, {u"cycle"_s, textOrNull(row.at(3))},
            {u"cycle_frequency"_s, row.at(4).toLongLong()}, {u"ended_at"_s, textOrNull(row.at(5))},
            {u"ref_id"_s, textOrNull(row.at(6))}});
    QJsonArray transactions;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT billed_at, gross_cents, tax_cents, fee_cents, net_cents, kind, subscription_id FROM "
                        u"billing_transactions ORDER BY billed_at, id"_s))
        transactions.append(QJsonObject {{u"billed_at"_s, row.at(0).toString()},
            {u"gross_cents"_s, row.at(1).toLongLong()}, {u"tax_cents"_s, row.at(2).toLongLong()},
            {u"fee_cents"_s, row.at(3).toLongLong()}, {u"net_cents"_s, row.at(4).toLongLong()},
            {u"kind"_s, row.at(5).toString()}, {u"subscription_id"_s, textOrNull(row.at(6))}});
    return ok({{u"facts"_s, facts}, {u"transactions"_s, transactions}});
}

// Listed in the action table although it ends in an error, so the console gets a 503 with a reason
// instead of the 400 for an unknown action.
HttpResponse syncPaddle(FunctionCall &, const QJsonObject &)
{
    // No payment provider is reachable from the stand-in.
    throw failure(503, u"payment_provider_not_configured"_s);
}

// --- the function ---------------------------------------------------------------------------

using Action = HttpResponse (*)(FunctionCall &, const QJsonObject &);

// Built on the first call and shared afterwards. A name that is not in the table yields a null
// pointer, which adminDashboard checks before calling. A new handler becomes reachable by adding
// it here.
const QHash<QString, Action> &actions()
{
    static const QHash<QString, Action> table {{u"get_settings"_s, getSettings}, {u"set_version"_s, setVersion},
        {u"list_users"_s, listUsers}, {u"user_detail"_s, userDetail}, {u"metrics"_s, metrics}, {u"mail_log"_s, mailLog},
        {u"send_email"_s, sendEmail}, {u"create_user"_s, createUserAction}, {u"delete_user"_s, deleteUserAction},
        {u"resend_confirmation"_s, resendConfirmation}, {u"list_announcements"_s, listAnnouncements},
        {u"save_announcement"_s, saveAnnouncement}, {u"delete_announcement"_s, deleteAnnouncement},
        {u"upload_announcement_image"_s, uploadAnnouncementImage}, {u"revenue"_s, revenue},
        {u"sync_paddle"_s, syncPaddle}};
    return table;
}

HttpResponse adminDashboard(FunctionCall &call)
{
    BackendContext &ctx = call.ctx;
    // The right comes first: a non-admin learns nothing, not even which actions exist.
    if (!ctx.isAdmin(call.caller))
        throw jsonError(403, QJsonObject {{u"message"_s, u"admin_required"_s}}, SecurityKind::AdminDenied);
    // A body that is not a JSON object reads as an empty one, so it has no action name and ends in
    // unknown_action.
    const QJsonObject body = call.body.toObject();
    const Action action = actions().value(body.value(u"action"_s).toString());
    if (!action)
        throw failure(400, u"unknown_action"_s);
    // Opened after the checks on right and action, so refused requests start no transaction.
    // Handlers run inside it and need no commit of their own.
    Transaction transaction(ctx.db());
    try {
        HttpResponse response = action(call, body);
        // The commit has to come before runAfterCommit: queued work must not start for changes
        // that could still fail to be stored.
        transaction.commit();
        ctx.runAfterCommit();
        return response;
    } catch (...) {
        // Clears what the failed action had queued, so it cannot run after a later commit. The
        // error is then passed on unchanged for the caller to answer.
        ctx.dropAfterCommit();
        throw;
    }
}

} // namespace

// Loads prepared rows into the billing and event tables. A missing list reads as an empty array
// and adds nothing. The billing tables must have been created by registerAdminDashboard;
// product_events is not among the tables set up there and must exist already.
void insertAdminFixtureRows(BackendContext &ctx, const QJsonObject &fixture)
{
    for (const QJsonValue &value : fixture.value(u"billing_facts"_s).toArray()) {
        const QJsonObject fact = value.toObject();
        // The optional fields go through toVariant(), so that a missing value is stored as NULL
        // and not as "". The default of 1 for cycle_frequency is repeated here because a column
        // named in the INSERT does not use its own default.
        ctx.db().exec(u"INSERT INTO billing_facts (kind, amount_cents, started_at, cycle, cycle_frequency, ended_at, "
                      u"ref_id) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {fact.value(u"kind"_s).toString(), fact.value(u"amount_cents"_s).toInteger(),
                fact.value(u"started_at"_s).toString(), fact.value(u"cycle"_s).toVariant(),
                fact.value(u"cycle_frequency"_s).toInteger(1), fact.value(u"ended_at"_s).toVariant(),
                fact.value(u"ref_id"_s).toVariant()});
    }
    for (const QJsonValue &value : fixture.value(u"billing_transactions"_s).toArray()) {
        const QJsonObject t = value.toObject();
        // A missing amount is stored as 0 and a missing kind as "payment". net_cents is taken as
        // given and not computed from the other amounts.
        ctx.db().exec(u"INSERT INTO billing_transactions (billed_at, gross_cents, tax_cents, fee_cents, net_cents, "
                      u"kind, subscription_id) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {t.value(u"billed_at"_s).toString(), t.value(u"gross_cents"_s).toInteger(),
                t.value(u"tax_cents"_s).toInteger(), t.value(u"fee_cents"_s).toInteger(),
                t.value(u"net_cents"_s).toInteger(), t.value(u"kind"_s).toString(u"payment"_s),
                t.value(u"subscription_id"_s).toVariant()});
    }
    for (const QJsonValue &value : fixture.value(u"product_events"_s).toArray()) {
        const QJsonObject event = value.toObject();
        // An event without a stamp is dated to the moment of loading.
        ctx.db().exec(u"INSERT INTO product_events (user_id, event, created_at) VALUES (?, ?, ?)"_s,
            {event.value(u"user_id"_s).toString(), event.value(u"event"_s).toString(),
                event.value(u"created_at"_s).toString(ctx.now())});
    }
}

// Creates the tables before the function is added, so no request can reach a handler whose tables
// are absent. The nodes table has to exist by then, because createTables puts indexes on it.
void registerAdminDashboard(BackendContext &ctx)
{
    createTables(ctx.db());
    EdgeFunction function {adminDashboard};
    // Announcement images travel as base64 in the body.
    function.maxBodyBytes = 5 * 1024 * 1024;
    ctx.functions().add(u"admin-dashboard"_s, function);
}

} // namespace kirt::backend
