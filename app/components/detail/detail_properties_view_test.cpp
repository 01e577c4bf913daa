/*
 * Drives the property rows and the goal card as a user does: QML is loaded into a window, items
 * are found by their object names and clicked or typed into, and the outcome is read from the
 * application state. That state is shared by the whole process, so the tests put their own nodes
 * in and TearDown takes them out again. A scripted asker answers date pickers and questions at
 * once, and a test clock fixes the current time so that ranges and overdue dates are exact. The
 * last fixture renders the same rows and goals as pictures in each look.
 */
#include "detail_properties_model.h"
#include "detail_goal_tracker_model.h"
#include "detail_property_rules.h"
#include "detail_sidebar_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_asker.h"
#include "font_manager.h"
#include "functions/date_utils.h"
#include "functions/schedule_labels.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The user's answers to the date pickers and questions the rows open.
class ScriptedAsker : public CompletionAsker {
public:
    // The answer to every pick until a test changes it; empty stands for a cancelled picker.
    std::optional<QDate> pickedDate;
    std::optional<bool> answer;
    // The ranges asked for, oldest first, so a test can check the bounds and the day a picker
    // opened on.
    QList<WorkOnPickRange> ranges;
    int questions = 0;

    // Returns without waiting for anything, so the code that asks runs straight on. The count
    // tells a test whether there was a question at all.
    QCoro::Task<std::optional<bool>> ask(YesNoQuestion) override
    {
        ++questions;
        co_return answer;
    }
    // These tests do not script partial completion or postponing, so both answer as cancelled.
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange range) override
    {
        ranges.append(range);
        co_return pickedDate;
    }
};

// The panel keeps to the right edge and leaves room beside it for the pointer to rest. Tests
// switch to another node by setting `shownId`.
constexpr const char *panelQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property string shownId: "t1"
    DetailSidebar {
        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: implicitWidth
        nodeId: root.shownId
    }
}
)";

// The detail panel over the process's application state, holding the nodes the test puts there.
class DetailPropertiesView : public ::testing::Test {
protected:
    // The panel makes its models in QML, out of the test's reach, so the asker is set as the
    // current one, where models without their own find it.
    DetailPropertiesView() { CompletionAsker::setCurrent(&asker); }
    ~DetailPropertiesView() override { CompletionAsker::clearCurrent(&asker); }

    void TearDown() override
    {
        // A QML warning, such as a failing binding, fails the test even when its other checks
        // hold.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Pending writes are cancelled before the nodes go, so none of them carries over into the
        // next test.
        AppState::of()->_cancelNodeWrites();
        AppState::of()->_nodes({});
        AppState::of()->calendarState().seriesRules.clear();
        AppState::of()->calendarState().m365Events.clear();
    }

    QQuickItem *load(QSize size = QSize(1000, 1100))
    {
        QQuickItem *root = harness.load(panelQml, size);
        // EXPECT and not ASSERT, because googletest's ASSERT macros work just in functions that
        // return void. The harness's warnings say why the QML did not load.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Replacing the list and telling the models are two calls. With both, a test can also change a
    // node while it is on screen.
    void setNodes(const QList<Node> &nodes)
    {
        AppState::of()->_nodes(nodes);
        AppState::of()->_notify();
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // An item that does not exist counts as not shown, while item() fails the test for it.
    // isVisible() also covers hidden ancestors, but not clipping; reachable() looks at that.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // Clicks where the user sees the item. An editor unfolds over a few frames inside a
    // clipping holder, and a press on a part still clipped away reaches nothing; rows below a
    // folding editor move while it folds. So the click waits until no clipping ancestor cuts
    // the item's centre off and the item stays put from one frame to the next.
    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        // Copied now, since the item may be gone when a message needs its name.
        const std::string name = target->objectName().toStdString();
        // Waiting runs the event loop, in which QML can destroy the item; the pointer then turns
        // null.
        const QPointer<QQuickItem> guarded(target);
        // The order matters: reachable() makes sure that there is a window, which
        // stillOverAFrame() uses without asking.
        EXPECT_TRUE(harness.waitFor([&] { return guarded && reachable(guarded) && stillOverAFrame(guarded); })) << name;
        ASSERT_FALSE(guarded.isNull()) << name << " went away before the click";
        harness.click(guarded);
    }
    // In scene coordinates, so that places stay comparable when a parent moves and not the item
    // itself.
    static QPointF centreOf(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    }
    static bool reachable(QQuickItem *target)
    {
        if (!target->isVisible() || !target->window())
            return false;
        const QPointF centre = centreOf(target);
        // Each clipping ancestor is asked in its own coordinates. With the centre at y 50 in a
        // holder unfolded to a height of 30, the click would miss. Ancestors that don't clip hide
        // nothing and are passed over.
        for (QQuickItem *above = target->parentItem(); above; above = above->parentItem()) {
            if (above->clip() && !above->contains(above->mapFromScene(centre)))
                return false;
        }
        // Finally the window itself is the limit, for an item that lies beyond its edge.
        return QRectF(QPointF(0, 0), QSizeF(target->window()->size())).contains(centre);
    }
    // Animations move items once per frame: an item that kept its place while one frame was
    // drawn is not being moved.
    static bool stillOverAFrame(const QPointer<QQuickItem> &target)
    {
        const QPointF before = centreOf(target);
        // The frame is swapped on the render thread, so the call comes through the event queue
        // and may still arrive after the disconnect: it must not point into this frame's stack.
        const auto drawn = std::make_shared<bool>(false);
        const QMetaObject::Connection connection =
            QObject::connect(target->window(), &QQuickWindow::frameSwapped, target, [drawn] { *drawn = true; });
        // A still scene draws no frames on its own, so one is requested; otherwise the wait would
        // run out.
        target->window()->update();
        // Also ends when the item goes away, as its window may then draw nothing that matters
        // here.
        ViewHarness::waitFor([&] { return *drawn || !target; });
        QObject::disconnect(connection);
        // Without a drawn frame an unchanged place proves nothing, so the answer is no. The item
        // is checked before its centre is read again.
        return *drawn && target && centreOf(target) == before;
    }
    // Whether the row's editor has unfolded to its whole height (the holder keeps 8 pixels
    // below the editor).
    bool unfolded(const QString &row) const
    {
        QQuickItem *holder = ViewHarness::findItem(item(row), u"editorHolder"_s);
        // An editor 120 pixels high needs a holder of at least 128. The check for more than 0
        // keeps a holder without any content from counting as unfolded.
        const qreal editor = holder->property("childrenRect").toRectF().height();
        return editor > 0 && holder->height() >= editor + 8;
    }
    // Waits for the very end of the folding, at a height of 0, and not just for its start.
    bool folded(const QString &row) const
    {
        return ViewHarness::findItem(item(row), u"editorHolder"_s)->height() == 0;
    }
    QString textOf(const QString &name) const { return item(name)->property("text").toString(); }
    // The value items of all rows share one object name, so the search starts at the row.
    QString rowValue(const QString &row) const
    {
        return ViewHarness::findItem(item(row), u"rowValue"_s)->property("text").toString();
    }
    DetailSidebarModel *panel() const { return harness.find<DetailSidebarModel>(u"detailModel"_s); }
    // The id must be one the test has put in, since the result is dereferenced as it is. Tests
    // call this anew for each check, because an edit can replace the node.
    const Node &stored(const QString &id) const { return *AppState::of()->findNodeById(id); }
    // Sends key events that carry just their text and no key code, which is enough for a text
    // field. They go to the window, which passes them to the item with the focus, so the field
    // must have it first.
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        harness.settle();
    }
    // Looks up the expected text in the language that is set, so the checks hold in German and
    // English.
    QString tr(const QString &key, const TextParams &params = {}) const
    {
        return AppTranslations::t(key, TextLookup::instance()->isGerman(), params);
    }
    // Local midnight, the form in which a picked day is stored.
    QDateTime day(qint64 fromToday) const { return localMidnight(clock.now().date().addDays(fromToday)); }

    testing::TestClock clock {QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    ScriptedAsker asker;
    ViewHarness harness;
    // Its initialiser reads the clock, so it must be declared after it.
    Node task = testing::openTask(u"t1"_s, clock.now().addDays(-2));
};

TEST_F(DetailPropertiesView, ClearingTheWorkOnDateAlsoLetsTheHardStartGo)
{
    task.dueDate = day(3);
    task.hardStart = true;
    setNodes({task});
    load();
    // With a hard start the row wraps the relative date in the "fixed start" text, so the expected
    // value is built the same way.
    EXPECT_EQ(rowValue(u"workOnRow"_s),
        tr(u"detail_prop_fixed_start"_s, {{u"date"_s, formatRelativeDateLabel(day(3), TextLookup::instance()->isGerman(), clock.now())}}));
    click(item(u"workOnRow"_s));
    EXPECT_EQ(panel()->openEditor(), u"work"_s);
    // The editor unfolds over several frames, so its parts have to be waited for.
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"workOnClear"_s); }));
    EXPECT_EQ(textOf(u"workOnChipText"_s), propertyDateText(day(3)));

    // A new date from the chip keeps the hard start.
    asker.pickedDate = clock.now().date().addDays(5);
    click(item(u"workOnChipText"_s));
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"t1"_s).dueDate == day(5); }));
    EXPECT_TRUE(stored(u"t1"_s).hardStart);

    click(item(u"workOnClear"_s));
    // One click takes both out, since a hard start has nothing to hold on to without a date.
    EXPECT_FALSE(stored(u"t1"_s).dueDate.has_value());
    EXPECT_FALSE(stored(u"t1"_s).hardStart);
    // workOnValue is empty again, and the row falls back to its "add" text.
    EXPECT_EQ(rowValue(u"workOnRow"_s), tr(u"detail_prop_add"_s));
}

TEST_F(DetailPropertiesView, TappingTheWorkOnRowWithoutADatePicksOneAndOpensTheEditor)
{
    task.deadline = day(10);
    setNodes({task});
    load();
    // The first tap is cancelled and the second one picks, to show that the editor opens on a
    // stored date and not on the tap.
    asker.pickedDate = std::nullopt;
    click(item(u"workOnRow"_s));
    harness.settle();
    EXPECT_EQ(panel()->openEditor(), QString()) << "a cancelled picker opens nothing";
    ASSERT_EQ(asker.ranges.size(), 1);
    EXPECT_EQ(asker.ranges.first().last, day(10).date()) << "the deadline bounds the work-on picker";

    asker.pickedDate = clock.now().date().addDays(2);
    click(item(u"workOnRow"_s));
    // The open editor is the effect of `workOnDatePicked`, which follows the edit, so the date
    // checked next is already stored.
    EXPECT_TRUE(harness.waitFor([&] { return panel()->openEditor() == u"work"_s; }));
    EXPECT_EQ(stored(u"t1"_s).dueDate, day(2));
    EXPECT_TRUE(harness.waitFor([&] { return shown(u"hardStartSwitch"_s); }));
    click(item(u"hardStartSwitch"_s));
    EXPECT_TRUE(stored(u"t1"_s).hardStart);
}

// The work-on editor alone with a model of its own, because the sidebar's QML gives no way to
// `postponeOffered`. The alias lets the test switch it on the root item.
constexpr const char *editorQml = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    property alias offered: properties.postponeOffered
    DetailPropertiesModel { id: properties; objectName: "properties"; nodeId: "t1" }
    DetailWorkOnDateEditor { x: 10; y: 10; width: 400; model: properties }
}
)";

TEST_F(DetailPropertiesView, TheHostDecidesOnThePostponeButtonAndTheCountShowsWithoutADate)
{
    // A count without a date: the line about postponing depends on the count alone, while the
    // button needs a date.
    task.deferCount = 3;
    setNodes({task});
    QQuickItem *root = harness.load(editorQml, QSize(440, 160));
    ASSERT_NE(root, nullptr);
    harness.settle();
    EXPECT_EQ(textOf(u"workOnChipText"_s), tr(u"create_node_set"_s));
    EXPECT_TRUE(shown(u"deferredLine"_s));
    EXPECT_EQ(textOf(u"deferredText"_s), tr(u"deferred_count"_s, {{u"count"_s, 3}}));
    EXPECT_FALSE(shown(u"workOnClear"_s));
    EXPECT_FALSE(shown(u"hardStart"_s));
    EXPECT_FALSE(shown(u"postponeButton"_s));

    task.dueDate = day(1);
    // Puts the changed node in under the open editor, so the button has to appear through the
    // change signal and not through a new load.
    setNodes({task});
    harness.settle();
    EXPECT_TRUE(shown(u"postponeButton"_s));
    // The date stays, so just the offer decides now; the hard start does not depend on it and
    // remains.
    root->setProperty("offered", false);
    harness.settle();
    EXPECT_FALSE(shown(u"postponeButton"_s)) << "a host with postpone off never shows it";
    EXPECT_TRUE(shown(u"hardStart"_s));
}

TEST_F(DetailPropertiesView, ReminderPillsStoreTheirChoice)
{
    task.deadline = day(4);
    // A value that no pill offers is neither dropped nor rounded: the row still names it.
    task.reminderDays = 3;
    setNodes({task});
    load();
    ASSERT_TRUE(shown(u"reminderRow"_s));
    EXPECT_EQ(rowValue(u"reminderRow"_s), reminderLabel(3, TextLookup::instance()->isGerman()));
    click(item(u"reminderRow"_s));
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"reminderPill0"_s); }));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(item(u"reminderPill"_s + QString::number(i))->property("selected").toBool()) << "3 matches no pill";

    // Pill 1 stores 0, a reminder on the day, and pill 0 stores nothing. The checks on both sides
    // keep the two from being mixed up.
    click(item(u"reminderPill1"_s));
    EXPECT_EQ(stored(u"t1"_s).reminderDays, 0);
    EXPECT_TRUE(item(u"reminderPill1"_s)->property("selected").toBool());
    EXPECT_FALSE(item(u"reminderPill0"_s)->property("selected").toBool());
    click(item(u"reminderPill0"_s));
    EXPECT_FALSE(stored(u"t1"_s).reminderDays.has_value());
    EXPECT_TRUE(item(u"reminderPill0"_s)->property("selected").toBool());

    // Chosen by keyboard, the pill stays the same item and keeps the focus for the next key.
    QPointer<QQuickItem> oneDay = item(u"reminderPill2"_s);
    oneDay->forceActiveFocus(Qt::TabFocusReason);
    harness.press(Qt::Key_Space);
    EXPECT_EQ(stored(u"t1"_s).reminderDays, 1);
    ASSERT_FALSE(oneDay.isNull());
    EXPECT_TRUE(oneDay->hasActiveFocus());
    EXPECT_TRUE(oneDay->property("selected").toBool());

    EXPECT_FALSE(shown(u"reminderHint"_s));
    // With reminder mails off the hint appears, but the pills go on working.
    AppState::of()->setEmailTaskReminders(false);
    harness.settle();
    EXPECT_TRUE(harness.waitFor([&] { return shown(u"reminderHint"_s); }));
    click(item(u"reminderPill4"_s));
    EXPECT_EQ(stored(u"t1"_s).reminderDays, 7) << "the choice is stored while reminder mails are off";
    // TearDown does not reset this setting of the shared state, so the test puts it back itself.
    AppState::of()->setEmailTaskReminders(true);
}

TEST_F(DetailPropertiesView, TheDeadlineIsPickedClearedAndShownOverdue)
{
    setNodes({task});
    load();
    EXPECT_FALSE(shown(u"reminderRow"_s));
    // The range reaches into the past, so a deadline two days ago can be picked and is overdue at
    // once.
    asker.pickedDate = clock.now().date().addDays(-2);
    click(item(u"deadlineRow"_s));
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"t1"_s).deadline == day(-2); }));
    // Checked with ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(asker.ranges.size(), 1);
    EXPECT_EQ(asker.ranges.first().first, clock.now().date().addDays(-365));
    EXPECT_EQ(asker.ranges.first().last, clock.now().date().addDays(730));
    EXPECT_EQ(asker.ranges.first().start, clock.now().date()) << "without a deadline the picker opens on today";
    harness.settle();
    QQuickItem *value = ViewHarness::findItem(item(u"deadlineRow"_s), u"rowValue"_s);
    // deadlineColor turns to the danger colour once the deadline has passed.
    EXPECT_EQ(value->property("color").value<QColor>(), ThemeTokens::instance()->danger());
    EXPECT_TRUE(shown(u"reminderRow"_s));

    harness.moveMouse(item(u"deadlineRow"_s));
    click(ViewHarness::findItem(item(u"deadlineRow"_s), u"rowClear"_s));
    EXPECT_FALSE(stored(u"t1"_s).deadline.has_value());
    harness.settle();
    EXPECT_FALSE(shown(u"reminderRow"_s)) << "clearing the deadline hides the reminder row";
}

TEST_F(DetailPropertiesView, TheEffortMenuSetsPresetsCustomMinutesAndNone)
{
    setNodes({task});
    load();
    QQuickItem *row = item(u"effortRow"_s);
    // The menu is reached through the row's property, as a popup is no child item of the row.
    QObject *menu = row->property("menu").value<QObject *>();
    click(row);
    // A Qt Quick popup is `opened` just after its enter transition has ended, so the entries have
    // come to rest before the click.
    ASSERT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    EXPECT_FALSE(shown(u"effortNone"_s)) << "no effort yet: nothing to remove";
    EXPECT_FALSE(shown(u"effortExplanation"_s));
    click(item(u"effortPreset60"_s));
    EXPECT_EQ(stored(u"t1"_s).estimateMin, 60);
    // It stays `visible` until its exit transition is over. Waiting for that keeps the next click
    // on the row from meeting a menu that is still closing.
    EXPECT_TRUE(harness.waitFor([&] { return !menu->property("visible").toBool(); }));

    click(row);
    ASSERT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    QQuickItem *field = item(u"effortCustomField"_s);
    EXPECT_EQ(field->property("text").toString(), QString()) << "a preset effort leaves the field empty";
    field->forceActiveFocus();
    // customEffort gives 0 for this text, so nothing is stored and the menu stays open for another
    // try.
    typeText(u"abc"_s);
    harness.press(Qt::Key_Return);
    EXPECT_EQ(stored(u"t1"_s).estimateMin, 60) << "text that is no number changes nothing";
    EXPECT_TRUE(menu->property("opened").toBool());
    field->setProperty("text", QString());
    // The blanks around the number are dropped, and 75 is a value that no preset has.
    typeText(u" 75 "_s);
    harness.press(Qt::Key_Return);
    EXPECT_EQ(stored(u"t1"_s).estimateMin, 75);

    click(row);
    ASSERT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    // Unlike the preset 60 before, 75 has no entry to be checked, so the field shows it.
    EXPECT_EQ(item(u"effortCustomField"_s)->property("text").toString(), u"75"_s);
    click(item(u"effortNone"_s));
    EXPECT_FALSE(stored(u"t1"_s).estimateMin.has_value());
}

TEST_F(DetailPropertiesView, AnEffortOnASubtaskAsksAboutTheParentFirst)
{
    Node parent = testing::openTask(u"p"_s, clock.now().addDays(-5));
    // The parent has an effort of its own; this is what the question is about.
    parent.estimateMin = 120;
    task.parentId = u"p"_s;
    setNodes({parent, task});
    load();
    asker.answer = true;
    QQuickItem *row = item(u"effortRow"_s);
    click(row);
    QObject *menu = row->property("menu").value<QObject *>();
    ASSERT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    click(item(u"effortPreset30"_s));
    // applyEffortNow waits for the answer before it stores the 30, so the parent is settled by the
    // time this holds.
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"t1"_s).estimateMin == 30; }));
    EXPECT_EQ(asker.questions, 1);
    EXPECT_FALSE(stored(u"p"_s).estimateMin.has_value()) << "the parent's own effort was removed on yes";
}

TEST_F(DetailPropertiesView, TheRepeatEditorSetsFrequencyIntervalAnchorAndEnd)
{
    Node parent = testing::openTask(u"p"_s, clock.now().addDays(-5));
    // Just the parent repeats. The subtask gets the notice, while its own row still offers to add
    // a repeat.
    parent.recurrenceFreq = u"weekly"_s;
    task.parentId = u"p"_s;
    setNodes({parent, task});
    load();
    EXPECT_EQ(rowValue(u"repeatRow"_s), tr(u"detail_prop_add"_s));
    click(item(u"repeatRow"_s));
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"frequencyPill_none"_s); }));
    EXPECT_TRUE(shown(u"parentRepeatsNotice"_s)) << "a subtask of a repeating task is told so";
    EXPECT_FALSE(shown(u"recurrenceDetails"_s));
    EXPECT_TRUE(item(u"frequencyPill_none"_s)->property("selected").toBool());

    click(item(u"frequencyPill_weekly"_s));
    EXPECT_EQ(stored(u"t1"_s).recurrenceFreq, u"weekly"_s);
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"intervalPlus"_s); }));
    // afterCompletion() is false for anything but "completion", so the fixed pill starts out
    // selected.
    EXPECT_TRUE(item(u"anchorFixed"_s)->property("selected").toBool());
    click(item(u"intervalPlus"_s));
    click(item(u"intervalPlus"_s));
    // Two clicks on plus take the interval from 1 over 2 to 3.
    EXPECT_EQ(stored(u"t1"_s).recurrenceInterval, 3);
    EXPECT_EQ(textOf(u"intervalText"_s), u"3"_s);
    EXPECT_EQ(rowValue(u"repeatRow"_s), recurrenceLabel(stored(u"t1"_s), TextLookup::instance()->isGerman()));
    click(item(u"anchorCompletion"_s));
    EXPECT_EQ(stored(u"t1"_s).recurrenceAnchor, u"completion"_s);

    asker.pickedDate = clock.now().date().addDays(40);
    click(item(u"untilBox"_s));
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"t1"_s).recurrenceUntil == day(40); }));
    // Picks are collected in order, so last() is the one just made.
    EXPECT_EQ(asker.ranges.last().start, clock.now().date().addDays(365)) << "without an end the picker opens a year ahead";
    harness.settle();
    EXPECT_EQ(textOf(u"untilText"_s), propertyDateText(day(40)));
    click(item(u"untilClear"_s));
    EXPECT_FALSE(stored(u"t1"_s).recurrenceUntil.has_value());

    // Back to one-off: the interval of 3 and the anchor stay on the node, ready for the next
    // frequency, but no longer make it repeat.
    click(item(u"frequencyPill_none"_s));
    EXPECT_FALSE(stored(u"t1"_s).isRecurring());
    EXPECT_EQ(stored(u"t1"_s).recurrenceInterval, 3);
    EXPECT_EQ(stored(u"t1"_s).recurrenceAnchor, u"completion"_s);
}

TEST_F(DetailPropertiesView, ATaskMadeByASeriesRuleNamesItsRule)
{
    CalendarSeriesRule rule;
    rule.id = u"rule-1"_s;
    // Two blanks, to check that such a label is named "untitled" and not shown as an empty gap.
    rule.seriesLabel = u"  "_s;
    AppState::of()->calendarState().seriesRules = {rule};
    CalendarEventItem event;
    event.id = u"e1"_s;
    // The event ties the two together: it names the task and the rule that made it. Without such
    // an event a task has no series hint, as `t2` shows below.
    event.taskId = u"t1"_s;
    event.autoRuleId = u"rule-1"_s;
    AppState::of()->calendarState().m365Events = {event};
    Node other = testing::openTask(u"t2"_s, clock.now());
    setNodes({task, other});
    QQuickItem *root = load();
    ASSERT_TRUE(shown(u"seriesHint"_s));
    EXPECT_EQ(textOf(u"seriesHintText"_s),
        tr(u"calendar_series_rule_task_hint"_s, {{u"series"_s, tr(u"settings_series_rules_untitled"_s)}}));
    root->setProperty("shownId", u"t2"_s);
    harness.settle();
    EXPECT_FALSE(shown(u"seriesHint"_s));
}

// The goal card keeps what is typed into its fields while the same goal stays shown.
TEST_F(DetailPropertiesView, GoalFieldsAreFilledOnlyForAnotherGoal)
{
    Node goal = testing::openTask(u"g1"_s, clock.now().addDays(-10));
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.goalMode = u"metric"_s;
    goal.goalCurrent = 2.5;
    goal.goalTarget = 10;
    goal.goalUnit = u"kg"_s;
    // Differs from the first goal in id, value and unit, so a field that was not filled again
    // would show.
    Node other = goal;
    other.id = u"g2"_s;
    other.goalCurrent = 7;
    other.goalUnit = u"km"_s;
    setNodes({goal, other});
    // German writes 2.5 as "2,5", and the expected texts below depend on it.
    TextLookup::instance()->setGerman(true);
    QQuickItem *root = load();
    root->setProperty("shownId", u"g1"_s);
    harness.settle();
    auto *tracker = harness.find<DetailGoalTrackerModel>(u"goalTracker"_s);
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->currentText(), u"2,5"_s);
    click(item(u"goalValueRow"_s));
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"goalCurrentField"_s); }));

    // The named item wraps the text input; focus, cursor and text belong to the inner one.
    QQuickItem *current = item(u"goalCurrentField"_s)->property("input").value<QQuickItem *>();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->property("text").toString(), u"2,5"_s);
    current->forceActiveFocus();
    // Puts the cursor behind the text, so the letter makes "2,5x" and Backspace restores "2,5".
    harness.press(Qt::Key_End);
    typeText(u"x"_s);
    EXPECT_FALSE(stored(u"g1"_s).goalCurrent.has_value()) << "a letter unsets the value at once";
    harness.press(Qt::Key_Backspace);
    harness.settle();
    EXPECT_EQ(stored(u"g1"_s).goalCurrent, 2.5);

    // Another device changes the value: the row shows it, the field keeps what was typed.
    Node elsewhere = stored(u"g1"_s);
    elsewhere.goalCurrent = 9;
    // Goes straight into the state and past the tracker, so the tracker meets a value that it did
    // not write itself.
    AppState::of()->updateNode(elsewhere);
    harness.settle();
    EXPECT_EQ(current->property("text").toString(), u"2,5"_s);
    EXPECT_EQ(tracker->currentText(), u"2,5"_s);
    EXPECT_TRUE(rowValue(u"goalValueRow"_s).startsWith(u"9 / 10"_s));

    root->setProperty("shownId", u"g2"_s);
    harness.settle();
    // Looked up again, since the card's items need not outlive the change to another goal.
    tracker = harness.find<DetailGoalTrackerModel>(u"goalTracker"_s);
    EXPECT_EQ(tracker->currentText(), u"7"_s);
    EXPECT_EQ(tracker->unitText(), u"km"_s);
}

TEST_F(DetailPropertiesView, TheManualSliderStoresWholePercentages)
{
    Node goal = testing::openTask(u"g1"_s, clock.now().addDays(-10));
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.goalMode = u"manual"_s;
    goal.goalCurrent = 40;
    setNodes({goal});
    QQuickItem *root = load();
    root->setProperty("shownId", u"g1"_s);
    harness.settle();
    EXPECT_EQ(rowValue(u"goalValueRow"_s), tr(u"goal_percent"_s, {{u"count"_s, 40}}));
    auto *tracker = harness.find<DetailGoalTrackerModel>(u"goalTracker"_s);
    // Called on the model directly, because a pointer on the slider could not give a value like
    // 62.4. It is rounded to 62.
    tracker->moveSlider(62.4);
    EXPECT_EQ(stored(u"g1"_s).goalCurrent, 62.0);
    click(item(u"goalModeRow"_s));
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"goalModeSwitch"_s); }));
    tracker->chooseMode(u"subtasks"_s);
    harness.settle();
    // The subtasks mode takes its progress from linked tasks, so the row for a typed value goes.
    // This goal has none and shows the text for that.
    EXPECT_FALSE(shown(u"goalValueRow"_s));
    EXPECT_TRUE(shown(u"goalSubtasks"_s));
    EXPECT_EQ(textOf(u"goalSubtasks"_s), tr(u"goal_subtasks_empty"_s));
}

TEST_F(DetailPropertiesView, TheManualSliderTakesAClickAndArrowKeysInStepsOfFive)
{
    Node goal = testing::openTask(u"g1"_s, clock.now().addDays(-10));
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.goalMode = u"manual"_s;
    goal.goalCurrent = 40;
    setNodes({goal});
    QQuickItem *root = load();
    root->setProperty("shownId", u"g1"_s);
    harness.settle();
    click(item(u"goalValueRow"_s));
    // The click below is worked out from the slider's size, so the editor must have reached its
    // full height first.
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"goalSlider"_s) && unfolded(u"goalValueRow"_s); }));
    QQuickItem *slider = item(u"goalSlider"_s);
    EXPECT_EQ(slider->property("value").toDouble(), 40);

    // A click at about 79 % of the track lands on the stop at 80, as with the plain slider.
    const double left = slider->property("leftPadding").toDouble() + 8;
    // With 8 pixels left out at each end, 0.79 of the rest is the place for a value of 79; the
    // nearest multiple of five is 80.
    const double track = slider->property("availableWidth").toDouble() - 16;
    harness.click(slider, QPointF(left + 0.79 * track, slider->height() / 2));
    harness.settle();
    EXPECT_EQ(stored(u"g1"_s).goalCurrent, 80.0);
    EXPECT_EQ(textOf(u"goalSliderPercent"_s), tr(u"goal_percent"_s, {{u"count"_s, 80}}));
    // The test sets no focus itself: the click must have given it to the slider for the key to
    // arrive. One step takes 80 to 85.
    harness.press(Qt::Key_Right);
    harness.settle();
    EXPECT_EQ(stored(u"g1"_s).goalCurrent, 85.0);
    EXPECT_EQ(slider->property("value").toDouble(), 85);
}

// Renders the properties and the goal card for review, every look.
using testing::Look;
class DetailPropertiesScreenshots : public DetailPropertiesView, public ::testing::WithParamInterface<Look> {};

TEST_P(DetailPropertiesScreenshots, RenderRowsEditorsAndGoals)
{
    const Look look = GetParam();
    // Blocks until the font is there; text drawn before that would be measured and pictured in
    // another one.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // Gives "dark-de" for the dark German look, so the pictures of one look don't replace those of
    // another.
    const QString suffix = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    task.title = u"Prepare the quarterly review"_s;
    task.dueDate = day(1);
    task.hardStart = true;
    // Yesterday, so the row shows its overdue colour.
    task.deadline = day(-1);
    task.reminderDays = 1;
    // Together with the subtask below this makes effortExplained() true, which brings the
    // explanation into the menu's picture.
    task.estimateMin = 50;
    task.deferCount = 2;
    task.recurrenceFreq = u"weekly"_s;
    task.recurrenceInterval = 2;
    task.recurrenceUntil = day(120);
    Node sub = testing::childTask(u"sub"_s, u"t1"_s, clock.now());
    sub.title = u"Collect the figures"_s;
    Node series = testing::openTask(u"series"_s, clock.now());
    series.title = u"Weekly planning"_s;
    series.dueDate = day(0);
    CalendarSeriesRule rule;
    rule.id = u"rule-1"_s;
    rule.seriesLabel = u"Team weekly"_s;
    AppState::of()->calendarState().seriesRules = {rule};
    CalendarEventItem event;
    event.id = u"e1"_s;
    event.taskId = u"series"_s;
    event.autoRuleId = u"rule-1"_s;
    AppState::of()->calendarState().m365Events = {event};

    // Builds a goal whose window is given in days from today: -10 and 20 is a window of 30 days
    // with 10 of them gone.
    const auto goalNode = [&](const QString &id, const QString &mode, qint64 startDays, qint64 endDays) {
        Node goal = testing::openTask(id, clock.now().addDays(-30));
        goal.kind = u"goal"_s;
        goal.facets = {u"goal"_s};
        goal.title = u"Ship version two"_s;
        goal.goalMode = mode;
        goal.goalStart = day(startDays);
        goal.goalEnd = day(endDays);
        return goal;
    };
    // The three goals show different progress: one of two linked tasks done with 10 of 30 days
    // gone, 15 percent with 20 of 30 days gone, and 2.5 of 10 kg in a window that ended three days
    // ago.
    Node onTrack = goalNode(u"goal-subtasks"_s, u"subtasks"_s, -10, 20);
    Node linked1 = testing::openTask(u"l1"_s, clock.now());
    linked1.goalId = onTrack.id;
    Node linked2 = testing::doneTask(u"l2"_s, clock.now().addDays(-1));
    linked2.goalId = onTrack.id;
    Node behind = goalNode(u"goal-manual"_s, u"manual"_s, -20, 10);
    behind.goalCurrent = 15;
    Node ended = goalNode(u"goal-metric"_s, u"metric"_s, -40, -3);
    ended.goalCurrent = 2.5;
    ended.goalTarget = 10;
    ended.goalUnit = u"kg"_s;
    setNodes({task, sub, series, onTrack, linked1, linked2, behind, ended});

    QQuickItem *root = load(QSize(1000, 1000));
    ASSERT_NE(root, nullptr);
    // The pointer leaves the panel first, so no row shows its hover fill in the picture.
    const auto shot = [&](const QString &name) {
        harness.moveMouseTo(QPointF(10, 10));
        harness.screenshot(u"detail-properties-"_s + name + u'-' + suffix);
    };

    shot(u"rows"_s);
    for (const QString &row : {u"workOnRow"_s, u"reminderRow"_s, u"repeatRow"_s}) {
        click(item(row));
        harness.waitFor([&] { return !panel()->openEditor().isEmpty(); });
        harness.settle();
        // The unfolding runs its course before the picture.
        EXPECT_TRUE(harness.waitFor([&] { return unfolded(row); })) << row.toStdString();
        shot(row);
        // Closed and waited for, so the next picture holds one open editor and not the rest of the
        // last.
        panel()->closeEditor();
        EXPECT_TRUE(harness.waitFor([&] { return folded(row); })) << row.toStdString();
    }
    QQuickItem *effort = item(u"effortRow"_s);
    QObject *menu = effort->property("menu").value<QObject *>();
    click(effort);
    EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    shot(u"effortMenu"_s);
    // Closed through the meta object, since the test knows the menu just as a QObject.
    QMetaObject::invokeMethod(menu, "close");
    EXPECT_TRUE(harness.waitFor([&] { return !menu->property("visible").toBool(); }));

    // Its parent repeats weekly, so the repeat editor shows the notice about the parent.
    root->setProperty("shownId", u"sub"_s);
    harness.settle();
    click(item(u"repeatRow"_s));
    EXPECT_TRUE(harness.waitFor([&] { return unfolded(u"repeatRow"_s); }));
    shot(u"subtaskOfRepeating"_s);

    root->setProperty("shownId", u"series"_s);
    harness.settle();
    EXPECT_TRUE(harness.waitFor([&] { return folded(u"repeatRow"_s); })) << "another node closes the open editor";
    shot(u"seriesRule"_s);

    for (const QString &id : {u"goal-subtasks"_s, u"goal-manual"_s, u"goal-metric"_s}) {
        root->setProperty("shownId", id);
        harness.settle();
        auto *tracker = harness.find<DetailGoalTrackerModel>(u"goalTracker"_s);
        ASSERT_NE(tracker, nullptr);
        // A goal that counts subtasks has no value row, so its window row is opened in its place.
        const bool subtasks = id == u"goal-subtasks";
        tracker->toggleRow(subtasks ? u"window"_s : u"value"_s);
        const QString openRow = subtasks ? u"goalWindowRow"_s : u"goalValueRow"_s;
        EXPECT_TRUE(harness.waitFor([&] { return unfolded(openRow); })) << id.toStdString();
        // The card sits below the properties; the picture shows it.
        auto *body = item(u"body"_s);
        body->setProperty("contentY", item(u"goalSection"_s)->y());
        harness.settle();
        shot(id);
    }

    // Theme and language belong to the whole process, and TearDown leaves them alone, so they are
    // put back here for the tests that follow.
    ThemeTokens::instance()->setDarkMode(false);
    TextLookup::instance()->setGerman(true);
}

INSTANTIATE_TEST_SUITE_P(Detail, DetailPropertiesScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
