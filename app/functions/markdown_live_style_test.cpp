/*
 * Checks Markdown styling on two paths: the span builder, which turns a whole text into runs, and
 * the highlighter, which puts formats on a document's blocks. Expected styles are derived from the
 * base style by changing single fields, so comparing whole styles also catches a field that
 * changed without being named. Small helpers find the run at a position, or at the first match of
 * a part of the text.
 */
#include "markdown_live_style.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The four colours differ from one another, so a style that takes the wrong palette entry compares
// unequal.
const QColor text(0x11, 0x22, 0x33);
const QColor muted(0x80, 0x80, 0x80, 153);
const QColor note(0xAA, 0x77, 0x00);
const QColor accent(0x00, 0x66, 0xCC);

MarkdownLivePalette palette()
{
    // A base size of 10 keeps scaled sizes easy to read: a factor of 1.7 gives 17.
    return {.text = text, .muted = muted, .note = note, .accent = accent, .baseFontSize = 10};
}

// The style that position `at` of the text is drawn in.
MarkdownLiveStyle styleAt(const QString &markdown, qsizetype at)
{
    const MarkdownLiveSpans spans = buildMarkdownLiveSpans(markdown, palette());
    for (const MarkdownLiveRun &run : spans.runs) {
        // A run covers a half-open range: start 0 with length 2 holds positions 0 and 1. The empty
        // run of an empty text therefore matches no position.
        if (at >= run.start && at < run.start + run.length)
            return run.style;
    }
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned.
    ADD_FAILURE() << "no run covers " << at;
    return {};
}
MarkdownLiveStyle styleOf(const QString &markdown, const QString &part)
{
    // Only the first character of the first match is looked at, so a part has to carry enough of
    // its neighbours to be unique: in "a **bold** b", "**b" finds the opening marker and "** b"
    // the closing one.
    const qsizetype at = markdown.indexOf(part);
    EXPECT_GE(at, 0) << part.toStdString();
    return styleAt(markdown, at);
}

MarkdownLiveStyle base()
{
    return markdownLiveBaseStyle(palette());
}
MarkdownLiveStyle with(MarkdownLiveStyle style, const std::function<void(MarkdownLiveStyle &)> &change)
{
    // The style came in by value, so the change touches a copy and calls can be nested.
    change(style);
    return style;
}
MarkdownLiveStyle marker()
{
    return with(base(), [](MarkdownLiveStyle &s) { s.color = muted; });
}

TEST(MarkdownLiveSpans, EmptyTextIsOneEmptySpanInTheBaseStyle)
{
    const MarkdownLiveSpans spans = buildMarkdownLiveSpans(QString(), palette());
    // This has to be an ASSERT: the next line reads runs[0], which must not happen on an empty
    // list.
    ASSERT_EQ(spans.runs.size(), 1);
    EXPECT_EQ(spans.runs[0], (MarkdownLiveRun {0, 0, spans.base}));
    EXPECT_EQ(spans.base.lineHeight, 1.55);
    EXPECT_EQ(spans.base.fontSize, 10);
    EXPECT_EQ(spans.base.color, text);
}

TEST(MarkdownLiveSpans, RunsCoverTheTextAndMergeEqualNeighbours)
{
    const QString markdown = u"plain\nmore plain\n\n**b** end"_s;
    const MarkdownLiveSpans spans = buildMarkdownLiveSpans(markdown, palette());
    // Holds where the next run has to start. Together with the final comparison to the text's
    // size, this rules out gaps and overlaps.
    qsizetype next = 0;
    for (qsizetype i = 0; i < spans.runs.size(); ++i) {
        EXPECT_EQ(spans.runs[i].start, next);
        next += spans.runs[i].length;
        if (i > 0)
            EXPECT_NE(spans.runs[i].style, spans.runs[i - 1].style) << "run " << i;
    }
    EXPECT_EQ(next, markdown.size());
    // The first run is 6 + 11 + 1 = 18 units long: both plain lines with their breaks, and the
    // empty line.
    EXPECT_EQ(spans.runs.first().length, u"plain\nmore plain\n\n"_s.size()) << "plain lines and their breaks are one run";
}

struct HeadingCase {
    const char *line;
    // Counts the hashes and the whitespace after them, so "## Two" has 3; it is also the position
    // of the first heading character.
    qsizetype markerLength; // 0: no heading
    double factor;
};
class Headings : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(Headings, OneToSixHashesAndASpaceMakeAHeading)
{
    const HeadingCase c = GetParam();
    const QString line = QString::fromUtf8(c.line);
    const MarkdownLiveStyle last = styleAt(line, line.size() - 1);
    if (c.markerLength == 0) {
        EXPECT_EQ(styleAt(line, 0), base());
        EXPECT_EQ(last, base());
        return;
    }
    const MarkdownLiveStyle heading = with(base(), [&](MarkdownLiveStyle &s) {
        s.fontSize = 10 * c.factor;
        s.weight = 700;
        s.lineHeight = 1.35;
    });
    // The marker keeps the heading's size and line height, and differs from it only in colour and
    // weight.
    EXPECT_EQ(styleAt(line, 0), with(heading, [](MarkdownLiveStyle &s) { s.color = muted; s.weight = 400; }));
    EXPECT_EQ(styleAt(line, c.markerLength - 1).color, muted) << "the space belongs to the marker";
    EXPECT_EQ(styleAt(line, c.markerLength), heading);
    EXPECT_EQ(last, heading);
}

// The first three cases each miss one condition: no space, seven hashes, an indent. The last one
// shows that a tab serves as the space: six hashes and the tab make 7.
INSTANTIATE_TEST_SUITE_P(MarkdownLiveSpans, Headings, ::testing::Values(
    HeadingCase {"#word", 0, 0}, HeadingCase {"####### seven", 0, 0}, HeadingCase {"  # indented", 0, 0},
    HeadingCase {"# One", 2, 1.7}, HeadingCase {"## Two", 3, 1.4}, HeadingCase {"### Word", 4, 1.2},
    HeadingCase {"######\tSix", 7, 1.1}));

TEST(MarkdownLiveSpans, TasksShowTheirStateAndAPlusBoxIsABulletItem)
{
    const QString done = u"- [x] paid"_s;
    EXPECT_EQ(styleAt(done, 0), with(marker(), [](MarkdownLiveStyle &s) { s.color = note; s.weight = 600; }));
    EXPECT_EQ(styleAt(done, 5).color, note) << "the space after the box is marker";
    EXPECT_EQ(styleOf(done, u"paid"_s), with(base(), [](MarkdownLiveStyle &s) {
        s.color = muted;
        s.strikeThrough = muted;
    }));
    EXPECT_EQ(styleOf(u"* [X] Done"_s, u"Done"_s).strikeThrough, muted);

    const QString open = u"  - [ ] call"_s;
    // Position 4 is the opening bracket, after two spaces, the dash and a space. An open box keeps
    // the muted colour, where a done one takes the note colour.
    EXPECT_EQ(styleAt(open, 4), with(marker(), [](MarkdownLiveStyle &s) { s.weight = 600; }));
    EXPECT_EQ(styleOf(open, u"call"_s), base());

    const QString plus = u"+ [x] box"_s;
    // A bullet has weight 700, a task or number marker 600, which tells the two readings of this
    // line apart.
    EXPECT_EQ(styleAt(plus, 0), with(marker(), [](MarkdownLiveStyle &s) { s.color = note; s.weight = 700; }));
    EXPECT_EQ(styleOf(plus, u"[x]"_s), base()) << "box included, the rest stays plain";
    EXPECT_EQ(styleOf(plus, u"box"_s), base());
}

TEST(MarkdownLiveSpans, ListMarkersAndQuotes)
{
    const QString numbered = u"12. item"_s;
    // Position 3 is the space after "12.", so the marker's style has to reach past the dot.
    EXPECT_EQ(styleAt(numbered, 3), with(marker(), [](MarkdownLiveStyle &s) { s.color = note; s.weight = 600; }));
    EXPECT_EQ(styleOf(numbered, u"item"_s), base());
    EXPECT_EQ(styleOf(u"١. item"_s, u"item"_s), base()) << "only ASCII digits number an item";

    const QString quote = u"  > said so"_s;
    const MarkdownLiveStyle quoteMarker = with(marker(), [](MarkdownLiveStyle &s) { s.color = note; });
    // Positions 0 to 3 are the two spaces of indent, the ">" and the space after it.
    for (qsizetype i = 0; i < 4; ++i)
        EXPECT_EQ(styleAt(quote, i), quoteMarker) << "position " << i;
    QColor faded = text;
    faded.setAlphaF(0.85f);
    EXPECT_EQ(styleOf(quote, u"said"_s), with(base(), [&](MarkdownLiveStyle &s) {
        s.italic = true;
        s.color = faded;
    }));
}

TEST(MarkdownLiveSpans, FencesTurnTheirLinesMonospacedAndKeepInlineMarks)
{
    const QString markdown = u"before\n  ```cpp\nint **x**;\nstill code"_s;
    EXPECT_EQ(styleOf(markdown, u"before"_s), base());
    // The fence line itself keeps the full base size; only the lines inside the fence shrink.
    EXPECT_EQ(styleOf(markdown, u"```"_s), with(marker(), [](MarkdownLiveStyle &s) { s.family = u"monospace"_s; }));
    // Styles compare their doubles exactly, so the size is written as a product: a literal 9.2
    // could differ from it in the last bit.
    const MarkdownLiveStyle code = with(base(), [](MarkdownLiveStyle &s) {
        s.family = u"monospace"_s;
        s.fontSize = 0.92 * 10;
    });
    EXPECT_EQ(styleOf(markdown, u"int"_s), code);
    EXPECT_EQ(styleOf(markdown, u"still code"_s), code) << "an unclosed fence runs to the end";
    EXPECT_EQ(styleOf(markdown, u"x**"_s), with(code, [](MarkdownLiveStyle &s) { s.weight = 700; }));
    EXPECT_EQ(styleOf(markdown, u"**x"_s), with(code, [](MarkdownLiveStyle &s) { s.color = muted; }));

    EXPECT_EQ(styleOf(u"```\ncode\n```\nafter"_s, u"after"_s), base()) << "a second fence closes the block";
}

TEST(MarkdownLiveSpans, InlineMarksDimTheirMarkers)
{
    EXPECT_EQ(styleOf(u"a **bold** b"_s, u"bold"_s).weight, 700);
    EXPECT_EQ(styleOf(u"a **bold** b"_s, u"**b"_s), marker());
    EXPECT_EQ(styleOf(u"a **bold** b"_s, u"** b"_s), marker());
    EXPECT_EQ(styleOf(u"a ** not** b"_s, u"not"_s), base()) << "two asterisks and a space open nothing";
    EXPECT_FALSE(styleOf(u"a **bold** b"_s, u"bold"_s).italic) << "a bold pair never starts an italic";
    EXPECT_TRUE(styleOf(u"an *it* word"_s, u"it"_s).italic);
    EXPECT_EQ(styleOf(u"an *it* word"_s, u"*it"_s), marker());
    EXPECT_EQ(styleOf(u"~~gone~~"_s, u"gone"_s).strikeThrough, muted);
    // An underline takes the text's own colour, whereas a strike-through is muted.
    EXPECT_EQ(styleOf(u"<u>under</u>"_s, u"under"_s).underline, text);
    EXPECT_EQ(styleOf(u"<u>under</u>"_s, u"</u>"_s), marker());
    const MarkdownLiveStyle code = styleOf(u"run `make` now"_s, u"make"_s);
    EXPECT_EQ(code.family, u"monospace"_s);
    EXPECT_EQ(code.color, note);
    EXPECT_DOUBLE_EQ(code.fontSize, 9.2);
    EXPECT_EQ(styleOf(u"**a\nb**"_s, u"a"_s), base()) << "no mark crosses a line break";
}

TEST(MarkdownLiveSpans, LinksAndImages)
{
    const QString link = u"see [site](https://example.org) now"_s;
    EXPECT_EQ(styleOf(link, u"site"_s), with(base(), [](MarkdownLiveStyle &s) {
        s.color = accent;
        s.underline = accent;
    }));
    // Each part starts on a different piece of the link: the opening bracket, the middle, the
    // address and the closing parenthesis.
    for (const QString &part : {u"[site"_s, u"](https"_s, u"example"_s, u") now"_s})
        EXPECT_EQ(styleOf(link, part), marker()) << part.toStdString();
    EXPECT_EQ(styleOf(link, u" now"_s), base());

    const QString image = u"![a cat](kirt-file://w/n/cat.png)"_s;
    EXPECT_EQ(styleOf(image, u"a cat"_s), with(base(), [](MarkdownLiveStyle &s) {
        s.color = accent;
        s.italic = true;
    }));
    for (const QString &part : {u"!["_s, u"]("_s, u"kirt-file"_s, u")"_s})
        EXPECT_EQ(styleOf(image, part), marker()) << part.toStdString();
}

// On a document each line break starts a block, and the fence flag travels from block to block
// as the text changes.
TEST(MarkdownLiveHighlighter, StylesADocumentAndFollowsAFenceTypedAbove)
{
    QTextDocument document;
    // A document restyles on a change only once it has a layout, as every shown one has.
    document.documentLayout();
    document.setPlainText(u"intro\nint x;\n**b**"_s);
    // With a scale of 1.5 the base size of 10 becomes 15 pixels, as checked below.
    MarkdownLiveHighlighter highlighter(&document, palette(), 1.5);
    // The first pass over the whole document runs on the next turn of the event loop.
    QCoreApplication::processEvents();

    const auto formatAt = [&](int blockNumber, int position) {
        const QTextBlock block = document.findBlockByNumber(blockNumber);
        // A syntax highlighter leaves its formats in the block's layout and not in the document's
        // own character formats, so they have to be read from there.
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (position >= range.start && position < range.start + range.length)
                return range.format;
        }
        return QTextCharFormat();
    };
    EXPECT_EQ(formatAt(2, 2).fontWeight(), 700);
    EXPECT_EQ(formatAt(2, 2).font().pixelSize(), 15) << "sizes follow the UI scale";
    EXPECT_EQ(formatAt(2, 0).foreground().color(), muted);
    // Taken before the fence is typed, so that the fixed pitch found later can only come from the
    // fence.
    EXPECT_FALSE(formatAt(1, 0).fontFixedPitch());

    // A new cursor stands at the start of the document. The inserted line becomes block 0 and
    // moves the others down by one: "int x;" goes from block 1 to 2, "**b**" from 2 to 3.
    QTextCursor cursor(&document);
    cursor.insertText(u"```\n"_s);
    EXPECT_TRUE(formatAt(2, 0).fontFixedPitch()) << "the lines below the new fence turn to code";
    EXPECT_TRUE(formatAt(3, 2).fontFixedPitch());
    EXPECT_EQ(formatAt(3, 2).fontWeight(), 700);
}

} // namespace
} // namespace kirt
