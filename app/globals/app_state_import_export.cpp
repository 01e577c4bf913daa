#include "globals/app_state.h"

#include "functions/export_file.h"
#include "functions/import_file.h"
#include "functions/note_markdown.h"
#include "globals/onboarding_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/file_dialogs.h"
#include "integrations/supabase_board_store.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Runs the work on the shared thread pool; the future completes on it, and awaiting it resumes
// on the interface thread. The work must touch nothing that the interface thread changes.
template<typename T, typename Work> QFuture<T> runInWorker(Work work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

ImportBundle parseInWorker(QByteArray bytes, QString fileName, QDateTime now, QString stamp)
{
    return parseImportFile(bytes, fileName, now, stamp);
}

// The bundle's items as the workspace takes them, with their rows as written.
struct PreparedItems {
    QList<Node> nodes;
    QList<QJsonObject> rows;
};

PreparedItems prepareItems(
    QList<Node> items, QHash<QString, QString> tagIds, QSet<QString> importedProjects, QString workspaceId)
{
    PreparedItems prepared;
    prepared.nodes.reserve(items.size());
    prepared.rows.reserve(items.size());
    for (Node &node : items) {
        QStringList mapped;
        for (const QString &id : std::as_const(node.tagIds)) {
            if (const auto found = tagIds.constFind(id); found != tagIds.cend())
                mapped.append(*found);
        }
        node.tagIds = mapped;
        // An item never keeps a project the file did not bring, even one of this workspace.
        if (!node.projectId || !importedProjects.contains(*node.projectId)) {
            node.projectId.reset();
            node.project.reset();
        }
        // A body may name stored files of any node; an imported note owns none, so its image
        // lines must not point at (and later delete) another node's files.
        if (node.body)
            node.body = noteMarkdownWithoutStoredImages(*node.body);
        node.workspaceId = workspaceId;
        QJsonObject row = node.toJson();
        row.insert(QStringLiteral("workspace_id"), workspaceId);
        prepared.rows.append(row);
        prepared.nodes.append(std::move(node));
    }
    return prepared;
}

// Writes one batch of prepared rows; answers the ids not written, each reported.
QCoro::Task<QStringList> writeImportBatch(QPointer<AppState> state, QList<QJsonObject> rows)
{
    QStringList refused;
    try {
        refused = co_await state->nodeStore().upsertNodes(rows);
    } catch (...) {
        if (state)
            state->_reportError(u"importing an item"_s, std::current_exception());
        for (const QJsonObject &row : std::as_const(rows))
            refused.append(row.value(u"id"_s).toString());
        co_return refused;
    }
    if (state) {
        for (const QString &id : std::as_const(refused))
            state->_reportError(u"importing an item"_s, u"refused: "_s + id);
    }
    co_return refused;
}

// JSON and CSV use nothing but their input; the Markdown reads the text table, which the
// interface thread may be merging overrides into, so it is built there.
QString buildInWorker(QString format, QDateTime now, bool all, QList<ExportWorkspace> workspaces)
{
    if (format == u"csv"_s)
        return buildKirtExportCsv(workspaces);
    return buildKirtExportJson(now, all ? u"account"_s : u"workspace"_s, workspaces);
}

// Whether the import may go on writing: the same user, workspace and load as when it began.
struct ImportScope {
    QString userId;
    QString workspaceId;
    qint64 generation = 0;
};

// A sign-out, another load or a workspace switch took the board the import was writing to:
// nothing more is written, and nothing of it is applied to the board now shown.
qint64 abandonImport(const QPointer<AppState> &state)
{
    if (state)
        state->_endImport();
    return 0;
}

} // namespace

void AppState::_endImport()
{
    _importRunning = false;
    _notify();
}

double AppState::importProgress() const
{
    if (!_importRunning || _importTotal <= 0)
        return 0;
    return double(_importWritten) / double(_importTotal);
}

void AppState::cancelImport()
{
    if (!_importRunning)
        return;
    _importCancelRequested = true;
    _notify();
}

void AppState::cancelExport()
{
    if (!_exportRunning)
        return;
    _exportCancelRequested = true;
    _notify();
}

QCoro::Task<ImportOutcome> AppState::pickAndImportFile()
{
    const QPointer<AppState> self(this);
    const QString accept = u".json,.csv,.txt"_s;
    const std::optional<PickedAttachment> picked = co_await pickFile(accept);
    if (!picked) {
        ImportOutcome cancelled;
        cancelled.cancelled = true;
        co_return cancelled;
    }
    ImportOutcome outcome;
    if (!self)
        co_return outcome;
    outcome = co_await importFileBytes(picked->bytes, picked->name);
    co_return outcome;
}

QCoro::Task<ImportOutcome> AppState::importFileBytes(QByteArray bytes, QString fileName)
{
    const QPointer<AppState> self(this);
    ImportOutcome outcome;
    if (bytes.size() > importFileLimit) {
        outcome.errorKey = u"import_error_too_large"_s;
        co_return outcome;
    }
    if (_importRunning) {
        // One import at a time; the screen's button is disabled meanwhile.
        outcome.errorKey = u"import_error_write"_s;
        co_return outcome;
    }
    const QDateTime now = clockNow();
    const QString stamp = QString::number(now.toMSecsSinceEpoch());
    // A file of ten megabytes takes a while to read; the window keeps drawing meanwhile, and
    // the import counts as running, so that it can be cancelled before anything is written.
    _importRunning = true;
    _importCancelRequested = false;
    _importWritten = 0;
    _importTotal = 0;
    _notify();
    QFuture<ImportBundle> parsing
        = runInWorker<ImportBundle>([bytes, fileName, now, stamp] { return parseInWorker(bytes, fileName, now, stamp); });
    ImportBundle bundle;
    try {
        bundle = co_await parsing;
    } catch (...) {
        // A reading that fails must not leave the import running: the next one would be refused.
        if (self) {
            _importRunning = false;
            _importCancelRequested = false;
            _notify();
        }
        throw;
    }
    if (!self)
        co_return outcome;
    _importRunning = false;
    _notify();
    if (_importCancelRequested) {
        _importCancelRequested = false;
        outcome.cancelled = true;
        co_return outcome;
    }
    if (bundle.errorKey) {
        outcome.errorKey = bundle.errorKey;
        co_return outcome;
    }
    if (bundle.items.isEmpty()) {
        outcome.errorKey = u"import_error_empty"_s;
        outcome.skipped = bundle.skipped;
        co_return outcome;
    }
    const qint64 total = bundle.items.size();
    const qint64 skipped = bundle.skipped;
    const qint64 written = co_await importBundle(std::move(bundle));
    if (!self)
        co_return outcome;
    const bool cancelled = _importCancelRequested;
    _importCancelRequested = false;
    if (written == 0) {
        outcome.cancelled = cancelled;
        if (!cancelled)
            outcome.errorKey = u"import_error_write"_s;
        co_return outcome;
    }
    outcome.count = written;
    outcome.skipped = skipped + (total - written);
    outcome.cancelled = cancelled;
    co_return outcome;
}

QCoro::Task<qint64> AppState::importBundle(ImportBundle bundle)
{
    if (!_activeWorkspaceId || bundle.items.isEmpty())
        co_return 0;
    const QPointer<AppState> self(this);
    const ImportScope scope {_currentUserIdOrEmpty(), *_activeWorkspaceId, _loadGeneration};
    const auto stillOurs = [&scope](const AppState *state) {
        return state && state->_loadGeneration == scope.generation && state->_activeWorkspaceId == scope.workspaceId
            && state->_currentUserIdOrEmpty() == scope.userId;
    };

    saveSnapshot(true);
    _importRunning = true;
    _importCancelRequested = false;
    _importWritten = 0;
    _importTotal = bundle.items.size();
    _notify();

    qint64 written = 0;
    try {
        // Projects, one at a time in file order.
        QSet<QString> importedProjects;
        for (const QJsonObject &row : std::as_const(bundle.projects)) {
            const Project project = Project::fromJson(row);
            _projects.append(project);
            importedProjects.insert(project.id);
            QJsonObject stored {{u"id"_s, project.id}, {u"name"_s, row.value(u"name"_s)},
                {u"color"_s, row.value(u"color"_s)}, {u"icon"_s, row.value(u"icon"_s)},
                {u"description"_s, row.value(u"description"_s)}, {u"workspace_id"_s, scope.workspaceId}};
            try {
                co_await _boardStore->upsertProject(stored);
            } catch (...) {
                if (self)
                    _reportError(u"importing a project"_s, std::current_exception());
            }
            if (!stillOurs(self))
                break;
        }
        if (!stillOurs(self))
            co_return abandonImport(self);
        _saveProjects();

        for (const QString &folder : std::as_const(bundle.areas)) {
            co_await addNoteFolder(folder);
            if (!stillOurs(self))
                co_return abandonImport(self);
        }

        QHash<QString, QString> tagIds;
        for (const QJsonObject &row : std::as_const(bundle.tags)) {
            const Tag tag = Tag::fromJson(row);
            const std::optional<Tag> made = co_await createTag(tag.name, tag.icon);
            if (!stillOurs(self))
                co_return abandonImport(self);
            if (made)
                tagIds.insert(tag.id, made->id);
        }

        // Ten thousand items take a while to map and encode; the window keeps drawing.
        QFuture<PreparedItems> preparing = runInWorker<PreparedItems>(
            [items = bundle.items, tagIds, importedProjects, workspaceId = scope.workspaceId] {
                return prepareItems(items, tagIds, importedProjects, workspaceId);
            });
        const PreparedItems prepared = co_await preparing;
        if (!stillOurs(self))
            co_return abandonImport(self);
        const QList<Node> &items = prepared.nodes;
        _nodes(items + _nodeList);
        _notify();

        // The items go in batches, so that progress shows and a cancel takes effect between
        // two requests.
        QSet<QString> failed;
        QSet<QString> unwritten;
        for (qsizetype from = 0; from < items.size(); from += importBatchSize) {
            if (_importCancelRequested || !stillOurs(self)) {
                for (qsizetype i = from; i < items.size(); ++i)
                    unwritten.insert(items.at(i).id);
                break;
            }
            const QList<QJsonObject> batch = prepared.rows.mid(from, importBatchSize);
            const QStringList refused = co_await writeImportBatch(self, batch);
            if (!self)
                co_return 0;
            for (const QString &id : refused)
                failed.insert(id);
            written += batch.size() - refused.size();
            _importWritten = from + batch.size();
            _notify();
        }
        if (!stillOurs(self)) {
            abandonImport(self);
            co_return written;
        }
        if (!unwritten.isEmpty()) {
            // Cancelled: the items never sent leave the board; what was written stays and is
            // counted, and one undo takes the whole import back.
            QList<Node> kept = _nodeList;
            kept.removeIf([&unwritten](const Node &node) { return unwritten.contains(node.id); });
            _nodes(std::move(kept));
            _notify();
        }

        QSet<QString> present;
        for (const Node &node : std::as_const(_nodeList))
            present.insert(node.id);
        for (QJsonObject row : std::as_const(bundle.links)) {
            const QString from = row.value(u"from_node"_s).toString();
            const QString to = row.value(u"to_node"_s).toString();
            if (failed.contains(from) || failed.contains(to) || !present.contains(from) || !present.contains(to))
                continue;
            row.insert(u"workspace_id"_s, scope.workspaceId);
            try {
                co_await _nodeStore->insertEdge(row);
                if (!stillOurs(self))
                    break;
                Edge edge;
                edge.fromNode = from;
                edge.toNode = to;
                const QString type = row.value(u"type"_s).toString();
                edge.type = type.isEmpty() ? u"blocks"_s : type;
                _edges.append(edge);
            } catch (...) {
                if (!self)
                    co_return written;
                _reportError(u"importing a link"_s, std::current_exception());
            }
        }

        if (!failed.isEmpty() && stillOurs(self)) {
            // An item whose write failed is not imported, and the outcome says so: its write
            // must not wait in the replay queue and bring it in later after all.
            for (const QString &id : std::as_const(failed))
                sync().drop(u"upsertNode"_s, id);
            co_await _reloadNodesQuietly(u"reloading nodes after an import"_s);
        }
    } catch (...) {
        if (self) {
            _importRunning = false;
            _notify();
        }
        throw;
    }
    if (!self)
        co_return written;
    _importRunning = false;
    if (written > 0) {
        logEvent(u"import_done"_s);
        logEvent(u"first_task"_s);
    }
    _notify();
    co_return written;
}

QCoro::Task<QList<ExportWorkspace>> AppState::collectExportWorkspaces(bool all)
{
    const QPointer<AppState> self(this);
    QList<Workspace> chosen;
    if (all) {
        chosen = workspaceController().workspaces();
    } else if (const std::optional<Workspace> active = activeWorkspace()) {
        chosen.append(*active);
    }
    QList<ExportWorkspace> collected;
    for (const Workspace &workspace : std::as_const(chosen)) {
        ExportWorkspace entry;
        entry.id = workspace.id;
        entry.name = workspace.name;
        entry.color = workspace.color;
        entry.icon = workspace.icon;
        if (workspace.id == _activeWorkspaceId) {
            // From memory, with the edits still on their way.
            entry.projects = _projects;
            entry.tags = _tags;
            entry.folders = listedNoteFolders();
            entry.items = _nodeList;
            entry.comments = _comments;
            entry.links = _edges;
            collected.append(entry);
            continue;
        }
        const QString id = workspace.id;
        entry.items = co_await _nodeStore->loadNodes(id);
        if (!self)
            co_return collected;
        // Each read goes through the state's stores: a state closed meanwhile reads no further.
        const QJsonArray projects = co_await _boardStore->loadProjects(id);
        if (!self)
            co_return collected;
        const QJsonArray tags = co_await _boardStore->loadTags(id);
        if (!self)
            co_return collected;
        const QJsonArray comments = co_await _boardStore->loadNodeComments(id);
        if (!self)
            co_return collected;
        const QJsonArray edges = co_await _nodeStore->loadEdges(id);
        if (!self)
            co_return collected;
        entry.folders = co_await _boardStore->loadAreas(id);
        if (!self)
            co_return collected;
        for (const QJsonValue &row : projects)
            entry.projects.append(Project::fromJson(row.toObject()));
        for (const QJsonValue &row : tags)
            entry.tags.append(Tag::fromJson(row.toObject()));
        for (const QJsonValue &row : comments)
            entry.comments.append(NodeComment::fromJson(row.toObject()));
        for (const QJsonValue &row : edges)
            entry.links.append(Edge::fromJson(row.toObject()));
        collected.append(entry);
    }
    co_return collected;
}

QCoro::Task<QString> AppState::buildExportText(QString format, bool all)
{
    const QPointer<AppState> self(this);
    const QString none;
    QList<ExportWorkspace> workspaces = co_await collectExportWorkspaces(all);
    if (!self)
        co_return none;
    const QDateTime now = clockNow();
    if (format == u"md"_s) {
        QString markdown = buildKirtExportMarkdown(now, isGerman(), workspaces);
        co_return markdown;
    }
    QFuture<QString> building = runInWorker<QString>(
        [format, now, all, workspaces = std::move(workspaces)] { return buildInWorker(format, now, all, workspaces); });
    QString text = co_await building;
    co_return text;
}

QCoro::Task<QString> AppState::exportToFile(QString format, bool all)
{
    const QPointer<AppState> self(this);
    const QString none;
    if (_exportRunning)
        co_return none;
    _exportRunning = true;
    _exportCancelRequested = false;
    _notify();
    QString text;
    try {
        text = co_await buildExportText(format, all);
    } catch (...) {
        if (self) {
            _exportRunning = false;
            _notify();
        }
        throw;
    }
    if (!self)
        co_return none;
    const bool cancelled = _exportCancelRequested;
    _exportRunning = false;
    _exportCancelRequested = false;
    _notify();
    if (cancelled)
        co_return none;
    const std::optional<Workspace> active = activeWorkspace();
    const QString label = all ? u"account"_s : (active ? active->name : u"workspace"_s);
    const QString extension = format == u"md"_s ? u"md"_s : format;
    const QString name = buildExportFileName(extension, clockNow(), label);
    QString path = co_await saveTextFile(text, name);
    co_return path;
}

} // namespace kirt
