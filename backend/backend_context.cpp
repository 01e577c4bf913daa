/*
 * Holds what request handling shares: configuration, the SQLite database, mail, activity tracking
 * and stored files. The constructor prepares the data folder, opens the first connection, seeds
 * two settings tables and then lets registerAll() fill the context. Later calls reach the database
 * through db(), which picks the calling thread's state by way of local() and opens a connection on
 * first use. Connections share one write lock, while the token and activity caches belong to
 * single threads and need no locking. File removals wait in a per-thread list until
 * runAfterCommit() runs them.
 */
#include "backend_context.h"

#include "jwt.h"
#include "registrations.h"
#include "registries.h"
#include "rest_handler.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Fixed claims keep the anonymous key stable for a given secret.
constexpr qint64 anonKeyIssuedAt = 1735689600;  // 2025-01-01
constexpr qint64 anonKeyExpiresAt = 4102444800; // 2100-01-01
constexpr qint64 activityIntervalMicros = 60LL * 1000000;
// Tokens and users each thread remembers; past that it starts afresh, so that a stream of
// distinct tokens cannot pile up memory.
constexpr qsizetype maxRememberedPerThread = 512;

// A full map is emptied whole, not trimmed: with 512 users held, the next call leaves just one
// entry. A forgotten user costs only a look at the shared map in recordActivity().
void rememberActivity(QHash<QString, qint64> &seen, const QString &userId, qint64 atMicros)
{
    if (seen.size() >= maxRememberedPerThread)
        seen.clear();
    seen.insert(userId, atMicros);
}

} // namespace

BackendContext::BackendContext(const ServerOptions &options) :
    _dataDir(options.dataDir),
    _testMode(options.testMode),
    _config(ServerConfig::load(options.dataDir, options.configFile)),
    _rpcs(std::make_unique<RpcRegistry>()),
    _functions(std::make_unique<FunctionRegistry>())
{
    QDir dir(_dataDir);
    for (const QString &folder :
        {u"storage/avatars"_s, u"storage/node-files"_s, u"storage/announcements"_s, u"outbox"_s})
        dir.mkpath(folder);
    _databasePath = dir.filePath(u"kirt.sqlite"_s);
    _busyTimeoutMs = int(_config.integer(u"database.busy_timeout_ms"_s, 5000));
    // Must be set before anything calls local(), which compares against it. Otherwise the
    // constructing thread would get a worker state rather than the _ownerState whose connection is
    // opened next.
    _ownerThread = QThread::currentThread();
    _ownerState.db = std::make_unique<Database>(_databasePath, _busyTimeoutMs, Database::SchemaCheck::Create, &_writeLock);
    QFile::setPermissions(dir.filePath(u"kirt.sqlite"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A fresh folder gets the single rows the app reads before sign-in.
    Database &database = *_ownerState.db;
    // The counts make seeding repeatable: a restart finds one row in each table and inserts
    // nothing. Both inserts become permanent together at the commit.
    Transaction seed(database);
    if (database.selectValue(u"SELECT COUNT(*) FROM app_settings"_s).toLongLong() == 0)
        insertTableRow(*this, *Schema::instance().table(u"app_settings"_s), {}, {});
    if (database.selectValue(u"SELECT COUNT(*) FROM app_maintenance"_s).toLongLong() == 0)
        insertTableRow(*this, *Schema::instance().table(u"app_maintenance"_s), {}, {});
    seed.commit();

    // Comes after the database is open, because addConnectionSetup() runs its statement at once.
    registerAll(*this);
}

BackendContext::~BackendContext() = default;

BackendContext::ThreadState &BackendContext::local()
{
    if (QThread::currentThread() == _ownerThread)
        return _ownerState;
    // The thread storage owns the new state and deletes it when its thread ends, which also closes
    // that thread's connection.
    if (!_workerStates.hasLocalData())
        _workerStates.setLocalData(new ThreadState);
    return *_workerStates.localData();
}

Database &BackendContext::db()
{
    ThreadState &state = local();
    if (!state.db) {
        // The constructor has already created the schema, so worker connections skip that check.
        // They still have to replay the setup statements, which were so far run only on other
        // connections.
        state.db = std::make_unique<Database>(_databasePath, _busyTimeoutMs, Database::SchemaCheck::Skip, &_writeLock);
        for (const QString &sql : _connectionSetup)
            state.db->exec(sql);
    }
    return *state.db;
}

void BackendContext::addConnectionSetup(const QString &sql)
{
    // Registered while the server is made, before any worker runs.
    _connectionSetup.append(sql);
    // Expects the calling thread's connection to be open already. If db() had to open it here, it
    // would replay the list with the statement just appended, and this line would run it a second
    // time.
    db().exec(sql);
}

QString BackendContext::anonKey() const
{
    return jwt::sign(QJsonObject {{u"iss"_s, u"kirt-backend"_s}, {u"role"_s, u"anon"_s}, {u"iat"_s, anonKeyIssuedAt},
                         {u"exp"_s, anonKeyExpiresAt}},
        _config.jwtSecret());
}

// Only the exact text "minimal" selects the low cost; a missing or misspelt setting gives
// Interactive.
crypto::HashCost BackendContext::passwordHashCost() const
{
    return _config.text(u"auth.password_hash_cost"_s) == u"minimal" ? crypto::HashCost::Minimal
                                                                    : crypto::HashCost::Interactive;
}

QSet<QString> BackendContext::memberWorkspaces(const QString &userId)
{
    QSet<QString> ids;
    for (const Database::Row &row :
        db().select(u"SELECT workspace_id FROM workspace_members WHERE user_id = ?"_s, {userId}))
        ids.insert(row.first().toString());
    return ids;
}

bool BackendContext::isMember(const QString &userId, const QString &workspaceId)
{
    return db()
        .selectOne(u"SELECT 1 FROM workspace_members WHERE user_id = ? AND workspace_id = ?"_s, {userId, workspaceId})
        .has_value();
}

// The checks on the caller come first and spare a query. The table is read on every call that gets
// that far, so a removed admin_users row counts from the next call.
bool BackendContext::isAdmin(const Caller &caller)
{
    if (!caller.isUser || caller.isAnonymousUser)
        return false;
    if (_config.boolean(u"admin.require_aal2"_s, false) && caller.aal != u"aal2")
        return false;
    return db().selectOne(u"SELECT 1 FROM admin_users WHERE user_id = ?"_s, {caller.userId}).has_value();
}

void BackendContext::sendMail(const QString &to, const QString &subject, const QString &body, const QString &replyTo)
{
    const QString created = now();
    // The row goes in first because its id names the file: id 42 gives outbox/000042.eml.
    const Database::Result result
        = db().exec(u"INSERT INTO outbox (kind, recipient, subject, body, created_at) VALUES ('email', ?, ?, ?, ?)"_s,
            {to, subject, body, created});
    const QString from = _config.text(u"mail.from"_s, u"Kirt <no-reply@localhost>"_s);
    QSaveFile file(
        QDir(_dataDir).filePath(u"outbox/%1.eml"_s.arg(result.lastInsertId.toLongLong(), 6, 10, QLatin1Char('0'))));
    if (file.open(QIODevice::WriteOnly)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Carries its own line break, so that leaving it out adds no blank line, which would end
        // the headers early.
        const QString replyHeader = replyTo.isEmpty() ? QString() : u"Reply-To: "_s + replyTo + u"\r\n"_s;
        // One arg() call fills all places in a single pass, so text such as "%2" inside a body
        // stays as written.
        const QString eml = u"From: %1\r\nTo: %2\r\n%3Subject: %4\r\nDate: %5\r\n"
                            u"Content-Type: text/plain; charset=utf-8\r\n\r\n%6\r\n"_s.arg(
                                from, to, replyHeader, subject, created, body);
        file.write(eml.toUtf8());
        // QSaveFile writes to a temporary file; only commit() puts it under its final name.
        file.commit();
    }
}

void BackendContext::recordSecurityEvent(
    const QString &source, const QString &kind, const QString &userId, const QHostAddress &remote)
{
    db().exec(u"INSERT INTO security_events (at, source, kind, user_id, ip) VALUES (?, ?, ?, ?, ?)"_s,
        {now(), source, kind, userId.isEmpty() ? QVariant() : QVariant(userId), remote.toString()});
}

// Writes at most once per interval for a user across threads. The thread's own map answers repeats
// without locking; the shared map decides the rest.
void BackendContext::recordActivity(const QString &userId)
{
    const qint64 nowMicros = _clock.nowMicros();
    QHash<QString, qint64> &seen = local().activitySeen;
    {
        const auto known = seen.constFind(userId);
        if (known != seen.constEnd() && nowMicros - *known < activityIntervalMicros)
            return;
    }
    {
        // Check and insert happen under one lock, so of two threads seeing the same user at once
        // only one goes on to write. The lock is released before the database work.
        const QMutexLocker locker(&_activityMutex);
        const auto it = _lastActivity.constFind(userId);
        if (it != _lastActivity.constEnd() && nowMicros - *it < activityIntervalMicros) {
            // Keeps the time of the shared entry, not the current one. If another thread wrote at
            // 0 s and this one looks at 50 s, the next write is due at 60 s; storing 50 s would
            // hold this thread back until 110 s.
            rememberActivity(seen, userId, *it);
            return;
        }
        _lastActivity.insert(userId, nowMicros);
    }
    rememberActivity(seen, userId, nowMicros);
    const QString stamp = now();
    // Day and last_active_at come from one stamp, so they agree even around midnight.
    db().exec(u"INSERT OR IGNORE INTO user_activity (user_id, day) VALUES (?, ?)"_s, {userId, stamp.left(10)});
    db().exec(u"UPDATE users SET last_active_at = ? WHERE id = ?"_s, {stamp, userId});
}

// A miss means only that this thread does not hold the token; another may, or the map was emptied.
// A hit is returned as a copy, which outlasts a later clear().
std::optional<QJsonObject> BackendContext::knownTokenClaims(const QString &token)
{
    const QHash<QString, QJsonObject> &known = local().tokenClaims;
    const auto it = known.constFind(token);
    if (it == known.constEnd())
        return std::nullopt;
    return *it;
}

void BackendContext::rememberTokenClaims(const QString &token, const QJsonObject &claims)
{
    QHash<QString, QJsonObject> &known = local().tokenClaims;
    if (known.size() >= maxRememberedPerThread)
        known.clear();
    known.insert(token, claims);
}

// Gives nullptr for a table without a hook. The pointer leads into _deleteHooks, so it must not be
// kept across changes to that map.
const BackendContext::DeleteHook *BackendContext::deleteHook(const QString &table) const
{
    const auto it = _deleteHooks.constFind(table);
    return it == _deleteHooks.constEnd() ? nullptr : &*it;
}

QString BackendContext::storageFilePath(const QString &bucket, const QString &path) const
{
    // Object paths are keys, never file-system paths: the file is named by their hash.
    return QDir(_dataDir).filePath(u"storage/"_s + bucket + u'/' + crypto::sha256Hex(path.toUtf8()));
}

void BackendContext::removeStorageObjects(const QString &bucket, const QString &pathPrefix)
{
    // Comparing with substr() takes the prefix literally, where LIKE would treat % and _ as
    // wildcards. "a_1/" matches "a_1/x" but not "ab1/x".
    const QList<Database::Row> rows
        = db().select(u"SELECT path FROM storage_objects WHERE bucket = ? AND substr(path, 1, length(?)) = ?"_s,
            {bucket, pathPrefix, pathPrefix});
    QStringList files;
    for (const Database::Row &row : rows) {
        files.append(storageFilePath(bucket, row.first().toString()));
        db().exec(u"DELETE FROM storage_objects WHERE bucket = ? AND path = ?"_s, {bucket, row.first().toString()});
    }
    // Files cannot be rolled back, so they go only after the rows' deletion is committed. The list
    // is captured by value because the work outlives this call.
    afterCommit([files] {
        for (const QString &file : files)
            QFile::remove(file);
    });
}

void BackendContext::runAfterCommit()
{
    // Emptying the list before running it lets an item queue further work without disturbing the
    // loop; that work waits for the next call.
    const QList<std::function<void()>> work = std::exchange(local().afterCommit, {});
    for (const auto &item : work)
        item();
}

} // namespace kirt::backend
