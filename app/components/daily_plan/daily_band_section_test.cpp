/*
 * Checks the backlog at three depths: its rules as plain functions, the whole section rendered in
 * a window, and the list model alone under Qt's model tester. In the rendered tests, data goes
 * into the application state first, load() then builds the QML scene, and the test acts through
 * mouse, keys or model calls and reads the result back from items, the model and the state. The
 * application state, the texts and the theme are shared by the whole process, so the fixture sets
 * them up before a test and puts them back after it. The state notifies on a later turn of the
 * event loop, so a direct change to it is followed by harness.settle() before items are read.
 */
#include "daily_band_pool_filter_model.h"
#include "daily_band_pool_rules.h"
#include "daily_band_rows_model.h"
#include "daily_band_section_model.h"

#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/daily_band_store.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/meeting.h"
#include "models/project.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QAbstractItemModelTester>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// --- Rules ------------------------------------------------------------------------------------

struct LayoutCase {
    // Becomes the last part of the test's name, so it has to be unique within its suite and may
    // hold only letters, digits and underscores.
    const char *name;
    double section;
    double window;
    DailyBandSectionLayout layout;
};

class SectionLayouts : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(SectionLayouts, ByTheSectionsAndTheWindowsWidth)
{
    EXPECT_EQ(dailyBandSectionLayout(GetParam().section, GetParam().window), GetParam().layout);
}

// Both limits are straddled by one pixel: a section of 859 stacks and one of 860 gets two columns,
// a window of 720 still stacks and one of 719 is compact. The last two rows hold the section at
// 680, so only the window's width can have tipped the result.
INSTANTIATE_TEST_SUITE_P(DailyBandPoolRules, SectionLayouts,
    ::testing::Values(LayoutCase {"OnePixelShortOfTwoColumns", 859, 907, DailyBandSectionLayout::Stacked},
        LayoutCase {"TwoColumnsFrom860", 860, 908, DailyBandSectionLayout::Wide},
        LayoutCase {"NoSwitchFrom720", 680, 720, DailyBandSectionLayout::Stacked},
        LayoutCase {"SwitchBelow720", 680, 719, DailyBandSectionLayout::Compact}),
    [](const auto &info) { return std::string(info.param.name); });

// The direction belongs to the chosen key. Effort chosen twice leaves sortDescending true, and the
// change to score has to drop it again, otherwise the new key would start reversed.
TEST(DailyBandPoolRules, AKeyChosenTwiceReversesAndAnotherKeyStartsInItsNaturalOrder)
{
    DailyBandViewSettings settings;
    dailyBandChooseSort(settings, u"effort"_s);
    EXPECT_EQ(settings.sortKey, u"effort"_s);
    EXPECT_FALSE(settings.sortDescending);
    dailyBandChooseSort(settings, u"effort"_s);
    EXPECT_TRUE(settings.sortDescending);
    dailyBandChooseSort(settings, u"score"_s);
    EXPECT_EQ(settings.sortKey, u"score"_s);
    EXPECT_FALSE(settings.sortDescending);
}

struct MetricCase {
    const char *name;
    QString sortKey;
    qint64 minutes;
    // Counted from the test's fixed present: -1 is the day before, and an empty value leaves the
    // task without a deadline.
    std::optional<int> deadlineInDays;
    bool planned;
    QString text;
    bool critical;
    QString tooltip;
};

class PoolMetrics : public ::testing::TestWithParam<MetricCase> { };

TEST_P(PoolMetrics, ShowTheSortKeysFigure)
{
    // A fixed present, because the expected words depend on it: with 5 January as today, -1 day
    // reads "Yesterday" and 9 days ahead reads "14. Jan".
    const QDateTime now(QDate(2026, 1, 5), QTime(10, 0));
    DailyBandPoolLine line;
    line.node = testing::openTask(u"t"_s, now);
    line.minutes = GetParam().minutes;
    // The same score and minutes are set whatever the sort key, so a metric that read the wrong
    // figure would show up as a wrong text.
    line.score = 42;
    line.planned = GetParam().planned;
    if (GetParam().deadlineInDays)
        line.node.deadline = QDateTime(now.date().addDays(*GetParam().deadlineInDays), QTime(12, 0));
    const DailyBandPoolMetric metric = dailyBandPoolMetric(line, GetParam().sortKey, now, false);
    EXPECT_EQ(metric.text, GetParam().text);
    EXPECT_EQ(metric.critical, GetParam().critical);
    EXPECT_EQ(metric.tooltip, GetParam().tooltip);
}

// Zero minutes stand for a missing estimate and give a dash, while 90 become "1 h 30". The last
// row has an overdue deadline and sorts by deadline, yet expects "planned" and not critical: being
// planned is looked at before the sort key.
INSTANTIATE_TEST_SUITE_P(DailyBandPoolRules, PoolMetrics,
    ::testing::Values(MetricCase {"EffortWithoutEstimate", u"effort"_s, 0, {}, false, u"–"_s, false, {}},
        MetricCase {"Effort", u"effort"_s, 90, {}, false, u"1 h 30"_s, false, {}},
        MetricCase {"NoDeadline", u"deadline"_s, 30, {}, false, u"none"_s, false, {}},
        MetricCase {"OverdueDeadline", u"deadline"_s, 30, -1, false, u"Yesterday"_s, true, {}},
        MetricCase {"DeadlineAhead", u"deadline"_s, 30, 9, false, u"14. Jan"_s, false, {}},
        MetricCase {"Score", u"score"_s, 30, {}, false, u"42"_s, false, u"Importance 42"_s},
        MetricCase {"PlannedWhateverTheKey", u"deadline"_s, 30, -1, true, u"planned"_s, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DailyBandPoolRules, TheFactsLeaveOutWhatTheMetricShows)
{
    const QDateTime now(QDate(2026, 1, 5), QTime(10, 0));
    DailyBandPoolLine line;
    line.node = testing::openTask(u"t"_s, now);
    // One hour ahead of the present and still expected to be critical: a deadline on today's date
    // counts, not only one that has passed.
    line.node.deadline = QDateTime(now.date(), QTime(11, 0));
    line.minutes = 45;
    // Sorted by score, the metric shows neither effort nor deadline, so both remain as facts.
    // Sorted by either of those two, that one becomes the metric and its fact has to be empty, or
    // the line would say the same thing twice.
    const DailyBandPoolFacts byScore = dailyBandPoolFacts(line, u"score"_s, now, false);
    EXPECT_EQ(byScore.effort, u"45 min"_s);
    EXPECT_EQ(byScore.deadline, u"deadline Today"_s);
    EXPECT_TRUE(byScore.deadlineCritical);
    EXPECT_EQ(dailyBandPoolFacts(line, u"effort"_s, now, false).effort, QString());
    EXPECT_EQ(dailyBandPoolFacts(line, u"deadline"_s, now, false).deadline, QString());
}

struct EmptyCase {
    const char *name;
    // Filled by position in the rows below: the search text, the project filter, a second filter
    // that gives the same text, in progress, and fits. This is also the order in which the reasons
    // win.
    DailyBandPoolEmptyFacts facts;
    QString key;
};

class PoolEmptyTexts : public ::testing::TestWithParam<EmptyCase> { };

TEST_P(PoolEmptyTexts, TheFirstReasonThatHolds)
{
    EXPECT_EQ(dailyBandPoolEmptyKey(GetParam().facts), GetParam().key);
}

// The stronger reasons are tested with weaker ones switched on beneath them. In the InProgress row
// the search is empty, both filters are off, and in progress and fits are on: the answer has to be
// the in-progress text, not the one for fits. A search of two blanks counts as no search, while "
// zz " with blanks around it counts as one.
INSTANTIATE_TEST_SUITE_P(DailyBandPoolRules, PoolEmptyTexts,
    ::testing::Values(
        EmptyCase {"SearchBeforeEveryFilter", {u" zz "_s, true, true, true, true}, u"daily_band_pool_no_search_results"_s},
        EmptyCase {"BlankSearchIsNone", {u"  "_s, false, true, true, true}, u"daily_band_pool_none_filtered"_s},
        EmptyCase {"ProjectFilter", {{}, true, false, true, true}, u"daily_band_pool_none_filtered"_s},
        EmptyCase {"InProgress", {{}, false, false, true, true}, u"daily_band_pool_none_in_progress"_s},
        EmptyCase {"Fits", {{}, false, false, false, true}, u"daily_band_pool_none_fit"_s},
        EmptyCase {"Nothing", {}, u"daily_band_pool_empty"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// Names and counts run over both lists together: one choice in either list shows its own name, and
// one in each makes 1 + 1 = "2 filters". The last argument picks the language, which is why the
// final line expects the German plural.
TEST(DailyBandPoolRules, TheFilterLabelNamesOneChoiceAndCountsMore)
{
    EXPECT_EQ(dailyBandPoolFilterLabel({}, {}, false), u"Filter"_s);
    EXPECT_EQ(dailyBandPoolFilterLabel({}, {u"urgent"_s}, false), u"urgent"_s);
    EXPECT_EQ(dailyBandPoolFilterLabel({u"Launch"_s}, {}, false), u"Launch"_s);
    EXPECT_EQ(dailyBandPoolFilterLabel({u"Launch"_s}, {u"urgent"_s}, false), u"2 filters"_s);
    EXPECT_EQ(dailyBandPoolFilterLabel({u"Launch"_s}, {u"urgent"_s}, true), u"2 Filter"_s);
}

// --- The section ------------------------------------------------------------------------------

constexpr const char *sectionQml = R"(
import QtQuick
import Kirt

Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property string zoomed

    DailyBandSection {
        objectName: "section"
        anchors.fill: parent
        onOpenZoom: id => root.zoomed = id
    }
}
)";

// Without minutes the task has no estimate: its effort shows as a dash and it sorts as the
// smallest.
Node task(const QString &id, const QString &title, std::optional<qint64> minutes, const QString &project = {})
{
    return testing::titledTask(id, title, minutes, project);
}

// Monday, 5 January 2026 at 09:45: a review meeting until 10:00 and a planned task behind it; in
// the backlog a project with a task tree two levels deep whose top task is planned, tasks with
// and without estimates and deadlines, and one in progress.
class DailyBandSectionViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared pointer leads to a member of this fixture, so TearDown has to take it back
        // before the fixture is destroyed.
        setSharedPrefs(&prefs);
        // The expected texts in the tests below are English; TearDown switches back to German.
        TextLookup::instance()->setGerman(false);
        state.preferences().setWorkHours(8, 17, 540);
        // The entries that are read and removed are those of the shown day, so the offset is set
        // before each round. Going through 1 first and 0 last ends on the day the tests work with.
        for (int offset : {1, 0}) {
            state.setDailyBandOffset(offset);
            for (const DailyBandEntry &entry : state.dailyBandEntries())
                state.removeFromDailyBand(entry.id);
        }
        state.setDailyBandOffset(0);
        state.selectNode(std::nullopt);
        state.setInProgressOnly(false);
        state.clearDayPlanFilters();
    }
    void TearDown() override
    {
        // Checked before the clean-up starts, so a warning raised by the clean-up itself does not
        // count against the test. A QML warning at any earlier point in the test fails it here.
        EXPECT_EQ(harness.warnings(), QStringList());
        // The loaded section is still alive at this point, since the harness goes only with the
        // fixture, and it goes on reacting to these changes. Selection and filters are let go
        // before the nodes, projects and tags they refer to.
        state.selectNode(std::nullopt);
        state.setInProgressOnly(false);
        state.clearDayPlanFilters();
        state.setProjectFilter();
        state.setDailyBandOffset(0);
        state.calendarState().meetings.clear();
        state._nodes({});
        // Walks a copy, because each deletion changes the state's own list. The tags below are
        // handled the same way.
        for (const Project &project : QList<Project>(state.projects()))
            testing::runTask(state.deleteProject(project.id));
        for (const Tag &tag : QList<Tag>(state.tags()))
            testing::runTask(state.deleteTag(tag.id));
        // An empty store drops the plans of every day at once, whereas SetUp clears only the days
        // at offsets 1 and 0.
        state.bandStore() = DailyBandStore();
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
        setSharedPrefs(nullptr);
    }

    // Called before load() so that the first build already sees the full day. Several tests rely
    // on these exact figures, so a changed estimate, deadline or start time shifts their expected
    // orders and texts.
    void fillDay()
    {
        testing::runTask(state.addProject(Project {u"p-launch"_s, u"Launch"_s, u"#7C3AED"_s, {}, {}}));
        testing::runTask(state.addProject(Project {u"p-ops"_s, u"Operations"_s, u"#EA580C"_s, {}, {}}));
        Node site = task(u"site"_s, u"Launch the new site"_s, 60, u"p-launch"_s);
        Node copy = task(u"copy"_s, u"Write the page copy"_s, 45, u"p-launch"_s);
        // The tree hangs together by ids: hero points to copy and copy to site. Hero is therefore
        // two levels down and gets a line only when both of its ancestors are open.
        copy.parentId = site.id;
        Node hero = task(u"hero"_s, u"Pick the hero image"_s, 20, u"p-launch"_s);
        hero.parentId = copy.id;
        Node login = task(u"login"_s, u"Fix the login timeout"_s, 90, u"p-ops"_s);
        // Yesterday, so overdue: the line leads the order by deadline and shows its metric in the
        // danger colour.
        login.deadline = QDateTime(day.addDays(-1), QTime(17, 0));
        login.stars = 2;
        Node mails = task(u"mails"_s, u"Answer mails"_s, std::nullopt);
        Node report = task(u"report"_s, u"Quarterly report"_s, 120, u"p-ops"_s);
        report.deadline = QDateTime(day.addDays(3), QTime(12, 0));
        // The start time is what puts a task in progress. Report is the only task given one here,
        // and the in-progress test expects exactly this one line.
        report.startedAt = QDateTime(day.addDays(-1), QTime(9, 0));
        Node review = task(u"review"_s, u"Review the budget"_s, 30);
        state._nodes({site, copy, hero, login, mails, report, review});
        // Runs from 9:00 for 60 minutes and so ends at 10:00, with the clock at 9:45 in the middle
        // of it. Advancing the clock by 15 minutes ends the meeting and makes the first planned
        // task current.
        state.calendarState().meetings = {meeting(u"Design review"_s, 9, 0, 60)};
        // Planning passes only an id, so the nodes are put into the state first. The order matters
        // too: review is planned ahead of site and is the task the band calls "Up next".
        state.planOnDailyBand(u"review"_s);
        state.planOnDailyBand(u"site"_s);
    }
    Meeting meeting(const QString &title, int hour, int minute, int length) const
    {
        // The title also serves as the id, so two meetings on one day need different titles. The
        // length is in minutes and addSecs takes seconds: 60 becomes 3600.
        const QDateTime start(day, QTime(hour, minute));
        return Meeting {.id = title, .title = title, .startTime = start, .endTime = start.addSecs(length * 60)};
    }
    QQuickItem *load(QSize size = QSize(1300, 1600))
    {
        // A further call replaces the scene that was loaded before, and pointers to its items and
        // its model must not be used afterwards.
        QQuickItem *root = harness.load(sectionQml, size);
        // An ASSERT is not possible in a function that returns a value, so a failed load is
        // recorded and the test carries on with a null root.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    DailyBandSectionModel *model() const
    {
        // Looked up anew on each call, because a new load brings a new model. The result is null
        // when the scene has no section, and callers use it unchecked.
        return qobject_cast<DailyBandSectionModel *>(harness.findObject(u"sectionModel"_s));
    }
    QQuickItem *find(const QString &name) const
    {
        // The backlog's list makes the items of new lines when the window polishes.
        QQuickTest::qWaitForPolish(harness.window());
        // Hidden items are found as well, which lets tests ask for isVisible() afterwards. A
        // missing item is recorded as a failure and null is returned, so a test that goes on to
        // use the pointer is better off with an ASSERT_NE.
        QQuickItem *found = ViewHarness::findItem(harness.window()->contentItem(), name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Limits the search to one line or row, because names such as "metric", "chevron" and
    // "dragSource" occur in many of them. Unlike find(), it does not wait for a polish, so the
    // item it is given has to be complete.
    QQuickItem *in(QQuickItem *under, const QString &name) const
    {
        QQuickItem *found = ViewHarness::findItem(under, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QString textOf(QQuickItem *under, const QString &name) const
    {
        // A missing item has already been recorded as a failure by in(); the empty text merely
        // keeps the test from reading through null.
        QQuickItem *item = in(under, name);
        return item ? item->property("text").toString() : QString();
    }
    // Reads the values from the list model, so it works for lines whose item has not been made. A
    // node without a line gives an empty map.
    QVariantMap poolItem(const QString &nodeId) const { return model()->poolModel()->line(u"pool-"_s + nodeId); }
    QStringList plan()
    {
        // The plan of the shown day in its own order, which is what lets tests ask for the last
        // entry.
        QStringList ids;
        for (const DailyBandEntry &entry : state.dailyBandEntries())
            ids.append(entry.id);
        return ids;
    }
    // The window and the view in it take the new size.
    void resize(int width, int height)
    {
        QQuickWindow *window = harness.window();
        window->resize(width, height);
        // The display answers a resize in its own time.
        harness.find(u"root"_s)->setSize(QSizeF(width, height));
        // The new width reaches the model by way of the QML scene. Reading layoutMode before it
        // arrives could still give the layout of the old size.
        EXPECT_TRUE(
            ViewHarness::waitFor([&] { return window->width() == width && model()->windowWidth() == width; }));
        harness.settle();
    }
    // Scene coordinates at the moment of the call, fit for the mouse events sent to the window.
    // They go stale as soon as the item moves or the list scrolls.
    QPointF centreOf(QQuickItem *item) const { return item->mapToScene({item->width() / 2, item->height() / 2}); }
    void dragTo(QPointF from, QPointF to)
    {
        // Leaves the button pressed, so that a test can look at the state in mid-drag; release()
        // has to follow to end the drag.
        QQuickWindow *window = harness.window();
        QTest::mouseMove(window, from.toPoint());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        // A drag starts only once the pointer has moved some way with the button down, and targets
        // react to the moves over them. The path is therefore cut into twelve steps: a drag of 60
        // px advances 5 px at a time.
        for (int step = 1; step <= 12; ++step) {
            QTest::mouseMove(window, (from + (to - from) * (step / 12.0)).toPoint());
            harness.settle();
        }
    }
    void release(QPointF at)
    {
        QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        // The first round lets the drop be handled, the second the notifications that follow from
        // it.
        harness.settle();
        harness.settle();
    }

    QDate day {2026, 1, 5};
    // Members are built in this order and destroyed in reverse. The directory comes before the
    // store that keeps its file in it, and the harness comes last so that the scene goes while
    // clock, store and directory still exist.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    // Has to name the same date as `day`, or the deadlines and the meeting would fall on other
    // days than the shown one.
    testing::TestClock clock {QDateTime(QDate(2026, 1, 5), QTime(9, 45))};
    AppState &state = *AppState::of();
    ViewHarness harness;
};

TEST_F(DailyBandSectionViews, TheLayoutFollowsTheWidthAndTheHeadStaysInEveryMode)
{
    fillDay();
    load(QSize(1300, 1200));
    // 24 px on either side: the section is given the window's width less 48.
    EXPECT_EQ(model()->layoutMode(), u"wide"_s);
    EXPECT_TRUE(find(u"poolScroll"_s)->isVisible());
    EXPECT_EQ(find(u"poolCard"_s)->width(), 440);

    resize(907, 1200);
    // 907 less the 48 px of margins is 859, one pixel short of two columns; the 908 further down
    // gives exactly 860.
    EXPECT_EQ(model()->sectionWidth(), 859);
    EXPECT_EQ(model()->layoutMode(), u"stacked"_s);
    EXPECT_FALSE(find(u"compactSwitch"_s)->isVisible()) << "no switch from 720 px on";
    // Both pointers are used again after the later resizes, so the test also requires that a
    // change of layout moves and hides these items and does not make new ones.
    QQuickItem *band = find(u"bandColumn"_s);
    QQuickItem *pool = find(u"poolCard"_s);
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(pool->isVisible());
    EXPECT_LT(band->mapToScene({0, 0}).y(), pool->mapToScene({0, 0}).y()) << "the band first, the backlog under it";

    resize(908, 1200);
    EXPECT_EQ(model()->layoutMode(), u"wide"_s);

    resize(600, 1200);
    EXPECT_EQ(model()->layoutMode(), u"compact"_s);
    EXPECT_TRUE(find(u"compactSwitch"_s)->isVisible());
    EXPECT_TRUE(band->isVisible());
    EXPECT_FALSE(pool->isVisible());
    // The band is the half shown at first in the compact layout; the click has to swap the two,
    // never show both.
    harness.click(find(u"segment_pool"_s));
    EXPECT_EQ(model()->compactTab(), u"pool"_s);
    EXPECT_FALSE(band->isVisible());
    EXPECT_TRUE(pool->isVisible());
    EXPECT_TRUE(find(u"headBlock"_s)->isVisible());
    EXPECT_TRUE(find(u"header"_s)->isVisible());
}

TEST_F(DailyBandSectionViews, PoolItemsIndentPerLevelAndAPlannedParentKeepsItsSubtasksDraggable)
{
    fillDay();
    load();
    model()->toggleFits();
    // The planned top task stays in the tree for its subtasks.
    const QVariantMap site = poolItem(u"site"_s);
    ASSERT_FALSE(site.isEmpty());
    EXPECT_TRUE(site.value(u"planned"_s).toBool());
    // The order is fixed: copy has a line only after site is open, and hero only after copy is.
    harness.click(in(find(u"pool-site"_s), u"chevron"_s));
    harness.click(in(find(u"pool-copy"_s), u"chevron"_s));
    QQuickItem *siteItem = find(u"pool-site"_s);
    EXPECT_DOUBLE_EQ(siteItem->opacity(), 0.55);
    EXPECT_EQ(textOf(siteItem, u"metric"_s), u"planned"_s);
    EXPECT_FALSE(in(siteItem, u"dragSource"_s)->isEnabled());
    QQuickItem *hero = find(u"pool-hero"_s);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(in(hero, u"poolItemContent"_s)->x(), 34) << "two levels down";
    EXPECT_TRUE(in(find(u"pool-copy"_s), u"dragSource"_s)->isEnabled());
    EXPECT_DOUBLE_EQ(find(u"pool-copy"_s)->opacity(), 1.0);

    // A subtask dragged onto the band's end of work plans it; the planned parent does not move.
    QQuickItem *copy = find(u"pool-copy"_s);
    const QPointF from = centreOf(copy);
    QQuickItem *gap = nullptr;
    // The key of the free stretch is not known beforehand, so the first row of kind "air" is
    // looked up in the model and its item is found by that key.
    for (const QVariant &row : model()->rows()->rows()) {
        if (row.toMap().value(u"kind"_s).toString() == u"air") {
            gap = find(u"row_"_s + row.toMap().value(u"key"_s).toString());
            break;
        }
    }
    ASSERT_NE(gap, nullptr);
    dragTo(from, centreOf(gap));
    release(centreOf(gap));
    EXPECT_TRUE(plan().contains(u"copy"_s)) << plan().join(u',').toStdString();
}

TEST_F(DailyBandSectionViews, MetricsFollowTheSortKeyAndEffortTwiceReverses)
{
    fillDay();
    load();
    model()->toggleFits();
    QQuickItem *login = find(u"pool-login"_s);
    const QString score = textOf(login, u"metric"_s);
    // The score is computed by the application, so the text is compared with the figure of the
    // last build. The iterator points into that build's list and is used up before the next click,
    // which derives a new one.
    const auto line = std::find_if(model()->poolLines().cbegin(), model()->poolLines().cend(),
        [](const DailyBandPoolLine &l) { return l.node.id == u"login"; });
    ASSERT_NE(line, model()->poolLines().cend());
    EXPECT_EQ(score, QString::number(line->score));
    EXPECT_EQ(poolItem(u"login"_s).value(u"metricTooltip"_s).toString(), u"Importance "_s + score);
    EXPECT_EQ(textOf(login, u"factEffort"_s), u"1 h 30"_s);

    harness.click(find(u"segment_effort"_s));
    EXPECT_EQ(textOf(find(u"pool-mails"_s), u"metric"_s), u"–"_s);
    const QStringList ascending = model()->poolKeys();
    EXPECT_EQ(ascending.first(), u"pool-mails"_s) << "no estimate: the smallest effort";
    harness.click(find(u"segment_effort"_s));
    EXPECT_TRUE(model()->sortDescending());
    // Reversed, the longest estimate leads: report has 120 minutes, ahead of login's 90.
    EXPECT_EQ(model()->poolKeys().first(), u"pool-report"_s) << model()->poolKeys().join(u',').toStdString();

    harness.click(find(u"segment_deadline"_s));
    EXPECT_EQ(textOf(find(u"pool-mails"_s), u"metric"_s), u"none"_s);
    QQuickItem *overdue = in(find(u"pool-login"_s), u"metric"_s);
    EXPECT_EQ(overdue->property("color").value<QColor>(), ThemeTokens::instance()->danger());
    EXPECT_EQ(model()->poolKeys().first(), u"pool-login"_s);

    harness.click(find(u"segment_score"_s));
    EXPECT_EQ(model()->sortKey(), u"score"_s);
    EXPECT_FALSE(model()->sortDescending());
    // This button turns the direction without choosing a key, whereas a segment turns it only when
    // its key is already the chosen one.
    harness.click(find(u"sortDirection"_s));
    EXPECT_TRUE(model()->sortDescending()) << "the direction button flips the order";
}

TEST_F(DailyBandSectionViews, TheInProgressToggleFiltersTheBoardToo)
{
    fillDay();
    load();
    model()->toggleFits();
    harness.click(find(u"inProgressToggle"_s));
    // This toggle is kept in the application state, not in the section's view settings, and that
    // is why the board follows it.
    EXPECT_TRUE(state.inProgressOnly());
    EXPECT_EQ(model()->poolKeys(), QStringList {u"pool-report"_s});
    QStringList board;
    for (const Node *node : state.rankedRootNodes())
        board.append(node->id);
    EXPECT_EQ(board, QStringList {u"report"_s}) << "the board shows only what is in progress";
    // The count is of top-level lines and is shown only while the toggle is on; here it is the
    // single started task.
    EXPECT_EQ(in(find(u"inProgressToggle"_s), u"count"_s)->property("text").toString(), u"1"_s);
    harness.click(find(u"inProgressToggle"_s));
    EXPECT_FALSE(state.inProgressOnly());
}

TEST_F(DailyBandSectionViews, ASearchWithoutAMatchSaysSoEvenWithFiltersSet)
{
    fillDay();
    load();
    // Set in the state directly rather than through the menu, so the section learns of it only
    // while the harness settles.
    state.toggleDayPlanProjectFilter(u"p-ops"_s);
    harness.settle();
    QQuickItem *search = find(u"poolSearch"_s);
    harness.click(search);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(harness.window(), Qt::Key_Z);
    harness.settle();
    EXPECT_EQ(model()->query(), u"zzz"_s);
    EXPECT_TRUE(model()->poolKeys().isEmpty());
    // A project filter is on as well, yet the text names the search: the same precedence as in the
    // rule tests above, here through the whole section.
    EXPECT_EQ(find(u"poolEmpty"_s)->property("text").toString(), u"No matching tasks found."_s);
    harness.click(find(u"poolSearchClear"_s));
    EXPECT_EQ(model()->query(), QString());
    // The button has to empty both the model's query and the field itself; otherwise the typed
    // text would stay visible with nothing applied.
    EXPECT_EQ(search->property("text").toString(), QString());
    model()->toggleFits();
    // Clearing the search leaves the project filter in force, so only the two tasks of p-ops may
    // be listed.
    for (const QString &key : model()->poolKeys())
        EXPECT_TRUE(key == u"pool-login" || key == u"pool-report") << key.toStdString();
}

TEST_F(DailyBandSectionViews, TheFilterMenuShowsNamesCountsAndClearsWithoutTouchingTheBoard)
{
    state._nodes({task(u"a"_s, u"Alone"_s, 30)});
    load();
    EXPECT_FALSE(find(u"poolFilterMenu"_s)->isVisible()) << "no projects and no tags: no button";

    testing::runTask(state.addProject(Project {u"p1"_s, u"Launch"_s, u"#7C3AED"_s, {}, {}}));
    testing::runTask(state.addProject(Project {u"p2"_s, u"Operations"_s, u"#EA580C"_s, {}, {}}));
    // The state gives the new tag its id, so the menu row is found below through the returned tag.
    const std::optional<Tag> urgent = testing::runTask(state.createTag(u"urgent"_s));
    ASSERT_TRUE(urgent);
    // The board is filtered by p2 before the menu is touched. The label has to stay at "Filter"
    // now, and the board's choice has to survive both the menu's choices and the clearing.
    state.toggleProjectFilter(u"p2"_s);
    harness.settle();
    QQuickItem *label = find(u"poolFilterLabel"_s);
    EXPECT_EQ(label->property("text").toString(), u"Filter"_s);

    harness.click(find(u"poolFilterButton"_s));
    QQuickItem *tagRow = harness.find(u"poolFilterRow_"_s + urgent->id);
    ASSERT_NE(tagRow, nullptr);
    harness.click(tagRow);
    EXPECT_EQ(label->property("text").toString(), u"urgent"_s);
    QQuickItem *projectRow = harness.find(u"poolFilterRow_p1"_s);
    ASSERT_NE(projectRow, nullptr) << "the menu stays open";
    harness.click(projectRow);
    EXPECT_EQ(label->property("text").toString(), u"2 filters"_s);
    EXPECT_EQ(state.projectFilters(), QSet<QString> {u"p2"_s}) << "the board's filter is its own";
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    harness.settle();

    harness.click(find(u"poolFilterClear"_s));
    EXPECT_TRUE(state.dayPlanProjectFilters().isEmpty());
    EXPECT_TRUE(state.dayPlanTagFilters().isEmpty());
    EXPECT_FALSE(find(u"poolFilterButton"_s)->property("selected").toBool());
    // The clearing button lies on the filter button, so its click must not reach the button
    // beneath it as well.
    EXPECT_FALSE(qobject_cast<DailyBandPoolFilterModel *>(harness.findObject(u"poolFilterModel"_s))->menuOpen())
        << "the × opens no menu";
    EXPECT_EQ(label->property("text").toString(), u"Filter"_s);
    EXPECT_EQ(state.projectFilters(), QSet<QString> {u"p2"_s});

    // Two projects, one of them deleted: the other one's name; its tasks stay listed.
    state.toggleDayPlanProjectFilter(u"p1"_s);
    state.toggleDayPlanProjectFilter(u"p2"_s);
    testing::runTask(state.deleteProject(u"p2"_s));
    harness.settle();
    // The deleted project no longer counts, so of two chosen projects one is left and the label
    // gives its name instead of "2 filters".
    EXPECT_EQ(label->property("text").toString(), u"Launch"_s);

    // The last chosen project deleted as well: nothing is shown and nothing is applied.
    testing::runTask(state.deleteProject(u"p1"_s));
    harness.settle();
    EXPECT_EQ(label->property("text").toString(), u"Filter"_s);
    model()->toggleFits();
    // The task belongs to no project, so it would be missing if the filter on the deleted projects
    // were still applied.
    EXPECT_EQ(model()->poolKeys(), QStringList {u"pool-a"_s});
}

TEST_F(DailyBandSectionViews, TheMenuChoosesAndClearsThroughItsLastEntry)
{
    state._nodes({task(u"a"_s, u"Alone"_s, 30, u"p1"_s), task(u"b"_s, u"Other"_s, 30)});
    testing::runTask(state.addProject(Project {u"p1"_s, u"Launch"_s, u"#7C3AED"_s, {}, {}}));
    load();
    model()->toggleFits();
    harness.click(find(u"poolFilterButton"_s));
    EXPECT_EQ(harness.find(u"poolFilterHeading"_s)->property("text").toString(), u"Projects"_s);
    harness.click(harness.find(u"poolFilterRow_p1"_s));
    // The second task has no project, so any project filter leaves it out.
    EXPECT_EQ(model()->poolKeys(), QStringList {u"pool-a"_s});
    harness.click(harness.find(u"poolFilterClearAll"_s));
    EXPECT_FALSE(qobject_cast<DailyBandPoolFilterModel *>(harness.findObject(u"poolFilterModel"_s))->menuOpen());
    EXPECT_EQ(model()->poolKeys().size(), 2);
}

TEST_F(DailyBandSectionViews, SelectingSlidesThePanelInAndClosingClearsTheSelection)
{
    fillDay();
    load();
    model()->toggleFits();
    EXPECT_EQ(model()->panelSwapMs, 200);
    harness.click(in(find(u"pool-login"_s), u"poolItemTitle"_s));
    ASSERT_TRUE(state._selectedNode());
    EXPECT_EQ(state._selectedNode()->id, u"login"_s);
    EXPECT_EQ(model()->panelKey(), u"band-sidebar-login"_s);
    QQuickItem *overlay = find(u"detailOverlay"_s);
    EXPECT_TRUE(overlay->isVisible());
    // The panel slides in, so its resting position of 0 can be checked only after the animation
    // has ended.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !overlay->property("busy").toBool(); }));
    QQuickItem *panel = find(u"bandDetailPanel"_s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->x(), 0);
    EXPECT_EQ(panel->property("nodeId").toString(), u"login"_s);

    // Another node replaces the panel.
    harness.click(in(find(u"row_band-review-0"_s), u"taskTitle"_s));
    EXPECT_EQ(model()->panelKey(), u"band-sidebar-review"_s);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !overlay->property("busy").toBool(); }));

    harness.click(in(find(u"bandDetailPanel"_s), u"closeButton"_s));
    EXPECT_FALSE(state._selectedNode());
    EXPECT_EQ(model()->panelKey(), u"band-sidebar-none"_s);
    // The overlay stays visible while the panel slides out; checking it right after the click
    // would still find it shown.
    ASSERT_TRUE(ViewHarness::waitFor([&] { return !overlay->property("busy").toBool(); }));
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(DailyBandSectionViews, TheBandMovesOnEvery30SecondsAndStopsWhenTheSectionGoes)
{
    fillDay();
    load();
    // Gives the first row of the kind, or an empty map when there is none. For tasks that is
    // review, which was planned first.
    const auto rowOf = [&](const QString &kind) {
        for (const QVariant &row : model()->rows()->rows()) {
            if (row.toMap().value(u"kind"_s) == kind)
                return row.toMap();
        }
        return QVariantMap();
    };
    EXPECT_EQ(rowOf(u"now"_s).value(u"time"_s).toString(), u"09:45"_s);
    EXPECT_EQ(rowOf(u"task"_s).value(u"prefix"_s).toString(), u"Up next · "_s);
    const int builds = model()->builds();
    clock.advance(std::chrono::minutes(15));
    harness.settle();
    // Fifteen minutes hold 30 intervals of 30 seconds. The exact number also shows that nothing
    // but the timer derived the section in that time.
    EXPECT_EQ(model()->builds(), builds + 30);
    EXPECT_EQ(rowOf(u"now"_s).value(u"time"_s).toString(), u"10:00"_s);
    EXPECT_EQ(rowOf(u"task"_s).value(u"prefix"_s).toString(), u"Up now · "_s);
    QQuickItem *nowRow = find(u"row_now"_s);
    EXPECT_EQ(textOf(nowRow, u"markerText"_s), u"Now"_s);

    const int timers = clock.pendingTimers();
    // Loading another scene destroys the section, and the number of pending timers has to fall by
    // exactly one.
    harness.load("import QtQuick\nItem {}");
    harness.settle();
    EXPECT_EQ(clock.pendingTimers(), timers - 1) << "the section's refresh is gone with it";
    // One more interval passes, which would give a refresh that outlived the section the chance to
    // fire.
    clock.advance(std::chrono::seconds(30));
}

TEST_F(DailyBandSectionViews, BelowTheCompactWidthThePlusAppendsAndThePoolTakesBackPlannedTasks)
{
    fillDay();
    load(QSize(600, 1600));
    model()->toggleFits();
    harness.click(find(u"segment_pool"_s));
    EXPECT_EQ(find(u"poolHint"_s)->property("text").toString(), u"Tap + to add a task to the end of the day plan."_s);
    EXPECT_FALSE(in(find(u"pool-site"_s), u"plus"_s)->isVisible()) << "a planned line has none";
    harness.click(in(find(u"pool-mails"_s), u"plus"_s));
    EXPECT_EQ(plan().last(), u"mails"_s);

    EXPECT_FALSE(model()->poolAccepts(u"login"_s)) << "a task not on the plan";
    // A break that is just being created is not on the plan yet, so there is nothing for the
    // backlog to take back.
    EXPECT_FALSE(model()->poolAccepts(u"break:new:15"_s));
    EXPECT_TRUE(model()->dropOnPool(u"mails"_s));
    EXPECT_FALSE(plan().contains(u"mails"_s));
}

TEST_F(DailyBandSectionViews, ABandRowDraggedOntoThePoolLeavesThePlan)
{
    fillDay();
    load(QSize(1300, 1600));
    model()->toggleFits();
    QQuickItem *row = find(u"row_band-review-0"_s);
    QQuickItem *pool = find(u"pool"_s);
    ASSERT_NE(row, nullptr);
    const QPointF target = centreOf(pool);
    dragTo(centreOf(in(row, u"taskTitle"_s)), target);
    // Read while the button is still down: the hover flag and its hint exist only during the drag,
    // and the release has to clear them.
    EXPECT_TRUE(model()->poolHovered());
    EXPECT_EQ(find(u"poolHint"_s)->property("text").toString(), u"Back to the backlog"_s);
    release(target);
    EXPECT_FALSE(plan().contains(u"review"_s));
    EXPECT_TRUE(model()->poolKeys().contains(u"pool-review"_s));
    EXPECT_FALSE(model()->poolHovered());

    // A backlog item dragged onto the backlog is refused: no tint, no change.
    const QStringList before = plan();
    QQuickItem *mails = find(u"pool-mails"_s);
    dragTo(centreOf(mails), centreOf(mails) + QPointF(60, 0));
    EXPECT_FALSE(model()->poolHovered());
    release(centreOf(mails) + QPointF(60, 0));
    EXPECT_EQ(plan(), before);
}

// The backlog's lines change in place whatever comes, goes or moves, and always end as given.
struct PoolShowCase {
    const char *name;
    QStringList before;
    QStringList after;
};

class PoolListChanges : public ::testing::TestWithParam<PoolShowCase> { };

TEST_P(PoolListChanges, EndAsGivenWithConsistentSignals)
{
    // The mark goes into the title, so lines of the first and the second call share their keys and
    // differ in a value. A line that was kept but not updated would still end in "1".
    const auto linesOf = [](const QStringList &keys, const QString &mark) {
        QList<DailyBandPoolItemValues> lines;
        for (const QString &key : keys)
            lines.append(DailyBandPoolItemValues {.nodeId = key, .title = key + mark});
        return lines;
    };
    DailyBandPoolListModel model;
    // Attached before the first call so that it watches both changes. In fatal mode it aborts the
    // run as soon as the signals and the row count disagree.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.show(GetParam().before, linesOf(GetParam().before, u"1"_s));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.show(GetParam().after, linesOf(GetParam().after, u"2"_s));
    // An ASSERT, because the loop below indexes the expected keys by the model's rows and would
    // run past their end if the sizes differed.
    ASSERT_EQ(model.keys(), GetParam().after);
    ASSERT_EQ(model.rowCount(), GetParam().after.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        EXPECT_EQ(model.data(index, DailyBandPoolListModel::KeyRole).toString(), GetParam().after.at(row));
        EXPECT_EQ(model.data(index, DailyBandPoolListModel::LineRole).toMap().value(u"title"_s).toString(),
            GetParam().after.at(row) + u"2"_s);
    }
    // Taking the same lines again tells nobody anything.
    changed.clear();
    model.show(GetParam().after, linesOf(GetParam().after, u"2"_s));
    EXPECT_EQ(changed.count(), 0);
}

// Covers insertion and removal in the middle, at the end and of everything, as well as moved
// lines. "Repeated" has the same key three times, where a key alone cannot tell which line is
// meant, and the result still has to match.
INSTANTIATE_TEST_SUITE_P(DailyBandPoolListModel, PoolListChanges,
    ::testing::Values(PoolShowCase {"FromNothing", {}, {u"a"_s, u"b"_s}},
        PoolShowCase {"ToNothing", {u"a"_s, u"b"_s}, {}},
        PoolShowCase {"SubtasksOpen", {u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"a1"_s, u"a2"_s, u"b"_s, u"c"_s}},
        PoolShowCase {"SubtasksClose", {u"a"_s, u"a1"_s, u"a2"_s, u"b"_s}, {u"a"_s, u"b"_s}},
        PoolShowCase {"OneReplaced", {u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"x"_s, u"c"_s}},
        PoolShowCase {"Reversed", {u"a"_s, u"b"_s, u"c"_s}, {u"c"_s, u"b"_s, u"a"_s}},
        PoolShowCase {"FirstMovesLast", {u"a"_s, u"b"_s, u"c"_s}, {u"b"_s, u"c"_s, u"a"_s}},
        PoolShowCase {"AddedAtTheEnd", {u"a"_s}, {u"a"_s, u"b"_s}},
        PoolShowCase {"Repeated", {u"a"_s, u"a"_s}, {u"a"_s, u"a"_s, u"a"_s}},
        PoolShowCase {"Same", {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}}),
    [](const ::testing::TestParamInfo<PoolShowCase> &info) { return std::string(info.param.name); });

// Opening a task's subtasks inserts their lines under it and closing removes them, a new
// selection changes only the lines it touches, and the lines always follow the section's build.
TEST_F(DailyBandSectionViews, TheBacklogsLinesChangeInPlace)
{
    fillDay();
    load();
    model()->toggleFits();
    DailyBandPoolListModel *lines = model()->poolModel();
    // Compares the list model with the lines derived by the last build, key by key and in order,
    // so a line left behind or misplaced shows up.
    const auto followsTheBuild = [&] {
        QStringList keys;
        for (const DailyBandPoolLine &line : model()->poolLines())
            keys.append(u"pool-"_s + line.node.id);
        return lines->keys() == keys;
    };
    ASSERT_TRUE(followsTheBuild());
    QSignalSpy inserted(lines, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(lines, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(lines, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(lines, &QAbstractItemModel::modelReset);
    const QStringList before = lines->keys();
    const int site = int(before.indexOf(u"pool-site"_s));
    ASSERT_GE(site, 0);

    model()->toggleExpand(u"site"_s);
    // Only copy appears, since it is still closed over hero: one line and one signal. Argument 1
    // of that signal is the first inserted row.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), site + 1) << "under the opened task";
    EXPECT_EQ(lines->keys().at(site + 1), u"pool-copy"_s);
    EXPECT_TRUE(followsTheBuild());
    EXPECT_TRUE(lines->line(u"pool-site"_s).value(u"expanded"_s).toBool());
    model()->toggleExpand(u"site"_s);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(lines->keys(), before);

    // Opening and closing site changed its own line, so these signals are dropped before the
    // selection is measured.
    changed.clear();
    harness.click(in(find(u"pool-login"_s), u"poolItemTitle"_s));
    harness.settle();
    ASSERT_TRUE(state._selectedNode());
    // Adds up rows, not signals, because one signal can span a range: rows 2 to 4 count as 4 - 2 +
    // 1 = 3. Counting signals would miss a single one that covers the whole list.
    int touched = 0;
    for (const QList<QVariant> &signal : std::as_const(changed))
        touched += signal.at(1).toModelIndex().row() - signal.at(0).toModelIndex().row() + 1;
    EXPECT_EQ(touched, 1) << "only the selected line";
    EXPECT_TRUE(lines->line(u"pool-login"_s).value(u"selected"_s).toBool());
    EXPECT_EQ(in(find(u"pool-login"_s), u"poolItemBox"_s)->property("color").value<QColor>(), state.selectedFillColor());
    // The spies count from the start of the test, so the 1 for inserted and removed lines comes
    // from opening and closing site; the selection must add nothing.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);

    // Left to the end because a new order may reset the list; from here on only the final order is
    // checked.
    harness.click(find(u"segment_effort"_s));
    EXPECT_TRUE(followsTheBuild());
}

// Hundreds of open tasks cost what a screenful does: the backlog makes items only for the
// lines in and near sight, scrolling brings later lines into being with their own values, and
// a line far down still selects its task.
TEST_F(DailyBandSectionViews, ALongBacklogMakesItemsOnlyForTheLinesInSight)
{
    QList<Node> nodes;
    // Padding to three digits gives ids of one length, t000 to t499, and the estimates run from 30
    // to 36 minutes.
    for (int i = 0; i < 500; ++i)
        nodes.append(task(u"t%1"_s.arg(i, 3, 10, QChar(u'0')), u"Task number %1"_s.arg(i), 30 + i % 7));
    state._nodes(nodes);
    load(QSize(1300, 800));
    // The toggle flips whatever is set, so it is used only when the filter is on; the test needs
    // all 500 tasks listed.
    if (model()->fitsOnly())
        model()->toggleFits();
    harness.settle();
    const QStringList keys = model()->poolKeys();
    ASSERT_EQ(keys.size(), 500);
    QQuickItem *list = find(u"poolList"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 500);
    EXPECT_LE(find(u"poolCard"_s)->mapToScene({0, find(u"poolCard"_s)->height()}).y(), 800)
        << "the backlog ends inside the window and scrolls within";
    const auto made = [&] {
        QStringList shown;
        // The list keeps its items under its content item, next to others of its own; the name
        // prefix picks out the lines.
        for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (item->objectName().startsWith(u"pool-"_s))
                shown.append(item->objectName());
        }
        return shown;
    };
    const QStringList first = made();
    EXPECT_GE(first.size(), 3);
    EXPECT_LE(first.size(), 40) << "only the lines in and near sight";
    EXPECT_TRUE(first.contains(keys.first()));
    EXPECT_FALSE(first.contains(keys.at(450)));

    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 450), Q_ARG(int, 0));
    harness.settle();
    const QStringList later = made();
    EXPECT_LE(later.size(), 40);
    EXPECT_FALSE(later.contains(keys.first()));
    QQuickItem *line = find(keys.at(450));
    ASSERT_NE(line, nullptr);
    const QVariantMap values = model()->poolModel()->line(keys.at(450));
    EXPECT_EQ(textOf(line, u"poolItemTitle"_s), values.value(u"title"_s).toString());
    EXPECT_EQ(textOf(line, u"factEffort"_s), values.value(u"effortText"_s).toString());
    harness.screenshot(u"DailyBandSection_LongBacklogScrolled"_s);

    harness.click(in(line, u"poolItemTitle"_s));
    harness.settle();
    ASSERT_TRUE(state._selectedNode());
    // Key and selected node have to agree, which shows that an item made after scrolling acts on
    // its own line.
    EXPECT_EQ(u"pool-"_s + state._selectedNode()->id, keys.at(450));
}

// The base fixture takes no parameter; the second base class adds one, so the same set-up and
// clean-up serve the pictures too.
class DailyBandSectionLooks : public DailyBandSectionViews, public ::testing::WithParamInterface<testing::Look> { };

// Pictures for review: wide, medium, compact with either half, an empty day, a filtered
// backlog and the detail panel open.
TEST_P(DailyBandSectionLooks, Pictures)
{
    // SetUp has already switched to English, so language and theme are set here, before the scene
    // is loaded. TearDown puts both back.
    TextLookup::instance()->setGerman(GetParam().german);
    ThemeTokens::instance()->setDarkMode(GetParam().dark);
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    // Part of each picture's file name, so that one look does not overwrite the pictures of
    // another.
    const QString look = QString::fromStdString(testing::lookName({GetParam(), 0}));
    fillDay();

    load(QSize(1300, 1000));
    model()->toggleExpand(u"site"_s);
    harness.settle();
    harness.screenshot(u"DailyBandSection_Wide_"_s + look);

    resize(860, 1000);
    harness.screenshot(u"DailyBandSection_Medium_"_s + look);
    // The backlog under the band, scrolled to.
    QQuickItem *column = find(u"oneScroll"_s);
    // Scrolls to the end: a content of 1400 in a view of 900 gives 500. The lower bound of 0 keeps
    // a content shorter than the view from being pushed down.
    column->setProperty("contentY", std::max(0.0, column->property("contentHeight").toDouble() - column->height()));
    harness.settle();
    harness.screenshot(u"DailyBandSection_MediumBacklog_"_s + look);
    column->setProperty("contentY", 0);

    resize(600, 1000);
    harness.screenshot(u"DailyBandSection_CompactBand_"_s + look);
    harness.click(find(u"segment_pool"_s));
    harness.screenshot(u"DailyBandSection_CompactPool_"_s + look);

    resize(1300, 1000);
    // A backlog item on its way to the band.
    QQuickItem *login = find(u"pool-login"_s);
    const QPointF grab = centreOf(in(login, u"poolItemTitle"_s));
    // Subtracting (420, -180) moves the pointer 420 px to the left and 180 px down, from the
    // backlog over to the band.
    dragTo(grab, grab - QPointF(420, -180));
    harness.screenshot(u"DailyBandSection_DragFromBacklog_"_s + look);
    // The drag is led into the section's margin before the button is let go, so that nothing is
    // dropped and the plan stays the same for the later pictures.
    QTest::mouseMove(harness.window(), QPoint(5, 5));
    harness.settle();
    release(QPointF(5, 5));

    state.toggleDayPlanProjectFilter(u"p-ops"_s);
    harness.settle();
    harness.screenshot(u"DailyBandSection_Filtered_"_s + look);
    state.clearDayPlanFilters();
    // The state notifies on the next turn; the items it brings back are made then.
    harness.settle();

    harness.click(in(find(u"pool-login"_s), u"poolItemTitle"_s));
    ViewHarness::waitFor([&] { return !find(u"detailOverlay"_s)->property("busy").toBool(); });
    harness.screenshot(u"DailyBandSection_PanelOpen_"_s + look);
    state.selectNode(std::nullopt);

    // Nothing was planned for this day, as fillDay() works at offset 0.
    state.setDailyBandOffset(2);
    load(QSize(1300, 1000));
    harness.screenshot(u"DailyBandSection_EmptyDay_"_s + look);

    // A new user's first look: nothing planned, nothing to plan.
    state.setDailyBandOffset(0);
    state.removeFromDailyBand(u"review"_s);
    state.removeFromDailyBand(u"site"_s);
    state._nodes({});
    state.calendarState().meetings.clear();
    load(QSize(1300, 1000));
    harness.screenshot(u"DailyBandSection_NewUser_"_s + look);
}

INSTANTIATE_TEST_SUITE_P(DailyBandSectionViews, DailyBandSectionLooks, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
