#include "globals/app_state.h"

#include "integrations/backend_client.h"
#include "integrations/supabase_service.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/iso_date.h"

#include <QCoroTask>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Where a full load would put a new row: the list comes from the backend by "sort_order", then
// "created_at", so the row goes before the first node that sorts after it.
qsizetype loadPositionOf(const QList<Node> &nodes, const Node &row)
{
    for (qsizetype at = 0; at < nodes.size(); ++at) {
        const Node &node = nodes.at(at);
        if (node.sortOrder > row.sortOrder || (node.sortOrder == row.sortOrder && node.createdAt > row.createdAt))
            return at;
    }
    return nodes.size();
}

// The rows of those ids changed at or after `since`, in requests of at most 80 ids.
QCoro::Task<QList<Node>> readChangedRows(BackendClient *client, QString workspaceId, QStringList ids, QDateTime since)
{
    QList<Node> rows;
    BackendClient &backend = SupabaseService::requireClient(client);
    for (qsizetype from = 0; from < ids.size(); from += 80) {
        const RestQuery query = backend.from(u"nodes"_s)
                                    .select(u"*"_s)
                                    .eq(u"workspace_id"_s, workspaceId)
                                    .in(u"id"_s, ids.mid(from, 80))
                                    .gte(u"updated_at"_s, formatUtcIso(since))
                                    .order(u"sort_order"_s)
                                    .order(u"created_at"_s);
        const QJsonArray page = co_await query.fetch();
        for (const QJsonValue &row : page)
            rows.append(Node::fromJson(row.toObject()));
    }
    co_return rows;
}

} // namespace

QCoro::Task<void> AppState::_reloadChangedNodesQuietly(QString where, QDateTime since, QHash<QString, QString> expected)
{
    if (!_activeWorkspaceId)
        co_return;
    const QPointer<AppState> self(this);
    const QString workspaceId = *_activeWorkspaceId;
    const qint64 generation = _loadGeneration;
    WriteTrackingNodeStore *store = _nodeStore.get();
    const WriteTrackingNodeStore::Recording recording = store->startRecording();
    QList<Node> changed;
    std::exception_ptr failure;
    try {
        // Only the rows the change touched are read, by id: a board that was all written a
        // moment ago (an import, a first sync) is not read whole again.
        const QStringList ids = expected.keys();
        changed = co_await readChangedRows(client(), workspaceId, ids, since);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    store->stopRecording(recording);
    if (failure) {
        _reportError(where, failure);
        co_return;
    }
    if (_activeWorkspaceId != workspaceId || _loadGeneration != generation)
        co_return;

    QHash<QString, qsizetype> rowOf;
    rowOf.reserve(changed.size());
    for (qsizetype i = 0; i < changed.size(); ++i)
        rowOf.insert(changed.at(i).id, i);
    for (auto want = expected.cbegin(); want != expected.cend(); ++want) {
        const auto row = rowOf.constFind(want.key());
        if (row == rowOf.cend() || changed.at(*row).status != want.value()) {
            co_await _reloadNodesQuietly(where);
            co_return;
        }
    }

    // The local version stays for every node written meanwhile, waiting for its write, or
    // queued for replay, as a full reload keeps it.
    QSet<QString> keepLocal = *recording;
    for (auto entry = _nodeWriteTimers.cbegin(); entry != _nodeWriteTimers.cend(); ++entry)
        keepLocal.insert(entry.key());
    try {
        keepLocal.unite(sync().pendingNodeDeletes());
        for (const QJsonObject &row : sync().pendingNodeUpserts())
            keepLocal.insert(row.value(u"id"_s).toString());
    } catch (...) {
        _reportError(u"reapplying pending offline writes"_s, std::current_exception());
    }

    QList<Node> replaced;
    QList<Node> added;
    for (const Node &row : std::as_const(changed)) {
        if (keepLocal.contains(row.id))
            continue;
        const Node *local = findNodeById(row.id);
        if (!local)
            added.append(row);
        else if (!(*local == row))
            replaced.append(row);
    }
    // Nothing differs: the board keeps its ranking and its views are not rebuilt.
    if (replaced.isEmpty() && added.isEmpty())
        co_return;
    // The places are found while the index still stands; then the list is changed where it
    // lies: a read-back does not copy the whole board.
    QList<std::pair<qsizetype, Node>> replacements;
    QList<qsizetype> places;
    replacements.reserve(replaced.size());
    for (Node &row : replaced) {
        const qsizetype at = findNodeById(row.id) - _nodeList.constData();
        places.append(at);
        replacements.append({at, std::move(row)});
    }
    // New rows move the others: the list is then a new one to the undo history, told so while
    // it still stands.
    if (!added.isEmpty())
        _history.noteReplacing(_nodeList);
    QList<Node> next = _takeNodesForChangeAt(places, added.isEmpty() ? HistoryNote::Tell : HistoryNote::Counted);
    for (auto &[at, row] : replacements)
        next[at] = std::move(row);
    if (added.isEmpty()) {
        _nodesChangedAt(std::move(next));
    } else {
        // The list is sized for the new rows first, as a list grown by insertion would keep half
        // as much room again for the rest of the run.
        next.reserve(next.size() + added.size());
        for (const Node &row : std::as_const(added))
            next.insert(loadPositionOf(next, row), row);
        _nodes(std::move(next), HistoryNote::Counted);
    }
    _notify();
}

} // namespace kirt
