/*
 * Drives the QML of the classic list, its status segments and its sort menu over a real AppState
 * fed by a test backend. A test seeds nodes, calls load() to show the QML in the harness, then
 * clicks items found by their object names and checks the state, the models and what is visible.
 * The view follows a change only after settle() or waitFor(), and a new search also needs the
 * backend's clock moved past the debounce time. A second suite repeats the main situations for
 * each look and takes screenshots.
 */
#include "components/tasks/score_why_model.h"
#include "components/tasks/task_classic_list_model.h"
#include "components/tasks/task_classic_row_model.h"
#include "components/tasks/task_list_controls_model.h"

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

#include <QJsonArray>
#include <QHash>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// Puts the segments in both their forms, the sort button and the list in one window, so that
// clicking one control can be checked against the others. The root's `zoomed` and `creates` record
// the list's two signals, which have no other receiver here; tests read them through the list
// view's parent item.
constexpr const char *listQml = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    property string zoomed
    property int creates: 0
    Column {
        id: bar
        x: 20
        y: 8
        spacing: 8
        Row {
            spacing: 12
            TaskListStatusSegments { objectName: "segments" }
            TaskListSortMenu { objectName: "sortMenuButton" }
        }
        TaskListStatusSegments { objectName: "compactSegments"; width: 360; expand: true }
    }
    TaskClassicListView {
        objectName: "listView"
        anchors.fill: parent
        anchors.topMargin: 96
        onZoom: id => parent.zoomed = id
        onCreateNode: parent.creates += 1
    }
}
)";

// The list, its segments and its sort menu over the tasks of a signed-in user.
class TaskListView : public ::testing::Test {
protected:
    // The language is set twice because the state and the text lookup each hold their own. Both
    // are in place before any QML is loaded.
    TaskListView()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        state.setLanguage(u"en"_s);
        TextLookup::instance()->setGerman(false);
    }
    // The text lookup and the theme are shared by the whole process, so German and light mode are
    // restored for the tests that run next.
    ~TaskListView() override
    {
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }
    // Any warning the harness collected fails the test. TearDown runs before the fixture's members
    // are destroyed, so the harness can still be asked.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    // The backend's clock and not the system's; it moves when a test advances it.
    QDateTime now() const { return backend.clock->now(); }
    // Two days old, so a task stays out of the aging count and the review unless a test sets an
    // earlier creation date.
    Node task(const QString &id, const QString &title)
    {
        Node node = testing::openTask(id, now().addDays(-2));
        node.title = title;
        return node;
    }
    // Sends the nodes through JSON and a reload, so the state holds what it would read from the
    // server and not the test's own objects. A field that the row does not carry is lost on this
    // way, which is why start times are kept aside and put back after the reload.
    void seed(const QList<Node> &nodes)
    {
        QJsonArray rows;
        QHash<QString, QDateTime> started;
        // Iterates over copies, so stamping the workspace leaves the caller's nodes as they were.
        for (Node node : nodes) {
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
            if (node.startedAt)
                started.insert(node.id, *node.startedAt);
        }
        backend.seed(u"nodes"_s, rows);
        backend.run(state._reloadNodesFromServer());
        // The start of work is not a column of the node's row: it is laid on the loaded nodes.
        if (!started.isEmpty()) {
            // Works on a copy of the loaded list and hands it back as a whole; nodes without a
            // start time pass through unchanged.
            QList<Node> loaded = state.nodes();
            for (Node &node : loaded) {
                if (started.contains(node.id))
                    node.startedAt = started[node.id];
            }
            state._nodes(loaded);
        }
        // Comes last, so that whoever listens finds the start times already in place.
        state._notify();
    }
    // The QML is given no state, so the check on AppState::of() makes sure that the fixture's
    // state is the current one. EXPECT is used because ASSERT can only leave functions that return
    // void.
    QQuickItem *load(QSize size = QSize(1000, 700))
    {
        EXPECT_EQ(AppState::of(), &state);
        QQuickItem *root = harness.load(listQml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // A missing item is reported as a failure, but the null pointer is still returned and the test
    // goes on.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // False for a hidden item and also for one that does not exist, so a misspelled name would
    // pass an EXPECT_FALSE. An item inside a hidden parent counts as not shown too.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // Names such as "groupToggle" or "rowTitle" repeat in each header or row, so they are searched
    // for beneath one outer item.
    QQuickItem *inItem(const QString &outer, const QString &name) const
    {
        return ViewHarness::findItem(item(outer), name);
    }
    TaskClassicListModel *list() const { return harness.find<TaskClassicListModel>(u"listModel"_s); }
    // Null when the list has no row item for the node, for example because a filter hides it.
    TaskClassicRowModel *row(const QString &id) const
    {
        QQuickItem *rowItem = harness.find(u"list-row-"_s + id);
        return rowItem ? rowItem->property("model").value<TaskClassicRowModel *>() : nullptr;
    }
    // Gives an empty string for a missing item as well, so comparing with an empty text would not
    // prove that the item is there.
    QString text(const QString &outer, const QString &name) const
    {
        QQuickItem *found = inItem(outer, name);
        return found ? found->property("text").toString() : QString();
    }
    // `value` is a sort key or a direction entry such as "__desc". The entry is clicked only once
    // the menu is fully open, and the function returns after the menu has gone, so the next click
    // cannot land on it.
    void openSortMenuAndChoose(const QString &value)
    {
        harness.click(inItem(u"sortMenuButton"_s, u"sortButton"_s));
        QObject *menu = harness.findObject(u"sortMenu"_s);
        EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
        harness.click(harness.find(u"sortEntry_"_s + value));
        EXPECT_TRUE(harness.waitFor([&] { return !menu->property("visible").toBool(); }));
        harness.settle();
    }
    // In the order open, due soon, starred, done.
    QVariantList counts() const
    {
        return harness.find<QQuickItem>(u"segments"_s)->property("model").value<TaskListControlsModel *>()->statusCounts();
    }

    // The order of these members matters. The state is built with pointers to the backend and the
    // messenger, so it has to follow them. The harness comes last and is therefore destroyed
    // first, so the views go before the state they show.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
};

// Collapsing removes the two rows from rowIds() but leaves the header with its count of 2 and 30 +
// 15 = 45 minutes. The collapsed mark has to outlast both a new sort key and a facet filter that
// drops the goal, as each of them changes the layout.
TEST_F(TaskListView, CollapsingAGroupKeepsItsHeaderThroughFilterAndSortChanges)
{
    Node first = task(u"first"_s, u"Water the plants"_s);
    first.dueDate = now();
    first.estimateMin = 30;
    Node second = task(u"second"_s, u"Call the plumber"_s);
    second.dueDate = now();
    second.estimateMin = 15;
    Node single = task(u"single"_s, u"Buy stamps"_s);
    single.dueDate = now().addDays(1);
    Node goal = task(u"goal"_s, u"Run a marathon"_s);
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    seed({first, second, single, goal});
    load();

    EXPECT_EQ(list()->groupKeys(), (QStringList {u"today"_s, u"tomorrow"_s, u"no_date"_s}));
    EXPECT_TRUE(shown(u"groupHeader_tomorrow"_s)) << "a group of one keeps its header";
    EXPECT_EQ(text(u"groupHeader_today"_s, u"groupCount"_s), u"2"_s);
    EXPECT_EQ(text(u"groupHeader_today"_s, u"groupMinutes"_s), u"45 min"_s);

    harness.click(inItem(u"groupHeader_today"_s, u"groupToggle"_s));
    harness.settle();
    EXPECT_EQ(list()->rowIds(), (QStringList {u"single"_s, u"goal"_s}));
    EXPECT_TRUE(shown(u"groupHeader_today"_s));
    EXPECT_EQ(text(u"groupHeader_today"_s, u"groupCount"_s), u"2"_s);
    EXPECT_EQ(text(u"groupHeader_today"_s, u"groupMinutes"_s), u"45 min"_s);

    openSortMenuAndChoose(u"title"_s);
    state.setFacetFilter(u"task"_s);
    harness.settle();
    EXPECT_EQ(list()->rowIds(), QStringList {u"single"_s});
    EXPECT_TRUE(list()->groups().value(u"today"_s).toMap().value(u"collapsed"_s).toBool());

    harness.click(inItem(u"groupHeader_today"_s, u"groupToggle"_s));
    harness.settle();
    // Titles are sorted within each group: "Call the plumber" precedes "Water the plants", while
    // "Buy stamps" stays behind both because tomorrow follows today.
    EXPECT_EQ(list()->rowIds(), (QStringList {u"second"_s, u"first"_s, u"single"_s})) << "title order, A to Z";
}

// Two causes of an empty list give two different messages. With nothing started, the empty state
// offers a button that clears the in-progress filter; for a search without a match that button
// would not help, so it is absent.
TEST_F(TaskListView, TheInProgressFilterWithNothingStartedOffersAllTasks)
{
    seed({task(u"a"_s, u"Plan the week"_s)});
    load();
    state.setInProgressOnly(true);
    harness.settle();
    EXPECT_TRUE(shown(u"emptyState"_s));
    EXPECT_FALSE(shown(u"taskList"_s));
    EXPECT_EQ(item(u"emptyTitle"_s)->property("text").toString(), u"Nothing in progress"_s);
    ASSERT_TRUE(shown(u"emptyClearInProgress"_s));
    harness.click(item(u"emptyClearInProgress"_s));
    harness.settle();
    EXPECT_FALSE(state.inProgressOnly());
    EXPECT_EQ(list()->rowIds(), QStringList {u"a"_s});

    state.setSearchQuery(u"nothing like it"_s);
    // Without this the list would still show the result of the former search, since settle() does
    // not move the clock.
    backend.clock->advance(AppState::searchDebounce);
    harness.settle();
    EXPECT_EQ(item(u"emptyTitle"_s)->property("text").toString(), u"No tasks found"_s);
    EXPECT_FALSE(shown(u"emptyClearInProgress"_s));
    harness.click(item(u"emptyCreate"_s));
    // The parent of the list view is the root rectangle, whose counter goes up with each
    // createNode signal.
    EXPECT_EQ(harness.find(u"listView"_s)->parentItem()->property("creates").toInt(), 1);
}

// The menu holds keys and directions side by side. Choosing the deadline also switches to
// ascending, so the nearest one comes first, whereas "__desc" later keeps that key and turns the
// order round. The task without a deadline then moves from the end to the front.
TEST_F(TaskListView, TheSortMenuSetsKeyAndDirection)
{
    Node early = task(u"early"_s, u"Early"_s);
    early.deadline = now().addDays(3);
    Node late = task(u"late"_s, u"Late"_s);
    late.deadline = now().addDays(4);
    Node none = task(u"none"_s, u"No deadline"_s);
    // Seeded in the reverse of the expected ascending order, so the first comparison cannot
    // succeed by leaving the nodes as they came.
    QList<Node> nodes {none, late, early};
    // Old enough for the review, whose one flat card shows the sort order alone.
    for (Node &node : nodes)
        node.createdAt = now().addDays(-40);
    seed(nodes);
    load();
    state.setListReviewAging(true);
    harness.settle();

    openSortMenuAndChoose(u"__desc"_s);
    EXPECT_EQ(state.listSort(), u"created"_s);
    EXPECT_FALSE(state.listSortAscending());
    openSortMenuAndChoose(u"deadline"_s);
    EXPECT_EQ(state.listSort(), u"deadline"_s);
    EXPECT_TRUE(state.listSortAscending()) << "choosing the deadline while descending sorts ascending";
    EXPECT_EQ(inItem(u"sortMenuButton"_s, u"sortLabel"_s)->property("text").toString(), u"Deadline"_s);
    EXPECT_EQ(list()->rowIds(), (QStringList {u"early"_s, u"late"_s, u"none"_s}));

    openSortMenuAndChoose(u"__desc"_s);
    EXPECT_EQ(state.listSort(), u"deadline"_s);
    EXPECT_FALSE(state.listSortAscending());
    EXPECT_EQ(list()->rowIds(), (QStringList {u"none"_s, u"late"_s, u"early"_s}));
}

// Of the four nodes three are open, and "today", "star" and "done" give one each to the other
// segments. The search for "report" leaves out "Old errand", so the open count alone falls from 3
// to 2. "old" is 45 days old and is both the review's single row and the 1 in the hint.
TEST_F(TaskListView, SegmentsCountTheSettledSearchAndSetTheStatus)
{
    Node star = task(u"star"_s, u"Starred report"_s);
    star.stars = 2;
    Node today = task(u"today"_s, u"Report for today"_s);
    today.dueDate = now();
    Node old = task(u"old"_s, u"Old errand"_s);
    old.createdAt = now().addDays(-45);
    Node done = task(u"done"_s, u"Done report"_s);
    done.status = u"done"_s;
    done.completedAt = now();
    seed({star, today, old, done});
    load();
    EXPECT_EQ(counts(), (QVariantList {3, 1, 1, 1}));

    state.setSearchQuery(u"report"_s);
    harness.settle();
    // The query is already set, but the counts follow the debounced search and keep their old
    // values until the clock moves.
    EXPECT_EQ(counts(), (QVariantList {3, 1, 1, 1})) << "not before the search settles";
    backend.clock->advance(AppState::searchDebounce);
    harness.settle();
    EXPECT_EQ(counts(), (QVariantList {2, 1, 1, 1}));
    state.setSearchQuery(QString());
    backend.clock->advance(AppState::searchDebounce);
    harness.settle();

    state.setListReviewAging(true);
    harness.settle();
    EXPECT_EQ(counts(), (QVariantList {3, 1, 1, 1})) << "review mode plays no part in the counts";
    EXPECT_TRUE(shown(u"reviewBanner"_s));
    EXPECT_EQ(list()->rowIds(), QStringList {u"old"_s});

    harness.click(inItem(u"segments"_s, u"segment_open"_s));
    EXPECT_TRUE(state.listReviewAging()) << "choosing open keeps the review";
    // Done and review exclude each other: choosing "done" ends the review, while "open" above left
    // it on.
    harness.click(inItem(u"segments"_s, u"segment_done"_s));
    harness.settle();
    EXPECT_EQ(state.listStatusFilter(), u"done"_s);
    EXPECT_FALSE(state.listReviewAging());
    EXPECT_FALSE(list()->grouped());
    EXPECT_EQ(list()->rowIds(), QStringList {u"done"_s});
    EXPECT_TRUE(shown(u"agingHint"_s)) << "the hint shows under every status";
    EXPECT_EQ(inItem(u"agingHint"_s, u"agingText"_s)->property("text").toString(),
              u"1 tasks have been open for more than 30 days."_s);
    // The hint's action sets three things at once: review on, status "open" and sorting by
    // creation date. The action of the same name in the review banner undoes it and brings the
    // score order back, so each is looked up within its own outer item.
    harness.click(inItem(u"agingHint"_s, u"agingActionArea"_s));
    harness.settle();
    EXPECT_TRUE(state.listReviewAging());
    EXPECT_EQ(state.listStatusFilter(), u"open"_s);
    EXPECT_EQ(state.listSort(), u"created"_s);
    harness.click(inItem(u"reviewBanner"_s, u"agingActionArea"_s));
    harness.settle();
    EXPECT_FALSE(state.listReviewAging());
    EXPECT_EQ(state.listSort(), u"score"_s);
    ASSERT_TRUE(shown(u"agingHint"_s));
    // Dismissing hides the hint although the old task is still there, so hintShown() depends on
    // more than the aging count.
    harness.click(inItem(u"agingHint"_s, u"agingDismiss"_s));
    harness.settle();
    EXPECT_FALSE(list()->hintShown());
}

// The parent refers to a project that does not exist and has two finished children, so its meta
// line is reduced to "2/2" in the success colour. The rest acts on the rows: select, zoom, open
// the score and finally tick off, which comes last because it takes the row out of the list.
TEST_F(TaskListView, RowsShowTheirFactsAndActOnTheirNode)
{
    Node parent = task(u"parent"_s, u"Move house"_s);
    parent.projectId = u"gone"_s;
    Node childA = testing::childTask(u"childA"_s, u"parent"_s, now());
    childA.status = u"done"_s;
    Node childB = testing::childTask(u"childB"_s, u"parent"_s, now());
    childB.status = u"done"_s;
    Node untitled = task(u"untitled"_s, QString());
    seed({parent, childA, childB, untitled});
    load();

    ASSERT_NE(row(u"parent"_s), nullptr);
    QStringList kinds;
    for (const TaskRowMetaItem &meta : row(u"parent"_s)->values().meta)
        kinds.append(meta.kind);
    EXPECT_EQ(kinds, QStringList {u"subtasks"_s}) << "an unknown project without a name shows nothing";
    EXPECT_EQ(row(u"parent"_s)->values().meta[0].text, u"2/2"_s);
    EXPECT_EQ(row(u"parent"_s)->values().meta[0].color, ThemeTokens::instance()->success());
    EXPECT_EQ(text(u"list-row-untitled"_s, u"rowTitle"_s), u"Untitled"_s);
    // The button is hidden by its opacity, which Qt does not count as invisible, so shown() could
    // not tell the two rows apart.
    EXPECT_EQ(inItem(u"list-row-parent"_s, u"zoomButton"_s)->opacity(), 1) << "it has children";
    EXPECT_EQ(inItem(u"list-row-untitled"_s, u"zoomButton"_s)->opacity(), 0);

    harness.click(inItem(u"list-row-untitled"_s, u"rowTitle"_s));
    // The selection may arrive later than the click, so it is waited for and the id is checked
    // within the same condition.
    EXPECT_TRUE(harness.waitFor([&] { return state._selectedNode() && state._selectedNode()->id == u"untitled"; }));
    harness.settle();
    EXPECT_EQ(list()->selectedNodeId(), u"untitled"_s);

    harness.click(inItem(u"list-row-parent"_s, u"zoomButton"_s));
    EXPECT_EQ(harness.find(u"listView"_s)->parentItem()->property("zoomed").toString(), u"parent"_s);

    harness.click(inItem(u"list-row-parent"_s, u"scoreArea"_s));
    QObject *dialog = harness.findObject(u"rowScoreDialog"_s);
    EXPECT_TRUE(harness.waitFor([&] { return dialog->property("opened").toBool(); }));
    auto *why = dialog->property("model").value<ScoreWhyModel *>();
    ASSERT_NE(why, nullptr);
    // The dialog and the row have to show the same number for the same node.
    EXPECT_EQ(why->totalText(), u"Score "_s + row(u"parent"_s)->scoreText());
    harness.click(harness.find(u"scoreDialogDismiss"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !dialog->property("visible").toBool(); }));

    harness.click(inItem(u"list-row-untitled"_s, u"checkArea"_s));
    EXPECT_TRUE(harness.waitFor([&] { return state.findNodeById(u"untitled"_s)->status == u"done"; }));
    // The status changes in the state before the write is necessarily finished, so the test also
    // waits until the store has nothing under way.
    EXPECT_TRUE(harness.waitFor([&] { return !state.nodeStore().hasInFlight(); }));
    harness.settle();
    EXPECT_EQ(list()->rowIds(), QStringList {u"parent"_s}) << "a done task leaves the open list";
}

// Six tasks alike except for id and title, so nothing but the tie-break orders them. The first
// order is taken as the measure and each forced rebuild has to repeat it.
TEST_F(TaskListView, EqualScoresKeepTheirOrderAcrossRebuilds)
{
    QList<Node> nodes;
    for (int i = 0; i < 6; ++i)
        nodes.append(task(u"same"_s + QString::number(i), u"Same "_s + QString::number(i)));
    seed(nodes);
    load();
    const QStringList first = list()->rowIds();
    EXPECT_EQ(first.size(), 6);
    for (int round = 0; round < 100; ++round) {
        list()->rebuild();
        ASSERT_EQ(list()->rowIds(), first) << "round " << round;
    }
}

using testing::Look;

// Adds the look, dark or light and German or English, as a parameter to the same fixture.
class TaskListScreenshots : public TaskListView, public ::testing::WithParamInterface<Look> {};

// Walks one set of nodes through the list's states and takes a screenshot of each. The steps build
// on each other: filters set for one picture remain for the next unless they are reset, and each
// popup must be gone before the following shot.
TEST_P(TaskListScreenshots, GroupedFlatBannersEmptyStatesCardAndMenu)
{
    const Look look = GetParam();
    // The font, theme and language are set before the view is loaded, so the first picture already
    // has them.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    Node overdue = task(u"overdue"_s, look.german ? u"Steuererklärung abgeben"_s : u"File the tax return"_s);
    overdue.deadline = now().addDays(-1);
    overdue.dueDate = now().addDays(-3);
    overdue.stars = 3;
    overdue.estimateMin = 90;
    Node today = task(u"today"_s, look.german ? u"Angebot schreiben"_s : u"Write the offer"_s);
    today.dueDate = now();
    // Reaches the state through the extra step in seed(); the check on inProgress() below confirms
    // that it arrived.
    today.startedAt = now().addSecs(-600);
    today.estimateMin = 45;
    today.recurrenceFreq = u"weekly"_s;
    Node soon = task(u"soon"_s, look.german ? u"Umzug planen"_s : u"Plan the move"_s);
    soon.deadline = now().addDays(6);
    soon.dueDate = now().addDays(1);
    Node child = testing::childTask(u"child"_s, u"soon"_s, now());
    child.status = u"done"_s;
    Node child2 = testing::childTask(u"child2"_s, u"soon"_s, now());
    Node goal = task(u"goal"_s, look.german ? u"Marathon laufen"_s : u"Run a marathon"_s);
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    Node old = task(u"old"_s, look.german ? u"Keller aufräumen"_s : u"Clear out the cellar"_s);
    old.createdAt = now().addDays(-60);
    Node done = task(u"done"_s, look.german ? u"Rechnung bezahlt"_s : u"Paid the invoice"_s);
    done.status = u"done"_s;
    done.completedAt = now();
    // A passed deadline on a finished task, so that the picture of the done list includes the case
    // where the label stays muted.
    done.deadline = now().addDays(-1);
    Node untitled = task(u"untitled"_s, QString());
    untitled.dueDate = now().addDays(12);
    seed({overdue, today, soon, child, child2, goal, old, done, untitled});
    load(QSize(1000, 640));
    ASSERT_NE(row(u"today"_s), nullptr);
    EXPECT_TRUE(row(u"today"_s)->inProgress());
    harness.screenshot(u"task-list-grouped-"_s + name);

    harness.click(inItem(u"list-row-overdue"_s, u"scoreArea"_s));
    QObject *dialog = harness.findObject(u"rowScoreDialog"_s);
    EXPECT_TRUE(harness.waitFor([&] { return dialog->property("opened").toBool(); }));
    harness.settle();
    harness.screenshot(u"task-list-score-card-"_s + name);
    QMetaObject::invokeMethod(dialog, "close");
    EXPECT_TRUE(harness.waitFor([&] { return !dialog->property("visible").toBool(); }));

    harness.click(inItem(u"sortMenuButton"_s, u"sortButton"_s));
    QObject *menu = harness.findObject(u"sortMenu"_s);
    EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    harness.settle();
    harness.screenshot(u"task-list-sort-menu-"_s + name);
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(harness.waitFor([&] { return !menu->property("visible").toBool(); }));

    harness.click(inItem(u"groupHeader_today"_s, u"groupToggle"_s));
    // Waits for the end of the chevron's turn, so the picture does not catch it halfway.
    EXPECT_TRUE(harness.waitFor([&] { return inItem(u"groupHeader_today"_s, u"groupChevron"_s)->rotation() == -90; }));
    harness.settle();
    harness.screenshot(u"task-list-collapsed-"_s + name);

    state.setListStatusFilter(u"done"_s);
    harness.settle();
    harness.screenshot(u"task-list-done-flat-"_s + name);

    state.setListReviewAging(true);
    harness.settle();
    harness.screenshot(u"task-list-review-"_s + name);
    state.setListReviewAging(false);

    state.setInProgressOnly(true);
    // The one started node is a task, so adding the goal facet makes sure that the in-progress
    // list is empty.
    state.setFacetFilter(u"goal"_s);
    harness.settle();
    harness.screenshot(u"task-list-empty-in-progress-"_s + name);
    state.setInProgressOnly(false);
    state.setSearchQuery(u"zzz"_s);
    // The search for "zzz" takes effect only after the debounce time; until then the picture would
    // show the former result.
    backend.clock->advance(AppState::searchDebounce);
    harness.settle();
    harness.screenshot(u"task-list-empty-"_s + name);
}

// The board's section header in list mode carries the segments and the sort menu: in a wide
// window in its one row, in a narrow one in the compact filter bar.
TEST_P(TaskListScreenshots, SectionHeaderInListModeWideAndCompact)
{
    const Look look = GetParam();
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    Node star = task(u"star"_s, u"Starred"_s);
    star.stars = 1;
    seed({star, task(u"plain"_s, u"Plain"_s)});
    // Loads the header anew in the same harness for each size, with the same seeded state behind
    // both.
    for (const QSize size : {QSize(1200, 140), QSize(420, 200)}) {
        QQuickItem *root = harness.load(QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle {\n"
                                                          "    color: Theme.page\n"
                                                          "    HomeSectionHeader { objectName: \"header\"; width: parent.width; boardViewMode: \"list\" }\n}\n"),
                                        size);
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        // 720 lies between the two widths tested, 1200 and 420. The compact controls must be
        // visible in the narrow window and hidden in the wide one, where the slots in the header's
        // row take their place.
        const bool compact = size.width() < 720;
        EXPECT_EQ(shown(u"compactSegments"_s), compact);
        EXPECT_EQ(shown(u"compactSortMenu"_s), compact);
        if (!compact) {
            EXPECT_TRUE(shown(u"listSegmentsSlot"_s));
            EXPECT_TRUE(shown(u"listSortSlot"_s));
        }
        harness.screenshot(u"task-list-header-"_s + (compact ? u"compact-"_s : u"wide-"_s) + name);
    }
}

// Runs both screenshot tests once for each look, with the look in the test's name.
INSTANTIATE_TEST_SUITE_P(TaskList, TaskListScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
