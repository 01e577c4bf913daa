/*
 * Drives the detail panel through its QML view: tests put nodes into the process-wide application
 * state, load a small host scene, then click, type and press keys as a user would. Results are
 * read from the visible items, from the nodes stored in the state, and from the host, which
 * records close and zoom requests. Edits stay queued because their delay runs on the test clock,
 * so a pending write is the sign that something was changed. The last part feeds the panel
 * prepared inputs instead and takes a picture of each kind and state in every look.
 */
#include "detail_sidebar_model.h"

#include "app_translations.h"
#include "components/tasks/score_why_model.h"
#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QQuickWindow>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The host only counts close requests and remembers the last zoom request; it never removes the
// panel, so a test can go on clicking after a close. Setting shownId switches the panel to another
// node. The panel's width is its own implicit width, which lets the tests check how it adapts to
// the window.
constexpr const char *panelQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property int closes: 0
    property string zoomed
    property string shownId: "t1"
    DetailSidebar {
        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: implicitWidth
        nodeId: root.shownId
        onCloseRequested: root.closes++
        onZoomRequested: (id) => root.zoomed = id
    }
}
)";

// The panel over the process's application state, holding the nodes the test puts there.
class DetailSidebarView : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Any warning the harness collected during the test makes it fail, even when its own
        // expectations held.
        EXPECT_EQ(harness.warnings(), QStringList());
        // The writes wait on this test's clock; none may outlive it.
        AppState::of()->_cancelNodeWrites();
        // The state outlives the fixture, so the nodes are taken out before the next test.
        AppState::of()->_nodes({});
    }

    // The default size gives the wide side panel, and a width of 600 the compact one. A failed
    // load is recorded but null is still returned, so callers that need the root should assert it.
    QQuickItem *load(QSize size = QSize(1000, 720))
    {
        QQuickItem *root = harness.load(panelQml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // Replaces the whole list, so every node a test needs goes into one call. The notification
    // afterwards lets a panel that is already loaded pick up the change.
    void setNodes(const QList<Node> &nodes)
    {
        AppState::of()->_nodes(nodes);
        AppState::of()->_notify();
    }
    // For items that must exist: a missing one fails the test, though null is still returned. Use
    // shown for items that may be absent.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A missing item and an invisible one both give false, so a test need not know whether the
    // panel leaves a part out or only hides it. isVisible also takes hidden parents into account.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // The node must be in the state, since the pointer is dereferenced without a check.
    const Node &stored(const QString &id) const { return *AppState::of()->findNodeById(id); }
    // Types the text as key events through the window, as a keyboard would.
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            // The key code is 0 because the character travels in the event's text. The window
            // passes the event to its focus item, so the field must have the focus before typing
            // starts.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        harness.settle();
    }

    // The clock comes first because the task's initialiser reads it, and it is destroyed last,
    // after the harness and its scene.
    testing::TestClock clock {QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    ViewHarness harness;
    Node task = testing::openTask(u"t1"_s, clock.now().addDays(-2));
};

TEST_F(DetailSidebarView, TypingATitleAndPressingEnterCommitsIt)
{
    task.title = u"Draft"_s;
    setNodes({task});
    load();
    harness.click(item(u"titleText"_s));
    QQuickItem *field = item(u"titleField"_s);
    ASSERT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("selectedText").toString(), u"Draft"_s) << "editing starts with the whole title selected";
    // With the whole title selected, the typed text replaces "Draft" instead of being added to it.
    typeText(u"Plan trip"_s);
    harness.press(Qt::Key_Return);
    // The commit may finish after the key press has been handled, so the stored title is polled
    // for.
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"t1"_s).title == u"Plan trip"_s; }));
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(item(u"titleText"_s)->property("text").toString(), u"Plan trip"_s);
    EXPECT_TRUE(AppState::of()->hasPendingNodeWrite(u"t1"_s));
}

TEST_F(DetailSidebarView, EscapeRestoresTheTitleWithoutACommit)
{
    task.title = u"Draft"_s;
    setNodes({task});
    load();
    harness.click(item(u"titleText"_s));
    typeText(u"Something else"_s);
    harness.press(Qt::Key_Escape);
    harness.settle();
    // Compares the whole node and not just the title, so a side effect on another field would show
    // too.
    EXPECT_EQ(stored(u"t1"_s), task);
    EXPECT_FALSE(item(u"titleField"_s)->isVisible());
    EXPECT_EQ(item(u"titleText"_s)->property("text").toString(), u"Draft"_s);
}

TEST_F(DetailSidebarView, LosingFocusCommitsTheTitle)
{
    task.title = u"Draft"_s;
    setNodes({task});
    load();
    harness.click(item(u"titleText"_s));
    typeText(u"Draft two"_s);
    harness.click(item(u"body"_s));
    // Moves the focus explicitly, so the test does not depend on whether a click on the body takes
    // it from the field.
    item(u"sidebar"_s)->forceActiveFocus();
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"t1"_s).title == u"Draft two"_s; }));
}

TEST_F(DetailSidebarView, StarsAndTheProjectMenuEditTheNode)
{
    // The project has to be in the state before the menu opens, since its entry is found by the
    // project's id.
    testing::runTask(AppState::of()->addProject(Project {u"p1"_s, u"Garden"_s, u"#3E9A5B"_s}));
    task.stars = 0;
    setNodes({task});
    load();
    harness.click(item(u"star2"_s));
    EXPECT_EQ(stored(u"t1"_s).stars, 2);
    harness.click(item(u"star2"_s));
    EXPECT_EQ(stored(u"t1"_s).stars, 0) << "a tap on the current number clears it";
    harness.click(item(u"star3"_s));
    EXPECT_EQ(stored(u"t1"_s).stars, 3);

    QQuickItem *chip = item(u"projectChip"_s);
    harness.click(chip);
    QObject *menu = chip->property("menu").value<QObject *>();
    // "opened" turns true only when the popup is fully open, after any opening transition, so the
    // entry is not clicked too early.
    EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    harness.click(item(u"projectMenu_p1"_s));
    // The node carries both the project's id and its name. Choosing a project sets the two
    // together, and the "none" entry clears both.
    EXPECT_EQ(stored(u"t1"_s).projectId, u"p1"_s);
    EXPECT_EQ(stored(u"t1"_s).project, u"Garden"_s);
    EXPECT_TRUE(harness.waitFor([&] {
        return chip->findChild<QQuickItem *>(u"projectLabel"_s)->property("text").toString() == u"Garden"_s;
    }));
    harness.click(chip);
    EXPECT_TRUE(harness.waitFor([&] { return menu->property("opened").toBool(); }));
    harness.click(item(u"projectMenu_none"_s));
    EXPECT_FALSE(stored(u"t1"_s).projectId.has_value());
    EXPECT_FALSE(stored(u"t1"_s).project.has_value());
    // TearDown clears only the nodes, so the project has to be removed here or it would stay for
    // later tests.
    testing::runTask(AppState::of()->deleteProject(u"p1"_s));
}

TEST_F(DetailSidebarView, DoneClosesThePanelAndLeavesTheNode)
{
    setNodes({task});
    QQuickItem *root = load();
    harness.click(item(u"doneButton"_s));
    EXPECT_EQ(root->property("closes").toInt(), 1);
    // This button only asks the host to close the panel. It does not complete the task: the node
    // stays as it was and no write is queued.
    EXPECT_EQ(stored(u"t1"_s), task);
    EXPECT_FALSE(AppState::of()->hasPendingNodeWrite(u"t1"_s));
}

TEST_F(DetailSidebarView, CompactWindowFillsTheWidthWithABackControl)
{
    setNodes({task});
    QQuickItem *root = load(QSize(600, 720));
    // Below the compact limit the panel takes the full window width, here 600, and the back
    // control replaces the close button. In the 1000 wide window it keeps to 440.
    EXPECT_EQ(item(u"sidebar"_s)->width(), 600);
    EXPECT_TRUE(shown(u"backControl"_s));
    EXPECT_FALSE(shown(u"closeButton"_s));
    harness.click(item(u"backControl"_s));
    EXPECT_EQ(root->property("closes").toInt(), 1);
}

TEST_F(DetailSidebarView, WideWindowShowsASidePanelWithACloseButton)
{
    setNodes({task});
    QQuickItem *root = load();
    EXPECT_EQ(item(u"sidebar"_s)->width(), 440);
    EXPECT_FALSE(shown(u"backControl"_s));
    harness.click(item(u"closeButton"_s));
    EXPECT_EQ(root->property("closes").toInt(), 1);
    harness.click(item(u"zoomButton"_s));
    EXPECT_EQ(root->property("zoomed").toString(), u"t1"_s);
}

TEST_F(DetailSidebarView, SectionsFollowTheKind)
{
    Node link = testing::openTask(u"l1"_s, clock.now());
    link.kind = u"link"_s;
    link.facets = {u"link"_s};
    link.body = u"https://example.org"_s;
    Node file = testing::openTask(u"f1"_s, clock.now());
    file.kind = u"file"_s;
    file.facets = {u"file"_s};
    file.fileName = u"plan.pdf"_s;
    Node note = testing::openTask(u"n1"_s, clock.now());
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    setNodes({link, file, note});
    // The host starts on "t1", which is not among these nodes, so the panel first loads without a
    // node and must do so without warnings.
    QQuickItem *root = load();

    root->setProperty("shownId", u"l1"_s);
    harness.settle();
    // A link shows its address in place of the description and has no toggle for done.
    EXPECT_TRUE(shown(u"addressRow"_s));
    EXPECT_FALSE(shown(u"descriptionSection"_s));
    EXPECT_TRUE(shown(u"openBrowserButton"_s));
    EXPECT_FALSE(shown(u"doneToggle"_s));

    root->setProperty("shownId", u"f1"_s);
    harness.settle();
    EXPECT_TRUE(shown(u"fileCard"_s));
    EXPECT_FALSE(shown(u"descriptionSection"_s));
    EXPECT_TRUE(shown(u"openFileButton"_s)) << "a file item opens in its preview or outside";

    root->setProperty("shownId", u"n1"_s);
    harness.settle();
    EXPECT_TRUE(shown(u"openNotesButton"_s));
    EXPECT_TRUE(shown(u"descriptionSection"_s));
    EXPECT_FALSE(shown(u"addressRow"_s));
}

TEST_F(DetailSidebarView, TheAddressFieldSavesEveryChange)
{
    Node link = testing::openTask(u"l1"_s, clock.now());
    link.kind = u"link"_s;
    link.facets = {u"link"_s};
    link.body = u"example.org"_s;
    setNodes({link});
    QQuickItem *root = load();
    root->setProperty("shownId", u"l1"_s);
    harness.settle();
    harness.click(item(u"addressRow"_s));
    QQuickItem *field = item(u"addressField"_s);
    ASSERT_TRUE(field->isVisible());
    ASSERT_TRUE(field->hasActiveFocus());
    // The text lands at the end of the address, giving "example.org/a", so unlike the title this
    // field does not open with its content selected. The stored body is checked before the field
    // is closed, which shows that saving does not wait for Enter or a loss of focus.
    typeText(u"/a"_s);
    EXPECT_EQ(stored(u"l1"_s).body, u"example.org/a"_s);
    harness.press(Qt::Key_Escape);
    harness.settle();
    EXPECT_FALSE(field->isVisible());
}

TEST_F(DetailSidebarView, HeaderShowsDoneAndPausedStates)
{
    // The done node keeps the id "t1", so it is the one the host shows first.
    Node done = task;
    done.status = u"done"_s;
    Node paused = testing::openTask(u"p1"_s, clock.now());
    paused.hold = true;
    setNodes({done, paused});
    QQuickItem *root = load();
    EXPECT_TRUE(item(u"titleText"_s)->property("font").value<QFont>().strikeOut());
    EXPECT_FALSE(shown(u"pauseToggle"_s));
    EXPECT_FALSE(shown(u"progressChips"_s));

    root->setProperty("shownId", u"p1"_s);
    harness.settle();
    EXPECT_FALSE(item(u"titleText"_s)->property("font").value<QFont>().strikeOut());
    EXPECT_TRUE(shown(u"pauseToggle"_s));
    EXPECT_TRUE(shown(u"progressChips"_s));
    // The chip row lays its chips out again before the next frame.
    EXPECT_TRUE(harness.waitFor([&] { return item(u"progressChips"_s)->y() > item(u"pauseToggle"_s)->y(); }));
    harness.click(item(u"pauseToggle"_s));
    EXPECT_FALSE(stored(u"p1"_s).hold);
}

// The in-progress and stale chips show their whole text, the worked minutes included, in both
// languages: a long one wraps with the row instead of being cut.
TEST_F(DetailSidebarView, ProgressChipsShowTheirWholeText)
{
    // Twelve days without later work bring up the stale chip next to the in-progress chip, so both
    // can be measured in one row.
    task.startedAt = clock.now().addDays(-12);
    task.workedMin = 45;
    setNodes({task});
    // English comes first, so the loop ends in German, the language the tests here leave behind.
    // The scene is loaded again for each language.
    for (const bool german : {false, true}) {
        TextLookup::instance()->setGerman(german);
        load();
        for (const QString &name : {u"inProgressChip"_s, u"staleChip"_s}) {
            QQuickItem *chip = item(name);
            ASSERT_NE(chip, nullptr);
            ASSERT_TRUE(chip->isVisible()) << name.toStdString();
            // Both chips name their label "chipLabel", so the search has to start from the chip
            // and not from the window.
            QQuickItem *label = ViewHarness::findItem(chip, u"chipLabel"_s);
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->property("truncated").toBool()) << name.toStdString() << (german ? " de" : " en");
            EXPECT_LE(chip->width(), item(u"progressChips"_s)->width());
        }
        const QString worked = ViewHarness::findItem(item(u"inProgressChip"_s), u"chipLabel"_s)->property("text").toString();
        EXPECT_TRUE(worked.contains(u"45"_s)) << worked.toStdString();
        harness.screenshot(u"detail-progress-chips-"_s + (german ? u"de"_s : u"en"_s));
    }
    TextLookup::instance()->setGerman(true);
}

TEST_F(DetailSidebarView, TheScoreDialogExplainsAndChangesNothing)
{
    task.stars = 3;
    setNodes({task});
    load();
    auto *model = harness.find<DetailSidebarModel>(u"detailModel"_s);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(item(u"scoreValue"_s)->property("text").toString(), model->scoreText());
    harness.click(item(u"scoreChipSurface"_s));
    QObject *dialog = harness.findObject(u"scoreDialog"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return dialog->property("opened").toBool(); }));
    auto *why = dialog->property("model").value<ScoreWhyModel *>();
    ASSERT_NE(why, nullptr);
    ASSERT_FALSE(why->rows().isEmpty());
    // With three stars set, the first row explains the stars. The expected text is looked up in
    // the language the state reports, so the check holds in either one.
    EXPECT_EQ(why->rows().constFirst().toMap().value(u"text"_s).toString(), AppTranslations::t(u"score_why_stars"_s, AppState::of()->isGerman(), {{u"count"_s, 3}}));
    // The dialog's total must agree with the number on the chip, rounding included.
    EXPECT_EQ(why->totalText(), u"Score "_s + model->scoreText());
    harness.click(item(u"scoreDialogDismiss"_s));
    // Waits for "visible" and not for "opened", because the popup stays visible until its closing
    // transition has ended.
    EXPECT_TRUE(harness.waitFor([&] { return !dialog->property("visible").toBool(); }));
    EXPECT_EQ(stored(u"t1"_s), task);
    EXPECT_FALSE(AppState::of()->hasPendingNodeWrite(u"t1"_s));
}

TEST_F(DetailSidebarView, TheOpenInNotesButtonOpensTheNoteWindowWhichSavesOnClose)
{
    Node note = testing::openTask(u"n1"_s, clock.now().addDays(-1));
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    note.title = u"Ideas"_s;
    note.stars = 2;
    setNodes({note});
    QQuickItem *root = load();
    root->setProperty("shownId", u"n1"_s);
    harness.settle();
    harness.click(item(u"openNotesButton"_s));
    // A QPointer becomes null when its object is destroyed, which is how the wait below notices
    // that the window is really gone.
    QPointer<QObject> card = harness.findObject(u"noteCard"_s);
    ASSERT_NE(card, nullptr);
    harness.settle();
    // Moves the time on while the note is open, so the time stamp checked below can only come from
    // the save on closing.
    clock.advance(std::chrono::minutes(5));
    harness.click(item(u"noteClose"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !card; })) << "the close button closes the window";
    EXPECT_EQ(stored(u"n1"_s).touchedAt, clock.now()) << "closing saves, also without an edit";
    EXPECT_EQ(stored(u"n1"_s).stars, 2);
    EXPECT_TRUE(AppState::of()->hasPendingNodeWrite(u"n1"_s));
}

// Renders the panel for review: every kind and state, both themes and languages, wide and
// compact. With KIRT_SCREENSHOT_DIR set (scripts/screenshots.sh) the pictures are kept.
using testing::Look;

// Inherits the loading helpers and TearDown, so each look also fails on QML warnings.
class DetailScreenshots : public DetailSidebarView, public ::testing::WithParamInterface<Look> {};

// Builds the panel's inputs for one picture, using the id as the name of the case. The shared
// values are set first and each branch changes only what differs; an unknown id would give a plain
// open task with tags and a project.
DetailInputs screenshotInputs(const QString &id, const QDateTime &now)
{
    Node node = testing::openTask(id, now.addDays(-20));
    node.stars = 2;
    DetailInputs inputs;
    inputs.score = DetailScore {41.5, false, u"now"_s, std::nullopt, 60, 90};
    inputs.project = Project {u"p1"_s, u"Garden"_s, u"#3E9A5B"_s};
    inputs.tags = {Tag {u"t1"_s, u"home"_s, u"house"_s}, Tag {u"t2"_s, u"weekend"_s, u"sun"_s}};
    if (id == u"task") {
        node.title = u"Prepare the quarterly review with the team"_s;
        node.startedAt = now.addDays(-9);
        node.workedMin = 45;
        inputs.linkedGoal = testing::openTask(u"g"_s, now);
        inputs.linkedGoal->title = u"Ship version two"_s;
    } else if (id == u"goal") {
        node.kind = u"goal"_s;
        node.facets = {u"goal"_s};
        node.title = u"Ship version two"_s;
        // Some cases drop the tags, the project or both, so the pictures also cover the panel with
        // those parts empty.
        inputs.tags.clear();
    } else if (id == u"link") {
        node.kind = u"link"_s;
        node.facets = {u"link"_s};
        node.title = u"Design notes"_s;
        node.body = u"https://example.org/design/notes"_s;
        inputs.score->score = 0;
    } else if (id == u"file") {
        node.kind = u"file"_s;
        node.facets = {u"file"_s};
        node.title = u"Budget 2027"_s;
        node.fileName = u"budget-2027.xlsx"_s;
        inputs.project.reset();
    } else if (id == u"note") {
        node.kind = u"note"_s;
        node.facets = {u"note"_s};
        node.title = u"Meeting notes"_s;
    } else if (id == u"done") {
        node.title = u"Book the flights"_s;
        node.status = u"done"_s;
    } else if (id == u"paused") {
        node.title = u"Renew the passport"_s;
        node.hold = true;
        inputs.tags.clear();
        inputs.project.reset();
    }
    // The project chip finds the project by the node's own field, in the state.
    if (inputs.project)
        node.projectId = inputs.project->id;
    // The node is copied in last. Done earlier, the copy would miss the branch's changes and the
    // project id.
    inputs.node = node;
    return inputs;
}

TEST_P(DetailScreenshots, RenderEveryKindAndState)
{
    const Look look = GetParam();
    // The font has to be ready before anything is laid out, or the pictures would be measured and
    // drawn with a fallback.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    const QString suffix = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
    // The inputs name the project, but the chip looks it up in the state by id, so it must exist
    // there under the same "p1".
    testing::runTask(AppState::of()->addProject(Project {u"p1"_s, u"Garden"_s, u"#3E9A5B"_s}));

    for (const QSize size : {QSize(1000, 720), QSize(600, 720)}) {
        QQuickItem *root = load(size);
        ASSERT_NE(root, nullptr);
        // Each load builds a new scene with its own model, so the model is looked up and given its
        // input source again for each size.
        auto *model = harness.find<DetailSidebarModel>(u"detailModel"_s);
        ASSERT_NE(model, nullptr);
        const QDateTime now = clock.now();
        // From here on the node comes from the prepared inputs and not from the state, which is
        // why names such as "goal" work as ids.
        model->setInputSource([now](const QString &id) { return screenshotInputs(id, now); });
        for (const QString &kind : {u"task"_s, u"goal"_s, u"link"_s, u"file"_s, u"note"_s, u"done"_s, u"paused"_s}) {
            root->setProperty("shownId", kind);
            harness.settle();
            EXPECT_TRUE(model->exists());
            // The name joins the kind, the layout and the look: a goal at width 600 in dark German
            // becomes "detail-goal-compact-dark-de".
            harness.screenshot(u"detail-"_s + kind + u'-' + (size.width() < 720 ? u"compact-"_s : u"wide-"_s) + suffix);
        }
        if (size.width() >= 720) {
            root->setProperty("shownId", u"task"_s);
            harness.settle();
            harness.click(item(u"titleText"_s));
            // End clears the selection made when editing starts, so the words typed next are added
            // to the title and do not replace it.
            harness.press(Qt::Key_End);
            typeText(u" #urgent !! 30m"_s);
            harness.screenshot(u"detail-title-editing-"_s + suffix);
            // Escape drops the typed words after the picture is taken, so they are never
            // committed.
            harness.press(Qt::Key_Escape);
            // The explanation reads the node's summary from the state.
            setNodes(QList<Node> {*screenshotInputs(u"task"_s, now).node});
            harness.click(item(u"scoreChipSurface"_s));
            QObject *dialog = harness.findObject(u"scoreDialog"_s);
            EXPECT_TRUE(harness.waitFor([&] { return dialog->property("opened").toBool(); }));
            harness.screenshot(u"detail-score-dialog-"_s + suffix);
            QMetaObject::invokeMethod(dialog, "close");
            // The dialog must be completely gone before the next size loads a new scene.
            EXPECT_TRUE(harness.waitFor([&] { return !dialog->property("visible").toBool(); }));
        }
    }
    // The project, theme and language live in process-wide objects that TearDown does not reset,
    // so they are put back here.
    testing::runTask(AppState::of()->deleteProject(u"p1"_s));
    ThemeTokens::instance()->setDarkMode(false);
    TextLookup::instance()->setGerman(true);
}

// Runs the whole set of pictures once for each look, with the test's name taken from the look.
INSTANTIATE_TEST_SUITE_P(Detail, DetailScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
