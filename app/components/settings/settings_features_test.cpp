// The features page in a real window: the navigation card's order, start and show rules with
// rows dragged by real mouse events, the day review's hours, the feature switches as the
// settings frame and the top bar see them, and the feedback card opening the board's sections
// in the web-view dialog.

#include "settings_features_models.h"
#include "settings_section_model.h"

#include "components/chrome/chat_bubble_model.h"
#include "components/web/web_view_models.h"
#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::Look;
using testing::ViewHarness;

// --- The drop rule of the reorderable list

struct DropCase {
    // Index of the dragged row before the move; the listed cases also use -1 and 5, which name no
    // row of the five.
    int from;
    // Gaps are numbered from the top, gap 0 above the first row and gap 5 below the last, so there
    // is one more gap than rows.
    int gap;
    // Empty when the drop must change nothing.
    std::optional<ListMove> move;
};

class ListDrops : public ::testing::TestWithParam<DropCase> {};

// Taking the dragged row out shifts every gap below it up by one. From row 0 into gap 2 the new
// index is therefore 2 - 1 = 1, while from row 3 into gap 1 it stays 1.
TEST_P(ListDrops, CountTheNewIndexWithoutTheDraggedRow)
{
    const DropCase &c = GetParam();
    // The list is taken to have five rows. Gap 9 from row 1 then counts as gap 5 and, less the row
    // taken out, gives index 4; gap -3 from row 0 counts as that row's own place.
    EXPECT_EQ(listMoveForDrop(c.from, c.gap, 5), c.move);
}

INSTANTIATE_TEST_SUITE_P(Settings, ListDrops,
    ::testing::Values(
        // The first row dropped just below the second.
        DropCase {0, 2, ListMove {0, 1}},
        // The last row dropped on top.
        DropCase {4, 0, ListMove {4, 0}},
        DropCase {0, 5, ListMove {0, 4}},
        DropCase {3, 1, ListMove {3, 1}},
        // The gaps on either side of a row are its own place.
        DropCase {2, 2, std::nullopt}, DropCase {2, 3, std::nullopt},
        // A gap beyond the list is its end; a row that is none moves nothing.
        DropCase {1, 9, ListMove {1, 4}}, DropCase {0, -3, std::nullopt}, DropCase {5, 0, std::nullopt},
        DropCase {-1, 2, std::nullopt}));

// --- The page

// The three cards as the frame stacks them, and the feedback card apart.
const QByteArray pageHost = R"(
import QtQuick
import QtQuick.Layouts
import Kirt

Rectangle {
    color: Theme.page
    ColumnLayout {
        objectName: "page"
        x: 24
        y: 24
        width: 720
        spacing: 16
        SettingsNavigationCard { objectName: "navigationCard"; Layout.fillWidth: true }
        SettingsDayReviewCard { objectName: "dayReviewCard"; Layout.fillWidth: true }
        SettingsFeaturesSection { objectName: "featuresCard"; Layout.fillWidth: true }
    }
}
)";

// The card stands alone here. Its objectName is how the tests reach the card to set its unread
// property from outside.
const QByteArray feedbackHost = R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    SettingsFeedbackSection {
        objectName: "feedbackCard"
        x: 24
        y: 24
        width: 640
    }
}
)";

// The settings frame on the features page beside the home page's top bar, as the user sees
// both at once.
const QByteArray frameHost = R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    HomeTopBar {
        id: bar
        objectName: "bar"
        width: parent.width
    }
    SettingsSection {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        section: "features"
    }
}
)";

// Joins theme and language into the end of a picture's name, for example "dark-de", so that the
// looks do not overwrite each other's files.
QString lookSuffix(const Look &look)
{
    return QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
}

// The harness and what every test looks at. Every test fails on any QML warning.
class PageView {
public:
    // The tests compare English texts, while the lookup is shared by the whole process. The
    // destructor therefore puts German and the light theme back for whatever runs next.
    PageView() { TextLookup::instance()->setGerman(false); }
    ~PageView()
    {
        // Checked in the base destructor, after a derived fixture's destructor has cleared the
        // view, so warnings raised while the page is taken down count as well.
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }

    // ASSERT_NE leaves only this function, not the calling test. The settle afterwards lets the
    // layout come to rest before a test measures or clicks anything.
    void load(const QByteArray &host = pageHost, QSize size = QSize(770, 1500))
    {
        QQuickItem *root = harness.load(host, size);
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    // A missing item fails the test but does not end it, and null is returned. A caller that
    // cannot go on with null has to assert for itself, as dragGrip does.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Unlike item(), this does not fail on a missing item, so a test can ask for absence. An item
    // that exists but is hidden, through itself or a parent, or has no width counts as not shown.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible() && found->width() > 0;
    }
    // Whether any item of that name is on screen, where a view makes one per layout.
    bool anyShown(const QString &name) const
    {
        // A std::function rather than auto, because the lambda calls itself for the children. An
        // invisible item ends the search of its whole subtree.
        std::function<bool(QQuickItem *)> search = [&](QQuickItem *under) {
            if (!under->isVisible())
                return false;
            if (under->objectName() == name && under->width() > 0)
                return true;
            const QList<QQuickItem *> children = under->childItems();
            return std::any_of(children.cbegin(), children.cend(), search);
        };
        return search(harness.window()->contentItem());
    }
    // Names such as "switch", "grip" and "rowLine" repeat in each row, so the search starts at the
    // named row instead of at the window.
    QQuickItem *part(const QString &row, const QString &name) const
    {
        QQuickItem *found = ViewHarness::findItem(item(row), name);
        EXPECT_NE(found, nullptr) << QString(row + u'/' + name).toStdString();
        return found;
    }
    // The click is followed by a full turn, so a test can check the state and the drawn page right
    // after tapping.
    void tap(QQuickItem *target)
    {
        harness.click(target);
        nextTurn();
    }
    void tap(const QString &name) { tap(item(name)); }
    // The section ids of the navigation rows, top to bottom as drawn.
    QStringList navRows() const
    {
        // Collected in a fixed order and then sorted by position, so the result shows what is
        // drawn and not what the model claims. A missing row fails in item().
        QList<QQuickItem *> rows;
        for (const QString &id : {u"band"_s, u"board"_s, u"list"_s, u"notes"_s, u"insights"_s})
            rows << item(u"nav-"_s + id);
        // y() is relative to the parent, so the comparison relies on the rows being siblings.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList ids;
        // Cuts the four characters of "nav-", which turns "nav-band" into "band".
        for (QQuickItem *row : rows)
            ids << row->objectName().mid(4);
        return ids;
    }
    bool radioOn(const QString &id) const { return part(u"nav-"_s + id, u"radio"_s)->property("selected").toBool(); }
    // Returns a list rather than one id, so that no selected radio, or two at once, shows up as a
    // failure.
    QStringList selectedRadios() const
    {
        QStringList on;
        for (const QString &id : {u"band"_s, u"board"_s, u"list"_s, u"notes"_s, u"insights"_s}) {
            if (radioOn(id))
                on << id;
        }
        return on;
    }
    bool switchOn(const QString &row) const { return part(row, u"switch"_s)->property("checked").toBool(); }
    void flip(const QString &row) { tap(part(row, u"switch"_s)); }
    // Asks the chips themselves, one for each hour of dayReviewHours(), and not the stored minute.
    // A chip that was never made fails the test in item().
    QList<int> selectedHours() const
    {
        QList<int> selected;
        for (const int hour : dayReviewHours()) {
            if (item(u"reviewHour_"_s + QString::number(hour))->property("selected").toBool())
                selected << hour;
        }
        return selected;
    }
    // The keys come back in the order written here, not in the order drawn. Comparing the result
    // proves which rows are shown and says nothing about their positions.
    QStringList featureRows() const
    {
        QStringList keys;
        for (const QString &key : {u"enable_calendar"_s, u"enable_email"_s, u"enable_inbound_sms"_s,
                 u"enable_inbound_shortcut"_s, u"show_chat_bubble"_s}) {
            if (shown(u"feature_"_s + key))
                keys << key;
        }
        return keys;
    }
    // Presses the row's grip and drags it in steps to the window point, then releases it.
    void dragGrip(const QString &row, QPoint to, const std::function<void()> &midway = {})
    {
        QQuickItem *grip = part(row, u"grip"_s);
        ASSERT_NE(grip, nullptr);
        // The mouse events below take window coordinates, so the middle of the grip is mapped out
        // of its own item first.
        const QPoint from = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
        QQuickWindow *window = harness.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        // Ten moves with a settle after each let the page follow the pointer as it would a hand.
        // Multiplying before dividing makes the last step land exactly on the target: over 55
        // pixels, step 10 gives 550 / 10 = 55.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, from + (to - from) * step / 10);
            harness.settle();
        }
        // Runs with the button still down, which is the moment to look at the drop marker or take
        // a picture of the drag.
        if (midway)
            midway();
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
        nextTurn();
    }
    // A window point a little above or below a row's middle.
    QPoint rowPoint(const QString &row, double fraction) const
    {
        // The fraction counts from the row's top edge, so on a row 50 high 0.8 is 40 down and
        // falls in the lower half, and 0.2 is 10 down in the upper half.
        QQuickItem *target = item(row);
        return target->mapToScene(QPointF(40, target->height() * fraction)).toPoint();
    }
    // Takes the view down while the state it reads is still there, so that nothing in its
    // teardown makes a process state that later tests would read.
    void clearView() { harness.load("import QtQuick\nItem {}"); }
    // Lets the state's coalesced notification through and a frame lay out what it changed.
    void nextTurn()
    {
        // The second pass delivers what handlers in the first one queued. Grabbing the window
        // afterwards forces a frame, without which positions could still be those from before the
        // change.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }

    // As a member of a base class it outlives the members of the derived fixtures, the state among
    // them. That is why their destructors call clearView() first.
    ViewHarness harness;
};

// Call this before load(), so that the page is built with the font in place. Theme and language
// are each set twice, because the state and the process-wide singletons hold them separately.
void applyLook(AppState &state, const Look &look)
{
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    state.preferences().setDarkMode(look.dark);
    ThemeTokens::instance()->setDarkMode(look.dark);
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    TextLookup::instance()->setGerman(look.german);
}

// The page over a state of its own, with no backend behind it: a signed-in user's page.
class FeaturesPage : public ::testing::Test, public PageView {
protected:
    // The body runs once prefs and state have been built, so the shared pointer refers to a
    // finished store. English matches the texts the tests compare.
    FeaturesPage()
    {
        setSharedPrefs(&prefs);
        state.setLanguage(u"en"_s);
    }
    // The view goes first, while the state it reads still exists. The shared pointer is cleared
    // before prefs is destroyed, since it would dangle otherwise.
    ~FeaturesPage() override
    {
        clearView();
        setSharedPrefs(nullptr);
    }

    // The order of these members matters: prefs takes its path from dir, and destruction in
    // reverse order removes the directory only after the store is gone.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
};

TEST_F(FeaturesPage, RowsStandInTheNormalisedOrder)
{
    load();
    EXPECT_EQ(navRows(), (QStringList {u"band"_s, u"board"_s, u"list"_s, u"notes"_s, u"insights"_s}));
    EXPECT_FALSE(part(u"nav-band"_s, u"rowLine"_s)->isVisible()) << "the first row has no line above it";
    EXPECT_TRUE(part(u"nav-board"_s, u"rowLine"_s)->isVisible());
    EXPECT_EQ(part(u"nav-notes"_s, u"rowTitle"_s)->property("text").toString(), u"Notes"_s);

    // The repeated "notes" and the unknown "x" are dropped, and the sections not named follow in
    // their default order. That leaves notes, band, board, list, insights.
    state.setNavOrder({u"notes"_s, u"notes"_s, u"x"_s});
    nextTurn();
    EXPECT_EQ(navRows(), (QStringList {u"notes"_s, u"band"_s, u"board"_s, u"list"_s, u"insights"_s}));
    // The missing line belongs to the first position and not to a section, so band gains one as
    // soon as notes stands above it.
    EXPECT_FALSE(part(u"nav-notes"_s, u"rowLine"_s)->isVisible());
    EXPECT_TRUE(part(u"nav-band"_s, u"rowLine"_s)->isVisible());
}

// Tells the stored start section from the one in effect. Hiding the stored one moves the radio to
// the board without touching the store, so showing it again needs no new choice.
TEST_F(FeaturesPage, AHiddenStartSectionFallsBackToTheBoardAndComesBack)
{
    load();
    // Everything below builds on band being the default start, so the test ends here if that
    // changes.
    ASSERT_EQ(state.preferences().settings().startSection, u"band"_s);
    EXPECT_EQ(selectedRadios(), QStringList {u"band"_s});

    flip(u"nav-band"_s);
    EXPECT_FALSE(state.enableDailyBand());
    EXPECT_FALSE(switchOn(u"nav-band"_s));
    EXPECT_EQ(selectedRadios(), QStringList {u"board"_s});
    EXPECT_EQ(state.preferences().settings().startSection, u"band"_s) << "the stored start stays";
    EXPECT_EQ(prefs.getString(u"start_section"_s), std::optional(u"band"_s));
    // The dimmed mark is how the page shows that a hidden section cannot be picked as the start.
    EXPECT_DOUBLE_EQ(part(u"nav-band"_s, u"startMark"_s)->opacity(), 0.35);

    // The hidden section's radio ignores taps.
    tap(part(u"nav-band"_s, u"startMark"_s));
    EXPECT_EQ(selectedRadios(), QStringList {u"board"_s});

    flip(u"nav-band"_s);
    EXPECT_TRUE(state.enableDailyBand());
    EXPECT_EQ(selectedRadios(), QStringList {u"band"_s});
    EXPECT_DOUBLE_EQ(part(u"nav-band"_s, u"startMark"_s)->opacity(), 1.0);
}

TEST_F(FeaturesPage, TheBoardStaysShownAndAHiddenSectionCannotBecomeTheStart)
{
    load();
    EXPECT_TRUE(switchOn(u"nav-board"_s));
    EXPECT_FALSE(part(u"nav-board"_s, u"switch"_s)->isEnabled());
    // The board's switch is disabled, so this real click has to leave it on.
    flip(u"nav-board"_s);
    EXPECT_TRUE(switchOn(u"nav-board"_s));

    flip(u"nav-list"_s);
    EXPECT_FALSE(state.enableListView());
    // A tap on a hidden section's mark must neither store it nor move the radio, so both are
    // checked.
    tap(part(u"nav-list"_s, u"startMark"_s));
    EXPECT_EQ(state.preferences().settings().startSection, u"band"_s);
    EXPECT_EQ(selectedRadios(), QStringList {u"band"_s});

    // The board's radio is always tappable; a shown section's too.
    tap(part(u"nav-board"_s, u"startMark"_s));
    EXPECT_EQ(prefs.getString(u"start_section"_s), std::optional(u"board"_s));
    EXPECT_EQ(selectedRadios(), QStringList {u"board"_s});
    tap(part(u"nav-insights"_s, u"startMark"_s));
    EXPECT_EQ(state.effectiveStartSection(), u"insights"_s);
    EXPECT_EQ(selectedRadios(), QStringList {u"insights"_s});

    // Each section's switch reaches its own flag.
    flip(u"nav-notes"_s);
    // Insights was made the start just above, so hiding it also exercises the fallback: the radio
    // goes to the board while insights stays stored.
    flip(u"nav-insights"_s);
    EXPECT_FALSE(state.enableNotesStudio());
    EXPECT_FALSE(state.enableInsights());
    EXPECT_TRUE(state.enableDailyBand());
    EXPECT_EQ(selectedRadios(), QStringList {u"board"_s});
    EXPECT_EQ(state.preferences().settings().startSection, u"insights"_s);
}

TEST_F(FeaturesPage, DraggingARowWithTheMouseReordersAndStores)
{
    load();
    // Counts the reported moves, so a drop that changes nothing can be told from one that stores
    // the same order again.
    QSignalSpy moved(harness.find<SettingsNavigationModel>(u"navigationModel"_s), &SettingsNavigationModel::moved);

    // The first row just below the second.
    dragGrip(u"nav-band"_s, rowPoint(u"nav-board"_s, 0.8), [&] {
        // Both are checked in mid-drag because the marker has to be gone again after the release.
        EXPECT_TRUE(item(u"dropMarker"_s)->isVisible());
        EXPECT_TRUE(item(u"nav-band"_s)->property("dragged").toBool());
    });
    ASSERT_EQ(moved.count(), 1);
    // 0.8 of the board's height lies in its lower half, which means gap 2. Less the dragged row 0,
    // that gives index 1.
    EXPECT_EQ(moved.at(0), (QVariantList {0, 1}));
    const QStringList once {u"board"_s, u"band"_s, u"list"_s, u"notes"_s, u"insights"_s};
    EXPECT_EQ(state.navOrder(), once);
    EXPECT_EQ(prefs.getStringList(u"nav_order"_s), std::optional(once));
    EXPECT_EQ(navRows(), once);
    EXPECT_FALSE(item(u"dropMarker"_s)->isVisible());

    // The last row to the top.
    dragGrip(u"nav-insights"_s, rowPoint(u"nav-board"_s, 0.2));
    // The board is now on top, and 0.2 of its height means gap 0. The last row, index 4, therefore
    // moves to 0.
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(1), (QVariantList {4, 0}));
    const QStringList twice {u"insights"_s, u"board"_s, u"band"_s, u"list"_s, u"notes"_s};
    EXPECT_EQ(prefs.getStringList(u"nav_order"_s), std::optional(twice));
    EXPECT_EQ(navRows(), twice);

    // Dropped back where it was: nothing reported, nothing stored.
    prefs.remove(u"nav_order"_s);
    // The stored key was removed just before, so any write would bring it back. Band sits at index
    // 2, and the gaps on both sides of it leave it there.
    dragGrip(u"nav-band"_s, rowPoint(u"nav-band"_s, 0.6));
    EXPECT_EQ(moved.count(), 2);
    EXPECT_FALSE(prefs.containsKey(u"nav_order"_s));
    EXPECT_EQ(navRows(), twice);
}

TEST_F(FeaturesPage, TheArrowKeysOnAGripMoveItsRow)
{
    load();
    // The grip has to hold the focus, since the keys go to the focused item.
    part(u"nav-list"_s, u"grip"_s)->forceActiveFocus();
    harness.press(Qt::Key_Up);
    nextTurn();
    EXPECT_EQ(navRows(), (QStringList {u"band"_s, u"list"_s, u"board"_s, u"notes"_s, u"insights"_s}));
    // Without this the next key press would act on another row or on none.
    EXPECT_TRUE(part(u"nav-list"_s, u"grip"_s)->hasActiveFocus()) << "the keyboard stays on the moved row";
    harness.press(Qt::Key_Up);
    nextTurn();
    // At the top there is no further up.
    harness.press(Qt::Key_Up);
    // List already reached index 0 with the second press, so the third must leave the order alone.
    // The single Down afterwards then puts it at index 1, behind band.
    nextTurn();
    EXPECT_EQ(navRows(), (QStringList {u"list"_s, u"band"_s, u"board"_s, u"notes"_s, u"insights"_s}));
    harness.press(Qt::Key_Down);
    nextTurn();
    EXPECT_EQ(state.navOrder(), (QStringList {u"band"_s, u"list"_s, u"board"_s, u"notes"_s, u"insights"_s}));
}

TEST_F(FeaturesPage, DayReviewHoursSelectStoreAndHideWithTheSwitch)
{
    load();
    EXPECT_TRUE(switchOn(u"dayReviewRow"_s));
    EXPECT_EQ(selectedHours(), QList<int> {18});
    EXPECT_EQ(item(u"reviewHour_16"_s)->property("selected").toBool(), false);

    tap(u"reviewHour_19"_s);
    // The state keeps minutes since midnight: 19 * 60 = 1140.
    EXPECT_EQ(state.dayReviewMin(), 1140);
    EXPECT_EQ(prefs.getInt(u"day_review_min"_s), std::optional<qint64>(1140));
    EXPECT_EQ(selectedHours(), QList<int> {19});

    // The selected chip stores its minute again.
    prefs.remove(u"day_review_min"_s);
    // The key was removed first, so finding it again proves that tapping a chip already selected
    // still writes.
    tap(u"reviewHour_19"_s);
    EXPECT_EQ(prefs.getInt(u"day_review_min"_s), std::optional<qint64>(1140));

    flip(u"dayReviewRow"_s);
    EXPECT_FALSE(state.enableDayReview());
    // The chips and their label disappear with the switch, while the minute is kept so that the
    // same chip is selected on return.
    EXPECT_FALSE(shown(u"reviewHour_19"_s));
    EXPECT_FALSE(shown(u"dayReviewTimeLabel"_s));
    EXPECT_EQ(state.dayReviewMin(), 1140) << "the minute stays";
    flip(u"dayReviewRow"_s);
    EXPECT_TRUE(shown(u"reviewHour_19"_s));
    EXPECT_EQ(selectedHours(), QList<int> {19});

    // Minutes that are no whole hour of the chips select none.
    for (const int minute : {1110, 900, 1380}) {
        // 1110 is 18:30 and so no whole hour, while 900 and 1380 are 15:00 and 23:00, hours for
        // which no chip may light up. The minute is set on the state directly, as no tap could
        // produce it.
        state.setDayReviewMin(minute);
        nextTurn();
        EXPECT_EQ(selectedHours(), QList<int> {}) << minute;
    }
}

TEST_F(FeaturesPage, ASignedInUserSeesEveryFeatureAndEachSwitchReachesItsFlag)
{
    load();
    EXPECT_EQ(featureRows(), (QStringList {u"enable_calendar"_s, u"enable_email"_s, u"enable_inbound_sms"_s,
                                 u"enable_inbound_shortcut"_s, u"show_chat_bubble"_s}));
    EXPECT_FALSE(part(u"feature_enable_calendar"_s, u"rowLine"_s)->isVisible());
    EXPECT_TRUE(part(u"feature_enable_email"_s, u"rowLine"_s)->isVisible());
    // The list is built once before the first flip, so the loop visits all five rows whatever the
    // switches change on the page.
    for (const QString &key : featureRows())
        flip(u"feature_"_s + key);
    EXPECT_FALSE(state.enableCalendar());
    EXPECT_FALSE(state.enableEmail());
    EXPECT_FALSE(state.enableInboundSms());
    EXPECT_FALSE(state.enableInboundShortcut());
    EXPECT_FALSE(state.showChatBubble());
    // In the store the flag's key carries the prefix "feature_", just as the row's object name
    // does.
    EXPECT_EQ(prefs.getBool(u"feature_enable_email"_s), std::optional(false));
    EXPECT_FALSE(switchOn(u"feature_show_chat_bubble"_s));
    // Flipping one row back shows that the switch works in both directions.
    flip(u"feature_show_chat_bubble"_s);
    EXPECT_TRUE(state.showChatBubble());
}

TEST_F(FeaturesPage, TextsFollowTheLanguage)
{
    load();
    EXPECT_EQ(part(u"navigationCard"_s, u"cardTitle"_s)->property("text").toString(), u"Navigation"_s);
    EXPECT_EQ(item(u"headShown"_s)->property("text").toString(), u"Show"_s);
    // The language is held in two places, the state and the text lookup, and the page is loaded
    // only once, so the texts have to change in place.
    state.setLanguage(u"de"_s);
    TextLookup::instance()->setGerman(true);
    nextTurn();
    EXPECT_EQ(item(u"headShown"_s)->property("text").toString(), u"Anzeigen"_s);
    EXPECT_EQ(part(u"nav-band"_s, u"rowTitle"_s)->property("text").toString(), u"Tagesplan"_s);
    EXPECT_EQ(part(u"dayReviewCard"_s, u"cardTitle"_s)->property("text").toString(), u"Tagesrückblick"_s);
    EXPECT_EQ(part(u"featuresCard"_s, u"cardTitle"_s)->property("text").toString(), u"Funktionen"_s);
}

// The frame and the top bar: a switch takes the entries away at once.
TEST_F(FeaturesPage, SwitchingIntegrationsOffEmptiesTheirGroupAndTheTopBarAtOnce)
{
    load(frameHost, QSize(1300, 1000));
    auto *frame = harness.find<SettingsSectionModel>(u"settingsFrame"_s);
    ASSERT_NE(frame, nullptr);
    // Flattens the frame's rows into strings. A heading is marked with "# ", so the group "#
    // Integrations" cannot be mistaken for an entry's key.
    const auto listed = [&] {
        QStringList keys;
        for (const QVariant &value : frame->rows()) {
            const QVariantMap row = value.toMap();
            keys << (row.value(u"heading"_s).toBool() ? u"# "_s + row.value(u"label"_s).toString()
                                                      : row.value(u"key"_s).toString());
        }
        return keys;
    };
    EXPECT_TRUE(shown(u"navigationCard"_s));
    EXPECT_TRUE(shown(u"dayReviewCard"_s));
    EXPECT_TRUE(shown(u"featuresCard"_s));
    // The distance from the bottom of one card to the top of the next: the frame must stack them
    // 16 apart, with half a pixel allowed for rounding.
    EXPECT_NEAR(item(u"dayReviewCard"_s)->y() - item(u"navigationCard"_s)->y() - item(u"navigationCard"_s)->height(),
        16, 0.5);
    EXPECT_TRUE(anyShown(u"inboxButton"_s));
    EXPECT_TRUE(shown(u"settingsItem_email"_s));

    flip(u"feature_enable_email"_s);
    // One switch has to act in three places: the top bar's button, the frame's list of rows and
    // the drawn entry. The heading stays, because other integrations are still on.
    EXPECT_FALSE(anyShown(u"inboxButton"_s));
    EXPECT_FALSE(listed().contains(u"email"_s));
    EXPECT_FALSE(shown(u"settingsItem_email"_s));
    EXPECT_TRUE(listed().contains(u"# Integrations"_s));

    flip(u"feature_enable_calendar"_s);
    flip(u"feature_enable_inbound_sms"_s);
    // The heading may go only with the last of the four integrations, so it is checked once before
    // and once after the final flip.
    EXPECT_TRUE(listed().contains(u"# Integrations"_s)) << "the shortcut still holds the group";
    flip(u"feature_enable_inbound_shortcut"_s);
    EXPECT_FALSE(listed().contains(u"# Integrations"_s));
    EXPECT_TRUE(listed().contains(u"assistants"_s)) << "the assistants stay for the account";
}

// The feedback card with the app's web-view dialog mounted, as on the home page.
class FeedbackCard : public FeaturesPage {
protected:
    // The host is a plain member and not created by a QML engine, so the call an engine would make
    // on completion is made by hand.
    FeedbackCard() { host.componentComplete(); }
    // Runs before the FeaturesPage destructor, so the dialog closes while the view and the state
    // are still there.
    ~FeedbackCard() override { host.close(); }

    // Section and theme are read from the query of the address the dialog was given, so no page
    // has to be loaded for the check.
    QString shownSection() const { return QUrlQuery(host.address()).queryItemValue(u"to"_s); }
    QString shownTheme() const { return QUrlQuery(host.address()).queryItemValue(u"theme"_s); }

    DesktopWebViewHostModel host;
};

TEST_F(FeedbackCard, EachRowOpensItsOwnSectionInTheThemeOfTheMoment)
{
    load(feedbackHost, QSize(700, 560));
    // The rows find the dialog through the current host, so the test makes sense only if that is
    // this fixture's own.
    ASSERT_EQ(DesktopWebViewHostModel::current(), &host);
    const QList<std::pair<QString, QString>> rows {{u"messages"_s, u"Send a message"_s},
        {u"feedback"_s, u"Give feedback"_s}, {u"roadmap"_s, u"Roadmap"_s}, {u"updates"_s, u"What's new"_s}};
    for (const auto &[section, title] : rows) {
        tap(u"feedbackRow_"_s + section);
        EXPECT_TRUE(host.shown()) << qPrintable(section);
        EXPECT_EQ(shownSection(), section);
        EXPECT_EQ(shownTheme(), u"light"_s);
        EXPECT_EQ(host.title(), title);
        // Closed after each row, so that shown() in the next round can come only from the new tap.
        host.close();
    }

    // The theme changes after the card was loaded, so the address has to be put together at the
    // tap and not in advance.
    state.preferences().setDarkMode(true);
    nextTurn();
    tap(u"feedbackRow_roadmap"_s);
    EXPECT_EQ(shownSection(), u"roadmap"_s);
    EXPECT_EQ(shownTheme(), u"dark"_s);
    host.close();

    // The chat bubble opens the same section as the messages row.
    tap(u"feedbackRow_messages"_s);
    // Kept before closing, so that the whole address, theme included, can be compared with the one
    // the bubble opens.
    const QUrl fromRow = host.address();
    host.close();
    ChatBubbleModel bubble;
    bubble.openMessages();
    nextTurn();
    EXPECT_EQ(host.address(), fromRow);
    // Closed while the bubble is still there to hear of it.
    host.close();
    nextTurn();
}

TEST_F(FeedbackCard, TheDotMarksUnreadNewsOnTheLastRow)
{
    load(feedbackHost, QSize(700, 560));
    EXPECT_FALSE(shown(u"feedbackUnreadDot"_s));
    // Sets the property directly, which tests the dot without any source of news behind it.
    item(u"feedbackCard"_s)->setProperty("unread", true);
    nextTurn();
    EXPECT_TRUE(shown(u"feedbackUnreadDot"_s));
    EXPECT_DOUBLE_EQ(item(u"feedbackUnreadDot"_s)->width(), 8);
}

// A guest session, through the app's own service, so that the page sees it as the app does.
class FeaturesPageAsGuest : public testing::BackendSuite, public PageView {
protected:
    // The order is needed: the service is shut down in case an earlier test left one, then set up
    // and signed in. Only then is the state made, as it takes the signed-in client.
    FeaturesPageAsGuest()
    {
        setSharedPrefs(&prefs);
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        testing::runTask(SupabaseService::requireClient().signInAnonymously());
        state = std::make_unique<AppState>(AppState::Services {.client = &SupabaseService::requireClient()});
        state->setLanguage(u"en"_s);
    }
    ~FeaturesPageAsGuest() override
    {
        // The view goes before the state it reads, and the save is waited for while the state
        // exists. The state holds a pointer to the service's client, so it is released before the
        // service shuts down.
        clearView();
        testing::runTask(state->preferences().saveThemePreferences());
        state.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    // A pointer and not a plain member, because the state can be built only after the constructor
    // has signed in.
    std::unique_ptr<AppState> state;
};

TEST_F(FeaturesPageAsGuest, SeesThreeFeatureRows)
{
    // The row check would mean nothing for another kind of session, so the test ends here if the
    // sign-in did not give a guest.
    ASSERT_TRUE(SupabaseService::isGuestSession());
    load();
    // Compared with a signed-in user, the two inbound rows are missing.
    EXPECT_EQ(featureRows(), (QStringList {u"enable_calendar"_s, u"enable_email"_s, u"show_chat_bubble"_s}));
    EXPECT_FALSE(part(u"feature_enable_calendar"_s, u"rowLine"_s)->isVisible());
    EXPECT_TRUE(part(u"feature_show_chat_bubble"_s, u"rowLine"_s)->isVisible());
}

// --- Pictures in both themes and languages. With KIRT_SCREENSHOT_DIR set they are kept.

class FeaturesPageScreenshots : public FeaturesPage, public ::testing::WithParamInterface<Look> {};

TEST_P(FeaturesPageScreenshots, SignedInHiddenAndDragged)
{
    applyLook(state, GetParam());
    const QString name = lookSuffix(GetParam());
    // Set before loading, so that the first picture already shows a hidden section, another review
    // hour and a feature switched off.
    state.setEnableInsights(false);
    state.setDayReviewMin(1140);
    state.setEnableInboundSms(false);
    load(pageHost, QSize(770, 1260));
    harness.screenshot(u"settings-features-"_s + name);
    // Band is dragged from index 0 past the middle of list at index 2, so it lands behind list and
    // leaves the board on top. The picture is taken before the release.
    dragGrip(u"nav-band"_s, rowPoint(u"nav-list"_s, 0.7),
        [&] { harness.screenshot(u"settings-features-dragging-"_s + name); });
    EXPECT_EQ(navRows().first(), u"board"_s);
}

INSTANTIATE_TEST_SUITE_P(Settings, FeaturesPageScreenshots, testing::everyLook(), testing::lookName);

class FeedbackScreenshots : public FeedbackCard, public ::testing::WithParamInterface<Look> {};

TEST_P(FeedbackScreenshots, WithAndWithoutTheDot)
{
    applyLook(state, GetParam());
    const QString name = lookSuffix(GetParam());
    load(feedbackHost, QSize(690, 470));
    harness.screenshot(u"settings-feedback-"_s + name);
    // The same loaded view is pictured twice, so the two pictures differ by the dot.
    item(u"feedbackCard"_s)->setProperty("unread", true);
    nextTurn();
    harness.screenshot(u"settings-feedback-unread-"_s + name);
}

INSTANTIATE_TEST_SUITE_P(Settings, FeedbackScreenshots, testing::everyLook(), testing::lookName);

class FeaturesPageGuestScreenshots : public FeaturesPageAsGuest, public ::testing::WithParamInterface<Look> {};

TEST_P(FeaturesPageGuestScreenshots, Guest)
{
    applyLook(*state, GetParam());
    load(pageHost, QSize(770, 1160));
    harness.screenshot(u"settings-features-guest-"_s + lookSuffix(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Settings, FeaturesPageGuestScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
