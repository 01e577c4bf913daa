/*
 * Checks the card figures against exact English texts, colours and row ids, with the palette and
 * the current moment fixed so that the results don't depend on the day of the run. Most tests
 * build their input by hand and pass small lambdas as lookups. Two go through the real calculation
 * first, computeOutlook and mostPostponed, and so also break when those change. The cases sit
 * mainly on edges: list limits, ties, colour thresholds, empty input and the length of the parent
 * walk.
 */
#include "components/velocity/insights_figures.h"

#include "functions/goal_progress.h"
#include "functions/insights.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// All eight colours differ, so an expected colour can match one role only. The values are filled
// in by position and must follow the field order of VelocityPalette.
const VelocityPalette palette {QColor(u"#0000aa"_s), QColor(u"#777777"_s), QColor(u"#111111"_s),
                               QColor(u"#00aa00"_s), QColor(u"#aaaa00"_s), QColor(u"#aa0000"_s),
                               QColor(u"#0055ff"_s), QColor(u"#aa00aa"_s)};
// A Wednesday in ISO week 10, whose Monday is 2 March; the flow test counts its weeks back from
// that Monday.
const QDateTime now = testing::localAt(2026, 3, 4, 10, 0);

// Collects the ids in row order, so one comparison checks the selection, the order and the length
// together.
QStringList idsOf(const QVariantList &rows)
{
    QStringList ids;
    for (const QVariant &row : rows)
        ids << row.toMap()[u"id"_s].toString();
    return ids;
}

TEST(InsightsOutlook, OnlyTheSixEarliestRisksAreListed)
{
    Outlook outlook;
    outlook.openTasks = 7;
    outlook.openMinutes = 700;
    outlook.workDaysNeeded = 3;
    outlook.finishDate = QDate(2026, 3, 6);
    // Seven risks, one more than are shown, with deadlines a day apart and already in order,
    // because the function cuts the list but doesn't sort it. The 100 minutes needed read "1 h 40"
    // and the 20 available "20 min".
    for (int i = 0; i < 7; ++i)
        outlook.risks << OutlookRisk {{u"r"_s + QString::number(i), u"Risk"_s, now.addDays(i), 100}, 100, 20};
    const QVariantMap f = insightsOutlook(outlook, palette, false, now);
    EXPECT_EQ(idsOf(f[u"risks"_s].toList()), (QStringList {u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r5"_s}));
    EXPECT_FALSE(f[u"allFit"_s].toBool());
    EXPECT_EQ(f[u"headline"_s].toString(), u"3 work days"_s);
    const QVariantMap first = f[u"risks"_s].toList()[0].toMap();
    EXPECT_EQ(first[u"subtitle"_s].toString(), u"needs 1 h 40, doable 20 min"_s);
    EXPECT_EQ(first[u"valueColor"_s].value<QColor>(), palette.danger);
}

// Two open tasks with no minutes between them still count as open work: the headline must be "0
// work days", not the dash or "No open tasks".
TEST(InsightsOutlook, OpenTasksWithoutEstimatesAreDoneToday)
{
    const QList<Node> nodes {testing::estimatedTask(u"a"_s), testing::estimatedTask(u"b"_s)};
    const OpenWork open = openWorkOf(testing::refsOf(nodes));
    // Each day offers 240 minutes, so 0 minutes of work are finished on the day of now, 4 March.
    const Outlook outlook = computeOutlook({}, [](const QDate &) { return qint64(240); }, open.minutes, open.tasks, now);
    const QVariantMap f = insightsOutlook(outlook, palette, false, now);
    EXPECT_EQ(f[u"headline"_s].toString(), u"0 work days"_s);
    EXPECT_EQ(f[u"subline"_s].toString(), u"0 min open in 2 tasks · done on 4. Mar"_s);
    EXPECT_TRUE(f[u"allFit"_s].toBool());
}

TEST(InsightsOutlook, NoOpenTasksAndWorkBeyondHalfAYear)
{
    const QVariantMap none = insightsOutlook(Outlook {}, palette, false, now);
    EXPECT_EQ(none[u"headline"_s].toString(), u"No open tasks"_s);
    EXPECT_FALSE(none[u"headlineLarge"_s].toBool());
    EXPECT_FALSE(none[u"allFit"_s].toBool());
    // Work days and finish date stay unset while a task is open, which leads to the dash and to
    // the text without a date.
    Outlook far;
    far.openTasks = 1;
    far.openMinutes = 100000;
    const QVariantMap f = insightsOutlook(far, palette, false, now);
    EXPECT_EQ(f[u"headline"_s].toString(), u"–"_s);
    EXPECT_TRUE(f[u"subline"_s].toString().endsWith(u"more than half a year"_s));
}

// Builds on an open task and turns it into a goal. Leaving out completed allows a done goal
// without a time, which the reached list has to skip.
Node goal(const QString &id, const QString &status, std::optional<QDateTime> completed = std::nullopt)
{
    Node node = testing::openTask(id, now.addDays(-30));
    node.kind = u"goal"_s;
    node.status = status;
    node.completedAt = completed;
    return node;
}

TEST(InsightsGoals, TheThreeNewestReachedGoalsTiesInNodeOrder)
{
    const QDateTime same = now.addDays(-1);
    // The tied goals are separated by an open one, and "old" comes first in the list although it
    // is the oldest, so node order alone can't give the expected result. "old" is fourth by time
    // and falls to the limit; "noTime" is done but has no moment to sort by.
    const QList<Node> nodes {goal(u"old"_s, u"done"_s, now.addDays(-9)), goal(u"tieA"_s, u"done"_s, same),
                             goal(u"open"_s, u"open"_s), goal(u"tieB"_s, u"done"_s, same),
                             goal(u"newest"_s, u"done"_s, now), goal(u"noTime"_s, u"done"_s)};
    const auto progressOf = [](const Node &) { return GoalProgress {}; };
    const auto finishOf = [](const Node &) { return std::optional<QDate>(); };
    const QVariantMap f = insightsGoals(nodes, progressOf, finishOf, palette, false);
    EXPECT_EQ(idsOf(f[u"reached"_s].toList()), (QStringList {u"newest"_s, u"tieA"_s, u"tieB"_s}));
    EXPECT_EQ(f[u"reached"_s].toList()[0].toMap()[u"value"_s].toString(), u"4. Mar"_s);
    EXPECT_EQ(idsOf(f[u"active"_s].toList()), QStringList {u"open"_s});
}

// One open goal's progress and forecast with the colour and line expected for it; the name is
// printed when a check fails.
struct GoalCase {
    const char *name;
    GoalProgress progress;
    std::optional<QDate> finish;
    QColor color;
    QString line;
};

TEST(InsightsGoals, StateColourAndTheLineOfParts)
{
    // The first two rows are complete, so they are green whatever the days say. "overdue_one" has
    // no window and therefore no word on the schedule. "end_day" shows that 0 days takes the
    // plural and that the forecast closes the line, and "nothing" that a goal without dates gets
    // an empty line.
    const QList<GoalCase> cases {
        {"complete_in_window", {.progress = 1, .timeProgress = 0.5, .daysLeft = 3, .hasWindow = true}, {},
            palette.success, u"on track · 3 days left"_s},
        {"past_its_end", {.progress = 1, .timeProgress = 1, .daysLeft = -4, .hasWindow = true}, {},
            palette.success, u"on track · 4 days over"_s},
        {"behind", {.progress = 0.2, .timeProgress = 0.6, .behind = true, .daysLeft = 1, .hasWindow = true}, {},
            palette.warning, u"behind schedule · 1 day left"_s},
        {"overdue_one", {.progress = 0.5, .daysLeft = -1, .overdue = true}, {}, palette.warning, u"1 day over"_s},
        {"end_day", {.progress = 0.5, .daysLeft = 0}, QDate(2026, 4, 2), palette.goal,
            u"0 days left · done around 2. Apr"_s},
        {"nothing", {.progress = 0.3}, {}, palette.goal, QString()},
    };
    for (const GoalCase &c : cases) {
        // The lookups ignore the node and return the values of the current case. They hold c by
        // reference, so they must not outlive this pass of the loop.
        const auto progressOf = [&c](const Node &) { return c.progress; };
        const auto finishOf = [&c](const Node &) { return c.finish; };
        const QVariantMap row
            = insightsGoals({goal(u"g"_s, u"open"_s)}, progressOf, finishOf, palette, false)[u"active"_s].toList()[0].toMap();
        EXPECT_EQ(row[u"color"_s].value<QColor>(), c.color) << c.name;
        EXPECT_EQ(row[u"line"_s].toString(), c.line) << c.name;
    }
}

TEST(InsightsFlow, NetPeriodAndBarHeights)
{
    // Index 0 is the newest week and each further one starts seven days earlier, the order
    // insightsFlow expects. The counts start at zero, so the first round sees only stubs of height
    // 2.
    QList<FlowWeek> weeks(8);
    for (int i = 0; i < 8; ++i)
        weeks[i].weekStart = QDate(2026, 3, 2).addDays(-7 * i);
    QVariantMap f = insightsFlow(weeks, false);
    EXPECT_EQ(f[u"period"_s].toString(), u"0 in 8 weeks"_s);
    const QVariantList bars = f[u"bars"_s].toList();
    ASSERT_EQ(bars.size(), 8);
    for (const QVariant &bar : bars) {
        EXPECT_DOUBLE_EQ(bar.toMap()[u"createdHeight"_s].toDouble(), 2);
        EXPECT_DOUBLE_EQ(bar.toMap()[u"completedHeight"_s].toDouble(), 2);
    }
    EXPECT_EQ(bars[7].toMap()[u"week"_s].toString(), u"10"_s) << "newest on the right";

    // The week at index 3 adds one and the week at index 5 takes one away, so the net is 0 while
    // the maximum is 4.
    weeks[0].created = 4;
    weeks[0].completed = 4;
    weeks[3].created = 2;
    weeks[3].completed = 1;
    weeks[5].completed = 1;
    f = insightsFlow(weeks, false);
    EXPECT_EQ(f[u"period"_s].toString(), u"0 in 8 weeks"_s) << "as many created as completed";
    // Evens out the week at index 5, which leaves the surplus of index 3 and a net of +1.
    weeks[5].created = 1;
    f = insightsFlow(weeks, false);
    EXPECT_EQ(f[u"period"_s].toString(), u"+1 in 8 weeks"_s);
    const QVariantMap newest = f[u"bars"_s].toList()[7].toMap();
    EXPECT_DOUBLE_EQ(newest[u"createdHeight"_s].toDouble(), 72) << "the tallest fills the area";
    // The bars run the other way round, so week 3 is bar 7 - 3 = 4. Its one completed task gives
    // 19.5.
    EXPECT_DOUBLE_EQ(f[u"bars"_s].toList()[4].toMap()[u"completedHeight"_s].toDouble(), 1 * 70.0 / 4 + 2);
    EXPECT_EQ(newest[u"tooltip"_s].toString(), u"Week 10: 4 new, 4 completed"_s);
}

TEST(InsightsAdherence, ShareColourAndLateDays)
{
    struct Case {
        DeadlineAdherence a;
        QString percent;
        QColor color;
        QString late;
    };
    // The first two shares lie exactly on the limits 0.8 and 0.5 and must get the better colour.
    // In the first row two late ones share 3 days, and the average of 1.5 rounds to 2. In the
    // third the average is 0 and still reads as one day; in the last nothing was late, so the text
    // stays empty.
    const QList<Case> cases {
        {{10, 8, 3}, u"80 %"_s, palette.success, u"late ones by 2 days on average"_s},
        {{10, 5, 5}, u"50 %"_s, palette.warning, u"late ones by 1 day on average"_s},
        {{10, 4, 0}, u"40 %"_s, palette.danger, u"late ones by 1 day on average"_s},
        {{2, 2, 0}, u"100 %"_s, palette.success, QString()},
    };
    for (const Case &c : cases) {
        const QVariantMap f = insightsAdherence(c.a, palette, false);
        EXPECT_TRUE(f[u"hasShare"_s].toBool());
        EXPECT_EQ(f[u"percent"_s].toString(), c.percent);
        EXPECT_EQ(f[u"color"_s].value<QColor>(), c.color) << c.percent.toStdString();
        EXPECT_EQ(f[u"late"_s].toString(), c.late) << c.percent.toStdString();
    }
    EXPECT_EQ(insightsAdherence({10, 8, 3}, palette, false)[u"line"_s].toString(), u"8 of 10 on time"_s);
    EXPECT_FALSE(insightsAdherence({}, palette, false)[u"hasShare"_s].toBool());
}

TEST(InsightsProjects, NamesColoursAndShares)
{
    // Longest first, as the shares are measured against the first row: 60 of 120 gives 0.5. The
    // three rows cover a key with a name, no key at all, and a key that no project matches.
    const QList<ProjectTime> rows {{u"p1"_s, 120}, {std::nullopt, 60}, {u"Gone"_s, 30}};
    const auto nameOf = [](const QString &key) -> std::optional<QString> {
        if (key == u"p1")
            return u"Website"_s;
        return std::nullopt;
    };
    // Differs from the palette's colours, so the row without a project would show it if the lookup
    // were used there.
    const auto colorOf = [](const QString &) { return QColor(u"#123456"_s); };
    const QVariantList out = insightsProjects(rows, nameOf, colorOf, palette, false)[u"rows"_s].toList();
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].toMap()[u"name"_s].toString(), u"Website"_s);
    EXPECT_DOUBLE_EQ(out[0].toMap()[u"share"_s].toDouble(), 1);
    EXPECT_EQ(out[0].toMap()[u"fillColor"_s].value<QColor>(), palette.primary);
    EXPECT_EQ(out[1].toMap()[u"name"_s].toString(), u"No project"_s);
    EXPECT_EQ(out[1].toMap()[u"dotColor"_s].value<QColor>(), withAlpha(palette.muted, 0.5));
    EXPECT_DOUBLE_EQ(out[1].toMap()[u"share"_s].toDouble(), 0.5);
    EXPECT_EQ(out[2].toMap()[u"name"_s].toString(), u"Gone"_s) << "the key when no project matches";
    EXPECT_TRUE(insightsProjects({}, nameOf, colorOf, palette, false)[u"rows"_s].toList().isEmpty());
}

TEST(InsightsPostponed, FiveMostPostponedMutedUntilThreeTimes)
{
    QList<Node> nodes;
    // Task t1 is postponed once, t6 six times. Only five are kept, so t1 drops out and t2 comes
    // last.
    for (int i = 1; i <= 6; ++i) {
        Node task = testing::openTask(u"t"_s + QString::number(i), now);
        task.deferCount = i;
        nodes << task;
    }
    Node parent = testing::openTask(u"parent"_s, now);
    parent.projectId = u"p1"_s;
    nodes << parent;
    // Index 1 is t2, which has no project of its own and must take the one of its parent. The link
    // has to be set before mostPostponed, which returns its own list of nodes.
    nodes[1].parentId = u"parent"_s;
    const QList<Node> tasks = mostPostponed(testing::refsOf(nodes));
    // Hands out pointers into nodes, so the list must not change while the rows are built.
    const auto findNode = [&nodes](const QString &id) -> const Node * {
        for (const Node &node : nodes)
            if (node.id == id)
                return &node;
        return nullptr;
    };
    const auto nameOf = [](const QString &key) -> std::optional<QString> {
        if (key == u"p1")
            return u"Website"_s;
        return std::nullopt;
    };
    const QVariantList rows = insightsPostponed(tasks, findNode, nameOf, palette, false)[u"tasks"_s].toList();
    EXPECT_EQ(idsOf(rows), (QStringList {u"t6"_s, u"t5"_s, u"t4"_s, u"t3"_s, u"t2"_s}));
    EXPECT_EQ(rows[3].toMap()[u"valueColor"_s].value<QColor>(), palette.warning) << "three times";
    EXPECT_EQ(rows[4].toMap()[u"valueColor"_s].value<QColor>(), palette.muted) << "twice";
    EXPECT_EQ(rows[4].toMap()[u"value"_s].toString(), u"Postponed 2x"_s);
    EXPECT_EQ(rows[4].toMap()[u"subtitle"_s].toString(), u"Website"_s) << "from its parent";
    EXPECT_EQ(rows[0].toMap()[u"subtitle"_s].toString(), QString());
}

// Each node's parent is the one before it and only n0 has a project. From n31 the walk visits 32
// nodes and reaches n0 on its last step; from n32 it would need a 33rd.
TEST(InsightsPostponed, TheProjectWalkStopsAfter32Nodes)
{
    QList<Node> chain;
    for (int i = 0; i < 40; ++i) {
        Node node = testing::openTask(u"n"_s + QString::number(i), now);
        if (i > 0)
            node.parentId = u"n"_s + QString::number(i - 1);
        chain << node;
    }
    // Sets project and leaves projectId alone, so the walk also has to use the second of the two
    // fields.
    chain[0].project = u"Deep"_s;
    const auto findNode = [&chain](const QString &id) -> const Node * {
        // Reads the index from the id, so "n31" gives 31; this works because the ids match the
        // positions in the chain.
        return &chain[id.mid(1).toInt()];
    };
    // Returns any key as its own name, so an empty result can only come from the walk finding no
    // key.
    const auto nameOf = [](const QString &key) -> std::optional<QString> { return key; };
    EXPECT_EQ(postponedProjectName(chain[31], findNode, nameOf), u"Deep"_s);
    EXPECT_EQ(postponedProjectName(chain[32], findNode, nameOf), QString());
}

} // namespace
} // namespace kirt
