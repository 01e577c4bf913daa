#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace kirt::backend {

enum class ColumnType { Text, Integer, Real, Boolean, Timestamp, Date, TextArray, IntArray, JsonArray, JsonObject };

// Who may put a value into a column through REST.
enum class ColumnAccess {
    Client,     // written by the client
    Filled,     // filled by the server; a client value is ignored
    Touched,    // like Filled, and set to now on every write
    ServerOnly, // a client value is refused ("PGRST204")
    Hidden      // server-only and never selectable or filterable (secrets, hashes)
};

enum class ColumnDefault { None, Value, Now, Identity, Uuid };

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    bool nullable = true;
    ColumnAccess access = ColumnAccess::Client;
    ColumnDefault defaultKind = ColumnDefault::None;
    QJsonValue defaultValue;
};

// Which rows of a table a caller reaches.
enum class Rights {
    Workspace,      // rows of workspaces the caller is a member of
    Owner,          // the caller's own rows ("user_id")
    OwnerWorkspace, // both
    Memberships,    // "workspace_members": the caller's own memberships
    Workspaces,     // "workspaces": the workspaces the caller is a member of
    PublicRead,     // everyone reads, also with the anonymous key
    PublicReadAdminWrite
};

struct Table {
    QString name;
    QList<Column> columns;
    QStringList primaryKey; // empty: the row id is internal
    QList<QStringList> uniqueKeys;
    Rights rights = Rights::Workspace;
    bool canInsert = false;
    bool canUpdate = false;
    bool canDelete = false;
    // Owner tables whose "workspace_id" (when set) must name a member workspace on writes.
    bool workspaceOnWrite = false;
    // Rows are read by workspace but changed only by their author ("user_id").
    bool ownRowsWrite = false;

    const Column *column(const QString &name) const;
    bool hasColumn(const QString &name) const { return column(name) != nullptr; }
    // A visible column (not hidden), or null.
    const Column *visibleColumn(const QString &name) const;
    bool isUniqueKey(const QStringList &columns) const;
    QStringList visibleColumnNames() const;
    bool hasOwnerColumn() const;
};

// The tables REST exposes, as the allow-list every request is checked against.
class Schema {
public:
    static const Schema &instance();
    const Table *table(const QString &name) const;
    const QList<Table> &tables() const { return _tables; }

private:
    Schema();
    QList<Table> _tables;
    QHash<QString, qsizetype> _byName;
};

// Writes the CREATE statements of one table (table and indexes), from allow-listed names only.
QStringList createTableStatements(const Table &table);
QString quoteIdentifier(const QString &name);

} // namespace kirt::backend
