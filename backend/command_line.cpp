/*
 * Turns the argument list into one run of the backend and its exit code. runCommandLine parses the
 * options, initialises the crypto library and then either serves or builds a BackendContext for a
 * single command. Serving claims the data folder, sets up TLS where needed, starts listening and
 * stays in the event loop until a signal arrives. The signal handlers and the loop share one
 * socket pair: a handler writes a byte, and a notifier in the loop reads it and quits. Failures go
 * through one helper that prints to stderr and gives exit code 1.
 */
#include "command_line.h"

#include "account_rpcs.h"
#include "accounts.h"
#include "backend_context.h"
#include "backend_server.h"
#include "crypto.h"
#include "test_hooks.h"
#include "workspace_rpcs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Global because a signal handler gets no argument of its own. Handlers write to end 0 and the
// event loop reads end 1. Both stay -1 until quitOnSignals succeeds, and the handlers are
// installed only after that.
int signalPipe[2] = {-1, -1};

// How long a stop may wait for the request in progress before the process ends anyway.
constexpr unsigned shutdownGraceSeconds = 2;

void onGraceOver(int)
{
    // The request in progress did not finish: end as a plain SIGTERM would. SQLite's journal
    // rolls back whatever it left uncommitted.
    std::signal(SIGTERM, SIG_DFL);
    // The default action has to be back before this line. Otherwise the raise would enter onSignal
    // again and merely set another alarm.
    std::raise(SIGTERM);
}

// Runs in signal context, where Qt calls, allocation and locks are off limits. So it only writes a
// byte, sets a handler and arms the alarm, and leaves the quitting to the notifier.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    // The event loop sees the byte only between requests; one that runs long (a lock held
    // elsewhere, a large cascade) must not keep the server from stopping.
    std::signal(SIGALRM, onGraceOver);
    ::alarm(shutdownGraceSeconds);
}

// SIGTERM and SIGINT end the event loop, so the database closes cleanly.
void quitOnSignals(QObject *owner)
{
    // On failure the default signal actions stay in place, so SIGTERM still ends the process, just
    // without leaving the event loop first.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, owner);
    // A signal that comes before exec() is not lost: its byte waits in the socket, and the
    // notifier fires once the loop runs.
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

// Returns the exit code so that callers can write "return fail(...)". Using stderr keeps stdout
// for results such as the key or the listening line.
int fail(const QString &message)
{
    std::fprintf(stderr, "kirt-backend: %s\n", qPrintable(message));
    return 1;
}

// A running server marks its data folder, so that no second writer works on it behind its
// back. The mark names the process and goes stale when that process is gone.
std::unique_ptr<QLockFile> claimDataFolder(const QString &dataDir)
{
    // The folder must exist before a lock file can be created in it.
    QDir().mkpath(dataDir);
    auto lock = std::make_unique<QLockFile>(QDir(dataDir).filePath(u"server.lock"_s));
    // Zero turns off staleness by age, which Qt otherwise applies after 30 seconds. A server that
    // has run for days keeps its claim, while a lock whose process is gone can still be taken
    // over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    // The caller holds the claim for as long as it keeps this object; destroying it unlocks the
    // folder.
    return lock;
}

const QString folderInUse = u"the data folder is in use by a running kirt-backend; stop it first, or load the "
                            u"fixture through the server's test mode (POST /_test/fixture)"_s;

int serve(const QCommandLineParser &parser, const ServerOptions &options)
{
    bool ok = false;
    const uint port = parser.value(u"port"_s).toUInt(&ok);
    // The range test must come before the cast to quint16 below, which would turn 70000 into 4464.
    // Text such as "-1" or "abc" already fails in toUInt.
    if (!ok || port > 65535)
        return fail(u"--port needs a number from 0 to 65535"_s);
    // Takes literal addresses only and looks up no names, so "localhost" comes out null and is
    // refused.
    const QHostAddress address(parser.value(u"host"_s));
    if (address.isNull())
        return fail(u"--host needs an IP address"_s);
    // Declared before the server, so it is destroyed after it: the folder stays claimed until the
    // server object is gone.
    const std::unique_ptr<QLockFile> folderLock = claimDataFolder(options.dataDir);
    if (!folderLock)
        return fail(u"another kirt-backend already serves this data folder"_s);
    BackendServer server(options);
    server.setAccessLog(!parser.isSet(u"quiet"_s));
    if (!address.isLoopback()) {
        // Anywhere but loopback the server speaks TLS only.
        const ServerConfig &config = server.context().config();
        QFile certFile(config.text(u"tls.certificate"_s));
        QFile keyFile(config.text(u"tls.key"_s));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(u"serving beyond loopback needs tls.certificate and tls.key in the configuration"_s);
        const QSslCertificate certificate(&certFile, QSsl::Pem);
        // Read into memory once because the text may be parsed twice, and a second read from the
        // file would start at its end.
        const QByteArray keyText = keyFile.readAll();
        // RSA or elliptic-curve keys, whichever the file holds.
        QSslKey key(keyText, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyText, QSsl::Ec, QSsl::Pem);
        if (certificate.isNull() || key.isNull())
            return fail(u"the TLS certificate or key does not read"_s);
        server.sslSetup(certificate, key);
    }
    // Port 0 asks for a free port, so the result is the port really bound, and 0 can only mean
    // failure. TLS is set up before this call, so that no connection comes in ahead of it.
    const quint16 bound = server.start(address, quint16(port));
    if (bound == 0)
        return fail(u"cannot listen on %1:%2"_s.arg(address.toString()).arg(port));
    // Test fixtures read the client key here instead of starting the program a second time.
    if (options.testMode)
        std::printf("kirt-backend anon key %s\n", qPrintable(server.context().anonKey()));
    std::printf("kirt-backend listening on %s\n", qPrintable(server.context().baseUrl()));
    // Stdout is block-buffered when it goes to a pipe, and exec() below does not return while
    // serving. Without the flush, a program waiting for the listening line would not see it.
    std::fflush(stdout);
    quitOnSignals(&server);
    // Guests go seven days after they came: checked now and then every hour.
    deleteExpiredGuests(server.context());
    QTimer guestCleanup;
    QObject::connect(&guestCleanup, &QTimer::timeout, &server, [&server] { deleteExpiredGuests(server.context()); });
    guestCleanup.start(std::chrono::hours(1));
    return QCoreApplication::exec();
}

int createAdmin(const QCommandLineParser &parser, BackendContext &ctx)
{
    const QString email = parser.value(u"email"_s).trimmed().toLower();
    if (email.isEmpty())
        return fail(u"create-admin needs --email"_s);
    QString password;
    bool printed = false;
    if (parser.isSet(u"password-file"_s)) {
        QFile file(parser.value(u"password-file"_s));
        if (!file.open(QIODevice::ReadOnly))
            return fail(u"cannot read the password file"_s);
        // Trimming drops the newline that editors put at the end of a file, along with any other
        // outer whitespace.
        password = QString::fromUtf8(file.readAll()).trimmed();
    } else {
        password = crypto::randomToken(18);
        printed = true;
    }
    // Applies to generated passwords too: theirs have 24 characters, so a configured minimum above
    // 24 refuses them.
    if (password.size() < ctx.config().integer(u"auth.min_password_length"_s, 8))
        return fail(u"the password is too short"_s);
    // The lookup, the new user, the admin grant and the workspace share this transaction. It is
    // committed only after the last of them, and success is printed only after the commit.
    Transaction transaction(ctx.db());
    QString id;
    if (const std::optional<UserRecord> existing = findUserByEmail(ctx, email)) {
        id = existing->id;
    } else {
        NewUser user;
        user.email = email;
        user.password = password;
        user.confirmed = true;
        id = createUser(ctx, user);
    }
    grantAdmin(ctx, id, {});
    ensurePersonalWorkspace(ctx, id);
    transaction.commit();
    std::printf("admin %s (%s)\n", qPrintable(email), qPrintable(id));
    if (printed)
        std::printf("password: %s\n", qPrintable(password));
    return 0;
}

int loadFixtureFile(const QCommandLineParser &parser, BackendContext &ctx)
{
    // Argument 0 is the command itself, so the file is argument 1 and two are needed.
    if (parser.positionalArguments().size() < 2)
        return fail(u"load-fixture needs a file"_s);
    QFile file(parser.positionalArguments().at(1));
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"cannot read the fixture"_s);
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Covers broken JSON as well: fromJson then gives a null document, which is no object either.
    if (!document.isObject())
        return fail(u"the fixture is not a JSON object"_s);
    try {
        const QJsonObject users = loadFixture(ctx, document.object());
        std::printf("%s\n", QJsonDocument(users).toJson(QJsonDocument::Compact).constData());
    } catch (const HttpError &error) {
        return fail(QString::fromUtf8(error.response().body));
    }
    return 0;
}

} // namespace

int runCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Kirt's local backend"_s);
    parser.addHelpOption();
    parser.addOptions({
        {u"port"_s, u"Port to listen on (0 picks a free one)."_s, u"port"_s, u"54321"_s},
        {u"host"_s, u"Address to listen on."_s, u"address"_s, u"127.0.0.1"_s},
        {u"data"_s, u"The data folder."_s, u"folder"_s},
        {u"config"_s, u"A JSON configuration file."_s, u"file"_s},
        {u"test-mode"_s, u"Enable the test hooks (loopback callers only)."_s},
        {u"quiet"_s, u"No access log."_s},
        {u"email"_s, u"The admin's e-mail address (create-admin)."_s, u"address"_s},
        {u"password-file"_s, u"A file holding the admin's password (create-admin)."_s, u"file"_s},
    });
    parser.addPositionalArgument(u"command"_s, u"print-anon-key, create-admin or load-fixture; none to serve."_s);
    // Prints and exits by itself for --help or an unknown option, so asking for help works without
    // --data.
    parser.process(arguments);

    if (!parser.isSet(u"data"_s))
        return fail(u"--data is required"_s);
    ServerOptions options;
    options.dataDir = parser.value(u"data"_s);
    options.configFile = parser.value(u"config"_s);
    options.testMode = parser.isSet(u"test-mode"_s);
    const QString command = parser.positionalArguments().value(0);
    try {
        crypto::initialize();
        // Leaves before the claim below because serve takes the lock itself, and a second claim on
        // the same folder would fail.
        if (command.isEmpty() || command == u"serve")
            return serve(parser, options);
        // A fixture written beside a running server would race its transactions.
        std::unique_ptr<QLockFile> folderLock;
        // Only this command claims the folder here; print-anon-key and create-admin can run beside
        // a server. The lock is declared before ctx and so outlives it.
        if (command == u"load-fixture") {
            folderLock = claimDataFolder(options.dataDir);
            if (!folderLock)
                return fail(folderInUse);
        }
        BackendContext ctx(options);
        if (command == u"print-anon-key") {
            std::printf("%s\n", qPrintable(ctx.anonKey()));
            return 0;
        }
        if (command == u"create-admin")
            return createAdmin(parser, ctx);
        if (command == u"load-fixture")
            return loadFixtureFile(parser, ctx);
        return fail(u"unknown command "_s + command);
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
}

} // namespace kirt::backend
