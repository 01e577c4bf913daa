/*
 * Drives the day review panel as real QML in a test window: clicks and keys go in through the
 * harness, and results are read from items found by object name and from the process-wide
 * AppState. A test fills the state, loads the panel, acts, and settles the harness before it
 * looks, so that the items have caught up. Filling the state after loading works too, because
 * fullDay() ends with a notification. As the AppState outlives a test, the fixture empties it
 * again. The last suite takes the same panel through its states once per look and keeps pictures.
 */
#include "day_review_model.h"
#include "day_review_note_model.h"

#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/daily_band_store.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The panel keeps 16 pixels free on both sides: in a window 560 wide it gets 560 - 32 = 528. The
// object name "panel" is what model() searches for.
constexpr const char *panelQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    color: Theme.page
    DayReviewPanel {
        objectName: "panel"
        x: 16
        y: 16
        width: root.width - 32
    }
}
)";

// Spells the day for the band store's keys without leading zeros: 5 March 2025 becomes "2025-3-5",
// not the ISO form "2025-03-05". A plan stored under another spelling would lie under another key.
QString stampOf(const QDate &day)
{
    return QString::number(day.year()) + u'-' + QString::number(day.month()) + u'-' + QString::number(day.day());
}

// Installs the device store for the life of a fixture, so that the views, which save their
// note when they go away, still have it while the window is torn down.
struct InstalledPrefs {
    explicit InstalledPrefs(DeviceStore *store) { setSharedPrefs(store); }
    ~InstalledPrefs() { setSharedPrefs(nullptr); }
};

// The panel over the process's application state, nobody signed in, on Wednesday 5 March 2025
// in the evening, with the review due from 18:00.
class DayReviewView : public ::testing::Test {
protected:
    DayReviewView()
    {
        AppState::of()->setEnableDayReview(true);
        // Minutes since midnight: 1080 / 60 = 18:00. The fixture's clock stands at 19:00, minute
        // 1140, so the review is already due when a test begins.
        AppState::of()->setDayReviewMin(1080);
    }
    ~DayReviewView() override
    {
        // The destructor's body runs before the members go, so the window still exists here. The
        // band store is replaced directly, which tells nobody; the closing _notify() lets the
        // views see the emptied state.
        AppState::of()->_nodes({});
        AppState::of()->bandStore() = DailyBandStore();
        AppState::of()->_notify();
    }
    // A QML warning fails the test even when its own checks pass. TearDown runs before the fixture
    // is destroyed, while the harness can still be asked.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    QDate today() const { return clock.now().date(); }
    QQuickItem *load(QSize size = QSize(560, 720))
    {
        QQuickItem *root = harness.load(panelQml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Needs load() first: the panel is looked up by name and used without a check for null.
    DayReviewModel *model() const
    {
        return qobject_cast<DayReviewModel *>(harness.find(u"panel"_s)->property("model").value<QObject *>());
    }
    // An item that was not created and one that is invisible both give false, so a check for
    // absence does not depend on how the panel leaves an item out.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found ? found->property("text").toString() : QString();
    }
    // Writes the plan and the log of a day straight into the band store, replacing what was under
    // the two keys. The views hear nothing of it until the caller calls _notify(), as fullDay()
    // does at its end.
    void planOn(const QDate &day, const QStringList &ids, const QList<DayLogEntry> &log = {})
    {
        QList<DailyBandEntry> entries;
        for (const QString &id : ids) {
            DailyBandEntry entry;
            entry.id = id;
            entries.append(entry);
        }
        AppState::of()->bandStore().plans.insert(DailyBandStore::planKey(prefix, u"none"_s, stampOf(day)), entries);
        AppState::of()->bandStore().logs.insert(DailyBandStore::logKey(prefix, u"none"_s, stampOf(day)), log);
    }
    // The times are minutes of the day, so 555 is 9:15 and 840 is 14:00. Without a removal minute
    // the entry counts as still planned.
    static DayLogEntry logEntry(const QString &id, qint64 added, qint64 carried = 0, std::optional<qint64> removed = {})
    {
        DayLogEntry entry;
        entry.id = id;
        entry.addedMin = added;
        entry.carried = carried;
        entry.removedMin = removed;
        return entry;
    }
    // A full day: done as planned (one carried three times), done besides, open (one carried
    // twice, one already carried on), rescheduled, planned ahead and during the day.
    void fullDay()
    {
        const QDateTime done = QDateTime(today(), QTime(11, 0));
        Node planned = testing::doneTask(u"planned"_s, done, 45);
        planned.title = u"Write the quarterly report"_s;
        Node stubborn = testing::doneTask(u"stubborn"_s, done, 30);
        stubborn.title = u"Call the tax office"_s;
        // This task is in neither the plan nor the log below, which is what makes it done besides
        // the plan.
        Node besides = testing::doneTask(u"besides"_s, done.addSecs(3600), 15);
        besides.title = u"Fix the printer"_s;
        Node open = testing::estimatedTask(u"open"_s, 60, clock.now().addDays(-7));
        open.title = u"Prepare the workshop slides for next week's team offsite in Leipzig"_s;
        Node twice = testing::estimatedTask(u"twice"_s, 20, clock.now().addDays(-7));
        twice.title = u"Answer Maria's mail"_s;
        Node gone = testing::estimatedTask(u"gone"_s, 10, clock.now().addDays(-7));
        gone.title = u"Book train tickets"_s;
        AppState::of()->_nodes({planned, stubborn, besides, open, twice, gone});
        // The plan and the log differ on purpose: "gone" was there from minute 0 and has a removal
        // at 840 (14:00), so it is logged but no longer planned, and shows as rescheduled. "open"
        // and "twice" joined at 555 (9:15), during the day, while "planned" and "stubborn" have
        // minute 0, planned ahead.
        planOn(today(), {u"planned"_s, u"stubborn"_s, u"open"_s, u"twice"_s},
            {logEntry(u"planned"_s, 0), logEntry(u"stubborn"_s, 0, 3), logEntry(u"open"_s, 555),
                logEntry(u"twice"_s, 555, 2), logEntry(u"gone"_s, 0, 0, 840)});
        AppState::of()->_notify();
    }

    const QString prefix = u"u_anon_daily_band_"_s;
    // The order of these members matters, as they are destroyed in reverse: first the harness with
    // its window, whose note field may still save, then the clock, then the installed store is
    // unset, then the store itself, and last the directory that holds its file.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    InstalledPrefs installed {&prefs};
    testing::TestClock clock {testing::localAt(2025, 3, 5, 19, 0)};
    ViewHarness harness;
};

TEST_F(DayReviewView, TheLinkOpensTodaysCardAndHideBringsItBack)
{
    load();
    // With nothing planned or done, the panel starts as the link although the review time has
    // passed; compare the tests that call fullDay(), where the card is there without a click.
    ASSERT_TRUE(shown(u"dayReviewLink"_s));
    harness.click(harness.find(u"dayReviewLink"_s));
    harness.settle();
    ASSERT_TRUE(shown(u"dayReviewTitle"_s));
    EXPECT_EQ(model()->day(), today());
    // An empty day has no minutes to show, yet it can still take a note and be closed.
    EXPECT_TRUE(shown(u"dayReviewEmpty"_s));
    EXPECT_FALSE(shown(u"dayReviewMinutes"_s));
    EXPECT_TRUE(shown(u"dayReviewNote"_s));
    EXPECT_TRUE(shown(u"dayReviewClose"_s));

    harness.click(harness.find(u"dayReviewHide"_s));
    harness.settle();
    EXPECT_TRUE(shown(u"dayReviewLink"_s));
}

TEST_F(DayReviewView, AnActionChipCarriesTheTaskAndTheRowShowsItsState)
{
    fullDay();
    load();
    ASSERT_TRUE(shown(u"dayReviewTitle"_s));
    QQuickItem *row = harness.find(u"dayReviewRow_open"_s);
    ASSERT_NE(row, nullptr);
    // The chip's object name does not contain the task, so it is searched inside the row and not
    // in the whole window, where another row's chip could be found first.
    QQuickItem *carry = ViewHarness::findItem(row, u"dayReviewAction_carry"_s);
    ASSERT_NE(carry, nullptr);
    harness.click(carry);
    harness.settle();
    // Carrying writes to tomorrow's log and counts on from today's entry: "open" had been carried
    // 0 times, so tomorrow's entry says 1.
    EXPECT_EQ(dayLogEntryOf(AppState::of()->dayLogOf(today().addDays(1)), u"open"_s)->carried, 1);
    // Looked up anew, because the carry changed the state and the earlier row item may have been
    // replaced.
    row = harness.find(u"dayReviewRow_open"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ViewHarness::findItem(row, u"dayReviewAction_carry"_s), nullptr);
    EXPECT_FALSE(ViewHarness::findItem(row, u"dayReviewRowState"_s)->property("text").toString().isEmpty());
}

TEST_F(DayReviewView, ClosingTheDayKeepsTheTypedNoteAndHidesTheCard)
{
    fullDay();
    load();
    QQuickItem *note = harness.find(u"dayReviewNote"_s);
    ASSERT_NE(note, nullptr);
    // The click gives the note field the focus, and the window passes the key events on to the
    // item that has it. Without it the typed letters would not reach the note.
    harness.click(note);
    for (const QChar c : u"Long day"_s) {
        // The key code is 0 and the letter travels as the event's text, which is what a text field
        // inserts.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(harness.window(), &press);
    }
    harness.settle();
    // The note has not been saved by hand at this point; closing the day has to bring the text
    // along.
    harness.click(harness.find(u"dayReviewClose"_s));
    harness.settle();
    EXPECT_EQ(AppState::of()->dayNoteOf(today()), u"Long day"_s);
    EXPECT_TRUE(AppState::of()->dayReviewedAt(today()).has_value());
    EXPECT_TRUE(shown(u"dayReviewLink"_s));

    harness.click(harness.find(u"dayReviewLink"_s));
    harness.settle();
    // A closed day opens again as closed: reopening takes the place of closing, and the note comes
    // back from the state.
    EXPECT_TRUE(shown(u"dayReviewClosed"_s));
    EXPECT_TRUE(shown(u"dayReviewReopen"_s));
    EXPECT_FALSE(shown(u"dayReviewClose"_s));
    EXPECT_EQ(harness.find(u"dayReviewNote"_s)->property("text").toString(), u"Long day"_s);
}

using testing::Look;

// Inherits the fixture's clock, store and cleaning up, and adds the look as the parameter, so the
// pictures are taken under the same conditions as the checks above.
class DayReviewScreenshots : public DayReviewView, public ::testing::WithParamInterface<Look> { };

TEST_P(DayReviewScreenshots, FullEmptyClosedAndTheLink)
{
    const Look look = GetParam();
    // The font must be there before the first layout, or the pictures would show a fallback font
    // with other widths.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // Keeps the pictures of the looks apart: dark and German gives "dark-de", so the first file is
    // named "day-review-link-dark-de".
    const QString suffix = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    QQuickItem *root = load(QSize(560, 260));
    ASSERT_NE(root, nullptr);
    // The page behind the panel grows with the window, so no picture shows a bare band.
    const auto resize = [&](int width, int height) {
        harness.window()->resize(width, height);
        root->setSize(QSizeF(width, height));
        harness.settle();
    };
    EXPECT_TRUE(shown(u"dayReviewLink"_s));
    harness.screenshot(u"day-review-link-"_s + suffix);

    model()->openToday();
    harness.settle();
    resize(560, 420);
    EXPECT_TRUE(shown(u"dayReviewEmpty"_s));
    harness.screenshot(u"day-review-empty-"_s + suffix);

    // The card is already open on the empty day; the notification at the end of fullDay() fills it
    // in place.
    fullDay();
    resize(560, 580);
    // The rescheduled rows are folded away at first, so the row of "gone" is checked after the
    // toggle.
    harness.click(harness.find(u"dayReviewRescheduledToggle"_s));
    harness.settle();
    EXPECT_TRUE(shown(u"dayReviewRow_gone"_s));
    harness.screenshot(u"day-review-full-"_s + suffix);

    // Goes through the state and not the field. The field is idle here, so it may take the stored
    // note over.
    testing::runTask(AppState::of()->setDayNote(today(), u"Good focus in the morning."_s));
    testing::runTask(AppState::of()->setDayReviewed(today(), true));
    harness.settle();
    EXPECT_TRUE(shown(u"dayReviewReopen"_s));
    harness.screenshot(u"day-review-closed-"_s + suffix);

    // Theme and language belong to the process and would carry over into later tests.
    ThemeTokens::instance()->setDarkMode(false);
    TextLookup::instance()->setGerman(true);
}

INSTANTIATE_TEST_SUITE_P(DayReview, DayReviewScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
