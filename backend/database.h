#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kirt::backend {

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString &message, const QString &nativeCode);
    // A unique or primary-key constraint failed.
    bool isUniqueViolation() const;
    // Another connection held the database lock for longer than the busy timeout.
    bool isBusy() const;
    const QString &nativeCode() const { return _nativeCode; }

private:
    QString _nativeCode;
};

// The lock that the writers of one process take in turn. First come, first served: a writer
// that lets go between the steps of a long write and asks again at once queues behind the
// writers that were already waiting, instead of taking the lock back before they wake.
class FairWriteLock {
public:
    template<class Duration>
    bool try_lock_for(Duration wait)
    {
        std::unique_lock locker(_mutex);
        if (!_held && _waiting.empty()) {
            _held = true;
            return true;
        }
        const std::uint64_t ticket = _nextTicket++;
        _waiting.push_back(ticket);
        if (!_free.wait_for(locker, wait, [&] { return !_held && _waiting.front() == ticket; })) {
            std::erase(_waiting, ticket);
            // The one that gave up may have stood at the front: let the next one see it.
            _free.notify_all();
            return false;
        }
        _waiting.pop_front();
        _held = true;
        return true;
    }
    void unlock()
    {
        {
            const std::lock_guard locker(_mutex);
            _held = false;
        }
        _free.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _free;
    std::deque<std::uint64_t> _waiting;
    std::uint64_t _nextTicket = 0;
    bool _held = false;
};

// The one SQLite file of a data folder. SQL text is built only from allow-listed names;
// every value is bound. Prepared statements are kept per SQL text, the most recently used
// ones only, so that a stream of distinct queries cannot pile up memory; results are read
// out at once, so a statement can be reused while the caller still holds rows of it.
class Database {
public:
    // busyTimeoutMs bounds how long a write waits for a lock that another connection holds.
    // A further connection to a file whose schema another one already made skips that step.
    enum class SchemaCheck { Create, Skip };
    // writeLock, when given, is shared by every connection of this process to the file: a
    // transaction takes it before SQLite's own lock, so that writers of this process queue
    // for each other in turn instead of polling SQLite's lock until the busy timeout.
    explicit Database(const QString &filePath, int busyTimeoutMs = 5000, SchemaCheck schema = SchemaCheck::Create,
        FairWriteLock *writeLock = nullptr);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    using Row = QList<QVariant>;
    QList<Row> select(const QString &sql, const QVariantList &binds = {});
    std::optional<Row> selectOne(const QString &sql, const QVariantList &binds = {});
    // The first column of the first row, or an invalid value.
    QVariant selectValue(const QString &sql, const QVariantList &binds = {});
    struct Result {
        qint64 rowsAffected = 0;
        QVariant lastInsertId;
    };
    Result exec(const QString &sql, const QVariantList &binds = {});

    // The connection itself, for read paths written on SQLite's own API (json_rows.h).
    sqlite3 *handle() const;

    // A statement of SQLite's own API for those read paths. It is kept per SQL text like the
    // driver's statements (bounded, the least recently used goes), so a read repeated with other
    // values is parsed once per connection. While the lease lives the statement is the holder's;
    // when it goes, the statement is reset, which ends its read, and its values are cleared, so
    // nothing of one request reaches the next. A statement already leased is not shared: a
    // second lease of the same text gets one of its own, finalized when that lease goes.
    class StatementLease {
    public:
        StatementLease(StatementLease &&other) noexcept;
        StatementLease(const StatementLease &) = delete;
        StatementLease &operator=(const StatementLease &) = delete;
        StatementLease &operator=(StatementLease &&) = delete;
        ~StatementLease();
        sqlite3_stmt *get() const { return _statement; }

    private:
        friend class Database;
        StatementLease(sqlite3_stmt *statement, bool *leased) : _statement(statement), _leased(leased) { }
        sqlite3_stmt *_statement = nullptr;
        // The cache entry's flag; null for a statement of the lease's own.
        bool *_leased = nullptr;
    };
    // Throws DatabaseError when the SQL does not prepare.
    StatementLease statement(const QString &sql);
    // How many of those statements the connection keeps now (for tests).
    qsizetype cachedStatementCount() const { return qsizetype(_rawStatements.size()); }

    // Nested transactions join the outermost one. A begin that throws leaves no transaction
    // open, and a commit or rollback always ends its level, whatever it throws. Once a nested
    // level rolled back, the outermost commit rolls back and throws.
    void begin();
    void commit();
    void rollback();

private:
    QSqlQuery &prepared(const QString &sql);
    QSqlQuery &run(const QString &sql, const QVariantList &binds);
    void createSchema();

    struct CachedStatement {
        QSqlQuery query;
        quint64 lastUse = 0;
    };
    void evictLeastRecentlyUsed();
    struct RawStatement {
        sqlite3_stmt *statement = nullptr;
        quint64 lastUse = 0;
        bool leased = false;
    };
    sqlite3_stmt *prepareRaw(const QString &sql);
    void finalizeRawStatements();

    QString _connectionName;
    QSqlDatabase _db;
    std::unordered_map<QString, CachedStatement> _statements;
    std::unordered_map<QString, RawStatement> _rawStatements;
    quint64 _useCount = 0;
    int _depth = 0;
    bool _failed = false;
    int _busyTimeoutMs = 5000;
    FairWriteLock *_writeLock = nullptr;
    bool _holdsWriteLock = false;
    void releaseWriteLock();
};

// Runs a scope as one transaction: commits on commit(), rolls back when left otherwise.
class Transaction {
public:
    explicit Transaction(Database &db) : _db(db) { _db.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &_db;
    bool _done = false;
};

} // namespace kirt::backend
