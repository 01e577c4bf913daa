/*
 * Implements the server procedures that change nodes beyond plain row writes: completing,
 * reopening, moving between workspaces, logging work and marking as started. Registration ties
 * each one to its name and argument names. A handler builds a NodeRows, fetches the named node
 * through a membership check and then writes by id. Completing is the longest path: it marks the
 * targets done, records history for tasks, may create the next occurrence of a series, and last
 * looks at the parent's children, so that the report reflects the writes before it.
 */
#include "node_rpcs.h"

#include "backend_context.h"
#include "crypto.h"
#include "registries.h"
#include "row_values.h"
#include "schema.h"
#include "timestamp.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

const Table &nodesTable()
{
    // Looked up once and shared afterwards. The schema has to define "nodes", since the pointer is
    // dereferenced at once.
    static const Table *table = Schema::instance().table(u"nodes"_s);
    return *table;
}

bool isTaskOrGoal(const QJsonObject &node)
{
    const QString kind = node.value(u"kind"_s).toString();
    return kind == u"task" || kind == u"goal";
}

// These kinds hold content and are not completed or worked on. A kind outside this list and the
// one above belongs to neither group.
bool isItemKind(const QJsonObject &node)
{
    const QString kind = node.value(u"kind"_s).toString();
    return kind == u"note" || kind == u"link" || kind == u"file";
}

// A missing key, a null and a non-string all read as an empty string, which callers take as "not
// set".
QString text(const QJsonObject &row, const QString &key)
{
    return row.value(key).toString();
}

// The "nodes" rows, read and written column by column through the table's allow-list.
class NodeRows {
public:
    explicit NodeRows(BackendContext &ctx) : _db(ctx.db()), _table(nodesTable())
    {
        // The names are listed in table order, and select() relies on that order to match a
        // value's position to its column.
        QStringList names;
        for (const Column &column : _table.columns)
            names.append(quoteIdentifier(column.name));
        _selectList = names.join(u", ");
    }

    // Searches across workspaces, so whoever uses the result has to check its workspace.
    std::optional<QJsonObject> find(const QString &id)
    {
        const QList<QJsonObject> rows = select(u"id = ?"_s, {id});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    }

    QList<QJsonObject> children(const QString &workspaceId, const QString &parentId)
    {
        return select(
            u"workspace_id = ? AND parent_id = ? ORDER BY sort_order, created_at, id"_s, {workspaceId, parentId});
    }

    // The condition is pasted into the statement and must be fixed text, with values passed as
    // binds. It comes last, so it may also carry ORDER BY and LIMIT.
    QList<QJsonObject> select(const QString &where, const QVariantList &binds)
    {
        QList<QJsonObject> rows;
        for (const Database::Row &stored :
            _db.select(u"SELECT "_s + _selectList + u" FROM nodes WHERE "_s + where, binds)) {
            QJsonObject row;
            for (qsizetype i = 0; i < _table.columns.size(); ++i) {
                const Column &column = _table.columns.at(i);
                // SQL NULL becomes a JSON null, so a row has a key for each column of the table.
                row.insert(column.name, stored.at(i).isNull() ? QJsonValue() : jsonValue(column, stored.at(i)));
            }
            rows.append(row);
        }
        return rows;
    }

    // The descendants of root by "parent_id" inside its workspace, root first and every node
    // after its parent. One recursive query over the parent index loads them all; its set
    // semantics keep a stored cycle from looping.
    QList<QJsonObject> subtree(const QJsonObject &root)
    {
        const QString workspace = text(root, u"workspace_id"_s);
        const QString rootId = text(root, u"id"_s);
        const QList<QJsonObject> loaded
            = select(u"workspace_id = ? AND id IN (WITH RECURSIVE sub(id) AS (SELECT ? UNION SELECT n.id FROM nodes n "
                     u"JOIN sub ON n.parent_id = sub.id WHERE n.workspace_id = ?) SELECT id FROM sub) "
                     u"ORDER BY sort_order, created_at, id"_s,
                {workspace, rootId, workspace});
        QHash<QString, QList<qsizetype>> childrenOf;
        // The root is left out of its parent's list. In a stored cycle it would otherwise turn up
        // a second time as a descendant.
        for (qsizetype i = 0; i < loaded.size(); ++i) {
            if (text(loaded.at(i), u"id"_s) != rootId)
                childrenOf[text(loaded.at(i), u"parent_id"_s)].append(i);
        }
        QList<QJsonObject> nodes {root};
        // The list grows while it is walked, level by level: root A with children B and C, and D
        // under B, gives A, B, C, D. take() uses up a parent's children, so they are added once.
        // Siblings keep the order of the query.
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            for (qsizetype child : childrenOf.take(text(nodes.at(i), u"id"_s)))
                nodes.append(loaded.at(child));
        }
        return nodes;
    }

    // Keys must be columns of the table, since the looked-up column is dereferenced unchecked, and
    // there must be at least one change for the statement to be valid.
    void update(const QString &id, const QJsonObject &changes)
    {
        QStringList assignments;
        QVariantList binds;
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            const Column *column = _table.column(it.key());
            assignments.append(quoteIdentifier(column->name) + u" = ?"_s);
            binds.append(storedOrNull(*column, it.value()));
        }
        // The id fills the last placeholder, after those of the assignments.
        binds.append(id);
        _db.exec(u"UPDATE nodes SET "_s + assignments.join(u", ") + u" WHERE id = ?"_s, binds);
    }

    void insert(const QJsonObject &row)
    {
        QStringList names;
        QStringList marks;
        QVariantList binds;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const Column *column = _table.column(it.key());
            // Unknown keys are skipped. A null for a column that forbids it is left out, so that
            // the table's default can apply instead of the insert failing.
            if (!column || (it.value().isNull() && !column->nullable))
                continue;
            names.append(quoteIdentifier(column->name));
            marks.append(u"?"_s);
            binds.append(storedOrNull(*column, it.value()));
        }
        _db.exec(u"INSERT INTO nodes ("_s + names.join(u", ") + u") VALUES ("_s + marks.join(u", ") + u")"_s, binds);
    }

private:
    QVariant storedOrNull(const Column &column, const QJsonValue &value) const
    {
        // Undefined counts as null, and neither reaches the conversion by column type.
        if (value.isNull() || value.isUndefined())
            return QVariant();
        return storedValue(_table, column, value);
    }

    Database &_db;
    const Table &_table;
    QString _selectList;
};

// The node the caller names, when it lies in one of the caller's workspaces.
QJsonObject requireNode(RpcCall &call, NodeRows &rows, const QString &id)
{
    // A missing node and one in a foreign workspace get the same refusal, so the answer does not
    // reveal that an id exists elsewhere.
    const std::optional<QJsonObject> node = rows.find(id);
    if (!node || !call.ctx.isMember(call.caller.userId, text(*node, u"workspace_id"_s)))
        throw rpcRefusal(u"node_not_found"_s);
    return *node;
}

// None for a value that is no string or no timestamp. Microseconds are cut to milliseconds, the
// resolution of QDateTime.
std::optional<QDateTime> instant(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const std::optional<qint64> micros = parseTimestampMicros(value.toString());
    if (!micros)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*micros / 1000, QTimeZone::utc());
}

QString instantText(const QDateTime &time)
{
    return formatTimestampMicros(time.toMSecsSinceEpoch() * 1000);
}

// The time in milliseconds plus four random characters. The suffix matters because a copied
// subtree can ask for many ids within one millisecond. A random byte of 40 gives 40 % 36 = 4, the
// character "4".
QString newNodeId(BackendContext &ctx)
{
    static const char16_t digits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    for (const char byte : crypto::randomBytes(4))
        suffix.append(QChar(digits[static_cast<unsigned char>(byte) % 36]));
    return u"node-%1-%2"_s.arg(ctx.clock().nowMicros() / 1000).arg(suffix);
}

// The goal a completion counts for: the node's own "goal_id", else the nearest one up the
// parents. Answers are remembered per node, so a cascade down a long chain walks it once.
QJsonValue countedGoalId(NodeRows &rows, const QJsonObject &node, QHash<QString, QJsonValue> &known)
{
    // Nodes seen on this walk; a cycle of parents ends it with no goal.
    QSet<QString> visited;
    QStringList path;
    QJsonValue goal = QJsonValue::Null;
    std::optional<QJsonObject> current = node;
    while (current && !visited.contains(text(*current, u"id"_s))) {
        const QString id = text(*current, u"id"_s);
        // A remembered null counts as an answer too, so a chain without a goal is not walked
        // again.
        if (const auto it = known.constFind(id); it != known.constEnd()) {
            goal = *it;
            break;
        }
        visited.insert(id);
        path.append(id);
        const QString own = text(*current, u"goal_id"_s);
        if (!own.isEmpty()) {
            goal = own;
            break;
        }
        const QString parent = text(*current, u"parent_id"_s);
        if (parent.isEmpty())
            break;
        // Asked before the parent is loaded, which saves the query. In a cascade from the top,
        // each parent's answer is there before its child asks.
        if (const auto it = known.constFind(parent); it != known.constEnd()) {
            goal = *it;
            break;
        }
        current = rows.find(parent);
        // A parent in another workspace is not followed, and no goal is counted.
        if (current && text(*current, u"workspace_id"_s) != text(node, u"workspace_id"_s))
            break;
    }
    // The nodes passed on the way share the answer: with C under B under A and a goal set on A,
    // one walk from C settles all three.
    for (const QString &id : path)
        known.insert(id, goal);
    return goal;
}

// Copies the figures of the moment into the history row, so later edits or deletion of the node
// leave them as they were. The caller passes the node as loaded before it was marked done.
void writeCompletion(BackendContext &ctx, NodeRows &rows, const Caller &caller, const QJsonObject &node,
    const QString &completedAt, QHash<QString, QJsonValue> &knownGoals)
{
    const auto orNull = [](const QJsonValue &value) { return value.isNull() ? QVariant() : value.toVariant(); };
    ctx.db().exec(u"INSERT INTO task_completions (workspace_id, user_id, node_id, completed_at, created_at, "
                  u"estimate_min, is_root, project_id, goal_id, deadline) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {text(node, u"workspace_id"_s), caller.userId, text(node, u"id"_s), completedAt,
            node.value(u"created_at"_s).toString(completedAt), orNull(node.value(u"estimate_min"_s)),
            text(node, u"parent_id"_s).isEmpty() ? 1 : 0, orNull(node.value(u"project_id"_s)),
            orNull(countedGoalId(rows, node, knownGoals)), orNull(node.value(u"deadline"_s))});
}

// The first day after today that the series lands on, stepping from base; none for an unknown
// frequency or a day beyond the calendar's years. Computed in a fixed number of steps
// whatever the interval, so that neither a large interval nor a distant base can stall it.
std::optional<QDate> nextOccurrenceDay(const QDate &base, const QDate &today, const QString &frequency, qint64 interval)
{
    // Ten thousand years in months. It bounds the loop below and keeps the month count within int.
    constexpr qint64 maxMonths = 12 * 10000;
    const QDate lastDay(9999, 12, 31);
    if (interval < 1 || !base.isValid() || !today.isValid())
        return std::nullopt;
    if (frequency == u"daily" || frequency == u"weekly") {
        const qint64 stepDays = frequency == u"daily" ? interval : 7 * interval;
        // A single step beyond the year 9999 ends the series before any date arithmetic.
        if (stepDays > base.daysTo(lastDay))
            return std::nullopt;
        const qint64 gap = base.daysTo(today);
        // Whole steps up to today, plus one to get past it. Weekly from the 1st with today the
        // 10th: the gap is 9, 9 / 7 + 1 = 2 steps, so the 15th. A base still ahead of today moves
        // one step, since the base is the occurrence just completed.
        const qint64 steps = gap < 0 ? 1 : gap / stepDays + 1;
        if (steps > base.daysTo(lastDay) / stepDays)
            return std::nullopt;
        return base.addDays(steps * stepDays);
    }
    if (frequency == u"monthly" || frequency == u"yearly") {
        const qint64 stepMonths = frequency == u"monthly" ? interval : 12 * interval;
        if (stepMonths > maxMonths)
            return std::nullopt;
        const qint64 gap = (qint64(today.year()) - base.year()) * 12 + (today.month() - base.month());
        // Starts at the step that lands in today's month or before it, but at least one step on.
        // The loop then needs two rounds at most, because one step more is in a later month.
        qint64 steps = std::max<qint64>(1, gap / stepMonths);
        // From the base each time, so that the 31st comes back after shorter months.
        for (;; ++steps) {
            if (steps * stepMonths > maxMonths)
                return std::nullopt;
            // addMonths shortens to the month's last day. From 31 January with today 31 March, two
            // steps give 31 March, which is not after today, and three give 30 April.
            const QDate day = base.addMonths(int(steps * stepMonths));
            if (!day.isValid() || day > lastDay)
                return std::nullopt;
            if (day > today)
                return day;
        }
    }
    return std::nullopt;
}

// A copy of a node as a fresh open item of the series: the server's work columns cleared, the
// original estimate back.
QJsonObject openCopy(const QJsonObject &node, const QString &id, const QString &now)
{
    // Starts from the full row, so title, parent, tags, recurrence and series carry over unless
    // replaced below.
    QJsonObject copy = node;
    copy.insert(u"id"_s, id);
    copy.insert(u"status"_s, u"open"_s);
    copy.insert(u"completed_at"_s, QJsonValue::Null);
    copy.insert(u"defer_date"_s, QJsonValue::Null);
    copy.insert(u"defer_count"_s, 0);
    copy.insert(u"started_at"_s, QJsonValue::Null);
    copy.insert(u"worked_min"_s, QJsonValue::Null);
    copy.insert(u"last_worked_at"_s, QJsonValue::Null);
    // Undoes the re-estimates of work sessions: with 60 planned at first and 15 left at the end,
    // the copy is back at 60.
    if (!node.value(u"estimate_original_min"_s).isNull())
        copy.insert(u"estimate_min"_s, node.value(u"estimate_original_min"_s));
    copy.insert(u"estimate_original_min"_s, QJsonValue::Null);
    copy.insert(u"created_at"_s, now);
    copy.insert(u"updated_at"_s, now);
    copy.insert(u"touched_at"_s, now);
    return copy;
}

// Creates the next occurrence of a completed recurring task or goal, with copies of its task
// and goal descendants. Answers the new id, or null when none is due.
QJsonValue createNextOccurrence(
    BackendContext &ctx, NodeRows &rows, QJsonObject node, const QTimeZone &zone, const QString &now)
{
    // Without a frequency the node does not repeat.
    const QString frequency = text(node, u"recurrence_freq"_s).trimmed();
    if (!isTaskOrGoal(node) || frequency.isEmpty())
        return QJsonValue::Null;
    const QString id = text(node, u"id"_s);
    const QString workspace = text(node, u"workspace_id"_s);
    QString series = text(node, u"series_id"_s);
    // The first completion founds the series under the node's own id. It is also set in the local
    // row, so that the copy made from it belongs to the series.
    if (series.isEmpty()) {
        series = id;
        rows.update(id, {{u"series_id"_s, series}});
        node.insert(u"series_id"_s, series);
    }
    // Reopening and completing again must not make a second occurrence.
    if (!rows.select(u"workspace_id = ? AND series_id = ? AND status = 'open' AND id <> ? LIMIT 1"_s,
                 {workspace, series, id})
             .isEmpty())
        return QJsonValue::Null;

    const QDateTime nowTime = QDateTime::fromMSecsSinceEpoch(ctx.clock().nowMicros() / 1000, QTimeZone::utc());
    // The calendar day of the user's zone, not of UTC: at 23:30 UTC it is already tomorrow one
    // hour further east.
    const QDate today = nowTime.toTimeZone(zone).date();
    const std::optional<QDateTime> due = instant(node.value(u"due_date"_s));
    const QDate dueDay = due ? due->toTimeZone(zone).date() : today;
    // Anchored at completion, the series counts from the day the work was done; otherwise from the
    // due day, or from today when there is none.
    const QDate base = text(node, u"recurrence_anchor"_s) == u"completion" ? today : dueDay;
    // A missing interval, or one below 1, is read as 1.
    const qint64 interval = std::max<qint64>(1, node.value(u"recurrence_interval"_s).toInteger(1));
    const std::optional<QDate> next = nextOccurrenceDay(base, today, frequency, interval);
    if (!next)
        return QJsonValue::Null;
    const QString until = text(node, u"recurrence_until"_s);
    // ISO dates sort as text in calendar order. An occurrence on the final day itself is still
    // created.
    if (!until.isEmpty() && next->toString(Qt::ISODate) > until)
        return QJsonValue::Null;

    const QString nextId = newNodeId(ctx);
    QJsonObject copy = openCopy(node, nextId, now);
    // Taken in the user's zone, so an item due at 09:00 stays at 09:00 when the clocks change in
    // between. Without a due date the new one falls at midnight.
    const QTime timeOfDay = due ? due->toTimeZone(zone).time() : QTime(0, 0);
    copy.insert(u"due_date"_s, instantText(QDateTime(*next, timeOfDay, zone)));
    // The deadline keeps its distance from the due day: due the 5th with deadline the 8th, next
    // due the 12th, moves the deadline 7 days to the 15th.
    if (const std::optional<QDateTime> deadline = instant(node.value(u"deadline"_s)))
        copy.insert(u"deadline"_s, instantText(deadline->toTimeZone(zone).addDays(dueDay.daysTo(*next))));
    // The root goes in first, so a copied child finds its new parent already there.
    rows.insert(copy);

    // Task and goal descendants repeat with their parent; notes, links and files stay behind
    // (a copied file item would share its stored object).
    QList<std::pair<QString, QString>> pending {{id, nextId}};
    // Guards against a stored cycle, which would otherwise copy without end. It holds ids of
    // originals, starting with the root.
    QSet<QString> visited {id};
    while (!pending.isEmpty()) {
        const auto [originalParent, copiedParent] = pending.takeFirst();
        for (const QJsonObject &child : rows.children(workspace, originalParent)) {
            const QString childId = text(child, u"id"_s);
            // A skipped child also ends its branch: what lies below a note is not copied.
            if (!isTaskOrGoal(child) || visited.contains(childId))
                continue;
            visited.insert(childId);
            QJsonObject childCopy = openCopy(child, newNodeId(ctx), now);
            // Points at the copied parent; the original's id would hang the copy under the
            // finished item.
            childCopy.insert(u"parent_id"_s, copiedParent);
            rows.insert(childCopy);
            pending.append({childId, text(childCopy, u"id"_s)});
        }
    }
    return nextId;
}

QJsonValue completeNode(RpcCall &call)
{
    NodeRows rows(call.ctx);
    const QJsonObject node = requireNode(call, rows, call.args.value(u"p_id"_s).toString());
    QTimeZone zone(call.args.value(u"p_tz"_s).toString().toUtf8());
    // An empty or unknown zone name falls back to UTC instead of refusing the completion.
    if (!zone.isValid())
        zone = QTimeZone::utc();
    const QString now = call.ctx.now();

    // Rows as they were before the updates below; the history and the next occurrence are built
    // from these.
    const QList<QJsonObject> targets
        = call.args.value(u"p_cascade_children"_s).toBool() ? rows.subtree(node) : QList<QJsonObject> {node};
    bool nodeChanged = false;
    QHash<QString, QJsonValue> knownGoals;
    for (const QJsonObject &target : targets) {
        // Nodes already done keep their first completion time and get no second history row.
        // Notes, links and files have nothing to complete.
        if (text(target, u"status"_s) == u"done" || isItemKind(target))
            continue;
        const QString id = text(target, u"id"_s);
        // One fixed statement per target: a cascade may reach thousands of nodes.
        call.ctx.db().exec(
            u"UPDATE nodes SET status = 'done', completed_at = ?, updated_at = ?, touched_at = ? WHERE id = ?"_s,
            {now, now, now, id});
        // Goals are marked done as well, but leave no history row.
        if (text(target, u"kind"_s) == u"task")
            writeCompletion(call.ctx, rows, call.caller, target, now, knownGoals);
        // Stays false when the named node was done before the call, so completing it again cannot
        // start another occurrence, whatever its descendants did.
        if (id == text(node, u"id"_s))
            nodeChanged = true;
    }
    const QJsonValue nextId = nodeChanged ? createNextOccurrence(call.ctx, rows, node, zone, now) : QJsonValue::Null;

    const QString parentId = text(node, u"parent_id"_s);
    bool parentNowComplete = false;
    if (!parentId.isEmpty()) {
        // The parent is not completed here; the result merely tells the caller that nothing open
        // is left under it.
        const std::optional<QJsonObject> parent = rows.find(parentId);
        if (parent && text(*parent, u"workspace_id"_s) == text(node, u"workspace_id"_s)
            && text(*parent, u"status"_s) != u"done") {
            parentNowComplete = true;
            // Read after the writes above, so the node just completed counts as done. A next
            // occurrence, which inherits the parent, counts as open and keeps the answer false.
            for (const QJsonObject &child : rows.children(text(node, u"workspace_id"_s), parentId)) {
                if (isTaskOrGoal(child) && text(child, u"status"_s) != u"done")
                    parentNowComplete = false;
            }
        }
    }
    return QJsonObject {{u"parent_id"_s, parentId.isEmpty() ? QJsonValue() : QJsonValue(parentId)},
        {u"parent_now_complete"_s, parentNowComplete}, {u"next_id"_s, nextId}};
}

// Sets the node back to open and removes its history. Descendants closed by a cascade and a next
// occurrence already created stay as they are.
QJsonValue reopenNode(RpcCall &call)
{
    NodeRows rows(call.ctx);
    const QJsonObject node = requireNode(call, rows, call.args.value(u"p_id"_s).toString());
    const QString now = call.ctx.now();
    const QString id = text(node, u"id"_s);
    rows.update(id,
        {{u"status"_s, u"open"_s}, {u"completed_at"_s, QJsonValue::Null}, {u"updated_at"_s, now},
            {u"touched_at"_s, now}});
    // Its completion no longer counts: a later delete of the open task must not look done.
    call.ctx.db().exec(
        u"DELETE FROM task_completions WHERE workspace_id = ? AND node_id = ?"_s, {text(node, u"workspace_id"_s), id});
    return QJsonValue::Undefined;
}

QJsonValue moveNodeToWorkspace(RpcCall &call)
{
    BackendContext &ctx = call.ctx;
    Database &db = ctx.db();
    NodeRows rows(ctx);
    const QJsonObject root = requireNode(call, rows, call.args.value(u"p_node_id"_s).toString());
    const QString source = text(root, u"workspace_id"_s);
    const QString target = call.args.value(u"p_workspace_id"_s).toString();
    // requireNode has covered the workspace the node comes from; the caller must belong to the
    // target as well.
    if (!ctx.isMember(call.caller.userId, target))
        throw rightsRefusal();
    // Nothing moves, and the count returned says so.
    if (target == source)
        return 0;
    const bool filesCopied = call.args.value(u"p_files_copied"_s).toBool();
    const QString now = ctx.now();

    // Loaded before the first row changes workspace, because the query looks inside the source
    // only.
    const QList<QJsonObject> subtree = rows.subtree(root);
    QSet<QString> moved;
    for (const QJsonObject &node : subtree)
        moved.insert(text(node, u"id"_s));
    // Loaded once, so that the tag check per node needs no query.
    QSet<QString> targetTags;
    for (const Database::Row &tag : db.select(u"SELECT id FROM tags WHERE workspace_id = ?"_s, {target}))
        targetTags.insert(tag.first().toString());

    const QString oldFilePrefix = source + u"/"_s;
    const QString oldBodyLink = u"kirt-file://"_s + source + u"/"_s;
    for (const QJsonObject &node : subtree) {
        const QString id = text(node, u"id"_s);
        QJsonObject changes {{u"workspace_id"_s, target}, {u"updated_at"_s, now}};
        // The root's parent and group stay behind, so it arrives at the top level. Descendants
        // keep their parents, which move along.
        if (id == text(root, u"id"_s)) {
            changes.insert(u"parent_id"_s, QJsonValue::Null);
            changes.insert(u"group_id"_s, QJsonValue::Null);
        }
        if (filesCopied) {
            // A row points at a copy only where the client made one: the client copies the
            // files under each moved node's own folder, and a link to any other file of the old
            // workspace must keep pointing at the file that still exists.
            const auto copied = [&](const QString &oldPath) {
                // Swaps the workspace folder and keeps the rest: from w1 to w2, "w1/n5/a.png"
                // becomes "w2/n5/a.png".
                const QString copy = target + u"/"_s + oldPath.mid(oldFilePrefix.size());
                return db.selectOne(u"SELECT 1 FROM storage_objects WHERE bucket = 'node-files' AND path = ?"_s, {copy})
                    ? std::optional<QString>(copy)
                    : std::nullopt;
            };
            const QString path = text(node, u"file_path"_s);
            if (path.startsWith(oldFilePrefix)) {
                if (const std::optional<QString> copy = copied(path))
                    changes.insert(u"file_path"_s, *copy);
            }
            const QString body = text(node, u"body"_s);
            if (body.contains(oldBodyLink)) {
                QString rewritten;
                qsizetype from = 0;
                for (qsizetype at = body.indexOf(oldBodyLink); at >= 0; at = body.indexOf(oldBodyLink, from)) {
                    // Where the path begins, just past the scheme: the link's length is added and
                    // the workspace prefix, which belongs to the path, taken off again.
                    const qsizetype start = at + oldBodyLink.size() - oldFilePrefix.size();
                    qsizetype end = start;
                    // The path runs to a closing bracket, a quote or white space, as in a Markdown
                    // link or an HTML attribute, or to the end of the body.
                    while (end < body.size() && body.at(end) != u')' && body.at(end) != u'"' && !body.at(end).isSpace())
                        ++end;
                    const std::optional<QString> copy = copied(body.mid(start, end - start));
                    // Text before the link is copied as it stands, then the path, new or old. from
                    // moves behind it, so the search does not meet the same link twice.
                    rewritten += body.mid(from, start - from);
                    rewritten += copy ? *copy : body.mid(start, end - start);
                    from = end;
                }
                rewritten += body.mid(from);
                if (rewritten != body)
                    changes.insert(u"body"_s, rewritten);
            }
        }
        // References across workspaces would dangle.
        const QString goal = text(node, u"goal_id"_s);
        // A goal inside the moved subtree is still reachable and keeps its link.
        if (!goal.isEmpty() && !moved.contains(goal))
            changes.insert(u"goal_id"_s, QJsonValue::Null);
        const QString project = text(node, u"project_id"_s);
        // A project is kept only if the target workspace has one with that id; otherwise both the
        // id and the "project" value go.
        if (!project.isEmpty()
            && !db.selectOne(u"SELECT 1 FROM projects WHERE id = ? AND workspace_id = ?"_s, {project, target})) {
            changes.insert(u"project_id"_s, QJsonValue::Null);
            changes.insert(u"project"_s, QJsonValue::Null);
        }
        QJsonArray keptTags;
        const QJsonArray tags = node.value(u"tag_ids"_s).toArray();
        for (const QJsonValue &tag : tags) {
            if (targetTags.contains(tag.toString()))
                keptTags.append(tag);
        }
        // Written only when a tag was dropped; the order of the remaining tags is kept.
        if (keptTags.size() != tags.size())
            changes.insert(u"tag_ids"_s, keptTags);
        rows.update(id, changes);
    }
    // Comments and goal links are read once and matched in memory: a statement per moved node
    // would scan the workspace once per node.
    for (const Database::Row &comment :
        db.select(u"SELECT id, node_id FROM node_comments WHERE workspace_id = ?"_s, {source})) {
        if (moved.contains(comment.at(1).toString()))
            db.exec(u"UPDATE node_comments SET workspace_id = ? WHERE id = ?"_s, {target, comment.at(0)});
    }
    for (const Database::Row &edge :
        db.select(u"SELECT id, from_node, to_node FROM edges WHERE workspace_id = ?"_s, {source})) {
        const bool from = moved.contains(edge.at(1).toString());
        const bool to = moved.contains(edge.at(2).toString());
        // An edge follows when both of its ends moved. With one end left behind it would cross
        // workspaces and is deleted; with none moved it stays untouched.
        if (from && to)
            db.exec(u"UPDATE edges SET workspace_id = ? WHERE id = ?"_s, {target, edge.at(0)});
        else if (from || to)
            db.exec(u"DELETE FROM edges WHERE id = ?"_s, {edge.at(0)});
    }
    // Runs after the nodes have moved, so the source now holds just those left behind. The ones
    // whose goal went away lose the link.
    for (const Database::Row &linked :
        db.select(u"SELECT id, goal_id FROM nodes WHERE workspace_id = ? AND goal_id IS NOT NULL"_s, {source})) {
        if (moved.contains(linked.at(1).toString()))
            db.exec(u"UPDATE nodes SET goal_id = NULL WHERE id = ?"_s, {linked.at(0)});
    }
    // Counts the root along with its descendants.
    return qint64(subtree.size());
}

// The work RPCs apply to tasks and goals only.
QJsonObject requireWorkItem(RpcCall &call, NodeRows &rows, const QString &id)
{
    const QJsonObject node = requireNode(call, rows, id);
    if (isItemKind(node))
        throw rpcRefusal(u"invalid_node_kind"_s);
    return node;
}

QJsonValue logTaskSession(RpcCall &call)
{
    NodeRows rows(call.ctx);
    const QJsonObject node = requireWorkItem(call, rows, call.args.value(u"p_node_id"_s).toString());
    const QJsonValue minutes = call.args.value(u"p_minutes"_s);
    // Wants a whole number from 0 up. toInteger() answers 0 for a fraction, so 2.5 is compared
    // with 0 and refused, while 30 equals itself. These checks come before the first write, so a
    // refusal leaves the node unchanged.
    if (!minutes.isDouble() || minutes.toDouble() != double(minutes.toInteger()) || minutes.toInteger() < 0)
        throw rpcRefusal(u"invalid_minutes"_s);
    const QString workedOn = call.args.value(u"p_worked_on"_s).toString();
    if (!isIsoDate(workedOn))
        throw rpcRefusal(u"invalid_worked_on"_s);
    const QJsonValue remaining = call.args.value(u"p_remaining_min"_s);
    // Optional: missing or null means the estimate is left alone, which differs from 0, meaning no
    // work remains.
    if (!remaining.isNull() && !remaining.isUndefined()
        && (!remaining.isDouble() || remaining.toDouble() != double(remaining.toInteger())
            || remaining.toInteger() < 0))
        throw rpcRefusal(u"invalid_remaining_min"_s);
    const QJsonValue nextDate = call.args.value(u"p_next_date"_s);
    std::optional<QString> nextDateText;
    if (!nextDate.isNull() && !nextDate.isUndefined()) {
        // Brought into canonical form here, since the same text is stored in two columns below.
        nextDateText = nextDate.isString() ? canonicalTimestamp(nextDate.toString()) : std::nullopt;
        if (!nextDateText)
            throw rpcRefusal(u"invalid_next_date"_s);
    }

    const QString now = call.ctx.now();
    const QString id = text(node, u"id"_s);
    // Adds to the time so far, with null counting as 0: 20 worked and 30 logged gives 50.
    QJsonObject changes {{u"worked_min"_s, node.value(u"worked_min"_s).toInteger(0) + minutes.toInteger()},
        {u"last_worked_at"_s, now}, {u"touched_at"_s, now}, {u"updated_at"_s, now}};
    // The first session also starts the task; a start set earlier is kept.
    if (node.value(u"started_at"_s).isNull())
        changes.insert(u"started_at"_s, now);
    if (remaining.isDouble()) {
        // Saves the first estimate once. With 60 planned and 15 remaining, 60 is kept aside and 15
        // becomes the estimate; a later session changes only the 15. The next occurrence of a
        // series returns to the saved value.
        if (node.value(u"estimate_original_min"_s).isNull())
            changes.insert(u"estimate_original_min"_s, node.value(u"estimate_min"_s));
        changes.insert(u"estimate_min"_s, remaining);
    }
    // The next date puts the task off and becomes its due date too.
    if (nextDateText) {
        changes.insert(u"defer_date"_s, *nextDateText);
        changes.insert(u"due_date"_s, *nextDateText);
    }
    rows.update(id, changes);
    const QJsonValue note = call.args.value(u"p_note"_s);
    call.ctx.db().exec(u"INSERT INTO work_sessions (node_id, user_id, minutes, worked_on, note, created_at) "
                       u"VALUES (?, ?, ?, ?, ?, ?)"_s,
        {id, call.caller.userId, minutes.toInteger(), workedOn,
            note.isString() ? QVariant(note.toString()) : QVariant(), now});
    // Read again, so the caller gets the row as stored and not as assembled here. The node was
    // found above, which is why the result is dereferenced directly.
    return *rows.find(id);
}

QJsonValue setNodeStarted(RpcCall &call)
{
    NodeRows rows(call.ctx);
    const QJsonObject node = requireWorkItem(call, rows, call.args.value(u"p_id"_s).toString());
    const QString now = call.ctx.now();
    const QString id = text(node, u"id"_s);
    // Starting again replaces an earlier start time, and a false or missing "p_started" clears it.
    rows.update(id,
        {{u"started_at"_s, call.args.value(u"p_started"_s).toBool() ? QJsonValue(now) : QJsonValue()},
            {u"touched_at"_s, now}, {u"updated_at"_s, now}});
    return *rows.find(id);
}

} // namespace

void registerNodeRpcs(BackendContext &ctx)
{
    // Created at registration, so the table exists before log_task_session can be called.
    ctx.db().exec(u"CREATE TABLE IF NOT EXISTS work_sessions (node_id TEXT NOT NULL, user_id TEXT NOT NULL, "
                  u"minutes INTEGER NOT NULL, worked_on TEXT NOT NULL, note TEXT, created_at TEXT NOT NULL)"_s);
    RpcRegistry &rpcs = ctx.rpcs();
    // The list names the arguments of the procedure, the same keys its handler reads from
    // call.args, so a change on one side needs the other.
    rpcs.add(u"complete_node"_s, RpcFunction {{u"p_id"_s, u"p_tz"_s, u"p_cascade_children"_s}, completeNode});
    rpcs.add(u"reopen_node"_s, RpcFunction {{u"p_id"_s}, reopenNode});
    rpcs.add(u"move_node_to_workspace"_s,
        RpcFunction {{u"p_node_id"_s, u"p_workspace_id"_s, u"p_files_copied"_s}, moveNodeToWorkspace});
    rpcs.add(u"log_task_session"_s,
        RpcFunction {
            {u"p_node_id"_s, u"p_minutes"_s, u"p_remaining_min"_s, u"p_note"_s, u"p_next_date"_s, u"p_worked_on"_s},
            logTaskSession});
    rpcs.add(u"set_node_started"_s, RpcFunction {{u"p_id"_s, u"p_started"_s}, setNodeStarted});
}

} // namespace kirt::backend
