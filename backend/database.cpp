/*
 * Opens one SQLite connection per Database and runs SQL on it through two caches of prepared
 * statements: Qt queries for select() and exec(), and statements of SQLite's own API handed out as
 * leases. Both caches draw on the one counter _useCount to find their least recently used entry.
 * Transactions are counted by depth: only the outermost level talks to SQLite and takes the shared
 * write lock, while inner levels merely change the count or mark the whole as failed. Errors leave
 * as DatabaseError carrying SQLite's numeric code as text, which callers test with isBusy() and
 * isUniqueViolation(). The caches and counters have no lock, so two threads must not use one
 * Database at once.
 */
#include "database.h"

#include "schema.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Tables the server keeps for itself; never reachable over REST.
const char16_t *const internalSchema[] = {
    u"CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, email TEXT, encrypted_password TEXT, "
    u"email_confirmed_at TEXT, new_email TEXT, last_sign_in_at TEXT, app_metadata TEXT NOT NULL "
    u"DEFAULT '{}', user_metadata TEXT NOT NULL DEFAULT '{}', is_anonymous INTEGER NOT NULL "
    u"DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, last_active_at TEXT, "
    u"signup_ip TEXT)",
    u"CREATE UNIQUE INDEX IF NOT EXISTS users_email ON users (lower(email)) WHERE email IS NOT NULL",
    u"CREATE TABLE IF NOT EXISTS identities (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, provider "
    u"TEXT NOT NULL, provider_id TEXT NOT NULL, identity_data TEXT NOT NULL, created_at TEXT NOT "
    u"NULL, updated_at TEXT NOT NULL, last_sign_in_at TEXT, UNIQUE (provider, provider_id))",
    u"CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, aal TEXT NOT "
    u"NULL, amr TEXT NOT NULL, created_at TEXT NOT NULL, refreshed_at TEXT, ip TEXT)",
    u"CREATE INDEX IF NOT EXISTS sessions_user ON sessions (user_id)",
    u"CREATE TABLE IF NOT EXISTS refresh_tokens (token_hash TEXT PRIMARY KEY, session_id TEXT NOT "
    u"NULL, created_at TEXT NOT NULL, revoked_at TEXT, successor BLOB, successor_nonce BLOB)",
    u"CREATE INDEX IF NOT EXISTS refresh_tokens_session ON refresh_tokens (session_id)",
    u"CREATE TABLE IF NOT EXISTS flow_states (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, flow_type "
    u"TEXT NOT NULL, code_challenge TEXT NOT NULL, code_challenge_method TEXT NOT NULL, "
    u"auth_code_hash TEXT UNIQUE, auth_code_issued_at TEXT, used INTEGER NOT NULL DEFAULT 0, "
    u"created_at TEXT NOT NULL)",
    u"CREATE TABLE IF NOT EXISTS one_time_tokens (token_hash TEXT PRIMARY KEY, user_id TEXT NOT "
    u"NULL, type TEXT NOT NULL, email TEXT, redirect_to TEXT NOT NULL, flow_state_id TEXT, "
    u"created_at TEXT NOT NULL, expires_at TEXT NOT NULL, used_at TEXT)",
    u"CREATE TABLE IF NOT EXISTS mfa_factors (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
    u"friendly_name TEXT NOT NULL DEFAULT '', status TEXT NOT NULL, secret BLOB NOT NULL, "
    u"secret_nonce BLOB NOT NULL, last_used_step INTEGER, created_at TEXT NOT NULL, updated_at "
    u"TEXT NOT NULL)",
    u"CREATE TABLE IF NOT EXISTS mfa_challenges (id TEXT PRIMARY KEY, factor_id TEXT NOT NULL, "
    u"created_at TEXT NOT NULL, expires_at TEXT NOT NULL, verified_at TEXT)",
    u"CREATE TABLE IF NOT EXISTS admin_users (user_id TEXT PRIMARY KEY, granted_at TEXT NOT NULL, "
    u"granted_by TEXT)",
    u"CREATE TABLE IF NOT EXISTS account_secrets (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, kind "
    u"TEXT NOT NULL, account_id TEXT NOT NULL, ciphertext BLOB NOT NULL, nonce BLOB NOT NULL, "
    u"created_at TEXT NOT NULL)",
    u"CREATE TABLE IF NOT EXISTS storage_objects (bucket TEXT NOT NULL, path TEXT NOT NULL, id TEXT "
    u"NOT NULL, owner TEXT, size INTEGER NOT NULL, content_type TEXT NOT NULL, cache_control TEXT, "
    u"created_at TEXT NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY (bucket, path))",
    u"CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
    u"recipient TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL, created_at TEXT NOT NULL)",
    u"CREATE TABLE IF NOT EXISTS security_events (id INTEGER PRIMARY KEY AUTOINCREMENT, at TEXT NOT "
    u"NULL, source TEXT NOT NULL, kind TEXT NOT NULL, user_id TEXT, ip TEXT)",
    u"CREATE TABLE IF NOT EXISTS user_activity (user_id TEXT NOT NULL, day TEXT NOT NULL, PRIMARY "
    u"KEY (user_id, day))",
};

// Enough for every query shape the app sends; beyond it the least recently used goes.
constexpr qsizetype maxCachedStatements = 256;
// The same for the statements of SQLite's own API: the table reads, one shape per table,
// column list, filter set and length of an "in" list.
constexpr qsizetype maxCachedRawStatements = 128;

} // namespace

DatabaseError::DatabaseError(const QString &message, const QString &nativeCode) :
    std::runtime_error(message.toStdString()), _nativeCode(nativeCode)
{ }

// Compares extended result codes, which name the kind of constraint. A failed NOT NULL or CHECK
// has another extended code and answers false.
bool DatabaseError::isUniqueViolation() const
{
    // SQLITE_CONSTRAINT_UNIQUE and SQLITE_CONSTRAINT_PRIMARYKEY.
    return _nativeCode == u"2067" || _nativeCode == u"1555";
}

bool DatabaseError::isBusy() const
{
    // SQLITE_BUSY and SQLITE_LOCKED with their extended codes.
    bool ok = false;
    // An extended code keeps its primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff
    // is 5, so it counts as busy. An empty or non-numeric code clears ok and answers false.
    const int primary = _nativeCode.toInt(&ok) & 0xff;
    return ok && (primary == 5 || primary == 6);
}

namespace {

// SQLite counts every allocation of every connection under one process-wide mutex unless told
// otherwise before its first connection; with a connection per worker thread, that mutex,
// taken for every statement parsed, was where the workers queued. The counters are never read.
void turnOffAllocationCounters()
{
    // The static makes the call happen once per process, even when several threads open their
    // first connection together. SQLite refuses this setting after it has been initialised.
    static const int result = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)result;
}

} // namespace

// Qt registers connections by name for the whole process, so each Database takes a fresh UUID in
// its name; a repeated name would replace the other object's connection. A negative timeout
// becomes 0, which means not waiting at all.
Database::Database(const QString &filePath, int busyTimeoutMs, SchemaCheck schema, FairWriteLock *writeLock) :
    _connectionName(u"kirt-backend-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)),
    _busyTimeoutMs(std::max(0, busyTimeoutMs)),
    _writeLock(writeLock)
{
    // Has to precede the open below, which initialises SQLite.
    turnOffAllocationCounters();
    _db = QSqlDatabase::addDatabase(u"QSQLITE"_s, _connectionName);
    _db.setDatabaseName(filePath);
    _db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(std::max(0, busyTimeoutMs)));
    if (!_db.open())
        throw DatabaseError(u"cannot open the database: "_s + _db.lastError().text(), {});
    for (const QString &pragma :
        {u"PRAGMA journal_mode=WAL"_s, u"PRAGMA synchronous=NORMAL"_s, u"PRAGMA foreign_keys=OFF"_s})
        select(pragma);
    if (schema == SchemaCheck::Create)
        createSchema();
}

// The assignment of an empty QSqlDatabase drops this object's reference before removeDatabase(),
// since Qt warns about a connection still in use when its name is removed. Leases must be gone by
// now: their statements are finalized here too, and a later lease destructor would touch freed
// memory.
Database::~Database()
{
    // Every statement goes before its connection: a statement left over keeps SQLite from
    // closing the connection.
    finalizeRawStatements();
    _statements.clear();
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
}

void Database::createSchema()
{
    // SQLite's table definitions are transactional, so a statement that fails part way leaves no
    // half-made schema; the exception then leaves the constructor as well.
    Transaction transaction(*this);
    for (const char16_t *statement : internalSchema)
        exec(QString::fromUtf16(statement));
    for (const Table &table : Schema::instance().tables()) {
        for (const QString &statement : createTableStatements(table))
            exec(statement);
    }
    transaction.commit();
}

// The reference points into a node of the unordered_map, so later insertions don't move it. It
// holds only until the entry is evicted, which a later call with new SQL text may do; run()'s
// callers therefore finish with it before issuing other SQL.
QSqlQuery &Database::prepared(const QString &sql)
{
    auto it = _statements.find(sql);
    if (it == _statements.end()) {
        // Making room first keeps the map at 256 entries or fewer. A text that then fails to
        // prepare is not stored.
        if (qsizetype(_statements.size()) >= maxCachedStatements)
            evictLeastRecentlyUsed();
        QSqlQuery query(_db);
        // Rows are read once, front to back: no cache of earlier rows is needed.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw DatabaseError(
                u"prepare failed: "_s + query.lastError().text() + u" in " + sql, query.lastError().nativeErrorCode());
        it = _statements.emplace(sql, CachedStatement {std::move(query)}).first;
    }
    it->second.lastUse = ++_useCount;
    return it->second.query;
}

// A linear scan, which is acceptable because it runs only when a new text meets a full cache. The
// smallest lastUse is the oldest, as _useCount only grows.
void Database::evictLeastRecentlyUsed()
{
    auto oldest = _statements.begin();
    for (auto it = _statements.begin(); it != _statements.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    }
    if (oldest != _statements.end())
        _statements.erase(oldest);
}

// Returns the query still active, so the caller must read what it needs and then call finish().
// Values bind by position: binds[0] goes to the first placeholder.
QSqlQuery &Database::run(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &query = prepared(sql);
    for (qsizetype i = 0; i < binds.size(); ++i)
        query.bindValue(int(i), binds.at(i));
    if (!query.exec()) {
        // Copied before finish(), which may reset the query's error. Finishing here leaves the
        // cached statement ready for its next use.
        const QSqlError error = query.lastError();
        query.finish();
        throw DatabaseError(error.text(), error.nativeErrorCode());
    }
    return query;
}

QList<Database::Row> Database::select(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &query = run(sql, binds);
    QList<Row> rows;
    const int columns = query.record().count();
    while (query.next()) {
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    // Ends the read. A cached statement left active would keep its read snapshot open and hold
    // back WAL checkpoints.
    query.finish();
    return rows;
}

// select() reads the entire result before the first row is taken, so SQL that can match many rows
// should carry its own LIMIT.
std::optional<Database::Row> Database::selectOne(const QString &sql, const QVariantList &binds)
{
    QList<Row> rows = select(sql, binds);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

QVariant Database::selectValue(const QString &sql, const QVariantList &binds)
{
    const std::optional<Row> row = selectOne(sql, binds);
    return row && !row->isEmpty() ? row->first() : QVariant();
}

Database::Result Database::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery &query = run(sql, binds);
    // Both values are taken before finish(): on an inactive query Qt answers -1 for the affected
    // rows and an invalid id.
    Result result {query.numRowsAffected(), query.lastInsertId()};
    query.finish();
    return result;
}

sqlite3 *Database::handle() const
{
    // The driver returns its handle wrapped in a QVariant holding a sqlite3*. The type name is
    // checked before the cast, because constData() is an untyped pointer to that pointer.
    const QVariant handle = _db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(u"the database driver is not SQLite"_s, {});
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Gives the caller ownership of the new statement: it must end in the cache or in a lease that
// finalizes it.
sqlite3_stmt *Database::prepareRaw(const QString &sql)
{
    sqlite3 *const db = handle();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // Persistent: the statement is meant to live for many uses.
    const int code
        = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(code));
    }
    // SQLite reports success with a null statement for text that is empty or only a comment, so
    // this needs its own check.
    if (!statement)
        throw DatabaseError(u"the SQL text holds no statement"_s, QString::number(SQLITE_MISUSE));
    return statement;
}

// A lease either borrows a cached statement, with a pointer to the entry's flag, or owns one
// outright, with a null flag. The flag pointer stays valid because unordered_map nodes don't move
// and a leased entry is not evicted.
Database::StatementLease Database::statement(const QString &sql)
{
    auto it = _rawStatements.find(sql);
    if (it != _rawStatements.end()) {
        if (it->second.leased)
            return StatementLease(prepareRaw(sql), nullptr);
        it->second.lastUse = ++_useCount;
        it->second.leased = true;
        return StatementLease(it->second.statement, &it->second.leased);
    }
    // Prepared before any eviction, so SQL that fails to prepare costs no cached entry.
    sqlite3_stmt *const prepared = prepareRaw(sql);
    if (qsizetype(_rawStatements.size()) >= maxCachedRawStatements) {
        // The least recently used one that nobody holds.
        auto oldest = _rawStatements.end();
        for (auto at = _rawStatements.begin(); at != _rawStatements.end(); ++at) {
            if (!at->second.leased && (oldest == _rawStatements.end() || at->second.lastUse < oldest->second.lastUse))
                oldest = at;
        }
        // With all 128 entries leased there is nothing to evict; the new statement stays out of
        // the cache and is finalized with its lease.
        if (oldest == _rawStatements.end())
            return StatementLease(prepared, nullptr);
        sqlite3_finalize(oldest->second.statement);
        _rawStatements.erase(oldest);
    }
    RawStatement &entry = _rawStatements[sql];
    entry.statement = prepared;
    entry.lastUse = ++_useCount;
    entry.leased = true;
    return StatementLease(prepared, &entry.leased);
}

void Database::finalizeRawStatements()
{
    for (auto &[sql, entry] : _rawStatements)
        sqlite3_finalize(entry.statement);
    _rawStatements.clear();
}

// Leaves the source with null pointers, so its destructor does nothing and the statement is given
// back once.
Database::StatementLease::StatementLease(StatementLease &&other) noexcept :
    _statement(std::exchange(other._statement, nullptr)), _leased(std::exchange(other._leased, nullptr))
{ }

Database::StatementLease::~StatementLease()
{
    if (!_statement)
        return;
    if (!_leased) {
        sqlite3_finalize(_statement);
        return;
    }
    // The reset answers the error of a failed step again; the holder has already reported it.
    sqlite3_reset(_statement);
    // sqlite3_reset() keeps bound values, so they need clearing separately. The flag falls last,
    // once the statement is ready for the next holder.
    sqlite3_clear_bindings(_statement);
    *_leased = false;
}

void Database::begin()
{
    // Counted only once the transaction is open: a BEGIN refused for a busy lock must not
    // leave later requests believing they run inside one.
    if (_depth == 0) {
        // A failure mark belongs to one outermost transaction; a new one starts without it.
        _failed = false;
        if (_writeLock) {
            // Waits up to the busy timeout for writers of this process. The code 5 is SQLITE_BUSY,
            // so isBusy() treats this timeout like one from SQLite itself.
            if (!_writeLock->try_lock_for(std::chrono::milliseconds(_busyTimeoutMs)))
                throw DatabaseError(u"another writer of this server held the database too long"_s, u"5"_s);
            _holdsWriteLock = true;
        }
        try {
            // IMMEDIATE takes SQLite's write lock now rather than at the first write, so lock
            // contention shows up here, before any work is done.
            exec(u"BEGIN IMMEDIATE"_s);
        } catch (...) {
            releaseWriteLock();
            throw;
        }
    }
    ++_depth;
}

void Database::releaseWriteLock()
{
    // FairWriteLock doesn't check who unlocks it, so this flag keeps a Database from releasing
    // another one's hold. Without a lock, or when called twice, this does nothing.
    if (_holdsWriteLock) {
        _holdsWriteLock = false;
        _writeLock->unlock();
    }
}

void Database::commit()
{
    // Lowering the depth before any SQL runs means the level is over even if that SQL throws. With
    // two levels open, the inner commit goes from 2 to 1 and returns; the outer one reaches 0 and
    // goes on. A commit with nothing open is ignored.
    if (_depth == 0 || --_depth > 0)
        return;
    // The lock goes once the transaction has ended, whichever way it ends.
    const auto release = qScopeGuard([this] { releaseWriteLock(); });
    // A nested level that rolled back took the whole transaction with it: the work of the
    // outer level is incomplete, so its commit must fail rather than report success.
    if (_failed) {
        exec(u"ROLLBACK"_s);
        throw DatabaseError(u"a nested step of the transaction failed; nothing was written"_s, {});
    }
    try {
        exec(u"COMMIT"_s);
    } catch (const DatabaseError &) {
        // A failed COMMIT can leave the transaction open; end it before reporting.
        try {
            // Fails when SQLite has already ended the transaction. That error is swallowed so the
            // caller gets the one from COMMIT.
            exec(u"ROLLBACK"_s);
        } catch (const DatabaseError &) { }
        throw;
    }
}

void Database::rollback()
{
    // At an inner level this is the only lasting effect: the earlier writes stay in the open
    // transaction until the outermost level ends it.
    _failed = true;
    if (_depth == 0 || --_depth > 0)
        return;
    const auto release = qScopeGuard([this] { releaseWriteLock(); });
    exec(u"ROLLBACK"_s);
}

// Swallows the error because an exception leaving a destructor would end the program.
Transaction::~Transaction()
{
    if (!_done) {
        try {
            _db.rollback();
        } catch (const DatabaseError &) { }
    }
}

void Transaction::commit()
{
    // Set first because the commit ends its level even when it throws, leaving nothing for the
    // destructor to roll back. Call this once per object: a second call would end a level
    // belonging to an enclosing transaction.
    _done = true;
    _db.commit();
}

} // namespace kirt::backend
