// Reads and writes ten thousand node rows: the cost of loading and saving a large board. The
// board load reads rows from the text of the backend's pages; the reader over Qt's JSON values
// serves single rows and is measured beside it.
#include "models/node.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace kirt;

namespace {

QList<QJsonObject> makeRows(int count)
{
    QList<QJsonObject> rows;
    rows.reserve(count);
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        Node n;
        n.id = QStringLiteral("node-%1").arg(i);
        n.title = QStringLiteral("Task number %1").arg(i);
        n.kind = i % 10 == 0 ? QStringLiteral("goal") : QStringLiteral("task");
        n.facets = {n.kind};
        n.stars = i % 4;
        n.dueDate = base.addDays(i % 60);
        n.deadline = i % 3 == 0 ? std::optional<QDateTime>(base.addDays(i % 90)) : std::nullopt;
        n.estimateMin = 15 + i % 120;
        n.parentId = i % 5 ? std::optional<QString>(QStringLiteral("node-%1").arg(i / 5)) : std::nullopt;
        n.tagIds = {QStringLiteral("tag-%1").arg(i % 7)};
        n.workspaceId = QStringLiteral("ws");
        n.sortOrder = i;
        n.createdAt = base.addSecs(i * 60);
        n.updatedAt = base.addSecs(i * 90);
        n.touchedAt = base.addSecs(i * 120);
        rows.append(n.toJson());
    }
    return rows;
}

// The rows as one page of text: every column, nulls included, as the backend writes them.
QByteArray makePageText(int count)
{
    QJsonArray page;
    for (const QJsonObject &row : makeRows(count))
        page.append(row);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

void BM_ReadNodeRows(benchmark::State &state)
{
    const QByteArray text = makePageText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Node::listFromJsonText(text));
    state.counters["bytes"] = double(text.size());
}

void BM_ReadNodeRowsFromQtValues(benchmark::State &state)
{
    const QList<QJsonObject> rows = makeRows(int(state.range(0)));
    for (auto _ : state) {
        QList<Node> nodes;
        nodes.reserve(rows.size());
        for (const QJsonObject &row : rows)
            nodes.append(Node::fromJson(row));
        benchmark::DoNotOptimize(nodes);
    }
}

void BM_WriteNodeRows(benchmark::State &state)
{
    QList<Node> nodes;
    for (const QJsonObject &row : makeRows(int(state.range(0))))
        nodes.append(Node::fromJson(row));
    for (auto _ : state) {
        QJsonArray out;
        for (const Node &n : nodes)
            out.append(n.toJson());
        benchmark::DoNotOptimize(out);
    }
}

} // namespace

BENCHMARK(BM_ReadNodeRows)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNodeRowsFromQtValues)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNodeRows)->Arg(10000)->Unit(benchmark::kMillisecond);
