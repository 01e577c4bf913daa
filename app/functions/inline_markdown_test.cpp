#include "functions/inline_markdown.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Spans written as "text{flags}" joined by "|": B bold, I italic, U underline, S strike,
// C code, L:address a link. A plain span is its text alone.
QString describe(const QList<FormattedSpan> &spans)
{
    QStringList parts;
    for (const FormattedSpan &s : spans) {
        QString flags;
        if (s.bold)
            flags += u'B';
        if (s.italic)
            flags += u'I';
        if (s.underline)
            flags += u'U';
        if (s.strikethrough)
            flags += u'S';
        if (s.code)
            flags += u'C';
        if (s.link)
            flags += (flags.isEmpty() ? u""_s : u" "_s) + u"L:" + *s.link;
        parts << (flags.isEmpty() ? s.text : s.text + u'{' + flags + u'}');
    }
    return parts.join(u'|');
}

struct SpanCase {
    const char16_t *line;
    const char16_t *spans;
};

class InlineSpans : public ::testing::TestWithParam<SpanCase> { };

TEST_P(InlineSpans, StylesLinksAndHiddenMarkers)
{
    const SpanCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
    EXPECT_EQ(describe(parseInlineFormatting(QString::fromUtf16(c.line))), QString::fromUtf16(c.spans));
}

INSTANTIATE_TEST_SUITE_P(Markdown, InlineSpans,
    ::testing::Values(SpanCase {u"", u""}, SpanCase {u"a **b** c", u"a |b{B}| c"}, SpanCase {u"** b**", u"** b**"},
        SpanCase {u"__b__ and **a** **b**", u"b{B}| and |a{B}| |b{B}"}, SpanCase {u"<u>x</u>", u"x{U}"},
        SpanCase {u"~~gone~~", u"gone{S}"}, SpanCase {u"*word* rest", u"word{I}| rest"},
        SpanCase {u"2 * 3 * 4", u"2 * 3 * 4"},
        // "_" emphasis at the edges of words; inside a word "_" is a character.
        SpanCase {u"a_b_c and _x_", u"a_b_c and |x{I}"}, SpanCase {u"_Short_, then", u"Short{I}|, then"},
        SpanCase {u"__b__ _i_", u"b{B}| |i{I}"},
        // An escaped character shows without its backslash and marks nothing; in code it is text.
        SpanCase {u"Send \\*\\*slides\\*\\* now", u"Send **slides** now"}, SpanCase {u"\\_x\\_ \\[\\] a", u"_x_ [] a"},
        SpanCase {u"C:\\path \\\\ end", u"C:\\path \\ end"}, SpanCase {u"`a\\*b`", u"a\\*b{C}"},
        SpanCase {u"*a \\* b*", u"a * b{I}"},
        // Nesting: every style pattern runs over the whole line on its own.
        SpanCase {u"**bold *both* bold**", u"bold {B}|both{BI}| bold{B}"}, SpanCase {u"`**x**`", u"x{BC}"},
        SpanCase {u"<u>**x** y</u>", u"x{BU}| y{U}"},
        // Unmatched markers stay visible.
        SpanCase {u"**open only", u"**open only"}, SpanCase {u"a *b", u"a *b"}, SpanCase {u"`code", u"`code"},
        SpanCase {u"~~x", u"~~x"},
        // Links: the brackets and the address are hidden, the text carries the address.
        SpanCase {u"See [guide](start/page) now", u"See |guide{L:start/page}| now"},
        SpanCase {u"[x]( https://a.de )", u"x{L:https://a.de}"}, SpanCase {u"[text]()", u"text"},
        SpanCase {u"**[x](a.com)**", u"x{B L:a.com}"},
        // A "[" inside the text belongs to the link; a "]" ends it, so such text stays as written.
        SpanCase {u"[a [b](x.com)", u"a [b{L:x.com}"}, SpanCase {u"see [b] and [c](x.com)", u"see [b] and |c{L:x.com}"},
        SpanCase {u"[a [b] c](x.com)", u"[a [b] c](x.com)"},
        // Images show their alt text; an image is never a link.
        SpanCase {u"a ![alt](p.png) b", u"a alt b"},
        // Addresses that could not be opened as web or mail addresses show as plain text.
        SpanCase {u"[x](javascript:alert(1))", u"x)"}, SpanCase {u"[x](exa mple.com)", u"x"},
        // Characters outside the basic plane keep both code units in one span.
        SpanCase {u"😀 **b😀** c", u"😀 |b😀{B}| c"}, SpanCase {u"**😀**", u"😀{B}"},
        // A closing marker after a blank closes nothing; the next one after a character does.
        SpanCase {u"**a **b**", u"a **b{B}"}, SpanCase {u"~~ a~~ ~~b~~", u"~~ a~~ |b{S}"},
        // Underline takes blanks inside; no style reaches over a line terminator.
        SpanCase {u"<u> x </u>", u" x {U}"}, SpanCase {u"**a\u2028b**", u"**a\u2028b**"},
        SpanCase {u"<u>a\rb</u>", u"<u>a\rb</u>"},
        // Links and images need the whole "[text](address)".
        SpanCase {u"[a](b.com", u"[a](b.com"}, SpanCase {u"[a] (b.com)", u"[a] (b.com)"},
        SpanCase {u"x![a](b.com) [c](d.com)", u"xa |c{L:d.com}"},
        // Adjacent links to one address read as one; to two addresses as two.
        SpanCase {u"[a](x.com)[b](x.com)", u"ab{L:x.com}"},
        SpanCase {u"[a](x.com)[b](y.com)", u"a{L:x.com}|b{L:y.com}"}));

// Markers that never close, over a long line: read in one pass, and everything stays visible.
TEST(FormattedText, LongLineOfUnclosedMarkersStaysAsWritten)
{
    QString line;
    QString plain;
    while (line.size() < 200000) {
        line += u"**a [b ~~c <u>d __e ![f "_s;
        plain += u"a [b c d e ![f "_s;
    }
    QString visible;
    for (const FormattedSpan &span : parseInlineFormatting(line)) {
        EXPECT_FALSE(span.bold || span.strikethrough || span.underline || span.link);
        visible += span.text;
    }
    EXPECT_EQ(visible, line);
    EXPECT_EQ(markdownToPlainText(line), plain.trimmed());
}

struct LineCase {
    const char16_t *line;
    int headingLevel;
    bool bullet;
    bool quote;
    const char16_t *number; // nullptr for none
    const char16_t *text;
};

class FormattedLines : public ::testing::TestWithParam<LineCase> { };

TEST_P(FormattedLines, LineMarkers)
{
    const LineCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.line).toStdString());
    const auto lines = parseFormattedText(QString::fromUtf16(c.line));
    ASSERT_EQ(lines.size(), 1);
    const FormattedLine &line = lines.first();
    EXPECT_EQ(line.headingLevel, c.headingLevel);
    EXPECT_EQ(line.bullet, c.bullet);
    EXPECT_EQ(line.quote, c.quote);
    EXPECT_EQ(line.number, c.number ? std::optional(QString::fromUtf16(c.number)) : std::nullopt);
    EXPECT_EQ(describe(line.spans), QString::fromUtf16(c.text));
}

INSTANTIATE_TEST_SUITE_P(Markdown, FormattedLines,
    ::testing::Values(LineCase {u"# Title", 1, false, false, nullptr, u"Title"},
        LineCase {u"###### x", 6, false, false, nullptr, u"x"}, LineCase {u"  ## x", 2, false, false, nullptr, u"x"},
        LineCase {u"####### x", 0, false, false, nullptr, u"####### x"},
        LineCase {u"#tag", 0, false, false, nullptr, u"#tag"},
        LineCase {u"    # four blanks", 0, false, false, nullptr, u"    # four blanks"},
        // "\s" covers Unicode spaces such as the no-break space.
        LineCase {u"\u00A0# Title", 1, false, false, nullptr, u"Title"},
        LineCase {u"> quoted **x**", 0, false, true, nullptr, u"quoted |x{B}"},
        LineCase {u">tight", 0, false, true, nullptr, u"tight"},
        LineCase {u"12. item", 0, false, false, u"12", u"item"},
        LineCase {u"1) item", 0, false, false, nullptr, u"1) item"},
        LineCase {u"- [ ] task", 0, true, false, nullptr, u"[ ] task"},
        LineCase {u"+ plus", 0, true, false, nullptr, u"plus"},
        LineCase {u"*word* rest", 0, false, false, nullptr, u"word{I}| rest"}));

TEST(FormattedText, SplitsLinesAndSkipsImageLines)
{
    EXPECT_TRUE(parseFormattedText(QString()).isEmpty());
    const auto lines = parseFormattedText(u"a\n\n  ![alt](kirt-file://p.png)  \n![x]()\nb ![i](p.png)"_s);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(describe(lines[0].spans), u"a");
    EXPECT_TRUE(lines[1].spans.isEmpty());
    EXPECT_EQ(describe(lines[2].spans), u"b i");
}

TEST(FormattedText, UnpairedSurrogateDoesNotStopFormatting)
{
    const QString line = QChar(0xD800) + u"**b** \u00A0 c"_s;
    EXPECT_EQ(describe(parseInlineFormatting(line)), QString(QChar::ReplacementCharacter) + u"|b{B}| \u00A0 c"_s);
    EXPECT_EQ(markdownToPlainText(line), QString(QChar::ReplacementCharacter) + u"b c"_s);
}

TEST(FormattedText, PlainPreviewKeepsListMarkersAndDropsEmptyLines)
{
    EXPECT_EQ(plainTextPreview(u"# Head\n\n- item **one**\n2. two\n> q\n![i](x.png)\n   \n-   "_s),
        u"Head\n• item one\n2. two\nq"_s);
    EXPECT_EQ(plainTextPreview(QString()), QString());
}

struct UrlCase {
    const char16_t *address;
    const char16_t *normalized;
    bool openable;
};

class LinkUrls : public ::testing::TestWithParam<UrlCase> { };

TEST_P(LinkUrls, NormalizedAndOnlyWebOrMailOpened)
{
    const UrlCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.address).toStdString());
    const QString address = QString::fromUtf16(c.address);
    EXPECT_EQ(normalizeLinkUrl(address), QString::fromUtf16(c.normalized));
    const auto url = openableLinkUrl(address);
    EXPECT_EQ(url.has_value(), c.openable);
    if (url)
        EXPECT_TRUE(url->scheme() == u"http" || url->scheme() == u"https" || url->scheme() == u"mailto");
}

INSTANTIATE_TEST_SUITE_P(Markdown, LinkUrls,
    ::testing::Values(UrlCase {u"", u"", false}, UrlCase {u"  ", u"", false},
        UrlCase {u"a@b.de", u"mailto:a@b.de", true}, UrlCase {u"team@b.de/x", u"https://team@b.de/x", true},
        UrlCase {u"mailto:x@y.de", u"mailto:x@y.de", true}, UrlCase {u"http://x.de", u"http://x.de", true},
        UrlCase {u" https://x.de/a?b=1 ", u"https://x.de/a?b=1", true},
        UrlCase {u"example.com", u"https://example.com", true},
        UrlCase {u"HTTPS://Example.com", u"HTTPS://Example.com", true},
        UrlCase {u"javascript:alert(1)", u"https://javascript:alert(1)", false},
        UrlCase {u"exa mple.com", u"https://exa mple.com", false}));

struct EditCase {
    const char16_t *text;
    qsizetype start;
    qsizetype end;
    const char16_t *marker;
    const char16_t *result;
    qsizetype resultStart;
    qsizetype resultEnd;
};

class ToggleFormat : public ::testing::TestWithParam<EditCase> { };

TEST_P(ToggleFormat, InsertsWrapsOrUnwraps)
{
    const EditCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(toggleInlineFormat(QString::fromUtf16(c.text), c.start, c.end, QString::fromUtf16(c.marker)),
        (MarkdownEdit {QString::fromUtf16(c.result), c.resultStart, c.resultEnd}));
}

INSTANTIATE_TEST_SUITE_P(Markdown, ToggleFormat,
    ::testing::Values(EditCase {u"hello world", 5, 5, u"**", u"hello**** world", 7, 7},
        EditCase {u"**bold**", 0, 8, u"**", u"bold", 0, 4}, EditCase {u"*bold*", 1, 5, u"*", u"bold", 0, 4},
        EditCase {u"a bold c", 2, 6, u"**", u"a **bold** c", 4, 8},
        EditCase {u"a bold c", 6, 2, u"**", u"a **bold** c", 4, 8},
        // A selection of just the markers is too short to unwrap, so it is wrapped.
        EditCase {u"**", 0, 2, u"**", u"******", 2, 4},
        // Negative start: the end of the text; negative end: the start; then clamped.
        EditCase {u"abc", -1, -1, u"**", u"abc****", 5, 5}, EditCase {u"abc", 1, -1, u"*", u"a**bc", 2, 2},
        EditCase {u"abc", 10, 20, u"*", u"abc**", 4, 4},
        // Offsets count UTF-16 code units: the emoji is two of them.
        EditCase {u"😀x", 0, 2, u"*", u"*😀*x", 1, 3}, EditCase {u"*😀*", 1, 3, u"*", u"😀", 0, 2}));

TEST(MarkdownEditing, InsertSnippetReplacesSelectionAndPutsCaretBehind)
{
    EXPECT_EQ(insertSnippet(u"see here"_s, 4, 8, u"[here](https://x.de)"_s),
        (MarkdownEdit {u"see [here](https://x.de)"_s, 24, 24}));
    EXPECT_EQ(insertSnippet(u"abc"_s, -1, -1, u"!"_s), (MarkdownEdit {u"abc!"_s, 4, 4}));
    EXPECT_EQ(insertSnippet(u"abc"_s, 3, 1, u"X"_s), (MarkdownEdit {u"aX"_s, 2, 2}));
    EXPECT_EQ(insertSnippet(u"😀😀"_s, 2, 4, u"y"_s), (MarkdownEdit {u"😀y"_s, 3, 3}));
}

struct PlainCase {
    const char16_t *markdown;
    const char16_t *plain;
    qsizetype words;
};

class MarkdownPlainText : public ::testing::TestWithParam<PlainCase> { };

TEST_P(MarkdownPlainText, StripsMarkupAndCountsWords)
{
    const PlainCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.markdown).toStdString());
    const QString markdown = QString::fromUtf16(c.markdown);
    EXPECT_EQ(markdownToPlainText(markdown), QString::fromUtf16(c.plain));
    EXPECT_EQ(countMarkdownWords(markdown), c.words);
}

INSTANTIATE_TEST_SUITE_P(Markdown, MarkdownPlainText,
    ::testing::Values(PlainCase {u"", u"", 0}, PlainCase {u" \n\t ", u"", 0},
        PlainCase {u"- [x] Done and **more**", u"Done and more", 3}, PlainCase {u"```\ncode here\n```", u"", 0},
        PlainCase {u"Text\n```js\nx = 1\n```\nafter ```a``` end", u"Text after end", 3},
        PlainCase {u"![Alt text](kirt-file://a.png) and [link\ntext](http://x)", u"Alt text and link text", 5},
        PlainCase {u"# Heading\n> quote\n* bullet\n+ plus\n3. third\n  * [ ] open",
            u"Heading quote bullet plus third open", 6},
        PlainCase {u"| a | b |\n|---|---|\nafter", u"after", 1},
        PlainCase {u"<u>under</u> ~~gone~~ `code` __b__", u"under gone code b", 4},
        // A single star goes where it opens a word; between digits or before a blank it stays.
        PlainCase {u"*word 2*3 a * b", u"word 2*3 a * b", 5}, PlainCase {u"a\u3000b\u00A0c", u"a b c", 3},
        // Link text may span lines here; line-start markers take the blank lines before them.
        PlainCase {u"[a\n[b](c)", u"a [b", 2}, PlainCase {u"a\n\n \n- b\n\n\n2. c", u"a b c", 3},
        PlainCase {u"[a](b", u"[a](b", 1}, PlainCase {u"x\n \n | t | \ny", u"x y", 2},
        // Either emphasis marker, escapes undone, empty items and dividers gone.
        PlainCase {u"*Short* and _Short_, snake_case", u"Short and Short, snake_case", 4},
        PlainCase {u"Send \\*\\*slides\\*\\* to Clara", u"Send **slides** to Clara", 4},
        PlainCase {u"- [X] Next steps\n- [ ]\n* \\[\\] todo item\n---\n#", u"Next steps [] todo item", 5},
        PlainCase {u"un*believ*able `a\\*b` ``x`y``", u"unbelievable a\\*b x`y", 3}));

// A text of blank lines only: every line start is tried, but each run of blanks only once.
TEST(MarkdownPlainTextSize, ManyBlankLinesAndOpenBracketsReadInOnePass)
{
    QString blank;
    while (blank.size() < 200000)
        blank += u" \n\n\t\n"_s;
    EXPECT_EQ(markdownToPlainText(blank), QString());
    QString brackets = blank + u"- [ ] item"_s;
    for (int i = 0; i < 20000; ++i)
        brackets += u" [x ![y"_s;
    EXPECT_TRUE(markdownToPlainText(brackets).startsWith(u"item [x ![y"));
}

} // namespace
} // namespace kirt
