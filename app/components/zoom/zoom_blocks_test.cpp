/*
 * Tests the rules and models of the zoom view: a child tile's values and colours, the columns by
 * type, the edited description and the rims of the levels above. The value and stack tests put
 * nodes into a real AppState that has its own device store and a fixed clock, then read results
 * computed from it. The colour, column, description and rim tests call plain functions and need no
 * state. Tables of cases cover thresholds and precedence, often setting several conditions at once
 * to show which one wins.
 */
#include "components/detail/detail_rules.h"
#include "components/zoom/zoom_description_card_model.h"
#include "components/zoom/zoom_stack_model.h"
#include "components/zoom/zoom_subnode_tile_model.h"
#include "components/zoom/zoom_subnode_tile_values.h"
#include "components/zoom/zoom_type_columns_model.h"

#include "functions/attention.h"
#include "functions/ranking.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Wednesday 4 March 2026, 11:00.
QDateTime now()
{
    // Fixed, so that ages, deadlines and scores come out the same on every run.
    return testing::localAt(2026, 3, 4, 11, 0);
}

// An open task created two days before now, titled after its id. An empty parent leaves it at the
// top level.
Node task(const QString &id, const QString &parent = {})
{
    Node node = testing::openTask(id, now().addDays(-2));
    node.title = u"Task "_s + id;
    if (!parent.isEmpty())
        node.parentId = parent;
    return node;
}

// Works on its own copy, so the node passed in stays as it was.
Node ofKind(Node node, const QString &kind)
{
    testing::setKind(node, kind);
    return node;
}

// Sets the title after the kind, replacing the "Task" title that task() gave.
Node goal(const QString &id, const QString &parent = {})
{
    Node node = ofKind(task(id, parent), u"goal"_s);
    node.title = u"Goal "_s + id;
    return node;
}

// A state of its own with the device store and the clock the rules read.
class ZoomState : public ::testing::Test {
protected:
    ZoomState()
    {
        // The store is shared through a global pointer, so the destructor has to take it back
        // before prefs is destroyed.
        setSharedPrefs(&prefs);
        state->_setActiveWorkspaceId(u"ws"_s);
    }
    ~ZoomState() override
    {
        // Pending writes are cancelled first, then the state goes while the store is still
        // reachable. Leaving the state to the automatic member destruction would end it only after
        // the store was detached.
        state->_cancelNodeWrites();
        state.reset();
        setSharedPrefs(nullptr);
    }

    // Computes a tile as the view would, at the fixed moment. The child must exist in the state,
    // as it is dereferenced unchecked; an unknown parent is passed on as null.
    ZoomSubnodeTileValues values(const QString &childId, const QString &parentId) const
    {
        const Node child = *state->findNodeById(childId);
        const Node *parentNode = state->findNodeById(parentId);
        const std::optional<Node> parent = parentNode ? std::optional<Node>(*parentNode) : std::nullopt;
        return zoomSubnodeTileValues(*state, child, parent ? &*parent : nullptr, AttentionMoment(now()));
    }

    // The order of these members matters: prefs needs the directory's path and state needs the
    // messenger, and destruction runs the other way round.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {now()};
    AppMessenger messenger;
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
};

// ---- the tile's values ----

using ZoomTileValues = ZoomState;

TEST_F(ZoomTileValues, ALeafScoresWithItsParentsDatesAContainerWithItsLeader)
{
    Node parent = task(u"p"_s);
    parent.deadline = now().addDays(1);
    parent.stars = 2;
    const Node leaf = task(u"a"_s, u"p"_s);
    state->_nodes({parent, leaf, task(u"b"_s, u"p"_s)});

    const ZoomSubnodeTileValues plain = values(u"a"_s, u"p"_s);
    // What a leaf takes over from its parent for scoring: the deadline and the stars.
    const ParentEffective handed {.deadline = *parent.deadline, .stars = 2};
    EXPECT_DOUBLE_EQ(plain.score, computeAttentionScore(leaf, now(), handed));
    EXPECT_GT(plain.score, computeAttentionScore(leaf, now())) << "the parent's deadline counts";
    EXPECT_EQ(plain.childCount, 0);
    EXPECT_TRUE(plain.scoreShown);
    EXPECT_TRUE(plain.zoomShown);

    // The same task with one child of its own becomes a container, and its score then comes from
    // the container rule instead.
    state->_nodes({parent, leaf, task(u"b"_s, u"p"_s), task(u"a1"_s, u"a"_s)});
    const ZoomSubnodeTileValues container = values(u"a"_s, u"p"_s);
    EXPECT_EQ(container.childCount, 1);
    EXPECT_DOUBLE_EQ(container.score, state->getContainerScoreInfo(*state->findNodeById(u"a"_s)).score);
    EXPECT_EQ(container.subtasksTotal, 1);
    EXPECT_TRUE(container.progressShown) << "a counted subtask shows the subtask bar";
    EXPECT_FALSE(container.goalProgressShown);
}

TEST_F(ZoomTileValues, AGoalOfOnlyDeletedSubtasksCountsItsDirectChildren)
{
    Node done = testing::doneTask(u"t"_s, now().addDays(-1));
    done.goalId = u"g"_s;
    // The state must first hold the finished task, because only its disappearance in the next call
    // leaves a completion behind.
    state->_nodes({task(u"p"_s), goal(u"g"_s, u"p"_s), done});
    // Deleting the finished task leaves its completion behind as the goal's only subtask.
    state->_nodes({task(u"p"_s), goal(u"g"_s, u"p"_s)});
    // Stops here if no completion was recorded, since the checks below would then test an ordinary
    // empty goal.
    ASSERT_EQ(state->getGoalTombstones(u"g"_s).size(), 1);

    const ZoomSubnodeTileValues alone = values(u"g"_s, u"p"_s);
    EXPECT_EQ(alone.subtasksTotal, 1);
    EXPECT_EQ(alone.childCount, 0);
    EXPECT_DOUBLE_EQ(alone.score, computeAttentionScore(*state->findNodeById(u"g"_s), now(), {}))
        << "without children the goal scores itself";
    EXPECT_TRUE(alone.goalProgressShown);

    // A linked note is no subtask, but it is a child to zoom into.
    Node note = ofKind(task(u"n"_s), u"note"_s);
    // The note hangs on the goal through goalId, not parentId, and still counts as a child.
    note.goalId = u"g"_s;
    state->_nodes({task(u"p"_s), goal(u"g"_s, u"p"_s), note});
    const ZoomSubnodeTileValues withNote = values(u"g"_s, u"p"_s);
    EXPECT_EQ(withNote.childCount, 1);
    EXPECT_DOUBLE_EQ(withNote.score, state->getContainerScoreInfo(*state->findNodeById(u"g"_s)).score);
}

TEST_F(ZoomTileValues, ADoneTaskShowsNeitherScoreNorBadges)
{
    Node done = testing::doneTask(u"d"_s, now().addDays(-1));
    done.parentId = u"p"_s;
    // Five postponements and a linked goal would each bring a badge on an open task, so both being
    // absent comes from the done state alone. The goal's title is filled in all the same.
    done.deferCount = 5;
    done.goalId = u"g"_s;
    state->_nodes({task(u"p"_s), goal(u"g"_s), done});
    const ZoomSubnodeTileValues v = values(u"d"_s, u"p"_s);
    EXPECT_TRUE(v.done);
    EXPECT_FALSE(v.scoreShown);
    EXPECT_FALSE(v.postponedShown);
    EXPECT_FALSE(v.goalBadgeShown);
    EXPECT_EQ(v.linkedGoalTitle, u"Goal g"_s);
}

// The values 2 and 3 sit on either side of the threshold.
struct PostponedCase {
    qint64 count;
    bool shown;
};
class ZoomTilePostponed : public ZoomState, public ::testing::WithParamInterface<PostponedCase> { };
TEST_P(ZoomTilePostponed, TheBadgeShowsFromThreePostponements)
{
    Node child = task(u"a"_s, u"p"_s);
    child.deferCount = GetParam().count;
    state->_nodes({task(u"p"_s), child});
    EXPECT_EQ(values(u"a"_s, u"p"_s).postponedShown, GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Zoom, ZoomTilePostponed,
    ::testing::Values(PostponedCase {0, false}, PostponedCase {2, false}, PostponedCase {3, true}, PostponedCase {7, true}));

TEST_F(ZoomTileValues, NotesAndFilesCarryNoScoreToggleZoomOrRows)
{
    Node note = ofKind(task(u"n"_s, u"p"_s), u"note"_s);
    // The note gets stars, an effort, a deadline and a child, so every part that stays hidden is
    // hidden because of the kind and not for lack of data.
    note.stars = 2;
    note.estimateMin = 30;
    note.deadline = now().addDays(2);
    Node file = ofKind(task(u"f"_s, u"p"_s), u"file"_s);
    file.fileName = u"plan.pdf"_s;
    file.fileSize = 2048;
    file.stars = 1;
    state->_nodes({task(u"p"_s), note, file, task(u"n1"_s, u"n"_s)});

    const ZoomSubnodeTileValues n = values(u"n"_s, u"p"_s);
    EXPECT_TRUE(n.note);
    EXPECT_FALSE(n.task) << "no completion toggle";
    EXPECT_FALSE(n.scoreShown);
    EXPECT_FALSE(n.zoomShown);
    EXPECT_FALSE(n.starsShown);
    EXPECT_FALSE(n.progressShown);
    EXPECT_FALSE(n.metaShown);
    EXPECT_TRUE(n.editShown) << "a note's edit button opens the note window";

    const ZoomSubnodeTileValues f = values(u"f"_s, u"p"_s);
    EXPECT_TRUE(f.file);
    EXPECT_FALSE(f.editShown);
    EXPECT_FALSE(f.zoomShown);
    EXPECT_FALSE(f.scoreShown);
    EXPECT_FALSE(f.starsShown);
}

TEST_F(ZoomTileValues, TheGoalBadgeNamesOnlyAnotherGoalThanTheParent)
{
    Node linkedHere = task(u"a"_s);
    // This task is linked to the very goal whose tiles are shown, so a badge would repeat the
    // parent. The other one points to a different goal and names it.
    linkedHere.goalId = u"g"_s;
    Node linkedElsewhere = task(u"b"_s);
    linkedElsewhere.goalId = u"h"_s;
    Node other = goal(u"h"_s);
    other.title = u"Run a marathon"_s;
    state->_nodes({goal(u"g"_s), other, linkedHere, linkedElsewhere});
    EXPECT_FALSE(values(u"a"_s, u"g"_s).goalBadgeShown);
    const ZoomSubnodeTileValues elsewhere = values(u"b"_s, u"g"_s);
    EXPECT_TRUE(elsewhere.goalBadgeShown);
    EXPECT_EQ(elsewhere.linkedGoalTitle, u"Run a marathon"_s);
}

TEST_F(ZoomTileValues, AGoalShowsProgressOnlyWithAWindowAnotherModeOrSubtasks)
{
    Node bare = goal(u"g1"_s, u"p"_s);
    // Counts by subtasks but has neither a window nor any subtasks, so there is nothing to show.
    bare.goalMode = u"subtasks"_s;
    Node windowed = goal(u"g2"_s, u"p"_s);
    windowed.goalStart = now().addDays(-5);
    windowed.goalEnd = now().addDays(5);
    Node manual = goal(u"g3"_s, u"p"_s);
    manual.goalMode = u"manual"_s;
    // 40 is expected to read as a progress of 0.4 below.
    manual.goalCurrent = 40;
    state->_nodes({task(u"p"_s), bare, windowed, manual});
    EXPECT_FALSE(values(u"g1"_s, u"p"_s).progressShown);
    EXPECT_TRUE(values(u"g2"_s, u"p"_s).goalProgressShown);
    const ZoomSubnodeTileValues m = values(u"g3"_s, u"p"_s);
    EXPECT_TRUE(m.progressShown);
    EXPECT_DOUBLE_EQ(m.goalProgress.progress, 0.4);
}

TEST_F(ZoomTileValues, AContainerOfDoneChildrenStillShowsItsOwnScore)
{
    Node finished = testing::doneTask(u"a1"_s, now().addDays(-1));
    finished.parentId = u"a"_s;
    state->_nodes({task(u"p"_s), task(u"a"_s, u"p"_s), finished});
    const ZoomSubnodeTileValues v = values(u"a"_s, u"p"_s);
    // A finished child still counts, so the tile is scored as a container and not as a leaf.
    ASSERT_EQ(v.childCount, 1);
    EXPECT_DOUBLE_EQ(v.score, state->getContainerScoreInfo(*state->findNodeById(u"a"_s)).score);
    EXPECT_GT(v.score, -900);
    EXPECT_TRUE(v.scoreShown);
}

TEST_F(ZoomTileValues, EffortFallsBackToTheNextStepAndFillsTheMetaRow)
{
    Node own = task(u"a"_s, u"p"_s);
    // Three situations follow: a has its own 45 minutes, b has none and takes the 20 of its child
    // b1, and c has neither, which leaves its meta row hidden.
    own.estimateMin = 45;
    Node step = task(u"b1"_s, u"b"_s);
    step.estimateMin = 20;
    state->_nodes({task(u"p"_s), own, task(u"b"_s, u"p"_s), step, task(u"c"_s, u"p"_s)});
    EXPECT_EQ(values(u"a"_s, u"p"_s).effort, 45);
    EXPECT_EQ(values(u"b"_s, u"p"_s).effort, 20);
    EXPECT_TRUE(values(u"b"_s, u"p"_s).metaShown);
    EXPECT_FALSE(values(u"c"_s, u"p"_s).metaShown);
}

// ---- the tile's colours ----

struct FrameCase {
    const char *name;
    // The rows of the table below fill these flags by position, so their order must not change.
    bool dragging, critical, overripe, selected, paused, done;
    QColor border;
    double width;
    QColor lightBackground;
};
// Four clearly different colours, so a border taken from the wrong case cannot pass by chance.
const QColor kAccent(0x30, 0x60, 0xE0);
const QColor kDanger(0xD0, 0x20, 0x20);
const QColor kWarning(0xE0, 0x90, 0x10);
const QColor kPlain(0xE4, 0xE6, 0xE3);

QColor faded(QColor color, double alpha)
{
    // setAlphaF takes a float in Qt 6, and the same rounding is needed for the exact colour
    // comparison.
    color.setAlphaF(float(alpha));
    return color;
}

// Checks the border's order of precedence: dragging, critical, overripe, selected, paused, plain.
class ZoomTileFrame : public ::testing::TestWithParam<FrameCase> { };
TEST_P(ZoomTileFrame, FirstMatchingCaseWins)
{
    const FrameCase &c = GetParam();
    ZoomSubnodeTileValues v;
    v.critical = c.critical;
    v.overripe = c.overripe;
    v.paused = c.paused;
    v.done = c.done;
    ZoomSubnodeTileLook look;
    look.dragging = c.dragging;
    look.selected = c.selected;
    look.accent = kAccent;
    look.danger = kDanger;
    look.warning = kWarning;
    look.borderColor = kPlain;
    const ZoomSubnodeTileColors colors = zoomSubnodeTileColors(v, look);
    EXPECT_EQ(colors.border, c.border);
    EXPECT_DOUBLE_EQ(colors.borderWidth, c.width);
    EXPECT_EQ(colors.background, c.lightBackground);
}
// Rows switch on lower-ranked flags as well: "Critical" is also overripe and selected, yet expects
// the danger colour at 3.5. The background is decided separately, so that same row has the
// background of a selected tile, and "Overripe" is faded to 0.65 because it is done.
INSTANTIATE_TEST_SUITE_P(Zoom, ZoomTileFrame,
    ::testing::Values(FrameCase {"Dragging", true, true, true, true, true, false, kAccent, 1.5, Qt::white},
        FrameCase {"Critical", false, true, true, true, false, false, kDanger, 3.5, QColor(0xEF, 0xF6, 0xFF)},
        FrameCase {"Overripe", false, false, true, false, false, true, kWarning, 3.5, faded(QColor(0xF8, 0xFA, 0xFC), 0.65)},
        FrameCase {"Selected", false, false, false, true, true, false, kAccent, 2, QColor(0xEF, 0xF6, 0xFF)},
        FrameCase {"Paused", false, false, false, false, true, false, QColor(0xC9, 0xD1, 0xD1), 1.5,
            faded(QColor(0xF1, 0xF5, 0xF9), 0.75)},
        FrameCase {"Plain", false, false, false, false, false, false, kPlain, 1, QColor(0xF7, 0xF7, 0xF4)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZoomTileColors, TitleTakesTheKindsColourThenMutedWhenDone)
{
    ZoomSubnodeTileLook look;
    look.titleColor = Qt::black;
    look.mutedColor = Qt::gray;
    look.noteColor = Qt::yellow;
    look.linkColor = Qt::cyan;
    look.facetColor = Qt::magenta;
    ZoomSubnodeTileValues v;
    EXPECT_EQ(zoomSubnodeTileColors(v, look).title, QColor(Qt::black));
    // Stays true to the end of the test, so each kind set below has to win against the muted
    // colour.
    v.done = true;
    EXPECT_EQ(zoomSubnodeTileColors(v, look).title, QColor(Qt::gray));
    v.note = true;
    EXPECT_EQ(zoomSubnodeTileColors(v, look).title, QColor(Qt::yellow)) << "a note keeps its colour when done";
    v.note = false;
    v.link = true;
    EXPECT_EQ(zoomSubnodeTileColors(v, look).title, QColor(Qt::cyan));
    v.link = false;
    v.file = true;
    EXPECT_EQ(zoomSubnodeTileColors(v, look).title, QColor(Qt::magenta));
}

// ---- the type columns ----

struct ColumnCase {
    const char *name;
    QStringList facets;
    QString kind;
    QStringList columns;
};
class ZoomTypeColumnSorting : public ::testing::TestWithParam<ColumnCase> { };
TEST_P(ZoomTypeColumnSorting, EachChildStandsInEveryColumnItFits)
{
    Node child = task(u"c"_s);
    child.facets = GetParam().facets;
    child.kind = GetParam().kind;
    QStringList holding;
    // Collects the keys in column order, not in the order of the facets. An item with the facets
    // file and task is therefore expected as task, file.
    for (const ZoomTypeColumnNodes &column : zoomTypeColumns({child})) {
        if (column.nodeIds.contains(u"c"_s))
            holding << column.key;
    }
    EXPECT_EQ(holding, GetParam().columns);
}
// Without facets the kind decides, trimmed and regardless of case, so " File " lands under file. A
// file facet on a node of kind task opens no file column, and an unknown facet fits none.
INSTANTIATE_TEST_SUITE_P(Zoom, ZoomTypeColumnSorting,
    ::testing::Values(ColumnCase {"Task", {u"task"_s}, u"task"_s, {u"task"_s}},
        ColumnCase {"TaskAndGoal", {u"task"_s, u"goal"_s}, u"task"_s, {u"task"_s, u"goal"_s}},
        ColumnCase {"FileItem", {u"file"_s}, u"file"_s, {u"file"_s}},
        ColumnCase {"FileItemThatIsATask", {u"file"_s, u"task"_s}, u"file"_s, {u"task"_s, u"file"_s}},
        ColumnCase {"FileKindWithoutFacets", {}, u" File "_s, {u"file"_s}},
        ColumnCase {"TaskCarryingAFileFacetLater", {u"task"_s, u"file"_s}, u"task"_s, {u"task"_s}},
        ColumnCase {"NoteAndLink", {u"note"_s, u"link"_s}, u"note"_s, {u"note"_s, u"link"_s}},
        ColumnCase {"Unknown", {u"idea"_s}, u"idea"_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZoomTypeColumns, KeepTheChildrensOrderInTheFixedColumnOrder)
{
    const QList<ZoomTypeColumnNodes> columns
        = zoomTypeColumns({task(u"b"_s), ofKind(task(u"n"_s), u"note"_s), task(u"a"_s)});
    // All five columns are present even when nothing stands in them.
    ASSERT_EQ(columns.size(), 5);
    // b stays before a because the children's own order is kept and nothing is sorted by name.
    EXPECT_EQ(columns[0], (ZoomTypeColumnNodes {u"task"_s, {u"b"_s, u"a"_s}}));
    EXPECT_EQ(columns[1], (ZoomTypeColumnNodes {u"note"_s, {u"n"_s}}));
    EXPECT_EQ(columns[2].key, u"link"_s);
    EXPECT_EQ(columns[3].key, u"goal"_s);
    EXPECT_EQ(columns[4].key, u"file"_s);
}

// ---- the description ----

struct DescriptionCase {
    const char *name;
    QString typed;
    std::optional<QString> body;
};
class ZoomDescription : public ::testing::TestWithParam<DescriptionCase> { };
TEST_P(ZoomDescription, IsTrimmedAndEmptyClearsTheBody)
{
    Node node = task(u"p"_s);
    node.body = u"Old text"_s;
    // Lies 90 seconds after now, so the time stamps checked below can only come from the edit.
    const QDateTime at = now().addSecs(90);
    const Node described = withEditedBody(node, GetParam().typed, at);
    // Wrapping the body in an optional lets the same comparison cover a text and a cleared body,
    // which is nullopt.
    EXPECT_EQ(std::optional<QString>(described.body), GetParam().body);
    EXPECT_EQ(described.updatedAt, at);
    EXPECT_EQ(described.touchedAt, at);
    EXPECT_EQ(described.title, node.title);
}
// Only the ends are trimmed: the blank line between "One" and "Two" stays, while text made of
// nothing but spaces, tabs and breaks clears the body.
INSTANTIATE_TEST_SUITE_P(Zoom, ZoomDescription,
    ::testing::Values(DescriptionCase {"Text", u"New plan"_s, u"New plan"_s},
        DescriptionCase {"SpacesAround", u"  \n New plan\n\n "_s, u"New plan"_s},
        DescriptionCase {"InnerLinesKept", u"One\n\nTwo\n"_s, u"One\n\nTwo"_s},
        DescriptionCase {"OnlySpacesAndBreaks", u"  \n \n\t "_s, std::nullopt},
        DescriptionCase {"Empty", u""_s, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the rims ----

TEST(ZoomRims, ThreeLevelsDownStackThreeRimsSeventeenPixelsApart)
{
    EXPECT_TRUE(zoomRimPlaces(1, 900).isEmpty()) << "the first level has no rims";
    const QList<ZoomRimPlace> rims = zoomRimPlaces(4, 900);
    ASSERT_EQ(rims.size(), 3);
    // For rim i of three, the second value is 900 - 34 * (3 - i) and the third is 17 * i. The
    // outermost gives 798 and 0, the innermost 866 and 34.
    EXPECT_EQ(rims[0], (ZoomRimPlace {0, 900 - 102, 0}));
    EXPECT_EQ(rims[1], (ZoomRimPlace {1, 900 - 68, 17}));
    EXPECT_EQ(rims[2], (ZoomRimPlace {2, 900 - 34, 34}));
}

using ZoomStack = ZoomState;

TEST_F(ZoomStack, PoppingToTheFirstLevelDropsEveryRim)
{
    // A single chain in which each task is the parent of the next, so every push goes one level
    // deeper.
    state->_nodes({task(u"a"_s), task(u"b"_s, u"a"_s), task(u"c"_s, u"b"_s), task(u"d"_s, u"c"_s)});
    ZoomStackModel stack;
    stack.setState(state.get());
    stack.setWindowWidth(1000);
    stack.setRootId(u"a"_s);
    // Attached after the root is set, so it counts only the pushes and pops that follow.
    QSignalSpy levels(&stack, &ZoomStackModel::levelChanged);
    stack.push(u"b"_s, u"Task b"_s);
    stack.push(u"c"_s, u"Task c"_s);
    stack.push(u"d"_s, u"Task d"_s);
    EXPECT_EQ(stack.currentId(), u"d"_s);
    // The rims stand for the levels above the current one, here a, b and c but not d.
    ASSERT_EQ(stack.rims().size(), 3);
    EXPECT_EQ(stack.rims().first().toMap().value(u"title"_s).toString(), u"Task a"_s);
    // Three rims of 17 pixels each.
    EXPECT_DOUBLE_EQ(stack.rimBand(), 51);

    // An ancestor renamed meanwhile shows its new title.
    QList<Node> nodes = state->nodes();
    // Index 1 is b, pushed as "Task b". The rim has to show the title now in the state rather than
    // the one handed to push.
    nodes[1].title = u"Renamed"_s;
    state->_nodes(nodes);
    EXPECT_EQ(stack.rims().at(1).toMap().value(u"title"_s).toString(), u"Renamed"_s);

    stack.popTo(0);
    EXPECT_EQ(stack.currentId(), u"a"_s);
    EXPECT_TRUE(stack.rims().isEmpty());
    // Three pushes and one pop: going back over three levels at once is a single change.
    EXPECT_EQ(levels.size(), 4);
    stack.popTo(0);
    EXPECT_EQ(levels.size(), 4) << "the current level is no level to go back to";
}

} // namespace
} // namespace kirt
