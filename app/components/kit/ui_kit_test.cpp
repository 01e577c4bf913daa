/*
 * Drives the kit's QML controls in a real window and checks colours, visibility, focus and the
 * actions they call. KitView wraps a ViewHarness that loads a QML snippet, finds objects by name
 * and sends mouse and key input; most snippets record calls in properties of an object named
 * "root", which the tests read back. Theme, language, text overrides and the count of open dialogs
 * live in shared singletons or statics that outlast a test, so a test that changes them sets them
 * again before it ends. Animated values are awaited with waitFor() rather than read at once.
 */
#include "font_manager.h"
#include "globals/modal_focus.h"
#include "app_translations.h"
#include "globals/text_lookup.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "globals/theme_tokens.h"
#include "testing/view_harness.h"

#include <QCursor>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using testing::ViewHarness;

TEST(QmlModule, EveryFileLoadsWithoutWarnings)
{
    ViewHarness harness;
    EXPECT_EQ(harness.loadEveryModuleFile(), QStringList());
}

// Each view test fails on any QML warning.
class KitView : public ::testing::Test {
protected:
    // Runs after the test body, so a warning caused by a click or a late binding counts as well as
    // one from loading.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    // Puts the two common imports in front of the body. A body may open with further imports,
    // since these still come before its root object. A failed load is recorded with the warnings
    // and returns null; the ASSERT macros cannot be used here because they return without a value.
    QQuickItem *load(const char *body, QSize size = QSize(360, 200))
    {
        const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Kirt\n") + body;
        QQuickItem *root = harness.load(qml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    // A missing object fails the test but gives an invalid QVariant, whose conversions yield
    // default values, so the test runs on to its other checks.
    QVariant prop(const QString &name, const char *property) const
    {
        QObject *object = harness.findObject(name);
        EXPECT_NE(object, nullptr) << name.toStdString();
        return object ? object->property(property) : QVariant();
    }
    // Also records a missing item as a failure, but then returns null, so a caller that goes on to
    // use the item relies on its being there.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Needs a snippet with an object named "root"; the lookup result is used unchecked.
    int taps() const { return harness.findObject(QStringLiteral("root"))->property("taps").toInt(); }
    Qt::CursorShape cursor() const { return harness.window()->cursor().shape(); }

    // A fresh harness for each test, as gtest makes a new fixture object every time. The theme
    // below is the shared instance, so its settings carry over from test to test.
    ViewHarness harness;
    ThemeTokens *theme = ThemeTokens::instance();
};

// The surface covers x 40 to 200 and y 40 to 80, which leaves (5, 5) as a spot off it. `withTap`
// and `selected` are set from C++ after loading and reach the surface through its bindings;
// without `withTap` its action is null.
constexpr const char *surfaceWithTap = R"(
Item {
    id: root
    objectName: "root"
    property int taps: 0
    property bool withTap: true
    property bool selected: false
    UiHoverSurface {
        objectName: "surface"
        x: 40; y: 40; width: 160; height: 40
        selected: root.selected
        tapAction: root.withTap ? () => root.taps++ : null
        Text { text: "Surface" }
    }
}
)";

TEST_F(KitView, HoverSurfaceFillsUnderTheMouseWithTheHandCursor)
{
    load(surfaceWithTap);
    // Away from the mouse the fill is the hover colour at no opacity, so a fade never passes
    // through grey.
    EXPECT_EQ(prop(QStringLiteral("surface"), "fillColor").value<QColor>(), theme->alpha(theme->hoverFill(), 0));
    // Hovering brings the full fill and the hand cursor; moving to (5, 5), outside the surface,
    // must bring back the fill at no opacity.
    harness.moveMouse(item(QStringLiteral("surface")));
    EXPECT_EQ(prop(QStringLiteral("surface"), "fillColor").value<QColor>(), theme->hoverFill());
    EXPECT_EQ(cursor(), Qt::PointingHandCursor);
    harness.moveMouseTo(QPointF(5, 5));
    EXPECT_EQ(prop(QStringLiteral("surface"), "fillColor").value<QColor>(), theme->alpha(theme->hoverFill(), 0));
}

// Selection wins over hovering: under the mouse the fill must be the selected one and not the
// hover colour.
TEST_F(KitView, SelectedSurfaceKeepsTheSelectedFillUnderTheMouse)
{
    QQuickItem *root = load(surfaceWithTap);
    root->setProperty("selected", true);
    harness.moveMouse(item(QStringLiteral("surface")));
    EXPECT_EQ(prop(QStringLiteral("surface"), "fillColor").value<QColor>(), theme->selectedFill());
}

TEST_F(KitView, SurfaceActivatesOnTapEnterAndSpace)
{
    load(surfaceWithTap);
    harness.click(item(QStringLiteral("surface")));
    EXPECT_EQ(taps(), 1);
    // Keys go to the item with focus, so Tab must reach the surface before the key presses mean
    // anything; hence the ASSERT after it.
    harness.press(Qt::Key_Tab);
    ASSERT_TRUE(item(QStringLiteral("surface"))->hasActiveFocus());
    harness.press(Qt::Key_Return);
    harness.press(Qt::Key_Enter);
    harness.press(Qt::Key_Space);
    // One click plus Return, Enter (the keypad's key) and Space make 4, so each input has to
    // activate exactly once.
    EXPECT_EQ(taps(), 4);
}

TEST_F(KitView, SurfaceWithoutTapStillHoversFocusesAndDoesNothing)
{
    QQuickItem *root = load(surfaceWithTap);
    // Turns the action to null through the binding after loading. The surface must still take part
    // in the Tab order and show its focus, while keys and clicks leave the tap count at 0.
    root->setProperty("withTap", false);
    QQuickItem *surface = item(QStringLiteral("surface"));
    harness.press(Qt::Key_Tab);
    EXPECT_TRUE(surface->hasActiveFocus());
    EXPECT_TRUE(surface->property("focusHighlight").toBool());
    harness.press(Qt::Key_Return);
    harness.press(Qt::Key_Space);
    harness.click(surface);
    EXPECT_EQ(taps(), 0);
    // The click before this was on the surface, so the mouse leaves first and then enters anew to
    // test hovering.
    harness.moveMouseTo(QPointF(5, 5));
    harness.moveMouse(surface);
    EXPECT_EQ(surface->property("fillColor").value<QColor>(), theme->hoverFill());
    EXPECT_EQ(cursor(), Qt::PointingHandCursor);
}

// Focus gained by a click must not show the ring, while focus gained by Tab must.
TEST_F(KitView, FocusRingShowsForKeyboardFocusOnly)
{
    load(surfaceWithTap);
    QQuickItem *surface = item(QStringLiteral("surface"));
    harness.click(surface);
    EXPECT_FALSE(surface->property("focusHighlight").toBool());
    // Takes the focus off the surface and gives it to the window's content item, so that the next
    // Tab moves onto the surface afresh as keyboard focus.
    surface->setFocus(false);
    harness.window()->contentItem()->forceActiveFocus();
    harness.press(Qt::Key_Tab);
    ASSERT_TRUE(surface->hasActiveFocus());
    EXPECT_TRUE(surface->property("focusHighlight").toBool());
}

// The "plain" button sets no hover colour and must keep its icon colour #336699 under the mouse,
// with just the circle filling. The "danger" button sets one, so its icon turns red.
TEST_F(KitView, HoverIconButtonFillsItsCircleAndKeepsItsColourWithoutHoverColour)
{
    load(R"(
Item {
    id: root
    objectName: "root"
    property int taps: 0
    UiHoverIconButton { objectName: "plain"; x: 20; y: 20; icon: "\ue0ef"; color: "#336699"; tapAction: () => root.taps++ }
    UiHoverIconButton { objectName: "danger"; x: 100; y: 20; icon: "\ue18e"; color: "#336699"; hoverColor: "#ff0000" }
}
)");
    harness.moveMouse(item(QStringLiteral("plain")));
    EXPECT_EQ(prop(QStringLiteral("plain"), "iconColor").value<QColor>(), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(prop(QStringLiteral("plain"), "circleColor").value<QColor>(), theme->hoverFill());
    EXPECT_EQ(cursor(), Qt::PointingHandCursor);
    harness.click(item(QStringLiteral("plain")));
    EXPECT_EQ(taps(), 1);
    harness.moveMouse(item(QStringLiteral("danger")));
    EXPECT_EQ(prop(QStringLiteral("danger"), "iconColor").value<QColor>(), QColor(Qt::red));
    // The mouse has moved on to the other button, so the first one's circle must be back to no
    // opacity.
    EXPECT_EQ(prop(QStringLiteral("plain"), "circleColor").value<QColor>(), theme->alpha(theme->hoverFill(), 0));
}

// A button without `pressAction` shows its icon at 35 % opacity and gets no highlight under the
// mouse. The one with an action uses the primary text colour, highlights at 10 % and counts its
// click.
TEST_F(KitView, GhostButtonWithoutActionIsFadedAndInert)
{
    load(R"(
Item {
    id: root
    objectName: "root"
    property int taps: 0
    UiGhostIconButton { objectName: "off"; x: 20; y: 20; icon: "\ue154"; tooltip: "Off" }
    UiGhostIconButton { objectName: "on"; x: 100; y: 20; icon: "\ue154"; tooltip: "On"; pressAction: () => root.taps++ }
}
)");
    EXPECT_EQ(prop(QStringLiteral("off"), "iconColor").value<QColor>(), theme->alpha(theme->textMuted(), 0.35));
    harness.moveMouse(item(QStringLiteral("off")));
    EXPECT_EQ(prop(QStringLiteral("off"), "highlightColor").value<QColor>(), theme->alpha(theme->textMuted(), 0));
    harness.click(item(QStringLiteral("off")));
    EXPECT_EQ(taps(), 0);
    EXPECT_EQ(prop(QStringLiteral("on"), "iconColor").value<QColor>(), theme->textPrimary());
    harness.moveMouse(item(QStringLiteral("on")));
    EXPECT_EQ(prop(QStringLiteral("on"), "highlightColor").value<QColor>(), theme->alpha(theme->textMuted(), 0.10));
    harness.click(item(QStringLiteral("on")));
    EXPECT_EQ(taps(), 1);
}

// Three menu values but two labels: the third entry, "note", has no label and must show its value
// instead. The plain button has no menu values, so its split line and arrow stay hidden.
TEST_F(KitView, CompactButtonSplitsOnlyWithMenuValues)
{
    load(R"(
Item {
    id: root
    objectName: "root"
    property var chosen: []
    UiCompactButton { objectName: "plain"; x: 20; y: 20; label: "New"; icon: "\ue13d" }
    UiCompactButton {
        objectName: "split"; x: 20; y: 80; label: "New"; icon: "\ue13d"
        menuValues: ["task", "goal", "note"]
        menuLabels: ["Task", "Goal"]
        menuAction: value => root.chosen = root.chosen.concat([value])
    }
}
)", QSize(360, 320));
    QQuickItem *plain = item(QStringLiteral("plain"));
    EXPECT_FALSE(plain->findChild<QQuickItem *>(QStringLiteral("splitLine"))->isVisible());
    EXPECT_FALSE(plain->findChild<QQuickItem *>(QStringLiteral("arrow"))->isVisible());

    QQuickItem *split = item(QStringLiteral("split"));
    QQuickItem *arrow = split->findChild<QQuickItem *>(QStringLiteral("arrow"));
    ASSERT_TRUE(arrow->isVisible());
    harness.click(arrow);
    QObject *menu = split->property("menu").value<QObject *>();
    // A popup reports `opened` once its opening transition has ended, but `visible` from the
    // start, so either one proves that the click worked.
    ASSERT_TRUE(menu->property("opened").toBool() || menu->property("visible").toBool());
    EXPECT_EQ(menu->property("y").toDouble(), 32);
    harness.screenshot(QStringLiteral("compact-button-menu"));

    // A menu is no dialog: the backdrop stays clear.
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);

    // The entries as the popup menu walks them with the keys, top to bottom.
    QVariant listed;
    // The function is called by name through the meta-object, so its list comes back wrapped in a
    // QVariant. The ASSERT on the size guards the indexed access in the loop below.
    QMetaObject::invokeMethod(menu, "menuEntries", Q_RETURN_ARG(QVariant, listed));
    ASSERT_EQ(listed.toList().size(), 3);
    QStringList texts;
    QList<QQuickItem *> entries;
    for (int i = 0; i < 3; ++i) {
        auto *entry = qobject_cast<QQuickItem *>(listed.toList()[i].value<QObject *>());
        ASSERT_NE(entry, nullptr);
        entries << entry;
        const auto labels = entry->findChildren<QObject *>();
        QStringList parts;
        for (QObject *o : labels)
            if (o->metaObject()->indexOfProperty("glyph") >= 0)
                parts << u"icon:" + QString::number(o->property("glyph").toString().at(0).unicode(), 16);
            else if (o->metaObject()->className() == QByteArrayLiteral("QQuickText"))
                parts << o->property("text").toString();
        texts << parts.join(u' ');
        EXPECT_EQ(entry->height(), 36);
    }
    EXPECT_EQ(texts, QStringList({QStringLiteral("icon:e13d Task"), QStringLiteral("icon:e13d Goal"),
                                  QStringLiteral("icon:e13d note")}));
    // Picks the entry without a label, to show that the action receives the value. `chosen`
    // collects all calls, so a second call would make the list differ.
    harness.click(entries[2]);
    EXPECT_EQ(harness.findObject(QStringLiteral("root"))->property("chosen").toStringList(),
              QStringList{QStringLiteral("note")});
}

// A count of 0 hides the number even on an active toggle. Without a switch, `active` makes the
// toggle selected with a label in the primary colour; with `showSwitch` the switch shows the state
// instead, and the toggle is neither selected nor recoloured.
TEST_F(KitView, BarToggleShowsCountAndSwitchByItsInputs)
{
    load(R"(
Item {
    UiBarToggle { objectName: "zero"; x: 10; y: 10; icon: "\ue0dc"; label: "Filter"; count: 0; active: true }
    UiBarToggle { objectName: "counted"; x: 10; y: 60; icon: "\ue0dc"; label: "Filter"; count: 4 }
    UiBarToggle { objectName: "switched"; x: 10; y: 110; icon: "\ue0dc"; label: "Done"; showSwitch: true; active: true }
}
)");
    // The toggles share the names of their inner parts, so a part is looked up inside its own
    // toggle and not in the whole window.
    auto child = [&](const char *name, const char *part) {
        return item(QString::fromLatin1(name))->findChild<QQuickItem *>(QString::fromLatin1(part));
    };
    EXPECT_FALSE(child("zero", "count")->isVisible());
    EXPECT_TRUE(prop(QStringLiteral("zero"), "selected").toBool());
    EXPECT_EQ(child("zero", "label")->property("color").value<QColor>(), theme->primary());
    EXPECT_TRUE(child("counted", "count")->isVisible());
    EXPECT_EQ(child("counted", "count")->property("text").toString(), QStringLiteral("4"));

    EXPECT_FALSE(prop(QStringLiteral("switched"), "selected").toBool());
    QQuickItem *label = child("switched", "label");
    EXPECT_EQ(label->property("font").value<QFont>().weight(), QFont::Medium);
    EXPECT_EQ(label->property("color").value<QColor>(), theme->textPrimary());
    QQuickItem *track = child("switched", "switchTrack");
    QQuickItem *knob = child("switched", "switchKnob");
    // The knob slides, so its end position is awaited: 2 px short of the track's right end.
    EXPECT_TRUE(harness.waitFor([&] { return knob->x() == track->width() - knob->width() - 2; }));
}

TEST_F(KitView, PillButtonIsBolderWhenSelected)
{
    load(R"(
Item {
    UiPillButton { objectName: "off"; x: 10; y: 10; label: "Week" }
    UiPillButton { objectName: "on"; x: 100; y: 10; label: "Month"; selected: true }
}
)");
    auto text = [&](const char *name) { return item(QString::fromLatin1(name))->findChild<QQuickItem *>(); };
    // Finds the label as the first text item inside the button, by class name, since the test has
    // no object name for it.
    const auto labelOf = [&](const char *name) {
        for (QQuickItem *i : item(QString::fromLatin1(name))->findChildren<QQuickItem *>())
            if (i->metaObject()->className() == QByteArrayLiteral("QQuickText"))
                return i;
        // The cast gives this return the same type as the one in the loop, which the lambda's
        // deduced return type requires.
        return static_cast<QQuickItem *>(nullptr);
    };
    Q_UNUSED(text);
    EXPECT_EQ(labelOf("off")->property("font").value<QFont>().weight(), QFont::Medium);
    EXPECT_EQ(labelOf("off")->property("color").value<QColor>(), theme->textMuted());
    EXPECT_EQ(labelOf("on")->property("font").value<QFont>().weight(), QFont::DemiBold);
    EXPECT_EQ(labelOf("on")->property("color").value<QColor>(), theme->textPrimary());
    EXPECT_EQ(prop(QStringLiteral("on"), "fillColor").value<QColor>(), theme->selectedFill());
}

TEST_F(KitView, TextsFollowTheLanguageSwitch)
{
    // "facet_goal_upper" reads "Ziel" and "Goal".
    TextLookup::instance()->setGerman(true);
    // The binding passes Tr.isGerman as an argument, so it depends on the language and is
    // evaluated again after a switch, without loading the view anew.
    load(R"(
Text { objectName: "label"; text: Tr.t("facet_goal_upper", Tr.isGerman) }
)");
    EXPECT_EQ(prop(QStringLiteral("label"), "text").toString(), QStringLiteral("Ziel"));
    TextLookup::instance()->setGerman(false);
    EXPECT_EQ(prop(QStringLiteral("label"), "text").toString(), QStringLiteral("Goal"));

    // The overrides are static and would reach later tests, so the old ones are kept and put back
    // below. The override for "en" replaces "Goal" with "Aim" while the language is English.
    const TextOverrides saved = AppTranslations::overrides;
    AppTranslations::overrides = {{QStringLiteral("facet_goal_upper"), {{QStringLiteral("en"), QStringLiteral("Aim")}}}};
    // Assigning the static map emits no signal, so the lookup has to be told before bound texts
    // read the new value.
    TextLookup::instance()->notifyOverridesChanged();
    EXPECT_EQ(prop(QStringLiteral("label"), "text").toString(), QStringLiteral("Aim"));
    AppTranslations::overrides = saved;
    // Leaves German as the language, as the screenshot test does too.
    TextLookup::instance()->setGerman(true);
}

// Dialogs open through the one dialog host; pop-up menus do not count.
constexpr const char *backdropScreen = R"(
import QtQuick.Controls.Basic
Item {
    id: root
    objectName: "root"
    property var dialogs: []
    function openDialog() { root.dialogs = root.dialogs.concat([ModalFocusObserver.open(dialog, root)]); }
    function closeDialog(i) { root.dialogs[i].close(); }
    function openMenu() { menu.open(); }
    UiModalBackdrop {
        objectName: "backdrop"
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "#3366aa"; Text { anchors.centerIn: parent; text: "Screen" } }
    }
    Component {
        id: dialog
        Popup { width: 120; height: 80; x: 20; y: 20; modal: true; dim: false }
    }
    Menu { id: menu; MenuItem { text: "One" } }
}
)";

// Follows the number of open dialogs through 0, 2, 1 and 0. The backdrop must be at full strength
// whenever the count is above 0, not just when the latest dialog opens or closes.
TEST_F(KitView, BackdropBlursAndDarkensWhileAnyDialogIsOpen)
{
    QQuickItem *root = load(backdropScreen);
    QQuickItem *backdrop = item(QStringLiteral("backdrop"));
    EXPECT_EQ(backdrop->property("strength").toDouble(), 0);
    EXPECT_FALSE(backdrop->findChild<QQuickItem *>(QStringLiteral("blur"))->isVisible());

    // The menu is a popup as well but is not opened through ModalFocusObserver, so the count must
    // stay at 0.
    QMetaObject::invokeMethod(root, "openMenu");
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);

    QMetaObject::invokeMethod(root, "openDialog");
    QMetaObject::invokeMethod(root, "openDialog");
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 2);
    // The strength changes by animation, so the full value is awaited before the blur and the
    // shade are checked.
    EXPECT_TRUE(harness.waitFor([&] { return backdrop->property("strength").toDouble() == 1.0; }));
    EXPECT_TRUE(backdrop->findChild<QQuickItem *>(QStringLiteral("blur"))->isVisible());
    EXPECT_DOUBLE_EQ(backdrop->findChild<QQuickItem *>(QStringLiteral("shade"))->opacity(), theme->backdropStrength());
    harness.screenshot(QStringLiteral("backdrop-dimmed"));

    // Closes the dialog opened first while the second stays open. The strength is read without
    // waiting, because it must not have begun to drop.
    QMetaObject::invokeMethod(root, "closeDialog", Q_ARG(QVariant, 0));
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 1);
    EXPECT_EQ(backdrop->property("strength").toDouble(), 1.0);

    QMetaObject::invokeMethod(root, "closeDialog", Q_ARG(QVariant, 1));
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
    // With the last dialog gone the strength runs back to 0, and the blur must be hidden again
    // once it gets there.
    EXPECT_TRUE(harness.waitFor([&] { return backdrop->property("strength").toDouble() == 0.0; }));
    EXPECT_FALSE(backdrop->findChild<QQuickItem *>(QStringLiteral("blur"))->isVisible());
}

// The blur is made only once the window draws the screen, yet a dialog that opens with the
// screen, before any frame, still blurs it.
constexpr const char *backdropWithEarlyDialog = R"(
import QtQuick.Controls.Basic
Item {
    id: root
    objectName: "root"
    property bool early: false
    property bool blurAtStart: true
    property var dialogs: []
    function madeBlur(item) {
        for (let i = 0; i < item.children.length; ++i) {
            if (item.children[i].objectName === "blur" || root.madeBlur(item.children[i]))
                return true;
        }
        return false;
    }
    function closeDialogs() { for (const open of root.dialogs) open.close(); }
    UiModalBackdrop {
        id: backdrop
        objectName: "backdrop"
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "#3366aa"; Text { anchors.centerIn: parent; text: "Screen" } }
    }
    Component {
        id: dialog
        Popup { width: 120; height: 80; x: 20; y: 20; modal: true; dim: false }
    }
    // As the app's pages do, the screen opens its dialog as it enters the window, before any frame.
    Window.onWindowChanged: {
        if (!Window.window)
            return;
        root.blurAtStart = root.madeBlur(backdrop);
        if (root.early)
            root.dialogs = [ModalFocusObserver.open(dialog, root)];
    }
}
)";

// Runs the same screen without and with a dialog that opens as the screen enters the window.
// Either way the blur must be missing at that moment and exist after drawing, but it may be
// visible only with the dialog.
TEST_F(KitView, BackdropMakesItsBlurAfterTheScreenYetInTimeForAnEarlyDialog)
{
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early ? "a dialog opens with the screen" : "no dialog");
        // `early` goes in as an initial property, because the handler that reads it runs during
        // loading, when setting it afterwards would be too late. The fixture's load() takes no
        // such properties, so the harness is called directly.
        QQuickItem *root = harness.load(QByteArrayLiteral("import QtQuick\nimport Kirt\n") + backdropWithEarlyDialog,
                                        QSize(360, 200), {{QStringLiteral("early"), early}});
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        // `blurAtStart` begins as true, so false also proves that the window handler ran and
        // looked for the blur.
        EXPECT_FALSE(root->property("blurAtStart").toBool()) << "the blur waits for the first frame";
        QQuickItem *backdrop = item(QStringLiteral("backdrop"));
        EXPECT_EQ(ModalFocus::instance()->depth(), early ? 1 : 0);
        EXPECT_TRUE(harness.waitFor([&] { return backdrop->property("strength").toDouble() == (early ? 1.0 : 0.0); }));
        auto *blur = backdrop->findChild<QQuickItem *>(QStringLiteral("blur"));
        ASSERT_NE(blur, nullptr) << "made once the screen has been drawn";
        EXPECT_EQ(blur->isVisible(), early);
        if (early)
            harness.screenshot(QStringLiteral("backdrop-dimmed-at-start"));
        // The dialog count is shared by both rounds, so it must be back at 0 before the next
        // screen loads. Without an early dialog the list is empty and this closes nothing.
        QMetaObject::invokeMethod(root, "closeDialogs");
        harness.settle();
        EXPECT_EQ(ModalFocus::instance()->depth(), 0);
    }
}

// Deletes an open dialog without closing it first. The count must drop on destruction too, or the
// backdrop would stay dark with no dialog left.
TEST_F(KitView, DialogTornDownByTheAppLeavesTheCount)
{
    QQuickItem *root = load(backdropScreen);
    QMetaObject::invokeMethod(root, "openDialog");
    harness.settle();
    // Stops here if the dialog was not counted, since a final 0 would then prove nothing.
    ASSERT_EQ(ModalFocus::instance()->depth(), 1);
    const QVariantList dialogs = root->property("dialogs").toList();
    delete dialogs.value(0).value<QObject *>();
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
}

// The close action both counts and closes, so the test can tell whether a click asked the dialog
// to close and how often.
constexpr const char *draggable = R"(
import QtQuick.Controls.Basic
Item {
    id: root
    objectName: "root"
    property int closes: 0
    property var dialog: null
    function openDialog() { root.dialog = ModalFocusObserver.open(component, root); }
    Component {
        id: component
        UiDraggableDialog {
            objectName: "dialog"
            icon: "\ue087"
            title: "Planning meeting"
            subtitle: Text { text: "09:00 – 10:00"; color: Theme.textMuted; font.pixelSize: 12 }
            body: Text { text: "Agenda"; color: Theme.textPrimary; wrapMode: Text.Wrap }
            actions: [ UiPillButton { label: "Join" } ]
            closeAction: () => { root.closes++; root.dialog.close(); }
        }
    }
}
)";

TEST_F(KitView, DraggableDialogMovesByItsHeaderAndClosesFromTheBackdrop)
{
    QQuickItem *root = load(draggable, QSize(800, 600));
    QMetaObject::invokeMethod(root, "openDialog");
    harness.settle();
    QObject *dialog = root->property("dialog").value<QObject *>();
    ASSERT_NE(dialog, nullptr);
    QQuickItem *card = dialog->property("card").value<QQuickItem *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 480);
    QQuickItem *header = card->findChild<QQuickItem *>(QStringLiteral("header"));
    ASSERT_NE(header, nullptr);
    // This spot in the header shows the move cursor; the drag below starts from the same point.
    harness.moveMouse(header, QPointF(150, 20));
    EXPECT_EQ(harness.window()->cursor().shape(), Qt::SizeAllCursor);

    // QTest takes window coordinates, so the point in the header is mapped to the scene once. The
    // moves are then measured from this fixed start and not from the header, which travels with
    // the drag.
    const QPoint start = header->mapToScene(QPointF(150, 20)).toPoint();
    QTest::mousePress(harness.window(), Qt::LeftButton, Qt::NoModifier, start);
    // Ten moves of (6, 4) add up to (60, 40), in small steps as a hand would make them. The offset
    // checked after the release must be that whole distance, with nothing lost to the start of the
    // drag.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(harness.window(), start + QPoint(6 * step, 4 * step));
    QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 40));
    harness.settle();
    EXPECT_EQ(dialog->property("dragOffset").toPointF(), QPointF(60, 40));
    harness.screenshot(QStringLiteral("draggable-dialog"));

    // A click inside the card must leave the dialog open. The next click, at (10, 10) near the
    // window's corner, lands outside the card and must call the close action once.
    harness.click(card, QPointF(200, card->height() / 2));
    EXPECT_EQ(root->property("closes").toInt(), 0);
    harness.click(header->window()->contentItem(), QPointF(10, 10));
    EXPECT_EQ(root->property("closes").toInt(), 1);
}

// Opens the frame twice, first with both texts empty and then with both set. openFrame() reads the
// root's properties at the time of the call, so they have to be set before the second opening.
TEST_F(KitView, AdminFrameShowsSubtitleAndErrorOnlyWhenGiven)
{
    QQuickItem *root = load(R"(
import QtQuick.Controls.Basic
Item {
    id: root
    objectName: "root"
    property string subtitle
    property string error
    function openFrame() { ModalFocusObserver.open(component, root, { subtitle: root.subtitle, error: root.error }); }
    Component {
        id: component
        AdminDialogFrame {
            title: "Announcement"
            frameWidth: 440
            Text { text: "Body"; color: Theme.textPrimary }
        }
    }
}
)", QSize(600, 500));
    QMetaObject::invokeMethod(root, "openFrame");
    harness.settle();
    EXPECT_FALSE(harness.find(QStringLiteral("subtitle"))->isVisible());
    EXPECT_FALSE(harness.find(QStringLiteral("errorBanner"))->isVisible());
    // Escape closes the first frame and the close button the second, so both ways out are covered.
    // The count must be 0 in between for the later 1 to stand for the second frame alone.
    harness.press(Qt::Key_Escape);
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);

    root->setProperty("subtitle", QStringLiteral("All users"));
    root->setProperty("error", QStringLiteral("Saving failed."));
    QMetaObject::invokeMethod(root, "openFrame");
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 1);
    EXPECT_TRUE(harness.find(QStringLiteral("subtitle"))->isVisible());
    EXPECT_TRUE(harness.find(QStringLiteral("errorBanner"))->isVisible());
    harness.click(harness.find(QStringLiteral("close")));
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
}

// Both actions append to one list, so the result shows that each button calls its own action,
// once, and in the order of the clicks.
TEST_F(KitView, DialogFooterCallsCancelAndPrimary)
{
    load(R"(
Item {
    id: root
    objectName: "root"
    property var calls: []
    UiDialogFooter {
        objectName: "footer"
        width: 360
        primaryLabel: "Create"
        primaryAction: () => root.calls = root.calls.concat(["primary"])
        cancelAction: () => root.calls = root.calls.concat(["cancel"])
    }
}
)");
    QQuickItem *footer = item(QStringLiteral("footer"));
    harness.click(footer->findChild<QQuickItem *>(QStringLiteral("cancel")));
    harness.click(footer->findChild<QQuickItem *>(QStringLiteral("primary")));
    EXPECT_EQ(harness.findObject(QStringLiteral("root"))->property("calls").toStringList(),
              QStringList({QStringLiteral("cancel"), QStringLiteral("primary")}));
}

// Renders every control, then the dialogs over the dimmed screen, in both themes and languages.
// With KIRT_SCREENSHOT_DIR set (scripts/screenshots.sh) the pictures are kept for review.
using testing::Look;

// Adds the look parameter to the KitView fixture. WithParamInterface is used because KitView
// already derives from ::testing::Test, which TestWithParam would bring in a second time.
class KitScreenshots : public KitView, public ::testing::WithParamInterface<Look> {};

TEST_P(KitScreenshots, RenderEveryControl)
{
    const Look look = GetParam();
    // The font is loaded to the end before the view is made, so that the pictures show the text in
    // it.
    testing::runTask(FontManager::ensureFontLoaded(QStringLiteral("Onest")));
    theme->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // Gives each look its own file name, such as "dark-de" or "light-en", so that the pictures do
    // not overwrite one another.
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    QQuickItem *root = harness.loadFile(QStringLiteral(KIRT_SOURCE_DIR "/testing/views/KitGallery.qml"), QSize(900, 640));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.moveMouse(item(QStringLiteral("hoverMe")));
    // The focus ring is for keyboard focus, so the focus is given with the Tab reason; plain focus
    // would leave the ring out of the picture.
    item(QStringLiteral("focusMe"))->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(item(QStringLiteral("focusMe"))->property("focusHighlight").toBool());
    // The fill and the ring fade in; the picture shows them once they have.
    QObject *hovered = item(QStringLiteral("hoverMe"))->property("background").value<QObject *>();
    EXPECT_TRUE(harness.waitFor([&] { return hovered->property("color").value<QColor>() == theme->hoverFill(); }));
    QObject *ring = item(QStringLiteral("focusMe"))->property("background").value<QObject *>()->property("border").value<QObject *>();
    EXPECT_TRUE(harness.waitFor([&] { return ring->property("color").value<QColor>() == theme->primaryAccent(); }));
    const QImage controls = harness.grab();
    EXPECT_FALSE(controls.isNull());
    harness.screenshot(u"kit-" + name);

    QMetaObject::invokeMethod(root, "openDialogs");
    harness.settle();
    // The gallery opens two dialogs. The picture waits for the backdrop's full strength, so that
    // it does not catch the screen half dimmed.
    EXPECT_EQ(ModalFocus::instance()->depth(), 2);
    QQuickItem *backdrop = item(QStringLiteral("backdrop"));
    EXPECT_TRUE(harness.waitFor([&] { return backdrop->property("strength").toDouble() == 1.0; }));
    harness.screenshot(u"dialogs-" + name);
    // Closes what the gallery opened, so that the shared dialog count is 0 again for the tests
    // that follow.
    for (const QVariant &dialog : root->property("dialogs").toList())
        QMetaObject::invokeMethod(dialog.value<QObject *>(), "close");
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);

    // Theme and language outlast the test, so they go back to light and German, whatever look was
    // drawn.
    theme->setDarkMode(false);
    TextLookup::instance()->setGerman(true);
}

// Makes one test per look and names each through lookName, so a failure tells which look it came
// from.
INSTANTIATE_TEST_SUITE_P(Kit, KitScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
