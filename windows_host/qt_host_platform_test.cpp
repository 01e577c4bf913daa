#include "qt_host_platform.h"

#include "deep_link_channel.h"
#include "host.h"
#include "instance_lock.h"
#include "x11_frame_theme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Runs the event loop until the condition holds; the limit only ends a hang.
bool spinUntil(const std::function<bool()> &condition, int limitMs = 20000)
{
    QDeadlineTimer limit(limitMs);
    // The condition comes before the limit, so one that already holds succeeds without running any
    // events. processEvents returns early when nothing is pending, so this polls without sleeping.
    while (!condition()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void writeRoot(const QString &path)
{
    QFile root(path);
    // A failed assertion here returns from this helper only; the calling test goes on. The file is
    // closed, and its text written out, when root leaves scope.
    ASSERT_TRUE(root.open(QIODevice::WriteOnly));
    root.write("import QtQuick\nRectangle { color: \"#0E6470\" }\n");
}

// Uses lstat, so a link is reported as itself and not as the file it points to.
struct stat statusOf(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The test framework builds a new fixture for each test, so no lock or socket is carried from one
// to the next. The options leave the entry null, which is enough for tests that only claim the
// instance; those that run a host must set it.
class InstanceTest : public ::testing::Test {
protected:
    QString file(const QString &name) const { return QDir(_dir.path()).filePath(name); }
    QtHostPlatform::Options options(int handOverWaitMs = 2000) const
    {
        QtHostPlatform::Options result;
        result.socketPath = file(u"links"_s);
        result.lockPath = file(u"links.lock"_s);
        result.handOverWaitMs = handOverWaitMs;
        return result;
    }

    QTemporaryDir _dir;
};

TEST_F(InstanceTest, TheLockIsTheUsersAloneAndHeldByOneAtATime)
{
    InstanceLock first(file(u"lock"_s));
    // Both locks live in one process and still exclude each other, because flock belongs to the
    // open file and each object opens the path for itself.
    InstanceLock second(file(u"lock"_s));
    ASSERT_TRUE(first.tryLock());
    const struct stat status = statusOf(file(u"lock"_s));
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());

    // A link put in the lock's place is not followed.
    ASSERT_TRUE(QFile::link(file(u"elsewhere"_s), file(u"linked"_s)));
    // The link's target does not exist. Had the open followed the link, O_CREAT would have made
    // the target, so the last check shows that nothing was touched through it.
    InstanceLock linked(file(u"linked"_s));
    EXPECT_FALSE(linked.tryLock());
    EXPECT_FALSE(QFile::exists(file(u"elsewhere"_s)));
}

TEST_F(InstanceTest, ALaterLaunchHandsItsLinkToTheInstanceThatHoldsTheLock)
{
    QtHostPlatform running(options());
    QList<std::optional<QUrl>> heard;
    running.setLaterLaunchHandler([&heard](const std::optional<QUrl> &link) { heard.append(link); });
    ASSERT_EQ(running.claimInstance(QString()), HostPlatform::InstanceClaim::First);
    const struct stat socket = statusOf(file(u"links"_s));
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_uid, ::getuid());
    // The mask covers the group's and others' bits: a socket with mode 0700 or 0600 passes, one
    // with 0755 does not.
    EXPECT_EQ(socket.st_mode & 077, 0u);

    QtHostPlatform later(options());
    EXPECT_EQ(later.claimInstance(u"kirt://m365?status=ok"_s), HostPlatform::InstanceClaim::HandedOver);
    QtHostPlatform plain(options());
    EXPECT_EQ(plain.claimInstance(QString()), HostPlatform::InstanceClaim::HandedOver);
    // Both sides share this thread, so the running instance needs the event loop turned before its
    // handler is sure to have heard both launches.
    ASSERT_TRUE(spinUntil([&heard] { return heard.size() == 2; }));
    // A launch without a link must be reported too, as an empty optional, and in the order the
    // launches came.
    EXPECT_EQ(heard, (QList<std::optional<QUrl>> {QUrl(u"kirt://m365?status=ok"_s), std::nullopt}));
}

TEST_F(InstanceTest, ALaunchThatFindsTheLockTakenButNobodyListeningOpensNothing)
{
    // Takes the same lock path that options() gives but opens no socket, like an instance that has
    // started and does not listen yet. The wait of 100 ms in place of 2000 keeps the test short.
    InstanceLock holder(file(u"links.lock"_s));
    ASSERT_TRUE(holder.tryLock());
    QtHostPlatform later(options(100));
    EXPECT_EQ(later.claimInstance(u"kirt://google?status=ok"_s), HostPlatform::InstanceClaim::NoAnswer);
}

TEST(X11FrameTheme, TheFrameTakesTheWishAndLosesItWithNone)
{
    QQuickView window;
    EXPECT_EQ(x11FrameThemeOf(window), QByteArray());
    applyX11FrameTheme(window, ColourPreference::Dark);
    EXPECT_EQ(x11FrameThemeOf(window), "dark");
    applyX11FrameTheme(window, ColourPreference::Light);
    EXPECT_EQ(x11FrameThemeOf(window), "light");
    // The property still says "light" from the step before, so an empty reading here shows that
    // None takes it away and does not merely leave it alone.
    applyX11FrameTheme(window, ColourPreference::None);
    EXPECT_EQ(x11FrameThemeOf(window), QByteArray());
}

// The desktop portal's settings as a desktop offers them on its session bus.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;

    void change(uint value)
    {
        // Stored before the signal goes out, so whoever reads the setting in answer to the signal
        // gets the new value.
        scheme = value;
        emit SettingChanged(u"org.freedesktop.appearance"_s, u"color-scheme"_s, QDBusVariant(QVariant(value)));
    }

public slots:
    // Slots are exported under their C++ names, so this name, capital included, is the method name
    // that callers use on the bus.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group != u"org.freedesktop.appearance" || key != u"color-scheme")
            return QDBusVariant(QVariant(QString()));
        // The portal's Read wraps its value twice, a variant within a variant, while the signal
        // above carries it in a single one. A reader has to unwrap both forms to the same number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme))));
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

// A session bus of the test's own, with the portal on it.
class PortalTest : public InstanceTest {
protected:
    void SetUp() override
    {
        // Without forking, the daemon stays this object's own child, so TearDown can kill it. It
        // prints the address it chose on descriptor 1, which is the only way the test learns it.
        _daemon.start(QStringLiteral(KIRT_DBUS_DAEMON), {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        ASSERT_TRUE(_daemon.waitForStarted(10000));
        // Waits for a whole line, since a part of the address would be of no use.
        ASSERT_TRUE(spinUntil([this] { return _daemon.canReadLine(); }));
        _address = QString::fromUtf8(_daemon.readLine()).trimmed();
        QDBusConnection portalSide = QDBusConnection::connectToBus(_address, u"portal"_s);
        ASSERT_TRUE(portalSide.isConnected());
        // The object is registered before the service name, so a client that sees the name appear
        // finds the object already there.
        ASSERT_TRUE(portalSide.registerObject(u"/org/freedesktop/portal/desktop"_s, &_portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(portalSide.registerService(u"org.freedesktop.portal.Desktop"_s));
        writeRoot(file(u"Root.qml"_s));
    }
    void TearDown() override
    {
        // Qt keeps connections by name for the whole process, and connecting under a name in use
        // returns the old connection. Both names are freed so that the next test reaches its own
        // daemon and not the one killed here.
        QDBusConnection::disconnectFromBus(u"portal"_s);
        QDBusConnection::disconnectFromBus(u"app"_s);
        _daemon.kill();
        _daemon.waitForFinished(10000);
    }

    // Runs the host on this desktop's platform with the bus given; the frame is read back from
    // the X server while the event loop runs.
    void runHost(const QDBusConnection &bus, const std::function<void(QQuickView &)> &whileRunning)
    {
        QtHostPlatform::Options settings = options();
        settings.bus = bus;
        settings.entry = &module;
        QtHostPlatform platform(std::move(settings));
        Host host(platform, {});
        // Must be set before host.run(), which calls it through module. The callback runs inside
        // the module's entry, so it has to turn the event loop itself to see anything change.
        script = [&](ModuleHost &moduleHost) {
            QQuickView *window = moduleHost.createMainWindow(new QQmlEngine);
            window->setSource(QUrl::fromLocalFile(file(u"Root.qml"_s)));
            whileRunning(*window);
            return 0;
        };
        EXPECT_EQ(host.run(), 0);
        // The function refers to this call's locals by reference and must not outlive them.
        script = {};
    }

    // The entry is a plain function and cannot carry captures, so the work to do reaches it
    // through this static member.
    static inline std::function<int(ModuleHost &)> script;
    static int module(ModuleHost *host) { return script(*host); }

    QProcess _daemon;
    QString _address;
    FakePortal _portal;
};

TEST_F(PortalTest, TheFrameFollowsThePortalsColourSchemeAtStartAndOnChange)
{
    // Set directly, with no signal sent, so the "dark" below can come only from the platform
    // asking at the start. After that, 2 has to give "light" and 0 has to clear the frame, both
    // through the signal. Each step is waited for because the messages pass through the daemon.
    _portal.scheme = 1;
    runHost(QDBusConnection::connectToBus(_address, u"app"_s), [this](QQuickView &window) {
        EXPECT_TRUE(spinUntil([&] { return x11FrameThemeOf(window) == "dark"; })) << x11FrameThemeOf(window).constData();
        _portal.change(2);
        EXPECT_TRUE(spinUntil([&] { return x11FrameThemeOf(window) == "light"; })) << x11FrameThemeOf(window).constData();
        _portal.change(0);
        EXPECT_TRUE(spinUntil([&] { return x11FrameThemeOf(window).isEmpty(); })) << x11FrameThemeOf(window).constData();
    });
}

TEST_F(PortalTest, WithoutAPortalNothingIsSet)
{
    runHost(QDBusConnection(QString()), [](QQuickView &window) {
        // There is no event to wait for when nothing should happen, so the pending ones are run
        // once and the frame is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(x11FrameThemeOf(window), QByteArray());
    });
}

TEST_F(InstanceTest, NoWindowIsVisibleBeforeItsFirstFrame)
{
    writeRoot(file(u"Root.qml"_s));
    QtHostPlatform::Options settings = options();
    static std::function<int(ModuleHost &)> script;
    settings.entry = [](ModuleHost *host) { return script(*host); };
    QtHostPlatform platform(std::move(settings));
    Host host(platform, {});
    // The starting values are the failing ones, so the checks at the end cannot pass if the script
    // never ran.
    bool visibleBeforeContent = true;
    bool rootAtFirstFrame = false;
    bool visibleAtFirstFrame = false;
    int frames = 0;
    script = [&](ModuleHost &moduleHost) {
        QQuickView *window = moduleHost.createMainWindow(new QQmlEngine);
        // The frame may be swapped on a render thread. With the window as context the lambda runs
        // on the window's own thread, so the counters need no lock.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&, window] {
            if (frames++ == 0) {
                rootAtFirstFrame = window->rootObject() != nullptr;
                visibleAtFirstFrame = window->isVisible();
            }
        });
        // Gives a window that was shown too early the chance to appear before it is looked at.
        QCoreApplication::processEvents();
        visibleBeforeContent = window->isVisible() || window->isExposed();
        window->setSource(QUrl::fromLocalFile(file(u"Root.qml"_s)));
        EXPECT_TRUE(spinUntil([&] { return frames > 0; }));
        return 0;
    };
    EXPECT_EQ(host.run(), 0);
    script = {};
    EXPECT_FALSE(visibleBeforeContent);
    EXPECT_TRUE(rootAtFirstFrame);
    EXPECT_TRUE(visibleAtFirstFrame);
}

// One launch of the host, run by the race below in a process of its own: it opens its window
// or hands its link over, and says so on standard output.
TEST(HostChild, OneLaunch)
{
    const QString runtime = qEnvironmentVariable("KIRT_HOST_CHILD_DIR");
    if (runtime.isEmpty())
        GTEST_SKIP() << "runs only as a launch of the race test";
    static std::function<int(ModuleHost &)> script;
    QtHostPlatform::Options settings;
    settings.socketPath = QDir(runtime).filePath(u"links"_s);
    settings.lockPath = QDir(runtime).filePath(u"links.lock"_s);
    settings.entry = [](ModuleHost *host) { return script(*host); };
    QtHostPlatform platform(std::move(settings));
    Host host(platform, {qEnvironmentVariable("KIRT_HOST_CHILD_LINK")});
    script = [&](ModuleHost &moduleHost) {
        QQuickView *window = moduleHost.createMainWindow(new QQmlEngine);
        bool shown = false;
        bool linked = false;
        // The window and the link may come in either order, so both handlers call this. Quitting
        // as soon as the window shows could free the lock before the other launch has handed its
        // link over, and that launch would then open a window too.
        auto endWhenBoth = [&] {
            if (shown && linked)
                QCoreApplication::quit();
        };
        QObject::connect(window, &QWindow::visibleChanged, window, [&](bool visible) {
            // The signal also fires when the window is hidden, and the flag keeps the line to one
            // per launch.
            if (visible && !shown) {
                shown = true;
                std::printf("shown\n");
                // Standard output is a pipe here and would be buffered, so each line is flushed at
                // once for the parent to read.
                std::fflush(stdout);
                endWhenBoth();
            }
        });
        moduleHost.setLinkSink([&](const QUrl &link) {
            std::printf("link %s\n", link.toString().toUtf8().constData());
            std::fflush(stdout);
            linked = true;
            endWhenBoth();
        });
        window->setSource(QUrl::fromLocalFile(QDir(runtime).filePath(u"Root.qml"_s)));
        return moduleHost.exec();
    };
    const int code = host.run();
    script = {};
    // The process's exit code tells only whether the test passed, so the host's own result is
    // printed for the parent to check.
    std::printf("code %d\n", code);
    std::fflush(stdout);
}

TEST(HostRace, TwoLaunchesAtTheSameInstantGiveOneWindow)
{
    // A race may go well by chance, so it is run twenty times, each in a new folder without an
    // earlier lock or socket.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir runtime;
        writeRoot(QDir(runtime.path()).filePath(u"Root.qml"_s));
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int launch = 0; launch < 2; ++launch) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The child runs its one test, whatever share of a sharded run started this one.
            environment.remove(u"GTEST_TOTAL_SHARDS"_s);
            environment.remove(u"GTEST_SHARD_INDEX"_s);
            environment.insert(u"KIRT_HOST_CHILD_DIR"_s, runtime.path());
            // Launch 0 carries code=0 and launch 1 carries code=1, so the output shows whose link
            // arrived.
            environment.insert(u"KIRT_HOST_CHILD_LINK"_s, u"kirt://login-callback?code=%1"_s.arg(launch));
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->setProgram(QCoreApplication::applicationFilePath());
            process->setArguments({u"--gtest_filter=HostChild.OneLaunch"_s});
            launches.push_back(std::move(process));
        }
        // Both are started before either is waited for; otherwise they would run one after the
        // other and never compete.
        for (const auto &process : launches)
            process->start();
        QStringList outputs;
        for (const auto &process : launches) {
            ASSERT_TRUE(process->waitForFinished(60000));
            EXPECT_EQ(process->exitCode(), 0);
            outputs.append(QString::fromUtf8(process->readAllStandardOutput()));
        }
        // Counts the outputs that contain the word, not the times it occurs: two would mean two
        // windows, none that no launch opened one.
        const qsizetype windows = outputs.filter(u"shown"_s).size();
        ASSERT_EQ(windows, 1) << outputs.join(u" | "_s).toStdString();
        // If launch 0 has the window, its output must hold the link with code=1, and the output of
        // launch 1 must hold "code 0", the result its host returned.
        const int winner = outputs.at(0).contains(u"shown"_s) ? 0 : 1;
        // The later launch ended with 0 after its link reached the window's instance.
        EXPECT_TRUE(outputs.at(winner).contains(u"link kirt://login-callback?code=%1"_s.arg(1 - winner)))
            << outputs.at(winner).toStdString();
        EXPECT_TRUE(outputs.at(1 - winner).contains(u"code 0"_s)) << outputs.at(1 - winner).toStdString();
    }
}

} // namespace
} // namespace kirt

#include "qt_host_platform_test.moc"
