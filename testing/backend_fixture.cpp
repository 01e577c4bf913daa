/*
 * Runs the backend as a child process and turns its asynchronous HTTP traffic into blocking calls
 * for tests. start() writes the configuration, launch() reads the child's standard output until it
 * announces its address, and start() then polls the health endpoint. The port and anonymous key
 * learned there feed baseUrl() and send(), so requests make sense only after a successful start().
 * The HTTP helpers and test hooks all end in send(), which reports trouble as status 0 instead of
 * failing the test. Several of the hooks add a non-fatal test failure themselves, so the calling
 * test continues after one.
 */
#include "testing/backend_fixture.h"

#include "testing/child_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt::testing {

namespace {

// Applies to each wait separately (process start, address line, key program, health poll), so one
// start() can take longer than this in total.
constexpr int startTimeoutMs = 30000;
constexpr int requestTimeoutMs = 30000;

// Whatever is not an array is written as an object, so a null or scalar value goes out as {}.
QByteArray compactJson(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

// The first match wins. An absent header and an empty one both give an empty array.
QByteArray BackendReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonValue BackendReply::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    // Scalars (RPC answers such as "id" or true) arrive bare.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]");
    // A body of true becomes [true] and yields true; an empty body becomes [], which has no first
    // element and yields null.
    return wrapped.isArray() && !wrapped.array().isEmpty() ? wrapped.array().first() : QJsonValue();
}

LocalBackend::LocalBackend(const QJsonObject &config) : _network(std::make_unique<QNetworkAccessManager>())
{
    _config = QJsonObject {{u"auth.password_hash_cost"_s, u"minimal"_s}, {u"rate.rest_per_second"_s, 0},
        {u"auth.requests_per_ip_per_5min"_s, 0}};
    // The caller's settings go over the defaults one key at a time. A null removes the key, so it
    // is not written to the file at all.
    for (auto it = config.begin(); it != config.end(); ++it) {
        if (it.value().isNull())
            _config.remove(it.key());
        else
            _config.insert(it.key(), it.value());
    }
    // Redirects come back to the test as they were sent, with their 3xx status and Location
    // header.
    _network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// The process has to be gone before the members are destroyed; _root is declared first and so
// removed last, after nothing writes into it.
LocalBackend::~LocalBackend()
{
    stop();
}

QString LocalBackend::baseUrl() const
{
    return u"http://127.0.0.1:%1"_s.arg(_port);
}

QString LocalBackend::dataDir() const
{
    return _root.filePath(u"data"_s);
}

QString LocalBackend::configFile() const
{
    return _root.filePath(u"config.json"_s);
}

bool LocalBackend::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

qint64 LocalBackend::processId() const
{
    return isRunning() ? _process->processId() : 0;
}

bool LocalBackend::start()
{
    // A running server counts as started; its health is not checked again here.
    if (isRunning())
        return true;
    if (!_root.isValid()) {
        ADD_FAILURE() << "no temporary folder for the backend";
        return false;
    }
    QFile config(configFile());
    if (!config.open(QIODevice::WriteOnly) || config.write(QJsonDocument(_config).toJson()) < 0) {
        ADD_FAILURE() << "cannot write the backend configuration";
        return false;
    }
    // Closing flushes the file, so the child launched next reads the whole configuration.
    config.close();
    // A port freed a moment ago may still be held by the previous process's sockets.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (launch())
            break;
        // Port 0 means no server has ever announced a port, so a busy port cannot be the reason
        // and retrying is pointless. With a known port, up to 20 launches are tried, 100 ms apart.
        if (_port == 0) {
            ADD_FAILURE() << "kirt-backend did not start";
            return false;
        }
        QThread::msleep(100);
    }
    if (!isRunning()) {
        ADD_FAILURE() << "kirt-backend did not start on port " << _port;
        return false;
    }
    // launch() stops reading at the address line, so a key not printed before it is still missing
    // here. The program is then asked for it with the same data folder and configuration. The key
    // is kept for later starts.
    if (_anonKey.isEmpty()) {
        QProcess print;
        print.start(QStringLiteral(KIRT_BACKEND_EXECUTABLE),
            {u"print-anon-key"_s, u"--data"_s, dataDir(), u"--config"_s, configFile()});
        if (!print.waitForFinished(startTimeoutMs) || print.exitCode() != 0) {
            ADD_FAILURE() << "kirt-backend print-anon-key failed";
            return false;
        }
        _anonKey = QString::fromLatin1(print.readAllStandardOutput().trimmed());
    }
    // Answering, not only listening.
    QElapsedTimer timer;
    timer.start();
    // The time is checked only between requests, and a single hanging request may take 30 s
    // itself, so this wait can reach about 60 s.
    while (timer.elapsed() < startTimeoutMs) {
        if (get(u"/_test/health"_s).status == 200)
            return true;
        QThread::msleep(20);
    }
    ADD_FAILURE() << "kirt-backend does not answer";
    return false;
}

QString LocalBackend::logFile() const
{
    return dataDir() + u"/server.log"_s;
}

// Starts one process and returns true once it has announced a port. False means it could not be
// started, ended early or stayed silent too long; start() decides whether to try again.
bool LocalBackend::launch()
{
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::SeparateChannels);
    _process->setReadChannel(QProcess::StandardOutput);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A sanitized server recycles freed memory sooner: the default quarantine of 256 MiB keeps
    // the allocator mapping fresh pages on every request, which dominates its time.
    const QString asan = environment.value(u"ASAN_OPTIONS"_s);
    // Options already set are kept in front: detect_leaks=0 becomes
    // detect_leaks=0:quarantine_size_mb=16.
    environment.insert(u"ASAN_OPTIONS"_s, (asan.isEmpty() ? QString() : asan + u':') + u"quarantine_size_mb=16"_s);
    _process->setProcessEnvironment(environment);
    // The server's log stays quiet unless KIRT_BACKEND_LOG asks for it on the test's stderr.
    const bool log = qEnvironmentVariableIsSet("KIRT_BACKEND_LOG");
    // The folder must exist before the process starts, because the log file is opened inside it.
    // Appending keeps the log of earlier runs across a restart. captureLog takes precedence over
    // KIRT_BACKEND_LOG.
    if (captureLog && QDir().mkpath(dataDir()))
        _process->setStandardErrorFile(logFile(), QIODevice::Append);
    else if (log)
        _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        _process->setStandardErrorFile(QProcess::nullDevice());
    // On the first launch _port is 0, which leaves the choice to the server; later launches pass
    // the port it announced.
    QStringList arguments {
        u"--port"_s, QString::number(_port), u"--data"_s, dataDir(), u"--config"_s, configFile(), u"--test-mode"_s};
    if (!log && !captureLog)
        arguments.append(u"--quiet"_s);
    endWithTestProgram(*_process);
    _process->start(QStringLiteral(KIRT_BACKEND_EXECUTABLE), arguments);
    if (!_process->waitForStarted(startTimeoutMs))
        return false;
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (timer.elapsed() < startTimeoutMs && _process->state() == QProcess::Running) {
        // Several lines may arrive at once, so waiting happens only when no complete line is
        // buffered. The short wait also lets the loop notice that the process has ended.
        if (!_process->canReadLine())
            _process->waitForReadyRead(200);
        if (!_process->canReadLine())
            continue;
        const QByteArray line = _process->readLine().trimmed();
        const QByteArray keyMarker = "kirt-backend anon key ";
        if (line.startsWith(keyMarker))
            _anonKey = QString::fromLatin1(line.mid(keyMarker.size()));
        const QByteArray marker = "listening on ";
        const qsizetype at = line.indexOf(marker);
        if (at >= 0) {
            const QUrl url(QString::fromLatin1(line.mid(at + marker.size())));
            _port = quint16(url.port());
            return _port != 0;
        }
    }
    _process->waitForFinished(1000);
    return false;
}

// _port, _anonKey and _root are left alone, which is what lets a later start() return at the same
// address with the same data.
void LocalBackend::stop()
{
    if (!_process)
        return;
    if (_process->state() != QProcess::NotRunning) {
        _process->terminate();
        if (!_process->waitForFinished(10000)) {
            _process->kill();
            _process->waitForFinished(5000);
        }
    }
    _process.reset();
    // Connections to the stopped server must not be reused after a restart.
    _network->clearConnectionCache();
}

bool LocalBackend::restart()
{
    stop();
    return start();
}

BackendReply LocalBackend::send(const Request &request)
{
    // Strict parsing takes a correctly encoded path as it stands. A path with, say, a raw space is
    // invalid that way, and the tolerant parse below encodes it.
    QNetworkRequest networkRequest(QUrl(baseUrl() + request.path, QUrl::StrictMode));
    if (!networkRequest.url().isValid())
        networkRequest.setUrl(QUrl(baseUrl() + request.path));
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (request.sendApiKey && !_anonKey.isEmpty())
        networkRequest.setRawHeader("apikey", _anonKey.toLatin1());
    // Turning sendApiKey off drops only the apikey header; an empty bearer still falls back to the
    // anonymous key here.
    const QString bearer = request.bearer.isEmpty() ? _anonKey : request.bearer;
    if (!bearer.isEmpty())
        networkRequest.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
    // Set last, so a caller's header replaces one of the same name from above, including
    // Authorization.
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QNetworkReply *reply = _network->sendCustomRequest(networkRequest, request.method, request.body);
    // The nested loop also runs the thread's other pending events, so the test's own timers and
    // slots may fire during a request.
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(requestTimeoutMs);
    // A reply that has already finished sends no further signal, and the loop would then sit until
    // the timeout.
    if (!reply->isFinished())
        loop.exec();
    BackendReply result;
    if (reply->isFinished()) {
        // Without an HTTP answer the attribute is unset and converts to 0. Error answers such as
        // 404 keep their status and body.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        for (const auto &pair : reply->rawHeaderPairs())
            result.headers.append(pair);
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

BackendReply LocalBackend::get(
    const QString &path, const QString &bearer, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return send(Request {"GET", path, {}, headers, bearer});
}

BackendReply LocalBackend::post(const QString &path, const QJsonValue &body, const QString &bearer,
    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    auto all = headers;
    // Placed first so that a Content-Type given by the caller is set later in send() and wins.
    all.prepend({"Content-Type", "application/json"});
    return send(Request {"POST", path, compactJson(body), all, bearer});
}

BackendReply LocalBackend::patch(const QString &path, const QJsonValue &body, const QString &bearer,
    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    auto all = headers;
    all.prepend({"Content-Type", "application/json"});
    return send(Request {"PATCH", path, compactJson(body), all, bearer});
}

BackendReply LocalBackend::del(
    const QString &path, const QString &bearer, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return send(Request {"DELETE", path, {}, headers, bearer});
}

BackendReply LocalBackend::rpc(const QString &name, const QJsonObject &args, const QString &bearer)
{
    return post(u"/rest/v1/rpc/"_s + name, args, bearer);
}

BackendUser LocalBackend::createUser(const QString &email, const QJsonObject &extra)
{
    BackendUser user;
    user.email = email.isEmpty() ? u"user%1-%2@example.com"_s.arg(++_userCount).arg(_port) : email;
    user.password = extra.value(u"password"_s).toString(u"correct horse battery"_s);
    QJsonObject spec = extra;
    // Inserted after copying extra, so the server gets exactly the email and password returned to
    // the test; other keys pass through unchanged.
    spec.insert(u"email"_s, user.email);
    spec.insert(u"password"_s, user.password);
    const BackendReply reply = post(u"/_test/users"_s, spec);
    if (reply.status != 200) {
        ADD_FAILURE() << "creating a test user failed: " << reply.status << " " << reply.body.constData();
        // This user has an email and password but no tokens, and requests made with its empty
        // access token go out under the anonymous key.
        return user;
    }
    user.session = reply.object().value(u"session"_s).toObject();
    user.id = reply.object().value(u"user"_s).toObject().value(u"id"_s).toString();
    user.accessToken = user.session.value(u"access_token"_s).toString();
    user.refreshToken = user.session.value(u"refresh_token"_s).toString();
    return user;
}

QString LocalBackend::personalWorkspace(const BackendUser &user)
{
    const BackendReply reply = rpc(u"ensure_personal_workspace"_s, {}, user.accessToken);
    // The answer is a bare JSON string, which json() unwraps. Anything else records a failure and
    // returns an empty string.
    if (reply.status != 200 || !reply.json().isString())
        ADD_FAILURE() << "no personal workspace: " << reply.status << " " << reply.body.constData();
    return reply.json().toString();
}

QJsonObject LocalBackend::loadFixture(const QJsonObject &fixture)
{
    const BackendReply reply = post(u"/_test/fixture"_s, fixture);
    if (reply.status != 200)
        ADD_FAILURE() << "loading a fixture failed: " << reply.status << " " << reply.body.constData();
    return reply.object().value(u"users"_s).toObject();
}

// A failed request is not recorded as a test failure and, without a JSON array in the answer,
// looks like an empty outbox.
QJsonArray LocalBackend::outbox()
{
    return get(u"/_test/outbox"_s).array();
}

// The fixture keeps no copy of the offset, and start() does not send it again.
void LocalBackend::setClockOffset(qint64 seconds)
{
    const BackendReply reply = post(u"/_test/clock"_s, QJsonObject {{u"offset_seconds"_s, seconds}});
    if (reply.status != 200)
        ADD_FAILURE() << "moving the server clock failed: " << reply.status;
}

void LocalBackend::failRequestsContaining(const QStringList &texts)
{
    const BackendReply reply
        = post(u"/_test/fail_requests"_s, QJsonObject {{u"containing"_s, QJsonArray::fromStringList(texts)}});
    if (reply.status != 200)
        ADD_FAILURE() << "setting the failing requests failed: " << reply.status;
}

// A line "VmRSS:   12345 kB" gives 12345. The result is -1 for pid 0, which processId() returns
// for a stopped server, and for a process without such a line.
qint64 residentKib(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace kirt::testing
