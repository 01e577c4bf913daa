/*
 * Drives the band and its break source with real mouse and key events in a loaded window, then
 * checks both the items on screen and the plan stored in the application state. SetUp builds one
 * fixed day in the process-wide state, a test loads the scene and acts on it, and TearDown puts
 * the state back. Rows are found by the keys the model gives them. The last test saves pictures of
 * the band for each look.
 */
#include "daily_band_rows_model.h"

#include "font_manager.h"
#include "functions/daily_band_blocks.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/daily_band_store.h"
#include "globals/preferences_controller.h"
#include "models/meeting.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/project.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The break source and the band share one model, so a break added by the source appears in the
// band below. The column sits 24 px from the edges, which leaves a margin without rows. `compact`
// does not follow the width by itself: it is handed from the root to the model, and the test sets
// it.
constexpr const char *bandQml = R"(
import QtQuick
import Kirt

Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property bool compact: false

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 48
        Column {
            id: column
            x: 24
            y: 24
            width: root.width - 48
            spacing: 16

            DailyBandBreakSource {
                objectName: "breakSource"
                width: Math.min(parent.width, 320)
                model: band.model
            }
            DailyBandTimeline {
                id: band
                objectName: "band"
                width: parent.width
            }
        }
    }
    Binding { target: band.model; property: "compact"; value: root.compact }
}
)";

Node task(const QString &id, const QString &title, qint64 minutes, const QString &project = {})
{
    return testing::titledTask(id, title, minutes, project);
}

// A full Monday, 5 January 2026, seen at 10:15: a stand-up and a done break behind, a task done
// this morning, a review running, two meetings merged into one block, a released call, a pinned
// lunch break and a flowing one, a task split by a meeting and a task that no longer fits.
class DailyBandViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        setSharedPrefs(&prefs);
        TextLookup::instance()->setGerman(false);
        state.preferences().setWorkHours(8, 17, 540);
        // The process's state may hold plans of earlier tests.
        for (int offset : {1, 0}) {
            // Both offsets used by these tests are emptied, since the picture test also shows the
            // day at offset 1 and expects no entries there.
            state.setDailyBandOffset(offset);
            for (const DailyBandEntry &entry : state.dailyBandEntries())
                state.removeFromDailyBand(entry.id);
        }
        state.setDailyBandOffset(0);
        testing::runTask(state.addProject(Project {u"p-launch"_s, u"Launch"_s, u"#7C3AED"_s, {}, {}}));
        testing::runTask(state.addProject(Project {u"p-ops"_s, u"Operations"_s, u"#EA580C"_s, {}, {}}));
        // Completed at 9:10, so it already lies behind when the clock is set to 10:15.
        Node flights = testing::doneTask(u"flights"_s, QDateTime(day, QTime(9, 10)), 15);
        flights.title = u"Book flights to Lisbon"_s;
        state._nodes({task(u"notes"_s, u"Write release notes"_s, 45, u"p-launch"_s),
            task(u"login"_s, u"Fix the login timeout"_s, 90, u"p-ops"_s), task(u"mails"_s, u"Answer mails"_s, 20),
            task(u"report"_s, u"Quarterly report"_s, 240, u"p-launch"_s), flights});
        // The meeting from 11:45 to 12:15 overlaps the one from 12:00 to 12:30, which gives a
        // merged block from 11:45 to 12:30. The design review runs from 10:00 to 10:45 and is
        // therefore under way at 10:15.
        state.calendarState().meetings = {meeting(u"Stand-up"_s, 8, 30, 30), meeting(u"Design review"_s, 10, 0, 45),
            meeting(u"1:1 with Anna"_s, 11, 45, 30), meeting(u"Budget"_s, 12, 0, 30),
            meeting(u"Customer call"_s, 15, 0, 30)};
        for (const QString &id : {u"notes"_s, u"login"_s, u"flights"_s})
            state.planOnDailyBand(id);
        // A new break gets its id from the state, so the id is read back from the last entry. This
        // must happen before anything else is planned.
        state.planOnDailyBand(u"break:new:30"_s);
        const QString lunch = state.dailyBandEntries().last().id;
        // The pinned start is in minutes since midnight: 13 * 60 = 780, which is 13:00.
        state.setDailyBandBreakPinned(lunch, true, 13 * 60);
        state.planOnDailyBand(u"mails"_s);
        state.planOnDailyBand(u"break:new:15"_s);
        // Not before 15:30, so a gap opens before it and its rest no longer fits.
        state.planOnDailyBand(u"report"_s, std::nullopt, std::nullopt, 15 * 60 + 30);
        // The clock steps back in the day's story before it reaches its final time: the break is
        // added and marked done at 9:30, so at 10:15 it belongs to the past. Swapping the two
        // clock settings would put it at the present.
        clock.setNow(QDateTime(day, QTime(9, 30)));
        state.planOnDailyBand(u"break:new:10"_s);
        state.setDailyBandBreakDone(state.dailyBandEntries().last().id, true);
        clock.setNow(QDateTime(day, QTime(10, 15)));
        QStringList released;
        for (const Meeting &m : state.calendarState().meetings) {
            if (m.title == u"Customer call")
                released.append(dailyBandMeetingKey(m));
        }
        // Meetings are released by key and not by title, so the key is computed from the meeting
        // itself.
        state.setDailyBandReleased(released, true);
    }
    void TearDown() override
    {
        // Warnings collected by the harness fail the test even if all its own expectations held.
        EXPECT_EQ(harness.warnings(), QStringList());
        state.selectNode(std::nullopt);
        // The picture test ends on offset 1, and the state lives on after the fixture.
        state.setDailyBandOffset(0);
        state.calendarState().meetings.clear();
        state._nodes({});
        testing::runTask(state.deleteProject(u"p-launch"_s));
        testing::runTask(state.deleteProject(u"p-ops"_s));
        state.bandStore() = DailyBandStore();
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
        // `prefs` dies with the fixture, so the shared pointer to it has to be cleared before
        // that.
        setSharedPrefs(nullptr);
    }

    // `length` is in minutes: 30 becomes 1800 seconds, so a start at 11:45 ends at 12:15. The
    // title doubles as the id, so titles within the day must differ.
    Meeting meeting(const QString &title, int hour, int minute, int length) const
    {
        const QDateTime start(day, QTime(hour, minute));
        return Meeting {.id = title, .title = title, .startTime = start, .endTime = start.addSecs(length * 60)};
    }
    // Checks with EXPECT because a function that returns a value cannot use ASSERT. Settling
    // before the return lets tests measure positions straight away.
    QQuickItem *load(QSize size = QSize(880, 1900), bool compact = false)
    {
        QQuickItem *root = harness.load(bandQml, size, {{u"compact"_s, compact}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    QQuickItem *row(const QString &key) const
    {
        QQuickItem *found = ViewHarness::findItem(harness.window()->contentItem(), u"row_"_s + key);
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }
    // Searches only below `under`, so a name that repeats in every row still leads to the item of
    // the wanted row.
    QQuickItem *in(QQuickItem *under, const QString &name) const
    {
        QQuickItem *found = ViewHarness::findItem(under, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // In scene coordinates, which are also the window coordinates the mouse events take.
    QPointF centreOf(QQuickItem *item) const { return item->mapToScene({item->width() / 2, item->height() / 2}); }
    // Presses on `from` and moves the pointer in steps to `to`, holding the button.
    void dragTo(QPointF from, QPointF to)
    {
        QQuickWindow *window = harness.window();
        QTest::mouseMove(window, from.toPoint());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        // Twelve small moves instead of one jump give the scene a chance to start the drag and to
        // react on the way. A distance of 120 px is covered in steps of 10, and the last step, 12
        // / 12, lands exactly on `to`. The button stays down, so the caller can look at the scene
        // in mid-drag and has to call release afterwards.
        for (int step = 1; step <= 12; ++step) {
            const QPointF at = from + (to - from) * (step / 12.0);
            QTest::mouseMove(window, at.toPoint());
            harness.settle();
        }
    }
    void release(QPointF at)
    {
        QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        harness.settle();
        harness.settle();
    }
    // Gaps are the rows of kind "air". Returns the key of the first one in row order, or an empty
    // string if the day has none.
    QString firstGapKey()
    {
        for (const QVariant &value : model()->rows()) {
            if (value.toMap().value(u"kind"_s).toString() == u"air")
                return value.toMap().value(u"key"_s).toString();
        }
        return {};
    }
    DailyBandRowsModel *model() const
    {
        return qobject_cast<DailyBandRowsModel *>(harness.find(u"band"_s)->property("model").value<QObject *>());
    }
    // The ids in stored order, so comparing two results also detects a changed order.
    QStringList plan()
    {
        QStringList ids;
        for (const DailyBandEntry &entry : state.dailyBandEntries())
            ids.append(entry.id);
        return ids;
    }

    QDate day {2026, 1, 5};
    // The order of these members matters: `prefs` needs the path of `dir`, and destruction runs
    // backwards, so the harness goes first and the directory outlasts the store that uses it.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {QDateTime(QDate(2026, 1, 5), QTime(7, 0))};
    AppState &state = *AppState::of();
    ViewHarness harness;
};

TEST_F(DailyBandViews, ATaskDraggedOntoAGapLandsThere)
{
    load();
    QQuickItem *mails = row(u"band-mails-0"_s);
    const QString gapKey = firstGapKey();
    ASSERT_FALSE(gapKey.isEmpty());
    QQuickItem *gap = row(gapKey);
    const QPointF target = centreOf(gap);
    dragTo(centreOf(mails), target);
    // Read while the button is still down, because the text belongs to the hovering drag. The
    // English wording relies on SetUp having switched German off.
    EXPECT_EQ(in(gap, u"airText"_s)->property("text").toString(), u"Drop here"_s);
    release(target);
    // SetUp plans three more entries after the mails task, so it can only be last because the drop
    // moved it.
    EXPECT_EQ(plan().indexOf(u"mails"_s), plan().size() - 1) << "appended with the gap's not-before minute";
}

// A long plan must not hold a floating copy per row: the copy is made when a drag starts, carries
// the payload, reaches the drop target and is gone once the drop has been delivered.
TEST_F(DailyBandViews, TheDragCopyExistsOnlyWhileADragRuns)
{
    load();
    // Walks the whole item tree and gathers every match, since the test has to count copies and
    // not just find one. The function is held in a std::function so that it can call itself.
    const auto copies = [this] {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == u"dragCopy")
                    found.append(child);
                walk(child);
            }
        };
        walk(harness.window()->contentItem());
        return found;
    };
    EXPECT_EQ(copies().size(), 0) << "no row holds a copy at rest";

    const QString gapKey = firstGapKey();
    ASSERT_FALSE(gapKey.isEmpty());
    const QPointF from = centreOf(row(u"band-mails-0"_s));
    const QPointF target = centreOf(row(gapKey));
    dragTo(from, target);
    const QList<QQuickItem *> during = copies();
    ASSERT_EQ(during.size(), 1);
    // A QPointer turns null when its object is destroyed, which later tells a deleted copy from
    // one that was merely hidden or detached.
    QPointer<QQuickItem> copy = during.first();
    EXPECT_EQ(copy->parentItem(), harness.window()->contentItem()) << "above every row and clip";
    EXPECT_EQ(copy->property("payload").toString(), u"mails"_s);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_NEAR(copy->opacity(), 0.8, 0.001);
    // The copy follows the pointer at the offset where it grabbed the row.
    const QPointF grabbed = row(u"band-mails-0"_s)->mapFromScene(from);
    // The copy's parent is the content item, so its position is in scene coordinates. If the row
    // starts at x = 24 and is grabbed at 304, the grab offset is 280, and a target at 304 puts the
    // copy at 24. The tolerance absorbs the rounding of pointer positions to whole pixels.
    EXPECT_NEAR(copy->x(), target.x() - grabbed.x(), 2.0);
    EXPECT_NEAR(copy->y(), target.y() - grabbed.y(), 2.0);

    release(target);
    EXPECT_EQ(plan().indexOf(u"mails"_s), plan().size() - 1) << "the drop was delivered";
    EXPECT_EQ(copies().size(), 0);
    // Objects given to deleteLater are destroyed only when their deferred delete event is handled,
    // so these events are flushed before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(copy.isNull()) << "the copy is released, not only hidden";

    // A second drag makes a fresh copy again.
    const QPointF notes = centreOf(row(u"band-notes-0"_s));
    dragTo(notes, notes + QPointF(40, 6));
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(copies().first()->property("payload").toString(), u"notes"_s);
    release(notes + QPointF(40, 6));
    EXPECT_EQ(copies().size(), 0);
}

TEST_F(DailyBandViews, ATaskRowDroppedOnItselfChangesNothing)
{
    load();
    const QStringList before = plan();
    QQuickItem *notes = row(u"band-notes-0"_s);
    const QPointF from = centreOf(notes);
    // The move is long enough to start a drag but short enough to end on the row it began on.
    dragTo(from, from + QPointF(40, 6));
    release(from + QPointF(40, 6));
    EXPECT_EQ(plan(), before);
}

TEST_F(DailyBandViews, TheBreakSourceMenuChoosesTheLengthAndThePlusAppendsInTheCompactLayout)
{
    load(QSize(600, 1900), true);
    QQuickItem *plus = harness.find(u"plus"_s);
    ASSERT_NE(plus, nullptr);
    EXPECT_TRUE(plus->isVisible());
    harness.click(harness.find(u"lengthButton"_s));
    QQuickItem *fortyFive = harness.find(u"length_45"_s);
    ASSERT_NE(fortyFive, nullptr);
    harness.click(fortyFive);
    EXPECT_EQ(harness.find(u"lengthText"_s)->property("text").toString(), u"45 min"_s);
    // Counted just before the click, so the check does not depend on how many entries SetUp plans.
    const qsizetype before = state.dailyBandEntries().size();
    harness.click(plus);
    ASSERT_EQ(state.dailyBandEntries().size(), before + 1);
    EXPECT_EQ(state.dailyBandEntries().last().minutes, 45);

    harness.window()->resize(880, 1900);
    // The width alone would not change the layout in this scene, so the flag is switched along
    // with the size.
    harness.find(u"root"_s)->setProperty("compact", false);
    harness.settle();
    EXPECT_FALSE(harness.find(u"plus"_s)->isVisible()) << "from 720 px on there is none";
}

// Inherits the whole fixture, so the day is built and cleared again for each look.
class DailyBandLooks : public DailyBandViews, public ::testing::WithParamInterface<testing::Look> { };

// Pictures for review: the full day wide with a drag hovering a gap, the same compact, and an
// empty day with suggestions.
TEST_P(DailyBandLooks, Pictures)
{
    // Language, theme and font are set before the scene loads, so the first picture already shows
    // them.
    TextLookup::instance()->setGerman(GetParam().german);
    ThemeTokens::instance()->setDarkMode(GetParam().dark);
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    // lookName expects the parameter info that gtest passes to a name generator, so one is built
    // here with 0 as its index. File names and test names thus come from the same function.
    const QString look = QString::fromStdString(testing::lookName({GetParam(), 0}));

    load();
    harness.screenshot(u"DailyBand_FullDay_"_s + look);
    QQuickItem *gap = row(firstGapKey());
    dragTo(centreOf(row(u"band-mails-0"_s)), centreOf(gap) + QPointF(0, 4));
    harness.screenshot(u"DailyBand_DragOverGap_"_s + look);
    // Let go beside every target, so the plan stays as it is.
    QTest::mouseMove(harness.window(), QPoint(5, 5));
    harness.settle();
    // The point (5, 5) lies in the 24 px margin, outside the column that holds the rows.
    release(QPointF(5, 5));

    // Loads the scene anew, so items looked up earlier, such as `gap`, must not be used from here
    // on.
    load(QSize(600, 1900), true);
    harness.screenshot(u"DailyBand_FullDayCompact_"_s + look);

    harness.click(harness.find(u"lengthButton"_s));
    harness.screenshot(u"DailyBand_BreakMenu_"_s + look);
    // Escape closes the menu without choosing a length.
    QTest::keyClick(harness.window(), Qt::Key_Escape);
    harness.settle();

    // SetUp left the plan at this offset empty, and the scene is loaded again after the switch.
    state.setDailyBandOffset(1);
    load(QSize(880, 900));
    harness.screenshot(u"DailyBand_EmptyDaySuggestions_"_s + look);
}

INSTANTIATE_TEST_SUITE_P(DailyBandViews, DailyBandLooks, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
