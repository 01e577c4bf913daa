/*
 * Drives the workspace switcher through its real QML view over an app state signed in to a local
 * test backend. Each test starts a session, waits for the first load, creates a second workspace
 * and only then loads the view, so the menu has two workspaces to show. Clicks and key presses go
 * through the view harness, and the effects are checked both in the state and in the items on
 * screen. The fixture sets the shared text lookup to English and puts it back afterwards.
 */
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/modal_focus.h"
#include "globals/text_lookup.h"
#include "globals/workspace_controller.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::ViewHarness;

// The switcher over a state signed in to the local backend with two workspaces.
class WorkspaceSwitcherView : public ::testing::Test {
protected:
    // The members below are already built when this body runs. The text lookup is shared by the
    // whole process, so the destructor has to set German again for tests that come later.
    WorkspaceSwitcherView()
    {
        messenger.mount(&host);
        TextLookup::instance()->setGerman(false);
    }
    ~WorkspaceSwitcherView() override
    {
        // A QML warning raised during a test fails it here, even when its own checks passed.
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
    }

    // The assertion ends only this helper, not the test that called it; the test runs on with the
    // failure recorded.
    void waitUntil(const std::function<bool()> &done) { ASSERT_TRUE(backend.waitUntil(done)); }
    void openMenu()
    {
        harness.click(item(u"workspaceButton"_s));
        // Grabbing a frame after the click has the opened menu rendered before a test looks for
        // its entries.
        harness.grab();
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // The order matters: the state holds pointers to the backend's client and sync and to the
    // messenger, so these come first and are destroyed after it. The harness stands last, so the
    // view goes before the state it reads from.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

TEST_F(WorkspaceSwitcherView, SwitchShowsTheTargetWithASpinnerAndIgnoresFurtherChoices)
{
    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    const std::optional<Workspace> other
        = backend.run(state.workspaceController().createWorkspace(u"Team room"_s, u"#AA3355"_s));
    ASSERT_TRUE(other.has_value());
    // The new workspace is made the active one before the view exists, so the button's first name
    // and colour must be those of the team room.
    backend.run(state.switchWorkspace(other->id));
    ASSERT_EQ(state.activeWorkspaceId(), other->id);

    QQuickItem *root = harness.load(
        "import QtQuick\nimport Kirt\nItem { WorkspaceSwitcher { objectName: \"switcher\"; x: 10; y: 10 } }", QSize(420, 360));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QObject *model = harness.findObject(u"switcher"_s)->property("model").value<QObject *>();
    EXPECT_EQ(item(u"workspaceName"_s)->property("text").toString(), u"Team room"_s);
    EXPECT_EQ(model->property("markColor").value<QColor>(), QColor(0xAA, 0x33, 0x55));

    // The current workspace: nothing is reloaded.
    const qint64 generation = state.loadGeneration();
    openMenu();
    harness.click(item(u"workspaceEntry_"_s + other->id));
    EXPECT_FALSE(state.isSwitchingWorkspace());
    harness.settle();
    EXPECT_EQ(state.loadGeneration(), generation);

    // The personal workspace. A load that is still running holds the switch in its pauses on
    // the test clock, so the button can be looked at mid-switch.
    auto runningLoad = state._loadUserData(true);
    openMenu();
    EXPECT_TRUE(item(u"personalMark"_s)->isVisible());
    harness.screenshot(u"workspace-switcher-menu"_s);
    harness.click(item(u"workspaceEntry_"_s + backend.workspace));
    ASSERT_TRUE(state.isSwitchingWorkspace());
    // The state names the target as soon as the switch begins, while the switching flag is still
    // set.
    EXPECT_EQ(state.activeWorkspaceId(), backend.workspace);
    QCoreApplication::processEvents();
    harness.settle();
    EXPECT_TRUE(item(u"workspaceSpinner"_s)->isVisible());
    EXPECT_FALSE(item(u"workspaceDot"_s)->isVisible());
    // The button has left the old name already, although the reload has not finished.
    EXPECT_NE(item(u"workspaceName"_s)->property("text").toString(), u"Team room"_s);
    // A choice during the running switch is ignored.
    QMetaObject::invokeMethod(model, "choose", Q_ARG(QString, other->id));
    EXPECT_EQ(state.activeWorkspaceId(), backend.workspace);
    // Running the held load to its end lets the waiting switch go on and finish; until then the
    // spinner checks above have a steady state to look at.
    backend.run(std::move(runningLoad));
    waitUntil([&] { return !state.isSwitchingWorkspace(); });
    harness.settle();
    EXPECT_EQ(state.activeWorkspaceId(), backend.workspace);
    EXPECT_TRUE(item(u"workspaceDot"_s)->isVisible());
    EXPECT_FALSE(item(u"workspaceSpinner"_s)->isVisible());

    openMenu();
    // The signal is declared on the QML item, which has no C++ type here, so the spy is given its
    // signature as text.
    QSignalSpy settings(harness.findObject(u"switcher"_s), SIGNAL(openSettings(QString)));
    harness.click(item(u"workspaceManage"_s));
    ASSERT_EQ(settings.count(), 1);
    EXPECT_EQ(settings.first().first().toString(), u"workspaces"_s);
}

// The workspace menu is the app's one popup menu: Down and Up move through the workspaces and
// the manage entry, Enter switches to the entry the keys are on, Escape closes, and the menu
// never counts as a dialog.
TEST_F(WorkspaceSwitcherView, TheMenuIsDrivenByKeys)
{
    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    const std::optional<Workspace> other
        = backend.run(state.workspaceController().createWorkspace(u"Team room"_s, u"#AA3355"_s));
    ASSERT_TRUE(other.has_value());
    QQuickItem *root = harness.load(
        "import QtQuick\nimport Kirt\nItem { WorkspaceSwitcher { objectName: \"switcher\"; x: 10; y: 10 } }", QSize(420, 360));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QObject *menu = harness.findObject(u"workspaceMenu"_s);
    ASSERT_NE(menu, nullptr);
    // Functions written in QML take and return variants when called from C++, so the return
    // argument has to be declared as a QVariant and converted afterwards.
    const auto current = [&] {
        QVariant index;
        QMetaObject::invokeMethod(menu, "currentIndex", Q_RETURN_ARG(QVariant, index));
        return index.toInt();
    };
    const auto entries = [&] {
        QVariant list;
        QMetaObject::invokeMethod(menu, "menuEntries", Q_RETURN_ARG(QVariant, list));
        return list.toList();
    };

    openMenu();
    ASSERT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
    const QVariantList list = entries();
    ASSERT_EQ(list.size(), 3) << "two workspaces and the manage entry";
    EXPECT_EQ(list.last().value<QObject *>()->objectName(), u"workspaceManage"_s);
    // No entry is current yet. With three entries the indexes are 0 and 1 for the workspaces and 2
    // for the manage entry, so Up lands on 2 and the following Down wraps to 0.
    harness.press(Qt::Key_Up);
    EXPECT_EQ(current(), 2) << "Up before any entry starts from the last";
    harness.press(Qt::Key_Down);
    EXPECT_EQ(current(), 0) << "Down from the last entry wraps to the first";
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_FALSE(menu->property("visible").toBool());

    // Enter on the other workspace switches to it.
    openMenu();
    const QString wanted = u"workspaceEntry_"_s + other->id;
    // The order of the workspaces is not assumed: Down is pressed until the wanted entry is
    // current. Three presses reach each of the three entries, and the bound keeps a menu that does
    // not react from looping forever.
    for (int i = 0; i < 3 && (current() < 0 || entries().value(current()).value<QObject *>()->objectName() != wanted); ++i)
        harness.press(Qt::Key_Down);
    ASSERT_EQ(entries().value(current()).value<QObject *>()->objectName(), wanted);
    harness.press(Qt::Key_Return);
    harness.settle();
    EXPECT_FALSE(menu->property("visible").toBool());
    // Both conditions are needed, as the active id changes at the start of a switch and the flag
    // falls only at its end.
    waitUntil([&] { return state.activeWorkspaceId() == other->id && !state.isSwitchingWorkspace(); });
}

} // namespace
} // namespace kirt
