// The readers of the app's own export files. Every record gets a new id, so an import never
// overwrites what the workspace holds; references to records outside the file are dropped.
#include "functions/import_file.h"
#include "functions/import_rows.h"
#include "models/row_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace kirt {

namespace {

// The elements of a JSON value that are objects; none when it is no array.
void appendObjects(QList<QJsonObject> &out, const QJsonValue &value)
{
    if (!value.isArray())
        return;
    for (const QJsonValue &element : value.toArray()) {
        if (element.isObject())
            out.append(element.toObject());
    }
}

QJsonValue mappedOrNull(const QHash<QString, QString> &ids, const QJsonValue &oldId)
{
    const auto it = ids.constFind(import::valueTextOf(oldId));
    return it == ids.constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(*it);
}

// Keys of an exported node that point at records the import does not bring along, or at files
// of the workspace the export came from.
const QStringList &clearedItemKeys()
{
    static const QStringList keys = {
        QStringLiteral("group_id"),
        QStringLiteral("series_id"),
        QStringLiteral("meeting_id"),
        QStringLiteral("area_id"),
        QStringLiteral("workspace_id"),
        QStringLiteral("file_path"),
        QStringLiteral("file_name"),
        QStringLiteral("file_mime"),
        QStringLiteral("file_size"),
        QStringLiteral("reminder_days"),
    };
    return keys;
}

} // namespace

ImportBundle parseKirtJsonImport(const QString &content, const QString &stamp)
{
    const QString source = QStringLiteral("kirt_json");
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !document.object().value(QStringLiteral("workspaces")).isArray())
        return import::errorBundle(source, QStringLiteral("import_error_format"));

    QList<QJsonObject> items, projects, tags, links;
    for (const QJsonValue &workspace : document.object().value(QStringLiteral("workspaces")).toArray()) {
        if (!workspace.isObject())
            continue;
        const QJsonObject ws = workspace.toObject();
        appendObjects(items, ws.value(QStringLiteral("items")));
        appendObjects(projects, ws.value(QStringLiteral("projects")));
        appendObjects(tags, ws.value(QStringLiteral("tags")));
        appendObjects(links, ws.value(QStringLiteral("links")));
    }
    // The item rows are changed below. Once neither the document nor a second list holds them,
    // each is changed in place instead of copied, so a large file does not need twice its memory.
    document = QJsonDocument();

    ImportBundle bundle;
    bundle.source = source;

    QHash<QString, QString> projectIds;
    for (const QJsonObject &project : std::as_const(projects)) {
        const QString oldId = import::valueTextOf(project.value(QStringLiteral("id")));
        const QString name = import::valueTextOf(project.value(QStringLiteral("name")));
        if (oldId.isEmpty() || name.isEmpty() || projectIds.contains(oldId))
            continue;
        const qint64 n = bundle.projects.size();
        const QString newId = import::projectId(stamp, n);
        projectIds.insert(oldId, newId);
        const QString color = import::valueTextOf(project.value(QStringLiteral("color")));
        QJsonObject row = import::projectRow(newId, name, color.isEmpty() ? import::projectColor(n) : color);
        row.insert(QStringLiteral("icon"),
            project.value(QStringLiteral("icon")).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                                : project.value(QStringLiteral("icon")));
        row.insert(QStringLiteral("description"),
            project.value(QStringLiteral("description")).isUndefined() ? QJsonValue(QJsonValue::Null)
                                                                       : project.value(QStringLiteral("description")));
        bundle.projects.append(row);
    }

    QHash<QString, QString> tagIds;
    for (const QJsonObject &tag : std::as_const(tags)) {
        const QString oldId = import::valueTextOf(tag.value(QStringLiteral("id")));
        const QString name = import::valueTextOf(tag.value(QStringLiteral("name")));
        if (oldId.isEmpty() || name.isEmpty() || tagIds.contains(oldId))
            continue;
        const QString newId = import::tagId(stamp, bundle.tags.size());
        tagIds.insert(oldId, newId);
        const QString icon = import::valueTextOf(tag.value(QStringLiteral("icon")));
        bundle.tags.append({{QStringLiteral("id"), newId}, {QStringLiteral("name"), name},
            {QStringLiteral("icon"), icon.isEmpty() ? QStringLiteral("hash") : icon}});
    }

    QHash<QString, QString> itemIds;
    QList<QJsonObject> accepted;
    for (const QJsonObject &item : std::as_const(items)) {
        const QString oldId = import::valueTextOf(item.value(QStringLiteral("id")));
        const QString kind = import::valueTextOf(item.value(QStringLiteral("kind")));
        // File items are left out: their stored files belong to the workspace they came from.
        if (oldId.isEmpty() || kind == u"file" || itemIds.contains(oldId)) {
            ++bundle.skipped;
            continue;
        }
        itemIds.insert(oldId, import::itemId(stamp, accepted.size()));
        accepted.append(item);
    }
    items.clear();

    QList<QJsonObject> rows;
    rows.reserve(accepted.size());
    for (QJsonObject &held : accepted) {
        QJsonObject item = std::move(held);
        const QJsonValue oldParent = item.value(QStringLiteral("parent_id"));
        const QJsonValue oldGoal = item.value(QStringLiteral("goal_id"));
        const QJsonValue oldProject = item.value(QStringLiteral("project_id"));
        const QJsonValue oldTags = item.value(QStringLiteral("tag_ids"));
        item.insert(QStringLiteral("id"), itemIds.value(import::valueTextOf(item.value(QStringLiteral("id")))));
        item.insert(QStringLiteral("parent_id"), mappedOrNull(itemIds, oldParent));
        item.insert(QStringLiteral("goal_id"), mappedOrNull(itemIds, oldGoal));
        const QJsonValue newProject = mappedOrNull(projectIds, oldProject);
        item.insert(QStringLiteral("project_id"), newProject);
        if (newProject.isNull())
            item.insert(QStringLiteral("project"), QJsonValue::Null);
        QJsonArray newTags;
        if (oldTags.isArray()) {
            for (const QJsonValue &tag : oldTags.toArray()) {
                const auto it = tagIds.constFind(row::valueText(tag));
                if (it != tagIds.constEnd())
                    newTags.append(*it);
            }
        }
        item.insert(QStringLiteral("tag_ids"), newTags);
        for (const QString &key : clearedItemKeys())
            item.insert(key, QJsonValue::Null);
        const QString area = import::valueTextOf(item.value(QStringLiteral("area")));
        if (!area.isEmpty() && !bundle.areas.contains(area))
            bundle.areas.append(area);
        rows.append(std::move(item));
    }

    for (const QJsonObject &link : std::as_const(links)) {
        const auto from = itemIds.constFind(import::valueTextOf(link.value(QStringLiteral("from_node"))));
        const auto to = itemIds.constFind(import::valueTextOf(link.value(QStringLiteral("to_node"))));
        if (from == itemIds.constEnd() || to == itemIds.constEnd())
            continue;
        const QString type = import::valueTextOf(link.value(QStringLiteral("type")));
        bundle.links.append({{QStringLiteral("from_node"), *from}, {QStringLiteral("to_node"), *to},
            {QStringLiteral("type"), type.isEmpty() ? QStringLiteral("blocks") : type}});
    }

    bundle.items = import::parentsFirst(std::move(rows));
    return bundle;
}

namespace import {

namespace {

// A cell without the apostrophe that the export put in front of it.
QString exportedCell(const QStringList &row, qsizetype index)
{
    const QString cell = cellAt(row, index);
    const bool marked = cell.size() >= 2 && cell[0] == u'\'' && needsCsvTextMarker(cell[1]);
    return marked ? cell.mid(1) : cell;
}

} // namespace

ImportBundle parseKirtCsv(
    const QList<QStringList> &rows, const QStringList &header, const QDateTime &now, const QString &stamp)
{
    const qsizetype idCol = header.indexOf(u"id");
    const qsizetype parentCol = header.indexOf(u"parent_id");
    const qsizetype typeCol = header.indexOf(u"type");
    const qsizetype titleCol = header.indexOf(u"title");
    const qsizetype notesCol = header.indexOf(u"notes");
    const qsizetype statusCol = header.indexOf(u"status");
    const qsizetype projectCol = header.indexOf(u"project");
    const qsizetype folderCol = header.indexOf(u"folder");
    const qsizetype starsCol = header.indexOf(u"priority_stars");
    const qsizetype workOnCol = header.indexOf(u"work_on_date");
    const qsizetype deadlineCol = header.indexOf(u"deadline");
    const qsizetype deadlineTimeCol = header.indexOf(u"deadline_time");
    const qsizetype estimateCol = header.indexOf(u"estimate_min");
    const qsizetype pausedCol = header.indexOf(u"paused");
    const qsizetype hardStartCol = header.indexOf(u"hard_start");
    const qsizetype postponeCol = header.indexOf(u"postpone_count");
    const qsizetype createdCol = header.indexOf(u"created_at");
    const qsizetype completedCol = header.indexOf(u"completed_at");

    ImportBundle bundle;
    bundle.source = QStringLiteral("kirt_csv");
    RowWriter writer;
    const TakenRecords taken = takeRecords(
        rows, stamp, bundle.skipped,
        [&](const QStringList &row) {
            return !exportedCell(row, titleCol).isEmpty() && exportedCell(row, typeCol) != u"file";
        },
        [&](const QStringList &row) { return exportedCell(row, idCol); });

    ProjectsByName projects(stamp);
    QList<QJsonObject> items;
    items.reserve(taken.records.size());
    for (qsizetype k = 0; k < taken.records.size(); ++k) {
        const QStringList &row = *taken.records[k];
        Item item;
        item.id = itemId(stamp, k);
        item.sortOrder = k;
        const QString type = exportedCell(row, typeCol);
        item.kind = (type == u"goal" || type == u"note" || type == u"link") ? type : QStringLiteral("task");
        item.title = exportedCell(row, titleCol);
        item.body = exportedCell(row, notesCol);
        const QString status = exportedCell(row, statusCol);
        item.status = status.isEmpty() ? QStringLiteral("open") : status;
        const QString project = exportedCell(row, projectCol);
        if (!project.isEmpty())
            item.projectId = projects.idFor(project);
        item.area = exportedCell(row, folderCol);
        if (!item.area.isEmpty() && !bundle.areas.contains(item.area))
            bundle.areas.append(item.area);
        item.stars = std::clamp<qint64>(readWholeNumber(exportedCell(row, starsCol)).value_or(0), 0, 3);
        item.workOn = importDate(exportedCell(row, workOnCol));
        item.deadline = importDate(exportedCell(row, deadlineCol));
        item.deadlineTime = exportedCell(row, deadlineTimeCol);
        item.estimateMin = readWholeNumber(exportedCell(row, estimateCol));
        item.hold = isTruthy(exportedCell(row, pausedCol));
        item.hardStart = isTruthy(exportedCell(row, hardStartCol));
        item.deferCount = std::clamp<qint64>(readWholeNumber(exportedCell(row, postponeCol)).value_or(0), 0, 9999);
        const auto parent = taken.ids.constFind(exportedCell(row, parentCol));
        if (parent != taken.ids.constEnd())
            item.parentId = *parent;
        item.time = readImportDateTime(exportedCell(row, createdCol)).value_or(now);
        item.completedAt = readImportDateTime(exportedCell(row, completedCol));
        items.append(writer.write(item));
    }
    bundle.projects = projects.rows();
    bundle.items = parentsFirst(std::move(items));
    return bundle;
}

} // namespace import

} // namespace kirt
