// The start and the memory of the real program of this build, each beside the floor of a bare
// Qt Quick window started the same way on the same display: the first frame and the resident
// memory then of the bare window, of a signed-out start and of a signed-in start with ten
// thousand nodes (the daily plan, the default start section, shown first); the frame that first
// shows the loaded plan; the peak resident memory until the board is opened; the time from the
// click that opens the board to the frame that draws its tiles; and the resident memory over
// fifty edits and completions on the shown board; and the close right after an edit.
//
// Every program of a benchmark, the bare window too, keeps its caches in a folder of the run that
// starts empty: the graphics driver's and Qt's compiled shaders make the first start of a
// program slower than every later one. Each benchmark therefore starts its program once with
// those caches empty, unmeasured, and prints that cold start beside the bare window's. The
// driver does not keep every shader of a start that ends soon after compiling it, so a second
// unmeasured start fills the cache; the measured starts are the everyday ones that follow.
//
// Every run starts programs on the display of its environment; run it on an X server of its own:
//     testing/own_display.sh build/release/app/startup_bench [--benchmark_repetitions=5]
// Each benchmark's time is the first frame after the process started (or the board's draw);
// the figures are its counters, "*_over_floor" beside the bare window's median.
// KIRT_STARTUP_BENCH_WRAPPER starts the app through another program for a profile, e.g.
// "perf record -e cpu-clock -g -o /tmp/kirt.perf" or "heaptrack -o /tmp/kirt.heap".

#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "testing/backend_fixture.h"
#include "testing/board_rows.h"
#include "testing/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr int boardSize = 10000;
constexpr int boardOperations = 50;

struct FirstFrame {
    double ms = 0;
    double residentMb = 0;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.size() % 2 ? values[values.size() / 2]
                             : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

// The bare window's figures of this run, for the distance of the app's figures from them.
QList<double> floorFrames;
QList<double> floorResident;

// The bare window's first start with empty caches, for the cold starts of the others.
std::optional<double> coldFloorFrame;

void reportOverFloor(benchmark::State &bench, const char *name, double value, const QList<double> &floor)
{
    if (!floor.isEmpty())
        bench.counters[name] = value - median(floor);
}

// A kernel figure of a running process in MiB: "VmRSS" (resident now) or "VmHWM" (its peak).
double processMb(qint64 pid, const QByteArray &field)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// One start of a program, its first-frame line read from its standard error.
class Launch {
public:
    Launch(const QString &program, const QProcessEnvironment &env, const QString &reportPath = {})
        : _reportPath(reportPath)
    {
        _process.setProcessEnvironment(env);
        _process.setStandardOutputFile(QProcess::nullDevice());
        if (!reportPath.isEmpty())
            QFile::remove(reportPath);
        QStringList command = qEnvironmentVariable("KIRT_STARTUP_BENCH_WRAPPER").split(u' ', Qt::SkipEmptyParts);
        if (program != QStringLiteral(KIRT_APP_EXECUTABLE))
            command.clear();
        command << program;
        _process.start(command.takeFirst(), command);
        _process.waitForStarted(30000);
    }
    ~Launch()
    {
        if (_process.state() != QProcess::NotRunning) {
            send(u"quit"_s);
            if (!_process.waitForFinished(20000)) {
                _process.kill();
                _process.waitForFinished(10000);
            }
        }
    }

    qint64 pid() const { return _process.processId(); }
    bool running() const { return _process.state() == QProcess::Running; }
    void send(const QString &command)
    {
        _process.write(command.toUtf8() + '\n');
        _process.waitForBytesWritten(5000);
    }

    // Waits until the condition holds; false when the program ended or the limit passed.
    bool waitFor(const std::function<bool()> &condition, int limitMs = 120000)
    {
        QDeadlineTimer limit(limitMs);
        while (!limit.hasExpired()) {
            readErrors();
            if (condition())
                return true;
            if (_process.state() == QProcess::NotRunning)
                return false;
            _process.waitForReadyRead(20);
            QCoreApplication::processEvents();
        }
        return false;
    }
    // Lets the program run for a while, reading its output.
    void idle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        waitFor([&] { return timer.elapsed() >= ms; }, ms + 1000);
    }

    std::optional<FirstFrame> firstFrame()
    {
        waitFor([this] { return _first.has_value(); });
        return _first;
    }
    QJsonObject report() const
    {
        QFile file(_reportPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    bool visible(const QString &name) const
    {
        return report().value(u"visible"_s).toArray().contains(name);
    }
    // A frame timed by the program ("frame <label> <objectName>").
    QJsonObject frame(const QString &label)
    {
        QJsonObject found;
        waitFor([&] {
            found = report().value(u"frames"_s).toObject().value(label).toObject();
            return !found.isEmpty();
        });
        return found;
    }
    QString errors() const { return QString::fromUtf8(_errors); }

private:
    void readErrors()
    {
        _errors += _process.readAllStandardError();
        if (_first)
            return;
        static const QRegularExpression line(u"first frame after (-?\\d+) ms, resident (-?\\d+) MB"_s);
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(_errors));
        if (match.hasMatch())
            _first = FirstFrame {match.captured(1).toDouble(), match.captured(2).toDouble()};
    }

    QProcess _process;
    QString _reportPath;
    QByteArray _errors;
    std::optional<FirstFrame> _first;
};

// The cache folder of one program in this run, shared by its starts.
class Caches {
public:
    QString path() const { return _dir.path(); }

    // True once: the caller is to make the program's cold start.
    bool takeColdStart() { return std::exchange(_cold, false); }

private:
    QTemporaryDir _dir;
    bool _cold = true;
};

// The unmeasured starts of a program before its measured ones: the cold start, whose first frame
// is given back, and one more that fills what the cold start's driver left out. `start` makes
// one start and gives its first frame.
std::optional<FirstFrame> startBeforeMeasuring(const std::function<std::optional<FirstFrame>()> &start)
{
    const std::optional<FirstFrame> cold = start();
    start();
    return cold;
}

QProcessEnvironment withCaches(QProcessEnvironment env, const Caches &caches)
{
    env.insert(u"XDG_CACHE_HOME"_s, caches.path());
    return env;
}

void printColdStart(const char *program, double firstFrameMs)
{
    QString line = u"cold start of %1: first frame after %2 ms"_s.arg(QString::fromLatin1(program)).arg(firstFrameMs, 0, 'f', 0);
    if (coldFloorFrame)
        line += u" (%1 ms over the bare window's)"_s.arg(firstFrameMs - *coldFloorFrame, 0, 'f', 0);
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

// A home folder of the program: its data, settings, cache and runtime folders.
class Home {
public:
    Home()
    {
        for (const char *folder : {"data", "config", "cache", "runtime"})
            QDir(_dir.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path(u"runtime"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString path(const QString &name) const { return QDir(_dir.path()).filePath(name); }

    QProcessEnvironment environment(const testing::LocalBackend &backend, const QString &startupReport) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, path(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, path(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, path(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, path(u"runtime"_s));
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/kirt-no-session-bus"_s);
        env.insert(u"KIRT_BACKEND_URL"_s, backend.baseUrl());
        env.insert(u"KIRT_BACKEND_ANON_KEY"_s, backend.anonKey());
        env.insert(u"KIRT_STARTUP_REPORT"_s, startupReport);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"TZ"_s);
        return env;
    }

private:
    QTemporaryDir _dir;
};

// The local backend of the run, and a home whose stored session belongs to a user owning a
// generated board of ten thousand nodes, as the app keeps a session between starts.
struct SignedInWorld {
    testing::LocalBackend backend;
    Home home;
    bool ready = false;

    SignedInWorld()
    {
        if (!backend.start())
            return;
        const testing::BackendUser user = backend.createUser();
        {
            SecretStore secrets(u"Kirt"_s, home.path(u"data/Kirt/secrets"_s), SecretStore::Mode::FileOnly);
            BackendClient client(BackendClient::Options {{QUrl(backend.baseUrl()), backend.anonKey()}, &secrets, {}});
            testing::runTask(client.signInWithPassword(user.email, user.password));
            const QString workspace = testing::runTask(client.rpc(u"ensure_personal_workspace"_s)).toString();
            testing::seedBoard(backend, user.accessToken, workspace, boardSize);
            // The session is written in the background; the client goes before it could renew
            // the tokens behind the program's back.
            const QString sessionFile = home.path(u"data/Kirt/secrets/session"_s);
            QDeadlineTimer limit(10000);
            while (!QFile::exists(sessionFile) && !limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ready = QFile::exists(home.path(u"data/Kirt/secrets/session"_s));
    }

    static SignedInWorld &instance()
    {
        static SignedInWorld world;
        return world;
    }
    QString reportPath() const { return home.path(u"report.json"_s); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = withCaches(home.environment(backend, u"1"_s), caches);
        env.insert(u"KIRT_STATE_REPORT"_s, reportPath());
        // The day plan's backlog lists what still fits into the working day, so in the evening
        // it stays empty. The program runs where it is mid-morning now: every run, at any hour,
        // measures the same plan with its lines.
        const int hoursBehindUtc = (QDateTime::currentDateTimeUtc().time().hour() - 10 + 24) % 24;
        env.insert(u"TZ"_s, u"KRT"_s + QString::number(hoursBehindUtc));
        return env;
    }

    // The board's first start with empty caches, up to the shown board, unmeasured.
    void coldStart()
    {
        if (!caches.takeColdStart())
            return;
        const std::optional<FirstFrame> cold = startBeforeMeasuring([this] {
            Launch app(QStringLiteral(KIRT_APP_EXECUTABLE), environment(), reportPath());
            app.send(u"frame plan poolItemTitle"_s);
            const std::optional<FirstFrame> first = app.firstFrame();
            if (!app.frame(u"plan"_s).isEmpty()) {
                app.send(u"frame board tileBody"_s);
                app.send(u"click rail_board"_s);
                app.frame(u"board"_s);
            }
            return first;
        });
        if (cold)
            printColdStart("the signed-in app", cold->ms);
    }

    Caches caches;
};

void setFirstFrame(benchmark::State &bench, const FirstFrame &first)
{
    bench.SetIterationTime(first.ms / 1000);
    bench.counters["first_frame_ms"] = first.ms;
    bench.counters["resident_mb"] = first.residentMb;
    reportOverFloor(bench, "first_frame_over_floor_ms", first.ms, floorFrames);
    reportOverFloor(bench, "resident_over_floor_mb", first.residentMb, floorResident);
}

void BM_BareWindow(benchmark::State &bench)
{
    static Caches caches;
    const QProcessEnvironment env = withCaches(QProcessEnvironment::systemEnvironment(), caches);
    if (caches.takeColdStart()) {
        const std::optional<FirstFrame> cold = startBeforeMeasuring([&env] {
            Launch bare(QStringLiteral(KIRT_BARE_WINDOW_EXECUTABLE), env);
            return bare.firstFrame();
        });
        if (cold) {
            coldFloorFrame = cold->ms;
            printColdStart("the bare window", cold->ms);
        }
    }
    for (auto _ : bench) {
        Launch bare(QStringLiteral(KIRT_BARE_WINDOW_EXECUTABLE), env);
        const std::optional<FirstFrame> first = bare.firstFrame();
        if (!first) {
            bench.SkipWithError("the bare window drew no frame");
            return;
        }
        floorFrames << first->ms;
        floorResident << first->residentMb;
        setFirstFrame(bench, *first);
    }
}
BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SignedOutStart(benchmark::State &bench)
{
    testing::LocalBackend &backend = SignedInWorld::instance().backend;
    static Caches caches;
    if (caches.takeColdStart()) {
        const std::optional<FirstFrame> cold = startBeforeMeasuring([&backend] {
            Home home;
            Launch app(QStringLiteral(KIRT_APP_EXECUTABLE), withCaches(home.environment(backend, u"exit"_s), caches));
            return app.firstFrame();
        });
        if (cold)
            printColdStart("the signed-out app", cold->ms);
    }
    for (auto _ : bench) {
        Home home;
        Launch app(QStringLiteral(KIRT_APP_EXECUTABLE), withCaches(home.environment(backend, u"exit"_s), caches));
        const std::optional<FirstFrame> first = app.firstFrame();
        if (!first) {
            bench.SkipWithError(("the app drew no frame: " + app.errors().toStdString()).c_str());
            return;
        }
        setFirstFrame(bench, *first);
    }
}
BENCHMARK(BM_SignedOutStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The signed-in start up to the shown board.
void BM_SignedInStartThenBoard(benchmark::State &bench)
{
    SignedInWorld &world = SignedInWorld::instance();
    if (!world.ready) {
        bench.SkipWithError("the signed-in user could not be prepared");
        return;
    }
    world.coldStart();
    for (auto _ : bench) {
        Launch app(QStringLiteral(KIRT_APP_EXECUTABLE), world.environment(), world.reportPath());
        app.send(u"frame plan poolItemTitle"_s);
        const std::optional<FirstFrame> first = app.firstFrame();
        const QJsonObject plan = app.frame(u"plan"_s);
        if (!first || plan.isEmpty()) {
            bench.SkipWithError(("the daily plan was not shown: " + app.errors().toStdString()).c_str());
            return;
        }
        setFirstFrame(bench, *first);
        const double planMs = plan.value(u"sinceStartMs"_s).toDouble();
        bench.counters["plan_frame_ms"] = planMs;
        reportOverFloor(bench, "plan_frame_over_floor_ms", planMs, floorFrames);
        // What the start does after the plan is shown (accounts, calendars, the quiet refresh)
        // belongs to the time before the board is opened.
        app.idle(3000);
        const double peak = processMb(app.pid(), "VmHWM");
        bench.counters["peak_before_board_mb"] = peak;
        reportOverFloor(bench, "peak_before_board_over_floor_mb", peak, floorResident);
        bench.counters["resident_before_board_mb"] = processMb(app.pid(), "VmRSS");

        app.send(u"frame board tileBody"_s);
        app.send(u"click rail_board"_s);
        const QJsonObject board = app.frame(u"board"_s);
        if (board.isEmpty()) {
            bench.SkipWithError("the board was not drawn");
            return;
        }
        bench.counters["board_draw_ms"] = board.value(u"sinceCommandMs"_s).toDouble();
        app.idle(2000);
        const double shown = processMb(app.pid(), "VmRSS");
        bench.counters["board_resident_mb"] = shown;
        reportOverFloor(bench, "board_resident_over_floor_mb", shown, floorResident);
    }
}
BENCHMARK(BM_SignedInStartThenBoard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Fifty edits and completions on the shown board, as clicks: a star of the selected node's
// detail set and cleared, and a tile's check, answering "no" where completing the last open
// child asks about its parent. Its time is the board's draw; the figures are the memory.
void BM_BoardEditsAndCompletions(benchmark::State &bench)
{
    SignedInWorld &world = SignedInWorld::instance();
    if (!world.ready) {
        bench.SkipWithError("the signed-in user could not be prepared");
        return;
    }
    world.coldStart();
    for (auto _ : bench) {
        Launch app(QStringLiteral(KIRT_APP_EXECUTABLE), world.environment(), world.reportPath());
        app.send(u"frame plan poolItemTitle"_s);
        if (app.frame(u"plan"_s).isEmpty()) {
            bench.SkipWithError(("the daily plan was not shown: " + app.errors().toStdString()).c_str());
            return;
        }
        app.send(u"frame board tileBody"_s);
        app.send(u"click rail_board"_s);
        const QJsonObject board = app.frame(u"board"_s);
        if (board.isEmpty()) {
            bench.SkipWithError("the board was not drawn");
            return;
        }
        bench.SetIterationTime(board.value(u"sinceCommandMs"_s).toDouble() / 1000);
        app.idle(2000);
        const double before = processMb(app.pid(), "VmRSS");
        app.send(u"click tileArea"_s);
        if (!app.waitFor([&] { return app.visible(u"star3"_s); }, 10000)) {
            bench.SkipWithError("selecting a tile opened no detail");
            return;
        }
        double peak = before;
        double afterHalf = before;
        int answered = 0;
        for (int i = 0; i < boardOperations; ++i) {
            // A completed selected node may take its detail along.
            if (i % 2 == 0 && !app.visible(u"star3"_s)) {
                app.send(u"click tileArea"_s);
                app.waitFor([&] { return app.visible(u"star3"_s); }, 10000);
            }
            app.send(i % 2 ? u"click toggle"_s : u"click star3"_s);
            // The completion's fade, the ranking and the write.
            app.idle(700);
            if (app.visible(u"no"_s) && app.visible(u"questionDialog"_s)) {
                app.send(u"click no"_s);
                ++answered;
                app.idle(500);
            }
            const double now = processMb(app.pid(), "VmRSS");
            peak = std::max(peak, now);
            if (i + 1 == boardOperations / 2)
                afterHalf = now;
            if (!app.running()) {
                bench.SkipWithError("the app ended during the edits");
                return;
            }
        }
        app.idle(2000);
        const double after = processMb(app.pid(), "VmRSS");
        bench.counters["resident_before_mb"] = before;
        bench.counters["resident_after_25_mb"] = afterHalf;
        bench.counters["resident_after_50_mb"] = after;
        bench.counters["resident_peak_mb"] = peak;
        bench.counters["growth_mb"] = after - before;
        bench.counters["parent_questions"] = answered;
        // A click the program found no item for did no edit.
        bench.counters["missed_clicks"] = double(app.errors().count(u"State report: no visible item"_s));
        reportOverFloor(bench, "resident_after_over_floor_mb", after, floorResident);
        reportOverFloor(bench, "peak_over_floor_mb", peak, floorResident);
    }
}
BENCHMARK(BM_BoardEditsAndCompletions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The close right after an edit: a star set on the shown board, the close 300 ms later, within
// the edit's 600 ms write pause. Its time is the close: from the quit to the process's end. The
// edit is on the device already and the close does not wait for the network.
void BM_CloseAfterAnEdit(benchmark::State &bench)
{
    SignedInWorld &world = SignedInWorld::instance();
    if (!world.ready) {
        bench.SkipWithError("the signed-in user could not be prepared");
        return;
    }
    world.coldStart();
    for (auto _ : bench) {
        Launch app(QStringLiteral(KIRT_APP_EXECUTABLE), world.environment(), world.reportPath());
        // The rail exists only once the signed-in shell is up: wait for the plan first.
        app.send(u"frame plan poolItemTitle"_s);
        if (app.frame(u"plan"_s).isEmpty()) {
            bench.SkipWithError(("the daily plan was not shown: " + app.errors().toStdString()).c_str());
            return;
        }
        app.send(u"frame board tileBody"_s);
        app.send(u"click rail_board"_s);
        if (app.frame(u"board"_s).isEmpty()) {
            bench.SkipWithError(("the board was not drawn: " + app.errors().toStdString()).c_str());
            return;
        }
        app.idle(2000);
        app.send(u"click tileArea"_s);
        if (!app.waitFor([&] { return app.visible(u"star3"_s); }, 10000)) {
            bench.SkipWithError("selecting a tile opened no detail");
            return;
        }
        app.idle(1000);
        app.send(u"click star3"_s);
        app.idle(300);
        QElapsedTimer closing;
        closing.start();
        app.send(u"quit"_s);
        if (!app.waitFor([&] { return !app.running(); }, 30000)) {
            bench.SkipWithError("the app did not end");
            return;
        }
        const double ms = double(closing.nsecsElapsed()) / 1e6;
        bench.SetIterationTime(ms / 1000);
        bench.counters["close_to_exit_ms"] = ms;
    }
}
BENCHMARK(BM_CloseAfterAnEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace kirt
