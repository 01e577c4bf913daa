/*
 * Seals account passwords, turns synced calendar events into tasks, and clears the rows that
 * depend on a deleted account or connection. Registration puts the functions into the RPC registry
 * and the clean-up on the delete hooks of three tables. Both ways of making a task read the event
 * through the same columns, insert a node, and then write the node's id back to the event. That
 * stored id is what keeps a repeated call from making a second task. Ownership and membership are
 * checked against the caller before anything is written.
 */
#include "calendar_mail_rpcs.h"

#include "backend_context.h"
#include "crypto.h"
#include "registries.h"
#include "rest_handler.h"
#include "schema.h"
#include "timestamp.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Parsed timestamps count microseconds, so one minute is 60,000,000.
constexpr qint64 microsPerMinute = 60 * 1000000LL;
// Used when an event's times cannot be read or lie less than a minute apart.
constexpr qint64 defaultEstimateMinutes = 30;

// The table name ends up in the SQL text, where it cannot be bound as a value, so it comes from
// this fixed choice and never from the argument itself. Any other kind gives an empty string,
// which the caller must refuse.
QString accountTable(const QString &kind)
{
    if (kind == u"calendar")
        return u"calendar_accounts"_s;
    if (kind == u"email")
        return u"email_accounts"_s;
    return {};
}

// The password is sealed with the account id bound in, so a stored value cannot be moved to
// another account. Neither the secret nor the arguments of this call are ever logged or
// answered: the reply is the new secret's id alone.
QJsonValue setAccountSecret(RpcCall &call)
{
    Database &db = call.ctx.db();
    const QString kind = call.args.value(u"p_kind"_s).toString();
    const QString table = accountTable(kind);
    if (table.isEmpty())
        throw rpcRefusal(u"invalid_kind"_s);
    const QString accountId = call.args.value(u"p_account_id"_s).toString();
    // Asking for id and owner together gives one answer for a missing account and for somebody
    // else's, so the reply does not tell them apart.
    const bool owned = db.selectOne(u"SELECT 1 FROM %1 WHERE id = ? AND user_id = ?"_s.arg(quoteIdentifier(table)),
                             {accountId, call.caller.userId})
                           .has_value();
    if (!owned)
        throw rpcRefusal(u"account_not_found"_s);
    const QString secret = call.args.value(u"p_secret"_s).toString();
    // Checked last, so an empty secret for a foreign account is still answered with
    // "account_not_found".
    if (secret.isEmpty())
        throw rpcRefusal(u"empty_secret"_s);

    const crypto::Sealed sealed = crypto::seal(call.ctx.config().encryptionKey(), secret.toUtf8(), accountId.toUtf8());
    const QString id = crypto::uuid();
    // The old id has to be read before the update below overwrites it.
    const QString previous
        = db.selectValue(u"SELECT password_secret_id FROM %1 WHERE id = ?"_s.arg(quoteIdentifier(table)), {accountId})
              .toString();
    // Two deletes, because the row may name a secret that was stored under another account id,
    // while the second one catches whatever is filed under this kind and account. Afterwards the
    // new secret is the account's only one.
    if (!previous.isEmpty())
        db.exec(u"DELETE FROM account_secrets WHERE id = ?"_s, {previous});
    db.exec(u"DELETE FROM account_secrets WHERE kind = ? AND account_id = ?"_s, {kind, accountId});
    db.exec(u"INSERT INTO account_secrets (id, user_id, kind, account_id, ciphertext, nonce, created_at) "
            u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
        {id, call.caller.userId, kind, accountId, sealed.ciphertext, sealed.nonce, call.ctx.now()});
    // The row now names the new secret, and the next call will find this id as its previous one.
    db.exec(u"UPDATE %1 SET password_secret_id = ? WHERE id = ?"_s.arg(quoteIdentifier(table)), {id, accountId});
    return id;
}

// An event as stored, with the times still as text, because a caller may have to pass them on
// unparsed. The members stand in the order of eventColumns.
struct CalendarEvent {
    QString id;
    QString subject;
    QString location;
    QString webLink;
    QString startsAt;
    QString endsAt;
    QString taskId;
};

// readEvent takes these by position, so a column added or moved here needs the same change there
// and in the struct.
const QString eventColumns = u"id, subject, location, web_link, starts_at, ends_at, task_id"_s;

CalendarEvent readEvent(const Database::Row &row)
{
    return CalendarEvent {row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
        row.at(4).toString(), row.at(5).toString(), row.at(6).toString()};
}

// The location and the web address of an event, one per line, when present.
QString eventBody(const CalendarEvent &event)
{
    // "Room 4" with a web address gives two lines, one of them alone gives a single line without a
    // break, and neither gives an empty string, which insertTask then leaves out.
    QStringList lines;
    for (const QString &line : {event.location.trimmed(), event.webLink.trimmed()}) {
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines.join(u'\n');
}

// Takes the row by value because it completes and prunes it. The fields set here win over the same
// keys from the caller.
QString insertTask(BackendContext &ctx, QJsonObject row)
{
    const QString id = u"task-"_s + crypto::uuid();
    // Read once, so a new task has identical created, updated and touched times.
    const QString now = ctx.now();
    row.insert(u"id"_s, id);
    row.insert(u"kind"_s, u"task"_s);
    row.insert(u"status"_s, u"open"_s);
    row.insert(u"sort_order"_s, 0);
    row.insert(u"created_at"_s, now);
    row.insert(u"updated_at"_s, now);
    row.insert(u"touched_at"_s, now);
    // Drops null and empty text fields, so that a task without a body carries no "body" at all.
    // Numbers stay, including the sort order of 0. erase returns the next position, which is why
    // the loop advances only when nothing was removed.
    for (auto it = row.begin(); it != row.end();) {
        if (it.value().isNull() || (it.value().isString() && it.value().toString().isEmpty()))
            it = row.erase(it);
        else
            ++it;
    }
    insertTableRow(ctx, *Schema::instance().table(u"nodes"_s), row, {});
    return id;
}

// Replaces any earlier link. The rule id is an empty QVariant when the user asked for the task
// directly.
void linkEventToTask(Database &db, const QString &eventId, const QString &taskId, const QVariant &ruleId)
{
    db.exec(u"UPDATE calendar_events SET task_id = ?, auto_rule_id = ? WHERE id = ?"_s, {taskId, ruleId, eventId});
}

QJsonValue createTaskFromEvent(RpcCall &call)
{
    BackendContext &ctx = call.ctx;
    Database &db = ctx.db();
    const QString eventId = call.args.value(u"p_event_id"_s).toString();
    const QString workspaceId = call.args.value(u"p_workspace_id"_s).toString();
    const std::optional<Database::Row> stored
        = db.selectOne(u"SELECT "_s + eventColumns + u" FROM calendar_events WHERE id = ? AND user_id = ?",
            {eventId, call.caller.userId});
    // The event comes before the workspace, so a caller who owns neither hears about the event.
    if (!stored)
        throw rpcRefusal(u"event_not_found"_s);
    if (!ctx.isMember(call.caller.userId, workspaceId))
        throw rightsRefusal(u"not a member of this workspace"_s);
    const CalendarEvent event = readEvent(*stored);
    // An earlier link counts only while its node exists. If the task was deleted, a new one is
    // made and the link moves to it. For an existing task the requested workspace plays no part
    // beyond the membership check.
    if (!event.taskId.isEmpty() && db.selectOne(u"SELECT 1 FROM nodes WHERE id = ?"_s, {event.taskId}))
        return event.taskId;

    const std::optional<qint64> start = parseTimestampMicros(event.startsAt);
    const std::optional<qint64> end = parseTimestampMicros(event.endsAt);
    // Whole minutes, cut down: 09:00 to 09:45 is 2,700,000,000 microseconds and gives 45. Thirty
    // seconds give 0 and an end before the start gives a negative number or 0; both fall back to
    // the default below, as do unreadable times.
    const qint64 minutes = start && end ? (*end - *start) / microsPerMinute : 0;
    const QString title = event.subject.trimmed();
    const QString taskId = insertTask(ctx,
        QJsonObject {{u"title"_s, title.isEmpty() ? u"Meeting"_s : title}, {u"body"_s, eventBody(event)},
            {u"due_date"_s, event.startsAt}, {u"estimate_min"_s, minutes >= 1 ? minutes : defaultEstimateMinutes},
            {u"workspace_id"_s, workspaceId}});
    linkEventToTask(db, event.id, taskId, QVariant());
    return taskId;
}

// Falls back to UTC when the user has no stored zone or its name is unknown, so day counting
// always has a valid zone.
QTimeZone userZone(Database &db, const QString &userId)
{
    const QString name
        = db.selectValue(u"SELECT time_zone FROM user_preferences WHERE user_id = ?"_s, {userId}).toString();
    const QTimeZone zone(name.toUtf8());
    return name.isEmpty() || !zone.isValid() ? QTimeZone::utc() : zone;
}

// A rule as enabledRules selects it, filled by position in the same order as its column list. The
// due offset is signed, so -60 means an hour before the start, and lead days of 0 mean meetings of
// today alone.
struct SeriesRule {
    QString id;
    QString source;
    QString sourceUid;
    QString workspaceId;
    QString title;
    QString projectId;
    QString body;
    qint64 estimateMin = 0;
    qint64 dueOffsetMin = 0;
    qint64 leadDays = 0;
};

// Oldest rule first, with the id to settle ties, so repeated runs go through the rules in the same
// order.
QList<SeriesRule> enabledRules(Database &db, const QString &userId)
{
    QList<SeriesRule> rules;
    for (const Database::Row &row :
        db.select(u"SELECT id, source, source_uid, workspace_id, title, project_id, body, estimate_min, "
                  u"due_offset_min, lead_days FROM calendar_series_rules WHERE user_id = ? AND enabled = 1 "
                  u"ORDER BY created_at, id"_s,
            {userId}))
        rules.append(SeriesRule {row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
            row.at(4).toString(), row.at(5).toString(), row.at(6).toString(), row.at(7).toLongLong(),
            row.at(8).toLongLong(), row.at(9).toLongLong()});
    return rules;
}

// Tasks for the coming meetings of each enabled series rule, once each: an event that already
// has a task is left alone, and only meetings that start within the rule's lead days (counted in
// the user's own calendar days) get one now.
QJsonValue applySeriesRules(RpcCall &call)
{
    BackendContext &ctx = call.ctx;
    Database &db = ctx.db();
    const QString &userId = call.caller.userId;
    const QTimeZone zone = userZone(db, userId);
    // One reading of the clock serves all rules, so the SQL filter and the day count cannot
    // disagree about the present.
    const qint64 nowMicros = ctx.clock().nowMicros();
    const QString now = formatTimestampMicros(nowMicros);
    // The day depends on the zone: 22:30 UTC is already tomorrow for a user two hours ahead.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMicros / 1000, zone).date();
    const QSet<QString> members = ctx.memberWorkspaces(userId);
    qint64 created = 0;
    for (const SeriesRule &rule : enabledRules(db, userId)) {
        // A user who has left a workspace may still have rules for it. Such a rule is passed over
        // without failing the others.
        if (!members.contains(rule.workspaceId))
            continue;
        // Looked up once per rule, and only within the rule's workspace, so the name of a project
        // elsewhere is not copied into the task.
        const QVariant projectName = rule.projectId.isEmpty()
            ? QVariant()
            : db.selectValue(
                u"SELECT name FROM projects WHERE id = ? AND workspace_id = ?"_s, {rule.projectId, rule.workspaceId});
        // The filter looks at the link alone and not at the node behind it, so unlike
        // createTaskFromEvent it skips an event that still names a deleted task.
        const QList<Database::Row> events = db.select(u"SELECT "_s + eventColumns
                + u" FROM calendar_events WHERE user_id = ? AND source = ? AND source_uid = ? AND is_cancelled = 0 "
                  u"AND task_id IS NULL AND starts_at > ? ORDER BY starts_at, id",
            {userId, rule.source, rule.sourceUid, now});
        for (const Database::Row &row : events) {
            const CalendarEvent event = readEvent(row);
            const std::optional<qint64> start = parseTimestampMicros(event.startsAt);
            if (!start)
                continue;
            const QDate startDay = QDateTime::fromMSecsSinceEpoch(*start / 1000, zone).date();
            // With lead days of 1 and today the 6th, a meeting on the 7th counts 1 and passes,
            // while one on the 8th counts 2 and waits for a later run.
            if (today.daysTo(startDay) > rule.leadDays)
                continue;
            // A start at 09:00 with an offset of -60 is due at 08:00. The offset does not affect
            // the lead day test, which uses the start.
            const qint64 due = *start + rule.dueOffsetMin * microsPerMinute;
            const QString dueText = formatTimestampMicros(due);
            // The rule's title wins, then the event's subject, then a fixed word, so the task
            // never has a blank title.
            const QString title = !rule.title.trimmed().isEmpty() ? rule.title.trimmed()
                : !event.subject.trimmed().isEmpty()              ? event.subject.trimmed()
                                                                  : u"Meeting"_s;
            // The due date and the deadline are the same moment in full, whereas "deadline_time"
            // is the clock time in the user's zone. A body in the rule replaces the event's
            // location and address entirely.
            QJsonObject task {{u"title"_s, title}, {u"estimate_min"_s, rule.estimateMin},
                {u"body"_s, rule.body.isEmpty() ? eventBody(event) : rule.body}, {u"due_date"_s, dueText},
                {u"deadline"_s, dueText},
                {u"deadline_time"_s, QDateTime::fromMSecsSinceEpoch(due / 1000, zone).time().toString(u"HH:mm"_s)},
                {u"workspace_id"_s, rule.workspaceId}};
            // The project id is kept even when no name was found; only the name is then left out.
            if (!rule.projectId.isEmpty()) {
                task.insert(u"project_id"_s, rule.projectId);
                if (projectName.isValid())
                    task.insert(u"project"_s, projectName.toString());
            }
            // The node is inserted while the arguments are evaluated, so it exists before the
            // event points to it.
            linkEventToTask(db, event.id, insertTask(ctx, task), rule.id);
            ++created;
        }
    }
    return created;
}

// A missing, null or non-text value becomes an empty string, which the deletes below take as no
// secret.
QString field(const QJsonObject &row, const QString &key)
{
    return row.value(key).toString();
}

void deleteCalendarAccounts(BackendContext &ctx, const Caller &, const QList<QJsonObject> &rows)
{
    for (const QJsonObject &row : rows)
        removeAccountData(ctx.db(), u"calendar"_s, field(row, u"id"_s), field(row, u"password_secret_id"_s));
}

void deleteEmailAccounts(BackendContext &ctx, const Caller &, const QList<QJsonObject> &rows)
{
    for (const QJsonObject &row : rows)
        removeAccountData(ctx.db(), u"email"_s, field(row, u"id"_s), field(row, u"password_secret_id"_s));
}

// Events and messages of this source are found by user and not by connection: messages are filed
// under "m365:" followed by the user id. Deleting a connection therefore clears all of that user's
// m365 events and messages.
void deleteM365Connections(BackendContext &ctx, const Caller &, const QList<QJsonObject> &rows)
{
    Database &db = ctx.db();
    for (const QJsonObject &row : rows) {
        const QString id = field(row, u"id"_s);
        const QString userId = field(row, u"user_id"_s);
        const QString secretId = field(row, u"refresh_token_secret_id"_s);
        if (!secretId.isEmpty())
            db.exec(u"DELETE FROM account_secrets WHERE id = ?"_s, {secretId});
        db.exec(u"DELETE FROM calendar_events WHERE user_id = ? AND source = 'm365'"_s, {userId});
        db.exec(u"DELETE FROM workspace_account_links WHERE account_kind = 'm365' AND account_id = ?"_s, {id});
        db.exec(u"DELETE FROM email_messages WHERE account_id = ?"_s, {QString(u"m365:"_s + userId)});
    }
}

} // namespace

void removeAccountData(Database &db, const QString &kind, const QString &accountId, const QString &secretId)
{
    // The secret the row named goes even when it was stored under an earlier id of the row.
    if (!secretId.isEmpty())
        db.exec(u"DELETE FROM account_secrets WHERE id = ?"_s, {secretId});
    db.exec(u"DELETE FROM account_secrets WHERE kind = ? AND account_id = ?"_s, {kind, accountId});
    db.exec(u"DELETE FROM workspace_account_links WHERE account_kind = ? AND account_id = ?"_s, {kind, accountId});
    // Every kind other than "email" takes the second branch, so a new kind of account needs its
    // own case here.
    if (kind == u"email")
        db.exec(u"DELETE FROM email_messages WHERE account_id = ?"_s, {accountId});
    else
        db.exec(u"DELETE FROM meetings WHERE calendar_account_id = ?"_s, {accountId});
}

// The argument names are those that the functions read from call.args, and the hooks are keyed by
// table name; a change on one side needs the other.
void registerCalendarMailRpcs(BackendContext &ctx)
{
    RpcRegistry &rpcs = ctx.rpcs();
    rpcs.add(u"set_account_secret"_s, RpcFunction {{u"p_kind"_s, u"p_account_id"_s, u"p_secret"_s}, setAccountSecret});
    rpcs.add(u"apply_my_calendar_series_rules"_s, RpcFunction {{}, applySeriesRules});
    rpcs.add(u"create_task_from_event"_s, RpcFunction {{u"p_event_id"_s, u"p_workspace_id"_s}, createTaskFromEvent});
    ctx.addDeleteHook(u"calendar_accounts"_s, deleteCalendarAccounts);
    ctx.addDeleteHook(u"email_accounts"_s, deleteEmailAccounts);
    ctx.addDeleteHook(u"m365_connections"_s, deleteM365Connections);
}

} // namespace kirt::backend
