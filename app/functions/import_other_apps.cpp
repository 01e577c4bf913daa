// The readers of other tools' exports: Todoist's CSV of a project, TickTick's CSV backup and any
// other table that has a column for the title.
#include "functions/import_rows.h"

#include <QHash>

#include <map>

namespace kirt::import {

// Turns rows into items in one pass from top to bottom. The nesting comes from the indent column
// and the order of the rows, since no task ids are read, so the rows must arrive in file order.
// Everything lands in a single project named after the file.
ImportBundle parseTodoistCsv(const QList<QStringList> &rows, const QStringList &header, const QString &fileName,
    const QDateTime &now, const QString &stamp)
{
    // A column the header lacks gives -1, which cellAt turns into an empty cell, so missing
    // columns need no check of their own. The names are matched exactly, so the header has to be
    // in lower case already.
    const qsizetype typeCol = header.indexOf(u"type");
    const qsizetype contentCol = header.indexOf(u"content");
    const qsizetype descriptionCol = header.indexOf(u"description");
    const qsizetype priorityCol = header.indexOf(u"priority");
    const qsizetype indentCol = header.indexOf(u"indent");
    const qsizetype dateCol = header.indexOf(u"date");
    const qsizetype durationCol = header.indexOf(u"duration");
    const qsizetype unitCol = header.indexOf(u"duration_unit");

    ImportBundle bundle;
    bundle.source = QStringLiteral("todoist");
    RowWriter writer;
    const QString projectName = importProjectNameFromFile(fileName);
    const QString project = projectId(stamp, 0);

    // Tasks stay in Item form until the loop ends, because a later note row may still add to the
    // body of the last one.
    QList<Item> tasks;
    // The last task read at each indent level: the parent of the next deeper task.
    std::map<qint64, QString> lastAtLevel;
    // Row 0 is the header.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const QString type = cellAt(row, typeCol).toLower();
        const QString content = cellAt(row, contentCol);
        if (type == u"note") {
            // Comments of a task follow it; they extend its body.
            if (!tasks.isEmpty() && !content.isEmpty()) {
                Item &last = tasks.last();
                const QString body = last.body.trimmed();
                last.body = body.isEmpty() ? content : body + QStringLiteral("\n\n") + content;
            }
            continue;
        }
        if (type != u"task" || content.isEmpty()) {
            // Sections and rows without a type are passed over uncounted; a task without content
            // or a row of another type counts as skipped.
            if (!type.isEmpty() && type != u"section")
                ++bundle.skipped;
            continue;
        }
        // A missing or unreadable indent counts as the top level, 1, and 0 or less is raised to
        // it.
        const qint64 indent = std::clamp<qint64>(readWholeNumber(cellAt(row, indentCol)).value_or(1), 1, 20);
        Item item;
        // Numbered by tasks taken, not by row, so rows passed over leave no gaps in ids or sort
        // order.
        item.id = itemId(stamp, tasks.size());
        item.sortOrder = tasks.size();
        item.title = content;
        const QString dateText = cellAt(row, dateCol);
        const QString description = cellAt(row, descriptionCol);
        item.workOn = importDate(dateText);
        // A date Todoist writes in words ("every monday") is kept in front of the body.
        if (!dateText.isEmpty() && !item.workOn)
            item.body = description.isEmpty() ? dateText : dateText + QStringLiteral("\n\n") + description;
        else
            item.body = description;
        // The scale is turned round: priority 1 gives 3 stars, 2 gives 2, 3 gives 1 and 4 gives
        // none.
        item.stars = 4 - std::clamp<qint64>(readWholeNumber(cellAt(row, priorityCol)).value_or(1), 1, 4);
        if (auto duration = readWholeNumber(cellAt(row, durationCol))) {
            // A day counts as 480 minutes, so 2 days become 960; a number with another unit or
            // none is taken as it stands.
            if (cellAt(row, unitCol).toLower() == u"day")
                *duration *= 480;
            // Zero and negative durations leave the estimate unset.
            if (*duration >= 1)
                item.estimateMin = duration;
        }
        // The parent must be looked up before this task is entered in the map below. When the
        // level directly above has no entry, the task stays without a parent.
        if (indent >= 2) {
            const auto parent = lastAtLevel.find(indent - 1);
            if (parent != lastAtLevel.end())
                item.parentId = parent->second;
        }
        item.kind = QStringLiteral("task");
        item.status = QStringLiteral("open");
        item.time = now;
        if (!projectName.isEmpty())
            item.projectId = project;
        // Deeper levels belong to the branch that ends here. After indents 1, 2, 3 and then 1,
        // only level 1 remains, so a following task at indent 3 finds no level 2 and can't attach
        // to the earlier branch.
        lastAtLevel.erase(lastAtLevel.upper_bound(indent), lastAtLevel.end());
        lastAtLevel[indent] = item.id;
        tasks.append(item);
    }

    bundle.items.reserve(tasks.size());
    // No call to parentsFirst is needed: a parent is always a task read earlier, so it already
    // precedes its children.
    for (const Item &task : std::as_const(tasks))
        bundle.items.append(writer.write(task));
    // Added only when at least one task was taken, so an import never brings an empty project.
    if (!tasks.isEmpty() && !projectName.isEmpty())
        bundle.projects.append(projectRow(project, projectName, projectColor(0)));
    return bundle;
}

// Parents are given by task id here, so the records and their new ids are collected first and the
// items built in a second step; a child may therefore stand before its parent in the file.
ImportBundle parseTickTickCsv(
    const QList<QStringList> &rows, const QStringList &header, const QDateTime &now, const QString &stamp)
{
    const qsizetype titleCol = header.indexOf(u"title");
    const qsizetype taskIdCol = header.indexOf(u"taskid");
    const qsizetype parentCol = header.indexOf(u"parentid");
    const qsizetype listCol = header.indexOf(u"list name");
    const qsizetype statusCol = header.indexOf(u"status");
    const qsizetype priorityCol = header.indexOf(u"priority");
    const qsizetype kindCol = header.indexOf(u"kind");
    const qsizetype contentCol = header.indexOf(u"content");
    const qsizetype startCol = header.indexOf(u"start date");
    const qsizetype dueCol = header.indexOf(u"due date");
    const qsizetype createdCol = header.indexOf(u"created time");
    const qsizetype completedCol = header.indexOf(u"completed time");

    ImportBundle bundle;
    bundle.source = QStringLiteral("ticktick");
    RowWriter writer;
    const TakenRecords taken = takeRecords(
        rows, stamp, bundle.skipped, [&](const QStringList &row) { return !cellAt(row, titleCol).isEmpty(); },
        [&](const QStringList &row) { return cellAt(row, taskIdCol); });

    ProjectsByName projects(stamp);
    QList<Node> items;
    items.reserve(taken.records.size());
    for (qsizetype k = 0; k < taken.records.size(); ++k) {
        const QStringList &row = *taken.records[k];
        Item item;
        // This must equal the id that taken.ids holds for the same record: parent ids come from
        // that map, and parentsFirst drops one that matches no item.
        item.id = itemId(stamp, k);
        item.sortOrder = k;
        const QString list = cellAt(row, listCol);
        // Items of the inbox, in any letter case, or without a list name get no project.
        if (!list.isEmpty() && list.toLower() != u"inbox")
            item.projectId = projects.idFor(list);
        const QString status = cellAt(row, statusCol);
        const bool done = status == u"1" || status == u"2";
        const qint64 priority = readWholeNumber(cellAt(row, priorityCol)).value_or(0);
        // Thresholds rather than exact values: 5 and up gives 3 stars, 3 or 4 gives 2, 1 or 2
        // gives 1, and a missing or unreadable priority none.
        item.stars = priority >= 5 ? 3 : priority >= 3 ? 2 : priority >= 1 ? 1 : 0;
        item.kind = cellAt(row, kindCol).toLower() == u"note" ? QStringLiteral("note") : QStringLiteral("task");
        item.title = cellAt(row, titleCol);
        item.body = cellAt(row, contentCol);
        item.workOn = importDate(cellAt(row, startCol));
        item.deadline = importDate(cellAt(row, dueCol));
        if (const QString *parent = taken.ids.find(cellAt(row, parentCol)))
            item.parentId = *parent;
        item.time = readImportDateTime(cellAt(row, createdCol)).value_or(now);
        // For notes this has no effect, as RowWriter leaves their status at the default.
        item.status = done ? QStringLiteral("done") : QStringLiteral("open");
        // The completed time is read only for done items, and the import time stands in when it
        // can't be read.
        if (done)
            item.completedAt = readImportDateTime(cellAt(row, completedCol)).value_or(now);
        items.append(writer.write(item));
    }
    // Taken after the loop, since idFor adds a project row when a list name first appears.
    bundle.projects = projects.rows();
    bundle.items = parentsFirst(std::move(items));
    return bundle;
}

// Reads a flat table: no parents, projects or creation times are looked for, so items keep the
// file's order and share the time of import.
ImportBundle parseGenericCsv(
    const QList<QStringList> &rows, const QStringList &header, const QDateTime &now, const QString &stamp)
{
    // The order of the words decides, not that of the columns: a table with both "name" and
    // "title" uses "title", wherever it stands.
    const qsizetype titleCol = findColumn(header,
        {u"title", u"titel", u"task", u"aufgabe", u"name", u"subject", u"betreff", u"content", u"summary", u"card name",
            u"task name"});
    // The title is the only column required; the others may be absent and then read as empty.
    if (titleCol < 0)
        return errorBundle(QStringLiteral("csv"), QStringLiteral("import_error_no_title"));
    const qsizetype bodyCol = findColumn(header,
        {u"notes", u"note", u"notiz", u"notizen", u"description", u"beschreibung", u"body", u"card description"});
    const qsizetype workOnCol
        = findColumn(header, {u"work_on_date", u"start", u"start date", u"startdatum", u"bearbeiten am"});
    const qsizetype deadlineCol = findColumn(header,
        {u"deadline", u"due", u"due date", u"due_date", u"fällig", u"fällig am", u"frist", u"fälligkeitsdatum"});
    const qsizetype estimateCol
        = findColumn(header, {u"estimate_min", u"estimate", u"minutes", u"minuten", u"aufwand", u"duration", u"dauer"});
    const qsizetype doneCol = findColumn(header, {u"status", u"done", u"completed", u"erledigt"});

    ImportBundle bundle;
    bundle.source = QStringLiteral("csv");
    // One writer serves the whole import, because it remembers converted dates and the last
    // converted moment, here the same for every row.
    RowWriter writer;
    bundle.items.reserve(rows.size() - 1);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const QString title = cellAt(row, titleCol);
        if (title.isEmpty()) {
            ++bundle.skipped;
            continue;
        }
        const QString doneText = cellAt(row, doneCol).toLower();
        // Besides these words, isTruthy accepts "true", "yes", "ja", "1" and "x"; other text, or
        // none, leaves the item open.
        const bool done
            = doneText == u"done" || doneText == u"completed" || doneText == u"erledigt" || isTruthy(doneText);
        Item item;
        item.id = itemId(stamp, bundle.items.size());
        item.sortOrder = bundle.items.size();
        item.title = title;
        item.body = cellAt(row, bodyCol);
        item.workOn = importDate(cellAt(row, workOnCol));
        item.deadline = importDate(cellAt(row, deadlineCol));
        const auto estimate = readWholeNumber(cellAt(row, estimateCol));
        if (estimate && *estimate >= 1)
            item.estimateMin = estimate;
        item.kind = QStringLiteral("task");
        item.status = done ? QStringLiteral("done") : QStringLiteral("open");
        item.time = now;
        if (done)
            item.completedAt = now;
        bundle.items.append(writer.write(item));
    }
    return bundle;
}

} // namespace kirt::import
