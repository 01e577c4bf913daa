// The readers of the app's own export files. Every record gets a new id, so an import never
// overwrites what the workspace holds; references to records outside the file are dropped.
#include "functions/import_file.h"
#include "functions/import_rows.h"
#include "models/json_row_view.h"
#include "models/row_codec.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

namespace kirt {

namespace {

QJsonValue qtValue(simdjson::dom::element value);

QJsonObject qtObject(simdjson::dom::object object)
{
    QJsonObject out;
    for (const simdjson::dom::key_value_pair field : object)
        out.insert(jsonString(field.key), qtValue(field.value));
    return out;
}

// The value as Qt's JSON types hold it, for the few rows that stay in that form.
QJsonValue qtValue(simdjson::dom::element value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::STRING:
        return jsonString(value.get_string().value_unsafe());
    case simdjson::dom::element_type::INT64:
        return qint64(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case simdjson::dom::element_type::BOOL:
        return value.get_bool().value_unsafe();
    case simdjson::dom::element_type::ARRAY: {
        QJsonArray out;
        const simdjson::dom::array list = value.get_array().value_unsafe();
        for (const simdjson::dom::element element : list)
            out.append(qtValue(element));
        return out;
    }
    case simdjson::dom::element_type::OBJECT:
        return qtObject(value.get_object().value_unsafe());
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return QJsonValue(QJsonValue::Null);
}

// The list a key of a row holds; none when it holds something else.
std::optional<simdjson::dom::array> listAt(const JsonRowView &row, QStringView key)
{
    const auto value = row.present(key);
    simdjson::dom::array list;
    if (!value || value->get_array().get(list) != simdjson::SUCCESS)
        return std::nullopt;
    return list;
}

// Calls each for every element of the list at key that is an object.
template<typename Each> void forEachObject(const JsonRowView &row, QStringView key, Each each)
{
    const auto list = listAt(row, key);
    if (!list)
        return;
    for (const simdjson::dom::element element : *list) {
        simdjson::dom::object object;
        if (element.get_object().get(object) == simdjson::SUCCESS)
            each(object);
    }
}

void appendObjects(QList<QJsonObject> &out, const JsonRowView &row, QStringView key)
{
    forEachObject(row, key, [&](simdjson::dom::object object) { out.append(qtObject(object)); });
}

// An exported node points at records the import does not bring along (groups, series, meetings,
// note folders by id, the workspace) and at stored files of the workspace it came from.
void clearOutsideReferences(Node &node)
{
    node.groupId.reset();
    node.seriesId.reset();
    node.meetingId.reset();
    node.areaId.reset();
    node.workspaceId.reset();
    node.filePath.reset();
    node.fileName.reset();
    node.fileMime.reset();
    node.fileSize.reset();
    node.reminderDays.reset();
}

// The projects of the file, each id once (the first wins), with new ids; the old ids map to them.
import::TextMap<QString> takeProjects(const QList<QJsonObject> &projects, const QString &stamp, ImportBundle &bundle)
{
    import::TextMap<QString> ids;
    for (const QJsonObject &project : projects) {
        const QString oldId = import::valueTextOf(project.value(QStringLiteral("id")));
        const QString name = import::valueTextOf(project.value(QStringLiteral("name")));
        if (oldId.isEmpty() || name.isEmpty() || ids.contains(oldId))
            continue;
        const qint64 n = bundle.projects.size();
        const QString newId = import::projectId(stamp, n);
        ids.insert(oldId, newId);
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
    return ids;
}

// The tags of the file, as takeProjects.
import::TextMap<QString> takeTags(const QList<QJsonObject> &tags, const QString &stamp, ImportBundle &bundle)
{
    import::TextMap<QString> ids;
    for (const QJsonObject &tag : tags) {
        const QString oldId = import::valueTextOf(tag.value(QStringLiteral("id")));
        const QString name = import::valueTextOf(tag.value(QStringLiteral("name")));
        if (oldId.isEmpty() || name.isEmpty() || ids.contains(oldId))
            continue;
        const QString newId = import::tagId(stamp, bundle.tags.size());
        ids.insert(oldId, newId);
        const QString icon = import::valueTextOf(tag.value(QStringLiteral("icon")));
        bundle.tags.append({{QStringLiteral("id"), newId}, {QStringLiteral("name"), name},
            {QStringLiteral("icon"), icon.isEmpty() ? QStringLiteral("hash") : icon}});
    }
    return ids;
}

// The text without blanks at its ends. Ids and names seldom have any; then the text is kept as
// it is, without a call into Qt for each of a large file's values.
QString trimmedKey(const QString &text)
{
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()))
        return text;
    return text.trimmed();
}

// The trimmed text of a reference, or "" for none.
QString referenceKey(const std::optional<QString> &id)
{
    return id ? trimmedKey(*id) : QString();
}

} // namespace

// The text is parsed once and each node is read straight from it, and changed while it is fresh
// in memory: of a large file, neither a document of Qt values nor a second list of its nodes is
// made, and each node is visited once more only to find its parent and goal, which may come
// later in the file.
ImportBundle parseKirtJsonImport(QByteArrayView utf8, const QString &stamp)
{
    const QString source = QStringLiteral("kirt_json");
    const ImportBundle notAnExport = import::errorBundle(source, QStringLiteral("import_error_format"));
    std::optional<ParsedJson> parsed;
    try {
        parsed.emplace(utf8);
    } catch (const JsonShapeError &) {
        return notAnExport;
    }
    simdjson::dom::object root;
    if (parsed->root().get_object().get(root) != simdjson::SUCCESS)
        return notAnExport;
    const auto workspaceList = listAt(JsonRowView(root), u"workspaces");
    if (!workspaceList)
        return notAnExport;

    QList<JsonRowView> workspaces;
    QList<QJsonObject> projects, tags, links;
    qsizetype itemCount = 0;
    for (const simdjson::dom::element element : *workspaceList) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            continue;
        const JsonRowView &ws = workspaces.emplaceBack(object);
        if (const auto items = listAt(ws, u"items"))
            itemCount += qsizetype(items->size());
        appendObjects(projects, ws, u"projects");
        appendObjects(tags, ws, u"tags");
        appendObjects(links, ws, u"links");
    }

    ImportBundle bundle;
    bundle.source = source;
    // Items may name the projects and tags of any workspace of the file.
    const import::TextMap<QString> projectIds = takeProjects(projects, stamp, bundle);
    const import::TextMap<QString> tagIds = takeTags(tags, stamp, bundle);

    // The k-th node taken gets the k-th new id; the first node of an id wins.
    QList<Node> nodes;
    nodes.reserve(itemCount);
    import::TextMap<qsizetype> taken;
    taken.reserve(itemCount);
    QStringList parentKeys, goalKeys;
    parentKeys.reserve(itemCount);
    goalKeys.reserve(itemCount);
    QSet<QString> areas;
    JsonTextMemo memo;
    for (const JsonRowView &ws : std::as_const(workspaces)) {
        forEachObject(ws, u"items", [&](simdjson::dom::object object) {
            try {
                nodes.append(Node::fromJsonRow(JsonRowView(object, &memo)));
            } catch (const RowTypeError &) {
                ++bundle.skipped;
                return;
            }
            Node &node = nodes.last();
            const QString oldId = trimmedKey(node.id);
            // File items are left out: their stored files belong to the workspace they came from.
            if (oldId.isEmpty() || QStringView(node.kind).trimmed() == u"file" || taken.contains(oldId)) {
                nodes.removeLast();
                ++bundle.skipped;
                return;
            }
            const qsizetype k = nodes.size() - 1;
            taken.insert(oldId, k);
            node.id = import::itemId(stamp, k);
            parentKeys.append(referenceKey(node.parentId));
            goalKeys.append(referenceKey(node.goalId));
            if (const QString *project = node.projectId ? projectIds.find(trimmedKey(*node.projectId)) : nullptr) {
                node.projectId = *project;
            } else {
                node.projectId.reset();
                node.project.reset();
            }
            if (!node.tagIds.isEmpty()) {
                QStringList newTags;
                for (const QString &tag : std::as_const(node.tagIds)) {
                    if (const QString *newTag = tagIds.find(tag))
                        newTags.append(*newTag);
                }
                node.tagIds = newTags;
            }
            clearOutsideReferences(node);
            if (node.area) {
                const QString area = trimmedKey(*node.area);
                if (!area.isEmpty() && !areas.contains(area)) {
                    areas.insert(area);
                    bundle.areas.append(area);
                }
            }
        });
    }

    const qsizetype n = nodes.size();
    auto positionOf = [&](const QString &key) -> qsizetype {
        const qsizetype *at = key.isEmpty() ? nullptr : taken.find(key);
        return at ? *at : -1;
    };
    auto idAt = [&](qsizetype k) { return k < 0 ? std::nullopt : std::optional<QString>(nodes[k].id); };
    QList<qsizetype> parents(n, -1);
    for (qsizetype k = 0; k < n; ++k) {
        parents[k] = positionOf(parentKeys[k]);
        nodes[k].parentId = idAt(parents[k]);
        nodes[k].goalId = idAt(positionOf(goalKeys[k]));
    }

    for (const QJsonObject &link : std::as_const(links)) {
        const qsizetype from = positionOf(import::valueTextOf(link.value(QStringLiteral("from_node"))));
        const qsizetype to = positionOf(import::valueTextOf(link.value(QStringLiteral("to_node"))));
        if (from < 0 || to < 0)
            continue;
        const QString type = import::valueTextOf(link.value(QStringLiteral("type")));
        bundle.links.append({{QStringLiteral("from_node"), nodes[from].id}, {QStringLiteral("to_node"), nodes[to].id},
            {QStringLiteral("type"), type.isEmpty() ? QStringLiteral("blocks") : type}});
    }

    import::parentsFirst(nodes, parents);
    bundle.items = std::move(nodes);
    return bundle;
}

ImportBundle parseKirtJsonImport(const QString &content, const QString &stamp)
{
    const QByteArray utf8 = content.toUtf8();
    return parseKirtJsonImport(QByteArrayView(utf8), stamp);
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
    QList<Node> items;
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
        if (const QString *parent = taken.ids.find(exportedCell(row, parentCol)))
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
