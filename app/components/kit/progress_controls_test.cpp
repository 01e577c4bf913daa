/*
 * Tests the rings, bars, goal date fields, date picker, hatches and QR code of the kit at two
 * levels. Painters and models that need no window are called directly, and their pixels or values
 * are compared with hand-worked numbers. The rest is QML loaded into a window, where the tests set
 * root properties or send clicks and keys and then read the named inner items. The view fixtures
 * build on one another and share a stopped clock, one harness and the process-wide theme and
 * language objects, which are put back after each test. A view must be loaded before its items are
 * looked up, and a view test fails if QML warned, even when its own checks passed.
 */
#include "date_picker_model.h"
#include "goal_date_field_model.h"
#include "hatch_painter.h"
#include "ui_hatch_painter.h"
#include "ui_progress_ring_painter.h"
#include "ui_qr_code_painter.h"

#include "font_manager.h"
#include "globals/modal_focus.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The goal fields' picker spans days around "now", so the clock stands still on a known day.
const QDateTime fixedNow(QDate(2025, 3, 12), QTime(10, 0));

// Types the text key by key into the window's focused item.
void typeKeys(QWindow *window, const QString &text)
{
    // toLatin1() turns a character outside Latin-1 into 0, so this helper suits only plain text
    // such as the digits, dots and slashes typed here.
    for (const QChar c : text)
        QTest::keyClick(window, char(c.toLatin1()));
}

// Each view test fails on any QML warning.
class ProgressView : public ::testing::Test {
protected:
    // German is the starting language for view tests; a test that wants English must switch after
    // this has run.
    void SetUp() override { TextLookup::instance()->setGerman(true); }
    void TearDown() override
    {
        // The harness is a member and outlives TearDown(), so its warnings, including those raised
        // late in the test body, can still be read here.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Theme and language live in process-wide objects, so a dark or English test would
        // otherwise leak its look into the next test in the same run.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // The imports are put in front of the body, so the body holds just one root element. The check
    // is an EXPECT because ASSERT macros need a function that returns void; on failure the caller
    // gets the null pointer back.
    QQuickItem *load(const char *body, QSize size = QSize(480, 320))
    {
        const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Kirt\n") + body;
        QQuickItem *root = harness.load(qml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        return root;
    }
    // A missing name is reported here but does not stop the test, so a caller that uses the result
    // at once relies on the name being in the view.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Inner names such as "fill" or "label" occur once per control, so the search starts at the
    // named control and not at the root of the view.
    QQuickItem *part(const QString &name, const QString &inner) const
    {
        QQuickItem *found = ViewHarness::findItem(item(name), inner);
        EXPECT_NE(found, nullptr) << name.toStdString() << " / " << inner.toStdString();
        return found;
    }
    // Works only for views whose root sets objectName to "root"; the id alone is not visible from
    // C++.
    QVariant rootProperty(const char *name) const { return harness.findObject(u"root"_s)->property(name); }

    // Members are built in the order they are declared, so the clock is already stopped when the
    // harness and any QML come to life, and it is released after them.
    testing::TestClock clock {fixedNow};
    ViewHarness harness;
    ThemeTokens *theme = ThemeTokens::instance();
};

// --- The ring ----------------------------------------------------------------------------

QImage ringImage(const ProgressRingInputs &inputs, int side = 60)
{
    // A new QImage holds undefined pixels, hence the fill. White is also a colour that none of the
    // three pixel checks below accepts, so a spot left unpainted cannot pass for arc, track or
    // tick.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    UiProgressRingPainter::paintRing(painter, QSizeF(side, side), inputs);
    return image;
}

// Red arc, a pale blue track and a black tick, so each is told apart by its pixels.
ProgressRingInputs ringInputs(double progress, std::optional<double> pace = std::nullopt)
{
    return {progress, pace, QColor(Qt::red), QColor(0x99, 0xCC, 0xFF), QColor(Qt::black)};
}

// The limits leave room for blended edges yet keep the colours apart. The track 99CCFF has red
// 153, inside 110 to 190, while white has red 255 and pure red has blue 0, so neither counts as
// track.
bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }
bool isTrack(QRgb p) { return qBlue(p) > 200 && qRed(p) < 190 && qRed(p) > 110; }
bool isDark(QRgb p) { return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90; }

// Checks the painter without a window by sampling single pixels on the ring and at its outer edge.
TEST(ProgressRingPainter, DrawsTrackArcAndPaceTick)
{
    // Side 60: centre (30, 30), radius 28.5; the ring runs through (30, 1.5) at 12 o'clock,
    // (58.5, 30) at 3 o'clock and (30, 58.5) at 6 o'clock.
    const QImage none = ringImage(ringInputs(0));
    EXPECT_TRUE(isTrack(none.pixel(30, 2))) << "progress 0 draws only the track";
    EXPECT_TRUE(isTrack(none.pixel(58, 30)));

    // Despite the variable's name this is half a turn: the arc runs from 12 over 3 to 6 o'clock
    // and leaves 9 o'clock to the track.
    const QImage quarter = ringImage(ringInputs(0.5));
    EXPECT_TRUE(isRed(quarter.pixel(58, 30))) << "clockwise from 12 o'clock";
    // The middle of pixel (40, 3) is (40.5, 3.5), which is 10.5 right of and 26.5 above the
    // centre. That is 28.5 away, so it lies on the ring shortly after 12 o'clock.
    EXPECT_TRUE(isRed(quarter.pixel(40, 3)));
    EXPECT_TRUE(isTrack(quarter.pixel(2, 30))) << "9 o'clock is past the half";

    const QImage full = ringImage(ringInputs(1));
    EXPECT_TRUE(isRed(full.pixel(2, 30)));

    // The tick reaches 3 px outside the ring; 0 and 1 both stand at 12 o'clock.
    for (const double pace : {0.0, 1.0, 1.7}) {
        // A pace of 1.7 is held at 1 and does not wrap round to 0.7. Progress 0.3 carries the red
        // arc just past 3 o'clock, so the pixel there must be red and not dark.
        const QImage ticked = ringImage(ringInputs(0.3, pace));
        EXPECT_TRUE(isDark(ticked.pixel(30, 0))) << pace;
        EXPECT_FALSE(isDark(ticked.pixel(58, 30))) << pace;
    }
    // A quarter of the way round is 3 o'clock, where the tick reaches the rightmost column, 59.
    const QImage quarterTick = ringImage(ringInputs(0, 0.25));
    EXPECT_TRUE(isDark(quarterTick.pixel(59, 30)));
    EXPECT_FALSE(isDark(quarterTick.pixel(30, 0)));
}

// Covers the order in which the colours are chosen: a goal that is reached wins over "behind", and
// "behind" wins over the accent colour.
TEST_F(ProgressView, RingColoursFollowProgressAndBehind)
{
    load(R"(
Item {
    Column {
        UiProgressRing { objectName: "over"; progress: 1.3; behind: true; label: "130 %"; pace: 0.5 }
        UiProgressRing { objectName: "behind"; progress: 0.5; behind: true; label: "50 %"; pace: 0.8 }
        UiProgressRing { objectName: "plain"; progress: 0; label: "0/4" }
    }
}
)");
    // The cast yields null if the named part is not the painter type, which the ASSERT below
    // catches for the first ring before its values are read.
    auto painter = [&](const char *name) { return qobject_cast<UiProgressRingPainter *>(part(QString::fromLatin1(name), u"ringPainter"_s)); };
    auto label = [&](const char *name) { return part(QString::fromLatin1(name), u"ringLabel"_s); };

    ASSERT_NE(painter("over"), nullptr);
    // Progress 1.3 is cut to 1, while the label keeps the text it was given.
    EXPECT_EQ(painter("over")->progress(), 1.0);
    EXPECT_EQ(painter("over")->arcColor(), theme->success());
    // The track is the arc's own colour at a quarter of its opacity, so it changes together with
    // the arc.
    EXPECT_EQ(painter("over")->trackColor(), theme->alpha(theme->success(), 0.25));
    EXPECT_EQ(painter("over")->tickColor(), theme->textMuted());
    EXPECT_EQ(label("over")->property("color").value<QColor>(), theme->textMuted());

    EXPECT_EQ(painter("behind")->arcColor(), theme->warning());
    EXPECT_EQ(label("behind")->property("color").value<QColor>(), theme->warning());
    EXPECT_EQ(painter("behind")->pace().toDouble(), 0.8);

    EXPECT_EQ(painter("plain")->arcColor(), theme->primaryAccent());
    // A ring without a pace reports an invalid QVariant, which keeps "no tick" apart from a pace
    // of 0 that stands at 12 o'clock.
    EXPECT_FALSE(painter("plain")->pace().isValid());
    EXPECT_EQ(painter("plain")->width(), 20);
    EXPECT_EQ(label("plain")->x(), 24) << "4 px after the ring";
}

// Counts paints around each property change. The line colour feeds all three painters, progress
// only the ring, so the counts show which input caused which repaint.
TEST_F(ProgressView, PaintersRepaintOnlyWhenAnInputChanges)
{
    QQuickItem *root = load(R"(
Item {
    id: root
    objectName: "root"
    property real progress: 0.4
    property color line: "#336699"
    UiProgressRingPainter { objectName: "ring"; width: 20; height: 20; progress: root.progress; arcColor: root.line; trackColor: "#dddddd"; tickColor: "#000000" }
    Item { x: 40; width: 100; height: 20; UiHatchFill { objectName: "fill"; lineColor: root.line; backgroundColor: "#eeeeee"; spacing: 4 } }
    Item { x: 160; width: 100; height: 20; UiHatchPattern { objectName: "pattern"; lineColor: root.line } }
}
)");
    auto *ring = harness.find<UiProgressRingPainter>(u"ring"_s);
    auto *fill = harness.find<UiHatchPainter>(u"fill"_s);
    auto *pattern = harness.find<HatchPainter>(u"pattern"_s);
    ASSERT_TRUE(ring && fill && pattern);
    // The first grab makes the window draw, so the counts taken next are a baseline that already
    // includes the first paint.
    harness.grab();
    const int ringPaints = ring->paintCount();
    const int fillPaints = fill->paintCount();
    const int patternPaints = pattern->paintCount();
    ASSERT_GE(ringPaints, 1);

    // The same values again: nothing to paint.
    root->setProperty("progress", 0.4);
    // The same colour as the one in the QML text, built anew, so equality has to be judged by
    // value.
    root->setProperty("line", QColor(u"#336699"_s));
    harness.grab();
    EXPECT_EQ(ring->paintCount(), ringPaints);
    EXPECT_EQ(fill->paintCount(), fillPaints);
    EXPECT_EQ(pattern->paintCount(), patternPaints);

    // One new colour must cost each painter exactly one more paint, not one for every item bound
    // to it.
    root->setProperty("line", QColor(u"#993366"_s));
    harness.grab();
    EXPECT_EQ(ring->paintCount(), ringPaints + 1);
    EXPECT_EQ(fill->paintCount(), fillPaints + 1);
    EXPECT_EQ(pattern->paintCount(), patternPaints + 1);

    // The ring now stands two above its baseline, one for the colour and one for progress, while
    // the fill stays at one.
    root->setProperty("progress", 0.6);
    harness.grab();
    EXPECT_EQ(ring->paintCount(), ringPaints + 2);
    EXPECT_EQ(fill->paintCount(), fillPaints + 1);
}

// --- The bars ----------------------------------------------------------------------------

TEST_F(ProgressView, GoalBarShowsPercentMarkerAndTooltip)
{
    // Four bars cover a pace that is known, one that is missing, one that is missed, and a goal
    // passed while "behind" is still set.
    QQuickItem *root = load(R"(
Item {
    id: root
    objectName: "root"
    property bool german: true
    Column {
        width: 300
        spacing: 10
        UiGoalProgressBar { objectName: "paced"; width: 300; progress: 0.456; elapsed: 0.5; german: root.german }
        UiGoalProgressBar { objectName: "open"; width: 300; progress: 0.456; german: root.german }
        UiGoalProgressBar { objectName: "behind"; width: 300; progress: 0.2; elapsed: 0.7; behind: true; barHeight: 4 }
        UiGoalProgressBar { objectName: "done"; width: 300; progress: 1.2; elapsed: 0.9; behind: true }
    }
}
)");
    // Widths and positions are read below, so the view has to be laid out and drawn first.
    harness.grab();
    EXPECT_EQ(part(u"paced"_s, u"percent"_s)->property("text").toString(), u"46 %"_s);
    QQuickItem *bar = part(u"paced"_s, u"bar"_s);
    QQuickItem *marker = part(u"paced"_s, u"marker"_s);
    EXPECT_TRUE(marker->isVisible());
    // The marker ends at the elapsed share and does not start there: with a bar 200 wide and 0.5
    // elapsed, its right edge is at 100.
    EXPECT_DOUBLE_EQ(marker->x() + marker->width(), bar->width() * 0.5) << "its right edge at the elapsed share";
    // The fill uses the exact share 0.456, while the text rounds 45.6 up to 46.
    EXPECT_DOUBLE_EQ(part(u"paced"_s, u"fill"_s)->width(), bar->width() * 0.456);
    // The model is a plain QObject child and not a visual item, so the item search cannot reach
    // it. It is found by its class name, which includes the namespace, so renaming or moving the
    // class breaks this lookup.
    auto model = [&](const char *name) {
        for (QObject *child : item(QString::fromLatin1(name))->children())
            if (child->metaObject()->className() == QByteArrayLiteral("kirt::GoalProgressBarModel"))
                return child;
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type needs.
        return static_cast<QObject *>(nullptr);
    };
    ASSERT_NE(model("paced"), nullptr);
    EXPECT_EQ(model("paced")->property("tooltip").toString(), u"Fortschritt 46 % · Zeit 50 % verstrichen"_s);
    // Without an elapsed share there is no pace to compare with, so both the marker and the
    // tooltip stay away.
    EXPECT_FALSE(part(u"open"_s, u"marker"_s)->isVisible());
    EXPECT_EQ(model("open")->property("tooltip").toString(), QString());

    EXPECT_EQ(part(u"behind"_s, u"fill"_s)->property("color").value<QColor>(), theme->warning());
    EXPECT_EQ(part(u"behind"_s, u"percent"_s)->property("color").value<QColor>(), theme->warning());
    EXPECT_EQ(part(u"behind"_s, u"bar"_s)->height(), 4);
    // The goal is met at 1.2, so the success colour wins although "behind" is true, and the
    // percentage stops at 100.
    EXPECT_EQ(part(u"done"_s, u"fill"_s)->property("color").value<QColor>(), theme->success());
    EXPECT_EQ(part(u"done"_s, u"percent"_s)->property("text").toString(), u"100 %"_s);
    EXPECT_EQ(part(u"done"_s, u"percent"_s)->property("color").value<QColor>(), QColor(u"#5E696B"_s));

    // Only a property changes and the view is not loaded again, so the texts must follow the
    // language through their bindings.
    root->setProperty("german", false);
    EXPECT_EQ(part(u"paced"_s, u"percent"_s)->property("text").toString(), u"46%"_s);
    EXPECT_EQ(model("paced")->property("tooltip").toString(), u"Progress 46% · 50% of the time elapsed"_s);
}

// Three cases matter here: an empty list, a part and the whole.
TEST_F(ProgressView, SubtaskBarCountsAndTurnsToSuccessOnlyWhenAllAreDone)
{
    load(R"(
Column {
    width: 300
    UiSubtaskProgressBar { objectName: "none"; width: 300; done: 0; total: 0 }
    UiSubtaskProgressBar { objectName: "some"; width: 300; done: 1; total: 4; dark: true }
    UiSubtaskProgressBar { objectName: "all"; width: 300; done: 3; total: 3 }
}
)");
    harness.grab();
    EXPECT_EQ(part(u"none"_s, u"count"_s)->property("text").toString(), u"0/0"_s);
    EXPECT_EQ(part(u"none"_s, u"fill"_s)->width(), 0);
    // With 0 of 0, done equals total, yet the bar must not look finished: its width is 0 and it
    // keeps the accent colour.
    EXPECT_EQ(part(u"none"_s, u"fill"_s)->property("color").value<QColor>(), theme->primaryAccent());
    EXPECT_DOUBLE_EQ(part(u"some"_s, u"fill"_s)->width(), part(u"some"_s, u"track"_s)->width() / 4);
    // The dark colours come from this bar's own "dark" property, as the theme itself is still
    // light in this test.
    EXPECT_EQ(part(u"some"_s, u"track"_s)->property("color").value<QColor>(), QColor(u"#1E2234"_s));
    EXPECT_EQ(part(u"some"_s, u"count"_s)->property("color").value<QColor>(), QColor(u"#93A0A1"_s));
    EXPECT_EQ(part(u"all"_s, u"fill"_s)->width(), part(u"all"_s, u"track"_s)->width());
    EXPECT_EQ(part(u"all"_s, u"fill"_s)->property("color").value<QColor>(), theme->success());
    EXPECT_EQ(part(u"all"_s, u"count"_s)->property("text").toString(), u"3/3"_s);
}

// --- The goal window fields and the picker -------------------------------------------------

constexpr const char *windowFields = R"(
Item {
    id: root
    objectName: "root"
    property var start: undefined
    property var end: undefined
    property var calls: []
    UiGoalWindowFields {
        objectName: "fields"
        x: 20; y: 20; width: 360
        start: root.start
        end: root.end
        german: true
        pickStart: date => root.calls = root.calls.concat(["start " + date.getFullYear() + "-" + (date.getMonth() + 1) + "-" + date.getDate()])
        pickEnd: date => root.calls = root.calls.concat(["end " + date.getFullYear() + "-" + (date.getMonth() + 1) + "-" + date.getDate()])
        clearStart: () => root.calls = root.calls.concat(["clear start"])
        clearEnd: () => root.calls = root.calls.concat(["clear end"])
    }
}
)";

// Drives the two goal fields through the callbacks in windowFields. Those only record what they
// were given and leave root.start and root.end alone, so a field keeps showing the date the test
// set even after a pick or a clear.
class GoalFieldsView : public ProgressView {
protected:
    // Entries read like "start 2025-3-20", without leading zeros. JavaScript counts months from 0,
    // so the view adds 1 before it writes them.
    QStringList calls() const { return rootProperty("calls").toStringList(); }
    QObject *picker(const char *field) const
    {
        return item(QString::fromLatin1(field))->property("picker").value<QObject *>();
    }
    // The grab comes first so that the opened picker is laid out before a part is looked up and
    // clicked. The search goes through the picker's contentItem and not through the field's own
    // children.
    QQuickItem *inPicker(const char *field, const QString &name)
    {
        harness.grab();
        QQuickItem *content = picker(field)->property("contentItem").value<QQuickItem *>();
        QQuickItem *found = ViewHarness::findItem(content, name);
        EXPECT_NE(found, nullptr) << field << " / " << name.toStdString();
        return found;
    }
    DatePickerModel *pickerModel(const char *field) const
    {
        return picker(field)->property("model").value<DatePickerModel *>();
    }
    bool pickerOpen(const char *field) const { return picker(field)->property("opened").toBool(); }
};

TEST_F(GoalFieldsView, EmptyFieldShowsItsLabelTwiceAndNoClearGlyph)
{
    load(windowFields);
    harness.grab();
    EXPECT_EQ(part(u"startField"_s, u"label"_s)->property("text").toString(), u"Start"_s);
    EXPECT_EQ(part(u"startField"_s, u"value"_s)->property("text").toString(), u"Start"_s);
    // The label stands in for the missing value in a paler colour; a set date uses a darker one,
    // as the next test checks.
    EXPECT_EQ(part(u"startField"_s, u"value"_s)->property("color").value<QColor>(), QColor(u"#5E696B"_s));
    EXPECT_FALSE(part(u"startField"_s, u"clear"_s)->isVisible());
    EXPECT_EQ(part(u"endField"_s, u"value"_s)->property("text").toString(), u"Ende"_s);
    // Both fields sit in one row, with a gap of 8 px between them.
    EXPECT_DOUBLE_EQ(item(u"endField"_s)->x(), item(u"startField"_s)->width() + 8);
}

TEST_F(GoalFieldsView, SetDateReadsWithoutLeadingZerosAndClearsOnItsGlyph)
{
    QQuickItem *root = load(windowFields);
    root->setProperty("start", QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    harness.grab();
    EXPECT_EQ(part(u"startField"_s, u"value"_s)->property("text").toString(), u"5.3.2025"_s);
    EXPECT_EQ(part(u"startField"_s, u"value"_s)->property("color").value<QColor>(), QColor(u"#1B2325"_s));
    QQuickItem *clear = part(u"startField"_s, u"clear"_s);
    ASSERT_TRUE(clear->isVisible());
    // The glyph lies within the field, whose box opens the picker on a tap, so a tap that got
    // through would show up as an open picker and a modal depth of 1.
    harness.click(clear);
    EXPECT_EQ(calls(), QStringList {u"clear start"_s});
    EXPECT_FALSE(pickerOpen("startField")) << "the clear glyph keeps its tap";
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
}

// Follows one pick from the click on the box to the callback, then one that is abandoned in the
// other field.
TEST_F(GoalFieldsView, PickerSpansFiveYearsBackAndTenAheadAndHandsOverThePick)
{
    QQuickItem *root = load(windowFields, QSize(640, 640));
    root->setProperty("start", QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    harness.click(part(u"startField"_s, u"box"_s));
    ASSERT_TRUE(pickerOpen("startField"));
    EXPECT_EQ(ModalFocus::instance()->depth(), 1);
    DatePickerModel *model = pickerModel("startField");
    // The span is counted in days, 5 times 365 and 10 times 365, so leap days shift its ends: from
    // 12 March 2025 it runs from 13 March 2020 to 10 March 2035.
    EXPECT_EQ(model->firstDate(), fixedNow.date().addDays(-1825));
    EXPECT_EQ(model->lastDate(), fixedNow.date().addDays(3650));
    EXPECT_EQ(model->selectedDate(), QDate(2025, 3, 5));
    EXPECT_EQ(inPicker("startField", u"help"_s)->property("text").toString(), u"Datum auswählen"_s);

    // The picker opens on the selected date's month, March, so this is 20 March; the primary
    // button then hands it over.
    harness.click(inPicker("startField", u"day20"_s));
    harness.click(inPicker("startField", u"primary"_s));
    EXPECT_EQ(calls(), QStringList {u"start 2025-3-20"_s});
    EXPECT_FALSE(pickerOpen("startField"));

    // Dismissed by Escape: nothing reaches the caller.
    harness.click(part(u"endField"_s, u"box"_s));
    ASSERT_TRUE(pickerOpen("endField"));
    EXPECT_EQ(pickerModel("endField")->selectedDate(), fixedNow.date()) << "no date opens on today";
    // A key is pressed before Escape so that the dismissal is tested after the picker was used,
    // not just opened.
    harness.press(Qt::Key_Right);
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_FALSE(pickerOpen("endField"));
    // The list still holds just the first pick, so the dismissed picker in the end field added
    // nothing.
    EXPECT_EQ(calls(), QStringList {u"start 2025-3-20"_s});
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
}

// A stored date may lie beyond the span the picker offers, so it is moved to the nearer end.
TEST_F(GoalFieldsView, StoredDatesOutsideTheRangeOpenOnTheNearestDay)
{
    QQuickItem *root = load(windowFields, QSize(640, 640));
    root->setProperty("start", QDateTime(QDate(2012, 1, 9), QTime(0, 0)));
    root->setProperty("end", QDateTime(QDate(2040, 6, 1), QTime(0, 0)));
    harness.click(part(u"startField"_s, u"box"_s));
    EXPECT_EQ(pickerModel("startField")->selectedDate(), fixedNow.date().addDays(-1825));
    // Accepting at once hands over the moved day, 13 March 2020, and not the stored 9 January
    // 2012.
    harness.press(Qt::Key_Return);
    EXPECT_EQ(calls(), QStringList {u"start 2020-3-13"_s});
    harness.click(part(u"endField"_s, u"box"_s));
    EXPECT_EQ(pickerModel("endField")->selectedDate(), fixedNow.date().addDays(3650));
    harness.press(Qt::Key_Escape);
    harness.settle();
}

// The calendar and the typed entry share one way out, so a typed day has to arrive at the same
// callback as a clicked one.
TEST_F(GoalFieldsView, KeyboardOpensThePickerAndATypedDayReachesTheCallback)
{
    load(windowFields, QSize(640, 640));
    QQuickItem *box = part(u"startField"_s, u"box"_s);
    // The start box must be the first stop for Tab in this view.
    harness.press(Qt::Key_Tab);
    ASSERT_TRUE(box->hasActiveFocus());
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(pickerOpen("startField"));
    harness.click(inPicker("startField", u"modeSwitch"_s));
    ASSERT_TRUE(pickerModel("startField")->inputMode());
    // No click on the text field comes before this, so switching modes has to move the focus
    // there. Selecting the text first lets the typing replace the date already filled in.
    QTest::keyClick(harness.window(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(harness.window(), u"5.3.2025"_s);
    harness.press(Qt::Key_Return);
    EXPECT_EQ(calls(), QStringList {u"start 2025-3-5"_s});
    EXPECT_FALSE(pickerOpen("startField"));
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
}

// The picker on its own, in either language, over a range of a few weeks.
constexpr const char *pickerScreen = R"(
Item {
    id: root
    objectName: "root"
    property var picked: []
    DatePickerModel { id: model; objectName: "model" }
    UiDatePicker {
        id: picker
        objectName: "picker"
        model: model
        onAccepted: { root.picked = root.picked.concat([model.selectedKey]); picker.shown = false; }
        onDismissed: picker.shown = false
    }
}
)";

// Tests the picker without the goal fields around it. The view collects each accepted selectedKey
// in "picked" and hides the picker itself, whether it was accepted or dismissed.
class TypedDateView : public ProgressView {
protected:
    // The language is set before the view loads and the range before the picker is shown, so it
    // opens with its final texts and days. The range is 1 March to 30 April 2025 with 12 March
    // selected and an empty help text.
    DatePickerModel *open(bool german)
    {
        TextLookup::instance()->setGerman(german);
        load(pickerScreen, QSize(640, 640));
        auto *model = harness.find<DatePickerModel>(u"model"_s);
        model->setRange(QDate(2025, 3, 1), QDate(2025, 4, 30), QDate(2025, 3, 12), QString(), german, QDate(2025, 3, 12));
        harness.findObject(u"picker"_s)->setProperty("shown", true);
        harness.settle();
        return model;
    }
    QQuickItem *inPicker(const QString &name)
    {
        harness.grab();
        QQuickItem *content = harness.findObject(u"picker"_s)->property("contentItem").value<QQuickItem *>();
        QQuickItem *found = ViewHarness::findItem(content, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Clicks into the entry and empties it before typing, so repeated calls in one test do not add
    // to the text left by the last attempt.
    void type(const QString &text)
    {
        QQuickItem *field = inPicker(u"typedDate"_s);
        harness.click(field);
        QTest::keyClick(harness.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(harness.window(), Qt::Key_Backspace);
        typeKeys(harness.window(), text);
        harness.settle();
    }
    // Days arrive as plain numbers built from year, month and day: 5 March 2025 is 20250305.
    QVariantList picked() const { return rootProperty("picked").toList(); }
};

// Walks from the calendar to the entry, through two refusals and on to a day that is taken. A
// refused text leaves the picker open, which is why the next attempt can follow directly.
TEST_F(TypedDateView, GermanTypedDayIsTakenAndBadOnesSayWhy)
{
    DatePickerModel *model = open(true);
    EXPECT_FALSE(inPicker(u"help"_s)->isVisible()) << "no help line without a help text";
    EXPECT_FALSE(inPicker(u"entry"_s)->isVisible());
    QQuickItem *modeSwitch = inPicker(u"modeSwitch"_s);
    EXPECT_EQ(modeSwitch->property("tooltip").toString(), u"Zur Eingabe wechseln"_s);
    harness.click(modeSwitch);
    ASSERT_TRUE(model->inputMode());
    EXPECT_TRUE(inPicker(u"entry"_s)->isVisible());
    EXPECT_FALSE(inPicker(u"monthGrid"_s)->isVisible());
    // The entry starts with the selected day and pads it with zeros, although typing needs none,
    // as 5.3.2025 shows below.
    EXPECT_EQ(inPicker(u"typedDate"_s)->property("text").toString(), u"12.03.2025"_s);
    EXPECT_EQ(inPicker(u"inputLabel"_s)->property("text").toString(), u"Datum eingeben"_s);
    EXPECT_EQ(inPicker(u"typedDate"_s)->property("placeholderText").toString(), u"tt.mm.jjjj"_s);
    EXPECT_EQ(modeSwitch->property("tooltip").toString(), u"Zum Kalender wechseln"_s);

    // The text has the right shape, but February has no 30th, so it counts as a format error.
    type(u"30.2.2025"_s);
    harness.press(Qt::Key_Return);
    EXPECT_EQ(inPicker(u"inputError"_s)->property("text").toString(), u"Ungültiges Format."_s);
    EXPECT_TRUE(inPicker(u"inputError"_s)->isVisible());
    EXPECT_TRUE(picked().isEmpty());
    harness.screenshot(u"date-picker-typed-invalid"_s);

    // This is a real day, but it lies after 30 April, the end of the range, so it gets the other
    // message.
    type(u"5.5.2025"_s);
    harness.press(Qt::Key_Return);
    EXPECT_EQ(inPicker(u"inputError"_s)->property("text").toString(), u"Außerhalb des Zeitraums."_s);
    EXPECT_TRUE(picked().isEmpty());

    type(u"5.3.2025"_s);
    harness.press(Qt::Key_Return);
    EXPECT_EQ(picked(), QVariantList {20250305});
    EXPECT_EQ(model->selectedDate(), QDate(2025, 3, 5));
}

// In English the day still comes first and only the separator changes, so the dots that German
// accepts are refused here.
TEST_F(TypedDateView, EnglishTypesWithSlashesAndOkTakesTheTypedDay)
{
    DatePickerModel *model = open(false);
    harness.click(inPicker(u"modeSwitch"_s));
    EXPECT_EQ(inPicker(u"typedDate"_s)->property("placeholderText").toString(), u"dd/mm/yyyy"_s);
    type(u"5.3.2025"_s);
    harness.click(inPicker(u"primary"_s));
    EXPECT_EQ(inPicker(u"inputError"_s)->property("text").toString(), u"Invalid format."_s);
    type(u"20/4/2025"_s);
    // The button has to read the typed text just as Return does, and not fall back on the day last
    // chosen in the calendar.
    harness.click(inPicker(u"primary"_s));
    EXPECT_EQ(picked(), QVariantList {20250420});
    EXPECT_EQ(model->selectedDate(), QDate(2025, 4, 20));
}

TEST_F(TypedDateView, SwitchingBackKeepsAValidTypedDayAndTheKeysWorkAgain)
{
    DatePickerModel *model = open(true);
    harness.click(inPicker(u"modeSwitch"_s));
    type(u"20.3.2025"_s);
    // Going back to the calendar takes over a valid typed day without accepting it; nothing is
    // handed out until Return at the end.
    harness.click(inPicker(u"modeSwitch"_s));
    EXPECT_FALSE(model->inputMode());
    EXPECT_EQ(model->selectedDate(), QDate(2025, 3, 20));
    // Down moves by one week, from the 20th to the 27th, which also shows that the calendar has
    // the keyboard again.
    harness.press(Qt::Key_Down);
    EXPECT_EQ(model->selectedDate(), QDate(2025, 3, 27));

    // A bad text is dropped on the way back, and its error with it.
    harness.click(inPicker(u"modeSwitch"_s));
    type(u"99.99.2025"_s);
    // Key_Enter is the key on the number pad and has to work like Return.
    harness.press(Qt::Key_Enter);
    EXPECT_FALSE(model->inputError().isEmpty());
    harness.click(inPicker(u"modeSwitch"_s));
    EXPECT_EQ(model->selectedDate(), QDate(2025, 3, 27));
    EXPECT_TRUE(model->inputError().isEmpty());
    harness.press(Qt::Key_Return);
    EXPECT_EQ(picked(), QVariantList {20250327});
}

// Uses the model alone. Each setRange() call replaces what the one before it set, including the
// help text.
TEST(DatePickerRange, InitialDayOutsideTheRangeIsPulledInAndABackwardRangeIsOneDay)
{
    DatePickerModel model;
    model.setRange(QDate(2025, 1, 10), QDate(2025, 2, 10), QDate(2024, 6, 1), u"Help"_s, true, QDate(2025, 1, 12));
    EXPECT_EQ(model.selectedDate(), QDate(2025, 1, 10));
    // Months count from 0 here, so 0 is January.
    EXPECT_EQ(model.shownMonth(), 0);
    model.setRange(QDate(2025, 1, 10), QDate(2025, 2, 10), QDate(2026, 6, 1), QString(), true, QDate(2025, 1, 12));
    EXPECT_EQ(model.selectedDate(), QDate(2025, 2, 10));
    EXPECT_FALSE(model.hasHelp());
    // The end lies before the start, so the range shrinks to its first day, 10 January, and the
    // initial day of 5 January is pulled up to it.
    model.setRange(QDate(2025, 1, 10), QDate(2025, 1, 1), QDate(2025, 1, 5), QString(), true, QDate(2025, 1, 12));
    EXPECT_EQ(model.firstDate(), QDate(2025, 1, 10));
    EXPECT_EQ(model.lastDate(), QDate(2025, 1, 10));
    EXPECT_EQ(model.selectedDate(), QDate(2025, 1, 10));
}

// --- Hatches and the QR code ---------------------------------------------------------------

TEST(HatchLines, StartLeftOfTheAreaAndStepBySpacing)
{
    const QList<double> starts = hatchLineStarts(100, 20, 4);
    // The starts run from minus the height up to, but not including, the width: (100 + 20) / 4 =
    // 30 lines, the last at -20 + 29 * 4 = 96.
    ASSERT_EQ(starts.size(), 30);
    EXPECT_EQ(starts.first(), -20);
    EXPECT_EQ(starts.last(), 96);
    // The next start would be 12, which is the right edge itself and is left out.
    EXPECT_EQ(hatchLineStarts(12, 3, 3), (QList<double> {-3, 0, 3, 6, 9}));
    EXPECT_TRUE(hatchLineStarts(100, 0, 4).isEmpty());
    // A spacing of 0 would never get from the left end to the right one, so it gives no lines at
    // all.
    EXPECT_TRUE(hatchLineStarts(100, 20, 0).isEmpty());
}

TEST(HatchPattern, ClipsToRoundedCornersAndDrawsNothingWithoutArea)
{
    EXPECT_TRUE(HatchPainter::render(QSize(80, 0), Qt::red).isNull());
    const QImage image = HatchPainter::render(QSize(80, 30), Qt::red);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(qAlpha(image.pixel(0, 29)), 0) << "the rounded corner cuts the line that starts there";
    // Counts the well-covered pixels of one row. The bounds are loose because smoothed edges
    // decide how many pixels each of the 80 / 5 = 16 lines covers.
    int painted = 0;
    for (int x = 0; x < 80; ++x)
        painted += qAlpha(image.pixel(x, 15)) > 128;
    // Lines 5 apart cross the middle row 16 times.
    EXPECT_GE(painted, 14);
    EXPECT_LE(painted, 40);
    bool gap = false;
    // Five columns are one full spacing, so a clear pixel must be among them wherever the lines
    // happen to fall.
    for (int x = 10; x < 15; ++x)
        gap = gap || qAlpha(image.pixel(x, 15)) == 0;
    EXPECT_TRUE(gap) << "no background between the lines";
}

// An item without height must not be painted at all, even when the window around it is drawn.
TEST_F(ProgressView, HatchPatternOfZeroHeightPaintsNothing)
{
    load(R"(
Item { Item { width: 100; height: 0; UiHatchPattern { objectName: "pattern"; lineColor: "#336699" } } }
)");
    harness.grab();
    auto *pattern = harness.find<HatchPainter>(u"pattern"_s);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->paintCount(), 0);
}

TEST(QrCodePainter, EmptyOrTooLongTextGivesNoModules)
{
    UiQrCodePainter painter;
    EXPECT_EQ(painter.moduleCount(), 0);
    // The largest QR code holds 2953 bytes, so 3000 letters cannot fit.
    painter.setText(QString(3000, u'x'));
    EXPECT_EQ(painter.moduleCount(), 0);
    painter.setText(u"kirt"_s);
    // The smallest QR code has 21 modules a side. Setting it after the failed text also shows that
    // the painter recovers from one.
    EXPECT_EQ(painter.moduleCount(), 21);
}

TEST(QrCodePainter, CellsFillTheSquareAndOverlapByHalfAPixel)
{
    const QrModules modules = qrModules(u"kirt"_s);
    ASSERT_EQ(modules.size(), 21);
    // The image is 6 px larger than the 164 px square, so anything drawn past its edge can be
    // seen.
    QImage image(170, 170, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    UiQrCodePainter::paintModules(painter, 164, modules);
    painter.end();
    // A cell is about 7.81 px wide, so module edges fall between pixels and neighbours must
    // overlap to leave no seams.
    const double cell = 164.0 / 21;
    // The finder pattern: a dark ring of 7 modules, a light ring inside it, a dark core.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    // The factors aim at the middle of a module: 1.5 cells is pixel 11, in the light ring; 3.5 is
    // pixel 27, in the core; 7.5 is pixel 58, in the light column beside the finder.
    EXPECT_EQ(image.pixel(int(1.5 * cell), int(1.5 * cell)), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(int(3.5 * cell), int(3.5 * cell)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(int(7.5 * cell), int(0.5 * cell)), qRgb(255, 255, 255)) << "the separator";
    // Only pure black and white: no anti-aliased edge.
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 170; ++x)
            ASSERT_TRUE(image.pixel(x, y) == qRgb(0, 0, 0) || image.pixel(x, y) == qRgb(255, 255, 255)) << x << "," << y;
    // The top-right finder's last column reaches half a pixel past the square.
    EXPECT_EQ(image.pixel(163, 0), qRgb(0, 0, 0));
    // The overlap must stay small: a few pixels past the square the white background is untouched.
    EXPECT_EQ(image.pixel(166, 0), qRgb(255, 255, 255));
}

TEST_F(ProgressView, QrCardIsWhiteWithItsQuietZone)
{
    load(R"(
Item { UiQrCode { objectName: "card"; x: 10; y: 10; text: "otpauth://totp/Kirt:ada%40example.org?secret=JBFHX9CSUMMI2IFV&issuer=Kirt" } UiQrCode { objectName: "blank"; x: 210; y: 10; text: "" } }
)");
    const QImage shot = harness.grab();
    const qreal dpr = shot.devicePixelRatio();
    // The checks use view coordinates, but the grabbed image has more pixels on a scaled display,
    // so each position is multiplied by the device pixel ratio.
    auto at = [&](int x, int y) { return shot.pixel(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(item(u"card"_s)->width(), 180);
    EXPECT_EQ(at(10 + 4, 10 + 90), qRgb(255, 255, 255)) << "quiet zone";
    // The card starts at 10, so 4 px in is still the white margin and 9 px in is already the dark
    // corner of the first finder.
    EXPECT_EQ(at(10 + 9, 10 + 9), qRgb(0, 0, 0)) << "the first module";
    // The blank card covers 210 to 390. A sample every 7 px, starting 2 px inside, checks that
    // empty text leaves the card white and without modules.
    for (int x = 212; x < 388; x += 7)
        for (int y = 12; y < 188; y += 7)
            ASSERT_EQ(at(x, y), qRgb(255, 255, 255));
}

// --- Pictures for review ------------------------------------------------------------------

using testing::Look;

// Adds the look as a test parameter to the view fixture, so the warning check and the reset of
// theme and language apply to each picture run too.
class ProgressScreenshots : public ProgressView, public ::testing::WithParamInterface<Look> {};

TEST_P(ProgressScreenshots, RenderEveryControl)
{
    const Look look = GetParam();
    // The font is waited for before the view loads, so that the pictures do not depend on when it
    // arrives.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    theme->setDarkMode(look.dark);
    // SetUp() has already chosen German, so the look's own language has to be set here, before the
    // gallery is loaded.
    TextLookup::instance()->setGerman(look.german);
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    // The gallery is read from the source tree through a path fixed at build time, so the test
    // needs that tree at run time.
    QQuickItem *root = harness.loadFile(QStringLiteral(KIRT_SOURCE_DIR "/testing/views/ProgressGallery.qml"), QSize(900, 640));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    EXPECT_FALSE(harness.grab().isNull());
    harness.screenshot(u"progress-kit-" + name);

    // The field is searched for inside "setFields", as "startField" is a name every pair of goal
    // fields carries.
    QQuickItem *field = ViewHarness::findItem(item(u"setFields"_s), u"startField"_s);
    ASSERT_NE(field, nullptr);
    QObject *pickerDialog = field->property("picker").value<QObject *>();
    harness.click(ViewHarness::findItem(field, u"box"_s));
    ASSERT_TRUE(pickerDialog->property("opened").toBool());
    harness.screenshot(u"date-picker-calendar-" + name);
    QQuickItem *content = pickerDialog->property("contentItem").value<QQuickItem *>();
    harness.click(ViewHarness::findItem(content, u"modeSwitch"_s));
    harness.click(ViewHarness::findItem(content, u"typedDate"_s));
    QTest::keyClick(harness.window(), Qt::Key_A, Qt::ControlModifier);
    // The year lies far before the five-year span, and English entry refuses the dots anyway, so
    // Return leaves the picker open with an error for the picture.
    typeKeys(harness.window(), u"1.1.1999"_s);
    harness.press(Qt::Key_Return);
    harness.screenshot(u"date-picker-typed-" + name);
    // The refused text keeps the picker open, so it is closed here to bring the modal depth back
    // to 0 for the check below.
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
}

// Makes one test for each look, with lookName supplying the ending of its name.
INSTANTIATE_TEST_SUITE_P(Kit, ProgressScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
