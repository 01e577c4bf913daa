#pragma once

#include "crypto.h"
#include "database.h"
#include "rate_limiter.h"
#include "server_clock.h"
#include "server_config.h"

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QThread>
#include <QThreadStorage>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kirt::backend {

class RpcRegistry;
class FunctionRegistry;
struct HttpRequest;

// Who sent a request: the anonymous key alone, or a signed-in user with a live session.
struct Caller {
    bool isUser = false;
    QString userId;
    QString sessionId;
    QString aal;
    bool isAnonymousUser = false;
    QJsonObject claims;
    QHostAddress remote;
};

struct ServerOptions {
    QString dataDir;
    QString configFile;
    bool testMode = false;
};

// Everything a handler needs: the database, settings, clock, registries and the small shared
// services (mail delivery, security events, membership lookups).
class BackendContext {
public:
    explicit BackendContext(const ServerOptions &options);
    ~BackendContext();

    // The calling thread's own connection to the data folder's database: the thread that made
    // the context uses the one opened (and schema-checked) here, every worker thread opens its
    // own on first use and closes it when the thread ends. SQLite lets the connections read
    // side by side (WAL) and serialises their writes under the busy timeout.
    Database &db();
    // SQL every connection runs when it opens (temporary tables live per connection); runs
    // on the calling thread's connection now as well.
    void addConnectionSetup(const QString &sql);
    ServerConfig &config() { return _config; }
    ServerClock &clock() { return _clock; }
    RateLimiter &limiter() { return _limiter; }
    RpcRegistry &rpcs() { return *_rpcs; }
    FunctionRegistry &functions() { return *_functions; }
    const QString &dataDir() const { return _dataDir; }
    bool testMode() const { return _testMode; }

    // The address clients reach the server at; set once the port is known.
    const QString &baseUrl() const { return _baseUrl; }
    void setBaseUrl(const QString &baseUrl) { _baseUrl = baseUrl; }

    // The anonymous client key: an HS256 token over the JWT secret with the role "anon". It is
    // derived from the secret alone, so it stays the same across restarts.
    QString anonKey() const;
    crypto::HashCost passwordHashCost() const;

    QString now() const { return _clock.nowText(); }
    QSet<QString> memberWorkspaces(const QString &userId);
    bool isMember(const QString &userId, const QString &workspaceId);
    // The admin right, with the second factor when the configuration asks for it.
    bool isAdmin(const Caller &caller);

    // Delivers a mail the way the configuration says; the stand-in writes it to the outbox
    // table and as an .eml file under "<data>/outbox/". Answers go to replyTo when given.
    void sendMail(const QString &to, const QString &subject, const QString &body, const QString &replyTo = {});
    void recordSecurityEvent(
        const QString &source, const QString &kind, const QString &userId, const QHostAddress &remote);
    // Once a minute at most per user: the day of activity and the last active time.
    void recordActivity(const QString &userId);

    // The user of the request being answered, for the access log ("" for none).
    // Kept per thread, as each worker answers its own request.
    const QString &requestUser() { return local().requestUser; }
    void setRequestUser(const QString &userId) { local().requestUser = userId; }

    // The claims of a token whose signature was already checked: verifying and parsing a token
    // on every request costs more than the rest of a small read. Expiry and the session are
    // still checked each time. Kept per thread, keyed by the token's exact text, so that the
    // workers never queue for each other's lookups.
    std::optional<QJsonObject> knownTokenClaims(const QString &token);
    void rememberTokenClaims(const QString &token, const QJsonObject &claims);

    // Work run inside the transaction of a REST delete, per table (cascades of later issues).
    using DeleteHook = std::function<void(BackendContext &, const Caller &, const QList<QJsonObject> &)>;
    void addDeleteHook(const QString &table, DeleteHook hook) { _deleteHooks.insert(table, std::move(hook)); }
    const DeleteHook *deleteHook(const QString &table) const;

    // Removes the metadata of stored objects whose path begins with the prefix now, and their
    // bytes once the surrounding transaction has committed.
    void removeStorageObjects(const QString &bucket, const QString &pathPrefix);
    // Work that must wait until the request's transaction committed (removing files).
    void afterCommit(std::function<void()> work) { local().afterCommit.append(std::move(work)); }
    void runAfterCommit();
    void dropAfterCommit() { local().afterCommit.clear(); }
    QString storageFilePath(const QString &bucket, const QString &path) const;

private:
    // What belongs to the request a thread is answering, and the thread's connection.
    struct ThreadState {
        std::unique_ptr<Database> db;
        QString requestUser;
        QList<std::function<void()>> afterCommit;
        QHash<QString, QJsonObject> tokenClaims;
        // When this thread last saw each user's activity recorded (a copy of _lastActivity's
        // entries, which only grow): a user active within the interval needs no shared lock.
        QHash<QString, qint64> activitySeen;
    };
    ThreadState &local();

    QString _dataDir;
    bool _testMode = false;
    ServerConfig _config;
    ServerClock _clock;
    RateLimiter _limiter;
    QString _databasePath;
    int _busyTimeoutMs = 5000;
    QStringList _connectionSetup;
    // Shared by the connections of all threads (Database's writeLock).
    FairWriteLock _writeLock;
    QThread *_ownerThread = nullptr;
    ThreadState _ownerState;
    // Deleted by Qt as each worker thread ends; the server ends its workers before the context.
    QThreadStorage<ThreadState *> _workerStates;
    std::unique_ptr<RpcRegistry> _rpcs;
    std::unique_ptr<FunctionRegistry> _functions;
    QString _baseUrl;
    QHash<QString, DeleteHook> _deleteHooks;
    // Shared by the worker threads, each behind its lock.
    QMutex _activityMutex;
    QHash<QString, qint64> _lastActivity;
};

} // namespace kirt::backend
