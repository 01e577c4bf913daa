// The first run's example-task banner in a real window against the local backend: keeping the
// tasks, deleting the ones that are left while the user's own stay, and the banner going away
// by itself once the user deleted all five by hand; with pictures in both themes and languages.

#include "demo_banner_model.h"

#include "app_translations.h"
#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/onboarding_controller.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

// Loads the banner and the first-run dialog as QML into a test window over a real AppState, then
// compares what the window shows with what the state holds. A test first brings the state to the
// wanted point of a first run, then loads the view, finds items by objectName and clicks them. The
// results arrive through the event loop and animations, so checks after a click mostly wait. The
// later fixtures derive from this one and share its members and teardown.
class DemoBannerView : public ::testing::Test {
protected:
    DemoBannerView() { messenger.mount(&host); }
    ~DemoBannerView() override
    {
        // A QML warning raised during the test fails it here. The theme and the default locale
        // belong to the whole process, so they are put back for the next test, and the loop then
        // gives running onboarding work up to 5 seconds to end before the members go.
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        QLocale::setDefault(QLocale::c());
        QElapsedTimer waited;
        waited.start();
        while (state.onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // A first run that chose the example tasks.
    void seedDemo()
    {
        state.startSession();
        ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
        backend.run(state.maybeSeedDemoBoard());
        ASSERT_TRUE(state.isOnboardingPending());
        backend.run(state.completeOnboarding(u"demo"_s));
        ASSERT_EQ(state.onboarding().demoNodeIds().size(), 5);
        // The ids are copied because the banner's buttons empty the state's own list, and the
        // tests still have to look the tasks up afterwards.
        demoIds = state.onboarding().demoNodeIds();
    }
    QQuickItem *load()
    {
        QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    OnboardingDemoBanner { objectName: "banner"; x: 16; y: 16; width: parent.width - 32 }
}
)",
            QSize(900, 160));
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Needs a loaded banner, as the found item is used unchecked. isVisible() is the effective
    // visibility, so a hidden parent counts too.
    bool shown() const { return harness.find(u"banner"_s)->isVisible(); }
    void click(const QString &name)
    {
        harness.grab();
        harness.click(harness.find(name));
        harness.settle();
    }

    // The order is also the teardown order in reverse: the harness with its views goes first, then
    // appRoot and the state they read, and last the backend and messenger the state points to.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    // As in the app, the views speak the state's language.
    AppRoot appRoot {&state, nullptr, nullptr};
    ViewHarness harness;
    QStringList demoIds;
};

TEST_F(DemoBannerView, AnEmptyBoardWithoutExampleTasksShowsNothing)
{
    state.startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
    ASSERT_NE(load(), nullptr);
    EXPECT_FALSE(shown());
    EXPECT_EQ(harness.find(u"banner"_s)->implicitHeight(), 0);
}

TEST_F(DemoBannerView, KeepHidesItAtOnceAndTheTasksStay)
{
    seedDemo();
    ASSERT_NE(load(), nullptr);
    ASSERT_TRUE(shown());
    click(u"demoBannerKeep"_s);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !shown(); }));
    EXPECT_TRUE(state.onboarding().demoNodeIds().isEmpty());
    for (const QString &id : demoIds)
        EXPECT_TRUE(state.findNodeById(id)) << qPrintable(id);
}

TEST_F(DemoBannerView, DeleteRemovesTheExampleTasksLeftAndKeepsTheUsersOwn)
{
    seedDemo();
    // One example task is gone before the click, so the button meets five recorded ids with four
    // tasks left; the missing one must not stop it from removing the others.
    backend.run(state.deleteNode(demoIds.at(1)));
    Node own = testing::openTask(u"node-own"_s, QDateTime::currentDateTime());
    own.workspaceId = state.activeWorkspaceId();
    backend.run(state.addNode(own));
    ASSERT_NE(load(), nullptr);
    ASSERT_TRUE(shown());
    click(u"demoBannerDelete"_s);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !shown(); }));
    // The banner may hide before the deletions have finished, so the tasks are looked up only
    // after the state is idle and its id list is empty.
    ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy() && state.onboarding().demoNodeIds().isEmpty(); }));
    for (const QString &id : demoIds)
        EXPECT_FALSE(state.findNodeById(id)) << qPrintable(id);
    EXPECT_TRUE(state.findNodeById(u"node-own"_s));
}

TEST_F(DemoBannerView, AllFiveDeletedByHandHideItThoughTheIdsStayRecorded)
{
    seedDemo();
    ASSERT_NE(load(), nullptr);
    ASSERT_TRUE(shown());
    // The banner is already on screen, so it has to notice each deletion itself. As the recorded
    // ids do not change, its visibility must depend on whether their tasks still exist.
    for (const QString &id : demoIds)
        backend.run(state.deleteNode(id));
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !shown(); }));
    EXPECT_EQ(state.onboarding().demoNodeIds(), demoIds);
}

class DemoBannerPictures : public DemoBannerView, public ::testing::WithParamInterface<Look> {};

TEST_P(DemoBannerPictures, RenderTheBanner)
{
    const Look look = GetParam();
    testing::runTask(FontManager::ensureFontLoaded(QStringLiteral("Onest")));
    // Font, theme and language are set before the view is loaded, so the picture never catches a
    // change from one look to another.
    ThemeTokens::instance()->setDarkMode(look.dark);
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    seedDemo();
    ASSERT_NE(load(), nullptr);
    ASSERT_TRUE(shown());
    // The name carries the look, as in demo-banner-dark-de, so the pictures of different looks do
    // not overwrite each other.
    harness.screenshot(u"demo-banner"_s + QString::fromLatin1(look.dark ? "-dark-" : "-light-") + state.language());
}

INSTANTIATE_TEST_SUITE_P(Onboarding, DemoBannerPictures, testing::everyLook(), testing::lookName);

// The first-run dialog over a new account's empty board.
class OnboardingDialogView : public DemoBannerView {
protected:
    QObject *open()
    {
        state.startSession();
        EXPECT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        EXPECT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
        backend.run(state.maybeSeedDemoBoard());
        QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    OnboardingDialog { objectName: "dialog" }
}
)",
            QSize(760, 900));
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        QObject *dialog = harness.findObject(u"dialog"_s);
        QMetaObject::invokeMethod(dialog, "open");
        // On a Qt Quick popup, opened turns true once the enter transition is over, while visible
        // is true from its start; waiting for it keeps clicks off a moving dialog.
        EXPECT_TRUE(ViewHarness::waitFor([&] { return dialog->property("opened").toBool(); }));
        harness.settle();
        return dialog;
    }
    // The model lives inside the QML, so the tests reach its properties and methods by name; the
    // steps read as 0 welcome, 1 calendar and 2 start.
    QObject *model() const { return harness.findObject(u"onboardingModel"_s); }
};

TEST_F(OnboardingDialogView, NeitherEscapeNorATapOutsideCloseItButTheEmptyChoiceDoes)
{
    QObject *dialog = open();
    harness.press(Qt::Key_Escape);
    harness.grab();
    harness.click(harness.window()->contentItem(), QPointF(5, 5));
    harness.settle();
    EXPECT_TRUE(dialog->property("visible").toBool());

    click(u"welcomeNext"_s);
    // The next button belongs to the next step's content, so the test waits for the step number
    // and then lets the view settle before it looks for it.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return model()->property("step").toInt() == 1; }));
    harness.settle();
    click(u"calendarSkip"_s);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return model()->property("step").toInt() == 2; }));
    harness.settle();
    harness.grab();
    harness.click(harness.find(u"emptyTile"_s));
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !dialog->property("visible").toBool(); }));
    // Closing through the empty choice differs from closing early: the onboarding is finished
    // although no task was created.
    EXPECT_FALSE(state.isOnboardingPending());
    EXPECT_TRUE(state.nodes().isEmpty());
}

class OnboardingPictures : public OnboardingDialogView, public ::testing::WithParamInterface<Look> {
protected:
    // Waits for the step's fade and the step bars to come to rest, so the picture shows the step.
    void atRest()
    {
        EXPECT_TRUE(ViewHarness::waitFor([&] {
            QQuickItem *step = harness.find(u"stepLoader"_s);
            QQuickItem *bars = harness.find(u"stepBars"_s);
            // Either item can be missing on a given try, and an opacity below 1 means the fade is
            // still running; returning false makes waitFor() try again.
            if (!step || !bars || step->opacity() != 1)
                return false;
            // The current step's bar is long, the others short; the widths move over 200 ms.
            QList<qreal> widths;
            for (QQuickItem *bar : bars->childItems()) {
                // The height tells the bars from other children of the row.
                if (bar->height() == 7)
                    widths.append(bar->width());
            }
            QList<qreal> expected {7, 7, 7};
            // At step 1 the widths must be exactly 7, 22 and 7. Halfway through the move two bars
            // would be 14.5 wide, which does not match, so the wait goes on.
            expected[model()->property("step").toInt()] = 22;
            return widths == expected;
        }));
        harness.settle();
    }
};

TEST_P(OnboardingPictures, RenderEachStep)
{
    const Look look = GetParam();
    testing::runTask(FontManager::ensureFontLoaded(QStringLiteral("Onest")));
    ThemeTokens::instance()->setDarkMode(look.dark);
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    const QString tail = QString::fromLatin1(look.dark ? "-dark-" : "-light-") + state.language();
    open();
    atRest();
    harness.screenshot(u"onboarding-welcome"_s + tail);
    // The name is untouched, so this moves on without a save.
    QMetaObject::invokeMethod(model(), "next");
    ASSERT_TRUE(ViewHarness::waitFor([&] { return model()->property("step").toInt() == 1; }));
    atRest();
    harness.screenshot(u"onboarding-calendar"_s + tail);
    QMetaObject::invokeMethod(model(), "skip");
    ASSERT_TRUE(ViewHarness::waitFor([&] { return model()->property("step").toInt() == 2; }));
    atRest();
    harness.screenshot(u"onboarding-start"_s + tail);
}

INSTANTIATE_TEST_SUITE_P(Onboarding, OnboardingPictures, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
