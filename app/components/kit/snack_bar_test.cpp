/*
 * Tests the snack bar at three levels. The queue tests drive a model on its own messenger with a
 * test clock, so display times are stepped through rather than waited for. The contrast tests call
 * readableOn directly. The view tests load QML, send messages through the process's messenger and
 * compare what the items show with the model, theme colours and sent text, taking screenshots on
 * the way.
 */
#include "app_translations.h"
#include "components/kit/snack_bar_model.h"
#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::TestClock;
using testing::ViewHarness;

// Members are destroyed in reverse order, so the bar goes first and can still unmount from a
// living messenger, and the clock outlives both.
class SnackBarQueue : public ::testing::Test {
protected:
    TestClock clock {QDateTime(QDate(2025, 5, 6), QTime(9, 0))};
    AppMessenger messenger;
    SnackBarModel bar {&messenger, nullptr};
};

TEST_F(SnackBarQueue, MountsItselfAndShowsOneMessageAtATimeInOrder)
{
    EXPECT_TRUE(messenger.isMounted());
    EXPECT_FALSE(bar.shown());

    // The return value tells whether a bar was mounted to take the message; GoingAwayUnmountsIt
    // covers the false case.
    EXPECT_TRUE(messenger.showSnackBar(u"first"_s, QColor(0xB00020)));
    messenger.showSnackBar(u"second"_s, QColor(0x2E7D32));
    messenger.showSnackBar(u"third"_s, QColor(0xF9A825));
    EXPECT_EQ(bar.text(), u"first"_s);
    EXPECT_EQ(bar.background(), QColor(0xB00020));

    // One millisecond short of the full time the first message must still be there; the next step
    // lands exactly on 4000 ms and brings the second.
    clock.advance(SnackBarModel::shownFor - std::chrono::milliseconds(1));
    EXPECT_EQ(bar.text(), u"first"_s);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(bar.text(), u"second"_s);

    // A click closes it early; the next follows at once and gets its full time.
    bar.dismiss();
    EXPECT_EQ(bar.text(), u"third"_s);
    // The third message's time counts from the dismissal, not from when it was requested, so it
    // ends a full 4000 ms after that click.
    clock.advance(SnackBarModel::shownFor - std::chrono::milliseconds(1));
    EXPECT_TRUE(bar.shown());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(bar.shown());
}

TEST_F(SnackBarQueue, ABurstKeepsOnlyAFewWaitingAndBlankTextsShowNothing)
{
    // Blank text is dropped before it is queued, so it neither shows nor takes a place in the
    // burst that follows.
    messenger.showSnackBar(u"   "_s, QColor(0xB00020));
    EXPECT_FALSE(bar.shown());
    for (int i = 0; i < 20; ++i)
        messenger.showSnackBar(u"failure "_s + QString::number(i), QColor(0xB00020));
    int seen = 0;
    // The clock stands still here, so only dismiss moves the queue on. "failure 0" is shown, 1 to
    // 4 wait and 5 to 19 are dropped, which makes five rounds.
    while (bar.shown()) {
        ++seen;
        bar.dismiss();
    }
    // The one on screen, then the few that were let wait.
    EXPECT_EQ(seen, 1 + int(SnackBarModel::maxWaiting));
}

TEST_F(SnackBarQueue, GoingAwayUnmountsIt)
{
    // A second bar mounts on the messenger the fixture's bar already uses. Once it is gone the
    // messenger counts as unmounted, although the fixture's bar still exists: the earlier mount
    // does not come back.
    auto other = std::make_unique<SnackBarModel>(&messenger, nullptr);
    EXPECT_TRUE(messenger.isMounted());
    other.reset();
    EXPECT_FALSE(messenger.isMounted());
    EXPECT_FALSE(messenger.showSnackBar(u"nobody"_s, QColor(Qt::red)));
}

struct ContrastCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char *name;
    QColor background;
    // True where the dark text colour is expected to win over white.
    bool darkText;
};

class SnackBarText : public ::testing::TestWithParam<ContrastCase> { };

TEST_P(SnackBarText, TakesTheColourThatReadsBetter)
{
    const QColor dark(0x1B2325);
    const QColor light(Qt::white);
    EXPECT_EQ(SnackBarModel::readableOn(GetParam().background, dark, light), GetParam().darkText ? dark : light);
    // The same pair with its arguments swapped: the answer must follow the contrast, not the
    // position. A background with equal contrast to both would fail one of the two checks.
    EXPECT_EQ(SnackBarModel::readableOn(GetParam().background, light, dark), GetParam().darkText ? dark : light);
}

// For example, Amber gives about 8.7 against the dark colour and 1.8 against white, so dark wins;
// Black gives about 1.3 and 21, so white wins.
INSTANTIATE_TEST_SUITE_P(Backgrounds, SnackBarText,
    ::testing::Values(ContrastCase {"DeepRed", QColor(0xB3261E), false}, ContrastCase {"Green", QColor(0x1B5E20), false},
        ContrastCase {"Amber", QColor(0xF5B400), true}, ContrastCase {"PaleRed", QColor(0xF2B8B5), true},
        ContrastCase {"Black", QColor(Qt::black), false}),
    [](const auto &info) { return std::string(info.param.name); });

// The three kinds over a page, in both themes and languages, on the colours the state uses.
class SnackBarLooks : public ::testing::TestWithParam<Look> {
protected:
    // The theme is one object shared by the whole process, so dark mode is switched off again for
    // the tests that follow, even when an assertion ended this one early.
    ~SnackBarLooks() override { ThemeTokens::instance()->setDarkMode(false); }
    ViewHarness harness;
};

TEST_P(SnackBarLooks, EveryKindReadsOnItsColour)
{
    const Look look = GetParam();
    // Font, theme mode and language are set before the view loads, so it starts out with them.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens *theme = ThemeTokens::instance();
    theme->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    Text { x: 24; y: 24; text: "Board"; font: Theme.textFont("titleLarge"); color: Theme.textPrimary }
    UiSnackBar {
        objectName: "snackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
)", QSize(720, 240));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    auto *bar = harness.find(u"snackBar"_s)->property("model").value<SnackBarModel *>();
    ASSERT_NE(bar, nullptr);

    struct Kind {
        QString name;
        QString key;
        QColor background;
    };
    // Read after setDarkMode, so these are the colours of the mode under test.
    const QList<Kind> kinds {
        {u"danger"_s, u"app_state_could_create_next_occurrence"_s, theme->danger()},
        {u"notice"_s, u"sync_offline_tooltip"_s, theme->warning()},
        {u"success"_s, u"sync_queue_drained"_s, theme->success()},
    };
    for (const Kind &kind : kinds) {
        const QString text = AppTranslations::t(kind.key, look.german, {{u"count"_s, 3}});
        AppMessenger::instance().showSnackBar(text, kind.background);
        // The model's text changes as soon as the message is shown; waiting for full opacity as
        // well keeps the checks and the screenshot from catching the bar half faded in.
        ASSERT_TRUE(harness.waitFor([&] { return bar->text() == text && harness.find(u"snackBar"_s)->opacity() == 1; }));
        EXPECT_EQ(harness.find(u"snackBarText"_s)->property("text").toString(), text);
        EXPECT_EQ(harness.find(u"snackBarCard"_s)->property("color").value<QColor>(), kind.background);
        // Checks only that text and background differ; how well they contrast is left to the
        // SnackBarText cases.
        EXPECT_NE(bar->foreground(), kind.background);
        harness.screenshot(u"snack-bar-"_s + kind.name + u'-' + (look.dark ? u"dark-"_s : u"light-"_s)
            + (look.german ? u"de"_s : u"en"_s));
        // Without this the next kind would queue behind this one until its time ran out.
        bar->dismiss();
    }
    // Checked last, so it covers QML warnings from loading as well as from showing each kind.
    EXPECT_EQ(harness.warnings(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Looks, SnackBarLooks, testing::everyLook(), testing::lookName);

// The shadow's shaders are built only after the bar has been drawn; a message that comes
// before still shows on the card with its shadow.
TEST(SnackBarStart, AMessageBeforeTheFirstFrameShowsWithItsShadow)
{
    ViewHarness harness;
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    Text { x: 24; y: 24; text: "Board"; font: Theme.textFont("titleLarge"); color: Theme.textPrimary }
    Loader {
        objectName: "holder"
        anchors.fill: parent
        active: false
        sourceComponent: Item {
            UiSnackBar {
                objectName: "snackBar"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 24
            }
        }
    }
}
)", QSize(720, 240));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    // The Loader starts inactive, so the bar is created only now, after the page has loaded, and
    // the message below can reach it before it has been drawn.
    harness.findObject(u"holder"_s)->setProperty("active", true);
    QQuickItem *barItem = harness.find(u"snackBar"_s);
    ASSERT_NE(barItem, nullptr);
    EXPECT_EQ(barItem->findChild<QQuickItem *>(u"snackBarShadow"_s), nullptr) << "no shadow before the first frame";

    // The text is sent as a finished string, so the English chosen here needs no matching language
    // setting in the view.
    const QString text = AppTranslations::t(u"sync_queue_drained"_s, false, {{u"count"_s, 3}});
    EXPECT_TRUE(AppMessenger::instance().showSnackBar(text, ThemeTokens::instance()->success()));
    ASSERT_TRUE(harness.waitFor([&] { return barItem->opacity() == 1; }));
    EXPECT_EQ(harness.find(u"snackBarText"_s)->property("text").toString(), text);
    // Looked up afresh, since the item did not exist at the earlier check.
    auto *shadow = barItem->findChild<QQuickItem *>(u"snackBarShadow"_s);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    // The shadow must match the card as laid out for this text.
    EXPECT_EQ(shadow->size(), harness.find(u"snackBarCard"_s)->size());
    harness.screenshot(u"snack-bar-at-start"_s);
    barItem->property("model").value<SnackBarModel *>()->dismiss();
    EXPECT_EQ(harness.warnings(), QStringList());
}

} // namespace
} // namespace kirt
