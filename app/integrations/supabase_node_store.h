#pragma once

#include "models/node.h"
#include "support/liveness.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
class SyncCoordinator;

// The board's nodes and edges in the backend: paged loads, guarded single writes, the chunked
// delete, the batched upsert and the RPC functions that complete, reopen and move a node.
// Nodes are read straight from the pages' text into records; every other row passes through
// unchanged (only "id" is read). Every failure is logged once and rethrown.
class SupabaseNodeStore {
public:
    // client and sync default to the process's backend client and coordinator.
    explicit SupabaseNodeStore(BackendClient *client = nullptr, SyncCoordinator *sync = nullptr);
    virtual ~SupabaseNodeStore();
    SupabaseNodeStore(const SupabaseNodeStore &) = delete;
    SupabaseNodeStore &operator=(const SupabaseNodeStore &) = delete;

    static constexpr qint64 pageSize = 1000;

    // Every node of the workspace, by "sort_order" then "created_at". A page that is not a list
    // of rows fails with JsonShapeError, a row of the wrong shape with RowTypeError.
    virtual QCoro::Task<QList<Node>> loadNodes(QString workspaceId);
    // Every "edges" row of the workspace, by "id".
    virtual QCoro::Task<QJsonArray> loadEdges(QString workspaceId);

    virtual QCoro::Task<void> upsertNode(QJsonObject row);
    // Rows with the same columns go as one request; a refused batch is written row by row.
    // Answers the ids of the rows that could not be written (empty: all were).
    virtual QCoro::Task<QStringList> upsertNodes(QList<QJsonObject> rows);
    virtual QCoro::Task<void> deleteNode(QString id);
    // In requests of at most 80 ids, one after another.
    virtual QCoro::Task<void> deleteNodes(QStringList ids);

    // The reply of "complete_node" when it is an object.
    virtual QCoro::Task<std::optional<QJsonObject>> completeNode(QString id, bool cascadeChildren, QString timeZone);
    virtual QCoro::Task<void> reopenNode(QString id);
    // The number of nodes moved, 0 when the reply is no integer.
    virtual QCoro::Task<qint64> moveNodeToWorkspace(QString nodeId, QString workspaceId, bool filesCopied);

    virtual QCoro::Task<void> insertEdge(QJsonObject row);
    // Removes the edges of this relation type from one node to the other; links of other
    // types between the same two nodes stay.
    virtual QCoro::Task<void> deleteEdge(QString fromNode, QString toNode, QString type, QString workspaceId);

protected:
    BackendClient &client() const;
    SyncCoordinator &sync() const;

private:
    QCoro::Task<QStringList> upsertRowByRow(QList<QJsonObject> rows);
    // A write through the sync guard, with the payload the replay queue rebuilds it from.
    QCoro::Task<void> queued(QString kind, QJsonObject payload);

    QPointer<BackendClient> _client;
    QPointer<SyncCoordinator> _sync;
    // Last, so that it dies first: a batch write goes on over several requests, and the store
    // may be gone (the app closing) when one of them answers.
    Liveness _liveness;
};

// The key set of a row: its key names sorted and joined by ",". Rows of one batch upsert
// share it.
QString rowKeySignature(const QJsonObject &row);
// The rows grouped by key set, groups in order of their first row, rows in order.
QList<QList<QJsonObject>> groupRowsByKeySet(const QList<QJsonObject> &rows);

} // namespace kirt
