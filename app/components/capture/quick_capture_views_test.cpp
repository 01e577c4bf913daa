/*
 * Loads the quick capture window through a small QML owner and works it with keys and clicks, then
 * checks the layout, the colours, the menus and what is handed out. The owner's actions collect
 * captured nodes and drafts in lists that the tests read back, and a Loader makes the window anew
 * for each opening. Tests call open first, which waits until the input can take keys. Closing
 * finishes later, so they wait for windowGone before they read the results of a close.
 */
#include "quick_capture_model.h"

#include "components/dialogs/completion_asker.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/project.h"
#include "models/tag.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// Wednesday, 6 May 2026.
const QDateTime wednesday(QDate(2026, 5, 6), QTime(10, 0));

// Each question is answered with nullopt as soon as it is asked, so no test can hang on a dialog
// that nobody answers.
class NoAsker : public CompletionAsker {
public:
    QCoro::Task<std::optional<bool>> ask(YesNoQuestion) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange) override { co_return std::nullopt; }
};

// An owner that opens the window as the home page does: afresh for every opening.
constexpr const char *ownerQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    objectName: "owner"
    color: Theme.page
    property var created: []
    property var handed: []
    property int closes: 0
    function openWindow() { loader.active = false; loader.active = true; }
    Text { x: 40; y: 40; text: "Board"; font: Theme.headlineSmall; color: Theme.textPrimary }
    Loader {
        id: loader
        objectName: "loader"
        active: false
        sourceComponent: QuickCaptureModal {
            objectName: "modal"
            createAction: node => { root.created = root.created.concat([node]); }
            switchToFormAction: draft => { root.handed = root.handed.concat([draft]); }
            onClosed: { root.closes++; Qt.callLater(() => { loader.active = false; }); }
        }
        onLoaded: loader.item.open()
    }
}
)";

// Sets only what the tests look at: the id for suggestion names and captures, the name to match
// typed text, and the colour the input should show.
Project project(const QString &id, const QString &name, const QString &color)
{
    Project p;
    p.id = id;
    p.name = name;
    p.color = color;
    return p;
}

// Starts as an open task and is then switched to the goal kind, so it counts among the open goals
// that links and the goal chip offer.
Node goal(const QString &id, const QString &title)
{
    Node node = testing::openTask(id, wednesday);
    testing::setKind(node, u"goal"_s);
    node.title = title;
    return node;
}

// Sets up the app-wide singletons that the QML reads, as the window gets no state passed in. Theme
// and language are pinned because the tests compare exact colours and English labels.
class QuickCaptureView : public ::testing::Test {
protected:
    QuickCaptureView()
    {
        CompletionAsker::setCurrent(&asker);
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(false);
        AppState &state = *AppState::of();
        for (const Project &p : {project(u"p-work"_s, u"Work"_s, u"#C2410C"_s),
                 project(u"p-workshop"_s, u"Workshop"_s, u"#7C3AED"_s), project(u"p-home"_s, u"Home"_s, u"#15803D"_s)}) {
            // The shared AppState can outlive one fixture, and the destructor takes out only the
            // nodes, so a project left by an earlier test is not added twice.
            if (!state.getProjectById(p.id))
                testing::runTask(state.addProject(p));
        }
        testing::runTask(state.createTag(u"errand"_s, u"shopping_cart"_s));
        testing::runTask(state.createTag(u"urgent"_s));
        state._nodes({goal(u"g-launch"_s, u"Launch day"_s), goal(u"g-fit"_s, u"Fitness"_s)});
    }
    ~QuickCaptureView() override
    {
        // The asker is a member of this fixture, so it has to be unregistered here, before the
        // members are destroyed and the pointer dangles.
        CompletionAsker::clearCurrent(&asker);
        AppState &state = *AppState::of();
        state._nodes({});
    }
    // Runs while the harness still exists, so a QML warning at any point of a test makes that test
    // fail.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    // Opens a fresh window at the given size and returns its card. The owner is loaded on the
    // first call and kept for later ones.
    QQuickItem *open(QSize size)
    {
        if (!owner) {
            owner = harness.load(ownerQml, size);
            EXPECT_NE(owner, nullptr) << harness.warnings().join(u'\n').toStdString();
        }
        harness.window()->resize(size);
        // The resize has to take effect before the window opens, or the card could be laid out for
        // the old size.
        EXPECT_TRUE(harness.waitFor([&] { return harness.window()->size() == size; }));
        harness.settle();
        QMetaObject::invokeMethod(owner, "openWindow");
        // Keys sent before the input has focus would be lost, and clicks or screenshots during the
        // fade would meet a half-shown window, so both focus and full opacity are awaited.
        EXPECT_TRUE(harness.waitFor([&] {
            QQuickItem *field = input();
            return card() && field && field->hasActiveFocus() && harness.findObject(u"modal"_s) && harness.findObject(u"modal"_s)->property("opacity") == 1.0;
        }));
        harness.settle();
        return card();
    }
    QQuickItem *card() const { return harness.find(u"card"_s); }
    QQuickItem *input() const { return harness.find(u"captureInput"_s); }
    QuickCaptureModel *model() const { return harness.find<QuickCaptureModel>(u"captureModel"_s); }
    // An item without width counts as hidden even if it calls itself visible, as a collapsed
    // element takes no room on screen.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible() && found->width() > 0;
    }
    // The owner unloads the window through Qt.callLater after it has closed, so this turns true a
    // moment after the key press and is mostly polled with waitFor. A missing loader counts as
    // gone too.
    bool windowGone() const
    {
        QQuickItem *loader = harness.find(u"loader"_s);
        return !loader || !loader->property("item").value<QObject *>();
    }
    // Rows come back as JSON, so tests read them by the node's JSON keys, such as project_id, not
    // by its C++ field names.
    QList<QJsonObject> created() const
    {
        QList<QJsonObject> rows;
        for (const QVariant &row : owner->property("created").toList())
            rows.append(row.toJsonObject());
        return rows;
    }
    // Sends one key click per character and settles once at the end. Characters outside Latin-1
    // turn into 0 here, so test lines have to stay within it.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(harness.window(), c.toLatin1());
        harness.settle();
    }
    // The colour the input shows at that position of its line.
    QColor colourAt(int position) const
    {
        // A syntax highlighter puts its colours in the block's layout and not in the document's
        // own character formats, so they are read from there. Ranges include their start and
        // exclude their end; a position in no range gives an invalid colour, which means plain
        // text.
        auto *document = input()->property("textDocument").value<QQuickTextDocument *>();
        const QTextBlock block = document->textDocument()->firstBlock();
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (position >= range.start && position < range.start + range.length)
                return range.format.foreground().color();
        }
        return {};
    }
    // The menu entries of a popup menu that show.
    int shownEntries(const QString &menu, const QString &prefix) const
    {
        int count = 0;
        QQuickItem *entries = ViewHarness::findItem(harness.find<QObject>(menu)->property("contentItem").value<QQuickItem *>(), u"menuEntries"_s);
        // Counts at every depth, since entries may sit inside other items. A hidden item is
        // skipped with all its children, because they cannot show either. It is a std::function so
        // that it can call itself.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->objectName().startsWith(prefix))
                    ++count;
                walk(child);
            }
        };
        // Without an item named menuEntries the walk starts at the popup's whole content.
        walk(entries ? entries : harness.find<QObject>(menu)->property("contentItem").value<QQuickItem *>());
        return count;
    }

    // Declared first so that the time already stands at Wednesday 10:00 when the harness and the
    // fixture's projects, tags and goals are made, and is let go last.
    testing::TestClock clock {wednesday};
    NoAsker asker;
    ViewHarness harness;
    QQuickItem *owner = nullptr;
};

TEST_F(QuickCaptureView, TheCardSitsByTheWindowHeightAndWidensForTheTable)
{
    QQuickItem *shownCard = open(QSize(1280, 800));
    ASSERT_NE(shownCard, nullptr);
    harness.screenshotEveryLook(u"quick-capture-empty"_s);
    EXPECT_EQ(shownCard->width(), 600);
    EXPECT_EQ(shownCard->y(), 128);
    // Centred: (1280 - 600) / 2 = 340 on each side. The height limit below follows from the top
    // edge: 800 - 128 - 16 = 656, so at least 16 pixels stay free under the card.
    EXPECT_EQ(shownCard->x(), (1280 - 600) / 2);
    EXPECT_LE(shownCard->height(), 656);
    EXPECT_TRUE(shown(u"captureHint"_s));
    EXPECT_TRUE(shown(u"syntaxLink"_s));
    EXPECT_FALSE(shown(u"captureCount"_s));

    // The display answers a resize when it gets to it: the card has moved once the window has
    // its new height, and a click before that would land beside the card and close the window.
    harness.window()->resize(1280, 1200);
    EXPECT_TRUE(harness.waitFor([&] { return harness.window()->height() == 1200 && shownCard->y() == 160; }))
        << shownCard->y();

    // Back to the first height, and the card is awaited at 128 again so that the click on the link
    // lands on it.
    harness.window()->resize(1280, 800);
    ASSERT_TRUE(harness.waitFor([&] { return harness.window()->height() == 800 && shownCard->y() == 128; }))
        << shownCard->y();
    harness.settle();
    harness.click(harness.find(u"syntaxLink"_s));
    EXPECT_TRUE(shown(u"syntaxTable"_s));
    EXPECT_EQ(shownCard->width(), 680);
    // With the table open the card moves up to 16 and may be 768 high, which keeps 16 pixels free
    // above and below.
    EXPECT_EQ(shownCard->y(), 16);
    EXPECT_LE(shownCard->height(), 800 - 32);
    harness.screenshotEveryLook(u"quick-capture-syntax"_s);

    harness.press(Qt::Key_Escape);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    EXPECT_TRUE(created().isEmpty()) << "Escape captures nothing";
}

TEST_F(QuickCaptureView, TheLineIsColouredSuggestsAndEnterCapturesOneAfterAnother)
{
    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    harness.press(Qt::Key_Return);
    EXPECT_TRUE(created().isEmpty());
    EXPECT_FALSE(windowGone()) << "Enter on an empty line right after opening does nothing";

    type(u"Call Anna #errand !! 30m +Launch /wor"_s);
    // The unfinished last word "/wor" fits the start of Work and Workshop but not Home, and its
    // slash asks for projects, so the tag list stays shut.
    EXPECT_TRUE(shown(u"projectSuggestions"_s));
    EXPECT_FALSE(shown(u"tagSuggestions"_s));
    EXPECT_TRUE(shown(u"suggestion_p-work"_s));
    EXPECT_TRUE(shown(u"suggestion_p-workshop"_s));
    EXPECT_FALSE(shown(u"suggestion_p-home"_s));
    // Positions count from 0: "Call Anna " fills 0 to 9, #errand starts at 10, the stars at 18,
    // 30m at 21, +Launch at 25 and /wor at 33.
    EXPECT_EQ(colourAt(10), ThemeTokens::instance()->primaryAccent()) << "the tag";
    EXPECT_EQ(colourAt(18), ThemeTokens::instance()->warning()) << "the stars";
    EXPECT_EQ(colourAt(25), AppState::of()->getFacetColor(u"goal"_s)) << "the goal link";
    EXPECT_FALSE(colourAt(2).isValid()) << "a title word stays plain";
    harness.screenshotEveryLook(u"quick-capture-suggestions"_s);

    harness.press(Qt::Key_Tab);
    // Tab takes the first suggestion, replaces the typed part with the full name and adds a space,
    // so typing can go on with the next word.
    EXPECT_EQ(input()->property("text").toString(), u"Call Anna #errand !! 30m +Launch /Work "_s);
    EXPECT_TRUE(input()->hasActiveFocus());
    EXPECT_FALSE(shown(u"projectSuggestions"_s));
    // Position 33 is the slash of "/Work", and the colour is the one the fixture gave that
    // project.
    EXPECT_EQ(colourAt(33), QColor(u"#C2410C"_s)) << "the project in its colour";

    harness.press(Qt::Key_Return);
    // Plain Enter captures and keeps the window open: the line is emptied, the focus stays and the
    // count takes the place of the syntax link.
    ASSERT_EQ(created().size(), 1);
    EXPECT_EQ(created()[0].value(u"title"_s).toString(), u"Call Anna"_s);
    EXPECT_EQ(created()[0].value(u"project_id"_s).toString(), u"p-work"_s);
    EXPECT_EQ(input()->property("text").toString(), QString());
    EXPECT_TRUE(input()->hasActiveFocus());
    EXPECT_TRUE(shown(u"captureCount"_s));
    EXPECT_FALSE(shown(u"syntaxLink"_s));
    EXPECT_EQ(harness.find(u"captureCountText"_s)->property("text").toString(), u"1 captured"_s);

    // Tab without suggestions is left to the focus chain.
    type(u"Second"_s);
    harness.press(Qt::Key_Tab);
    EXPECT_FALSE(input()->hasActiveFocus());
    // Tab has just moved the focus away, so the click brings it back before Ctrl+Enter, which
    // captures the line and closes the window.
    harness.click(input());
    harness.press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    ASSERT_EQ(created().size(), 2);
    EXPECT_EQ(created()[1].value(u"project_id"_s).toString(), u"p-work"_s) << "the project carries over";
    // Both captures came from the same opening, so the number at the end of the id went on from 0
    // to 1.
    EXPECT_TRUE(created()[1].value(u"id"_s).toString().endsWith(u"-1"_s));
}

TEST_F(QuickCaptureView, TheChipsShowTheEffectiveValuesAndTheirMenus)
{
    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    QQuickItem *effort = harness.find(u"effortChip"_s);
    // Nothing is typed yet, so the chip shows the default estimate, and it already counts as
    // active.
    EXPECT_EQ(effort->property("label").toString(), u"30 min"_s);
    EXPECT_TRUE(effort->property("active").toBool());
    harness.click(effort);
    QQuickItem *thirty = harness.find(u"effortMenu_30"_s);
    ASSERT_NE(thirty, nullptr);
    ASSERT_TRUE(harness.waitFor([&] { return thirty->isVisible(); }));
    // The heavier font marks the entry that is in effect, here 30, while the other entries stay at
    // medium weight.
    EXPECT_EQ(ViewHarness::findItem(thirty, u"effortMenuText"_s)->property("font").value<QFont>().weight(), QFont::DemiBold);
    EXPECT_EQ(ViewHarness::findItem(harness.find(u"effortMenu_15"_s), u"effortMenuText"_s)->property("font").value<QFont>().weight(),
        QFont::Medium);
    harness.click(harness.find(u"effortMenu_90"_s));
    // 90 minutes are written as one hour and the 30 left over.
    EXPECT_EQ(effort->property("label").toString(), u"1 h 30"_s);

    harness.click(harness.find(u"dateChip"_s));
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"dateMenu_today"_s); }));
    // No date is set yet, so there is nothing to remove and the menu has just its four choices.
    EXPECT_EQ(shownEntries(u"dateMenu"_s, u"dateMenu_"_s), 4);
    harness.click(harness.find(u"dateMenu_next_week"_s));
    EXPECT_EQ(harness.find(u"dateChip"_s)->property("active").toBool(), true);
    // 6 May plus five days is Monday, 11 May; the chip stores it as midnight, without the clock's
    // 10:00.
    EXPECT_EQ(model()->values().dueDate, QDateTime(QDate(2026, 5, 11), QTime(0, 0))) << "five days after a Wednesday";
    harness.click(harness.find(u"dateChip"_s));
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"dateMenu_none"_s); }));
    EXPECT_EQ(shownEntries(u"dateMenu"_s, u"dateMenu_"_s), 6) << "with the divider and No date";
    harness.press(Qt::Key_Escape);
    EXPECT_FALSE(windowGone()) << "Escape closes the menu first";

    harness.click(harness.find(u"goalChip"_s));
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"goalMenu_g-fit"_s); }));
    harness.click(harness.find(u"goalMenu_g-fit"_s));
    EXPECT_EQ(harness.find(u"goalChip"_s)->property("label").toString(), u"Fitness"_s);
    harness.click(harness.find(u"star2"_s));
    // The chip clicks took the focus, so the input has to get it back before anything is typed.
    harness.click(input());
    type(u"Run 5k"_s);
    harness.screenshotEveryLook(u"quick-capture-chips"_s);

    // A typed goal prefix makes a goal: its icon, its kind chip, no goal chip.
    harness.press(Qt::Key_Home);
    type(u"goal: "_s);
    EXPECT_EQ(harness.find(u"kindChip"_s)->property("label").toString(), u"Goal"_s);
    EXPECT_FALSE(shown(u"goalChipHolder"_s));
    EXPECT_EQ(harness.find(u"kindIcon"_s)->property("color").value<QColor>(), AppState::of()->getFacetColor(u"goal"_s));
    harness.click(harness.find(u"kindChip"_s));
    EXPECT_EQ(input()->property("text").toString(), u"Run 5k "_s) << "the kind chip removes the prefix";
    EXPECT_TRUE(shown(u"goalChipHolder"_s));

    // Without open goals the goal chip takes no room.
    AppState::of()->_nodes({});
    // The goals were just taken out of the state while the window is open, and _notify announces
    // that change to it before the chip is checked.
    AppState::of()->_notify();
    harness.settle();
    EXPECT_FALSE(shown(u"goalChipHolder"_s));
}

TEST_F(QuickCaptureView, CtrlShiftEnterHandsTheLineToTheFormAndShiftEnterOpensTheDetails)
{
    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    type(u"Plan trip 2h"_s);
    harness.press(Qt::Key_Return, Qt::ShiftModifier);
    // Shift+Enter moves the focus to the details field, and the typing below has to wait for that
    // or it would end up in the title line.
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"detailsField"_s)->hasActiveFocus(); }));
    type(u"Pack"_s);
    harness.press(Qt::Key_Return);
    type(u"light"_s);
    EXPECT_TRUE(created().isEmpty()) << "Enter in the details is a new line";
    EXPECT_EQ(model()->details(), u"Pack\nlight"_s);
    harness.press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    const QVariantList handed = owner->property("handed").toList();
    ASSERT_EQ(handed.size(), 1);
    // The draft holds the parsed line, not the raw one: "2h" has left the title and become 120
    // minutes, and the details arrive as the body.
    const QJsonObject draft = handed[0].toJsonObject();
    EXPECT_EQ(draft.value(u"id"_s).toString(), u"draft"_s);
    EXPECT_EQ(draft.value(u"title"_s).toString(), u"Plan trip"_s);
    EXPECT_EQ(draft.value(u"estimate_min"_s).toInt(), 120);
    EXPECT_EQ(draft.value(u"body"_s).toString(), u"Pack\nlight"_s);
    // Handing over is not a capture: the line reaches the form alone and no node is created as
    // well.
    EXPECT_TRUE(created().isEmpty());
}

TEST_F(QuickCaptureView, ACompactWindowNarrowsTheCard)
{
    QQuickItem *narrow = open(QSize(400, 760));
    ASSERT_NE(narrow, nullptr);
    // The card is narrower than its usual 600 here: 400 - 2 * 16 = 368, a margin of 16 pixels on
    // each side.
    EXPECT_EQ(narrow->width(), 368);
    type(u"Fix bike /Home !!! morgen"_s);
    harness.screenshotEveryLook(u"quick-capture-compact"_s);
}

} // namespace
} // namespace kirt
