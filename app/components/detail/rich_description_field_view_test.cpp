/*
 * Runs the QML description field in a window and works it as a user would, with clicks, key
 * presses and typed text. The results are read from item properties, from the model behind the
 * field and, for long texts, from the drawn pixels. A test loads one of two small QML pages, waits
 * for the layout to settle, taps the reading view to get an editor with the focus, and only then
 * types or formats. Waiting for the interface goes through the harness, while the field's own
 * delays pass only when the test clock is advanced. A QML warning left behind fails the test at
 * teardown.
 */
#include "rich_description_field_model.h"

#include "components/kit/formatted_text_model.h"
#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QKeyEvent>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The root plays the host. It records edits in lastEdit but does not write them back to value, so
// typing never returns to the field as a new host value. The fixed sourceKey keeps the field from
// starting afresh, and the object names are what the tests look items up by.
constexpr const char *fieldQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property string value
    property int maxLines: 0
    property int minLines: 5
    property real fontSize: 13
    property bool framed: false
    property bool allowExpand: true
    property string lastEdit
    property int edits: 0
    RichDescriptionField {
        objectName: "field"
        x: 20
        y: 20
        width: 400
        value: root.value
        sourceKey: "n1"
        minLines: root.minLines
        maxLines: root.maxLines
        fontSize: root.fontSize
        framed: root.framed
        allowExpand: root.allowExpand
        onEdited: text => { root.lastEdit = text; root.edits++; }
    }
}
)";

// The field in a scrolled page, as the detail panel holds it.
constexpr const char *pageQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    color: Theme.page
    property string value
    property int maxLines: 0
    Flickable {
        objectName: "page"
        anchors.fill: parent
        contentWidth: width
        contentHeight: field.height + 40
        RichDescriptionField {
            id: field
            objectName: "field"
            x: 20
            y: 20
            width: 400
            value: root.value
            maxLines: root.maxLines
            sourceKey: "n1"
        }
    }
}
)";

// Holds one line for each kind of block the pictures should show, with the inline styles spread
// over them: bold, italic, link, underline, code and strikethrough.
const QString sampleMarkdown = u"# Launch plan\n"
                               "Ship the **beta** to the *first* testers, see [the brief](https://example.org/brief).\n"
                               "## Steps\n"
                               "- Write the <u>release</u> notes\n"
                               "- [x] Book the room\n"
                               "1. Invite the team\n"
                               "> Keep it short\n"
                               "Run `make dist` and ~~wait~~ check."_s;

class DescriptionFieldView : public ::testing::Test {
protected:
    // Runs after each test, so a binding error or other QML warning fails a test whose own checks
    // passed.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    QQuickItem *load(const QVariantMap &properties, QSize size = QSize(640, 520))
    {
        QQuickItem *root = harness.load(fieldQml, size, properties);
        // An EXPECT rather than an ASSERT, because GoogleTest's fatal checks work only in
        // functions that return void. The warnings are printed since they usually tell why the QML
        // did not load.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A missing item counts as not shown, so this can ask about parts that may not have been
    // created. isVisible also takes hidden parents into account.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    RichDescriptionFieldModel *model() const
    {
        // The field is a QML type without a C++ class here, so its model is read as a property. It
        // is looked up on each call and thus belongs to the page loaded last.
        return item(u"field"_s)->property("model").value<RichDescriptionFieldModel *>();
    }
    QQuickItem *textArea() const { return item(u"descriptionTextArea"_s); }
    QString editorText() const { return textArea()->property("text").toString(); }
    // Sends characters as key events with key code 0, so they arrive as plain text and match no
    // shortcut. The window passes them to the item with the active focus, which means the wanted
    // editor must have the focus before this is called.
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
    void startEditing()
    {
        harness.click(item(u"descriptionReading"_s), QPointF(60, 10));
        // The focus may arrive some time after the click, and typing before that would miss the
        // editor. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(harness.waitFor([&] { return textArea()->hasActiveFocus(); }));
    }

    // Declared before the harness, so that the clock is in place before any field is created and
    // outlives the views.
    testing::TestClock clock {QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    ViewHarness harness;
};

TEST_F(DescriptionFieldView, ATapEditsAndCtrlBTogglesBoldWhileCtrlShiftBDoesNothing)
{
    load({{u"value"_s, u"note"_s}});
    EXPECT_TRUE(shown(u"descriptionReading"_s));
    EXPECT_FALSE(shown(u"descriptionToolbar"_s));
    startEditing();
    EXPECT_TRUE(shown(u"descriptionToolbar"_s));
    EXPECT_EQ(textArea()->property("cursorPosition").toInt(), 4) << "the caret starts at the end";

    harness.press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editorText(), u"note"_s);
    // The caret moves from 4 to 6, between the two pairs of stars, which is why the letters typed
    // next land inside the markers.
    harness.press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(editorText(), u"note****"_s);
    typeText(u"big"_s);
    EXPECT_EQ(editorText(), u"note**big**"_s);
    // The typed word is styled as it is typed: bold, its markers dimmed.
    const QTextBlock block = textArea()->property("textDocument").value<QQuickTextDocument *>()->textDocument()->firstBlock();
    // Reads the extra formats laid over the block's layout, where highlighting is kept apart from
    // the document's own character formats. The first range covering the position decides, and -1
    // means that none does, which matches no font weight.
    const auto weightAt = [&](int position) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (position >= range.start && position < range.start + range.length)
                return range.format.fontWeight();
        }
        return -1;
    };
    // In "note**big**" offset 7 is the "i" of the bold word and offset 4 the first star. The
    // marker must keep the normal weight while the word is bold.
    EXPECT_EQ(weightAt(7), 700);
    EXPECT_EQ(weightAt(4), 400);
    EXPECT_EQ(item(u"root"_s)->property("lastEdit").toString(), u"note**big**"_s);

    harness.click(item(u"descDone"_s));
    EXPECT_FALSE(shown(u"descriptionToolbar"_s));
    EXPECT_FALSE(textArea()->hasActiveFocus());
}

TEST_F(DescriptionFieldView, TheToolbarKeepsTheFocusInTheEditorAndOffersExpandOnlyWhenAllowed)
{
    load({{u"value"_s, u"word"_s}, {u"allowExpand"_s, false}});
    startEditing();
    for (const QString &name : {u"descBold"_s, u"descItalic"_s, u"descUnderline"_s, u"descLink"_s, u"descSpacer"_s,
             u"descDone"_s})
        EXPECT_TRUE(shown(name)) << name.toStdString();
    EXPECT_FALSE(shown(u"descExpand"_s));

    textArea()->setProperty("cursorPosition", 0);
    // Selects through the editor itself, so the model learns of the range only by the editor's own
    // report, as it would from a user.
    QMetaObject::invokeMethod(textArea(), "select", Q_ARG(int, 0), Q_ARG(int, 4));
    harness.click(item(u"descUnderline"_s));
    EXPECT_EQ(editorText(), u"<u>word</u>"_s);
    EXPECT_TRUE(textArea()->hasActiveFocus()) << "a toolbar press is no tap outside the editor";
    EXPECT_EQ(textArea()->property("selectedText").toString(), u"word"_s);
    // Well past the 250 ms after which a lost focus ends editing, so a toolbar click that had
    // taken the focus for good would show here.
    clock.advance(1s);
    EXPECT_TRUE(model()->editing());
}

TEST_F(DescriptionFieldView, TheLinkDialogReplacesTheSelectionOrLeavesTheTextWhenCancelled)
{
    load({{u"value"_s, u"see here now"_s}});
    startEditing();
    // Offsets 4..8 cover "here", the word that the dialog must offer as the link text.
    QMetaObject::invokeMethod(textArea(), "select", Q_ARG(int, 4), Q_ARG(int, 8));

    harness.press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"linkTextField"_s) != nullptr; }));
    EXPECT_TRUE(model()->dialogOpen());
    EXPECT_EQ(item(u"linkTextField"_s)->property("text").toString(), u"here"_s);
    // The editor has lost the focus to the dialog for longer than the 250 ms limit; editing goes
    // on only because the dialog is open.
    clock.advance(1s);
    EXPECT_TRUE(model()->editing()) << "the dialog's focus is no focus loss";
    harness.press(Qt::Key_Escape);
    ASSERT_TRUE(harness.waitFor([&] { return !model()->dialogOpen(); }));
    EXPECT_EQ(editorText(), u"see here now"_s);
    EXPECT_TRUE(harness.waitFor([&] { return textArea()->hasActiveFocus(); })) << "the focus is back in the editor";

    // Opens the dialog a second time, now from the toolbar and without selecting again. The link
    // can replace "here" only if the selection outlived the cancelled dialog.
    harness.click(item(u"descLink"_s));
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"linkTextField"_s) != nullptr; }));
    item(u"linkTextField"_s)->setProperty("text", u"site"_s);
    // Typed without a scheme; the finished link is expected to have https added.
    item(u"linkUrlField"_s)->setProperty("text", u"example.org"_s);
    harness.settle();
    harness.click(item(u"primary"_s));
    ASSERT_TRUE(harness.waitFor([&] { return editorText() == u"see [site](https://example.org) now"_s; }))
        << editorText().toStdString();
    // The link starts at 4 and is 27 characters long: 6 for the bracketed text and 21 for the
    // address with its parentheses. That puts the caret at 31.
    EXPECT_EQ(textArea()->property("cursorPosition").toInt(), 31) << "the caret follows the link";
    EXPECT_EQ(textArea()->property("selectedText").toString(), QString());
    EXPECT_EQ(item(u"root"_s)->property("lastEdit").toString(), u"see [site](https://example.org) now"_s);
}

TEST_F(DescriptionFieldView, ABlankDescriptionShowsTheHintWithoutAnExpandButton)
{
    load({{u"value"_s, u"   \n  \n"_s}});
    EXPECT_TRUE(shown(u"readingHint"_s));
    EXPECT_FALSE(shown(u"readingText"_s));
    EXPECT_FALSE(shown(u"readingExpand"_s));
    // Loads the page again with real text to show the opposite state: the same three items swap
    // their visibility.
    load({{u"value"_s, u"Some **text**"_s}});
    EXPECT_FALSE(shown(u"readingHint"_s));
    EXPECT_TRUE(shown(u"readingText"_s));
    EXPECT_TRUE(shown(u"readingExpand"_s));
}

TEST_F(DescriptionFieldView, TheZoomCardKeepsItsReadingBoxAt108PixelsAndScrollsInside)
{
    // Twelve lines are well over the limit of four, so the box has to stop growing and scroll.
    QString longText;
    for (int i = 1; i <= 12; ++i)
        longText += u"Line number %1 of a long description\n"_s.arg(i);
    load({{u"value"_s, longText}, {u"minLines"_s, 2}, {u"maxLines"_s, 4}, {u"fontSize"_s, 14}, {u"framed"_s, true}});
    QQuickItem *reading = item(u"descriptionReading"_s);
    // The limit comes to 4 lines * 14 * 1.5 + 24 = 108, whatever the length of the text.
    EXPECT_DOUBLE_EQ(reading->height(), 108);
    QQuickItem *scroller = item(u"readingScroller"_s);
    EXPECT_GT(scroller->property("contentHeight").toDouble(), scroller->height());
    EXPECT_TRUE(scroller->property("interactive").toBool());
}

TEST_F(DescriptionFieldView, TheLargerViewTakesTheFocusAndTheSmallFieldFollowsIt)
{
    QQuickItem *root = load({{u"value"_s, u"short"_s}}, QSize(900, 700));
    startEditing();
    harness.click(item(u"descExpand"_s));
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"expandedField"_s) != nullptr; }));
    EXPECT_TRUE(model()->dialogOpen());
    QQuickItem *expanded = item(u"expandedField"_s);
    // The small field and the large one both hold an item of this name, so the search is confined
    // to the dialog's field. A search of the whole window could return the small editor.
    QQuickItem *largeArea = ViewHarness::findItem(expanded, u"descriptionTextArea"_s);
    ASSERT_NE(largeArea, nullptr);
    ASSERT_TRUE(harness.waitFor([&] { return largeArea->hasActiveFocus(); })) << "the large field takes the focus";
    EXPECT_EQ(largeArea->property("cursorPosition").toInt(), 5) << "with the caret at the end";

    // The keys go to the window's focused item, now the large editor. The small field's model and
    // the host must both end up with the new text, although nothing was typed into the small
    // field.
    typeText(u" and long"_s);
    EXPECT_EQ(model()->text(), u"short and long"_s);
    EXPECT_EQ(root->property("lastEdit").toString(), u"short and long"_s);
    clock.advance(1s);
    EXPECT_TRUE(model()->editing()) << "the small field stays in editing while the dialog is open";

    harness.click(item(u"expandedClose"_s));
    ASSERT_TRUE(harness.waitFor([&] { return !model()->dialogOpen(); }));
    // Looked up after the dialog has closed, so this reads the small editor and shows that it
    // displays the text typed in the dialog.
    EXPECT_EQ(editorText(), u"short and long"_s);
}

// Enough lines of Markdown for Qt's text editor to build only the lines in sight.
QString longMarkdown()
{
    QString text;
    // Stops with the first line that brings the text to 14000 characters or more. Each tenth line
    // is a heading, so line heights differ, and the text ends in a line break.
    for (int i = 1; text.size() < 14000; ++i)
        text += i % 10 == 0 ? u"## Chapter %1\n"_s.arg(i) : u"Line %1 with **bold** and *slanted* words, `code` and more\n"_s.arg(i);
    return text;
}

// How many pixel rows of the window across `band` (window coordinates) hold text-like dark or
// light marks against the page, on a grab of the window.
int rowsWithMarks(const QImage &image, QRect band)
{
    // The top left pixel of the band is taken as the page colour, so it must lie on bare
    // background and not on a letter or a border; otherwise nearly all rows would count.
    const QColor page = image.pixelColor(band.left(), band.top());
    int rows = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Compares lightness, on a scale of 0 to 255, in both directions, so dark text on a
            // light page and light text on a dark one both count. Marks within 60 of the page are
            // too faint to count.
            if (std::abs(pixel.lightness() - page.lightness()) > 60) {
                ++rows;
                // One clear pixel is enough for a row, so the result counts rows and not marks.
                break;
            }
        }
    }
    return rows;
}

// A long description that grows with its text leaves the page around it to bound the lines the
// editor draws: a keystroke rebuilds only those, and scrolling the page brings the lines coming
// into sight. A box that scrolls its text bounds them itself.
TEST_F(DescriptionFieldView, ALongDescriptionDrawsTheLinesInSightOfItsPage)
{
    // Loaded before the page, so that the text is laid out with the font from the start.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    const QString text = longMarkdown();
    QQuickItem *root = harness.load(pageQml, QSize(460, 520), {{u"value"_s, text}});
    ASSERT_NE(root, nullptr);
    harness.settle();
    startEditing();
    typeText(u"z"_s);
    // The caret starts at the end of the text, so the letter is appended. This must hold before
    // the checks on drawing mean anything.
    ASSERT_EQ(model()->text(), text + u"z"_s);

    QQuickItem *area = textArea();
    QQuickItem *page = item(u"page"_s);
    EXPECT_EQ(area->viewportItem(), page) << "the page, not the editor's own box as tall as the text, bounds it";
    // Without a text several pages tall, the next check would pass even if the editor drew all its
    // lines.
    EXPECT_GT(area->height(), 4 * page->height());
    EXPECT_LE(area->clipRect().height(), page->height());

    // Scrolled deep into the text, the lines there are drawn, after a keystroke too.
    const QRect band(40, 60, 360, 400);
    // Two depths, so that lines have to be built anew after each jump and not merely left over
    // from the first view.
    for (const double share : {0.4, 0.7}) {
        const double contentY = share * area->height();
        page->setProperty("contentY", contentY);
        harness.settle();
        EXPECT_GT(rowsWithMarks(harness.grab(), band), 120) << "scrolled to " << contentY;
    }
    // The page is still scrolled to the deeper place, so this window point, inside the band, maps
    // to a spot far down in the text area. It is turned into a text offset to put the caret there.
    const QPointF inSight = area->mapFromScene(QPointF(200, 260));
    int position = -1;
    QMetaObject::invokeMethod(area, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, inSight.x()),
                              Q_ARG(qreal, inSight.y()));
    // Fails both when the call left the -1 in place and when the spot is too near the start to
    // test a keystroke deep in the text.
    ASSERT_GT(position, 5000);
    QMetaObject::invokeMethod(area, "select", Q_ARG(int, position), Q_ARG(int, position));
    typeText(u"y"_s);
    EXPECT_EQ(model()->text().at(position), u'y');
    // The same threshold as before the keystroke, so lines that vanished when the text was rebuilt
    // would be noticed.
    EXPECT_GT(rowsWithMarks(harness.grab(), band), 120);
    harness.screenshotEveryLook(u"description-editing-long"_s);

    // With a line limit the editor's box scrolls the text and bounds it.
    root = harness.load(pageQml, QSize(460, 520), {{u"value"_s, text}, {u"maxLines"_s, 6}});
    ASSERT_NE(root, nullptr);
    harness.settle();
    startEditing();
    QQuickItem *box = textArea();
    EXPECT_NE(box->viewportItem(), item(u"page"_s));
    EXPECT_LE(box->clipRect().height(), item(u"descriptionEditor"_s)->height());
    typeText(u"z"_s);
    EXPECT_EQ(model()->text(), text + u"z"_s);
    const QRect boxInWindow = item(u"descriptionEditor"_s)->mapRectToScene(item(u"descriptionEditor"_s)->boundingRect()).toRect();
    // The band is drawn in by 16 pixels at the sides and 14 at top and bottom. This keeps its
    // corner, which supplies the background colour, off the edge of the box.
    EXPECT_GT(rowsWithMarks(harness.grab(), boxInWindow.adjusted(16, 14, -16, -14)), 40);
}

// Both emphasis characters draw as italics, escapes show their character alone, and a word
// with "_" inside stays a word.
TEST_F(DescriptionFieldView, UnderscoreItalicsDrawLikeStarItalics)
{
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    load({{u"value"_s, u"Ship the _Short_ list and the *long* one.\nKeep snake_case, \\*stars\\* and \\_lines\\_ as typed."_s}},
        QSize(460, 160));
    QQuickItem *text = item(u"readingText"_s);
    // The formatted lines are read from the model inside the text item, which allows an exact
    // check of the markup without comparing pixels.
    auto *formatted = text->findChild<FormattedTextModel *>();
    ASSERT_NE(formatted, nullptr);
    const QVariantList lines = formatted->lines();
    ASSERT_EQ(lines.size(), 2);
    const QString first = lines[0].toMap().value(u"html"_s).toString();
    EXPECT_TRUE(first.contains(u"<span style=\"font-style:italic;\">Short</span>"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"<span style=\"font-style:italic;\">long</span>"_s)) << first.toStdString();
    // The first line has underscores only as markers, so none may be left once they have become
    // italics.
    EXPECT_FALSE(first.contains(u'_'));
    // Comparing the whole line proves several things at once: the backslashes are gone, the
    // escaped characters start no italics, and snake_case is left untouched.
    EXPECT_EQ(lines[1].toMap().value(u"html"_s).toString(), u"Keep snake_case, *stars* and _lines_ as typed."_s);
    harness.screenshotEveryLook(u"description-reading-underscore"_s);
}

// Pictures for review: the reading view empty and filled, the editor with its toolbar, and the
// larger view, in both themes and languages.
TEST_F(DescriptionFieldView, Pictures)
{
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    load({{u"value"_s, QString()}}, QSize(460, 200));
    harness.screenshotEveryLook(u"description-reading-empty"_s);
    load({{u"value"_s, sampleMarkdown}}, QSize(460, 360));
    harness.screenshotEveryLook(u"description-reading-filled"_s);
    // Loaded again in a taller window, 420 instead of 360 pixels, before the tap that opens the
    // editor.
    load({{u"value"_s, sampleMarkdown}}, QSize(460, 420));
    startEditing();
    harness.screenshotEveryLook(u"description-editing"_s);
    load({{u"value"_s, sampleMarkdown}}, QSize(900, 720));
    startEditing();
    harness.click(item(u"descExpand"_s));
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"expandedField"_s) != nullptr; }));
    harness.screenshotEveryLook(u"description-expanded"_s);
    // Closes the dialog and waits until the model agrees, so that the fixture is not taken down
    // with the dialog still open.
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(harness.waitFor([&] { return !model()->dialogOpen(); }));
}

} // namespace
} // namespace kirt
