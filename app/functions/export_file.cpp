/*
 * Turns a list of workspaces into export texts, a JSON document or a CSV table, and makes the
 * matching file name. The JSON takes two passes: a skeleton with an empty item list per workspace
 * is rendered as text, then copied piece by piece while the items are written into their places.
 * For the CSV, small helpers turn each value into plain text and appendCell quotes the result.
 * Both builders keep the workspaces and items in the order they are passed in, and nothing but
 * constant texts outlives a call.
 */
#include "functions/export_file.h"

#include "functions/export_values.h"
#include "functions/import_rows.h"
#include "support/iso_date.h"
#include "support/json_text_writer.h"
#include "support/ordered_json.h"

#include <QHash>

namespace kirt {

namespace {

const QString kExportNote = QStringLiteral(
    "Tasks and notes live in \"items\". kind is task | goal | note | link, parent_id nests subtasks, project_id "
    "points into \"projects\", area names the note folder. Dates are ISO 8601 UTC.");

// The characters of an item's keys, blanks and usual values, without its title and body.
constexpr qsizetype kItemFrameSize = 1500;

// The order here is the order of the cells array in buildKirtExportCsv. Both have 21 entries and
// nothing ties them together at compile time, so a new column has to go into the same place in
// both.
const QStringList &csvHeader()
{
    static const QStringList header = {
        QStringLiteral("workspace"),
        QStringLiteral("id"),
        QStringLiteral("parent_id"),
        QStringLiteral("type"),
        QStringLiteral("title"),
        QStringLiteral("notes"),
        QStringLiteral("status"),
        QStringLiteral("project"),
        QStringLiteral("folder"),
        QStringLiteral("priority_stars"),
        QStringLiteral("work_on_date"),
        QStringLiteral("deadline"),
        QStringLiteral("deadline_time"),
        QStringLiteral("estimate_min"),
        QStringLiteral("paused"),
        QStringLiteral("hard_start"),
        QStringLiteral("postpone_count"),
        QStringLiteral("recurrence"),
        QStringLiteral("created_at"),
        QStringLiteral("completed_at"),
        QStringLiteral("tags"),
    };
    return header;
}

// Writes one quoted cell without its separator: the text a"b becomes "a""b", and an empty text
// becomes "".
void appendCell(QString &out, const QString &cell)
{
    out += u'"';
    // The marker goes inside the quotes and depends on the first character alone, so -5 becomes
    // "'-5". The check is the import's own, which keeps both sides agreed on which cells carry a
    // marker.
    if (!cell.isEmpty() && import::needsCsvTextMarker(cell[0]))
        out += u'\'';
    for (const QChar c : cell) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A missing moment and an invalid one both give an empty cell.
QString utcText(const std::optional<QDateTime> &moment)
{
    return moment && moment->isValid() ? formatUtcIso(*moment) : QString();
}

template<typename Record> OrderedJson orderedList(const QList<Record> &records)
{
    OrderedJson out = OrderedJson::array();
    for (const Record &record : records)
        out.append(record.toOrderedJson());
    return out;
}

} // namespace

namespace exportvalue {

QString text(const std::optional<QString> &value)
{
    return value ? value->trimmed() : QString();
}

QString day(const std::optional<QDateTime> &moment)
{
    return formatDateOnly(moment).value_or(QString());
}

// Notes, links and files have no status, so the result is empty for them; any other kind with a
// blank status counts as "open".
QString status(const Node &node)
{
    const QString kind = node.rowKind();
    if (kind == u"note" || kind == u"link" || kind == u"file")
        return {};
    const QString status = node.status.trimmed();
    return status.isEmpty() ? QStringLiteral("open") : status;
}

// "weekly" with interval 2 gives "every 2 weekly", with 1 or less just "weekly"; without a
// frequency the interval is ignored.
QString recurrence(const Node &node)
{
    const QString frequency = text(node.recurrenceFreq);
    if (frequency.isEmpty())
        return {};
    return node.recurrenceInterval > 1 ? QStringLiteral("every %1 %2").arg(node.recurrenceInterval).arg(frequency)
                                       : frequency;
}

} // namespace exportvalue

QString buildExportFileName(const QString &extension, const QDateTime &time, const QString &label)
{
    const QString slug = exportSlug(label);
    const QDate date = time.date();
    QString name = QStringLiteral("kirt-export-");
    // An empty slug drops its "-" as well: the label "!!!" gives "kirt-export-2025-01-31.csv",
    // without a doubled dash.
    if (!slug.isEmpty())
        name += slug + u'-';
    name += QStringLiteral("%1-%2-%3.")
                .arg(date.year(), 4, 10, QLatin1Char('0'))
                .arg(date.month(), 2, 10, QLatin1Char('0'))
                .arg(date.day(), 2, 10, QLatin1Char('0'));
    return name + extension;
}

QString exportSlug(const QString &label)
{
    const QString lower = label.toLower().trimmed();
    QString slug;
    // A dash is added only after a kept character and never twice in a row, so "--my work--" grows
    // to "my-work-" and at most one trailing dash is left to chop.
    for (const char32_t codePoint : lower.toUcs4()) {
        if ((codePoint >= U'a' && codePoint <= U'z') || (codePoint >= U'0' && codePoint <= U'9'))
            slug += QChar(char16_t(codePoint));
        else if (!slug.isEmpty() && !slug.endsWith(u'-'))
            slug += u'-';
    }
    if (slug.endsWith(u'-'))
        slug.chop(1);
    return slug;
}

QString buildKirtExportJson(const QDateTime &now, const QString &scope, const QList<ExportWorkspace> &workspaces)
{
    constexpr int kIndent = 2;
    OrderedJson header = OrderedJson::object();
    header.insert(QStringLiteral("version"), 1);
    header.insert(QStringLiteral("app"), QStringLiteral("Kirt"));
    header.insert(QStringLiteral("app_version"), nullptr);
    header.insert(QStringLiteral("generated_at"), formatUtcIso(now));
    header.insert(QStringLiteral("scope"), scope);
    header.insert(QStringLiteral("note"), kExportNote);

    // The items make up nearly all of a large export; each is written straight into its place
    // in the text instead of being held as one tree, which would take many times the text's
    // memory and most of the time.
    const QString itemsKey = QStringLiteral("items");
    OrderedJson list = OrderedJson::array();
    for (const ExportWorkspace &ws : workspaces) {
        OrderedJson out = OrderedJson::object();
        out.insert(QStringLiteral("id"), ws.id);
        out.insert(QStringLiteral("name"), ws.name);
        out.insert(QStringLiteral("color"), ws.color);
        out.insert(QStringLiteral("icon"), ws.icon ? OrderedJson(*ws.icon) : OrderedJson());
        out.insert(QStringLiteral("projects"), orderedList(ws.projects));
        out.insert(QStringLiteral("tags"), orderedList(ws.tags));
        out.insert(QStringLiteral("folders"), OrderedJson(ws.folders));
        // Left empty on purpose: the key holds the place between "folders" and "comments" where
        // the items are written later.
        out.insert(itemsKey, OrderedJson::array());
        out.insert(QStringLiteral("comments"), orderedList(ws.comments));
        out.insert(QStringLiteral("links"), orderedList(ws.links));
        list.append(std::move(out));
    }
    OrderedJson document = OrderedJson::object();
    document.insert(QStringLiteral("kirt_export"), std::move(header));
    document.insert(QStringLiteral("workspaces"), std::move(list));
    const QString skeleton = document.toJsonText(kIndent);

    // Each workspace's empty item list stands at this place of the skeleton, in workspace order.
    const QString placeholder = u'\n' + QString(3 * kIndent, u' ') + u'"' + itemsKey + QStringLiteral("\": []");
    QString text;
    // One buffer for the whole text: a row of the usual values takes somewhat less than the
    // frame of keys and blanks plus its longest texts; rows beyond the guess grow the buffer.
    qsizetype expected = skeleton.size();
    for (const ExportWorkspace &ws : workspaces) {
        for (const Node &node : ws.items)
            expected += kItemFrameSize + node.title.size() + (node.body ? node.body->size() : 0);
    }
    JsonTextWriter out(text, expected);
    qsizetype copied = 0;
    for (const ExportWorkspace &ws : workspaces) {
        // The search finds a match for each workspace, since each put one such list into the
        // skeleton. Text from the data cannot match, because the placeholder starts with a raw
        // line feed, which a JSON string holds only in escaped form.
        const qsizetype at = skeleton.indexOf(placeholder, copied);
        // The placeholder ends in "[]". The copy stops before these two characters and copied then
        // moves past them, so that the brackets are written anew, with or without items between
        // them.
        const qsizetype listStart = at + placeholder.size() - 2;
        out.raw(QStringView(skeleton).mid(copied, listStart - copied));
        copied = listStart + 2;
        if (ws.items.isEmpty()) {
            out.raw(u"[]");
            continue;
        }
        out.raw(u'[');
        for (qsizetype i = 0; i < ws.items.size(); ++i) {
            if (i > 0)
                out.raw(u',');
            // Depth 4 at indent 2 puts each item at eight blanks, two more than the "items" key at
            // depth 3; the closing bracket goes back to depth 3.
            out.newline(kIndent, 4);
            ws.items[i].appendJsonText(out, kIndent, 4);
        }
        out.newline(kIndent, 3);
        out.raw(u']');
    }
    out.raw(QStringView(skeleton).mid(copied));
    // The return value is taken while the writer still exists, so the text has to be completed
    // before that.
    out.finish();
    return text;
}

QString buildKirtExportCsv(const QList<ExportWorkspace> &workspaces)
{
    using exportvalue::text;
    QString out(QChar(0xFEFF));
    auto endRow = [&out] {
        out.chop(1); // the comma after the last cell
        out += QStringLiteral("\r\n");
    };
    for (const QString &column : csvHeader()) {
        appendCell(out, column);
        out += u',';
    }
    endRow();

    for (const ExportWorkspace &ws : workspaces) {
        QHash<QString, QString> projectNames;
        // Of two projects with the same trimmed id the later name wins. A node whose project id is
        // not in this table gets an empty project cell.
        for (const Project &project : ws.projects)
            projectNames.insert(project.id.trimmed(), project.name.trimmed());
        QHash<QString, QString> tagNames;
        for (const Tag &tag : ws.tags)
            tagNames.insert(tag.id.trimmed(), tag.name.trimmed());
        const QString workspaceName = ws.name.trimmed();

        for (const Node &node : ws.items) {
            QStringList tags;
            for (const QString &tagId : node.tagIds) {
                // An id without a tag gives an empty name and is left out: t1, missing, t2 becomes
                // "Urgent, Later".
                const QString name = tagNames.value(tagId);
                if (!name.isEmpty())
                    tags.append(name);
            }
            const QString cells[] = {
                workspaceName,
                node.id.trimmed(),
                text(node.parentId),
                node.rowKind(),
                node.title.trimmed(),
                text(node.body),
                exportvalue::status(node),
                projectNames.value(text(node.projectId)),
                text(node.area),
                QString::number(node.stars),
                exportvalue::day(node.dueDate),
                exportvalue::day(node.deadline),
                text(node.deadlineTime),
                node.estimateMin ? QString::number(*node.estimateMin) : QString(),
                flag(node.hold),
                flag(node.hardStart),
                QString::number(node.deferCount),
                exportvalue::recurrence(node),
                utcText(node.createdAt),
                utcText(node.completedAt),
                tags.join(QStringLiteral(", ")),
            };
            for (const QString &cell : cells) {
                appendCell(out, cell);
                out += u',';
            }
            endRow();
        }
    }
    return out;
}

} // namespace kirt
