/*
 * Runs Host against a fake platform and checks its exit codes, the windows it makes and what it
 * passes on. A test sets the fake's answers and usually a module script, then calls run(), which
 * reaches the script through the entry point. The script calls back into the host as a module
 * would, and the fake's event loop plays later launches and colour changes. The script sits in a
 * global that the fixture clears after each test.
 */
#include "host.h"

#include "app_module.h"

#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A platform whose every answer the test chooses and whose every call it sees.
class FakePlatform final : public HostPlatform {
public:
    InstanceClaim claim = InstanceClaim::First;
    // Empty until a claim is made, which tells no claim apart from a claim with an empty message.
    std::optional<QString> claimedWith;
    PrimaryScreen screen {QRect(0, 0, 1920, 1040), 96};
    ModuleEntry entry = nullptr;
    int moduleLoads = 0;
    bool windowFails = false;
    int windowsMade = 0;
    WindowShowState state = WindowShowState::Hidden;
    QList<ShowCommand> shown;
    int broughtToFront = 0;
    ColourPreference preference = ColourPreference::None;
    // Records the preferences in the order they were applied; an empty list means the frame was
    // not touched.
    QList<ColourPreference> frames;
    // Stands in for the running application: what a test does in here happens while the module is
    // inside exec(), and the result is what exec() returns.
    std::function<int()> eventLoop = [] { return 0; };
    // Kept so that a test can call it as the system would. It tests false again once the host has
    // set an empty handler.
    std::function<void(const std::optional<QUrl> &)> laterLaunch;
    std::function<void(ColourPreference)> colourChanged;

    InstanceClaim claimInstance(const QString &message) override
    {
        claimedWith = message;
        return claim;
    }
    void setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler) override
    {
        laterLaunch = std::move(handler);
    }
    PrimaryScreen primaryScreen() const override { return screen; }
    ModuleEntry loadModule() override
    {
        ++moduleLoads;
        return entry;
    }
    QQuickView *createWindow(QQmlEngine *engine) override
    {
        // Counted before the failure is decided, so an attempt that yields no window counts too.
        ++windowsMade;
        return windowFails ? nullptr : new QQuickView(engine, nullptr);
    }
    WindowShowState showState(QQuickView &) const override { return state; }
    void show(QQuickView &, ShowCommand command) override { shown.append(command); }
    void bringToFront(QQuickView &) override { ++broughtToFront; }
    ColourPreference colourPreference() const override { return preference; }
    void setColourPreferenceHandler(std::function<void(ColourPreference)> handler) override
    {
        colourChanged = std::move(handler);
    }
    void applyFrameTheme(QQuickView &, ColourPreference applied) override { frames.append(applied); }
    int exec() override { return eventLoop(); }
};

// The module as the test writes it for one run.
std::function<int(ModuleHost &)> moduleScript;
// ModuleEntry is a plain function pointer and cannot carry captures, so this one forwards to the
// global script. Calling it while the script is empty throws std::bad_function_call.
int scriptedModule(ModuleHost *host)
{
    return moduleScript(*host);
}

// Gives a test a platform whose module is the script, and a real QML file to load as the window's
// content.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _platform.entry = &scriptedModule;
        // The file is closed when this object goes out of scope, so its content is on disk before
        // a test loads it.
        QFile root(_dir.filePath(u"Root.qml"_s));
        ASSERT_TRUE(root.open(QIODevice::WriteOnly));
        root.write("import QtQuick\nRectangle { color: \"#0E6470\" }\n");
    }
    // The scripts capture a test's locals and fixture by reference, and the global outlives both.
    void TearDown() override { moduleScript = {}; }

    QUrl rootSource() const { return QUrl::fromLocalFile(_dir.filePath(u"Root.qml"_s)); }

    QTemporaryDir _dir;
    FakePlatform _platform;
};

TEST_F(HostTest, ALaterLaunchHandsItsLinkOverAndEndsWithoutTheModule)
{
    // The launch's arguments and the message the claim must carry. No argument and an unknown
    // option both give the empty message, and a web address is passed over for the app's own link
    // behind it.
    struct Case {
        QStringList arguments;
        QString message;
    };
    for (const Case &launch : {Case {{}, QString()}, Case {{u"--verbose"_s}, QString()},
             Case {{u"kirt://login-callback?code=abc"_s}, u"kirt://login-callback?code=abc"_s},
             Case {{u"https://example.com"_s, u"kirt://m365?status=ok"_s}, u"kirt://m365?status=ok"_s}}) {
        // A fresh platform for each case, so that the counts and the recorded message start from
        // nothing.
        FakePlatform platform;
        platform.claim = HostPlatform::InstanceClaim::HandedOver;
        platform.entry = &scriptedModule;
        Host host(platform, launch.arguments);
        EXPECT_EQ(host.run(), 0);
        EXPECT_EQ(platform.claimedWith, launch.message);
        EXPECT_EQ(platform.moduleLoads, 0);
        EXPECT_EQ(platform.windowsMade, 0);
    }
}

TEST_F(HostTest, NoSecondWindowWhenTheRunningInstanceTakesNoLink)
{
    // Differs from a hand-over in the exit code: 1 instead of 0, with the module left unloaded in
    // both.
    _platform.claim = HostPlatform::InstanceClaim::NoAnswer;
    Host host(_platform, {u"kirt://google?status=ok"_s});
    EXPECT_EQ(host.run(), 1);
    EXPECT_EQ(_platform.moduleLoads, 0);
    EXPECT_EQ(_platform.windowsMade, 0);
}

TEST_F(HostTest, AModuleThatCannotBeLoadedEndsWithOneAndShowsNothing)
{
    _platform.entry = nullptr;
    Host host(_platform, {});
    EXPECT_EQ(host.run(), 1);
    // The claim defaults to First, so the run gets as far as asking for the module once and ends
    // there.
    EXPECT_EQ(_platform.moduleLoads, 1);
    EXPECT_EQ(_platform.windowsMade, 0);
    EXPECT_TRUE(_platform.shown.isEmpty());
}

TEST_F(HostTest, TheAppEndsWithOneAndShowsNothingWhenItsWindowCannotBeMade)
{
    // The real module, up to the window it asks for.
    _platform.entry = &kirtAppEntry;
    _platform.windowFails = true;
    int loops = 0;
    // Returns 1 on its first run, the same as the expected exit code, so only the counter shows
    // that the loop was not entered.
    _platform.eventLoop = [&loops] { return ++loops; };
    Host host(_platform, {});
    EXPECT_EQ(host.run(), 1);
    EXPECT_EQ(_platform.windowsMade, 1);
    EXPECT_EQ(loops, 0);
    EXPECT_TRUE(_platform.shown.isEmpty());
}

// The screen is given in physical pixels, the expected geometry and minimum size in logical ones.
struct WindowCase {
    const char *name;
    PrimaryScreen screen;
    QRect geometry;
    QSize minimum;
    ShowCommand shownWith;
};

// Takes WithParamInterface rather than TestWithParam, because HostTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class HostWindow : public HostTest, public ::testing::WithParamInterface<WindowCase> { };

TEST_P(HostWindow, OpensPlacedAndShowsOnlyOnceItsContentIsIn)
{
    _platform.screen = GetParam().screen;
    // QPointer turns null when its object is deleted, which lets the end of the test see that the
    // window and engine are gone.
    QPointer<QQuickView> made;
    QPointer<QQmlEngine> engine = new QQmlEngine;
    moduleScript = [&](ModuleHost &host) {
        QQuickView *window = host.createMainWindow(engine);
        made = window;
        EXPECT_EQ(window->title(), u"Kirt"_s);
        EXPECT_EQ(window->geometry(), GetParam().geometry);
        EXPECT_EQ(window->minimumSize(), GetParam().minimum);
        // The desktop has no wish: the frame is left as the system draws it.
        EXPECT_TRUE(_platform.frames.isEmpty());
        // Nothing shows before the root is in the window.
        EXPECT_TRUE(_platform.shown.isEmpty());
        EXPECT_FALSE(window->isVisible());
        // Loading the root is what triggers the show; the expectations that follow need it to have
        // happened by the time this returns.
        window->setSource(rootSource());
        EXPECT_EQ(_platform.shown, QList<ShowCommand> {GetParam().shownWith});
        EXPECT_EQ(_platform.broughtToFront, 1);
        // One window a run.
        EXPECT_EQ(host.createMainWindow(new QQmlEngine(window)), nullptr);
        return host.exec();
    };
    _platform.eventLoop = [] { return 0; };
    Host host(_platform, {});
    // The host is still in scope after this call, so the window must be released by run() itself
    // and not by the destructor.
    EXPECT_EQ(host.run(), 0);
    // The window and the engine it took over are gone with the run.
    EXPECT_TRUE(made.isNull());
    EXPECT_TRUE(engine.isNull());
}

// The geometry follows the placement rules: the small screen gives 1000 - 40 = 960 by 600 - 40 =
// 560 at (20, 20), and its minimum drops from 1040 × 640 to 1000 × 600.
INSTANTIATE_TEST_SUITE_P(Host, HostWindow,
    ::testing::Values(WindowCase {"FullHd", {QRect(0, 0, 1920, 1040), 96}, QRect(240, 70, 1440, 900), QSize(1040, 640),
                          ShowCommand::ShowNormal},
        WindowCase {"Laptop", {QRect(0, 0, 1366, 728), 96}, QRect(20, 20, 1326, 688), QSize(1040, 640),
            ShowCommand::ShowMaximised},
        WindowCase {"HighDpi", {QRect(0, 0, 2560, 1400), 144}, QRect(133, 20, 1440, 893), QSize(1040, 640),
            ShowCommand::ShowMaximised},
        // A screen smaller than the app's smallest layout is the limit.
        WindowCase {"Small", {QRect(0, 0, 1000, 600), 96}, QRect(20, 20, 960, 560), QSize(1000, 600),
            ShowCommand::ShowMaximised}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostTest, ALaterLaunchBringsTheWindowForwardAndItsLinkReachesTheModule)
{
    QList<QUrl> links;
    moduleScript = [&](ModuleHost &host) {
        QQuickView *window = host.createMainWindow(new QQmlEngine);
        // Before the window shows and before the module listens: the link waits, the window
        // comes forward when it shows.
        _platform.laterLaunch(QUrl(u"kirt://login-callback?code=early"_s));
        EXPECT_TRUE(_platform.shown.isEmpty());
        // Setting the sink delivers the waiting link at once, before the window has any content.
        host.setLinkSink([&links](const QUrl &link) { links.append(link); });
        EXPECT_EQ(links, QList<QUrl> {QUrl(u"kirt://login-callback?code=early"_s)});
        window->setSource(rootSource());
        return host.exec();
    };
    _platform.eventLoop = [&] {
        // Drops the record of the first show, so that the counts checked after the run belong to
        // the three launches below.
        _platform.shown.clear();
        _platform.broughtToFront = 0;
        _platform.state = WindowShowState::Minimised;
        _platform.laterLaunch(QUrl(u"kirt://google?status=ok"_s));
        _platform.state = WindowShowState::Maximised;
        // A launch without a link still brings the window forward but adds nothing to the links.
        _platform.laterLaunch(std::nullopt);
        _platform.state = WindowShowState::Normal;
        _platform.laterLaunch(std::nullopt);
        return 0;
    };
    Host host(_platform, {});
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(_platform.shown,
        (QList<ShowCommand> {ShowCommand::Restore, ShowCommand::ShowMaximised, ShowCommand::ShowNormal}));
    EXPECT_EQ(_platform.broughtToFront, 3);
    EXPECT_EQ(links, (QList<QUrl> {QUrl(u"kirt://login-callback?code=early"_s), QUrl(u"kirt://google?status=ok"_s)}));
    // Nothing reaches the module once its run is over.
    EXPECT_FALSE(_platform.laterLaunch);
}

TEST_F(HostTest, TheFrameFollowsTheDesktopsWish)
{
    _platform.preference = ColourPreference::Dark;
    moduleScript = [&](ModuleHost &host) {
        host.createMainWindow(new QQmlEngine);
        // The known preference is applied while the window is being made, before any change is
        // reported.
        EXPECT_EQ(_platform.frames, QList<ColourPreference> {ColourPreference::Dark});
        return host.exec();
    };
    _platform.eventLoop = [&] {
        _platform.colourChanged(ColourPreference::Light);
        // Losing the wish is passed on as a change too, whereas a window that starts without one
        // gets no call.
        _platform.colourChanged(ColourPreference::None);
        return 0;
    };
    Host host(_platform, {});
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(_platform.frames,
        (QList<ColourPreference> {ColourPreference::Dark, ColourPreference::Light, ColourPreference::None}));
    EXPECT_FALSE(_platform.colourChanged);
}

TEST(HostArguments, TheModuleGetsTheArgumentsAfterTheProgramName)
{
    EXPECT_EQ(moduleArguments({u"Kirt"_s}), QStringList());
    EXPECT_EQ(moduleArguments({u"Kirt"_s, u"kirt://m365?status=ok"_s}), QStringList {u"kirt://m365?status=ok"_s});
    // Ends in a high surrogate with no low half, so it becomes an empty argument between its two
    // intact neighbours.
    const QString lone = u"a"_s + QChar(char16_t(0xD800));
    EXPECT_EQ(moduleArguments({u"Kirt"_s, u"x"_s, lone, u"Grüße"_s}), (QStringList {u"x"_s, QString(), u"Grüße"_s}));
    // The last 7233 of the 40000 units are cut off.
    EXPECT_EQ(moduleArguments({u"Kirt"_s, QString(40000, u'k')}), QStringList {QString(32767, u'k')});
}

} // namespace
} // namespace kirt
