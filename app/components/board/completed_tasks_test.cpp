/*
 * Checks the label and search functions on plain values, then drives the real panel in a window
 * against a seeded backend. The fixture stores four nodes on the backend, loads them into an
 * AppState and shows the board area with its completed list open. Tests then click and type
 * through the harness and compare the model's rows, the visible items, the state and, for a
 * deletion, the backend's own rows. Actions are asynchronous, so their effects are polled with
 * waitFor before anything that depends on them is checked.
 */
#include "components/board/completed_tasks_model.h"

#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/write_tracking_node_store.h"
#include "models/node.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

TEST(CompletedTaskLabel, TodayAndYesterdayWithTheClockOlderAsADate)
{
    const QDate today(2026, 3, 6);
    struct Case {
        QDateTime at;
        bool german;
        QString label;
    };
    // The times are built as local ones, so the conversion inside the label leaves them as written
    // and the results do not depend on the machine's time zone. The 23:50 and 23:59 cases sit just
    // before midnight to show that the calendar day decides, and the last one crosses a year.
    const QList<Case> cases {
        {QDateTime(today, QTime(9, 5)), false, u"Today, 09:05"_s},
        {QDateTime(today.addDays(-1), QTime(23, 50)), false, u"Yesterday, 23:50"_s},
        {QDateTime(today.addDays(-1), QTime(23, 50)), true, u"Gestern, 23:50"_s},
        {QDateTime(today.addDays(-2), QTime(23, 59)), false, u"4. Mar 2026"_s},
        {QDateTime(QDate(2025, 12, 31), QTime(8, 0)), true, u"31. Dez 2025"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(completionDateLabel(c.at, today, c.german), c.label) << c.at.toString(Qt::ISODate).toStdString();
}

TEST(CompletedTaskSearch, TitleBodyOrFolderWithoutCaseAndBlankPassesAll)
{
    Node node = testing::doneTask(u"d"_s, QDateTime::currentDateTime());
    node.title = u"Write the Report"_s;
    node.body = u"with the totals"_s;
    node.area = u"Finance"_s;
    // The empty and blank queries pass everything, the padded one proves the trimming, and the
    // last three hit the title, the body and the folder in turn, each in another case than the
    // stored text.
    for (const QString &query : {u""_s, u"   "_s, u" report "_s, u"TOTALS"_s, u"finance"_s})
        EXPECT_TRUE(completedTaskMatches(node, query)) << query.toStdString();
    EXPECT_FALSE(completedTaskMatches(node, u"invoice"_s));
    node.body.reset();
    node.area.reset();
    EXPECT_FALSE(completedTaskMatches(node, u"finance"_s)) << "no folder, nothing to find there";
}

// The panel as the board area shows it, over the done tasks of a signed-in user.
class CompletedPanelView : public ::testing::Test {
protected:
    // Seeds three done tasks and one open subtask. The ages of one minute, one day and three days
    // fix the expected order as report, tax, parent. The open child makes its done parent the one
    // task that holds open work, which the warning and the clear-all tests rely on.
    CompletedPanelView()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        Node report = testing::doneTask(u"report"_s, now.addSecs(-60));
        report.title = u"Write the report"_s;
        report.body = u"  Totals for March  "_s;
        Node tax = testing::doneTask(u"tax"_s, now.addDays(-1));
        tax.title = u"File the tax return"_s;
        tax.area = u"Finance"_s;
        Node parent = testing::doneTask(u"parent"_s, now.addDays(-3));
        parent.title = u"Prepare the workshop"_s;
        Node open = testing::childTask(u"open"_s, u"parent"_s, now);
        open.title = u"Book the room"_s;
        QJsonArray rows;
        // Iterates over copies, so the workspace id is set only on what gets serialized.
        for (Node node : {report, tax, parent, open}) {
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        // The reload has to finish before the state notifies, so that listeners read the seeded
        // nodes.
        backend.run(state._reloadNodesFromServer());
        state._notify();
    }
    // A QML warning raised during a test fails it, even when its own checks pass.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    // Counts the area's close signals in a root property, because the area only asks to be closed
    // and its host decides. The checks are non-fatal since a function returning a value cannot use
    // the ASSERT macros.
    QQuickItem *loadPanel(QSize size = QSize(1200, 700))
    {
        QQuickItem *root = harness.load(QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle {\n"
                                                          "    color: Theme.page\n    property int closes: 0\n"
                                                          "    HomeBoardArea {\n        objectName: \"area\"\n"
                                                          "        anchors.fill: parent\n        showCompleted: true\n"
                                                          "        onCloseCompleted: parent.closes += 1\n    }\n}\n"),
            size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        // The stack swaps its first content in: the panel is the one it shows once settled.
        EXPECT_TRUE(harness.waitFor([&] { return panel() != nullptr; }));
        harness.settle();
        return root;
    }
    // Gives null while the stack is empty, still in transition or showing another item, so callers
    // wait for a non-null result before using what is inside.
    QQuickItem *panel() const
    {
        QObject *stack = harness.findObject(u"rightPanel"_s);
        auto *current = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        const bool ready = current && !stack->property("busy").toBool() && current->objectName() == u"completedPanel";
        return ready ? current : nullptr;
    }
    template<typename T = QQuickItem> T *in(const QString &name) const
    {
        QQuickItem *current = panel();
        return current ? current->findChild<T *>(name) : nullptr;
    }
    CompletedTasksModel *model() const { return in<CompletedTasksModel>(u"completedModel"_s); }
    QStringList rowIds() const
    {
        QStringList ids;
        for (const QVariant &row : model()->rows())
            ids.append(row.toMap().value(u"id"_s).toString());
        return ids;
    }
    QQuickItem *inRow(const QString &id, const QString &name) const
    {
        return testing::ViewHarness::findItem(testing::ViewHarness::findItem(panel(), u"completedRow_"_s + id), name);
    }
    // Clicks the field for focus and then sends one key per character, adding to what is already
    // there: "finance" followed by "zz" searches for "financezz". Only Latin-1 text can be typed
    // this way.
    void type(const QString &text)
    {
        harness.click(in(u"completedSearch"_s));
        for (const QChar ch : text)
            QTest::keyClick(harness.window(), ch.toLatin1());
        harness.settle();
    }
    // Returns false if writes are still in flight when the wait runs out.
    bool writesSettle()
    {
        return harness.waitFor([&] { return !state.nodeStore().hasInFlight(); });
    }

    // Declaration order matters: the state is built from pointers to the backend and the
    // messenger, so both come first and are destroyed after it. The harness comes last, so it goes
    // before the state.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    QDateTime now = QDateTime::currentDateTime();
    testing::ViewHarness harness;
};

TEST_F(CompletedPanelView, NewestFirstAndTheSearchNarrowsTheListButNotTheCount)
{
    loadPanel();
    EXPECT_EQ(rowIds(), (QStringList {u"report"_s, u"tax"_s, u"parent"_s}));
    EXPECT_EQ(in(u"completedCount"_s)->property("text").toString(), u"3"_s);
    EXPECT_TRUE(inRow(u"parent"_s, u"openWorkWarning"_s)->isVisible()) << "its subtask is still open";
    EXPECT_FALSE(inRow(u"tax"_s, u"openWorkWarning"_s)->isVisible());

    // Only the folder of the tax task contains this word, so a hit proves that the folder is
    // searched through the panel too.
    type(u"finance"_s);
    EXPECT_EQ(rowIds(), QStringList {u"tax"_s}) << "found by its note folder";
    EXPECT_EQ(in(u"completedCount"_s)->property("text").toString(), u"3"_s);

    type(u"zz"_s);
    EXPECT_TRUE(rowIds().isEmpty());
    EXPECT_TRUE(in(u"completedEmpty"_s)->isVisible());
    EXPECT_TRUE(in(u"completedEmptyText"_s)->property("text").toString().contains(u"financezz"_s));

    harness.click(in(u"completedSearchClear"_s));
    harness.settle();
    EXPECT_EQ(model()->searchQuery(), QString());
    EXPECT_EQ(rowIds().size(), 3);
}

TEST_F(CompletedPanelView, RowActionsReopenDeleteAtOnceAndOpen)
{
    loadPanel();
    harness.click(inRow(u"report"_s, u"rowReopen"_s));
    EXPECT_TRUE(harness.waitFor([&] { return state.findNodeById(u"report"_s)->status == u"open"; }));

    harness.click(inRow(u"tax"_s, u"rowDelete"_s));
    EXPECT_TRUE(harness.waitFor([&] { return state.findNodeById(u"tax"_s) == nullptr; })) << "no question first";
    EXPECT_TRUE(writesSettle());
    // The row leaves the state first; asking the backend afterwards proves that the deletion was
    // also stored there.
    EXPECT_TRUE(harness.waitFor([&] { return backend.rows(u"nodes?select=id&id=eq.tax"_s).isEmpty(); }));

    // The two earlier actions took rows out of the list and moved this one, so the layout must
    // settle before a click at a position.
    harness.settle();
    harness.click(testing::ViewHarness::findItem(panel(), u"completedRow_parent"_s), QPointF(200, 12));
    EXPECT_TRUE(harness.waitFor([&] { return state._selectedNode() && state._selectedNode()->id == u"parent"; }));
}

// The question belongs to the panel, as the model's own clearAll acts at once. The test answers
// no, then yes, and waits for the popup to be fully open or hidden each time before going on.
TEST_F(CompletedPanelView, ClearAllAsksFirstAndKeepsATaskHoldingOpenWork)
{
    QQuickItem *root = loadPanel();
    harness.click(in(u"clearAll"_s));
    EXPECT_TRUE(harness.waitFor([&] { return in<QObject>(u"clearAllQuestion"_s)->property("opened").toBool(); }));
    EXPECT_EQ(rowIds().size(), 3) << "nothing happens before the answer";
    harness.click(in<QObject>(u"clearAllQuestion"_s)->findChild<QQuickItem *>(u"no"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !in<QObject>(u"clearAllQuestion"_s)->property("visible").toBool(); }));
    EXPECT_EQ(rowIds().size(), 3);

    harness.click(in(u"clearAll"_s));
    EXPECT_TRUE(harness.waitFor([&] { return in<QObject>(u"clearAllQuestion"_s)->property("opened").toBool(); }));
    auto *question = in<QObject>(u"clearAllQuestion"_s);
    QQuickItem *yes = question->findChild<QQuickItem *>(u"yes"_s);
    ASSERT_NE(yes, nullptr);
    harness.click(yes);
    // Report and tax go, while parent stays because its subtask is still open.
    EXPECT_TRUE(harness.waitFor([&] { return rowIds() == QStringList {u"parent"_s}; }));
    EXPECT_TRUE(writesSettle());
    EXPECT_TRUE(inRow(u"parent"_s, u"openWorkWarning"_s)->isVisible());

    harness.click(in(u"completedClose"_s));
    EXPECT_EQ(root->property("closes").toInt(), 1);
}

// Covers one width on each side of the switch: a fixed 420 in a 1200 wide window, and the full 700
// in a 700 wide one.
TEST_F(CompletedPanelView, ANarrowWindowGivesThePanelTheWholeWidth)
{
    loadPanel(QSize(1200, 700));
    EXPECT_EQ(panel()->width(), 420);
    loadPanel(QSize(700, 700));
    EXPECT_EQ(panel()->width(), 700);
}

TEST_F(CompletedPanelView, WithoutCompletedTasksTheFooterOffersOnlyClose)
{
    // Clearing keeps the parent with its open subtask, so it takes a separate delete to empty the
    // list.
    backend.run(state.clearAllCompletedTasks());
    backend.run(state.deleteNode(u"parent"_s));
    loadPanel();
    EXPECT_TRUE(rowIds().isEmpty());
    EXPECT_FALSE(in(u"reopenAll"_s)->isVisible());
    EXPECT_TRUE(in(u"completedClose"_s)->isVisible());
    EXPECT_TRUE(in(u"completedEmpty"_s)->isVisible());
}

using testing::Look;

class CompletedPanelScreenshots : public CompletedPanelView, public ::testing::WithParamInterface<Look> {};

TEST_P(CompletedPanelScreenshots, ListQuestionAndEmptySearch)
{
    const Look look = GetParam();
    // The font is loaded before the panel, so that the pictures are not drawn with a fallback.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // The language is set on the text lookup and on the state, because the model takes its labels
    // and texts from the state.
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    loadPanel(QSize(900, 640));
    harness.screenshot(u"completed-tasks-"_s + name);
    harness.click(in(u"clearAll"_s));
    EXPECT_TRUE(harness.waitFor([&] { return in<QObject>(u"clearAllQuestion"_s)->property("opened").toBool(); }));
    harness.settle();
    harness.screenshot(u"completed-tasks-clear-"_s + name);
    // Closes the question without an answer, so the list is untouched and the search field can
    // take the typing that follows.
    harness.press(Qt::Key_Escape);
    harness.settle();
    type(u"nothing"_s);
    harness.screenshot(u"completed-tasks-no-results-"_s + name);

    // Theme and text lookup are process-wide and outlive the fixture, so they are set to light and
    // German for the tests that run next.
    ThemeTokens::instance()->setDarkMode(false);
    TextLookup::instance()->setGerman(true);
}

// Runs the test once per look, with the look's name as part of the test name.
INSTANTIATE_TEST_SUITE_P(Completed, CompletedPanelScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
