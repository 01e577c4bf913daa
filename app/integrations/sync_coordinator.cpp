#include "integrations/sync_coordinator.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/pending_writes_store.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString upsertNodeKind = u"upsertNode"_s;
const QString deleteNodeKind = u"deleteNode"_s;
const QString deleteNodesKind = u"deleteNodes"_s;
const QString deleteNodeCommentKind = u"deleteNodeComment"_s;

BackendClient &requireClient(const QPointer<BackendClient> &client)
{
    if (!client)
        throw BackendError(0, u"not_initialized"_s, u"The backend client is not initialised"_s);
    return *client;
}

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
    if (!callback)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        callback(kind, e);
    } catch (...) {
        callback(kind, std::runtime_error("unknown error"));
    }
}

} // namespace

QList<QStringList> chunkIds(const QStringList &ids, qsizetype chunkSize)
{
    QList<QStringList> chunks;
    for (qsizetype start = 0; start < ids.size(); start += chunkSize)
        chunks.append(ids.mid(start, chunkSize));
    return chunks;
}

QCoro::Task<void> upsertNodeRow(QPointer<BackendClient> client, QJsonObject row)
{
    co_await requireClient(client).from(u"nodes"_s).upsert(row);
}

QCoro::Task<void> deleteRowById(QPointer<BackendClient> client, QString table, QString id)
{
    co_await requireClient(client).from(table).eq(u"id"_s, id).remove();
}

QCoro::Task<void> deleteNodesInChunks(QPointer<BackendClient> client, QStringList ids)
{
    for (const QStringList &chunk : chunkIds(ids, SyncCoordinator::deleteChunkSize))
        co_await requireClient(client).from(u"nodes"_s).in(u"id"_s, chunk).remove();
}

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
    cancelRetryTimer();
    if (_persistScheduled)
        persist();
}

BackendClient *SyncCoordinator::client() const
{
    return _ownClientGiven ? _client.data() : SupabaseService::client();
}

QString SyncCoordinator::newWriteId(const QString &kind)
{
    return kind + u'-' + QString::number(Clock::current().epochMicros()) + u'-' + QString::number(++_sequence);
}

WriteOperation SyncCoordinator::replayFor(const QString &kind, const QJsonObject &payload) const
{
    QPointer<BackendClient> backend(client());
    if (kind == upsertNodeKind)
        return [backend, payload] { return upsertNodeRow(backend, payload); };
    if (kind == deleteNodeKind)
        return [backend, id = payload.value(u"id"_s).toString()] { return deleteRowById(backend, u"nodes"_s, id); };
    if (kind == deleteNodesKind)
        return [backend, ids = idsOf(payload)] { return deleteNodesInChunks(backend, ids); };
    if (kind == deleteNodeCommentKind)
        return [backend, id = payload.value(u"id"_s).toString()] {
            return deleteRowById(backend, u"node_comments"_s, id);
        };
    return {};
}

std::optional<SyncCoordinator::PendingOp> SyncCoordinator::rebuild(const PersistedWrite &write) const
{
    WriteOperation run = replayFor(write.kind, write.payload);
    if (!run)
        return std::nullopt;
    const QJsonValue payloadId = write.payload.value(u"id"_s);
    if (!payloadId.isUndefined() && !payloadId.isString())
        return std::nullopt;
    PendingOp op;
    op.id = write.id;
    op.kind = write.kind;
    op.key = payloadId.isString() ? payloadId.toString() : write.id;
    op.run = std::move(run);
    op.payload = write.payload;
    op.userId = write.userId;
    return op;
}

QCoro::Task<void> SyncCoordinator::guard(WriteOperation operation, QString label, GuardOptions options)
{
    QPointer<SyncCoordinator> self(this);
    try {
        co_await operation();
        if (self)
            settle(label, options);
        co_return;
    } catch (...) {
        // The first failure is never reported: the write gets its second try.
    }
    co_await Clock::current().delay(retryDelay);
    std::exception_ptr error;
    try {
        co_await operation();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        if (error)
            std::rethrow_exception(error);
        co_return;
    }
    if (!error) {
        settle(label, options);
        co_return;
    }
    if (isUnreachableFailure(error))
        enqueue(std::move(operation), label, options);
    std::rethrow_exception(error);
}

void SyncCoordinator::settle(const QString &label, const GuardOptions &options)
{
    markOnline();
    int removed = 0;
    if (options.dedupeKey)
        removed += removeWhere([&](const PendingOp &op) { return op.kind == label && op.key == *options.dedupeKey; });
    // A node's newest write wins: a delete that went through makes its queued upserts
    // obsolete (a replay must not bring the node back), and an upsert that went through
    // makes its queued deletes obsolete.
    if (label == upsertNodeKind && options.dedupeKey)
        removed += dropNodeDeletes({*options.dedupeKey});
    if (label == deleteNodeKind && options.dedupeKey)
        removed += dropNodeUpserts({*options.dedupeKey});
    if (label == deleteNodesKind && options.persistPayload) {
        const QStringList ids = idsOf(*options.persistPayload);
        removed += dropNodeUpserts(QSet<QString>(ids.begin(), ids.end()));
    }
    if (removed > 0) {
        _flushedCount += removed;
        publish();
    }
}

void SyncCoordinator::enqueue(WriteOperation operation, const QString &label, const GuardOptions &options)
{
    PendingOp op;
    op.id = newWriteId(label);
    op.kind = label;
    op.key = options.dedupeKey.value_or(op.id);
    op.run = std::move(operation);
    op.payload = options.persistPayload;
    op.userId = _userId;

    // The newer write replaces an older queued one of the same kind and key, and goes to the
    // end of the queue so that it still runs after everything queued before it.
    removeWhere([&](const PendingOp &queued) { return queued.kind == op.kind && queued.key == op.key; });
    if (label == upsertNodeKind && options.dedupeKey)
        dropNodeDeletes({*options.dedupeKey});
    if (label == deleteNodeKind && options.dedupeKey)
        dropNodeUpserts({*options.dedupeKey});
    if (label == deleteNodesKind && options.persistPayload) {
        const QStringList ids = idsOf(*options.persistPayload);
        dropNodeUpserts(QSet<QString>(ids.begin(), ids.end()));
    }
    _queue.push_back(std::move(op));
    setOffline(true);
    _announceDrain = true;
    publish();
    ensureRetryTimer();
}

int SyncCoordinator::removeWhere(const std::function<bool(const PendingOp &)> &match)
{
    const auto before = _queue.size();
    std::erase_if(_queue, match);
    return int(before - _queue.size());
}

int SyncCoordinator::dropNodeUpserts(const QSet<QString> &ids)
{
    return removeWhere([&](const PendingOp &op) { return op.kind == upsertNodeKind && ids.contains(op.key); });
}

int SyncCoordinator::dropNodeDeletes(const QSet<QString> &ids)
{
    int removed = removeWhere([&](const PendingOp &op) { return op.kind == deleteNodeKind && ids.contains(op.key); });
    for (auto it = _queue.begin(); it != _queue.end();) {
        if (it->kind != deleteNodesKind || !it->payload) {
            ++it;
            continue;
        }
        QStringList remaining = idsOf(*it->payload);
        if (remaining.removeIf([&](const QString &id) { return ids.contains(id); }) == 0) {
            ++it;
            continue;
        }
        if (remaining.isEmpty()) {
            it = _queue.erase(it);
            ++removed;
            continue;
        }
        it->payload->insert(u"ids"_s, QJsonArray::fromStringList(remaining));
        it->run = replayFor(deleteNodesKind, *it->payload);
        ++it;
    }
    return removed;
}

void SyncCoordinator::markOnline()
{
    setOffline(false);
}

void SyncCoordinator::drop(const QString &kind, const QString &key)
{
    int removed = removeWhere([&](const PendingOp &op) { return op.kind == kind && op.key == key; });
    if (kind == upsertNodeKind)
        removed += dropNodeDeletes({key});
    if (removed > 0) {
        _flushedCount += removed;
        publish();
    }
}

void SyncCoordinator::setOffline(bool offline)
{
    if (_isOffline == offline)
        return;
    _isOffline = offline;
    emit isOfflineChanged(offline);
}

void SyncCoordinator::publish()
{
    if (_pendingCount != int(_queue.size())) {
        _pendingCount = int(_queue.size());
        emit pendingCountChanged(_pendingCount);
    }
    schedulePersist();
    if (_queue.empty())
        cancelRetryTimer();
    if (_announceDrain && _queue.empty()) {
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
        if (_persistScheduled)
            persist();
    });
}

void SyncCoordinator::persist()
{
    _persistScheduled = false;
    QList<PersistedWrite> writes;
    for (const PendingOp &op : _queue) {
        if (op.payload)
            writes.append(PersistedWrite {op.id, op.kind, *op.payload, op.userId});
    }
    writes.append(_parked);
    PendingWritesStore::saveAll(writes);
}

void SyncCoordinator::ensureRetryTimer()
{
    if (_retryTimer)
        return;
    _retryTimer = Clock::current().periodic(replayInterval, this, [this] { retryAll(); });
}

void SyncCoordinator::cancelRetryTimer()
{
    if (!_retryTimer)
        return;
    _retryTimer->stop();
    _retryTimer->deleteLater();
    _retryTimer = nullptr;
}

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
            connect(backend, &BackendClient::userChanged, this, &SyncCoordinator::setUserId);
        }
        for (const PersistedWrite &write : PendingWritesStore::loadAll()) {
            // A write of another user waits for that user; one without a user (an older
            // stored form) belongs to whoever is signed in.
            if (!write.userId.isEmpty() && write.userId != _userId) {
                if (replayFor(write.kind, write.payload))
                    _parked.append(write);
                continue;
            }
            if (auto op = rebuild(write)) {
                if (op->userId.isEmpty())
                    op->userId = _userId;
                _queue.push_back(std::move(*op));
            }
        }
        if (_pendingCount != int(_queue.size())) {
            _pendingCount = int(_queue.size());
            emit pendingCountChanged(_pendingCount);
        }
        _announceDrain = !_queue.empty();
        if (!_queue.empty())
            ensureRetryTimer();
    } catch (const std::exception &error) {
        qWarning("SyncCoordinator.start: %s", error.what());
    }
}

void SyncCoordinator::dispose()
{
    cancelRetryTimer();
    if (_persistScheduled)
        persist();
}

void SyncCoordinator::setUserId(const QString &userId)
{
    if (userId == _userId)
        return;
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
            if (auto op = rebuild(*it)) {
                _queue.push_back(std::move(*op));
                resumed = true;
            }
            it = _parked.erase(it);
        }
    }
    // Counts and the drain report belong to the user they were made for.
    _flushedCount = 0;
    _announceDrain = resumed;
    publish();
    if (!_queue.empty())
        ensureRetryTimer();
}

QList<QJsonObject> SyncCoordinator::pendingNodeUpserts() const
{
    QList<QJsonObject> rows;
    for (const PendingOp &op : _queue) {
        if (op.kind == upsertNodeKind && op.payload)
            rows.append(*op.payload);
    }
    return rows;
}

QSet<QString> SyncCoordinator::pendingNodeDeletes() const
{
    QSet<QString> ids;
    for (const PendingOp &op : _queue) {
        if (!op.payload)
            continue;
        if (op.kind == deleteNodeKind) {
            const QJsonValue id = op.payload->value(u"id"_s);
            if (id.isString())
                ids.insert(id.toString());
        } else if (op.kind == deleteNodesKind) {
            for (const QString &id : idsOf(*op.payload))
                ids.insert(id);
        }
    }
    return ids;
}

QCoro::Task<void> SyncCoordinator::retryAll()
{
    if (_retrying || _queue.empty())
        co_return;
    QPointer<SyncCoordinator> self(this);
    _retrying = true;
    QStringList snapshot;
    for (const PendingOp &op : _queue)
        snapshot.append(op.id);

    for (const QString &id : std::as_const(snapshot)) {
        auto it = std::find_if(_queue.begin(), _queue.end(), [&](const PendingOp &op) { return op.id == id; });
        // A guarded write of the same kind and key may have made it obsolete meanwhile.
        if (it == _queue.end())
            continue;
        const WriteOperation run = it->run;
        std::exception_ptr error;
        try {
            co_await run();
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return;
        it = std::find_if(_queue.begin(), _queue.end(), [&](const PendingOp &op) { return op.id == id; });
        if (!error) {
            markOnline();
            if (it != _queue.end())
                _queue.erase(it);
            ++_flushedCount;
            continue;
        }
        if (isUnreachableFailure(error)) {
            // Still offline: the writes behind this one wait too, so they keep their order,
            // and none of them counts an attempt against it.
            setOffline(true);
            break;
        }
        if (it == _queue.end())
            continue;
        if (++it->attempts >= maxReplayAttempts) {
            const QString kind = it->kind;
            _queue.erase(it);
            reportFailure(onPermanentFailure, kind, error);
        }
    }
    _retrying = false;
    publish();
    emit replayPassFinished();
}

} // namespace kirt
