/*
 * Checks the kit's rule functions with plain values, then its QML controls in a window. A view
 * test loads a QML snippet, finds items by object name, sends mouse and key input and reads the
 * outcome from properties. Callbacks in the snippets mostly append to a list on the root item,
 * which shows both the order and the number of calls. Theme, language and app state are singletons
 * that outlive a test, so what a test changes there has to be put back. The last test renders a
 * gallery once for each look.
 */
#include "components/kit/kit_rules.h"
#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/view_harness.h"

#include <QCursor>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// --- The rules, without a window

struct FlexCase {
    const char *label;
    bool icon;
    bool count;
    // The expected share: "Tasks" with icon and count is 5 + 4 + 3 + 3 = 15, and without them 5 +
    // 4 = 9.
    int flex;
};
class SegmentFlex : public ::testing::TestWithParam<FlexCase> {};
TEST_P(SegmentFlex, LabelLengthPlusFourAndThreeEachForIconAndCount)
{
    // The label has to be decoded from UTF-8 first: the emoji is four bytes but two UTF-16 units,
    // which gives 2 + 4 = 6.
    EXPECT_EQ(segmentFlex(QString::fromUtf8(GetParam().label), GetParam().icon, GetParam().count), GetParam().flex);
}
INSTANTIATE_TEST_SUITE_P(Kit, SegmentFlex, ::testing::Values(
    FlexCase {"All", false, false, 7}, FlexCase {"Tasks", false, false, 9}, FlexCase {"Goals", false, false, 9},
    FlexCase {"Alle", false, false, 8}, FlexCase {"Aufgaben", false, false, 12}, FlexCase {"Ziele", false, false, 9},
    FlexCase {"Tasks", true, false, 12}, FlexCase {"Tasks", true, true, 15},
    // UTF-16 code units: an emoji counts twice.
    FlexCase {"\xF0\x9F\x94\xA5", false, false, 6}));

struct ArrowCase {
    // May be zero or negative; -2 is expected to look just like 0, with one arrow and no warning.
    qint64 count;
    int arrows;
    bool warn;
};
class DeferArrows : public ::testing::TestWithParam<ArrowCase> {};
TEST_P(DeferArrows, OneMorePerPostponementUpToThreeWarningFromThree)
{
    const ArrowCase c = GetParam();
    EXPECT_EQ(deferArrowCount(c.count), c.arrows);
    EXPECT_EQ(deferArrowsWarn(c.count), c.warn);
    // The first arrow takes its full size and each further one adds half of it, so three arrows of
    // 12.5 are 25 wide.
    EXPECT_DOUBLE_EQ(deferArrowsWidth(c.count, 12.5), 12.5 + 6.25 * (c.arrows - 1));
}
// Counts 2 and 3 both show three arrows, so only the warning tells them apart; this pair guards
// the limit from both sides.
INSTANTIATE_TEST_SUITE_P(Kit, DeferArrows, ::testing::Values(
    ArrowCase {-2, 1, false}, ArrowCase {0, 1, false}, ArrowCase {1, 2, false}, ArrowCase {2, 3, false},
    ArrowCase {3, 3, true}, ArrowCase {7, 3, true}));

TEST(KitRules, StarTapSetsThatManyAndTheCurrentOneClears)
{
    // The current value comes first, the tapped star second. Tapping star 2 at value 2 clears to
    // 0, while tapping star 1 at value 3 lowers the value to 1 and does not clear it.
    EXPECT_EQ(starsAfterTap(2, 2), 0);
    EXPECT_EQ(starsAfterTap(2, 3), 3);
    EXPECT_EQ(starsAfterTap(0, 1), 1);
    EXPECT_EQ(starsAfterTap(3, 1), 1);
}

TEST(KitRules, StarIsSizedByTheShorterSideAndSitsOneUnitBelowTheMiddle)
{
    // The area is wider than high, so the shorter side of 16 sets the unit to 16 / 24, and the
    // extra width only moves the centre to x = 15.
    const StarShape star = starShape(QSizeF(30, 16));
    ASSERT_EQ(star.points.size(), 10);
    const double unit = 16.0 / 24;
    // The top point lies straight above the centre, at the outer radius.
    EXPECT_DOUBLE_EQ(star.points[0].x(), 15);
    // y grows downwards. The centre is at about 8.67 and the outer radius is 9.6 units, or 6.4, so
    // the top point is at about 2.27.
    EXPECT_DOUBLE_EQ(star.points[0].y(), 8 + unit - 9.6 * unit);
    // The points at the bottom (4 and 6) are mirror images around the centre line.
    EXPECT_NEAR(star.points[4].x() + star.points[6].x(), 30, 1e-9);
    EXPECT_NEAR(star.points[4].y(), star.points[6].y(), 1e-9);
    // An inner corner at 0.47 of the outer radius.
    const QPointF centre(15, 8 + unit);
    EXPECT_NEAR(QLineF(centre, star.points[1]).length(), 0.47 * 9.6 * unit, 1e-9);
    EXPECT_DOUBLE_EQ(star.strokeWidth, 2 * unit);
}

TEST(KitRules, TagLabelsShowThreeThenCountTheRest)
{
    EXPECT_EQ(tagLabelsShown(0, 3), 0);
    EXPECT_EQ(tagLabelsOverflow(0, 3), QString());
    // Exactly as many labels as the limit is the edge case: all three show and the overflow text
    // is empty, not "+0". Five labels show three and leave "+2".
    EXPECT_EQ(tagLabelsShown(3, 3), 3);
    EXPECT_EQ(tagLabelsOverflow(3, 3), QString());
    EXPECT_EQ(tagLabelsShown(5, 3), 3);
    EXPECT_EQ(tagLabelsOverflow(5, 3), u"+2"_s);
}

struct TrailingCase {
    const char *name;
    // The four inputs stand in the order of the rule's parameters, followed by the expected
    // answer.
    bool hovered, open, editor, value, shown;
};
class EditRowTrailing : public ::testing::TestWithParam<TrailingCase> {};
TEST_P(EditRowTrailing, ShownUnderTheMouseWhileOpenAndForAnEditorWithAValue)
{
    const TrailingCase c = GetParam();
    EXPECT_EQ(editRowTrailingShown(c.hovered, c.open, c.editor, c.value), c.shown);
}
// A value without an editor is not enough, and neither is an editor without a value; hovering or
// being open shows the trailing part even when the value is missing.
INSTANTIATE_TEST_SUITE_P(Kit, EditRowTrailing, ::testing::Values(
    TrailingCase {"EditorAndValue", false, false, true, true, true},
    TrailingCase {"EditorNoValue", false, false, true, false, false},
    TrailingCase {"EditorNoValueHovered", true, false, true, false, true},
    TrailingCase {"NoEditorWithValue", false, false, false, true, false},
    TrailingCase {"Open", false, true, true, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

struct CommitCase {
    const char *name;
    const char *text;
    const char *title;
    // Without a value nothing may be committed, which is different from committing an empty title.
    std::optional<const char *> committed;
};
class InlineTitleCommit : public ::testing::TestWithParam<CommitCase> {};
TEST_P(InlineTitleCommit, TrimmedTextThatIsNotEmptyAndNew)
{
    const CommitCase c = GetParam();
    const std::optional<QString> result = inlineTitleCommit(QString::fromUtf8(c.text), QString::fromUtf8(c.title));
    // The expected text is turned into a QString first, so that the comparison is by content and
    // not by pointer.
    EXPECT_EQ(result, c.committed ? std::optional<QString>(QString::fromUtf8(*c.committed)) : std::nullopt);
}
// " Draft " against "Draft" proves that trimming comes before the comparison with the old title;
// the other way round, the spaces would count as a change.
INSTANTIATE_TEST_SUITE_P(Kit, InlineTitleCommit, ::testing::Values(
    CommitCase {"NewBetweenSpaces", "  Plan trip \t", "Draft", "Plan trip"},
    CommitCase {"OnlySpaces", "   ", "Draft", std::nullopt},
    CommitCase {"Unchanged", "Draft", "Draft", std::nullopt},
    CommitCase {"UnchangedWithSpaces", " Draft ", "Draft", std::nullopt},
    CommitCase {"FirstTitle", "Idea", "", "Idea"}),
    [](const auto &info) { return std::string(info.param.name); });

// Sets only the fields these tests look at; the rest of the project keeps its defaults.
Project project(const QString &id, const QString &name, const QString &color = u"#22AA66"_s)
{
    Project p;
    p.id = id;
    p.name = name;
    p.color = color;
    return p;
}

// Flattens a menu to its kinds in order and marks the current entry with a star, so that one
// comparison covers content, order and selection. A chosen project becomes "project*".
QStringList kinds(const QList<ProjectMenuEntry> &entries)
{
    QStringList list;
    for (const ProjectMenuEntry &entry : entries)
        list << entry.kind + (entry.current ? u"*"_s : QString());
    return list;
}

TEST(KitRules, ProjectMenuEntriesFollowWhatExists)
{
    EXPECT_EQ(kinds(projectMenuEntries({}, std::nullopt, false)), (QStringList {u"empty"_s, u"manage"_s}))
        << "no projects, none on the node: no divider and no 'no project'";
    // The last argument alone adds the "none" entry, even with no project to list, so that a node
    // can still be freed from its project.
    EXPECT_EQ(kinds(projectMenuEntries({}, std::nullopt, true)), (QStringList {u"empty"_s, u"none"_s, u"manage"_s}));
    const QList<Project> projects {project(u"p1"_s, u"Work"_s), project(u"p2"_s, u"Home"_s)};
    // The second project is passed as the current one, so the star must be on the second entry and
    // on no other.
    EXPECT_EQ(kinds(projectMenuEntries(projects, projects[1], true)),
              (QStringList {u"project"_s, u"project*"_s, u"divider"_s, u"none"_s, u"manage"_s}));
    // The settings entry stays last when "none" is left out, and it is recognised by its fixed
    // value instead of a project id.
    EXPECT_EQ(projectMenuEntries(projects, std::nullopt, false).last().value, projectMenuManage.toString());
}

TEST(KitRules, AProjectChoiceSetsIdAndNameOrClearsBoth)
{
    // A fixed time is passed in, so the updated stamp can be compared exactly and does not depend
    // on the clock.
    const QDateTime now(QDate(2026, 12, 15), QTime(9, 0));
    Node node;
    node.id = u"n"_s;
    node.project = u"work"_s; // a name, as older rows store it
    const QList<Project> projects {project(u"p1"_s, u"Work"_s), project(u"p2"_s, u"Home"_s)};

    // The node starts with a name only. Choosing p2 must write the id and replace the old name
    // with the one found in the list.
    const Node home = nodeWithProject(node, u"p2"_s, projects, now);
    EXPECT_EQ(home.projectId, u"p2"_s);
    EXPECT_EQ(home.project, u"Home"_s);
    EXPECT_EQ(home.updatedAt, now);

    // Starts from the node that has both fields set, because clearing a node without an id would
    // not show that the id is removed.
    const Node none = nodeWithProject(home, QString(), projects, now);
    EXPECT_FALSE(none.projectId.has_value());
    EXPECT_FALSE(none.project.has_value());

    // The id p9 is in no project of the list: the id is kept as chosen, but the name "work" from
    // before must go.
    const Node gone = nodeWithProject(node, u"p9"_s, projects, now);
    EXPECT_EQ(gone.projectId, u"p9"_s);
    EXPECT_FALSE(gone.project.has_value()) << "an id that no longer resolves leaves no stale name";
}

TEST(KitRules, HintTextCarriesTheShortcutLabel)
{
    // The same stored shortcut reads "Ctrl+K" in English and "Strg+K" in German. Only the start of
    // the text is compared, so the rest of the wording may change.
    const QString english = hintBubbleText(u"hint_quick_capture_key"_s, false, u"ctrl+107"_s);
    EXPECT_TRUE(english.startsWith(u"Press Ctrl+K to open quick capture"_s)) << english.toStdString();
    const QString german = hintBubbleText(u"hint_quick_capture_key"_s, true, u"ctrl+107"_s);
    EXPECT_TRUE(german.startsWith(u"Strg+K öffnet"_s)) << german.toStdString();
    // A key that cannot be resolved leaves no label behind.
    EXPECT_TRUE(hintBubbleText(u"hint_quick_capture_key"_s, false, u"ctrl+x"_s).startsWith(u"Press  to open"_s));
    EXPECT_FALSE(hintBubbleText(u"hint_hold"_s, false, u"110"_s).isEmpty());
}

// --- The views, driven by real input; each fails on any QML warning.

class KitControls : public ::testing::Test {
protected:
    // The warnings are checked at the end so that those raised by input during the test count as
    // well. German is put back here because several tests switch the shared lookup to English.
    void TearDown() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
    }

    // Puts the common imports before the body, so a snippet begins with its root item. A failed
    // load is recorded together with the QML warnings but does not end the test; a caller that has
    // to stop asserts on the returned root.
    QQuickItem *load(const char *body, QSize size = QSize(480, 320))
    {
        const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Kirt\n") + body;
        QQuickItem *root = harness.load(qml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Collects the visible items of that name in the whole visual tree below an item, parents
    // before their children. It follows visual children and not object ownership, and it leaves
    // hidden items out, so the size of the result is what can be seen. To check that an item is
    // hidden, tests use findChild instead.
    static QList<QQuickItem *> named(QQuickItem *under, const QString &name)
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == name && child->isVisible())
                found << child;
            found << named(child, name);
        }
        return found;
    }
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            // The event carries the character as text with key code 0, so no keyboard layout is
            // involved. It goes to the window, which hands it to the focused item; the field must
            // therefore have the focus before typing.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        harness.settle();
    }
    // The snippet must name its root item "root", because the object found is used without a
    // check.
    QVariant rootProperty(const char *name) const { return harness.findObject(u"root"_s)->property(name); }

    // GoogleTest makes a new fixture for each test, so each one gets a harness of its own, unlike
    // the theme below, which is shared by all.
    ViewHarness harness;
    ThemeTokens *theme = ThemeTokens::instance();
};

// The icon and count lists are shorter than the values, which leaves segments without an entry to
// check. The change action only records the tap and does not write the value back, so "task" stays
// selected whatever is tapped. Both tracks use the same segment names, so a test of the second one
// has to search below it.
constexpr const char *track = R"(
Item {
    id: root
    objectName: "root"
    property var chosen: []
    property string value: "task"
    UiSegmentedTrack {
        objectName: "track"
        x: 10; y: 10
        values: ["all", "task", "goal"]
        labels: ["All", "Tasks", "Goals"]
        icons: ["\ue529", "\ue16a"]
        counts: [12]
        value: root.value
        changeAction: v => root.chosen = root.chosen.concat([v])
    }
    UiSegmentedTrack {
        objectName: "wide"
        x: 10; y: 60; width: 400
        expand: true
        values: ["all", "task", "goal"]
        labels: ["All", "Tasks", "Goals"]
        value: "all"
    }
}
)";

TEST_F(KitControls, SegmentTapsReportTheirValueEvenWhenSelected)
{
    QQuickItem *root = load(track);
    QQuickItem *task = item(u"segment_task"_s);
    QQuickItem *goal = item(u"segment_goal"_s);
    harness.moveMouse(goal);
    EXPECT_EQ(harness.window()->cursor().shape(), Qt::PointingHandCursor);
    // The clicks that follow are goal, task and task again. Since the value stays "task", the last
    // two are taps on the selected segment, and both must still be reported.
    harness.click(goal);
    harness.click(task);
    // The padded edge of the box counts as the segment.
    harness.click(task, QPointF(2, 2));
    EXPECT_EQ(rootProperty("chosen").toStringList(), (QStringList {u"goal"_s, u"task"_s, u"task"_s}));

    const auto selectedOf = [&](const QString &name) {
        return item(name)->findChild<QQuickItem *>(u"segmentBox"_s)->property("selected").toBool();
    };
    EXPECT_TRUE(selectedOf(u"segment_task"_s));
    // A value that belongs to no segment leaves all of them unselected; there is no falling back
    // to the first one.
    root->setProperty("value", u"none"_s);
    EXPECT_FALSE(selectedOf(u"segment_all"_s) || selectedOf(u"segment_task"_s) || selectedOf(u"segment_goal"_s));

    // Icons and counts only where the lists have entries.
    EXPECT_TRUE(item(u"segment_all"_s)->findChild<QQuickItem *>(u"segmentCount"_s)->isVisible());
    // The count list ends after "all" and the icon list after "task", so these two segments are
    // the first ones past the end of each list.
    EXPECT_FALSE(item(u"segment_task"_s)->findChild<QQuickItem *>(u"segmentCount"_s)->isVisible());
    EXPECT_FALSE(item(u"segment_goal"_s)->findChild<QQuickItem *>(u"segmentIcon"_s)->isVisible());
}

// The handler records the slider's value first and then writes it to the root, from where it comes
// back through the binding. The label is made from the root's value, so it follows only because of
// that write.
constexpr const char *slider = R"(
Item {
    id: root
    objectName: "root"
    property var moves: []
    property real value: 40
    UiSlider {
        id: slider
        objectName: "slider"
        x: 20; y: 40; width: 420
        from: 0
        to: 100
        stepSize: 5
        value: root.value
        valueLabel: Math.round(root.value) + "%"
        onMoved: { root.moves = root.moves.concat([slider.value]); root.value = slider.value }
    }
}
)";

TEST_F(KitControls, SliderSnapsToItsStepsByMouseAndArrowKeysAndLabelsTheValueWhileHeld)
{
    load(slider);
    QQuickItem *bar = item(u"slider"_s);
    QQuickItem *handle = ViewHarness::findItem(bar, u"sliderHandle"_s);
    QQuickItem *label = ViewHarness::findItem(bar, u"sliderValueLabel"_s);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());

    // A press at about 73 % of the track lands on the stop at 75.
    const double left = bar->property("leftPadding").toDouble();
    const double track = bar->property("availableWidth").toDouble();
    // The handle's centre travels over the track less 8 at each end. 73 lies between the stops 70
    // and 75 and is nearer to 75.
    const QPoint at = bar->mapToScene(QPointF(left + 8 + 0.73 * (track - 16), bar->height() / 2)).toPoint();
    // Press and release are sent apart, because the label has to be checked between them while the
    // handle is still held.
    QTest::mousePress(harness.window(), Qt::LeftButton, Qt::NoModifier, at);
    harness.settle();
    EXPECT_TRUE(label->isVisible()) << "the value stands over the handle while it is held";
    QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, at);
    harness.settle();
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(rootProperty("value").toDouble(), 75);

    // From 75 the keys lead to 80, back to 75 and then to 70, one step of 5 for each press. The
    // mouse press before has given the slider the focus they need.
    harness.press(Qt::Key_Right);
    harness.press(Qt::Key_Left);
    harness.press(Qt::Key_Left);
    EXPECT_EQ(rootProperty("value").toDouble(), 70);
    QVariantList moves = rootProperty("moves").toList();
    // An empty list has no last element, so the test must stop here before reading one.
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_EQ(moves.last().toDouble(), 70);
    EXPECT_TRUE(bar->hasActiveFocus());
    const QRectF fill = ViewHarness::findItem(bar, u"sliderFill"_s)->boundingRect();
    EXPECT_NEAR(fill.width(), 0.7 * track, 1.0) << "the full part of the track ends at the value";
}

// During a change of theme the kit's colours move with the theme's own steps, not behind them,
// and with a theme put in place at once they change at once; outside a change, a new selection
// still fades in.
TEST_F(KitControls, SelectionColoursFollowAThemeChangeStepByStepAndFadeOtherwise)
{
    QQuickItem *root = load(track);
    const auto boxOf = [&](const QString &name) { return item(name)->findChild<QQuickItem *>(u"segmentBox"_s); };
    QQuickItem *task = boxOf(u"segment_task"_s);
    // Compares each channel with a tolerance of one and a half steps of 255, so that rounding in a
    // blend does not count as a difference.
    const auto near = [](const QColor &a, const QColor &b) {
        const auto close = [](float x, float y) { return std::abs(x - y) <= 1.5f / 255; };
        return close(a.redF(), b.redF()) && close(a.greenF(), b.greenF()) && close(a.blueF(), b.blueF())
               && close(a.alphaF(), b.alphaF());
    };
    // The fade of the first selection must be over before the theme changes; otherwise it would be
    // counted as lagging behind.
    ASSERT_TRUE(harness.waitFor([&] { return near(task->property("color").value<QColor>(), theme->selectedFill()); }));

    const AppTheme dark = buildAppTheme(u"default"_s, true, QColor(u"#0E6470"_s), theme->fontFamily());
    theme->apply(dark, QColor(u"#187D8B"_s), QColor(u"#4FB3BF"_s), false, 400);
    ASSERT_TRUE(theme->transitioning());
    int steps = 0;
    int behind = 0;
    // The condition is also the probe: each time it is evaluated it compares the segment's colour
    // with the theme's current one and counts a mismatch. It ends when the theme's transition
    // does.
    EXPECT_TRUE(harness.waitFor([&] {
        ++steps;
        if (!near(task->property("color").value<QColor>(), theme->selectedFill()))
            ++behind;
        return !theme->transitioning();
    }));
    // Without several looks during the transition, a count of zero mismatches would prove nothing.
    EXPECT_GT(steps, 2);
    EXPECT_EQ(behind, 0) << "a selected segment lagged behind the theme in " << behind << " of " << steps << " steps";
    EXPECT_TRUE(near(task->property("color").value<QColor>(), theme->selectedFill()));

    root->setProperty("value", u"goal"_s);
    QQuickItem *goal = boxOf(u"segment_goal"_s);
    // Checked right after the change and without waiting: the new segment must still be away from
    // its final colour, which it reaches in the wait below.
    EXPECT_FALSE(near(goal->property("color").value<QColor>(), theme->selectedFill())) << "the new selection fades in";
    EXPECT_TRUE(harness.waitFor([&] { return near(goal->property("color").value<QColor>(), theme->selectedFill()); }));

    // A theme put in place at once takes the kit's colours along at once too.
    theme->setDarkMode(false);
    // There is no wait between the switch and these checks, so a fade of any length would fail
    // them.
    EXPECT_FALSE(theme->transitioning());
    EXPECT_TRUE(near(goal->property("color").value<QColor>(), theme->selectedFill()));
}

TEST_F(KitControls, ExpandedSegmentsShareTheWidthByTheirLabels)
{
    load(track);
    QQuickItem *wide = item(u"wide"_s);
    // Searched below the wide track only, because the other track on the page has segments of the
    // same names.
    const QList<QQuickItem *> parts = named(wide, u"segment_all"_s) + named(wide, u"segment_task"_s) + named(wide, u"segment_goal"_s);
    ASSERT_EQ(parts.size(), 3);
    // Of the 400, 392 are left to share. The labels weigh 7, 9 and 9, together 25, so "All" gets
    // 109.76 and the other two 141.12 each.
    const double room = 400 - 4 - 2 * 2;
    EXPECT_NEAR(parts[0]->width(), room * 7 / 25, 0.01);
    EXPECT_NEAR(parts[1]->width(), room * 9 / 25, 0.01);
    EXPECT_NEAR(parts[2]->width(), room * 9 / 25, 0.01);
    EXPECT_EQ(wide->height(), 32);
}

TEST_F(KitControls, ANarrowWindowPadsSegmentsLessAndKeepsTheTrackHeight)
{
    load(track, QSize(800, 300));
    QQuickItem *trackItem = item(u"track"_s);
    EXPECT_EQ(trackItem->property("sidePadding").toDouble(), 12);
    EXPECT_EQ(trackItem->property("countGap").toDouble(), 8);
    // The limit lies somewhere between the widths 800 and 700. The resize may take effect later,
    // so the new padding is waited for and not read at once.
    harness.window()->resize(700, 300);
    EXPECT_TRUE(harness.waitFor([&] { return trackItem->property("sidePadding").toDouble() == 8; }))
        << "window width " << harness.window()->width();
    EXPECT_EQ(trackItem->property("countGap").toDouble(), 4);
    EXPECT_EQ(trackItem->height(), 32);
}

TEST_F(KitControls, RelationSelectorStartsRelatedAndExplainsTheTappedKind)
{
    // Set before loading, because the hint texts are compared in English.
    TextLookup::instance()->setGerman(false);
    load(R"(
Item {
    id: root
    objectName: "root"
    property var chosen: []
    UiRelationTypeSelector { objectName: "selector"; width: 400; initialType: "related"; changeAction: kind => root.chosen = root.chosen.concat([kind]) }
}
)");
    QQuickItem *hint = item(u"relationHint"_s);
    EXPECT_EQ(hint->property("text").toString(), u"Belongs together, no effect on the order."_s);
    EXPECT_TRUE(item(u"relation_related"_s)->property("selected").toBool());
    // The callback only records the kind, yet the hint and the selection follow the tap: the
    // selector keeps the chosen kind itself and takes the initial type just as a start.
    harness.click(item(u"relation_blocks"_s));
    EXPECT_EQ(rootProperty("chosen").toStringList(), QStringList {u"blocks"_s});
    EXPECT_EQ(hint->property("text").toString(), u"The other item counts as blocked until this one is done."_s);
    EXPECT_TRUE(item(u"relation_blocks"_s)->property("selected").toBool());
    EXPECT_FALSE(item(u"relation_related"_s)->property("selected").toBool());
    harness.click(item(u"relation_blocks"_s));
    EXPECT_EQ(rootProperty("chosen").toStringList().size(), 2) << "a tap on the chosen kind reports it again";
}

// The first row's open state is bound to the root, and its tap action toggles it, so the count of
// taps also shows who closed the row. The second row has an editor but no value, the third a value
// but no editor; together they cover the cases of the trailing part.
constexpr const char *rows = R"(
Item {
    id: root
    objectName: "root"
    property bool open: false
    property int taps: 0
    property int clears: 0
    Column {
        y: 10
        width: 400
        UiInlineEditRow {
            objectName: "valued"; width: 400; icon: "\ue063"; label: "Deadline"; value: "Tomorrow"; placeholder: "Add"
            open: root.open
            tapAction: () => { root.taps++; root.open = !root.open; }
            clearAction: () => root.clears++
            editor: Component { TextInput { objectName: "editorInput"; width: 200; height: 24; text: "17.12." } }
        }
        UiInlineEditRow {
            objectName: "empty"; width: 400; icon: "\ue063"; label: "Window"; value: ""; placeholder: "Add"
            tapAction: () => {}
            clearAction: () => root.clears++
            editor: Component { Item { height: 20 } }
        }
        UiInlineEditRow { objectName: "plain"; width: 400; icon: "\ue087"; label: "Effort"; value: "45 min"; tapAction: () => {} }
    }
}
)";

TEST_F(KitControls, EditRowChevronShowsForAValueAndForAnEmptyRowOnlyUnderTheMouse)
{
    load(rows);
    const auto trailing = [&](const QString &row) {
        return item(row)->property("trailingShown").toBool();
    };
    // Parks the mouse to the right of and below the rows, so that no row is hovered when the
    // resting state is read.
    harness.moveMouseTo(QPointF(470, 300));
    EXPECT_TRUE(trailing(u"valued"_s));
    EXPECT_FALSE(trailing(u"empty"_s));
    EXPECT_FALSE(trailing(u"plain"_s)) << "the pencil of a row without editor waits for the mouse";
    harness.moveMouse(item(u"empty"_s));
    EXPECT_TRUE(trailing(u"empty"_s));
    // The clear button needs a value as well as an action.
    EXPECT_TRUE(item(u"valued"_s)->findChild<QQuickItem *>(u"rowClear"_s)->isVisible());
    EXPECT_FALSE(item(u"empty"_s)->findChild<QQuickItem *>(u"rowClear"_s)->isVisible());
    // The button lies within the row, so the click must be used up there; if it also reached the
    // row, the taps would rise to 1 and the row would open.
    harness.click(item(u"valued"_s)->findChild<QQuickItem *>(u"rowClear"_s));
    EXPECT_EQ(rootProperty("clears").toInt(), 1);
    EXPECT_EQ(rootProperty("taps").toInt(), 0) << "the clear button is not a tap on the row";
}

TEST_F(KitControls, EscapeInAnOpenRowsEditorClosesItThroughItsOwner)
{
    QQuickItem *root = load(rows);
    QQuickItem *row = item(u"valued"_s);
    // With no row open, Escape must not run a tap action, or it would open the row instead.
    harness.press(Qt::Key_Escape);
    EXPECT_EQ(rootProperty("taps").toInt(), 0);
    harness.click(row, QPointF(60, 16));
    EXPECT_EQ(rootProperty("taps").toInt(), 1);
    ASSERT_TRUE(root->property("open").toBool());
    QQuickItem *input = nullptr;
    // The editor is given as a component, so its input may not exist right after the click. The
    // condition stores what it finds, and the pointer is used only after the assertion.
    EXPECT_TRUE(harness.waitFor([&] { return (input = harness.find(u"editorInput"_s)) != nullptr; }));
    ASSERT_NE(input, nullptr);
    harness.click(input);
    ASSERT_TRUE(input->hasActiveFocus());
    harness.press(Qt::Key_Escape);
    // The second tap is the Escape: the row does not close itself but runs its owner's tap action,
    // which toggles the open state back.
    EXPECT_EQ(rootProperty("taps").toInt(), 2);
    EXPECT_FALSE(root->property("open").toBool());
    // Closed, Escape goes by.
    harness.press(Qt::Key_Escape);
    EXPECT_EQ(rootProperty("taps").toInt(), 2);
}

// The commit action only records the text, so the title stays "Draft" throughout, and later edits
// are compared with "Draft" and not with the last commit. The plain input at the bottom is there
// to take the focus away.
constexpr const char *titles = R"(
Item {
    id: root
    objectName: "root"
    property var commits: []
    property bool done: false
    UiInlineTitle {
        objectName: "title"; x: 10; y: 10; width: 400
        title: "Draft"; placeholder: "Title"; done: root.done
        commitAction: text => root.commits = root.commits.concat([text])
    }
    UiInlineTitle {
        objectName: "emptyTitle"; x: 10; y: 120; width: 400
        title: ""; placeholder: "Title"
        commitAction: text => root.commits = root.commits.concat([text])
    }
    TextInput { objectName: "elsewhere"; x: 10; y: 220; width: 200; height: 30 }
}
)";

TEST_F(KitControls, InlineTitleCommitsTrimmedNewTextOnEnterAndFocusLoss)
{
    load(titles);
    QQuickItem *title = item(u"title"_s);
    QQuickItem *text = title->findChild<QQuickItem *>(u"titleText"_s);
    QQuickItem *field = title->findChild<QQuickItem *>(u"titleField"_s);
    harness.moveMouse(text);
    EXPECT_EQ(harness.window()->cursor().shape(), Qt::IBeamCursor);
    harness.click(text);
    ASSERT_TRUE(field->hasActiveFocus());
    // The whole title is selected on opening, so the text typed next replaces it instead of being
    // added to it.
    EXPECT_EQ(field->property("selectedText").toString(), u"Draft"_s);
    typeText(u"  Plan trip  "_s);
    harness.press(Qt::Key_Return);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(rootProperty("commits").toStringList(), QStringList {u"Plan trip"_s});

    // Only white space, or the same title: nothing.
    harness.click(text);
    // Three spaces trim to nothing. The second round opens the field and leaves "Draft" as it is.
    // Neither may add to the one commit made before.
    typeText(u"   "_s);
    harness.press(Qt::Key_Return);
    harness.click(text);
    harness.press(Qt::Key_Return);
    EXPECT_EQ(rootProperty("commits").toStringList().size(), 1);

    // Clicking elsewhere after typing commits.
    harness.click(text);
    typeText(u"Pack bags "_s);
    // The click moves the focus to another input, and that loss alone commits; the space at the
    // end is trimmed.
    harness.click(item(u"elsewhere"_s));
    EXPECT_EQ(rootProperty("commits").toStringList(), (QStringList {u"Plan trip"_s, u"Pack bags"_s}));
}

TEST_F(KitControls, EscapeRestoresTheTitleAndCommitsNothing)
{
    load(titles);
    QQuickItem *title = item(u"title"_s);
    QQuickItem *field = title->findChild<QQuickItem *>(u"titleField"_s);
    harness.click(title->findChild<QQuickItem *>(u"titleText"_s));
    typeText(u"Something else"_s);
    harness.press(Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(field->property("text").toString(), u"Draft"_s);
    // Losing the focus commits elsewhere, so this click makes sure that the text given up with
    // Escape is not committed afterwards.
    harness.click(item(u"elsewhere"_s));
    EXPECT_TRUE(rootProperty("commits").toStringList().isEmpty());
}

TEST_F(KitControls, ADoneTitleIsMutedAndStruckUntilClickedAndTheFieldShowsItPlain)
{
    QQuickItem *root = load(titles);
    // Set after loading, so the look has to follow a change of the property and not only its first
    // value.
    root->setProperty("done", true);
    QQuickItem *title = item(u"title"_s);
    QQuickItem *text = title->findChild<QQuickItem *>(u"titleText"_s);
    EXPECT_TRUE(text->property("font").value<QFont>().strikeOut());
    EXPECT_EQ(text->property("color").value<QColor>(), theme->textMuted());
    harness.click(text);
    QQuickItem *field = title->findChild<QQuickItem *>(u"titleField"_s);
    EXPECT_FALSE(field->property("font").value<QFont>().strikeOut());
    EXPECT_EQ(field->property("color").value<QColor>(), theme->textPrimary());

    // An empty title shows the placeholder, muted, and opens an empty field with it as hint.
    QQuickItem *empty = item(u"emptyTitle"_s);
    QQuickItem *emptyText = empty->findChild<QQuickItem *>(u"titleText"_s);
    EXPECT_EQ(emptyText->property("text").toString(), u"Title"_s);
    EXPECT_EQ(emptyText->property("color").value<QColor>(), theme->textMuted());
    harness.click(emptyText);
    QQuickItem *emptyField = empty->findChild<QQuickItem *>(u"titleField"_s);
    // The placeholder must not become the field's text, or pressing Enter would commit "Title" as
    // a real title.
    EXPECT_EQ(emptyField->property("text").toString(), QString());
    EXPECT_EQ(emptyField->property("placeholderText").toString(), u"Title"_s);
}

TEST_F(KitControls, TagLabelsShowAtMostThreeThenTheRestAsACount)
{
    QQuickItem *root = load(R"(
Item {
    id: root
    property var three: [{ name: "home", icon: "house" }, { name: "calls", icon: "phone" }, { name: "errands", icon: "hash" }]
    property var five: root.three.concat([{ name: "reading", icon: "book_open" }, { name: "deep work", icon: "brain" }])
    UiTagLabelsInline { objectName: "three"; width: 400; tags: root.three }
    UiTagLabelsInline { objectName: "five"; y: 40; width: 400; tags: root.five }
    UiTagLabelsInline { objectName: "none"; y: 80; width: 400; tags: [] }
}
)");
    ASSERT_NE(root, nullptr);
    harness.settle();
    EXPECT_EQ(named(item(u"three"_s), u"tagLabel"_s).size(), 3);
    // Looked up with findChild because the counter exists but is hidden with three tags; the
    // helper for visible items would not return it.
    EXPECT_FALSE(item(u"three"_s)->findChild<QQuickItem *>(u"tagOverflow"_s)->isVisible());
    EXPECT_EQ(named(item(u"five"_s), u"tagLabel"_s).size(), 3);
    QQuickItem *overflow = item(u"five"_s)->findChild<QQuickItem *>(u"tagOverflow"_s);
    EXPECT_TRUE(overflow->isVisible());
    EXPECT_EQ(overflow->property("text").toString(), u"+2"_s);
    // Without tags the view takes up no room at all, in either direction.
    EXPECT_EQ(item(u"none"_s)->implicitWidth(), 0);
    EXPECT_EQ(item(u"none"_s)->implicitHeight(), 0);
}

TEST_F(KitControls, DeferArrowsOverlapAndWarnFromThePostponementOfThree)
{
    QQuickItem *root = load(R"(
Row {
    Repeater {
        model: [0, 1, 2, 3, 7]
        UiDeferArrows { required property int modelData; objectName: "arrows" + modelData; count: modelData; baseColor: "#336699" }
    }
}
)");
    ASSERT_NE(root, nullptr);
    harness.settle();
    // The two lists belong together by position: a count of 2 gives 3 arrows, and so do 3 and 7.
    const QList<int> counts {0, 1, 2, 3, 7};
    const QList<int> glyphs {1, 2, 3, 3, 3};
    for (qsizetype i = 0; i < counts.size(); ++i) {
        // Taking the value at 0 from an empty list gives null, so a missing view fails the
        // assertion below instead of ending the program.
        QQuickItem *arrows = named(root, u"arrows"_s + QString::number(counts[i])).value(0);
        ASSERT_NE(arrows, nullptr);
        const QList<QQuickItem *> shown = named(arrows, u"deferArrow"_s);
        EXPECT_EQ(shown.size(), glyphs[i]) << counts[i];
        EXPECT_DOUBLE_EQ(arrows->width(), 12.5 + 6.25 * (glyphs[i] - 1));
        EXPECT_DOUBLE_EQ(arrows->height(), 12.5);
        // Each arrow starts half a size after the one before. With three, the last starts at 12.5
        // and ends at 25, which is the full width.
        EXPECT_DOUBLE_EQ(shown.last()->x(), 6.25 * (glyphs[i] - 1));
        EXPECT_EQ(shown.first()->property("color").value<QColor>(),
                  counts[i] >= 3 ? theme->warning() : QColor(u"#336699"_s));
    }
}

TEST_F(KitControls, StarTapsSetTheValueAndTheCurrentStarClearsIt)
{
    QQuickItem *root = load(R"(
Item {
    id: root
    objectName: "root"
    property int value: 2
    property var reported: []
    UiPriorityStarsInline { x: 10; y: 10; value: root.value; changeAction: v => { root.reported = root.reported.concat([v]); root.value = v; } }
}
)");
    // The value starts at 2, so this tap is on the current star and must report 0. The next one
    // reports 3, and both end up in the list in that order.
    harness.click(item(u"star2"_s));
    EXPECT_EQ(root->property("value").toInt(), 0);
    harness.click(item(u"star3"_s));
    EXPECT_EQ(root->property("value").toInt(), 3);
    EXPECT_EQ(root->property("reported").toList(), (QVariantList {0, 3}));
    const QList<QQuickItem *> glyphs = named(root, u"starGlyph"_s);
    ASSERT_EQ(glyphs.size(), 3);
    for (QQuickItem *glyph : glyphs) {
        EXPECT_TRUE(glyph->property("filled").toBool());
        EXPECT_EQ(glyph->property("color").value<QColor>(), theme->textPrimary());
    }
    // The value falls from 3 to 1 while the same glyph items stay in place, so the second star has
    // to change its fill and colour by itself.
    harness.click(item(u"star1"_s));
    EXPECT_FALSE(glyphs[1]->property("filled").toBool());
    EXPECT_EQ(glyphs[1]->property("color").value<QColor>(), theme->alpha(theme->textMuted(), 0.5));
}

TEST_F(KitControls, StarGlyphRepaintsOnlyWhenItsColourOrFillChanges)
{
    QQuickItem *root = load(R"(
Item {
    UiStarGlyph { objectName: "star"; x: 10; y: 10; size: 20; color: "#aa3300"; filled: true }
}
)");
    ASSERT_NE(root, nullptr);
    QQuickItem *star = item(u"star"_s);
    // The first painting happens with a frame and not on loading, so it is waited for before the
    // starting count is taken.
    EXPECT_TRUE(harness.waitFor([&] { return star->property("paints").toInt() >= 1; }));
    const int first = star->property("paints").toInt();
    star->setProperty("color", QColor(u"#aa3300"_s));
    star->setProperty("filled", true);
    // Asks for a new frame after setting equal values, so that a needless repaint would have had
    // its chance before the count is compared.
    harness.window()->update();
    harness.settle();
    EXPECT_EQ(star->property("paints").toInt(), first) << "the same inputs paint nothing";
    star->setProperty("filled", false);
    // The exact count matters: one change of the fill is one painting, and the new colour below is
    // one more.
    EXPECT_TRUE(harness.waitFor([&] { return star->property("paints").toInt() == first + 1; }));
    star->setProperty("color", QColor(u"#0033aa"_s));
    EXPECT_TRUE(harness.waitFor([&] { return star->property("paints").toInt() == first + 2; }));
}

TEST_F(KitControls, HelpCardWithoutRowsShowsItsHeadAndARowsTrailingViewReplacesItsIcon)
{
    QQuickItem *root = load(R"(
Column {
    width: 420
    spacing: 10
    UiHelpCard { objectName: "empty"; width: 420; icon: "\ue101"; title: "Support"; subtitle: "Within a day" }
    UiHelpCard {
        objectName: "full"; width: 420; icon: "\ue05f"; title: "Docs"; subtitle: "Guides"
        UiHelpRow { objectName: "withTrailing"; icon: "\ue10f"; title: "Mail"; subtitle: ""; tapAction: () => {}
            trailing: Text { objectName: "copy"; text: "Copy" } }
        UiHelpRow { objectName: "withIcon"; icon: "\ue082"; title: "Start"; subtitle: "First steps"; tapAction: () => {} }
    }
}
)", QSize(480, 400));
    ASSERT_NE(root, nullptr);
    harness.settle();
    QQuickItem *empty = item(u"empty"_s);
    EXPECT_TRUE(named(empty, u"helpCardLine"_s).isEmpty());
    // With no rows the card is as high as its head, so no line or spacing is left over below it.
    EXPECT_DOUBLE_EQ(empty->height(), empty->findChild<QQuickItem *>(u"helpCardHead"_s)->height());
    EXPECT_EQ(named(item(u"full"_s), u"helpCardLine"_s).size(), 2);
    QQuickItem *withTrailing = item(u"withTrailing"_s);
    // A row with a trailing view of its own shows that view and not the standard icon; its empty
    // subtitle is not shown either. The other row has neither special case and shows both.
    EXPECT_TRUE(named(withTrailing, u"helpRowTrailingIcon"_s).isEmpty());
    EXPECT_EQ(named(withTrailing, u"copy"_s).size(), 1);
    EXPECT_TRUE(named(withTrailing, u"helpRowSubtitle"_s).isEmpty());
    EXPECT_EQ(named(item(u"withIcon"_s), u"helpRowTrailingIcon"_s).size(), 1);
    EXPECT_EQ(named(item(u"withIcon"_s), u"helpRowSubtitle"_s).size(), 1);
}

class ProjectChipView : public KitControls {
protected:
    // Projects live in the shared app state and would show up in the menus of later tests. The
    // list is held in its own variable, because the deletions change the state it came from. The
    // base class comes last, so warnings caused by deleting are still noticed.
    void TearDown() override
    {
        const QList<Project> projects = AppState::of()->projects();
        for (const Project &p : projects)
            testing::runTask(AppState::of()->deleteProject(p.id));
        KitControls::TearDown();
    }
    // Reads the ids of the open menu's entries in order. The entries lie two levels below the
    // content item, each inside a slot, and the 12 characters of "projectMenu_" are cut off, which
    // turns "projectMenu_p1" into "p1".
    QStringList menuNames() const
    {
        QStringList names;
        QObject *menu = item(u"chip"_s)->property("menu").value<QObject *>();
        const QQuickItem *content = menu->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *slot : content->childItems())
            for (QQuickItem *entry : slot->childItems())
                if (entry->objectName().startsWith(u"projectMenu_"_s))
                    names << entry->objectName().mid(12);
        return names;
    }

    // The chip is given its project by the root and only records a choice, so picking an entry
    // does not change what the chip shows.
    static constexpr const char *chip = R"(
Item {
    id: root
    objectName: "root"
    property string projectId
    property string projectName
    property var chosen: []
    UiProjectChip {
        objectName: "chip"; x: 10; y: 10
        projectId: root.projectId; projectName: root.projectName
        changeAction: value => root.chosen = root.chosen.concat([value])
    }
}
)";
};

TEST_F(ProjectChipView, WithoutProjectsTheMenuOffersOnlyTheSettings)
{
    load(chip, QSize(480, 400));
    harness.click(item(u"chip"_s));
    QObject *menu = item(u"chip"_s)->property("menu").value<QObject *>();
    // The entries are read only once the menu reports that it is fully open.
    EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    EXPECT_EQ(menuNames(), (QStringList {u"empty"_s, u"manage"_s}));
    harness.click(harness.find(u"projectMenu_manage"_s));
    EXPECT_TRUE(rootProperty("chosen").toStringList().isEmpty()) << "the settings entry is no choice of project";
    EXPECT_EQ(AppState::of()->requestedSettingsSection(), u"projects"_s);
}

TEST_F(ProjectChipView, AProjectNamedByTheNodeIsShownAndAnotherCanBeChosen)
{
    testing::runTask(AppState::of()->addProject(project(u"p1"_s, u"Work"_s, u"#22AA66"_s)));
    testing::runTask(AppState::of()->addProject(project(u"p2"_s, u"Home"_s, u"#AA2266"_s)));
    QQuickItem *root = load(chip, QSize(480, 400));
    // Only a name is set, and in lower case. The chip must still find the project "Work" by it and
    // take over its spelling and colour.
    root->setProperty("projectName", u"work"_s);
    harness.settle();
    QQuickItem *chipItem = item(u"chip"_s);
    EXPECT_EQ(chipItem->findChild<QQuickItem *>(u"projectLabel"_s)->property("text").toString(), u"Work"_s);
    EXPECT_EQ(chipItem->property("contentColor").value<QColor>(), QColor(u"#22AA66"_s));
    harness.click(chipItem);
    QObject *menu = chipItem->property("menu").value<QObject *>();
    EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    // The "none" entry is offered although the node has no project id: a project given by name
    // counts as well.
    EXPECT_EQ(menuNames(), (QStringList {u"p1"_s, u"p2"_s, u"divider"_s, u"none"_s, u"manage"_s}));
    harness.click(harness.find(u"projectMenu_p2"_s));
    EXPECT_EQ(rootProperty("chosen").toStringList(), QStringList {u"p2"_s});
}

TEST_F(KitControls, HintBubbleSlidesInOnceClearsAtOnceAndBringsTheWaitingHint)
{
    TextLookup::instance()->setGerman(false);
    AppState *state = AppState::of();
    QQuickItem *root = load(R"(
Item {
    UiHintBubble { objectName: "bubble"; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 22 }
}
)", QSize(640, 300));
    ASSERT_NE(root, nullptr);
    QQuickItem *bubble = item(u"bubble"_s);
    EXPECT_FALSE(bubble->isVisible());
    // Two hints are raised in a row. The bubble shows the first and the second has to wait until
    // that one is closed.
    state->raiseHint(u"hint_first_task"_s);
    state->raiseHint(u"hint_new_subtask"_s);
    EXPECT_TRUE(harness.waitFor([&] { return bubble->isVisible(); }));
    EXPECT_TRUE(harness.waitFor([&] { return bubble->property("progress").toDouble() == 1.0; }));
    // At the end of the slide the bubble's lower edge must rest at 278, its margin of 22 above the
    // bottom of the window.
    EXPECT_DOUBLE_EQ(bubble->y() + bubble->height(), 300 - 22);

    // A rebuild with the same hint does not slide it in again.
    TextLookup::instance()->setGerman(true);
    harness.settle();
    EXPECT_EQ(bubble->property("progress").toDouble(), 1.0);
    EXPECT_EQ(bubble->property("shownKey").toString(), u"hint_first_task"_s);

    // Closing shows the hint that waited, sliding in from the start.
    harness.click(item(u"hintClose"_s));
    EXPECT_TRUE(harness.waitFor([&] { return bubble->property("shownKey").toString() == u"hint_new_subtask"_s; }));
    // Read as soon as the key changes: the bubble was fully in for the first hint, so a value
    // below 1 shows that the slide has begun anew.
    EXPECT_LT(bubble->property("progress").toDouble(), 1.0);
    EXPECT_TRUE(harness.waitFor([&] { return bubble->property("progress").toDouble() == 1.0; }));
    harness.click(item(u"hintClose"_s));
    // With no hint left to follow, this second close hides the bubble and sets its progress back
    // for the next one.
    EXPECT_TRUE(harness.waitFor([&] { return !bubble->isVisible(); }));
    EXPECT_EQ(bubble->property("progress").toDouble(), 0.0) << "no exit animation";
}

// Every control of this family, in both themes and languages, with the pictures kept for review
// when KIRT_SCREENSHOT_DIR is set.
using testing::Look;
// Joins the view fixture with a parameter, so the gallery test keeps the helpers and the warning
// check and runs once per look.
class KitControlScreenshots : public KitControls, public ::testing::WithParamInterface<Look> {};

TEST_P(KitControlScreenshots, RenderTheGallery)
{
    const Look look = GetParam();
    // The font is loaded before the gallery is, so that text is not first laid out with another
    // one.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    theme->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    AppState *state = AppState::of();
    // This project serves the first menu picture and is deleted halfway through, so that the
    // second chip can show the menu without projects.
    testing::runTask(state->addProject(project(u"p-work"_s, u"Kundenprojekt"_s, u"#2E7D5B"_s)));

    QQuickItem *root = harness.loadFile(QStringLiteral(KIRT_SOURCE_DIR "/testing/views/KitControlsGallery.qml"), QSize(1000, 840));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    // A hint of its own per picture: each hint shows once.
    const QString hint = look.dark ? (look.german ? u"hint_quick_capture_key"_s : u"hint_postpone"_s)
                                   : (look.german ? u"hint_hold"_s : u"hint_capacity"_s);
    state->raiseHint(hint);
    QQuickItem *bubble = item(u"hintBubble"_s);
    EXPECT_TRUE(harness.waitFor([&] { return bubble->property("progress").toDouble() == 1.0; }));
    harness.moveMouse(item(u"effortRow"_s));
    QQuickItem *trailing = item(u"effortRow"_s)->findChild<QQuickItem *>(u"rowTrailing"_s);
    // The trailing part appears because the mouse is over the row; the picture waits until it is
    // fully opaque, so that it does not catch the fade.
    EXPECT_TRUE(harness.waitFor([&] { return trailing->opacity() == 1.0; }));
    harness.settle();
    harness.screenshot(u"kit-controls-"_s + name);

    harness.click(item(u"projectChip"_s));
    QObject *menu = item(u"projectChip"_s)->property("menu").value<QObject *>();
    EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    harness.screenshot(u"kit-project-menu-"_s + name);
    // An open menu would lie over the next picture and could take the next click, so each menu is
    // closed before the test goes on.
    QMetaObject::invokeMethod(menu, "close");
    harness.settle();
    testing::runTask(state->deleteProject(u"p-work"_s));
    harness.click(item(u"noProjectChip"_s));
    QObject *emptyMenu = item(u"noProjectChip"_s)->property("menu").value<QObject *>();
    EXPECT_TRUE(harness.waitFor([&] { return emptyMenu->property("opened").toBool(); }));
    harness.screenshot(u"kit-project-menu-empty-"_s + name);
    QMetaObject::invokeMethod(emptyMenu, "close");
    harness.settle();

    // The spinner is made for the waiting button alone; the drop-down's rows at its first opening.
    const QQuickItem *idleSpinner = ViewHarness::findItem(item(u"idleButton"_s), u"filledSpinner"_s);
    ASSERT_NE(idleSpinner, nullptr);
    EXPECT_FALSE(idleSpinner->isVisible());
    // Being hidden is not enough here: the idle button must not have created the spinner's content
    // at all.
    EXPECT_EQ(idleSpinner->property("item").value<QObject *>(), nullptr);
    const QQuickItem *waitingSpinner = ViewHarness::findItem(item(u"waitingButton"_s), u"filledSpinner"_s);
    ASSERT_NE(waitingSpinner, nullptr);
    EXPECT_TRUE(waitingSpinner->isVisible());
    EXPECT_NE(waitingSpinner->property("item").value<QObject *>(), nullptr);
    QObject *dropdownMenu = harness.findObject(u"dropdownMenu"_s);
    ASSERT_NE(dropdownMenu, nullptr);
    // Has to be read before the first click, because opening the menu is what makes its rows.
    EXPECT_FALSE(dropdownMenu->property("made").toBool());
    harness.click(item(u"dropdown"_s));
    EXPECT_TRUE(harness.waitFor([&] { return dropdownMenu->property("opened").toBool(); }));
    QVariant listed;
    QMetaObject::invokeMethod(dropdownMenu, "menuEntries", Q_RETURN_ARG(QVariant, listed));
    EXPECT_EQ(listed.toList().size(), 4);
    harness.screenshot(u"kit-dropdown-menu-"_s + name);
    QMetaObject::invokeMethod(dropdownMenu, "close");
    harness.settle();

    // The hint, like the theme, belongs to shared state. Without these two steps the next look
    // would start with an old hint in the bubble, and later tests with a dark theme.
    state->dismissHint(hint);
    theme->setDarkMode(false);
}

INSTANTIATE_TEST_SUITE_P(Kit, KitControlScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
