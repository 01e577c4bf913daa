#include "integrations/write_tracking_node_store.h"

#include "integrations/supabase_node_store.h"
#include "models/node.h"

#include <QCoroTask>

#include <type_traits>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

QStringList idOfRow(const QJsonObject &row)
{
    const QString id = row.value(u"id"_s).toString();
    return id.isEmpty() ? QStringList() : QStringList {id};
}

} // namespace

WriteTrackingNodeStore::WriteTrackingNodeStore(SupabaseNodeStore &inner) : _inner(inner)
{ }

template<typename T>
QCoro::Task<T> WriteTrackingNodeStore::tracked(QStringList ids, std::function<QCoro::Task<T>()> run)
{
    _begin(ids);
    try {
        if constexpr (std::is_void_v<T>) {
            co_await run();
            _end(ids);
        } else {
            T result = co_await run();
            _end(ids);
            co_return result;
        }
    } catch (...) {
        _end(ids);
        throw;
    }
}

void WriteTrackingNodeStore::_begin(const QStringList &ids)
{
    for (const QString &id : ids)
        ++_inFlight[id];
    for (const Recording &recording : std::as_const(_recordings)) {
        for (const QString &id : ids)
            recording->insert(id);
    }
}

void WriteTrackingNodeStore::_end(const QStringList &ids)
{
    for (const QString &id : ids) {
        const int remaining = _inFlight.value(id, 1) - 1;
        if (remaining > 0)
            _inFlight.insert(id, remaining);
        else
            _inFlight.remove(id);
    }
}

WriteTrackingNodeStore::Recording WriteTrackingNodeStore::startRecording()
{
    auto recording = std::make_shared<QSet<QString>>();
    for (auto it = _inFlight.cbegin(); it != _inFlight.cend(); ++it)
        recording->insert(it.key());
    _recordings.append(recording);
    return recording;
}

void WriteTrackingNodeStore::stopRecording(const Recording &recording)
{
    _recordings.removeOne(recording);
}

QCoro::Task<QJsonArray> WriteTrackingNodeStore::loadNodes(QString workspaceId)
{
    return _inner.loadNodes(std::move(workspaceId));
}

QCoro::Task<QJsonArray> WriteTrackingNodeStore::loadEdges(QString workspaceId)
{
    return _inner.loadEdges(std::move(workspaceId));
}

QCoro::Task<void> WriteTrackingNodeStore::upsertNode(QJsonObject row)
{
    return tracked<void>(idOfRow(row), [this, row] { return _inner.upsertNode(row); });
}

QCoro::Task<QStringList> WriteTrackingNodeStore::upsertNodes(QList<QJsonObject> rows)
{
    QStringList ids;
    for (const QJsonObject &row : std::as_const(rows))
        ids += idOfRow(row);
    return tracked<QStringList>(ids, [this, rows] { return _inner.upsertNodes(rows); });
}

QCoro::Task<void> WriteTrackingNodeStore::deleteNode(QString id)
{
    return tracked<void>({id}, [this, id] { return _inner.deleteNode(id); });
}

QCoro::Task<void> WriteTrackingNodeStore::deleteNodes(QStringList ids)
{
    return tracked<void>(ids, [this, ids] { return _inner.deleteNodes(ids); });
}

QCoro::Task<std::optional<QJsonObject>> WriteTrackingNodeStore::completeNode(
    QString id, bool cascadeChildren, QString timeZone)
{
    return tracked<std::optional<QJsonObject>>(
        {id}, [this, id, cascadeChildren, timeZone] { return _inner.completeNode(id, cascadeChildren, timeZone); });
}

QCoro::Task<void> WriteTrackingNodeStore::reopenNode(QString id)
{
    return tracked<void>({id}, [this, id] { return _inner.reopenNode(id); });
}

QCoro::Task<qint64> WriteTrackingNodeStore::moveNodeToWorkspace(QString nodeId, QString workspaceId, bool filesCopied)
{
    return tracked<qint64>({nodeId}, [this, nodeId, workspaceId, filesCopied] {
        return _inner.moveNodeToWorkspace(nodeId, workspaceId, filesCopied);
    });
}

QCoro::Task<void> WriteTrackingNodeStore::insertEdge(QJsonObject row)
{
    return _inner.insertEdge(std::move(row));
}

QCoro::Task<void> WriteTrackingNodeStore::deleteEdge(
    QString fromNode, QString toNode, QString type, QString workspaceId)
{
    return _inner.deleteEdge(std::move(fromNode), std::move(toNode), std::move(type), std::move(workspaceId));
}

QList<Node> keepNodesWrittenDuringReload(
    const QList<Node> &local, const QList<Node> &loaded, const QSet<QString> &recorded)
{
    if (recorded.isEmpty())
        return loaded;
    QList<Node> nodes;
    nodes.reserve(loaded.size());
    for (const Node &node : local) {
        if (recorded.contains(node.id))
            nodes.append(node);
    }
    for (const Node &node : loaded) {
        if (!recorded.contains(node.id))
            nodes.append(node);
    }
    return nodes;
}

} // namespace kirt
