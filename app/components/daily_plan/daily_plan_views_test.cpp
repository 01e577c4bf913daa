/*
 * Tests the top of the daily plan in two layers. The first part sets values directly on the header
 * and overview models and compares the texts, colours and pixel widths they derive, without a
 * view. The second part loads both views into one QML scene whose root properties feed them,
 * clicks through it and reads the result from the items and from the shared AppState. Language,
 * dark mode and day offset live in process-wide singletons, so the view fixture sets what it
 * relies on before a test and puts the values back afterwards. The last test takes pictures in
 * several looks.
 */
#include "daily_band_header_model.h"
#include "daily_band_overview_model.h"

#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// --- The header's values ------------------------------------------------------------------

TEST(DailyBandHeaderValues, TheDateLineKeepsOneOrderInBothLanguages)
{
    // The day number comes before the month in English too, without a leading zero. Switching the
    // language alone has to rebuild the text, since setDay is not called again between the first
    // two checks. The March date also covers a two-digit day and a month name with an umlaut.
    DailyBandHeaderModel model;
    model.setDay(QDate(2026, 1, 5));
    model.setGerman(false);
    EXPECT_EQ(model.dateLine(), u"Monday, 5. January"_s);
    model.setGerman(true);
    EXPECT_EQ(model.dateLine(), u"Montag, 5. Januar"_s);
    model.setDay(QDate(2026, 3, 29));
    EXPECT_EQ(model.dateLine(), u"Sonntag, 29. März"_s);
}

// One row of the header table: the inputs offset and greeting, then the expected answers. An empty
// dayLabel means that no label is expected. The name becomes part of the test's name, so it has to
// be unique in the table and made of letters, digits or underscores.
struct HeaderCase {
    const char *name;
    int offset;
    bool greeting;
    QString dayLabel;
    bool back;
    bool forward;
    bool todayButton;
};

class HeaderOffsets : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(HeaderOffsets, LabelArrowsAndTheWayBackToToday)
{
    DailyBandHeaderModel model;
    model.setGerman(false);
    model.setOffset(GetParam().offset);
    // An empty string stands for no greeting. The date is the title exactly when the greeting is
    // missing, whatever the offset.
    model.setGreeting(GetParam().greeting ? u"Good morning"_s : QString());
    EXPECT_EQ(model.dayLabel(), GetParam().dayLabel);
    EXPECT_EQ(model.dateIsTitle(), !GetParam().greeting);
    EXPECT_EQ(model.canGoBack(), GetParam().back);
    EXPECT_EQ(model.canGoForward(), GetParam().forward);
    EXPECT_EQ(model.showTodayButton(), GetParam().todayButton);
}

// The rows walk the offsets 0 to 3. Back is closed at 0 and forward at 3, so offset 3 gives back
// true and forward false. The button to today appears from offset 1 on. Offset 0 occurs twice
// because a greeting suppresses the label "Today"; offsets 2 and 3 have no label, as the date
// alone names the day.
INSTANTIATE_TEST_SUITE_P(DailyBandHeaderValues, HeaderOffsets,
    ::testing::Values(HeaderCase {"TodayGreeted", 0, true, QString(), false, true, false},
        HeaderCase {"TodayWithoutGreeting", 0, false, u"Today"_s, false, true, false},
        HeaderCase {"Tomorrow", 1, false, u"Tomorrow"_s, true, true, true},
        HeaderCase {"InTwoDays", 2, false, QString(), true, true, true},
        HeaderCase {"InThreeDays", 3, false, QString(), true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// --- The overview's values ----------------------------------------------------------------

struct Minutes {
    int window, meetings, tasks, air, over, unused;
};

// Writes all six inputs at once, so a second call within a test leaves nothing over from the
// first. The values are positional: in {540, 360, 60, 0, 0, 120} the window is 540, meetings 360,
// tasks 60 and unused time 120.
void setMinutes(DailyBandOverviewModel &model, const Minutes &m)
{
    model.setWindowMinutes(m.window);
    model.setMeetingMinutes(m.meetings);
    model.setTaskMinutes(m.tasks);
    model.setAirMinutes(m.air);
    model.setOverMinutes(m.over);
    model.setUnusedMinutes(m.unused);
}

// Joins value and label of each figure with a space, in the order shown, so that one list
// comparison covers the texts, their order and which figures are left out.
QStringList figureTexts(const DailyBandOverviewModel &model)
{
    QStringList texts;
    for (const QVariant &figure : model.figures()) {
        const QVariantMap map = figure.toMap();
        texts.append(map.value(u"value"_s).toString() + u' ' + map.value(u"label"_s).toString());
    }
    return texts;
}

// The size check comes first because a fatal assertion leaves this helper before the loop could
// index past the shorter list. It ends only the helper; the calling test goes on. The tolerance
// absorbs rounding from scaling minutes to pixels.
void expectNear(const QVariantList &values, const QList<double> &expected)
{
    ASSERT_EQ(values.size(), expected.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i].toDouble(), expected[i], 1e-9) << "segment " << i;
}

// Fixes the language to English, because the expected figures are English texts. The theme is the
// shared instance and is not owned here; colours are compared with its current values, so the
// tests hold for whichever mode is set.
class DailyBandOverviewValues : public ::testing::Test {
protected:
    DailyBandOverviewValues() { model.setGerman(false); }
    DailyBandOverviewModel model;
    ThemeTokens *theme = ThemeTokens::instance();
};

TEST_F(DailyBandOverviewValues, AfterHoursWithMeetingsAndDoneWork)
{
    // 18:00, work 08:00 to 17:00, 6 h of meetings, 1 h of done tasks.
    setMinutes(model, {540, 360, 60, 0, 0, 120});
    // The minutes add up to the window: 360 + 60 + 120 = 540. Free time is listed even at 0 min as
    // long as nothing is over, and the unused figure comes last, hatched and muted. The colour of
    // the last segment stays the success colour.
    EXPECT_EQ(figureTexts(model), QStringList({u"6 h Events"_s, u"1 h Tasks"_s, u"0 min Free"_s, u"2 h unused"_s}));
    EXPECT_TRUE(model.figures().last().toMap().value(u"hatched"_s).toBool());
    EXPECT_EQ(model.figures().last().toMap().value(u"valueColor"_s).value<QColor>(), theme->textMuted());
    EXPECT_EQ(model.lastColor(), theme->success());
}

TEST_F(DailyBandOverviewValues, AnOverFullDayShowsTheExcessInTheDangerColour)
{
    // The tasks fill the window exactly, 540 of 540, so the excess comes from the separate input
    // of 30 and not from a sum. That input alone makes fits() false and puts "too much" in the
    // place of the free figure.
    setMinutes(model, {540, 0, 540, 0, 30, 0});
    EXPECT_FALSE(model.fits());
    EXPECT_EQ(figureTexts(model), QStringList({u"9 h Tasks"_s, u"30 min too much"_s}));
    EXPECT_EQ(model.figures().last().toMap().value(u"valueColor"_s).value<QColor>(), theme->danger());
    EXPECT_EQ(model.lastColor(), theme->danger());
    EXPECT_FALSE(model.showShare()) << "no meetings: no events figure and no share";
}

TEST_F(DailyBandOverviewValues, TheShareOfMeetingsAgainstTasks)
{
    // The share compares meetings with tasks and ignores free time: 90 / (90 + 270) is 25 percent,
    // although the window is 540.
    setMinutes(model, {540, 90, 270, 180, 0, 0});
    EXPECT_TRUE(model.showShare());
    EXPECT_EQ(model.meetingsPercent(), 25);
    EXPECT_EQ(model.tasksPercent(), 75);
    EXPECT_TRUE(model.showShareGap());

    setMinutes(model, {540, 90, 0, 450, 0, 0});
    EXPECT_FALSE(model.showShare()) << "no tasks";
    // One minute of meetings against 1000 of tasks is about 0.1 percent and rounds to 0. The
    // meetings part then disappears, and with it the gap, which needs a part on both sides.
    setMinutes(model, {540, 1, 1000, 0, 461, 0});
    EXPECT_EQ(model.meetingsPercent(), 0);
    EXPECT_FALSE(model.showMeetingsPart());
    EXPECT_FALSE(model.showShareGap());
}

TEST_F(DailyBandOverviewValues, UnusedTimeNeverClaimsFilledTimeAndTheBarScales)
{
    // Meetings, tasks and air take 480 of 540 minutes, which leaves 60. The 200 unused minutes
    // passed in are therefore cut to 60, so the segments cannot add up to more than the window.
    setMinutes(model, {540, 120, 240, 120, 0, 200});
    EXPECT_EQ(model.shownUnusedMinutes(), 60);
    model.setBarWidth(540);
    // The segments run unused, meetings, tasks, then free time or excess. With 540 px for 540
    // minutes a minute is one pixel.
    expectNear(model.segmentWidths(), {60, 120, 240, 120});
    expectNear(model.segmentGaps(), {2, 2, 2, 2});

    // Over-full: the total grows by the excess.
    setMinutes(model, {540, 0, 540, 0, 60, 0});
    // The total is 540 + 60 = 600 minutes on 540 px, so a minute is 0.9 px: 540 minutes become 486
    // px and the excess of 60 becomes 54 px.
    expectNear(model.segmentWidths(), {0, 0, 486, 54});
    expectNear(model.segmentGaps(), {0, 0, 2, 2});

    // Segments that outgrow the total set the scale.
    setMinutes(model, {540, 300, 300, 0, 0, 0});
    // 300 + 300 minutes exceed the window of 540 although no excess was passed in. Dividing by 600
    // instead keeps the bar inside its width: 300 × 540 / 600 = 270.
    expectNear(model.segmentWidths(), {0, 270, 270, 0});

    // A segment of 2 px or less gets no gap; an empty window keeps the scale at 1 minute.
    setMinutes(model, {540, 2, 400, 138, 0, 0});
    expectNear(model.segmentGaps(), {0, 0, 2, 2});
    setMinutes(model, {0, 0, 0, 0, 0, 0});
    model.setBarWidth(100);
    // With nothing to show the widths have to be plain zeros, which a division by an empty window
    // would not give.
    expectNear(model.segmentWidths(), {0, 0, 0, 0});
}

// --- The views ------------------------------------------------------------------------------

constexpr const char *headerQml = R"(
import QtQuick
import Kirt

Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property string notice
    property string greeting
    property bool afterHours
    property int windowMinutes: 540
    property int meetingMinutes
    property int taskMinutes
    property int airMinutes
    property int overMinutes
    property int unusedMinutes

    Column {
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        DailyBandHeader {
            objectName: "header"
            width: parent.width
            notice: root.notice
            greeting: root.greeting
            afterHours: root.afterHours
        }
        DailyBandDayOverview {
            objectName: "overview"
            width: parent.width
            windowMinutes: root.windowMinutes
            meetingMinutes: root.meetingMinutes
            taskMinutes: root.taskMinutes
            airMinutes: root.airMinutes
            overMinutes: root.overMinutes
            unusedMinutes: root.unusedMinutes
        }
    }
}
)";

// The header and the overview over the process's application state, on Monday 5 January
// 2026 at 09:30.
class DailyPlanTop : public ::testing::Test {
protected:
    // The state is set before a test loads its view, so the first bindings already see English and
    // today.
    void SetUp() override
    {
        TextLookup::instance()->setGerman(false);
        AppState::of()->setDailyBandOffset(0);
    }
    // Also runs after a fatal assertion in a test, so a failed test does not pass its offset,
    // colours or language on to the next. The warnings are read first, before the resets reach the
    // views that are still loaded.
    void TearDown() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        AppState::of()->setDailyBandOffset(0);
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // The properties go to the root of the scene, which hands them to the two views. Whatever a
    // test leaves out keeps the root's default, such as a window of 540 minutes.
    QQuickItem *load(const QVariantMap &properties, QSize size = QSize(760, 320))
    {
        QQuickItem *root = harness.load(headerQml, size, properties);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Reports a missing item as a failure but still returns null. Tests that go on to click an
    // item which may be absent assert shown() first.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // An item that does not exist counts as hidden, so this serves both for parts that are not
    // created and for parts that are invisible. Visibility includes the parents: an item inside a
    // hidden one is not shown.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    QString textOf(const QString &name) const { return item(name)->property("text").toString(); }
    // Lets the state's coalesced notice reach the views.
    void settle()
    {
        harness.settle();
        harness.settle();
    }

    // Declared before the harness, so the fixed time is set up before the harness is built and
    // outlasts it on destruction.
    testing::TestClock clock {QDateTime(QDate(2026, 1, 5), QTime(9, 30))};
    ViewHarness harness;
};

TEST_F(DailyPlanTop, TheArrowsMoveTheShownDayWithinItsFourDays)
{
    load({{u"greeting"_s, u"Good morning, Anna"_s}});
    EXPECT_TRUE(shown(u"greeting"_s));
    EXPECT_FALSE(shown(u"dayLabel"_s));
    EXPECT_EQ(textOf(u"dateLine"_s), u"Monday, 5. January"_s);
    EXPECT_FALSE(shown(u"todayButton"_s));

    // At offset 0 the back arrow is dimmed and does nothing.
    const QColor dimmed = ThemeTokens::instance()->alpha(ThemeTokens::instance()->textMuted(), 0.35);
    EXPECT_EQ(item(u"back"_s)->property("iconColor").value<QColor>(), dimmed);
    EXPECT_NE(item(u"forward"_s)->property("iconColor").value<QColor>(), dimmed);
    harness.click(item(u"back"_s));
    settle();
    EXPECT_EQ(AppState::of()->dailyBandOffset(), 0);

    // The offset is checked after each click, so a click that skips a day or is lost fails at its
    // own step. The click after the loop shows that 3 is the end: Monday the 5th plus three days
    // is Thursday the 8th.
    for (int step = 1; step <= 3; ++step) {
        harness.click(item(u"forward"_s));
        settle();
        EXPECT_EQ(AppState::of()->dailyBandOffset(), step);
    }
    EXPECT_EQ(item(u"forward"_s)->property("iconColor").value<QColor>(), dimmed);
    harness.click(item(u"forward"_s));
    settle();
    EXPECT_EQ(AppState::of()->dailyBandOffset(), 3);
    EXPECT_EQ(textOf(u"dateLine"_s), u"Thursday, 8. January"_s);
    EXPECT_TRUE(shown(u"todayButton"_s));

    harness.click(item(u"todayButton"_s));
    settle();
    EXPECT_EQ(AppState::of()->dailyBandOffset(), 0);
}

TEST_F(DailyPlanTop, TomorrowIsLabelledAboveTheDateTitle)
{
    AppState::of()->setDailyBandOffset(1);
    load({});
    EXPECT_FALSE(shown(u"greeting"_s));
    EXPECT_TRUE(shown(u"dayLabel"_s));
    EXPECT_EQ(textOf(u"dayLabel"_s), u"Tomorrow"_s);
    EXPECT_EQ(textOf(u"dateLine"_s), u"Tuesday, 6. January"_s);
    // Compared in scene coordinates, because the y of an item is relative to its parent and the
    // two need not share one.
    EXPECT_LT(item(u"dayLabel"_s)->mapToScene({0, 0}).y(), item(u"dateLine"_s)->mapToScene({0, 0}).y());
}

TEST_F(DailyPlanTop, AfterHoursOffersToPlanTomorrow)
{
    load({{u"notice"_s, u"Work hours are over."_s}, {u"afterHours"_s, true}});
    EXPECT_TRUE(shown(u"noticeLine"_s));
    EXPECT_EQ(textOf(u"notice"_s), u"Work hours are over."_s);
    // Fatal on purpose: the next line clicks the button and needs it to exist.
    ASSERT_TRUE(shown(u"planTomorrow"_s));
    harness.click(item(u"planTomorrow"_s));
    settle();
    EXPECT_EQ(AppState::of()->dailyBandOffset(), 1);
}

TEST_F(DailyPlanTop, NoMeetingsNoEventsFigureAndNoShareBox)
{
    load({{u"taskMinutes"_s, 120}, {u"airMinutes"_s, 420}});
    EXPECT_FALSE(shown(u"share"_s));
    EXPECT_FALSE(shown(u"noticeLine"_s));
    // Counts the children named "figure", since the container may hold other items as well. The
    // 120 minutes of tasks and 420 of free time fill the default window of 540.
    int figures = 0;
    for (QQuickItem *child : item(u"figures"_s)->childItems())
        figures += child->objectName() == u"figure" ? 1 : 0;
    EXPECT_EQ(figures, 2) << "tasks and free";
}

TEST_F(DailyPlanTop, TheShareBoxMovesBelowTheFiguresWhenNarrow)
{
    QQuickItem *root = load({{u"meetingMinutes"_s, 90}, {u"taskMinutes"_s, 270}, {u"airMinutes"_s, 180}});
    ASSERT_TRUE(shown(u"share"_s));
    EXPECT_EQ(item(u"share"_s)->y(), 0) << "wide: beside the figures";
    EXPECT_EQ(item(u"meetingsShare"_s)->property("percent").toInt(), 25);
    EXPECT_EQ(item(u"tasksShare"_s)->property("percent").toInt(), 75);
    // The column takes its width from the root item, so the root is narrowed along with the
    // window. The content shrinks from 760 - 48 = 712 px to 520 - 48 = 472 px, which is what makes
    // the box wrap.
    harness.window()->resize(520, 360);
    root->setWidth(520);
    harness.settle();
    EXPECT_GT(item(u"share"_s)->y(), item(u"figures"_s)->height()) << "narrow: below them";
}

// One picture: the time and day offset to set, the root properties to load, and a name that goes
// into the file name of the screenshot.
struct Scene {
    const char *name;
    QTime time;
    int offset;
    QVariantMap properties;
};

// Adds the parameter through WithParamInterface because DailyPlanTop already derives from Test;
// TestWithParam would bring in a second Test base.
class DailyPlanTopLooks : public DailyPlanTop, public ::testing::WithParamInterface<testing::Look> { };

// Pictures for review: a morning, after hours, a future day and an over-full day.
TEST_P(DailyPlanTopLooks, Pictures)
{
    const bool german = GetParam().german;
    TextLookup::instance()->setGerman(german);
    ThemeTokens::instance()->setDarkMode(GetParam().dark);
    // The font is loaded before the first scene, so that texts are not measured and drawn in a
    // fallback font.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    const QList<Scene> scenes {
        {"Morning", QTime(9, 30), 0,
            {{u"greeting"_s, german ? u"Guten Morgen, Anna"_s : u"Good morning, Anna"_s}, {u"meetingMinutes"_s, 90},
                {u"taskMinutes"_s, 210}, {u"airMinutes"_s, 150}, {u"unusedMinutes"_s, 60}}},
        {"AfterHours", QTime(18, 0), 0,
            {{u"greeting"_s, german ? u"Guten Abend, Anna"_s : u"Good evening, Anna"_s},
                {u"notice"_s, german ? u"Die Arbeitszeit ist vorbei."_s : u"Work hours are over."_s},
                {u"afterHours"_s, true}, {u"meetingMinutes"_s, 360}, {u"taskMinutes"_s, 60},
                {u"unusedMinutes"_s, 120}}},
        {"FutureDay", QTime(9, 30), 2, {{u"meetingMinutes"_s, 60}, {u"taskMinutes"_s, 180}, {u"airMinutes"_s, 300}}},
        {"OverFull", QTime(9, 30), 1, {{u"taskMinutes"_s, 540}, {u"overMinutes"_s, 90}}},
    };
    for (const Scene &scene : scenes) {
        // Time and offset are set before the load, so the view is built for the right day and does
        // not have to switch afterwards.
        clock.setNow(QDateTime(QDate(2026, 1, 5), scene.time));
        AppState::of()->setDailyBandOffset(scene.offset);
        load(scene.properties);
        settle();
        // The bar's segments grow into place.
        auto *model = qobject_cast<DailyBandOverviewModel *>(item(u"overview"_s)->property("model").value<QObject *>());
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < 4; ++i) {
            QQuickItem *segment = ViewHarness::findItem(item(u"bar"_s), u"segment"_s + QString::number(i));
            ASSERT_NE(segment, nullptr);
            // A segment item spans its coloured part plus its gap, so both are added. Waiting
            // until the width is within half a pixel keeps the screenshot from catching a bar that
            // is still growing.
            const double target = model->segmentWidths()[i].toDouble() + model->segmentGaps()[i].toDouble();
            EXPECT_TRUE(ViewHarness::waitFor([&] { return qAbs(segment->width() - target) < 0.5; })) << i;
        }
        harness.screenshot(u"DailyPlanTop_"_s + QString::fromLatin1(scene.name) + u'_'
            + QString::fromStdString(testing::lookName({GetParam(), 0})));
    }
}

INSTANTIATE_TEST_SUITE_P(DailyPlanTop, DailyPlanTopLooks, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
