#pragma once

#include "models/edge.h"
#include "models/node.h"
#include "models/node_comment.h"
#include "models/project.h"
#include "models/tag.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// One exported workspace: its own values and the records it holds, as the application state
// collects them for an export.
struct ExportWorkspace {
    QString id;
    QString name;
    QString color;
    std::optional<QString> icon;
    QList<Project> projects;
    QList<Tag> tags;
    // Note-folder names.
    QStringList folders;
    QList<Node> items;
    QList<NodeComment> comments;
    QList<Edge> links;
};

// "kirt-export-", the slug of the label and "-" (when the slug is not empty), the date of time
// as year-month-day, "." and the extension: 'kirt-export-account-2025-01-31.json'.
QString buildExportFileName(const QString &extension, const QDateTime &time, const QString &label);

// The label in lower case with every run of characters other than ASCII letters and digits
// turned into one "-", never at either end.
QString exportSlug(const QString &label);

// The JSON document that the own import reads back: a header (format version, app, time of
// the export, scope "account" or "workspace") and every workspace with all its records, each
// in its row's key order, indented by two blanks.
QString buildKirtExportJson(const QDateTime &now, const QString &scope, const QList<ExportWorkspace> &workspaces);

// The table of all items for spreadsheets: a byte-order mark, a header of 21 columns and one
// row per item, every cell quoted, rows ending in CRLF. Cells that a spreadsheet would run as a
// formula get an apostrophe in front.
QString buildKirtExportCsv(const QList<ExportWorkspace> &workspaces);

// A readable document: per workspace the tasks as checkbox trees by project with their
// schedule, bodies and comments, then the notes, links and files by folder.
QString buildKirtExportMarkdown(const QDateTime &now, bool isGerman, const QList<ExportWorkspace> &workspaces);

} // namespace kirt
