/*
 * Deletes accounts, records product events and fills a guest's first workspace. Both ways for an
 * account to go, the user's own request and the seven-day limit on guests, end in
 * deleteUserAccount, which clears the outbox, then the workspaces nobody else belongs to, then the
 * remaining rows and the user row. Removing a file can't be rolled back, so the outbox's mail
 * files go in a callback that waits for the commit. registerAccountRpcs has to run first: it
 * creates the product_events table and the outbox column that the other functions use.
 */
#include "account_rpcs.h"

#include "backend_context.h"
#include "registries.h"
#include "rest_handler.h"
#include "schema.h"
#include "timestamp.h"
#include "workspace_rpcs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Work-on times of the example board fall at this local hour.
constexpr int exampleHour = 9;
// That is 604,800,000,000 microseconds, more than 32 bits hold; the LL makes the whole product
// 64-bit.
constexpr qint64 guestLifeMicros = 7LL * 24 * 3600 * 1000000;

// Rows that stay when a user goes: the record of refused requests keeps its own history.
const QStringList keptUserTables {u"security_events"_s};

// Reads the table list from the database itself, so a table added later is covered as long as its
// owner column is called user_id.
QStringList tablesWithUserColumn(Database &db)
{
    QStringList tables;
    for (const Database::Row &row :
        db.select(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s)) {
        const QString name = row.first().toString();
        if (keptUserTables.contains(name))
            continue;
        // Rows of shared workspaces (comments, completions) belong to the workspace's history.
        if (const Table *table = Schema::instance().table(name); table && table->rights == Rights::Workspace)
            continue;
        if (db.selectOne(u"SELECT 1 FROM pragma_table_info(?) WHERE name = 'user_id'"_s, {name}))
            tables.append(name);
    }
    return tables;
}

QJsonValue deleteOwnAccount(RpcCall &call)
{
    // The operators' console needs one admin at all times: the last one appoints another first.
    Database &db = call.ctx.db();
    const bool admin = db.selectOne(u"SELECT 1 FROM admin_users WHERE user_id = ?"_s, {call.caller.userId}).has_value();
    // Counted before anything is deleted. With two admins the count is 2 and the first may go; the
    // second then finds 1 and is refused.
    if (admin && db.selectValue(u"SELECT COUNT(*) FROM admin_users"_s).toLongLong() <= 1)
        throw rpcRefusal(u"last_admin"_s);
    deleteUserAccount(call.ctx, call.caller.userId);
    return QJsonValue::Undefined;
}

QJsonValue logProductEvent(RpcCall &call)
{
    static const QRegularExpression eventPattern(u"^[a-z0-9_]{1,64}$"_s);
    const QJsonValue event = call.args.value(u"p_event"_s);
    if (!event.isString() || !eventPattern.match(event.toString()).hasMatch())
        throw rpcRefusal(u"invalid_event"_s);
    call.ctx.db().exec(u"INSERT INTO product_events (user_id, event, created_at) VALUES (?, ?, ?)"_s,
        {call.caller.userId, event.toString(), call.ctx.now()});
    return QJsonValue::Undefined;
}

QJsonArray exampleBoard(const QString &language)
{
    QFile file(u":/guest_board_%1.json"_s.arg(language));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the example board is missing from the server's resources");
    return QJsonDocument::fromJson(file.readAll()).array();
}

// A stored name that QTimeZone doesn't know yields an invalid zone, and UTC stands in for it.
QTimeZone userZone(BackendContext &ctx, const QString &userId)
{
    const QVariant name = ctx.db().selectValue(u"SELECT time_zone FROM user_preferences WHERE user_id = ?"_s, {userId});
    const QTimeZone zone(name.toString().toUtf8());
    return zone.isValid() ? zone : QTimeZone::utc();
}

// A guest's first look at the app: an example board in the guest's language, put into an
// empty personal workspace. Any other caller, or a board that already holds something, gets 0.
QJsonValue seedGuestBoard(RpcCall &call)
{
    BackendContext &ctx = call.ctx;
    if (!call.caller.isAnonymousUser)
        return 0;
    const QString workspace = ensurePersonalWorkspace(ctx, call.caller.userId);
    if (ctx.db().selectOne(u"SELECT 1 FROM nodes WHERE workspace_id = ? LIMIT 1"_s, {workspace}))
        return 0;
    // Only the exact text en picks English; anything else, a missing argument included, reads as
    // German.
    const QString language = call.args.value(u"p_lang"_s).toString() == u"en" ? u"en"_s : u"de"_s;
    const QJsonArray board = exampleBoard(language);

    const qint64 nowMicros = ctx.clock().nowMicros();
    const QString stamp = formatTimestampMicros(nowMicros);
    // Ids join the clock's milliseconds and the item's index: the fourth item seeded at
    // 1700000000000 becomes node-seed-1700000000000-3.
    const QString idPrefix = u"node-seed-%1-"_s.arg(nowMicros / 1000);
    const QTimeZone zone = userZone(ctx, call.caller.userId);
    // The day is taken in the guest's zone: at 23:30 UTC a guest two hours ahead is already on the
    // next date.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMicros / 1000, zone).date();
    QHash<QString, QString> idsByKey;
    // Ids are handed out in a pass of their own, so an item may name a goal or parent that stands
    // later in the board.
    for (qsizetype index = 0; index < board.size(); ++index)
        idsByKey.insert(
            board.at(index).toObject().value(u"key"_s).toString(), QString(idPrefix + QString::number(index)));

    const Table &nodes = *Schema::instance().table(u"nodes"_s);
    for (qsizetype index = 0; index < board.size(); ++index) {
        QJsonObject item = board.at(index).toObject();
        QJsonObject row;
        row.insert(u"id"_s, idsByKey.value(item.value(u"key"_s).toString()));
        row.insert(u"workspace_id"_s, workspace);
        for (const QString &key : {u"goal"_s, u"parent"_s}) {
            if (item.contains(key))
                row.insert(QString(key + u"_id"), idsByKey.value(item.value(key).toString()));
        }
        if (item.contains(u"due_in_days"_s)) {
            // With today at 10 March, due_in_days 2 gives 12 March, 09:00 local time. Adding days
            // to the date keeps that hour across a daylight saving change.
            const QDateTime due(today.addDays(item.value(u"due_in_days"_s).toInteger()), QTime(exampleHour, 0), zone);
            row.insert(u"due_date"_s, formatTimestampMicros(due.toMSecsSinceEpoch() * 1000));
        }
        for (const QString &key : {u"key"_s, u"goal"_s, u"parent"_s, u"due_in_days"_s})
            item.remove(key);
        for (auto it = item.constBegin(); it != item.constEnd(); ++it)
            row.insert(it.key(), it.value());
        // Set after the copy, so the position in the board wins over a sort_order in the item; the
        // stamps likewise.
        row.insert(u"sort_order"_s, double(index));
        for (const QString &key : {u"created_at"_s, u"updated_at"_s, u"touched_at"_s})
            row.insert(key, stamp);
        insertTableRow(ctx, nodes, row, call.caller.userId);
    }
    return qint64(board.size());
}

} // namespace

namespace {

// Mails and text messages the server wrote to the user's addresses and numbers, with their
// mail files (once the transaction committed): the outbox keeps nothing of a deleted user.
void removeOutboxOf(BackendContext &ctx, const QString &userId)
{
    // Has to run while the user's row and phone links still exist, since the recipients to look
    // for come from them.
    Database &db = ctx.db();
    QStringList recipients;
    const std::optional<Database::Row> user
        = db.selectOne(u"SELECT email, new_email FROM users WHERE id = ?"_s, {userId});
    if (user) {
        for (const QVariant &address : *user) {
            if (!address.toString().isEmpty())
                recipients.append(address.toString().toLower());
        }
    }
    for (const QString &sql : {u"SELECT phone FROM inbound_phone_links WHERE user_id = ?"_s,
             u"SELECT phone FROM phone_link_codes WHERE user_id = ?"_s}) {
        // The plus sign is added to match the outbox's recipients: 491715550002 is looked for as
        // +491715550002.
        for (const Database::Row &row : db.select(sql, {userId}))
            recipients.append(u'+' + row.first().toString());
    }
    QList<qint64> ids;
    for (const Database::Row &row : db.select(u"SELECT id, recipient, user_id FROM outbox"_s)) {
        // The user id finds messages to numbers the user has since given up; the recipient finds
        // rows without a user_id, such as those written before the column existed.
        if (row.at(2).toString() == userId || recipients.contains(row.at(1).toString().trimmed().toLower()))
            ids.append(row.at(0).toLongLong());
    }
    for (qint64 id : ids)
        db.exec(u"DELETE FROM outbox WHERE id = ?"_s, {id});
    const QString folder = QDir(ctx.dataDir()).filePath(u"outbox"_s);
    // Captured by value, because the callback runs after this function has returned. Ids are
    // padded to six digits, so 42 names 000042.eml; for a message without a file, remove just
    // returns false.
    ctx.afterCommit([folder, ids] {
        for (qint64 id : ids)
            QFile::remove(QDir(folder).filePath(u"%1.eml"_s.arg(id, 6, 10, QLatin1Char('0'))));
    });
}

} // namespace

int deleteExpiredGuests(BackendContext &ctx)
{
    Database &db = ctx.db();
    const qint64 now = ctx.clock().nowMicros();
    QStringList expired;
    for (const Database::Row &row : db.select(u"SELECT id, created_at FROM users WHERE is_anonymous = 1"_s)) {
        const std::optional<qint64> created = parseTimestampMicros(row.at(1).toString());
        // Exactly seven days old counts as expired. A created_at that doesn't parse leaves the
        // guest in place.
        if (created && now - *created >= guestLifeMicros)
            expired.append(row.at(0).toString());
    }
    for (const QString &userId : expired) {
        // Callbacks still queued from before are dropped, so that the run after this commit covers
        // this guest alone.
        ctx.dropAfterCommit();
        Transaction transaction(db);
        deleteUserAccount(ctx, userId);
        transaction.commit();
        ctx.runAfterCommit();
    }
    return int(expired.size());
}

void deleteUserAccount(BackendContext &ctx, const QString &userId)
{
    Database &db = ctx.db();
    removeOutboxOf(ctx, userId);
    // Runs while the membership rows are still there to count. A workspace with this user alone
    // counts 1 and is deleted whole; with a second member it counts 2 and stays.
    for (const Database::Row &row : db.select(u"SELECT workspace_id FROM workspace_members WHERE user_id = ? AND "
                                              u"(SELECT COUNT(*) FROM workspace_members AS others WHERE "
                                              u"others.workspace_id = workspace_members.workspace_id) = 1"_s,
             {userId}))
        deleteWorkspaceData(ctx, row.first().toString());
    // Rows keyed by a session or a factor go before the sessions and factors themselves.
    db.exec(u"DELETE FROM refresh_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id = ?)"_s, {userId});
    db.exec(
        u"DELETE FROM mfa_challenges WHERE factor_id IN (SELECT id FROM mfa_factors WHERE user_id = ?)"_s, {userId});
    // A table name can't be a bound parameter, so it is quoted into the statement; the user id
    // stays bound.
    for (const QString &table : tablesWithUserColumn(db))
        db.exec(u"DELETE FROM %1 WHERE user_id = ?"_s.arg(quoteIdentifier(table)), {userId});
    db.exec(u"DELETE FROM users WHERE id = ?"_s, {userId});
    ctx.removeStorageObjects(u"avatars"_s, userId + u'/');
}

void registerAccountRpcs(BackendContext &ctx)
{
    // Written to be run again on an existing database, hence IF NOT EXISTS here and the column
    // test below: SQLite's ADD COLUMN has no such clause and fails on a column that exists.
    ctx.db().exec(u"CREATE TABLE IF NOT EXISTS product_events (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT "
                  u"NOT NULL, event TEXT NOT NULL, created_at TEXT NOT NULL)"_s);
    ctx.db().exec(u"CREATE INDEX IF NOT EXISTS product_events_user ON product_events (user_id)"_s);
    // Text messages name their user, so that a deleted user's go even after the number changed.
    if (!ctx.db().selectOne(u"SELECT 1 FROM pragma_table_info('outbox') WHERE name = 'user_id'"_s))
        ctx.db().exec(u"ALTER TABLE outbox ADD COLUMN user_id TEXT"_s);
    RpcRegistry &rpcs = ctx.rpcs();
    rpcs.add(u"delete_user_account"_s, RpcFunction {{}, deleteOwnAccount});
    rpcs.add(u"log_product_event"_s, RpcFunction {{u"p_event"_s}, logProductEvent});
    rpcs.add(u"seed_guest_board"_s, RpcFunction {{u"p_lang"_s}, seedGuestBoard});
}

} // namespace kirt::backend
