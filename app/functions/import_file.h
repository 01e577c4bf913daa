#pragma once

#include "models/node.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// What an import file yields: nodes and rows that the application state adds to the active
// workspace, the count of what was left out, or the text key that says why nothing could be read.
struct ImportBundle {
    // The reader that produced it: "kirt_json", "kirt_csv", "todoist", "ticktick" or "csv".
    QString source;
    // The nodes; every parent precedes its children.
    QList<Node> items;
    // Rows "id", "name", "color" (and from the own JSON also "icon" and "description").
    QList<QJsonObject> projects;
    // Rows "id", "name", "icon" (own JSON only).
    QList<QJsonObject> tags;
    // Rows "from_node", "to_node", "type" (own JSON only).
    QList<QJsonObject> links;
    // Note-folder names, each once, in the order of first use.
    QStringList areas;
    qint64 skipped = 0;
    // Set when the file could not be read; the lists are empty then.
    std::optional<QString> errorKey;

    friend bool operator==(const ImportBundle &, const ImportBundle &) = default;
};

// Recognises the format of a picked file (the app's own JSON or CSV export, a Todoist or
// TickTick export, or any table with a title column) and reads it. now is the time of the
// import, stamp the decimal text that goes into every new id, so that two imports of one file
// make copies instead of overwriting each other. The file name only names a Todoist project.
ImportBundle parseImportFile(
    const QString &content, const QString &fileName, const QDateTime &now, const QString &stamp);
// The same for the file's bytes as read from disk (UTF-8): the app's own JSON export is read
// straight from them, without a copy of the whole file as text.
ImportBundle parseImportFile(
    const QByteArray &content, const QString &fileName, const QDateTime &now, const QString &stamp);

// Reads the app's own JSON export, giving every record a new id. A record of the wrong shape
// (a value of the wrong type for its key) is skipped and counted like a duplicate.
ImportBundle parseKirtJsonImport(const QString &content, const QString &stamp);
ImportBundle parseKirtJsonImport(QByteArrayView utf8, const QString &stamp);

// The records of a CSV text, each a list of its cells; the delimiter is "," or ";", whichever
// the first record holds more of outside quotes. Quoted cells may hold delimiters, doubled
// quotes and line ends. Blank records are dropped.
QList<QStringList> parseCsvRows(QStringView text);

// The calendar date at the start of a text: "2024-03-05" (month and day with one or two
// digits) or "05.03.2024" / "5/3/2024"; none for anything else, an impossible day or a year
// before 1970.
std::optional<QDate> importDate(const QString &text);

// The project name a Todoist export's file name gives: the name without folders and extension.
QString importProjectNameFromFile(const QString &fileName);

} // namespace kirt
