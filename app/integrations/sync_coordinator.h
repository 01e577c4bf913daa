#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
class ClockTimer;
struct PersistedWrite;

// A write against the backend, run afresh each time it is called.
using WriteOperation = std::function<QCoro::Task<void>()>;

// The guard through which the stores send their small writes, and the queue of writes that
// did not reach the backend.
//
// A guarded write that fails is tried once more after 400 ms. When the second try fails
// without a refusal (no answer, a server error, a throttling 408 or 429), the write goes into
// the replay queue in the order in which writes were issued (replacing an older one of the
// same kind and key); a refusal (any other 4xx) is not queued. Either way the second error
// goes back to the caller. The offline mark means that the backend gave no answer at all.
//
// The queue is replayed every 25 s, in order, at a pace the backend's request limit allows,
// with queued node and tag upserts sent as batch upserts. A write that meets a server error
// stays queued and the pass goes on; a throttled write waits as long as the backend asks; a
// pass ends early only when the backend cannot be reached. Only refusals count against a
// write: the sixth gives it up. Every queued kind that can be rebuilt from its payload outlives the
// process in the device store. Of two writes of one node, the one issued later wins, whatever
// order they complete in. The queue belongs to the signed-in user: another user's writes are
// kept aside, neither replayed nor counted, until that user returns.
class SyncCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)
public:
    static constexpr std::chrono::milliseconds retryDelay {400};
    static constexpr std::chrono::seconds replayInterval {25};
    static constexpr int maxReplayAttempts = 6;
    static constexpr qsizetype deleteChunkSize = 80;
    // Requests per second a replay pass sends at most: well inside the backend's limit per
    // session, leaving room for what the app sends meanwhile.
    static constexpr int replayRequestsPerSecond = 20;
    // Rows per batch upsert of queued writes of one table.
    static constexpr qsizetype replayBatchSize = 200;
    // A throttled replay waits as long as the backend asks, within these bounds, and the pass
    // ends after this many throttles in a row.
    static constexpr std::chrono::milliseconds defaultThrottleWait {1000};
    static constexpr std::chrono::milliseconds maxThrottleWait {60000};
    static constexpr int maxThrottlesPerPass = 5;

    struct GuardOptions {
        // A later successful write of the same kind and key makes a queued one obsolete.
        std::optional<QString> dedupeKey;
        // What the write is rebuilt from after a restart; without it a queued write lives in
        // memory only.
        std::optional<QJsonObject> persistPayload;
    };

    // The process's coordinator; it replays through the process's backend client.
    static SyncCoordinator &instance();
    // A coordinator that replays through client (the process's client when null).
    explicit SyncCoordinator(BackendClient *client = nullptr, QObject *parent = nullptr);
    ~SyncCoordinator() override;

    // Runs one write; completes when the first or the second try succeeded, else fails with
    // the second error. A write whose session ended before its second try (or during it) is
    // not sent under another: it waits in the queue for its user, and the guard completes.
    QCoro::Task<void> guard(WriteOperation operation, QString label, GuardOptions options = {});

    // Restores the stored queue of the signed-in user and starts the replay timer when
    // anything was restored. Runs once; never fails.
    void start();
    // Stops the replay timer.
    void dispose();
    // Puts a write into the queue without trying it, and stores the queue on the device at
    // once: for a closing app that cannot wait for answers. A write made in another user's
    // session waits for that user. Only kinds that can be rebuilt from their payload are kept.
    void queueUnsent(const QString &label, const GuardOptions &options, const QString &userId);
    // Stores the queue on the device now if a change is still waiting to be stored.
    void persistNow();
    // Keeps an edit that is not sent yet (it waits for its pause) on the device at once, so that
    // no end of the process loses it. It replaces a kept edit of the same kind and key, and goes
    // when a write of that kind and key issued after it goes through or is queued, or when
    // release() gives it up. In this run it is neither counted, replayed nor announced; the next
    // start restores it as a pending write. Only kinds that can be rebuilt from their payload
    // are kept.
    void hold(const QString &label, const GuardOptions &options, const QString &userId);
    // The kept edit of this kind and key will not be sent (the node was completed or deleted).
    void release(const QString &label, const QString &key);
    // Whether a write of this kind and key waits on the device: queued, or kept before sending.
    bool holdsWrite(const QString &kind, const QString &key) const;

    // The rows of the pending "upsertNode" writes, in queue order, and the node ids of the
    // pending "deleteNode" and "deleteNodes" writes: a node reload lays them over the
    // backend's rows so that an unsent change stays visible.
    QList<QJsonObject> pendingNodeUpserts() const;
    QSet<QString> pendingNodeDeletes() const;
    // The payloads of the signed-in user's queued writes of one kind, in queue order.
    QList<QJsonObject> pendingPayloads(const QString &kind) const;

    int pendingCount() const { return _pendingCount; }
    bool isOffline() const { return _isOffline; }

    // Called with the kind and the last error when a queued write is given up.
    std::function<void(const QString &kind, const std::exception &error)> onPermanentFailure;
    // Called with the number of writes that went through (or became obsolete) when the queue
    // drains after it held writes that could not be sent.
    std::function<void(int count)> onQueueDrained;

    // The backend answered: the app is online.
    void markOnline();
    // A read found no backend (the first load of a start, say): the app is offline until
    // something answers.
    void markOffline();
    // The place in issue order of a write that does not pass the guard (a batch upsert), taken
    // when it is issued and handed to drop() when it went through.
    qint64 issueMark() { return ++_issueCounter; }
    // A write of this kind and key, issued at issuedAt (now when none), went through: queued
    // ones of the same kind and key issued before it are obsolete (and, for "upsertNode", so are
    // queued deletes of that node issued before it).
    void drop(const QString &kind, const QString &key, std::optional<qint64> issuedAt = std::nullopt);

    // The user whose writes are pending. start() follows the backend client's user; a change
    // sets the old user's writes aside and takes up the new user's.
    void setUserId(const QString &userId);
    const QString &userId() const { return _userId; }

signals:
    void pendingCountChanged(int count);
    void isOfflineChanged(bool offline);
    void replayPassFinished();

private:
    struct PendingOp {
        QString id;
        QString kind;
        QString key;
        WriteOperation run;
        std::optional<QJsonObject> payload;
        int attempts = 0;
        QString userId;
        qint64 sequence = 0; // issue order
        // Kept by hold(): its own write is still to come in this run.
        bool held = false;
    };
    enum class ReplayStep { Next, Again, EndPass };

    BackendClient *client() const;
    // The session that issued a write has ended or belongs to another user now.
    bool sessionLeft(const QString &issuer) const;
    // Keeps the write of an ended session for its user's next session.
    void keepForIssuer(const QString &label, const GuardOptions &options, const QString &issuer);
    WriteOperation replayFor(const QString &kind, const QJsonObject &payload) const;
    std::optional<PendingOp> rebuild(const PersistedWrite &write);
    void enqueue(
        WriteOperation operation, const QString &label, const GuardOptions &options, qint64 sequence, bool unanswered);
    void settle(const QString &label, const GuardOptions &options, qint64 sequence);
    bool isSuperseded(const QStringList &nodeIds, qint64 sequence) const;
    bool newerQueued(const QString &kind, const QString &key, qint64 sequence) const;
    bool newerNodeDeleteQueued(const QString &id, qint64 sequence) const;
    int removeWhere(const std::function<bool(const PendingOp &)> &match);
    int dropNodeUpserts(const QSet<QString> &ids, qint64 olderThan);
    int dropNodeDeletes(const QSet<QString> &ids, qint64 olderThan);
    std::vector<PendingOp>::iterator findOp(const QString &id);
    void insertInIssueOrder(PendingOp op);
    void setOffline(bool offline);
    // The writes waiting to be replayed: the queue without the kept edits.
    int queuedCount() const;
    void publish();
    void schedulePersist();
    void persist();
    void ensureRetryTimer();
    void cancelRetryTimer();
    QCoro::Task<void> retryAll();
    QCoro::Task<bool> replayOne(QString id);
    QCoro::Task<bool> replayUpserts(QString kind, QStringList ids);
    QCoro::Task<void> pace(int requests);
    ReplayStep afterReplay(
        const QString &id, const std::exception_ptr &error, int throttles, std::chrono::milliseconds *wait);
    QString newWriteId(const QString &kind);

    QPointer<BackendClient> _client;
    bool _ownClientGiven = false;
    std::vector<PendingOp> _queue;
    QList<PersistedWrite> _parked;
    QPointer<ClockTimer> _retryTimer;
    bool _retrying = false;
    bool _started = false;
    bool _persistScheduled = false;
    int _pendingCount = 0;
    bool _isOffline = false;
    bool _announceDrain = false;
    int _flushedCount = 0;
    QString _userId;
    qint64 _sequence = 0;
    qint64 _issueCounter = 0;
    // Per node id while guarded writes of it run: the newest one issued and how many run.
    struct NodeWrites {
        qint64 newest = 0;
        int running = 0;
        // The newest running delete and upsert: a queued write older than a running write of
        // the other kind no longer says what the node is.
        qint64 newestDelete = 0;
        qint64 newestUpsert = 0;
    };
    // Whether a queued write of the node was issued before a running write of the other kind.
    bool overtakenByRunningWrite(const QString &nodeId, const QString &kind, qint64 sequence) const;
    QHash<QString, NodeWrites> _nodeWrites;
    // When the current pass sent its recent requests (epoch ms), for its pace.
    std::deque<qint64> _sentAt;
};

// The write of a kind that the queue can rebuild, bound to its payload, or none for any other
// kind or a payload that lacks what the write needs. The stores send these same writes, so a
// replayed write does exactly what the first try did. Payloads:
//   "upsertNode", "upsertTag", "insertEdge", "saveUserPreferences": the row;
//   "deleteNode", "deleteNodeComment", "deleteProject", "deleteTag": {"id"};
//   "deleteNodes": {"ids"}; "deleteEdge": {"workspace_id", "from_node", "to_node", "type"};
//   "insertArea", "deleteArea": {"workspace_id", "name"};
//   "updateArea": {"workspace_id", "name" (the current one), "new_name"};
//   "saveDailyBandPlan", "saveDayReview": the "daily_band_plans" row, upserted on its
//   workspace, user and day with only the columns it holds.
WriteOperation queuedWrite(QPointer<BackendClient> client, const QString &kind, const QJsonObject &payload);
// The key under which writes of one "daily_band_plans" row replace each other in the queue:
// its workspace and day.
QString dailyBandRowKey(const QJsonObject &row);

// The requests of the guarded writes that the queue can rebuild: the stores send the same
// ones, so a replayed write does exactly what the first try did.
QCoro::Task<void> upsertNodeRow(QPointer<BackendClient> client, QJsonObject row);
QCoro::Task<void> deleteRowById(QPointer<BackendClient> client, QString table, QString id);
// The ids in consecutive chunks of at most chunkSize, in order.
QList<QStringList> chunkIds(const QStringList &ids, qsizetype chunkSize);
// Deletes the "nodes" rows with these ids, in requests of at most 80 ids, one after another;
// the first failing request fails the whole (earlier chunks stay deleted).
QCoro::Task<void> deleteNodesInChunks(QPointer<BackendClient> client, QStringList ids);

} // namespace kirt
