/*
 * Loads the velocity section and the board grid as real QML in a test window and checks them
 * against an AppState filled with made-up nodes. The base fixture sets up the state, a fixed clock
 * and the look; its helpers build the node lists, load the section and find items by name. A test
 * sets the look and the nodes first and loads the view after that, then reads the model or the
 * items, or clicks. A derived fixture adds open tasks for the capacity outline. The screenshot
 * tests repeat the same steps once for each look.
 */
#include "components/velocity/today_capacity_hull.h"
#include "components/velocity/velocity_section_model.h"

#include "font_manager.h"
#include "functions/throughput.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Nobody signed in, workspace "ws" active (every weekday a work day), work hours 9 to 17 and
// the clock at Wednesday 4 March 2026, 11:00.
class VelocityView : public ::testing::Test {
protected:
    // The members are already built here, so the state exists and can take its workspace and
    // hours. 9 to 17 with 480 minutes makes the full eight hours available.
    VelocityView()
    {
        setSharedPrefs(&prefs);
        state->_setActiveWorkspaceId(u"ws"_s);
        state->preferences().setWorkHours(9, 17, 480);
    }
    ~VelocityView() override
    {
        // Checked before anything is torn down, so a QML warning raised while the test ran fails
        // it, whatever else it checked.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Theme and texts are shared by the whole process, so they go back to light and German for
        // the next test.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
        // An empty item replaces the view while the state still exists, so no binding of the
        // section is left to read a state that has gone. The shared preferences are taken away
        // last, after the state.
        harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
        state.reset();
        setSharedPrefs(nullptr);
    }

    QDate today() const { return clock.now().date(); }
    QDateTime daysAgo(int days, int hour = 10) const { return QDateTime(today().addDays(-days), QTime(hour, 0)); }

    // A completed task on each of the given past weekdays, half of the 480 free minutes each.
    QList<Node> completions(int weekdays) const
    {
        // Walks back day by day from yesterday and counts only Monday to Friday. From Wednesday 4
        // March, completions(4) takes 3 and 2 March, passes over the weekend at 3 and 4 days back,
        // and ends with 27 and 26 February as done-5 and done-6.
        QList<Node> nodes;
        int back = 1;
        const QStringList titles {u"Write the quarterly report"_s, u"Review the pull request"_s,
                                  u"Call the tax office"_s, u"Prepare the workshop"_s, u"Update the roadmap"_s};
        while (weekdays > 0) {
            const QDate day = today().addDays(-back);
            if (day.dayOfWeek() <= 5) {
                // The last argument runs through 150, 180, 210 and 240 with the days back: one day
                // back gives 150 + 30 * 1 = 180, four days back gives 150 again.
                Node done = testing::doneTask(u"done-"_s + QString::number(back), daysAgo(back), 150 + 30 * (back % 4));
                done.title = titles[back % titles.size()];
                // Days back divisible by 3 go to Website, those with remainder 1 to Finance, and
                // the rest have no project, so the project card also meets tasks without one.
                done.project = back % 3 == 0 ? std::optional<QString>(u"Website"_s)
                                             : back % 3 == 1 ? std::optional<QString>(u"Finance"_s) : std::nullopt;
                nodes << done;
                --weekdays;
            }
            // Moves on for weekends too; only a weekday lowers the count that ends the loop.
            ++back;
        }
        return nodes;
    }
    QList<Node> fullData() const
    {
        // One list that gives every card something to show. The counts and ids below are relied on
        // by the tests, so a change here can move their expected numbers.
        QList<Node> nodes = completions(30);
        // A completed task for which no minutes are passed, unlike those from completions.
        Node uncounted = testing::doneTask(u"quick"_s, daysAgo(1, 15));
        uncounted.title = u"Answer the landlord"_s;
        nodes << uncounted;
        for (int i = 0; i < 6; ++i) {
            Node late = testing::doneTask(u"dl"_s + QString::number(i), daysAgo(3 + i), 60);
            late.title = u"Deadline task "_s + QString::number(i);
            // The first four are finished two days before their deadline: for i = 0, done 3 days
            // ago and due 1 day ago. The last two are finished late: for i = 4, done 7 days ago
            // but due 9 days ago. So the adherence card gets both kinds.
            late.deadline = daysAgo(i < 4 ? 1 + i : 5 + i, 18);
            nodes << late;
        }
        Node marathon = testing::openTask(u"marathon"_s, daysAgo(30));
        marathon.title = u"Run a half marathon"_s;
        marathon.kind = u"goal"_s;
        marathon.facets = {u"goal"_s};
        marathon.goalMode = u"manual"_s;
        // About 30 of the goal's 50 days have passed with the value at 35. The copy below has 80
        // after about 30 of 90 days, so the two goals stand differently against their time.
        marathon.goalCurrent = 35;
        marathon.goalStart = daysAgo(30);
        marathon.goalEnd = QDateTime(today().addDays(20), QTime(0, 0));
        nodes << marathon;
        Node spanish = marathon;
        // The copy needs an id of its own, as nodes are looked up by id.
        spanish.id = u"spanish"_s;
        spanish.title = u"Learn Spanish basics"_s;
        spanish.goalCurrent = 80;
        spanish.goalEnd = QDateTime(today().addDays(60), QTime(0, 0));
        nodes << spanish;
        for (int i = 0; i < 4; ++i) {
            // Completed 2, 7, 12 and 17 days ago. There are four of them, while the goals card is
            // expected to list three.
            Node reached = testing::doneTask(u"reached"_s + QString::number(i), daysAgo(2 + 5 * i));
            reached.kind = u"goal"_s;
            reached.facets = {u"goal"_s};
            reached.title = QStringList {u"Launch the website"_s, u"Read 12 books"_s, u"Move the office"_s,
                                         u"Hire a designer"_s}[i];
            nodes << reached;
        }
        for (int i = 0; i < 6; ++i) {
            Node postponed = testing::estimatedTask(u"post"_s + QString::number(i), 45, daysAgo(40));
            postponed.title = QStringList {u"Clean the garage"_s, u"Renew the passport"_s, u"Sort the photos"_s,
                                           u"Fix the bike"_s, u"Call grandma"_s, u"Paint the fence"_s}[i];
            // Runs from 1 to 6, so post5 is the task put off most often. Six tasks are one more
            // than the postponed card is expected to list.
            postponed.deferCount = 1 + i;
            postponed.project = i % 2 == 0 ? std::optional<QString>(u"Home"_s) : std::nullopt;
            nodes << postponed;
        }
        // 2400 minutes are 40 hours of work, due on Friday at 17:00. From Wednesday 11:00 the work
        // hours leave 6 + 8 + 8 = 22 hours until then, so this task cannot fit and has to appear
        // as a risk. The offsite needs only 5 hours and has nine days.
        Node migration = testing::estimatedTask(u"migrate"_s, 2400, daysAgo(10));
        migration.title = u"Migrate the billing system"_s;
        migration.deadline = QDateTime(today().addDays(2), QTime(17, 0));
        nodes << migration;
        Node offsite = testing::estimatedTask(u"offsite"_s, 300, daysAgo(10));
        offsite.title = u"Plan the team offsite"_s;
        offsite.deadline = QDateTime(today().addDays(9), QTime(17, 0));
        nodes << offsite;
        return nodes;
    }

    QQuickItem *loadSection(QSize size)
    {
        QQuickItem *root = harness.load(QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle {\n"
                                                          "    color: Theme.page\n"
                                                          "    VelocitySection {\n        objectName: \"section\"\n"
                                                          "        anchors.fill: parent\n    }\n}\n"),
            size);
        // An EXPECT, because the fatal ASSERT macros need a function that returns void. The
        // warnings are printed with it to show why the QML did not load.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        // Lets the layout finish, so callers can read positions and sizes straight away.
        harness.settle();
        return root;
    }
    // Looks the model up in the loaded view on each call, so it follows a reload; a pointer kept
    // from before the reload would not.
    VelocitySectionModel *model() const { return harness.find<VelocitySectionModel>(u"velocityModel"_s); }
    QString text(const QString &name) const
    {
        QQuickItem *item = harness.find(name);
        // A missing item reads as an empty text, so a comparison with an expected text fails
        // instead of crashing.
        return item ? item->property("text").toString() : QString();
    }
    void setLook(bool dark, bool german)
    {
        // The look is held both by the state and by the shared theme and text objects, and all of
        // them must agree.
        state->setDarkMode(dark);
        state->setLanguage(german ? u"de"_s : u"en"_s);
        ThemeTokens::instance()->setDarkMode(dark);
        TextLookup::instance()->setGerman(german);
    }

    // The order matters: the store's path needs the directory, and the state holds a pointer to
    // the messenger. Destruction runs the other way round.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {testing::localAt(2026, 3, 4, 11, 0)};
    AppMessenger messenger;
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
    testing::ViewHarness harness;
};

TEST_F(VelocityView, TwoColumnsFrom1040PixelsOneBelow)
{
    setLook(false, false);
    QQuickItem *root = loadSection(QSize(1040, 900));
    ASSERT_NE(model(), nullptr);
    EXPECT_TRUE(model()->twoColumns());
    QQuickItem *left = harness.find(u"leftColumn"_s);
    QQuickItem *right = harness.find(u"rightColumn"_s);
    EXPECT_DOUBLE_EQ(right->x(), left->width() + 12);
    EXPECT_DOUBLE_EQ(right->y(), 0);
    // The tolerance leaves room for rounding in the layout.
    EXPECT_NEAR(left->width() / right->width(), 1.5, 0.01) << "3 : 2";

    // One pixel under the limit. The section fills the root item, so the root's width is set along
    // with the window's.
    harness.window()->resize(1039, 900);
    root->setWidth(1039);
    harness.settle();
    EXPECT_FALSE(model()->twoColumns());
    EXPECT_DOUBLE_EQ(right->x(), 0);
    EXPECT_DOUBLE_EQ(right->y(), left->height() + 12) << "the left cards first";
    // The single column does not take the whole 1039 pixels.
    EXPECT_DOUBLE_EQ(left->width(), 760);
}

TEST_F(VelocityView, NoDataShowsDashesAndThePlainDay)
{
    setLook(false, false);
    loadSection(QSize(1200, 900));
    // Without completions there is no figure to compute, so the card has to show a dash and not a
    // zero.
    EXPECT_EQ(text(u"headlineFigure"_s), u"–"_s);
    EXPECT_EQ(text(u"headlineNote"_s), u"no completed tasks yet"_s);
    EXPECT_TRUE(harness.find(u"todayPlain"_s)->isVisible());
    EXPECT_FALSE(harness.find(u"todayFormula"_s)->isVisible());
    EXPECT_DOUBLE_EQ(harness.find(u"todayBarDoable"_s)->width(), 0);
    EXPECT_EQ(text(u"todaySwitchNote"_s), u"Off: the board counts 8 h"_s);
    EXPECT_EQ(text(u"outlookHeadline"_s), u"No open tasks"_s);
}

TEST_F(VelocityView, TheSwitchTheWeekListAndOpeningATask)
{
    setLook(false, false);
    state->_nodes(fullData());
    loadSection(QSize(1300, 2200));
    EXPECT_FALSE(state->throughputEnabled());
    harness.click(harness.find(u"throughputSwitch"_s));
    harness.settle();
    EXPECT_TRUE(state->throughputEnabled());
    // Waits for the note to go, since it may still be visible right after the click.
    EXPECT_TRUE(harness.waitFor([&] { return !harness.find(u"todaySwitchNote"_s)->isVisible(); }))
        << "on and eligible: nothing under the switch";
    // With the switch on, the pace the state works with has to be the factor from the completions.
    EXPECT_DOUBLE_EQ(state->workPace(), state->throughput().appliedFactor());

    // The newest week with tasks is open with its newest day; the current week has yesterday.
    const QVariantList rows = model()->weekRows();
    // The rows come newest first. This list is a copy from before the clicks: its keys stay valid,
    // but whether a week is open must be read from the model again.
    ASSERT_EQ(rows.size(), 12);
    const QString current = rows[0].toMap()[u"key"_s].toString();
    EXPECT_TRUE(rows[0].toMap()[u"open"_s].toBool());
    QQuickItem *week = harness.find(u"week_"_s + current);
    ASSERT_NE(week, nullptr);
    harness.click(testing::ViewHarness::findItem(week, u"weekRow"_s));
    harness.settle();
    EXPECT_FALSE(model()->weekRows()[0].toMap()[u"open"_s].toBool());
    // The completions reach back 30 weekdays, about six weeks, so the fourth week has days to
    // show. An empty week would ignore the click.
    const QString older = rows[3].toMap()[u"key"_s].toString();
    harness.click(testing::ViewHarness::findItem(harness.find(u"week_"_s + older), u"weekRow"_s));
    harness.settle();
    EXPECT_TRUE(model()->weekRows()[3].toMap()[u"open"_s].toBool());

    QSignalSpy opened(model(), &VelocitySectionModel::openTaskRequested);
    QQuickItem *postponed = harness.find(u"postponed_post5"_s);
    ASSERT_NE(postponed, nullptr);
    harness.click(postponed);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), u"post5"_s);
    // Called directly, because the view has no row to click for an id that does not exist.
    model()->openTask(u"gone"_s);
    EXPECT_EQ(opened.size(), 1) << "a node that has gone opens nothing";

    // Leaving the section and coming back opens the week list afresh.
    harness.find(u"section"_s)->setVisible(false);
    // The hiding has to reach the model before the section is shown again, as setShown ignores a
    // value it already has.
    harness.settle();
    harness.find(u"section"_s)->setVisible(true);
    harness.settle();
    // Both toggles are undone: the week closed by hand is open again and the older one opened by
    // hand is closed.
    EXPECT_TRUE(model()->weekRows()[0].toMap()[u"open"_s].toBool());
    EXPECT_FALSE(model()->weekRows()[3].toMap()[u"open"_s].toBool());
}

TEST_F(VelocityView, TheInsightCardsListWhatTheRulesGive)
{
    setLook(false, false);
    state->_nodes(fullData());
    loadSection(QSize(1300, 2200));
    const QVariantMap goals = model()->goals();
    // Three of the four reached goals, and both the marathon and the Spanish goal as active.
    EXPECT_EQ(goals[u"reached"_s].toList().size(), 3);
    EXPECT_EQ(goals[u"active"_s].toList().size(), 2);
    EXPECT_EQ(model()->postponed()[u"tasks"_s].toList().size(), 5);
    EXPECT_FALSE(model()->outlook()[u"risks"_s].toList().isEmpty());
    EXPECT_TRUE(harness.find(u"risk_migrate"_s)->isVisible());
    EXPECT_TRUE(model()->adherence()[u"hasShare"_s].toBool());
    EXPECT_FALSE(model()->projects()[u"rows"_s].toList().isEmpty());
}

class VelocityScreenshots : public VelocityView, public ::testing::WithParamInterface<testing::Look> { };

TEST_P(VelocityScreenshots, EmptyFewAndFullInWideAndNarrow)
{
    const testing::Look look = GetParam();
    // Loaded before the view, so the pictures are laid out in this font and not in a substitute.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    setLook(look.dark, look.german);
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    loadSection(QSize(1320, 1500));
    harness.screenshot(u"velocity-empty-wide-"_s + name);
    // Dropping the section between two loads gives the next one a new model, whose week list is
    // seeded from the nodes set by then.
    harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
    loadSection(QSize(820, 2400));
    harness.screenshot(u"velocity-empty-narrow-"_s + name);

    state->_nodes(completions(4));
    harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
    loadSection(QSize(1320, 1500));
    // Four completions are still too few for a firm figure, which shows in the muted colour.
    EXPECT_EQ(model()->headline()[u"figureColor"_s].value<QColor>(), state->textMutedColor());
    harness.screenshot(u"velocity-few-wide-"_s + name);

    state->_nodes(fullData());
    // runTask sees the coroutine through, so the switch is on before the view loads.
    testing::runTask(state->setThroughputEnabled(true));
    harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
    loadSection(QSize(1320, 1700));
    harness.screenshot(u"velocity-full-wide-"_s + name);
    harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
    loadSection(QSize(820, 2900));
    harness.screenshot(u"velocity-full-narrow-"_s + name);
}

// Runs the test once for each look, and lookName names the runs.
INSTANTIATE_TEST_SUITE_P(Velocity, VelocityScreenshots, testing::everyLook(), testing::lookName);

// The outline over the board grid, with the capacity feature and its toggle on.
class CapacityOutline : public VelocityView {
protected:
    CapacityOutline()
    {
        QList<Node> nodes;
        // Five starred tasks of 45 minutes and seven plain ones of 240 make 225 + 1680 = 1905
        // minutes. That is far more than a day of 480, so the outline can take in only some of the
        // tiles.
        for (int i = 0; i < 12; ++i) {
            Node task = testing::estimatedTask(u"t"_s + QString::number(i), i < 5 ? 45 : 240, daysAgo(3));
            task.title = u"Task "_s + QString::number(i);
            task.stars = i < 5 ? 3 : 0;
            nodes << task;
        }
        // The completions give the throughput a history to work from.
        state->_nodes(nodes + completions(6));
        state->setShowTodayCapacityOutline(true);
        state->toggleTodayCapacityOutline();
    }
    QQuickItem *loadBoard()
    {
        QQuickItem *root = harness.load(QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle {\n"
                                                          "    color: Theme.page\n"
                                                          "    BoardGrid {\n        anchors.fill: parent\n    }\n}\n"),
            QSize(1400, 700));
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    QQuickItem *hull() const { return harness.find(u"capacityHull"_s); }
    TodayCapacityHullPainter *painter() const { return harness.find<TodayCapacityHullPainter>(u"hullPainter"_s); }
};

TEST_F(CapacityOutline, FollowsTheThroughputSwitchAndRepaintsOnATheme)
{
    setLook(false, false);
    // Switched on before the board loads, since the outline is hidden while the switch is off.
    testing::runTask(state->setThroughputEnabled(true));
    loadBoard();
    ASSERT_NE(hull(), nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return hull()->isVisible(); }));
    ASSERT_NE(painter(), nullptr);
    EXPECT_FALSE(painter()->cells().isEmpty());
    EXPECT_FALSE(painter()->bounds().isEmpty());
    EXPECT_TRUE(harness.waitFor([&] { return painter()->paintCount() > 0; }));
    EXPECT_FALSE(hull()->isEnabled()) << "taps pass to the tiles";

    // The count is taken before the theme changes, so only a later paint in dark colours satisfies
    // the wait.
    const int painted = painter()->paintCount();
    setLook(true, false);
    EXPECT_TRUE(harness.waitFor([&] { return painter()->isDark() && painter()->paintCount() > painted; }));

    testing::runTask(state->setThroughputEnabled(false));
    harness.settle();
    EXPECT_FALSE(hull()->isVisible()) << "off with the switch, at once";
}

class OutlineScreenshots : public CapacityOutline, public ::testing::WithParamInterface<testing::Look> { };

TEST_P(OutlineScreenshots, OverTheBoard)
{
    const testing::Look look = GetParam();
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    setLook(look.dark, look.german);
    testing::runTask(state->setThroughputEnabled(true));
    loadBoard();
    // Waits for a real paint as well, because a visible hull that has not been painted would leave
    // the outline out of the picture.
    EXPECT_TRUE(harness.waitFor([&] { return hull()->isVisible() && painter()->paintCount() > 0; }));
    harness.screenshot(QStringLiteral("capacity-outline-") + QString::fromLatin1(look.dark ? "dark-" : "light-")
        + QString::fromLatin1(look.german ? "de" : "en"));
}

INSTANTIATE_TEST_SUITE_P(Velocity, OutlineScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
