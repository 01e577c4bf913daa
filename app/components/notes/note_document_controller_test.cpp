/*
 * Tests a note's controller mostly by comparing Markdown before and after an operation, then
 * checks the free helpers for link requests, link opening, image paths, preview nodes and image
 * drawing. OpenNote plays the part of the editor view: it reports the selection, inserts text
 * straight into the document and offers single keys to the automatic formats before typing them.
 * Several tests also pass the resulting Markdown through a second document, to show that the
 * stored form reads back unchanged. Offsets count the document's text, not its Markdown markers.
 */
#include "formatted_note_editor_model.h"
#include "note_document_controller.h"
#include "note_image_embeds.h"

#include "functions/note_markdown.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A note's document opened from Markdown, as the editor holds it.
struct OpenNote {
    explicit OpenNote(const QString &markdown) : controller(&document, markdown) { }

    // Types text at the cursor as the text field would, without automatic formats.
    void type(const QString &text)
    {
        // The text goes in through a cursor of its own and not through a controller method, the
        // way an edit in a text field would.
        QTextCursor cursor(&document);
        // Just the base is read, so a selected range is not replaced; collapse the selection
        // before typing.
        cursor.setPosition(controller.selectionBase());
        cursor.insertText(text);
        // No view reports the caret here, so the move past the new text is passed on by hand. The
        // next call reads it back from selectionBase().
        controller.setSelection(cursor.position(), cursor.position());
    }
    // Types one key that may trigger an automatic format.
    void typeKey(QChar key)
    {
        // A taken key must not be typed as well. Nothing sets the selection in that case, so the
        // next key lands where the controller left its own: for "# Big" that has to be offset 0
        // again when "B" arrives.
        if (!controller.autoFormatBefore(key))
            type(QString(key));
    }
    void select(int from, int to) { controller.setSelection(from, to); }
    // The Markdown after a save and a fresh open: what a later session shows.
    QString reopened() const
    {
        // A second, empty document means that nothing but the Markdown carries over; a format held
        // in the first document alone would be lost here.
        QTextDocument again;
        NoteDocumentController other(&again, controller.markdown());
        return other.markdown();
    }

    // Declared before the controller because members are initialised in this order and the
    // controller fills the document in its constructor. Destruction runs the other way round, so
    // the controller goes first.
    QTextDocument document;
    NoteDocumentController controller;
};

TEST(NoteDocumentController, OpensAtTheStartWithAnEmptyHistory)
{
    OpenNote note(u"# Plan\n\nFirst **step**"_s);
    EXPECT_EQ(note.controller.markdown(), u"# Plan\n\nFirst **step**"_s);
    EXPECT_EQ(note.controller.selectionStart(), 0);
    // Filling the document is itself an edit; if it stayed in the history, the first undo would
    // take the opening content away.
    EXPECT_FALSE(note.document.isUndoAvailable()) << "the opening content is no step to undo";

    OpenNote blank(u"  \n\t\n"_s);
    EXPECT_EQ(blank.controller.markdown(), QString());
    // Blank Markdown still leaves one empty line, and its line break counts as 1.
    EXPECT_EQ(blank.controller.length(), 1);
}

TEST(NoteDocumentController, HeadingsToggleByLevel)
{
    OpenNote note(u"## Title\n\nbody"_s);
    // A caret anywhere in the line is enough for a line format. Offset 2 lies between "Ti" and
    // "tle", as the "## " is not part of the text.
    note.select(2, 2);
    EXPECT_EQ(note.controller.headingLevel(), 2);
    note.controller.toggleHeading(2);
    EXPECT_EQ(note.controller.markdown(), u"Title\n\nbody"_s) << "the level the line has makes it plain";
    note.controller.toggleHeading(1);
    EXPECT_EQ(note.controller.markdown(), u"# Title\n\nbody"_s);
    note.controller.toggleHeading(7);
    EXPECT_EQ(note.controller.markdown(), u"### Title\n\nbody"_s) << "any other level is level 3";
    EXPECT_EQ(note.reopened(), note.controller.markdown());
    // One undo goes back from level 3 to level 1, not to the plain line before that.
    note.document.undo();
    EXPECT_EQ(note.controller.markdown(), u"# Title\n\nbody"_s) << "each change is one step of the history";
}

TEST(NoteDocumentController, InlineFormatsToggleOverTheWholeSelection)
{
    OpenNote note(u"**bold** and plain"_s);
    note.select(0, 4);
    EXPECT_TRUE(note.controller.hasInline(NoteInline::Bold));
    note.controller.toggleInline(NoteInline::Bold);
    EXPECT_EQ(note.controller.markdown(), u"bold and plain"_s) << "bold on an all-bold selection removes it";

    // A selection only partly bold turns bold as a whole.
    note.select(0, 4);
    note.controller.toggleInline(NoteInline::Bold);
    // Covers "ld and": "ld" is bold and " and" is not, so the toggle sets bold, which joins the
    // existing run into "bold and".
    note.select(2, 8);
    EXPECT_FALSE(note.controller.hasInline(NoteInline::Bold));
    note.controller.toggleInline(NoteInline::Bold);
    EXPECT_EQ(note.controller.markdown(), u"**bold and** plain"_s);

    // Each format gets a fresh note, so that no marker can combine with one from an earlier round.
    for (const auto &[kind, marked] : {std::pair {NoteInline::Italic, u"_plain_"_s}, std::pair {NoteInline::Strike, u"~~plain~~"_s},
             std::pair {NoteInline::Code, u"`plain`"_s}, std::pair {NoteInline::Underline, u"<u>plain</u>"_s}}) {
        OpenNote one(u"plain"_s);
        one.select(0, 5);
        one.controller.toggleInline(kind);
        EXPECT_EQ(one.controller.markdown(), marked);
        EXPECT_EQ(one.reopened(), marked);
    }

    // At a collapsed cursor the format applies to what is typed next.
    OpenNote typed(u"a"_s);
    typed.select(1, 1);
    // Nothing changes in the text yet. Text inserted after the plain "a" would normally take over
    // its plain format, so bold has to be remembered for offset 1 until "bc" arrives.
    typed.controller.toggleInline(NoteInline::Bold);
    typed.type(u"bc"_s);
    EXPECT_EQ(typed.controller.markdown(), u"a**bc**"_s);
}

TEST(NoteDocumentController, LineFormatsToggleOnEverySelectedLine)
{
    OpenNote note(u"one\n\ntwo"_s);
    // The text is "one" and "two" with a break after each, 8 in all, so length() - 1 is 7, the end
    // of the last line.
    note.select(0, int(note.controller.length() - 1));
    note.controller.toggleLine(NoteLineKind::Checklist);
    EXPECT_EQ(note.controller.markdown(), u"- [ ] one\n- [ ] two"_s);
    EXPECT_EQ(note.reopened(), note.controller.markdown());
    note.controller.toggleLine(NoteLineKind::Checklist);
    EXPECT_EQ(note.controller.markdown(), u"one\n\ntwo"_s);

    note.controller.toggleLine(NoteLineKind::Numbered);
    EXPECT_EQ(note.controller.markdown(), u"1. one\n2. two"_s);
    // Another list kind replaces the current one in a single toggle; the lines do not turn plain
    // first.
    note.controller.toggleLine(NoteLineKind::Bullet);
    EXPECT_EQ(note.controller.markdown(), u"* one\n* two"_s);
    // Takes the bullets off again, so the quote starts from plain lines.
    note.controller.toggleLine(NoteLineKind::Bullet);
    note.controller.toggleLine(NoteLineKind::Quote);
    EXPECT_EQ(note.controller.markdown(), u"> one\n> two"_s);
    EXPECT_EQ(note.reopened(), note.controller.markdown());
}

TEST(NoteDocumentController, TabNestsListLinesAndShiftTabLiftsThem)
{
    OpenNote note(u"* one\n* two"_s);
    // Offset 6 is inside "two", which starts at 4, so the first item keeps its level.
    note.select(6, 6);
    note.controller.indent(1);
    EXPECT_EQ(note.controller.markdown(), u"* one\n  * two"_s);
    EXPECT_EQ(note.reopened(), note.controller.markdown());
    note.controller.indent(-1);
    EXPECT_EQ(note.controller.markdown(), u"* one\n* two"_s);
    // Lifting an item that is already at the top level must neither end the list nor change the
    // text.
    note.controller.indent(-1);
    EXPECT_EQ(note.controller.markdown(), u"* one\n* two"_s) << "the top level stays";
}

// Keys to type one by one into an empty note, and the Markdown expected both right after typing
// and after reopening.
struct PrefixCase {
    const char *typed;
    const char *markdown;
};

class TypedLinePrefixes : public ::testing::TestWithParam<PrefixCase> { };

TEST_P(TypedLinePrefixes, BecomeTheLineFormatAndSurviveTheRoundTrip)
{
    // Braces are needed: with parentheses around QString() this line would declare a function.
    OpenNote note {QString()};
    for (const QChar c : QString::fromUtf8(GetParam().typed))
        note.typeKey(c);
    const QString expected = QString::fromUtf8(GetParam().markdown);
    EXPECT_EQ(note.controller.markdown(), expected);
    EXPECT_EQ(note.reopened(), expected);
}

// Both "-" and "*" are stored as "*". Four hashes match no prefix, so they stay text and the first
// is escaped. In "a# b" the hash is not at the line's start, so the space is simply typed.
INSTANTIATE_TEST_SUITE_P(NoteDocumentController, TypedLinePrefixes,
    ::testing::Values(PrefixCase {"# Big", "# Big"}, PrefixCase {"## Part", "## Part"},
        PrefixCase {"### Small", "### Small"}, PrefixCase {"- item", "* item"}, PrefixCase {"* item", "* item"},
        PrefixCase {"1. first", "1. first"}, PrefixCase {"[] todo", "- [ ] todo"},
        PrefixCase {"> said", "> said"}, PrefixCase {"``` x = 1", "```\nx = 1\n```"},
        PrefixCase {"#### four", "\\#### four"}, PrefixCase {"a# b", "a# b"}));

TEST(NoteDocumentController, ATypedAddressAndABlankGiveALink)
{
    OpenNote note {QString()};
    for (const QChar c : u"see https://example.org/a and"_s)
        note.typeKey(c);
    EXPECT_EQ(note.controller.markdown(), u"see [https://example.org/a](https://example.org/a) and"_s);
    EXPECT_EQ(note.reopened(), note.controller.markdown());
    // The address starts at offset 4 and is 21 characters long, so it ends at 25. Offset 6 is
    // inside it and 26 is just past the blank.
    EXPECT_EQ(note.controller.linkAt(6), u"https://example.org/a"_s);
    EXPECT_EQ(note.controller.linkAt(26), QString()) << "the blank after the address is no link";

    OpenNote www {QString()};
    for (const QChar c : u"www.example.org\n"_s)
        www.typeKey(c);
    EXPECT_EQ(www.controller.markdown(), u"[www.example.org](https://www.example.org)"_s);
}

TEST(NoteLinkRequest, TheBarePrefixInsertsNothingAndAnEmptyTextShowsTheAddress)
{
    EXPECT_FALSE(noteLinkRequest(u"docs"_s, u"https://"_s));
    // Blanks around the address are dropped before it is compared with the bare prefix.
    EXPECT_FALSE(noteLinkRequest(u"docs"_s, u"  https:// "_s));
    EXPECT_FALSE(noteLinkRequest(u"docs"_s, u"  "_s));
    // A text of blanks counts as empty, so the trimmed address serves as both text and target.
    const auto bare = noteLinkRequest(u"  "_s, u" https://example.org "_s);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->text, u"https://example.org"_s);
    EXPECT_EQ(bare->url, u"https://example.org"_s);
    const auto any = noteLinkRequest(u"x"_s, u"not an address"_s);
    ASSERT_TRUE(any) << "any address but the bare prefix is taken";
    EXPECT_EQ(any->url, u"not an address"_s);
}

TEST(NoteLinkFollowing, OnlyAddressesThatNameAWebOrMailSchemeOpen)
{
    // The scheme decides, in either letter case and with surrounding blanks ignored. An address
    // without a scheme is refused here, although noteLinkRequest accepts one.
    const QList<std::pair<QString, bool>> cases {
        {u"https://example.org/a"_s, true},
        {u"HTTP://example.org"_s, true},
        {u"mailto:team@example.org"_s, true},
        {u" https://example.org "_s, true},
        {u"file:///etc/passwd"_s, false},
        {u"ms-settings:"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"example.org"_s, false},
        {QString(), false},
    };
    for (const auto &[url, follows] : cases)
        EXPECT_EQ(isFollowableNoteLink(url), follows) << url.toStdString();
}

TEST(NoteDocumentController, ALinkReplacesTheSelection)
{
    OpenNote note(u"read the docs today"_s);
    QList<int> cursor;
    // Collects the cursor of every request, so the comparison below also proves that exactly one
    // was sent.
    QObject::connect(&note.controller, &NoteDocumentController::selectRequested, [&](int, int extent) { cursor << extent; });
    note.select(9, 13);
    EXPECT_EQ(note.controller.selectedText(), u"docs"_s);
    // "docs" spans 9 to 13; "manual" has 6 characters, so the cursor belongs at 9 + 6 = 15.
    note.controller.insertLink(u"manual"_s, u"https://example.org"_s);
    EXPECT_EQ(note.controller.markdown(), u"read the [manual](https://example.org) today"_s);
    EXPECT_EQ(cursor, QList<int> {15}) << "the cursor lands right after the link text";
}

TEST(NoteDocumentController, ImagesStandOnTheirOwnLineAndLandWhereTheCursorWas)
{
    OpenNote note(u"first\n\nsecond"_s);
    // Offset 3 is inside "first", so the line is split into "fir" and "st" with the image on a
    // line between them.
    note.controller.insertImage(3, u"kirt-file://ws/n/a.png"_s, u"a.png"_s);
    EXPECT_EQ(note.controller.markdown(), u"fir\n\n![a.png](kirt-file://ws/n/a.png)\n\nst\n\nsecond"_s);
    // Past the end: on a line after the last one.
    note.controller.insertImage(500, u"kirt-file://ws/n/b.png"_s, u"b.png"_s);
    EXPECT_TRUE(note.controller.markdown().endsWith(u"second\n\n![b.png](kirt-file://ws/n/b.png)"_s))
        << note.controller.markdown().toStdString();
    // "fir" takes offsets 0 to 2 and its break 3, which puts the first image at 4. The second
    // image went in at the end and did not move it.
    const auto image = note.controller.imageAt(4);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->source, u"kirt-file://ws/n/a.png"_s);
    EXPECT_EQ(note.reopened(), note.controller.markdown());
}

TEST(NoteImageEmbedRules, AStoredPathLoadsOnlyWhenWellFormedAndOwned)
{
    const QStringList mine {u"ws1"_s, u"ws2"_s};
    struct Case {
        QString source;
        std::optional<QString> path;
    };
    // The result is the source without its scheme. The first segment must be in the list, more
    // must follow it, and empty, "." and ".." segments are refused; a space in a name is fine.
    const QList<Case> cases {
        {u"kirt-file://ws1/note/a.png"_s, u"ws1/note/a.png"_s},
        {u"kirt-file://ws2/n/x y.png"_s, u"ws2/n/x y.png"_s},
        {u"kirt-file://other/note/a.png"_s, std::nullopt},
        {u"kirt-file://ws1/../other/a.png"_s, std::nullopt},
        {u"kirt-file://ws1/./a.png"_s, std::nullopt},
        {u"kirt-file://ws1//a.png"_s, std::nullopt},
        {u"kirt-file://ws1"_s, std::nullopt},
        {u"kirt-file://"_s, std::nullopt},
        {u"https://example.org/a.png"_s, std::nullopt},
    };
    // A missing path is turned into "none" on both sides, so that refusals and paths compare as
    // plain strings.
    for (const Case &c : cases)
        EXPECT_EQ(noteImageStoragePath(c.source, mine).value_or(u"none"_s), c.path.value_or(u"none"_s)) << c.source.toStdString();

    EXPECT_TRUE(isLoadableWebImage(u"https://example.org/a.png"_s));
    // Images are stricter than links: plain http is refused here, while isFollowableNoteLink
    // accepts it.
    EXPECT_FALSE(isLoadableWebImage(u"http://example.org/a.png"_s));
    EXPECT_FALSE(isLoadableWebImage(u"file:///etc/passwd"_s));
    EXPECT_FALSE(isLoadableWebImage(QString()));
}

TEST(NoteImageEmbedRules, ThePreviewNodeIsNamedByTheAltOrThePathsLastSegment)
{
    // The time is passed in, so createdAt can be compared exactly.
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    const Node unnamed = noteImagePreviewNode(u"ws/note/chart.png"_s, QString(), now);
    EXPECT_EQ(unnamed.id, u"note-image"_s);
    EXPECT_EQ(unnamed.title, QString());
    EXPECT_EQ(unnamed.fileName, u"chart.png"_s);
    EXPECT_EQ(unnamed.filePath, u"ws/note/chart.png"_s);
    EXPECT_EQ(unnamed.kind, u"file"_s);
    EXPECT_EQ(unnamed.facets, QStringList {u"file"_s});
    EXPECT_EQ(unnamed.createdAt, now);
    // The title keeps the blanks as given; just the file name treats them as missing and falls
    // back to the path's last segment.
    const Node spaces = noteImagePreviewNode(u"ws/note/chart.png"_s, u"  "_s, now);
    EXPECT_EQ(spaces.title, u"  "_s);
    EXPECT_EQ(spaces.fileName, u"chart.png"_s);
    const Node named = noteImagePreviewNode(u"ws/note/chart.png"_s, u"Sales"_s, now);
    EXPECT_EQ(named.fileName, u"Sales"_s);
}

TEST(NoteImageEmbedRules, ALargeImageIsDrawnNoHigherThanTheLimitAndANarrowOneKeepsItsSize)
{
    const QImage tall(200, 2000, QImage::Format_RGB32);
    // The height limit decides: 360 / 2000 = 0.18, and 200 * 0.18 = 36, far below the width limit
    // of 800.
    const QImage fitted = fitNoteImage(tall, 800, 360);
    EXPECT_EQ(fitted.height(), 360);
    EXPECT_EQ(fitted.width(), 36);
    // Already within both limits, so it must not be enlarged.
    const QImage narrow(40, 30, QImage::Format_RGB32);
    EXPECT_EQ(fitNoteImage(narrow, 800, 360).size(), QSize(40, 30));
}

TEST(NoteImageEmbedRules, AWebImageHasRoundedCornersInsideAOnePixelBorder)
{
    // This format has no alpha channel, so the result needs one of its own for the corners to read
    // as transparent.
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(QColor(0x2A, 0x9D, 0x8F));
    const QColor border(0x80, 0x80, 0x80);
    const QImage framed = frameNoteWebImage(photo, border);
    // Stops the test on a wrong size, as the pixels read below assume 200 by 100.
    ASSERT_EQ(framed.size(), photo.size());
    EXPECT_EQ(qAlpha(framed.pixel(0, 0)), 0) << "the corner is clipped away";
    EXPECT_EQ(qAlpha(framed.pixel(199, 99)), 0);
    EXPECT_EQ(framed.pixelColor(100, 50), QColor(0x2A, 0x9D, 0x8F)) << "the inside is the picture";
    // Read halfway along the edge, away from the rounded corners, where the border colour must be
    // unblended.
    EXPECT_EQ(framed.pixelColor(0, 50), border) << "the edge is the border";
    EXPECT_EQ(framed.pixelColor(100, 99), border);
}

} // namespace
} // namespace kirt
