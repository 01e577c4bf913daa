/*
 * Builds a fixed family of nodes around one fixed moment and shows it in a real window in two
 * ways. ZoomBlocksView puts nodes straight into its state with setNodes, and a test then loads
 * QML, looks items up by name and drags with the mouse. ZoomTileOnBackend seeds the nodes as
 * backend rows and has its state reload them. Both fail a test on QML warnings collected by its
 * end. Theme, language and shared prefs reach beyond a single fixture, so ZoomBlocksView puts them
 * back before its members go.
 */
#pragma once

// The zoom view tests' shared ground: a parent "p" with children of every kind and state a tile
// shows, a view fixture over a state without a backend, and one over the local backend.

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kirt::testing {

using namespace Qt::StringLiterals;

// Wednesday 4 March 2026, 11:00.
inline QDateTime now()
{
    return kirt::testing::localAt(2026, 3, 4, 11, 0);
}

// An empty parent leaves parentId as openTask made it; "p" and "g" are built that way.
inline Node task(const QString &id, const QString &parent, const QString &title)
{
    Node node = kirt::testing::openTask(id, now().addDays(-2));
    node.title = title;
    if (!parent.isEmpty())
        node.parentId = parent;
    return node;
}

// Works on its own copy and returns it, so it can wrap a task() call directly.
inline Node ofKind(Node node, const QString &kind)
{
    kirt::testing::setKind(node, kind);
    return node;
}

// The children of "p" in every kind and state a tile shows.
inline QList<Node> everyKindOfChild()
{
    // The list is flat and parentId alone makes the tree: "a1" and "a2" hang under "a", and the
    // others except "g" under "p".
    Node parent = task(u"p"_s, {}, u"Launch the new website"_s);
    Node open = task(u"a"_s, u"p"_s, u"Write the landing page copy"_s);
    open.estimateMin = 90;
    open.stars = 2;
    open.dueDate = now().addDays(1);
    open.body = u"Hero, three features,\nand the pricing table"_s;
    Node sub1 = task(u"a1"_s, u"a"_s, u"Draft"_s);
    // doneTask takes no parent, so it is set afterwards. With "a1" open and this one done, "a" has
    // one of two children finished.
    Node sub2 = kirt::testing::doneTask(u"a2"_s, now().addDays(-1));
    sub2.parentId = u"a"_s;
    Node done = kirt::testing::doneTask(u"d"_s, now().addDays(-1));
    done.parentId = u"p"_s;
    done.title = u"Pick the fonts"_s;
    Node postponed = task(u"z"_s, u"p"_s, u"Call the hosting provider about the move"_s);
    postponed.deferCount = 3;
    postponed.deadline = now().addDays(3);
    // Names the goal built last, which is not a child of "p"; the id must match the one given
    // there.
    postponed.goalId = u"g"_s;
    Node paused = task(u"h"_s, u"p"_s, u"Translate the pages"_s);
    paused.hold = true;
    Node subGoal = ofKind(task(u"s"_s, u"p"_s, u"Reach 1,000 visitors a day"_s), u"goal"_s);
    // 350 of 1,000 is 35 percent, with 10 of the 30 days gone, so progress sits just above an even
    // pace.
    subGoal.goalMode = u"metric"_s;
    subGoal.goalCurrent = 350;
    subGoal.goalTarget = 1000;
    subGoal.goalStart = now().addDays(-10);
    subGoal.goalEnd = now().addDays(20);
    Node note = ofKind(task(u"n"_s, u"p"_s, u"Meeting notes"_s), u"note"_s);
    note.body = u"Agreed on the colours"_s;
    Node link = ofKind(task(u"l"_s, u"p"_s, u"Style guide"_s), u"link"_s);
    link.body = u"https://example.org/style"_s;
    Node file = ofKind(task(u"f"_s, u"p"_s, u"Brief"_s), u"file"_s);
    file.fileName = u"brief.pdf"_s;
    file.fileSize = 48 * 1024;
    Node bigGoal = ofKind(task(u"g"_s, {}, u"Grow the audience"_s), u"goal"_s);
    return {parent, open, sub1, sub2, done, postponed, paused, subGoal, note, link, file, bigGoal};
}

class ZoomBlocksView : public ::testing::Test {
protected:
    ZoomBlocksView()
    {
        setSharedPrefs(&prefs);
        state->_setActiveWorkspaceId(u"ws"_s);
    }
    ~ZoomBlocksView() override
    {
        // Compared first, so warnings that the teardown below causes do not count against the
        // test.
        EXPECT_EQ(harness.warnings(), QStringList());
        setLook(false, false);
        // An empty item takes the view's place while the state still lives, so the view's bindings
        // do not outlast what they read.
        harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
        state->_cancelNodeWrites();
        // The state ends before the shared prefs are cleared and before the prefs member itself
        // goes.
        state.reset();
        setSharedPrefs(nullptr);
    }

    QQuickItem *load(const QString &body, QSize size = QSize(520, 400))
    {
        const QString source = u"import QtQuick\nimport Kirt\nRectangle {\n    id: root\n    color: Theme.page\n"_s
            + body + u"\n}\n"_s;
        QQuickItem *root = harness.load(source.toUtf8(), size);
        // Reports the failure but goes on, so the caller can still receive null.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static QQuickItem *inside(QQuickItem *under, const QString &name)
    {
        QQuickItem *found = ViewHarness::findItem(under, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static bool shownIn(QQuickItem *under, const QString &name)
    {
        // Unlike inside(), a missing item is a plain false here, which lets a test assert absence.
        // An item under a hidden parent counts as not shown too.
        QQuickItem *found = ViewHarness::findItem(under, name);
        return found && found->isVisible();
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    void setLook(bool dark, bool german)
    {
        // The state and the two singletons each keep their own setting, so all are changed
        // together before the view settles.
        state->setDarkMode(dark);
        state->setLanguage(german ? u"de"_s : u"en"_s);
        ThemeTokens::instance()->setDarkMode(dark);
        TextLookup::instance()->setGerman(german);
        harness.settle();
    }
    void setNodes(const QList<Node> &nodes)
    {
        state->_nodes(nodes);
        state->_notify();
        harness.settle();
    }
    // Presses at `from`, moves there in steps to `to` and releases, all in window points.
    void drag(QPoint from, QPoint to, const std::function<void()> &midway = {})
    {
        QQuickWindow *window = harness.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        // Multiplying before dividing keeps short drags moving: over 50 points the steps land on
        // 5, 10 and so on, and the tenth is exactly the target. Settling after each lets the view
        // react before the next.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, from + (to - from) * step / 10);
            harness.settle();
        }
        // Runs at the target with the button still down, so a test can check what shows only
        // during a drag.
        if (midway)
            midway();
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
        harness.settle();
    }
    QString suffix(const kirt::testing::Look &look) const
    {
        return QString::fromLatin1(look.dark ? "-dark" : "-light") + QString::fromLatin1(look.german ? "-de" : "-en");
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    kirt::testing::TestClock clock {now()};
    AppMessenger messenger;
    // Held by pointer so that the destructor can end it early, ahead of the other members.
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
    ViewHarness harness;
};

// Views over a state signed in to the local backend, seeded with the nodes given.
class ZoomTileOnBackend : public ::testing::Test {
protected:
    explicit ZoomTileOnBackend(const QList<Node> &seeded = everyKindOfChild())
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        QJsonArray rows;
        // Each node is copied, so stamping the workspace on it leaves the caller's list alone.
        for (Node node : seeded) {
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        // The rows must be seeded by now, since this reload is what brings them into the state.
        backend.run(state._reloadNodesFromServer());
        state._notify();
    }
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    kirt::testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    // Keeps pointers into the backend and messenger, so it is declared after them and destroyed
    // before them; the harness, declared last, goes first.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

} // namespace kirt::testing
