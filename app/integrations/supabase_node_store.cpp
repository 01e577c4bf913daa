#include "integrations/supabase_node_store.h"

#include "integrations/backend_client.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "integrations/sync_coordinator.h"
#include "models/json_row_view.h"
#include "models/node.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString nodesTable = u"nodes"_s;

// Built outside the coroutines: the compiler mishandles braced JSON objects inside them.
QJsonObject idPayload(const QString &id)
{
    return {{u"id"_s, id}};
}

QJsonObject edgeKeyPayload(
    const QString &fromNode, const QString &toNode, const QString &type, const QString &workspaceId)
{
    return {{u"workspace_id"_s, workspaceId}, {u"from_node"_s, fromNode}, {u"to_node"_s, toNode}, {u"type"_s, type}};
}

QJsonObject idParams(const QString &id)
{
    return {{u"p_id"_s, id}};
}

QJsonObject idsPayload(const QStringList &ids)
{
    return {{u"ids"_s, QJsonArray::fromStringList(ids)}};
}

QJsonObject completeParams(const QString &id, bool cascadeChildren, const QString &timeZone)
{
    return {{u"p_id"_s, id}, {u"p_tz"_s, timeZone}, {u"p_cascade_children"_s, cascadeChildren}};
}

QJsonObject moveParams(const QString &nodeId, const QString &workspaceId, bool filesCopied)
{
    return {{u"p_node_id"_s, nodeId}, {u"p_workspace_id"_s, workspaceId}, {u"p_files_copied"_s, filesCopied}};
}

QCoro::Task<void> nothingToDo()
{
    co_return;
}

QCoro::Task<void> voidReply(QCoro::Task<QJsonValue> call)
{
    co_await std::move(call);
}

// The reply when it is an object.
QCoro::Task<std::optional<QJsonObject>> objectReply(QCoro::Task<QJsonValue> call)
{
    const QJsonValue reply = co_await std::move(call);
    if (!reply.isObject())
        co_return std::nullopt;
    co_return reply.toObject();
}

// The reply when it is a whole number, else 0.
QCoro::Task<qint64> integerReply(QCoro::Task<QJsonValue> call)
{
    const QJsonValue reply = co_await std::move(call);
    const double number = reply.toDouble(0.5);
    const qint64 whole = reply.isDouble() && number == double(qint64(number)) ? qint64(number) : 0;
    co_return whole;
}

// The nodes of one page, or why it could not be read.
struct PageNodes {
    QList<Node> nodes;
    std::exception_ptr failure;
};

// The threads that read pages. A page's parse takes about fourteen times its text (some ten
// megabytes for a page of a thousand rows) while it lasts: on a thread for every core, every
// page of a large board would be parsed at once and the start's memory would peak at all of
// them together. Two threads keep ahead of the pages arriving one after another; they end soon
// after the load, taking their parse buffers with them.
QThreadPool &pageReaders()
{
    static QThreadPool *pool = [] {
        auto *readers = new QThreadPool;
        readers->setMaxThreadCount(2);
        readers->setExpiryTimeout(2000);
        return readers;
    }();
    return *pool;
}

// Reads a page on the page readers: reading rows into nodes costs more than the server takes to
// write the next page, so pages are read side by side while the next ones arrive, and the
// interface stays responsive during a large load.
QFuture<PageNodes> readPageOnPool(const QByteArray &text)
{
    auto promise = std::make_shared<QPromise<PageNodes>>();
    QFuture<PageNodes> future = promise->future();
    promise->start();
    pageReaders().start([promise, text] {
        PageNodes page;
        try {
            page.nodes = Node::listFromJsonText(text);
        } catch (...) {
            page.failure = std::current_exception();
        }
        // The next page may be a while: its parse buffers are made again rather than kept.
        releaseKeptJsonParser();
        promise->addResult(std::move(page));
        promise->finish();
    });
    return future;
}

// A large board is most of what a start reads: its pages go from their text straight into
// nodes, in page order.
QCoro::Task<QList<Node>> readNodePages(RestQuery query)
{
    QList<QFuture<PageNodes>> pages;
    std::function<void(const QByteArray &)> readPage = [&pages](const QByteArray &text) {
        pages.append(readPageOnPool(text));
    };
    co_await query.fetchAllPageTexts(std::move(readPage), SupabaseNodeStore::pageSize);
    // The board is kept for the whole session: its list is made once at its exact size, where
    // growing it page by page would leave up to half of it again unused.
    QList<QList<Node>> read;
    read.reserve(pages.size());
    qsizetype total = 0;
    for (QFuture<PageNodes> &future : pages) {
        PageNodes page = co_await future;
        if (page.failure)
            std::rethrow_exception(page.failure);
        total += page.nodes.size();
        read.append(std::move(page.nodes));
    }
    QList<Node> nodes;
    nodes.reserve(total);
    for (QList<Node> &page : read) {
        nodes.append(std::move(page));
        page = QList<Node>();
    }
    co_return nodes;
}

std::optional<QString> textId(const QJsonObject &row)
{
    const QJsonValue id = row.value(u"id"_s);
    if (!id.isString())
        return std::nullopt;
    return id.toString();
}

} // namespace

QString rowKeySignature(const QJsonObject &row)
{
    QStringList keys = row.keys();
    std::sort(keys.begin(), keys.end());
    return keys.join(u',');
}

QList<QList<QJsonObject>> groupRowsByKeySet(const QList<QJsonObject> &rows)
{
    QList<QList<QJsonObject>> groups;
    QHash<QString, qsizetype> groupOf;
    for (const QJsonObject &row : rows) {
        const QString signature = rowKeySignature(row);
        auto it = groupOf.constFind(signature);
        if (it == groupOf.cend()) {
            it = groupOf.insert(signature, groups.size());
            groups.append(QList<QJsonObject>());
        }
        groups[*it].append(row);
    }
    return groups;
}

SupabaseNodeStore::SupabaseNodeStore(BackendClient *client, SyncCoordinator *sync) : _client(client), _sync(sync)
{ }

SupabaseNodeStore::~SupabaseNodeStore() = default;

BackendClient &SupabaseNodeStore::client() const
{
    return SupabaseService::requireClient(_client);
}

SyncCoordinator &SupabaseNodeStore::sync() const
{
    return _sync ? *_sync : SyncCoordinator::instance();
}

QCoro::Task<QList<Node>> SupabaseNodeStore::loadNodes(QString workspaceId)
{
    return loggingFailure(readNodePages(client()
                                            .from(nodesTable)
                                            .select(u"*"_s)
                                            .eq(u"workspace_id"_s, workspaceId)
                                            .order(u"sort_order"_s)
                                            .order(u"created_at"_s)),
        u"Error loading nodes: "_s);
}

QCoro::Task<QJsonArray> SupabaseNodeStore::loadEdges(QString workspaceId)
{
    return loggingFailure(client()
                              .from(u"edges"_s)
                              .select(u"*"_s)
                              .eq(u"workspace_id"_s, workspaceId)
                              .order(u"id"_s)
                              .fetchAllPages(pageSize),
        u"Error loading edges: "_s);
}

QCoro::Task<void> SupabaseNodeStore::upsertNode(QJsonObject row)
{
    SyncCoordinator::GuardOptions options;
    options.dedupeKey = textId(row);
    options.persistPayload = row;
    QPointer<BackendClient> backend(&client());
    return loggingFailure(
        sync().guard([backend, row] { return upsertNodeRow(backend, row); }, u"upsertNode"_s, options),
        u"Error upserting node: "_s);
}

QCoro::Task<QStringList> SupabaseNodeStore::upsertNodes(QList<QJsonObject> rows)
{
    const Liveness::Token alive = _liveness.token();
    QStringList failed;
    const QList<QList<QJsonObject>> groups = groupRowsByKeySet(rows);
    // With the store gone, the rows not yet confirmed are answered as not written: they stay on
    // the replay queue of whoever asks.
    const auto addUnconfirmedFrom = [&groups, &failed](qsizetype first) {
        for (qsizetype g = first; g < groups.size(); ++g) {
            for (const QJsonObject &row : groups.at(g))
                failed.append(textId(row).value_or(QString()));
        }
    };
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<QJsonObject> &group = groups.at(g);
        if (group.size() == 1) {
            failed += co_await upsertRowByRow(group);
            if (!alive) {
                addUnconfirmedFrom(g + 1);
                co_return failed;
            }
            continue;
        }
        bool written = false;
        const qint64 issued = sync().issueMark();
        try {
            QJsonArray batch;
            for (const QJsonObject &row : group)
                batch.append(row);
            const RestQuery tableQuery = client().from(nodesTable);
            const QJsonValue tableRows = batch;
            co_await tableQuery.upsert(tableRows);
            written = true;
        } catch (...) {
            if (alive)
                logStoreFailure(u"Batch upsert refused, writing row by row: "_s, std::current_exception());
        }
        if (!alive) {
            const qsizetype firstUnconfirmed = written ? g + 1 : g;
            addUnconfirmedFrom(firstUnconfirmed);
            co_return failed;
        }
        if (!written) {
            failed += co_await upsertRowByRow(group);
            if (!alive) {
                addUnconfirmedFrom(g + 1);
                co_return failed;
            }
            continue;
        }
        for (const QJsonObject &row : group) {
            if (const std::optional<QString> id = textId(row)) {
                sync().markOnline();
                sync().drop(u"upsertNode"_s, *id, issued);
            }
        }
    }
    co_return failed;
}

QCoro::Task<QStringList> SupabaseNodeStore::upsertRowByRow(QList<QJsonObject> rows)
{
    const Liveness::Token alive = _liveness.token();
    QStringList failed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!alive) {
            failed.append(textId(rows.at(i)).value_or(QString()));
            continue;
        }
        try {
            co_await upsertNode(rows.at(i));
        } catch (...) {
            failed.append(textId(rows.at(i)).value_or(QString()));
        }
    }
    co_return failed;
}

QCoro::Task<void> SupabaseNodeStore::deleteNode(QString id)
{
    SyncCoordinator::GuardOptions options;
    options.dedupeKey = id;
    options.persistPayload = idPayload(id);
    QPointer<BackendClient> backend(&client());
    return loggingFailure(
        sync().guard([backend, id] { return deleteRowById(backend, nodesTable, id); }, u"deleteNode"_s, options),
        u"Error deleting node: "_s);
}

QCoro::Task<void> SupabaseNodeStore::deleteNodes(QStringList ids)
{
    if (ids.isEmpty())
        return nothingToDo();
    SyncCoordinator::GuardOptions options;
    options.persistPayload = idsPayload(ids);
    QPointer<BackendClient> backend(&client());
    return loggingFailure(
        sync().guard([backend, ids] { return deleteNodesInChunks(backend, ids); }, u"deleteNodes"_s, options),
        u"Error deleting nodes: "_s);
}

QCoro::Task<std::optional<QJsonObject>> SupabaseNodeStore::completeNode(
    QString id, bool cascadeChildren, QString timeZone)
{
    return loggingFailure(objectReply(client().rpc(u"complete_node"_s, completeParams(id, cascadeChildren, timeZone))),
        u"Error completing node: "_s);
}

QCoro::Task<void> SupabaseNodeStore::reopenNode(QString id)
{
    return loggingFailure(voidReply(client().rpc(u"reopen_node"_s, idParams(id))), u"Error reopening node: "_s);
}

QCoro::Task<qint64> SupabaseNodeStore::moveNodeToWorkspace(QString nodeId, QString workspaceId, bool filesCopied)
{
    return loggingFailure(
        integerReply(client().rpc(u"move_node_to_workspace"_s, moveParams(nodeId, workspaceId, filesCopied))),
        u"Error moving node to workspace: "_s);
}

QCoro::Task<void> SupabaseNodeStore::insertEdge(QJsonObject row)
{
    return loggingFailure(queued(u"insertEdge"_s, row), u"Error inserting edge: "_s);
}

QCoro::Task<void> SupabaseNodeStore::deleteEdge(QString fromNode, QString toNode, QString type, QString workspaceId)
{
    return loggingFailure(
        queued(u"deleteEdge"_s, edgeKeyPayload(fromNode, toNode, type, workspaceId)), u"Error deleting edge: "_s);
}

QCoro::Task<void> SupabaseNodeStore::queued(QString kind, QJsonObject payload)
{
    SyncCoordinator::GuardOptions options;
    options.persistPayload = payload;
    return sync().guard(queuedWrite(QPointer<BackendClient>(&client()), kind, payload), kind, options);
}

} // namespace kirt
