/*
 * Keeps backend writes from getting lost when the backend cannot be reached or is busy. guard()
 * runs a write, tries it once more after a pause and, unless the backend refused it, puts it into
 * a queue that retryAll() replays on a timer. An issue number taken when a write starts decides
 * which of two writes of the same thing wins, and the queue stays sorted by it. Writes of other
 * users wait in a parked list until setUserId() sees their user again, and both lists are stored
 * together so that start() can rebuild them. Methods that suspend look up queue entries again by
 * id afterwards, because the queue may have changed meanwhile.
 */
#include "integrations/sync_coordinator.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/pending_writes_store.h"
#include "integrations/supabase_node_store.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// These texts are stored with each persisted write and matched again on loading. After a changed
// text, queuedWrite() would no longer recognise writes stored under the old one and rebuild()
// would skip them.
const QString upsertNodeKind = u"upsertNode"_s;
const QString deleteNodeKind = u"deleteNode"_s;
const QString deleteNodesKind = u"deleteNodes"_s;
const QString saveUserPreferencesKind = u"saveUserPreferences"_s;
const QString saveDailyBandPlanKind = u"saveDailyBandPlan"_s;
const QString saveDayReviewKind = u"saveDayReview"_s;
// The de-duplication key of the preferences write: one row per user.
const QString preferencesKey = u"prefs"_s;

// Operations hold the client through a QPointer, which turns null when the client is destroyed. A
// queued write that outlives its client therefore fails here with an exception instead of using a
// dead object.
BackendClient &requireClient(const QPointer<BackendClient> &client)
{
    if (!client)
        throw BackendError(0, u"not_initialized"_s, u"The backend client is not initialised"_s);
    return *client;
}

// A missing "ids" or one that is not an array gives an empty list, and entries that are not text
// are skipped. Order and duplicates are kept.
QStringList idsOf(const QJsonObject &payload)
{
    QStringList ids;
    for (const QJsonValue &id : payload.value(u"ids"_s).toArray()) {
        if (id.isString())
            ids.append(id.toString());
    }
    return ids;
}

// The exception an error callback can read, whatever was thrown.
void reportFailure(const std::function<void(const QString &, const std::exception &)> &callback, const QString &kind,
    const std::exception_ptr &error)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!callback)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // The callback runs inside the handler, while the exception object is still alive. What
        // the callback itself throws leaves this function, as the next handler does not catch it.
        callback(kind, e);
    } catch (...) {
        callback(kind, std::runtime_error("unknown error"));
    }
}

// What a failed write tells about the backend.
enum class FailureKind {
    Unanswered, // no answer at all: the backend cannot be reached
    Transient,  // a server error or a throttle (408, 429): the same write may succeed later
    Refusal,    // anything else: the backend will not take this write
};

// The default value, a refusal with status 0 and no wait, is what classify() returns for an
// exception that did not come from the backend.
struct FailureInfo {
    FailureKind kind = FailureKind::Refusal;
    int status = 0;
    std::optional<std::chrono::milliseconds> retryAfter;
};

FailureInfo classify(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BackendFailure &failure) {
        const int status = failure.status();
        FailureInfo info {FailureKind::Refusal, status, failure.retryAfter()};
        // Status 0 stands for no answer. So 0 is Unanswered, 503 and 429 are Transient, and 409
        // stays the Refusal set above.
        if (status == 0)
            info.kind = FailureKind::Unanswered;
        else if (status >= 500 || status == 408 || status == 429)
            info.kind = FailureKind::Transient;
        return info;
    } catch (...) {
        // A failure of any other type counts as a refusal, so guard() does not queue it and a
        // replay counts an attempt against it.
        return {};
    }
}

// The node ids a write of this kind touches.
QStringList nodeIdsOf(const QString &kind, const std::optional<QString> &key, const std::optional<QJsonObject> &payload)
{
    // Single-node writes name their node through the key. Without a key the list is empty and the
    // write takes no part in the ordering of upserts against deletes.
    if (kind == upsertNodeKind || kind == deleteNodeKind)
        return key ? QStringList {*key} : QStringList {};
    // One bulk delete covers many nodes, so its ids come from the payload and not from the key.
    if (kind == deleteNodesKind && payload)
        return idsOf(*payload);
    return {};
}

// The de-duplication key of a write with this payload when the caller gave none: the row's
// "id", the one preferences row, else the write's own id.
QString defaultKeyOf(const QString &kind, const std::optional<QJsonObject> &payload, const QString &writeId)
{
    if (kind == saveUserPreferencesKind)
        return preferencesKey;
    // Both kinds address the same row and get the same key, but they do not replace each other in
    // the queue, because matches compare the kind as well.
    if ((kind == saveDailyBandPlanKind || kind == saveDayReviewKind) && payload)
        return dailyBandRowKey(*payload);
    if (payload) {
        const QJsonValue id = payload->value(u"id"_s);
        if (id.isString())
            return id.toString();
    }
    // A write id is unique, so a write keyed by it replaces no other write.
    return writeId;
}

// The parameters are taken by value because a coroutine keeps its own copies in its frame.
// References could dangle once the request suspends.
QCoro::Task<void> insertRow(QPointer<BackendClient> client, QString table, QJsonObject row)
{
    const RestQuery tableQuery = requireClient(client).from(table);
    // Being a named local, the value lives in the coroutine frame until the request has finished.
    const QJsonValue tableRows = row;
    co_await tableQuery.insert(tableRows);
}

QCoro::Task<void> upsertRow(QPointer<BackendClient> client, QString table, QJsonObject row)
{
    const RestQuery tableQuery = requireClient(client).from(table);
    const QJsonValue tableRows = row;
    co_await tableQuery.upsert(tableRows);
}

QCoro::Task<void> upsertDailyBandRow(QPointer<BackendClient> client, QJsonObject row)
{
    UpsertOptions options;
    // An existing row is recognised by workspace, user and day, so saving the same day again
    // updates that row instead of adding a second one.
    options.onConflict = u"workspace_id,user_id,day"_s;
    const RestQuery query = requireClient(client).from(u"daily_band_plans"_s);
    co_await query.upsert(row, options);
}

// An edge is addressed by its four columns and not by an id. All four filters are needed: leaving
// one out would remove other edges as well.
QCoro::Task<void> deleteEdgeRows(
    QPointer<BackendClient> client, QString workspaceId, QString fromNode, QString toNode, QString type)
{
    const RestQuery tableQuery = requireClient(client)
                                     .from(u"edges"_s)
                                     .eq(u"workspace_id"_s, workspaceId)
                                     .eq(u"from_node"_s, fromNode)
                                     .eq(u"to_node"_s, toNode)
                                     .eq(u"type"_s, type);
    co_await tableQuery.remove();
}

QJsonObject nameChange(const QString &name)
{
    return {{u"name"_s, name}};
}

QJsonObject areaRow(const QString &workspaceId, const QString &name)
{
    return {{u"workspace_id"_s, workspaceId}, {u"name"_s, name}};
}

QCoro::Task<void> insertAreaRow(QPointer<BackendClient> client, QString workspaceId, QString name)
{
    const QJsonObject row = areaRow(workspaceId, name);
    const RestQuery tableQuery = requireClient(client).from(u"areas"_s);
    const QJsonValue tableRows = row;
    co_await tableQuery.insert(tableRows);
}

// Rows are found by their current name within the workspace, so a replay after the rename went
// through no longer finds the row under its old name.
QCoro::Task<void> renameAreaRows(
    QPointer<BackendClient> client, QString workspaceId, QString currentName, QString newName)
{
    const QJsonObject changes = nameChange(newName);
    const RestQuery tableQuery
        = requireClient(client).from(u"areas"_s).eq(u"workspace_id"_s, workspaceId).eq(u"name"_s, currentName);
    co_await tableQuery.update(changes);
}

QCoro::Task<void> deleteAreaRows(QPointer<BackendClient> client, QString workspaceId, QString name)
{
    const RestQuery tableQuery
        = requireClient(client).from(u"areas"_s).eq(u"workspace_id"_s, workspaceId).eq(u"name"_s, name);
    co_await tableQuery.remove();
}

// All rows travel in one request, which is why replayUpserts() reserves a single slot for a whole
// batch.
QCoro::Task<void> upsertBatch(QPointer<BackendClient> client, QString table, QJsonArray rows)
{
    const RestQuery tableQuery = requireClient(client).from(table);
    const QJsonValue tableRows = rows;
    co_await tableQuery.upsert(tableRows);
}

// The kinds whose queued writes go out together as one batch upsert, with their tables.
const QHash<QString, QString> &batchTables()
{
    // These tables must agree with those in queuedWrite(): a row goes out through this map in a
    // batch and through the other one when it is replayed alone.
    static const QHash<QString, QString> tables {{upsertNodeKind, u"nodes"_s}, {u"upsertTag"_s, u"tags"_s}};
    return tables;
}

// The texts of these keys, or none when one is missing or not a text.
std::optional<QStringList> texts(const QJsonObject &payload, std::initializer_list<const char16_t *> keys)
{
    // Values come back in the order of the keys, and callers pick them by position.
    QStringList values;
    for (const char16_t *key : keys) {
        const QJsonValue value = payload.value(QStringView(key));
        if (!value.isString())
            return std::nullopt;
        values.append(value.toString());
    }
    return values;
}

} // namespace

// Five ids with a chunk size of 2 give chunks of 2, 2 and 1, and no ids give no chunk. The size
// must be positive, or the loop would not advance.
QList<QStringList> chunkIds(const QStringList &ids, qsizetype chunkSize)
{
    QList<QStringList> chunks;
    for (qsizetype start = 0; start < ids.size(); start += chunkSize)
        chunks.append(ids.mid(start, chunkSize));
    return chunks;
}

QCoro::Task<void> upsertNodeRow(QPointer<BackendClient> client, QJsonObject row)
{
    const RestQuery tableQuery = requireClient(client).from(u"nodes"_s);
    const QJsonValue tableRows = row;
    co_await tableQuery.upsert(tableRows);
}

QCoro::Task<void> deleteRowById(QPointer<BackendClient> client, QString table, QString id)
{
    const RestQuery tableQuery = requireClient(client).from(table).eq(u"id"_s, id);
    co_await tableQuery.remove();
}

// The chunks go out one after another. A failure ends the loop with the earlier chunks already
// deleted, and a retry sends the whole list again, which does no harm for rows that are gone.
QCoro::Task<void> deleteNodesInChunks(QPointer<BackendClient> client, QStringList ids)
{
    for (const QStringList &chunk : chunkIds(ids, SyncCoordinator::deleteChunkSize)) {
        const RestQuery tableQuery = requireClient(client).from(u"nodes"_s).in(u"id"_s, chunk);
        co_await tableQuery.remove();
    }
}

// Builds an operation from nothing but the kind and the payload, so a stored write can be sent
// again in a later run. The result is empty for an unknown kind or when a needed text is missing,
// and callers must test for that before running it.
WriteOperation queuedWrite(QPointer<BackendClient> client, const QString &kind, const QJsonObject &payload)
{
    static const QHash<QString, QString> rowTables {
        {upsertNodeKind, u"nodes"_s}, {u"upsertTag"_s, u"tags"_s}, {saveUserPreferencesKind, u"user_preferences"_s}};
    static const QHash<QString, QString> deleteTables {{deleteNodeKind, u"nodes"_s},
        {u"deleteNodeComment"_s, u"node_comments"_s}, {u"deleteProject"_s, u"projects"_s}, {u"deleteTag"_s, u"tags"_s}};
    // The lambda is not a coroutine itself: it hands copies to one, whose frame then owns them.
    // The operation may thus be destroyed while its request is still under way.
    if (const auto table = rowTables.constFind(kind); table != rowTables.cend())
        return [client, table = *table, payload] { return upsertRow(client, table, payload); };
    if (const auto table = deleteTables.constFind(kind); table != deleteTables.cend()) {
        const auto id = texts(payload, {u"id"});
        if (!id)
            return {};
        return [client, table = *table, id = id->front()] { return deleteRowById(client, table, id); };
    }
    if (kind == deleteNodesKind)
        return [client, ids = idsOf(payload)] { return deleteNodesInChunks(client, ids); };
    if (kind == saveDailyBandPlanKind || kind == saveDayReviewKind) {
        // The texts serve only as a check here, since the row is matched by these three columns.
        // The payload is sent whole.
        if (!texts(payload, {u"workspace_id", u"user_id", u"day"}))
            return {};
        return [client, payload] { return upsertDailyBandRow(client, payload); };
    }
    if (kind == u"insertEdge")
        return [client, payload] { return insertRow(client, u"edges"_s, payload); };
    if (kind == u"deleteEdge") {
        const auto v = texts(payload, {u"workspace_id", u"from_node", u"to_node", u"type"});
        if (!v)
            return {};
        // The positions follow the order of the keys asked for above.
        return [client, v = *v] { return deleteEdgeRows(client, v[0], v[1], v[2], v[3]); };
    }
    if (kind == u"insertArea" || kind == u"deleteArea") {
        const auto v = texts(payload, {u"workspace_id", u"name"});
        if (!v)
            return {};
        if (kind == u"insertArea")
            return [client, v = *v] { return insertAreaRow(client, v[0], v[1]); };
        return [client, v = *v] { return deleteAreaRows(client, v[0], v[1]); };
    }
    if (kind == u"updateArea") {
        const auto v = texts(payload, {u"workspace_id", u"name", u"new_name"});
        if (!v)
            return {};
        return [client, v = *v] { return renameAreaRows(client, v[0], v[1], v[2]); };
    }
    return {};
}

// Workspace "w1" and day "2025-03-04" give "w1|2025-03-04", and a missing field counts as empty
// text. The user is not part of the key, so code that compares parked writes of several users must
// compare the user too.
QString dailyBandRowKey(const QJsonObject &row)
{
    return row.value(u"workspace_id"_s).toString() + u'|' + row.value(u"day"_s).toString();
}

// The shared object is created on first use and not deleted at exit, so its destructor does not
// store anything then. A change still waiting to be stored needs persistNow() or dispose() before
// the process ends.
SyncCoordinator &SyncCoordinator::instance()
{
    static SyncCoordinator *coordinator = new SyncCoordinator();
    return *coordinator;
}

SyncCoordinator::SyncCoordinator(BackendClient *client, QObject *parent) :
    QObject(parent), _client(client), _ownClientGiven(client != nullptr)
{ }

SyncCoordinator::~SyncCoordinator()
{
    // The zero-delay timer that would store the queue does not fire once this object is gone, so a
    // scheduled store has to happen now.
    cancelRetryTimer();
    if (_persistScheduled)
        persist();
}

BackendClient *SyncCoordinator::client() const
{
    // The flag is asked and not the pointer: when a client given to the constructor is destroyed,
    // the result is null and not the service's client.
    return _ownClientGiven ? _client.data() : SupabaseService::client();
}

QString SyncCoordinator::newWriteId(const QString &kind)
{
    // The counter separates writes made within the same microsecond, and the time separates them
    // from stored writes of earlier runs. An id looks like "deleteNode-1700000000000000-3".
    return kind + u'-' + QString::number(Clock::current().epochMicros()) + u'-' + QString::number(++_sequence);
}

WriteOperation SyncCoordinator::replayFor(const QString &kind, const QJsonObject &payload) const
{
    // The operation is bound to the client of this moment. An operation built earlier keeps the
    // client it was built with.
    return queuedWrite(QPointer<BackendClient>(client()), kind, payload);
}

// Makes a queue entry from a stored write, or none when its kind or payload cannot be turned into
// an operation.
std::optional<SyncCoordinator::PendingOp> SyncCoordinator::rebuild(const PersistedWrite &write)
{
    WriteOperation run = replayFor(write.kind, write.payload);
    if (!run)
        return std::nullopt;
    // Edges and areas may have no id at all, but an id that is there must be text, because the key
    // is derived from it.
    const QJsonValue payloadId = write.payload.value(u"id"_s);
    if (!payloadId.isUndefined() && !payloadId.isString())
        return std::nullopt;
    PendingOp op;
    op.id = write.id;
    op.kind = write.kind;
    // The key a caller once gave to guard() is not stored, so it is derived again from the
    // payload. Later writes replace this one only if their key equals the derived one.
    op.key = defaultKeyOf(write.kind, write.payload, write.id);
    op.run = std::move(run);
    op.payload = write.payload;
    op.userId = write.userId;
    // Restored writes were issued before anything this run issues.
    op.sequence = ++_issueCounter;
    return op;
}

// Runs the write, waits, and runs it a second time if the first try failed. It returns normally
// when the write went through, was overtaken by a newer one or was kept for the user who issued
// it. When the second try fails otherwise, its error is thrown, even if the write has been queued.
QCoro::Task<void> SyncCoordinator::guard(WriteOperation operation, QString label, GuardOptions options)
{
    // The coordinator may be destroyed during a suspension, so members are touched afterwards only
    // if this pointer is still set.
    QPointer<SyncCoordinator> self(this);
    // The number is taken before the first suspension, so it reflects the order in which writes
    // were issued and not the order in which they finish.
    const qint64 sequence = ++_issueCounter;
    // The user whose session issued the write: a try is never sent under another session.
    const QString issuer = client() ? client()->userId() : QString();
    const QStringList nodeIds = nodeIdsOf(label, options.dedupeKey, options.persistPayload);
    for (const QString &id : nodeIds) {
        // The newest number of either sort lets an older write see that it was overtaken. The
        // separate upsert and delete numbers tell the pending lists which queued writes a running
        // one is about to undo.
        NodeWrites &writes = _nodeWrites[id];
        writes.newest = sequence;
        if (label == upsertNodeKind)
            writes.newestUpsert = sequence;
        else if (label == deleteNodeKind || label == deleteNodesKind)
            writes.newestDelete = sequence;
        ++writes.running;
    }
    // A node is forgotten once none of its guarded writes runs any more: until then an older
    // one still waiting for its second try must see that a newer one was issued, even when that
    // newer one has already gone through.
    const auto release = qScopeGuard([self, nodeIds] {
        if (!self)
            return;
        for (const QString &id : nodeIds) {
            const auto it = self->_nodeWrites.find(id);
            // An id listed twice in a bulk delete was counted twice above and is counted down
            // twice here, so the balance holds.
            if (it != self->_nodeWrites.end() && --it->running <= 0)
                self->_nodeWrites.erase(it);
        }
    });

    try {
        co_await operation();
        // Queued writes that this success makes obsolete leave the queue, so that a replay does
        // not send them after it.
        if (self)
            settle(label, options, sequence);
        co_return;
    } catch (...) {
        // The first failure is never reported: the write gets its second try.
    }
    co_await Clock::current().delay(retryDelay);
    // A newer write of the same nodes was issued meanwhile: it carries what the user wants now,
    // and sending this older one after it could undo it.
    if (self && isSuperseded(nodeIds, sequence))
        co_return;
    if (self && sessionLeft(issuer)) {
        keepForIssuer(label, options, issuer);
        co_return;
    }
    std::exception_ptr error;
    // The second try goes out even if the coordinator is gone, because the operation does not need
    // it. Only the bookkeeping afterwards does.
    try {
        co_await operation();
    } catch (...) {
        error = std::current_exception();
    }
    // With no queue left to take the write, the caller just gets the outcome.
    if (!self) {
        if (error)
            std::rethrow_exception(error);
        co_return;
    }
    if (!error) {
        settle(label, options, sequence);
        co_return;
    }
    // The session may also have changed while the second try was running. Its error then does not
    // decide about the write, not even a refusal, and the write waits for its issuer.
    if (sessionLeft(issuer)) {
        keepForIssuer(label, options, issuer);
        co_return;
    }
    const FailureInfo failure = classify(error);
    if (failure.kind != FailureKind::Refusal) {
        // The original issue number goes along, so the write takes its place among writes issued
        // before and after it, although it arrives in the queue late.
        enqueue(std::move(operation), label, options, sequence, failure.kind == FailureKind::Unanswered);
    } else {
        // A refusal is still an answer, so the backend can be reached.
        markOnline();
        // The backend will not take the write: the edit kept for it would only be refused
        // again at the next start.
        if (options.dedupeKey) {
            // Only kept edits issued before this write go. An edit made since then has not been
            // refused and stays.
            removeWhere([&](const PendingOp &op) {
                return op.held && op.kind == label && op.key == *options.dedupeKey && op.sequence < sequence;
            });
        }
    }
    // The caller hears of the failure in the queued case too, as the write has not reached the
    // backend yet.
    std::rethrow_exception(error);
}

bool SyncCoordinator::isSuperseded(const QStringList &nodeIds, qint64 sequence) const
{
    // std::all_of is true for an empty list, so without this check a write that touches no node
    // would always count as overtaken and lose its second try.
    if (nodeIds.isEmpty())
        return false;
    // Every node of the write needs a newer write. If a bulk delete of a and b has number 5 and
    // only a was written again with number 7, b has no newer write and the delete is not dropped,
    // or b would never be deleted.
    return std::all_of(nodeIds.cbegin(), nodeIds.cend(), [&](const QString &id) {
        return _nodeWrites.value(id, {sequence, 0}).newest > sequence;
    });
}

// Called after a guarded write went through. It removes the queued writes this one makes obsolete
// and counts them as delivered, so they appear in the drain report.
void SyncCoordinator::settle(const QString &label, const GuardOptions &options, qint64 sequence)
{
    markOnline();
    int removed = 0;
    if (options.dedupeKey)
        removed += removeWhere([&](const PendingOp &op) {
            // With sequence 5, a queued write numbered 3 goes and one numbered 7 stays.
            return op.kind == label && op.key == *options.dedupeKey && op.sequence < sequence;
        });
    // Of two writes of one node the later issued wins: a delete that went through makes the
    // queued upserts issued before it obsolete (a replay must not bring the node back), and an
    // upsert that went through makes the queued deletes issued before it obsolete. Writes
    // issued after it stay queued, whenever this one completed.
    const QStringList ids = nodeIdsOf(label, options.dedupeKey, options.persistPayload);
    const QSet<QString> idSet(ids.cbegin(), ids.cend());
    if (label == upsertNodeKind)
        removed += dropNodeDeletes(idSet, sequence);
    else if (label == deleteNodeKind || label == deleteNodesKind)
        removed += dropNodeUpserts(idSet, sequence);
    if (removed > 0) {
        _flushedCount += removed;
        publish();
    }
}

// Kept edits are looked at too, so an edit held after a write was issued also makes that older
// write obsolete.
bool SyncCoordinator::newerQueued(const QString &kind, const QString &key, qint64 sequence) const
{
    return std::any_of(_queue.cbegin(), _queue.cend(),
        [&](const PendingOp &op) { return op.kind == kind && op.key == key && op.sequence > sequence; });
}

// A bulk delete cannot be found by a node's key, so its payload is searched for the id.
bool SyncCoordinator::newerNodeDeleteQueued(const QString &id, qint64 sequence) const
{
    return std::any_of(_queue.cbegin(), _queue.cend(), [&](const PendingOp &op) {
        if (op.sequence <= sequence || !op.payload)
            return false;
        return (op.kind == deleteNodeKind && op.key == id)
            || (op.kind == deleteNodesKind && idsOf(*op.payload).contains(id));
    });
}

// Puts a failed write into the queue at its place by issue number, after merging it with or
// replacing what is already there. A write without a payload is queued as well, but it lives only
// as long as this run.
void SyncCoordinator::enqueue(
    WriteOperation operation, const QString &label, const GuardOptions &options, qint64 sequence, bool unanswered)
{
    PendingOp op;
    op.id = newWriteId(label);
    op.kind = label;
    op.key = options.dedupeKey.value_or(defaultKeyOf(label, options.persistPayload, op.id));
    op.run = std::move(operation);
    op.payload = options.persistPayload;
    // The write is booked on the signed-in user. queueUnsent() parks a write that belongs to
    // someone else instead of coming here.
    op.userId = _userId;
    op.sequence = sequence;

    // A write issued later already waits for the same thing: this one is obsolete.
    bool obsolete = newerQueued(op.kind, op.key, sequence);
    QStringList ids = nodeIdsOf(label, options.dedupeKey, options.persistPayload);
    // Only a delete issued later cancels the upsert. An older one is dropped further down, because
    // then the upsert is what counts.
    if (label == upsertNodeKind && !ids.isEmpty())
        obsolete = obsolete || newerNodeDeleteQueued(ids.front(), sequence);
    if (label == deleteNodeKind && !ids.isEmpty())
        obsolete = obsolete || newerQueued(upsertNodeKind, ids.front(), sequence);
    // If a delete of a, b and c has number 4 and an upsert of b with number 6 is queued, the
    // delete shrinks to a and c. If no id is left, the delete is obsolete.
    if (label == deleteNodesKind && op.payload) {
        // Nodes written again since stay.
        if (ids.removeIf([&](const QString &id) { return newerQueued(upsertNodeKind, id, sequence); }) > 0) {
            obsolete = obsolete || ids.isEmpty();
            op.payload->insert(u"ids"_s, QJsonArray::fromStringList(ids));
            // The operation passed in was made for the full list, so it is replaced by one for the
            // shortened list.
            op.run = replayFor(deleteNodesKind, *op.payload);
        }
    }
    // This comes before the early return, because what the failure says about the connection holds
    // even if the write itself is no longer needed.
    if (unanswered)
        setOffline(true);
    else
        markOnline();
    if (obsolete)
        return;

    // Preferences are written key by key as well as whole: a queued older write keeps the keys
    // the newer one does not hold.
    if (label == saveUserPreferencesKind && op.payload) {
        // A queued {theme: dark, lang: en} and a new {theme: light} become {theme: light, lang:
        // en}. The merged write then takes the place of the queued one.
        for (const PendingOp &queued : _queue) {
            if (queued.kind != label || queued.key != op.key || !queued.payload)
                continue;
            QJsonObject merged = *queued.payload;
            for (auto it = op.payload->constBegin(); it != op.payload->constEnd(); ++it)
                merged.insert(it.key(), it.value());
            op.payload = merged;
            op.run = replayFor(label, merged);
        }
    }
    // A later write of this kind and key would have ended the method above, so only older ones can
    // match here.
    removeWhere([&](const PendingOp &queued) { return queued.kind == op.kind && queued.key == op.key; });
    const QSet<QString> idSet(ids.cbegin(), ids.cend());
    // The removed counts are ignored: these writes are replaced by one that still waits, so
    // nothing was delivered.
    if (label == upsertNodeKind)
        dropNodeDeletes(idSet, sequence);
    else if (label == deleteNodeKind || label == deleteNodesKind)
        dropNodeUpserts(idSet, sequence);
    insertInIssueOrder(std::move(op));
    // From now on publish() reports once when the queue has emptied.
    _announceDrain = true;
    publish();
    ensureRetryTimer();
}

// A write numbered 5 goes between queued ones numbered 3 and 8. This relies on the queue being
// sorted already, so code that appends directly must use a number higher than those in the queue.
void SyncCoordinator::insertInIssueOrder(PendingOp op)
{
    const auto later = std::find_if(
        _queue.begin(), _queue.end(), [&](const PendingOp &queued) { return queued.sequence > op.sequence; });
    _queue.insert(later, std::move(op));
}

// Ids are used across suspensions because adding or erasing an entry invalidates iterators into
// the vector.
std::vector<SyncCoordinator::PendingOp>::iterator SyncCoordinator::findOp(const QString &id)
{
    return std::find_if(_queue.begin(), _queue.end(), [&](const PendingOp &op) { return op.id == id; });
}

// Returns how many counted writes were removed. Kept edits are removed too but left out of the
// result, as they were never part of the pending count.
int SyncCoordinator::removeWhere(const std::function<bool(const PendingOp &)> &match)
{
    int pending = 0;
    bool heldGone = false;
    std::erase_if(_queue, [&](const PendingOp &op) {
        if (!match(op))
            return false;
        if (op.held)
            heldGone = true;
        else
            ++pending;
        return true;
    });
    // A kept edit that leaves counts as nothing, but the device's copy must follow.
    if (heldGone)
        schedulePersist();
    return pending;
}

int SyncCoordinator::dropNodeUpserts(const QSet<QString> &ids, qint64 olderThan)
{
    return removeWhere([&](const PendingOp &op) {
        return op.kind == upsertNodeKind && ids.contains(op.key) && op.sequence < olderThan;
    });
}

// Single deletes are removed by key, while a bulk delete only loses the given ids. With a given, a
// queued delete of a and b shrinks to b and is not counted, and a delete of a alone is removed and
// counted.
int SyncCoordinator::dropNodeDeletes(const QSet<QString> &ids, qint64 olderThan)
{
    int removed = removeWhere([&](const PendingOp &op) {
        return op.kind == deleteNodeKind && ids.contains(op.key) && op.sequence < olderThan;
    });
    for (auto it = _queue.begin(); it != _queue.end();) {
        if (it->kind != deleteNodesKind || !it->payload || it->sequence >= olderThan) {
            ++it;
            continue;
        }
        QStringList remaining = idsOf(*it->payload);
        if (remaining.removeIf([&](const QString &id) { return ids.contains(id); }) == 0) {
            ++it;
            continue;
        }
        if (remaining.isEmpty()) {
            // erase() returns the following entry, so the iterator must not be advanced again.
            it = _queue.erase(it);
            ++removed;
            continue;
        }
        it->payload->insert(u"ids"_s, QJsonArray::fromStringList(remaining));
        // The old operation would still delete the ids just taken out.
        it->run = replayFor(deleteNodesKind, *it->payload);
        ++it;
    }
    return removed;
}

void SyncCoordinator::markOnline()
{
    setOffline(false);
}

// Forgets queued writes of this kind and key issued before the given number, or all issued so far
// when none is given. Dropping a node's upsert also drops older queued deletes of that node.
void SyncCoordinator::drop(const QString &kind, const QString &key, std::optional<qint64> issuedAt)
{
    // The counter advances even when a number is given, because the argument is evaluated either
    // way. Gaps do no harm, as only the order of the numbers matters.
    const qint64 sequence = issuedAt.value_or(++_issueCounter);
    int removed
        = removeWhere([&](const PendingOp &op) { return op.kind == kind && op.key == key && op.sequence < sequence; });
    if (kind == upsertNodeKind)
        removed += dropNodeDeletes({key}, sequence);
    if (removed > 0) {
        _flushedCount += removed;
        publish();
    }
}

void SyncCoordinator::markOffline()
{
    setOffline(true);
}

void SyncCoordinator::setOffline(bool offline)
{
    if (_isOffline == offline)
        return;
    // The flag changes before the signal, so a slot that reads it sees the new state. Repeated
    // calls with the same state emit nothing.
    _isOffline = offline;
    emit isOfflineChanged(offline);
}

// Brings everything that depends on the queue up to date after a change: the pending count, the
// stored copy, the timer and the drain report.
void SyncCoordinator::publish()
{
    const int pending = queuedCount();
    if (_pendingCount != pending) {
        _pendingCount = pending;
        emit pendingCountChanged(_pendingCount);
    }
    // Storing is scheduled even if the count is unchanged, since one write may have replaced
    // another.
    schedulePersist();
    if (pending == 0)
        cancelRetryTimer();
    if (_announceDrain && pending == 0) {
        // Flag and count are reset before the callback runs, so writes that the callback queues
        // start a new report.
        _announceDrain = false;
        const int count = std::exchange(_flushedCount, 0);
        if (count > 0 && onQueueDrained)
            onQueueDrained(count);
    }
}

void SyncCoordinator::schedulePersist()
{
    // Many changes in one turn of the event loop (a burst of failed writes) are stored once.
    if (_persistScheduled)
        return;
    _persistScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // A direct call of persist() may have stored the queue already and cleared the mark, so
        // this turn has nothing left to do.
        if (_persistScheduled)
            persist();
    });
}

// Hands the queue and the parked writes to the store as one list, in replay order with the parked
// ones last.
void SyncCoordinator::persist()
{
    _persistScheduled = false;
    QList<PersistedWrite> writes;
    for (auto op = _queue.cbegin(); op != _queue.cend(); ++op) {
        // Without a payload the write could not be rebuilt after loading.
        if (!op->payload)
            continue;
        // A node upsert carries the whole row: of a node's queued upserts (a failed write and
        // the edit kept since), the latest stands for all, so a restored queue sends the node
        // once.
        if (op->kind == upsertNodeKind
            && std::any_of(std::next(op), _queue.cend(), [&](const PendingOp &later) {
                   return later.kind == op->kind && later.key == op->key && later.userId == op->userId && later.payload;
               }))
            continue;
        // The held mark is not passed on, so a kept edit whose own write never happened comes back
        // from rebuild() as an ordinary queued write and is replayed.
        writes.append(PersistedWrite {op->id, op->kind, *op->payload, op->userId});
    }
    writes.append(_parked);
    PendingWritesStore::saveAll(writes);
}

void SyncCoordinator::ensureRetryTimer()
{
    // At most one timer exists, so this may be called after each change.
    if (_retryTimer)
        return;
    _retryTimer = Clock::current().periodic(replayInterval, this, [this] { retryAll(); });
}

void SyncCoordinator::cancelRetryTimer()
{
    if (!_retryTimer)
        return;
    _retryTimer->stop();
    // publish() can get here from within the timer's own callback, so the timer must not be
    // deleted on the spot.
    _retryTimer->deleteLater();
    _retryTimer = nullptr;
}

// Loads the stored writes once and starts replaying those of the signed-in user. Later calls do
// nothing, also after a failed load.
void SyncCoordinator::start()
{
    if (_started)
        return;
    _started = true;
    try {
        setOffline(false);
        if (BackendClient *backend = client()) {
            if (backend->hasSession())
                _userId = backend->userId();
            // Connected before the stored writes are read, so a later change of user moves them
            // between the queue and the parked list.
            connect(backend, &BackendClient::userChanged, this, &SyncCoordinator::setUserId);
        }
        for (const PersistedWrite &write : PendingWritesStore::loadAll()) {
            // A write of another user waits for that user; one without a user (an older
            // stored form) belongs to whoever is signed in.
            if (!write.userId.isEmpty() && write.userId != _userId) {
                // A write of another user that could not be rebuilt is not parked and so is
                // missing from the next stored list.
                if (replayFor(write.kind, write.payload))
                    _parked.append(write);
                continue;
            }
            if (auto op = rebuild(write)) {
                if (op->userId.isEmpty())
                    op->userId = _userId;
                // rebuild() hands out rising numbers in the order of loading, so appending keeps
                // the queue sorted.
                _queue.push_back(std::move(*op));
            }
        }
        // The count is announced directly and not through publish(), which would store again what
        // has just been read.
        if (_pendingCount != queuedCount()) {
            _pendingCount = queuedCount();
            emit pendingCountChanged(_pendingCount);
        }
        _announceDrain = queuedCount() > 0;
        if (queuedCount() > 0)
            ensureRetryTimer();
    } catch (const std::exception &error) {
        qWarning("SyncCoordinator.start: %s", error.what());
    }
}

// Stops the timer and stores a scheduled change at once. The queue itself stays in memory.
void SyncCoordinator::dispose()
{
    cancelRetryTimer();
    if (_persistScheduled)
        persist();
}

// Takes in a write that is not sent now and either queues it or parks it for its user. Without a
// payload, or with one that cannot be replayed, nothing is kept.
void SyncCoordinator::queueUnsent(const QString &label, const GuardOptions &options, const QString &userId)
{
    if (!options.persistPayload)
        return;
    WriteOperation run = replayFor(label, *options.persistPayload);
    if (!run)
        return;
    if (userId.isEmpty() || userId == _userId) {
        GuardOptions kept = options;
        // The write gets a new issue number and so counts as the latest. Passing the current
        // offline state leaves that state as it is, because nothing was sent that could tell more.
        enqueue(std::move(run), label, kept, ++_issueCounter, _isOffline);
    } else {
        // The parked write replaces an older one of the same kind and key of that user.
        const QString key = options.dedupeKey.value_or(QString());
        // An empty key cannot identify an older write, so then the new one is simply added.
        if (!key.isEmpty()) {
            _parked.removeIf([&](const PersistedWrite &write) {
                return write.kind == label && write.userId == userId
                    && defaultKeyOf(write.kind, write.payload, write.id) == key;
            });
        }
        _parked.append(PersistedWrite {newWriteId(label), label, *options.persistPayload, userId});
    }
    // Stored right away and not in the next turn of the event loop.
    persist();
}

// Keeps an edit whose own write is still to come, so that it survives the end of the program. It
// is stored like a queued write but neither counted nor replayed in this run, and it leaves
// through release(), through a write that replaces it or through a refusal.
void SyncCoordinator::hold(const QString &label, const GuardOptions &options, const QString &userId)
{
    if (!options.persistPayload || userId.isEmpty())
        return;
    WriteOperation run = replayFor(label, *options.persistPayload);
    if (!run)
        return;
    PendingOp op;
    op.id = newWriteId(label);
    op.kind = label;
    op.key = options.dedupeKey.value_or(defaultKeyOf(label, options.persistPayload, op.id));
    op.run = std::move(run);
    op.payload = options.persistPayload;
    op.userId = userId;
    op.sequence = ++_issueCounter;
    op.held = true;
    const QString key = op.key;
    // Only an earlier kept edit is replaced. A failed write with the same key stays queued, since
    // it still has to be replayed.
    removeWhere([&](const PendingOp &queued) { return queued.held && queued.kind == label && queued.key == key; });
    if (userId == _userId) {
        // The number was just issued and is the highest, so appending keeps the order.
        _queue.push_back(std::move(op));
    } else {
        // Another user's session made it: it waits, as that user's writes do, for that user.
        _parked.removeIf([&](const PersistedWrite &write) {
            return write.kind == label && write.userId == userId
                && defaultKeyOf(write.kind, write.payload, write.id) == key;
        });
        _parked.append(PersistedWrite {op.id, label, *op.payload, userId});
    }
    schedulePersist();
}

// A failed write with the same kind and key stays in the queue, as only kept edits match.
void SyncCoordinator::release(const QString &label, const QString &key)
{
    removeWhere([&](const PendingOp &op) { return op.held && op.kind == label && op.key == key; });
}

// True for queued writes and kept edits alike, but not for writes parked for another user.
bool SyncCoordinator::holdsWrite(const QString &kind, const QString &key) const
{
    return std::any_of(
        _queue.cbegin(), _queue.cend(), [&](const PendingOp &op) { return op.kind == kind && op.key == key; });
}

int SyncCoordinator::queuedCount() const
{
    return int(std::count_if(_queue.cbegin(), _queue.cend(), [](const PendingOp &op) { return !op.held; }));
}

// A write issued without a user, or a missing client, counts as not left, so the failure then
// takes the ordinary path.
bool SyncCoordinator::sessionLeft(const QString &issuer) const
{
    const BackendClient *backend = client();
    return !issuer.isEmpty() && backend && backend->userId() != issuer;
}

void SyncCoordinator::keepForIssuer(const QString &label, const GuardOptions &options, const QString &issuer)
{
    // Keeping a write for later needs a payload that can be turned into an operation again, as the
    // original one may not run under another session.
    if (!options.persistPayload || !replayFor(label, *options.persistPayload)) {
        qWarning("SyncCoordinator: a %s write of a session that ended is dropped (it cannot be kept)", qPrintable(label));
        return;
    }
    queueUnsent(label, options, issuer);
}

void SyncCoordinator::persistNow()
{
    if (_persistScheduled)
        persist();
}

// Moves the queue over to another user. Writes of the previous user are parked, and parked writes
// of the new one are queued again. Signing out with an empty id parks them and resumes none.
void SyncCoordinator::setUserId(const QString &userId)
{
    if (userId == _userId)
        return;
    // Before start() nothing is loaded, so recording the user is enough. start() uses it to sort
    // the stored writes.
    if (!_started) {
        _userId = userId;
        return;
    }
    const QString previous = std::exchange(_userId, userId);
    std::vector<PendingOp> kept;
    for (PendingOp &op : _queue) {
        if (op.userId.isEmpty() && previous.isEmpty()) {
            // Writes restored before anyone signed in belong to the first user.
            op.userId = userId;
            kept.push_back(std::move(op));
        } else if (op.payload) {
            _parked.append(PersistedWrite {op.id, op.kind, *op.payload, op.userId});
        } else {
            qWarning("SyncCoordinator: a queued %s write of the previous user is dropped (it cannot be kept)",
                qPrintable(op.kind));
        }
    }
    _queue = std::move(kept);
    bool resumed = false;
    if (!userId.isEmpty()) {
        for (auto it = _parked.begin(); it != _parked.end();) {
            if (it->userId != userId) {
                ++it;
                continue;
            }
            // Rebuilding binds the write to the current client and gives it a new, higher number,
            // so resumed writes follow in the order they were parked. One that cannot be rebuilt
            // is dropped from the list.
            if (auto op = rebuild(*it)) {
                insertInIssueOrder(std::move(*op));
                resumed = true;
            }
            it = _parked.erase(it);
        }
    }
    // Counts and the drain report belong to the user they were made for.
    _flushedCount = 0;
    _announceDrain = resumed;
    publish();
    if (queuedCount() > 0)
        ensureRetryTimer();
}

// Tells whether an opposite write of this node, issued later, is still running as a guarded write.
// A queued upsert numbered 3 is overtaken by a running delete numbered 5, but not by one numbered
// 2.
bool SyncCoordinator::overtakenByRunningWrite(const QString &nodeId, const QString &kind, qint64 sequence) const
{
    const auto it = _nodeWrites.constFind(nodeId);
    if (it == _nodeWrites.cend())
        return false;
    return kind == upsertNodeKind ? it->newestDelete > sequence : it->newestUpsert > sequence;
}

QList<QJsonObject> SyncCoordinator::pendingNodeUpserts() const
{
    // An upsert queued before a delete that is on its way would bring the deleted node back.
    QList<QJsonObject> rows;
    for (const PendingOp &op : _queue) {
        // A kept edit is left out because its own write has not been tried yet.
        if (op.kind != upsertNodeKind || !op.payload || op.held)
            continue;
        const QJsonValue id = op.payload->value(u"id"_s);
        if (id.isString() && overtakenByRunningWrite(id.toString(), op.kind, op.sequence))
            continue;
        rows.append(*op.payload);
    }
    return rows;
}

QList<QJsonObject> SyncCoordinator::pendingPayloads(const QString &kind) const
{
    QList<QJsonObject> payloads;
    for (const PendingOp &op : _queue) {
        if (op.kind == kind && op.payload && !op.held)
            payloads.append(*op.payload);
    }
    return payloads;
}

QSet<QString> SyncCoordinator::pendingNodeDeletes() const
{
    QSet<QString> ids;
    for (const PendingOp &op : _queue) {
        if (!op.payload)
            continue;
        // A delete queued before an upsert that is on its way no longer hides the node.
        if (op.kind == deleteNodeKind) {
            // The id is read from the payload here, so a delete whose payload has no text id is
            // not listed.
            const QJsonValue id = op.payload->value(u"id"_s);
            if (id.isString() && !overtakenByRunningWrite(id.toString(), op.kind, op.sequence))
                ids.insert(id.toString());
        } else if (op.kind == deleteNodesKind) {
            for (const QString &id : idsOf(*op.payload)) {
                if (!overtakenByRunningWrite(id, op.kind, op.sequence))
                    ids.insert(id);
            }
        }
    }
    return ids;
}

// Replays the queue once, front to back. The pass ends early when the backend does not answer or
// keeps throttling, and the remaining writes wait for the next turn of the timer.
QCoro::Task<void> SyncCoordinator::retryAll()
{
    // The timer may fire again while a pass is still waiting for an answer. A second pass would
    // send the same writes twice.
    if (_retrying || queuedCount() == 0)
        co_return;
    QPointer<SyncCoordinator> self(this);
    _retrying = true;
    // A kept edit is still waiting for its own write; it is not replayed in this run.
    QStringList snapshot;
    // The ids are noted up front, so writes queued during the pass are left for the next one.
    for (const PendingOp &op : _queue) {
        if (!op.held)
            snapshot.append(op.id);
    }

    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        const auto it = findOp(snapshot[i]);
        // A guarded write of the same kind and key may have made it obsolete meanwhile.
        if (it == _queue.end())
            continue;
        bool goOn = false;
        if (batchTables().contains(it->kind) && it->payload) {
            // The upserts of one table go out together when the first one's turn comes. Moving
            // a row's write earlier never breaks a write that relies on the row; a row with
            // another write of its own in between keeps its place.
            const QString kind = it->kind;
            QStringList upserts;
            // With upsert A, delete B, upsert C and upsert B in the queue, A and C go out
            // together. B's upsert stays behind, because sending it before the delete would let
            // the delete remove the row again.
            QSet<QString> keptInPlace;
            for (qsizetype j = i; j < snapshot.size(); ++j) {
                const auto queued = findOp(snapshot[j]);
                if (queued == _queue.end())
                    continue;
                if (queued->kind != kind || !queued->payload)
                    keptInPlace.insert(queued->key);
                else if (!keptInPlace.contains(queued->key))
                    upserts.append(snapshot[j]);
            }
            // Rows that went through leave the queue, so the loop finds no entry for them when it
            // reaches their ids.
            goOn = co_await replayUpserts(kind, upserts);
        } else {
            goOn = co_await replayOne(snapshot[i]);
        }
        if (!self)
            co_return;
        if (!goOn)
            break;
    }
    // Cleared before anyone is notified, so that a listener can start another pass.
    _retrying = false;
    publish();
    emit replayPassFinished();
}

// Waits until the given number of requests fits into the last second, then books them. If the
// coordinator is destroyed during the wait it just returns, and callers have to check for that
// themselves.
QCoro::Task<void> SyncCoordinator::pace(int requests)
{
    QPointer<SyncCoordinator> self(this);
    while (self) {
        const qint64 now = Clock::current().now().toMSecsSinceEpoch();
        while (!_sentAt.empty() && _sentAt.front() <= now - 1000)
            _sentAt.pop_front();
        // With nothing sent in the last second even a write that needs more requests than the
        // limit may go. Otherwise it would wait forever.
        if (_sentAt.empty() || qsizetype(_sentAt.size()) + requests <= replayRequestsPerSecond) {
            for (int i = 0; i < requests; ++i)
                _sentAt.push_back(now);
            co_return;
        }
        // Sleeps until the oldest request leaves the window: sent at 5000 and asked at 5400, that
        // is 600 ms. The minimum of 1 ms keeps the loop from spinning.
        co_await Clock::current().delay(std::chrono::milliseconds(std::max<qint64>(1, _sentAt.front() + 1000 - now)));
    }
}

// Books the result of one replayed write and decides how the pass goes on. The wait is filled in
// only for Again and lies between the default and the maximum throttle wait.
SyncCoordinator::ReplayStep SyncCoordinator::afterReplay(
    const QString &id, const std::exception_ptr &error, int throttles, std::chrono::milliseconds *wait)
{
    // The write may have been removed while its request was running, so the iterator can be the
    // end of the queue.
    auto it = findOp(id);
    if (!error) {
        markOnline();
        if (it != _queue.end())
            _queue.erase(it);
        ++_flushedCount;
        return ReplayStep::Next;
    }
    const FailureInfo failure = classify(error);
    if (failure.kind == FailureKind::Unanswered) {
        // Still offline: the writes behind this one wait too, so they keep their order, and
        // none of them counts an attempt against it.
        setOffline(true);
        return ReplayStep::EndPass;
    }
    markOnline();
    if (failure.kind == FailureKind::Transient) {
        // The backend is busy or failing on its side: nothing counts against the write. A
        // throttle (or an answer that names a wait) pauses the pass and tries it again.
        if (failure.status != 429 && !failure.retryAfter)
            return ReplayStep::Next;
        // throttles counts the earlier throttled tries of this write, starting at 0. With a limit
        // of 3 the first two lead to a wait and the third ends the pass.
        if (throttles + 1 >= maxThrottlesPerPass)
            return ReplayStep::EndPass;
        *wait = std::clamp(failure.retryAfter.value_or(defaultThrottleWait), defaultThrottleWait, maxThrottleWait);
        return ReplayStep::Again;
    }
    // Only refusals get this far, so being offline or throttled never uses up attempts.
    if (it != _queue.end() && ++it->attempts >= maxReplayAttempts) {
        // The kind is copied first because erasing destroys the entry. The callback runs last and
        // finds the write already gone.
        const QString kind = it->kind;
        _queue.erase(it);
        reportFailure(onPermanentFailure, kind, error);
    }
    return ReplayStep::Next;
}

// Sends one queued write, repeating it while it is throttled. The result is true if the pass may
// go on, also when the write is no longer queued, and false if the pass must end.
QCoro::Task<bool> SyncCoordinator::replayOne(QString id)
{
    QPointer<SyncCoordinator> self(this);
    for (int throttles = 0;; ++throttles) {
        auto it = findOp(id);
        if (it == _queue.end())
            co_return true;
        // A bulk delete sends one request per chunk, so 450 ids in chunks of 200 would book 3. An
        // empty list still books one.
        const int requests = it->kind == deleteNodesKind && it->payload
            ? std::max<int>(1, int(chunkIds(idsOf(*it->payload), deleteChunkSize).size()))
            : 1;
        co_await pace(requests);
        if (!self)
            co_return false;
        // Looked up again because the queue may have changed while waiting for a slot.
        it = findOp(id);
        if (it == _queue.end())
            co_return true;
        // Runs a copy, because the queue entry may be replaced or erased before the request
        // returns.
        const WriteOperation run = it->run;
        std::exception_ptr error;
        try {
            co_await run();
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return false;
        std::chrono::milliseconds wait {0};
        switch (afterReplay(id, error, throttles, &wait)) {
        case ReplayStep::Next:
            co_return true;
        case ReplayStep::EndPass:
            co_return false;
        case ReplayStep::Again:
            // Leaves only the switch. The loop then waits and tries the same write again.
            break;
        }
        co_await Clock::current().delay(wait);
        if (!self)
            co_return false;
    }
}

QCoro::Task<bool> SyncCoordinator::replayUpserts(QString kind, QStringList ids)
{
    QPointer<SyncCoordinator> self(this);
    // A batch upsert takes rows of one key set only.
    QList<QStringList> groups;
    // Maps a key set to its position in groups. Rows with keys {id, name}, {id, name, color} and
    // {id, name} form two groups, the first and third row together.
    QHash<QString, qsizetype> groupOf;
    for (const QString &id : std::as_const(ids)) {
        // retryAll() has just found these ids with a payload, and nothing has suspended since, so
        // the lookup cannot miss. After the first co_await below it can, and is checked.
        const QString signature = rowKeySignature(*findOp(id)->payload);
        auto group = groupOf.constFind(signature);
        if (group == groupOf.cend()) {
            group = groupOf.insert(signature, groups.size());
            groups.append(QStringList());
        }
        groups[*group].append(id);
    }
    for (const QStringList &group : std::as_const(groups)) {
        for (qsizetype from = 0; from < group.size(); from += replayBatchSize) {
            QStringList chunkOps;
            QJsonArray batch;
            // The batch is put together only when its turn comes, so writes removed during an
            // earlier request are left out and the latest payloads are used.
            for (const QString &opId : group.mid(from, replayBatchSize)) {
                const auto op = findOp(opId);
                if (op == _queue.end())
                    continue;
                chunkOps.append(opId);
                batch.append(*op->payload);
            }
            // A single row gains nothing from a batch, and replayOne() already handles throttling
            // and attempts.
            if (chunkOps.size() == 1) {
                const QString onlyOp = chunkOps.front();
                const bool replayed = co_await replayOne(onlyOp);
                if (!replayed)
                    co_return false;
                continue;
            }
            if (chunkOps.isEmpty())
                continue;
            co_await pace(1);
            if (!self)
                co_return false;
            std::exception_ptr error;
            try {
                const QPointer<BackendClient> target(client());
                const QString table = batchTables().value(kind);
                co_await upsertBatch(target, table, batch);
            } catch (...) {
                error = std::current_exception();
            }
            if (!self)
                co_return false;
            if (!error) {
                // Each row is booked as delivered, which removes it from the queue and adds it to
                // the flushed count. A success never asks for a wait, so that value is ignored.
                for (const QString &opId : std::as_const(chunkOps)) {
                    std::chrono::milliseconds unused {0};
                    afterReplay(opId, {}, 0, &unused);
                }
                continue;
            }
            // Trying the rows one by one would be pointless without a connection, and no attempt
            // is counted against them.
            if (classify(error).kind == FailureKind::Unanswered) {
                setOffline(true);
                co_return false;
            }
            // One row the backend will not take, or a failure it cannot place: each row on its
            // own, so that the others go through and only the failing one waits.
            for (const QString &opId : std::as_const(chunkOps)) {
                // The failed batch itself counts against no row. Attempts are counted only for
                // what each row's own request returns.
                const bool replayed = co_await replayOne(opId);
                if (!replayed)
                    co_return false;
            }
        }
    }
    co_return true;
}

} // namespace kirt
