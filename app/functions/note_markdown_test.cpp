/*
 * Checks the conversion between stored Markdown and note documents in both directions, together
 * with the two helpers that list stored images and replace them by their text. Most checks are
 * tables of cases: a struct holds input and expected result, a parameterised test runs one case,
 * and an instantiation supplies the rows. The tables differ in what they demand: stored text must
 * come back unchanged, documents must survive writing and reading, and hand-written text must
 * settle into the stored form. A second write is compared with the first in several of them,
 * because a note that changed with each save would drift. Single tests cover images, blank notes,
 * white space at format edges and very long lines.
 */
#include "functions/note_markdown.h"

#include "functions/note_markdown_codec.h"
#include "models/note_document.h"
#include "testing/case_name.h"
#include "testing/note_builders.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;
using namespace kirt::testing;

namespace {

// Turns text into UTF-8 so that a failed comparison prints readable lines and a plain literal can
// serve as the expected value. The conversion replaces lone surrogates, so two strings that differ
// only there would compare equal; compare the QString itself where that matters.
std::string str(const QString &text)
{
    return text.toStdString();
}

// ---------------------------------------------------------------------------------------------
// Stored Markdown reads into the expected document and is written back unchanged.

struct StoredCase {
    const char *name;
    // Must already be in the writer's own form, since the test expects it back character for
    // character. A bullet written as "- one" would fail here, because the writer uses "* "; such
    // input belongs in VariantCase.
    QString markdown;
    NoteDocument document;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing case would be shown as a dump of the object's bytes instead of
// its name.
void PrintTo(const StoredCase &c, std::ostream *out)
{
    *out << c.name;
}

class StoredMarkdown : public ::testing::TestWithParam<StoredCase> { };

// The two expectations cover separate faults. Comparing the document catches a reader and writer
// that are wrong in matching ways, which a text comparison alone would let pass; comparing the
// text catches a document that is right but written in another form.
TEST_P(StoredMarkdown, ReadsAsDocumentAndWritesBackUnchanged)
{
    const StoredCase &c = GetParam();
    const NoteDocument read = noteDocumentFromMarkdown(c.markdown);
    EXPECT_EQ(read, c.document);
    EXPECT_EQ(str(noteMarkdownFromDocument(read)), str(c.markdown));
}

// An empty paragraph takes two line breaks, its own line and the empty line after it. So "\n\nA"
// is one empty paragraph before A, and the six breaks between A and B are two that end A's block
// plus two for each of two empty paragraphs. List numbers are kept per level: after the inner
// items 1 and 2, the outer list goes on with 3. A code block holding three backquotes needs a
// fence of four, and an image without a source stays a paragraph of text.
INSTANTIATE_TEST_SUITE_P(NoteMarkdown, StoredMarkdown,
    ::testing::Values(StoredCase {"paragraphs", u"Intro\n\nSecond line"_s,
                          noteDoc({paragraph({run(u"Intro"_s)}), paragraph({run(u"Second line"_s)})})},
        StoredCase {"headings", u"# Title\n\n## Sub\n\n###### Six"_s,
            noteDoc({heading(1, {run(u"Title"_s)}), heading(2, {run(u"Sub"_s)}), heading(6, {run(u"Six"_s)})})},
        StoredCase {"inline formats", u"**bold** _italic_ ~~gone~~ `code` <u>under</u>"_s,
            noteDoc({paragraph({run(u"bold"_s, "b"), run(u" "_s), run(u"italic"_s, "i"), run(u" "_s),
                run(u"gone"_s, "s"), run(u" "_s), run(u"code"_s, "c"), run(u" "_s), run(u"under"_s, "u")})})},
        StoredCase {"nested emphasis", u"**bold _both_ bold**"_s,
            noteDoc({paragraph({run(u"bold "_s, "b"), run(u"both"_s, "bi"), run(u" bold"_s, "b")})})},
        StoredCase {"italic inside a word", u"un*believ*able"_s,
            noteDoc({paragraph({run(u"un"_s), run(u"believ"_s, "i"), run(u"able"_s)})})},
        StoredCase {"bold and strike", u"**~~both~~**"_s, noteDoc({paragraph({run(u"both"_s, "bs")})})},
        StoredCase {"link", u"See [the guide](https://example.com/a?b=1) now"_s,
            noteDoc({paragraph(
                {run(u"See "_s), run(u"the guide"_s, "", u"https://example.com/a?b=1"_s), run(u" now"_s)})})},
        StoredCase {"formatted link", u"[**bold** link](https://x.y)"_s,
            noteDoc({paragraph({run(u"bold"_s, "b", u"https://x.y"_s), run(u" link"_s, "", u"https://x.y"_s)})})},
        StoredCase {
            "link address with blanks", u"[x](<a b\\>c>)"_s, noteDoc({paragraph({run(u"x"_s, "", u"a b>c"_s)})})},
        StoredCase {"code span holding a backquote", u"``a`b``"_s, noteDoc({paragraph({run(u"a`b"_s, "c")})})},
        StoredCase {"bullets with levels", u"* one\n* two\n  * nested\n    * deeper\n* three"_s,
            noteDoc({listItem(NoteList::Bullet, 0, {run(u"one"_s)}), listItem(NoteList::Bullet, 0, {run(u"two"_s)}),
                listItem(NoteList::Bullet, 1, {run(u"nested"_s)}), listItem(NoteList::Bullet, 2, {run(u"deeper"_s)}),
                listItem(NoteList::Bullet, 0, {run(u"three"_s)})})},
        StoredCase {"numbered items count per level", u"1. first\n2. second\n  1. inner\n  2. inner too\n3. third"_s,
            noteDoc({listItem(NoteList::Ordered, 0, {run(u"first"_s)}),
                listItem(NoteList::Ordered, 0, {run(u"second"_s)}), listItem(NoteList::Ordered, 1, {run(u"inner"_s)}),
                listItem(NoteList::Ordered, 1, {run(u"inner too"_s)}),
                listItem(NoteList::Ordered, 0, {run(u"third"_s)})})},
        StoredCase {"checklist", u"- [ ] open\n- [X] done\n  - [ ] sub step"_s,
            noteDoc(
                {listItem(NoteList::Unchecked, 0, {run(u"open"_s)}), listItem(NoteList::Checked, 0, {run(u"done"_s)}),
                    listItem(NoteList::Unchecked, 1, {run(u"sub step"_s)})})},
        StoredCase {"mixed list kinds", u"* bullet\n  1. number\n  - [X] ticked"_s,
            noteDoc(
                {listItem(NoteList::Bullet, 0, {run(u"bullet"_s)}), listItem(NoteList::Ordered, 1, {run(u"number"_s)}),
                    listItem(NoteList::Checked, 1, {run(u"ticked"_s)})})},
        StoredCase {"quote", u"> quoted **words**\n> more"_s,
            noteDoc({quoteLine({run(u"quoted "_s), run(u"words"_s, "b")}), quoteLine({run(u"more"_s)})})},
        StoredCase {"code block", u"```\nlet x = *1*;\n\n  indented()\n```"_s,
            noteDoc({codeLine(u"let x = *1*;"_s), codeLine(QString()), codeLine(u"  indented()"_s)})},
        StoredCase {"code block holding a fence", u"````\n```\n````"_s, noteDoc({codeLine(u"```"_s)})},
        StoredCase {"divider", u"Intro\n\n---\n\nEnd"_s,
            noteDoc({paragraph({run(u"Intro"_s)}), dividerLine(), paragraph({run(u"End"_s)})})},
        StoredCase {"empty paragraphs", u"\n\nA\n\n\n\n\n\nB"_s,
            noteDoc({emptyLine(), paragraph({run(u"A"_s)}), emptyLine(), emptyLine(), paragraph({run(u"B"_s)})})},
        StoredCase {"white space ending lines", u"Intro \n\n* item\t\n\nlast  "_s,
            noteDoc({paragraph({run(u"Intro "_s)}), listItem(NoteList::Bullet, 0, {run(u"item\t"_s)}),
                paragraph({run(u"last  "_s)})})},
        StoredCase {"escaped markup", u"\\# not a heading\n\n1\\. not a list\n\n\\- not a bullet\n\n\\> not a quote"_s,
            noteDoc({paragraph({run(u"# not a heading"_s)}), paragraph({run(u"1. not a list"_s)}),
                paragraph({run(u"- not a bullet"_s)}), paragraph({run(u"> not a quote"_s)})})},
        StoredCase {"escaped inline markers", u"\\*stars\\* \\_under\\_ snake_case \\[x\\](y) \\`c\\` \\<u> a\\\\"_s,
            noteDoc({paragraph({run(u"*stars* _under_ snake_case [x](y) `c` <u> a\\"_s)})})},
        StoredCase {"image between paragraphs", u"Intro\n\n![Chart v2](kirt-file://ws1/node-1/chart-abc.png)\n\nEnd"_s,
            noteDoc({paragraph({run(u"Intro"_s)}), imageLine(u"Chart v2"_s, u"kirt-file://ws1/node-1/chart-abc.png"_s),
                paragraph({run(u"End"_s)})})},
        StoredCase {"image line without a source", u"![x]()"_s, noteDoc({paragraph({run(u"![x]()"_s)})})},
        StoredCase {"image line without alt or source", u"Intro\n\n![]()\n\nEnd"_s,
            noteDoc({paragraph({run(u"Intro"_s)}), paragraph({run(u"![]()"_s)}), paragraph({run(u"End"_s)})})},
        StoredCase {"escaped image line in a code block", u"```\n!\\[x\\]()\n```"_s,
            noteDoc({codeLine(u"!\\[x\\]()"_s)})},
        StoredCase {"whole note",
            u"# Plan\n\nIntro with a [link](https://a.b)\n\n* a\n* b\n\n> note\n\n```\ncode\n```\n\nEnd"_s,
            noteDoc({heading(1, {run(u"Plan"_s)}),
                paragraph({run(u"Intro with a "_s), run(u"link"_s, "", u"https://a.b"_s)}),
                listItem(NoteList::Bullet, 0, {run(u"a"_s)}), listItem(NoteList::Bullet, 0, {run(u"b"_s)}),
                quoteLine({run(u"note"_s)}), codeLine(u"code"_s), paragraph({run(u"End"_s)})})}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// A document survives the trip through Markdown with every format Markdown can carry.

struct DocumentCase {
    const char *name;
    // There is no expected Markdown here, so the writer may choose any form that reads back to an
    // equal document. Only formats and positions that Markdown can carry belong in this table;
    // emphasis that has to be given up goes into FallbackCase.
    NoteDocument document;
};

void PrintTo(const DocumentCase &c, std::ostream *out)
{
    *out << c.name;
}

class DocumentRoundTrip : public ::testing::TestWithParam<DocumentCase> { };

// Writes the document, reads it back and compares, then writes the result once more. The written
// text is added to the failure message because the two documents alone do not show whether the
// writer or the reader went wrong.
TEST_P(DocumentRoundTrip, KeepsEveryFormat)
{
    const NoteDocument &original = GetParam().document;
    const QString markdown = noteMarkdownFromDocument(original);
    EXPECT_EQ(noteDocumentFromMarkdown(markdown), original) << "written as:\n" << str(markdown);
    EXPECT_EQ(str(noteMarkdownFromDocument(noteDocumentFromMarkdown(markdown))), str(markdown));
}

const QString kUrl = u"https://example.com/page_(1)"_s;

// The letters given to a run are its formats: "b" bold, "i" italic, "u" underline, "s" strike and
// "c" code, so "bius" sets four at once. Many rows place runs directly against each other, since
// markers are hardest to place where one format ends and another starts without a blank between.
// The row of markup characters has lines such as "---" and "1) two" that would turn into a divider
// or a list item if the writer left them unescaped.
INSTANTIATE_TEST_SUITE_P(NoteMarkdown, DocumentRoundTrip,
    ::testing::Values(
        DocumentCase {"every inline format alone",
            noteDoc({paragraph({run(u"b"_s, "b"), run(u" "_s), run(u"i"_s, "i"), run(u" "_s), run(u"u"_s, "u"),
                run(u" "_s), run(u"s"_s, "s"), run(u" "_s), run(u"c"_s, "c"), run(u" "_s), run(u"l"_s, "", kUrl)})})},
        DocumentCase {"all inline formats together", noteDoc({paragraph({run(u"all"_s, "bius", kUrl)})})},
        DocumentCase {"code inside other formats",
            noteDoc({paragraph({run(u"x"_s, "b"), run(u"y"_s, "bc"), run(u"z"_s, "c", kUrl), run(u"w"_s, "ci")})})},
        DocumentCase {"formats crossing a link edge",
            noteDoc({paragraph({run(u"a"_s, "b"), run(u"b"_s, "b", kUrl), run(u"c"_s, "", kUrl),
                run(u"d"_s, "i", u"https://other"_s), run(u"e"_s, "i")})})},
        DocumentCase {"formats inside words",
            noteDoc({paragraph({run(u"un"_s), run(u"believ"_s, "i"), run(u"able"_s), run(u"x"_s, "b"), run(u"y"_s, "s"),
                run(u"z"_s, "bi"), run(u"end"_s)})})},
        DocumentCase {"italic next to bold",
            noteDoc(
                {paragraph({run(u"a"_s, "b"), run(u"b"_s, "i"), run(u"c"_s), run(u"d"_s, "bi"), run(u"e"_s, "i")})})},
        DocumentCase {"a format running on past a shorter one",
            noteDoc({paragraph({run(u"b_b"_s, "bi"), run(u" *"_s, "i"), run(u"+ plus"_s)}),
                paragraph({run(u"x"_s, "s"), run(u"y"_s, "bs", kUrl), run(u" z"_s, "", kUrl)})})},
        DocumentCase {"blanks opening code, links and underline",
            noteDoc({paragraph({run(u" x"_s, "c"), run(u" y"_s)}),
                listItem(NoteList::Bullet, 0, {run(u" ki"_s, "", kUrl)}), paragraph({run(u" under"_s, "u")})})},
        DocumentCase {"backquotes in a link address next to code",
            noteDoc({paragraph({run(u"l"_s, "", u"https://x.y/```a``"_s), run(u" "_s), run(u"c``d"_s, "c"), run(u" "_s),
                run(u"m"_s, "", u"https://x.y/a b```"_s)})})},
        DocumentCase {"exclamation mark before a link",
            noteDoc({paragraph({run(u"plain !"_s), run(u"x"_s, "", kUrl), run(u"X"_s)})})},
        DocumentCase {"markup characters as text",
            noteDoc({paragraph({run(u"# * _ ` [a](b) ~~x~~ ~ <u>y</u> \\ \\* 1. - > ! | & \\"_s)}),
                paragraph({run(u"1) two"_s)}), paragraph({run(u"- dash"_s)}), paragraph({run(u"---"_s)}),
                paragraph({run(u"***"_s)}), paragraph({run(u"___"_s)}), paragraph({run(u"```"_s)}),
                paragraph({run(u"~~~"_s)}), paragraph({run(u"<https://x.y>"_s)}),
                paragraph({run(u"![alt](kirt-file://ws/n/a.png)"_s)}),
                listItem(NoteList::Bullet, 0, {run(u"[ ] not a box"_s)}), heading(2, {run(u"# deep"_s)}),
                quoteLine({run(u"> inner"_s)})})},
        DocumentCase {"markup characters inside formats",
            noteDoc({paragraph(
                {run(u"*a*"_s, "b"), run(u" "_s), run(u"_b_"_s, "i"), run(u" "_s), run(u"`c`"_s, "c"), run(u" "_s),
                    run(u"[d]"_s, "", kUrl), run(u" "_s), run(u"~~e~~"_s, "s"), run(u" "_s), run(u"\\"_s, "b")})})},
        DocumentCase {"every line kind",
            noteDoc({heading(1, {run(u"One"_s)}), heading(3, {run(u"Three"_s, "i")}), paragraph({run(u"Body"_s)}),
                listItem(NoteList::Bullet, 0, {run(u"bullet"_s)}), listItem(NoteList::Bullet, 3, {run(u"deep"_s)}),
                listItem(NoteList::Ordered, 0, {run(u"first"_s)}),
                listItem(NoteList::Ordered, 0, {run(u"second"_s, "b")}),
                listItem(NoteList::Checked, 1, {run(u"done"_s, "s")}),
                listItem(NoteList::Unchecked, 0, {run(u"todo"_s)}), quoteLine({run(u"said"_s)}),
                codeLine(u"  if (a) { *b = `c`; }"_s), codeLine(QString()), codeLine(u"end"_s), dividerLine(),
                imageLine(u"photo"_s, u"kirt-file://ws/n/p.jpg"_s),
                imageLine(QString(), u"https://example.com/x.png"_s), paragraph({run(u"After"_s)})})},
        DocumentCase {"empty lines and empty items",
            noteDoc({emptyLine(), paragraph({run(u"a"_s)}), emptyLine(), emptyLine(), listItem(NoteList::Bullet, 0, {}),
                emptyLine(), quoteLine({}), heading(2, {}), paragraph({run(u"z"_s)})})},
        DocumentCase {"lists separated by an empty line",
            noteDoc({listItem(NoteList::Ordered, 0, {run(u"a"_s)}), emptyLine(),
                listItem(NoteList::Ordered, 0, {run(u"b"_s)})})},
        DocumentCase {
            "text beyond ASCII", noteDoc({paragraph({run(u"Grüße "_s), run(u"für dich"_s, "b"), run(u" 🎉"_s)})})},
        DocumentCase {"code with backquotes and blanks",
            noteDoc({paragraph({run(u"`tick"_s, "c"), run(u" "_s), run(u" spaced "_s, "c"), run(u" "_s),
                run(u"a``b"_s, "c"), run(u" "_s), run(u"  "_s, "c")})})}),
    CaseName());

// Markdown cannot hold every emphasis: a marker between a punctuation mark and a letter neither
// opens nor closes. Such a stretch gives up italic first, then bold, and keeps every character.
TEST(NoteMarkdown, EmphasisMarkdownCannotHoldIsDroppedAndTheTextKept)
{
    // Italic would have to close between "!" and "I" and open again between "I" and ",".
    const NoteDocument document = noteDoc({paragraph({run(u"!"_s, "bi"), run(u"I"_s, "b"), run(u","_s, "bi")})});
    const QString markdown = noteMarkdownFromDocument(document);
    const NoteDocument read = noteDocumentFromMarkdown(markdown);
    // Once italic is gone, the three runs differ in nothing and are expected as the single bold
    // run "!I,". Bold can stay because its markers stand only at the outer ends of the stretch,
    // not between a punctuation mark and a letter.
    EXPECT_EQ(read, noteDoc({paragraph({run(u"!I,"_s, "b")})})) << "written as:\n" << str(markdown);
    // The first write may lose emphasis, but the weakened document has to be written the same way
    // again. Otherwise a note would lose a little more with each save.
    EXPECT_EQ(str(noteMarkdownFromDocument(read)), str(markdown)) << "not stable";
}

// Where one stretch cannot be written as it stands, only that stretch gives up its emphasis,
// and only as far as it must; the rest of the line keeps every format.
struct FallbackCase {
    const char *name;
    NoteDocument document;
    // What is left after one trip. It may differ from the document in emphasis and in how the text
    // is split into runs, but its characters must be the same.
    NoteDocument read;
};

void PrintTo(const FallbackCase &c, std::ostream *out)
{
    *out << c.name;
}

class EmphasisFallback : public ::testing::TestWithParam<FallbackCase> { };

// Unlike DocumentRoundTrip, this compares the reread document with a separate expectation, because
// the original cannot come back in full. The result must still be a fixed point of writing and
// reading.
TEST_P(EmphasisFallback, KeepsWhatMarkdownCanCarry)
{
    const QString markdown = noteMarkdownFromDocument(GetParam().document);
    const NoteDocument read = noteDocumentFromMarkdown(markdown);
    EXPECT_EQ(read, GetParam().read) << "written as:\n" << str(markdown);
    EXPECT_EQ(str(noteMarkdownFromDocument(read)), str(markdown)) << "not stable";
}

// In the first row the blank before "c" becomes a plain run of its own, which text such as "**a
// _b_** _c_" can express. In the second row "!", "I" and "," fall together into one bold run,
// while "later" keeps its italic: a writer that dropped italic from the whole line would fail
// there.
INSTANTIATE_TEST_SUITE_P(NoteMarkdown, EmphasisFallback,
    ::testing::Values(
        // Italic cannot reopen before the blank: only the blank gives it up.
        FallbackCase {"bold then bold italic then italic",
            noteDoc({paragraph({run(u"a "_s, "b"), run(u"b"_s, "bi"), run(u" c"_s, "i")})}),
            noteDoc({paragraph({run(u"a "_s, "b"), run(u"b"_s, "bi"), run(u" "_s), run(u"c"_s, "i")})})},
        FallbackCase {"a broken stretch beside italic later in the line",
            noteDoc({paragraph(
                {run(u"!"_s, "bi"), run(u"I"_s, "b"), run(u","_s, "bi"), run(u" and "_s), run(u"later"_s, "i")})}),
            noteDoc({paragraph({run(u"!I,"_s, "b"), run(u" and "_s), run(u"later"_s, "i")})})}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// Hand-written Markdown reads sensibly and is written in the stored form.

struct VariantCase {
    const char *name;
    QString markdown;
    // The stored form of the input, not the input itself. It must also be stable, as the test
    // feeds it through the reader and writer a second time.
    QString written;
};

void PrintTo(const VariantCase &c, std::ostream *out)
{
    *out << c.name;
}

class HandWrittenMarkdown : public ::testing::TestWithParam<VariantCase> { };

// Compares text instead of documents, so a wrong reading shows only if it alters what is written.
// Where the document itself matters, add a StoredCase for the stored form.
TEST_P(HandWrittenMarkdown, IsWrittenInTheStoredForm)
{
    const VariantCase &c = GetParam();
    const QString written = noteMarkdownFromDocument(noteDocumentFromMarkdown(c.markdown));
    EXPECT_EQ(str(written), str(c.written));
    EXPECT_EQ(str(noteMarkdownFromDocument(noteDocumentFromMarkdown(written))), str(written)) << "not stable";
}

// The source's numbers are not kept: "1) a" and "5. b" come out as 1 and 2. A tab counts as four
// blanks, which at two blanks per level is level two, so both indented items are written with four
// blanks. Three line breaks between a and b hold one more than the two that separate blocks, too
// few for an empty paragraph, so the extra one goes. Seven "#" exceed the six heading levels and
// stay text, with the first one escaped.
INSTANTIATE_TEST_SUITE_P(NoteMarkdown, HandWrittenMarkdown,
    ::testing::Values(VariantCase {"dash and plus bullets", u"- a\n+ b"_s, u"* a\n* b"_s},
        VariantCase {"numbers closed by a parenthesis", u"1) a\n5. b"_s, u"1. a\n2. b"_s},
        VariantCase {"lower-case checklist mark", u"- [x] done\n* [ ] open"_s, u"- [X] done\n- [ ] open"_s},
        VariantCase {"underscore bold and star italic", u"__bold__ *it*"_s, u"**bold** _it_"_s},
        VariantCase {"three stars", u"***both***"_s, u"**_both_**"_s},
        VariantCase {"lines without blank lines", u"Para one\nline two"_s, u"Para one\n\nline two"_s},
        VariantCase {"tilde fence with language", u"~~~python\nprint(1)\n~~~"_s, u"```\nprint(1)\n```"_s},
        VariantCase {"unclosed fence runs to the end", u"```\na\n\nb"_s, u"```\na\n\nb\n```"_s},
        VariantCase {"star and underscore rules", u"***\n\n_ _ _"_s, u"---\n\n---"_s},
        VariantCase {"tab and four-blank indents", u"* a\n\t* b\n    * c"_s, u"* a\n    * b\n    * c"_s},
        VariantCase {"leading blanks", u"   para\n\n*   spaced item"_s, u"para\n\n* spaced item"_s},
        VariantCase {"loose list", u"* a\n\n* b"_s, u"* a\n* b"_s},
        VariantCase {"extra blank lines", u"a\n\n\nb\n\n\n"_s, u"a\n\nb"_s},
        VariantCase {"carriage returns", u"# T\r\n\r\nx\ry"_s, u"# T\n\nx\n\ny"_s},
        VariantCase {"autolink", u"<https://a.b/c>"_s, u"[https://a.b/c](https://a.b/c)"_s},
        VariantCase {"link with title", u"[a](https://a.b \"Title\")"_s, u"[a](https://a.b)"_s},
        VariantCase {"snake case and arithmetic stay text", u"snake_case_name and 2 * 3 * 4"_s,
            u"snake_case_name and 2 \\* 3 \\* 4"_s},
        VariantCase {"unmatched markers stay text", u"**open and `tick and [bracket and <u>x"_s,
            u"\\*\\*open and \\`tick and \\[bracket and \\<u>x"_s},
        VariantCase {"emphasis needs text next to its markers", u"a * b * c and ** d **"_s,
            u"a \\* b \\* c and \\*\\* d \\*\\*"_s},
        VariantCase {"image text holding an opening bracket is an image without it", u"![![x](https://e.org/i.png)"_s,
            u"![!x](https://e.org/i.png)"_s},
        VariantCase {"blank lines before a fence never closed", u"a\n\n\n\n```"_s, u"a"_s},
        VariantCase {"link without an address opening a line", u"[ x]() y"_s, u"x y"_s},
        VariantCase {"inline image stays text", u"See ![a](kirt-file://x.png) here"_s,
            u"See !\\[a\\](kirt-file://x.png) here"_s},
        VariantCase {"heading needs a blank", u"#tag\n\n####### seven"_s, u"\\#tag\n\n\\####### seven"_s},
        VariantCase {"bold link written link outside", u"**[a](https://x)**"_s, u"[**a**](https://x)"_s}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// Images travel as image lines.

TEST(NoteMarkdownImages, ImageEmbedBecomesItsOwnLineWithoutBracketsInTheAltText)
{
    // The alternative text has both kinds of bracket on purpose: the image line pattern accepts no
    // "]" inside it, so a bracket left in would make the written line unreadable as an image.
    const NoteDocument document = noteDoc({paragraph({run(u"Intro"_s)}),
        imageLine(u"Chart [v2]"_s, u"kirt-file://ws1/node-1/chart-abc.png"_s), paragraph({run(u"End"_s)})});
    const QString markdown = noteMarkdownFromDocument(document);
    EXPECT_EQ(str(markdown), "Intro\n\n![Chart v2](kirt-file://ws1/node-1/chart-abc.png)\n\nEnd");

    const QList<NoteLine> lines = noteDocumentFromMarkdown(markdown).lines();
    // These have to be ASSERT and not EXPECT: they end the test on failure, whereas going on would
    // index past the list or read an empty optional below.
    ASSERT_EQ(lines.size(), 3);
    ASSERT_TRUE(lines[1].embed.has_value());
    EXPECT_EQ(*lines[1].embed, NoteEmbed::image(u"Chart v2"_s, u"kirt-file://ws1/node-1/chart-abc.png"_s));

    // An opening bracket in the alt text still makes an image line; the bracket is dropped.
    const NoteDocument bracketed = noteDocumentFromMarkdown(u"![a[b](kirt-file://p.png)"_s);
    ASSERT_EQ(bracketed.lines().size(), 1);
    ASSERT_TRUE(bracketed.lines()[0].embed.has_value());
    // The "[" is dropped while reading already, not first while writing. The document therefore
    // equals the one read after a save, and the first save does not change it.
    EXPECT_EQ(*bracketed.lines()[0].embed, NoteEmbed::image(u"ab"_s, u"kirt-file://p.png"_s));
    EXPECT_EQ(str(noteMarkdownFromDocument(bracketed)), "![ab](kirt-file://p.png)");
}

TEST(NoteMarkdownImages, ImageLinesWithBlanksAroundAndWebImagesBecomeEmbeds)
{
    // Two things are tried at once: blanks before and a tab after an image line, and two image
    // lines with only one line break between them. Each must give its own embed, with no text or
    // empty paragraph left over.
    const NoteDocument read
        = noteDocumentFromMarkdown(u"  ![a](kirt-file://p.png)\t\n![logo](https://example.com/logo.png)"_s);
    EXPECT_EQ(read,
        noteDoc({imageLine(u"a"_s, u"kirt-file://p.png"_s), imageLine(u"logo"_s, u"https://example.com/logo.png"_s)}));
}

TEST(NoteMarkdownImages, ImageInsideASentenceStaysText)
{
    const QString markdown = u"Look at ![a](kirt-file://x.png) here"_s;
    EXPECT_EQ(
        noteDocumentFromMarkdown(markdown), noteDoc({paragraph({run(u"Look at ![a](kirt-file://x.png) here"_s)})}));
    // The path list must agree with the reader on what an image is. If it listed this one, the
    // file would count as an image of the note although the document shows only text.
    EXPECT_TRUE(noteImagePathsIn(markdown).isEmpty());
}

TEST(NoteMarkdownImages, ImageLineInsideTextOfALineWithCarriageReturns)
{
    // The carriage return stands right after the ")" of the image line, where the pattern allows
    // only blanks and tabs. It has to be taken as part of the line end, or the image would be read
    // as text.
    const NoteDocument read = noteDocumentFromMarkdown(u"Intro\r\n\r\n![a](kirt-file://x.png)\r\n\r\nEnd"_s);
    EXPECT_EQ(read,
        noteDoc({paragraph({run(u"Intro"_s)}), imageLine(u"a"_s, u"kirt-file://x.png"_s), paragraph({run(u"End"_s)})}));
}

// Text that is not valid UTF-16 must not hide the images of a note.
TEST(NoteMarkdownImages, LoneSurrogateDoesNotStopReading)
{
    // 0xD800 is the first half of a surrogate pair and has no second half here. QRegularExpression
    // by default finds no match in a subject that is not valid UTF-16, so matching against the raw
    // body would lose the image two lines further on.
    const QString body = u"broken "_s + QChar(0xD800) + u"\n\n![a](kirt-file://x.png)"_s;
    EXPECT_EQ(noteImagePathsIn(body), QStringList {u"x.png"_s});
    const QList<NoteLine> lines = noteDocumentFromMarkdown(body).lines();
    ASSERT_EQ(lines.size(), 2);
    // The lone half is expected as U+FFFD, the replacement character, so the document itself holds
    // valid text and can be written as UTF-8.
    EXPECT_EQ(lines[0].text(), u"broken \uFFFD"_s);
    EXPECT_EQ(lines[1].embed, NoteEmbed::image(u"a"_s, u"kirt-file://x.png"_s));
}

// Text that looks like the tokens images travel as during a conversion is the note's own
// text: it never becomes an image and never disappears, whether the note holds images or not.
TEST(NoteMarkdownImages, TextLikeAnImageTokenStaysText)
{
    // Three token-like words with different middles, "0", "7" and "QQ1", so that handling just one
    // number or just digits is not enough.
    const NoteLine typed = paragraph({run(u"a DEZIRUVAVOZOR0X b DEZIRUVAVOZOR7X c DEZIRUVAVOZORQQ1X"_s)});
    const NoteLine image = imageLine(u"i"_s, u"kirt-file://p"_s);
    EXPECT_EQ(
        str(noteMarkdownFromDocument(noteDoc({typed}))), "a DEZIRUVAVOZOR0X b DEZIRUVAVOZOR7X c DEZIRUVAVOZORQQ1X");
    // With one image in the note a real token is in play, so a word that merely resembles it could
    // be swapped for the image or swallowed. Both the typed words and the single image line must
    // come out.
    EXPECT_EQ(str(noteMarkdownFromDocument(noteDoc({typed, image}))),
        "a DEZIRUVAVOZOR0X b DEZIRUVAVOZOR7X c DEZIRUVAVOZORQQ1X\n\n![i](kirt-file://p)");
    // The same demand in the reading direction, with other middles and the words ahead of the
    // image.
    EXPECT_EQ(noteDocumentFromMarkdown(u"x DEZIRUVAVOZOR5X DEZIRUVAVOZORQ0X y\n\n![i](kirt-file://p)"_s),
        noteDoc({paragraph({run(u"x DEZIRUVAVOZOR5X DEZIRUVAVOZORQ0X y"_s)}), image}));
    // A link address is written into the Markdown as well.
    const NoteLine link = paragraph({run(u"see"_s, {}, u"https://e.org/DEZIRUVAVOZOR0X"_s)});
    // The look-alike sits in the address and not in the visible text "see", so a search through
    // the text of the runs alone would miss it.
    EXPECT_EQ(noteDocumentFromMarkdown(noteMarkdownFromDocument(noteDoc({link, image}))), noteDoc({link, image}));
}

TEST(NoteMarkdownImages, TokenLikeTextKeepsItsFormatsBesideImages)
{
    const NoteDocument read = noteDocumentFromMarkdown(u"**a DEZIRUVAVOZOR0X b**\n\n![i](kirt-file://p)"_s);
    // The bold stretch must stay one run. Special treatment that split the text around the
    // look-alike word and left the pieces with different formats would show up here.
    EXPECT_EQ(read, noteDoc({paragraph({run(u"a DEZIRUVAVOZOR0X b"_s, "b")}), imageLine(u"i"_s, u"kirt-file://p"_s)}));
}

TEST(NoteMarkdownBlank, BlankTextAndBlankDocument)
{
    // White space alone reads as the default document, equal to what an empty string gives, and
    // not as a row of empty paragraphs.
    EXPECT_EQ(noteDocumentFromMarkdown(u" \n\t\n "_s), NoteDocument());
    EXPECT_EQ(noteDocumentFromMarkdown(QString()), NoteDocument());
    EXPECT_EQ(noteMarkdownFromDocument(NoteDocument()), QString());
    // Bold on blanks does not make a document worth storing: blank text in any format together
    // with an empty line is saved as an empty string.
    EXPECT_EQ(noteMarkdownFromDocument(noteDoc({paragraph({run(u"  "_s, "b")}), emptyLine()})), QString());
    // An image counts as content even without alternative text, so a note holding nothing else
    // must not be saved as empty.
    EXPECT_EQ(str(noteMarkdownFromDocument(noteDoc({imageLine(QString(), u"kirt-file://a"_s)}))), "![](kirt-file://a)");
}

// Formats on white space at the edge of a formatted stretch cannot be written; the text stays.
TEST(NoteMarkdownWriting, FormatsLeaveWhiteSpaceAtTheirEdges)
{
    // Written as it stands this would be "** bold **", and a marker with a blank on its inner side
    // neither opens nor closes. The writer has to move the markers inwards past the blanks.
    const NoteDocument document = noteDoc({paragraph({run(u"a"_s), run(u" bold "_s, "b"), run(u"z"_s)})});
    const QString markdown = noteMarkdownFromDocument(document);
    EXPECT_EQ(str(markdown), "a **bold** z");
    // The blanks lose their bold and join the plain neighbours, which is why the runs are "a " and
    // " z". The characters of the line are unchanged.
    EXPECT_EQ(
        noteDocumentFromMarkdown(markdown), noteDoc({paragraph({run(u"a "_s), run(u"bold"_s, "b"), run(u" z"_s)})}));
}

// A long line of unmatched markers must not take quadratic time.
TEST(NoteMarkdownReading, LongLinesOfMarkersStayFast)
{
    QString line;
    // Each round adds 13 characters, 260,000 in all, with markers that never find a partner: "_"
    // can only close, "*" and "~~" can only open, and no "]" follows the "[". A reader that
    // searched the rest of the line anew for each marker would make 20,000 long searches per kind,
    // which shows as a test that takes far too long.
    for (int i = 0; i < 20000; ++i)
        line += u"a_ *b [c ~~d "_s;
    const NoteDocument read = noteDocumentFromMarkdown(line);
    ASSERT_EQ(read.lines().size(), 1);
    // Compares inside EXPECT_TRUE so that a failure does not print the whole line twice. The blank
    // at the end of the line has to survive as well.
    EXPECT_TRUE(read.lines()[0].text() == line);
}

// ---------------------------------------------------------------------------------------------

struct PathsCase {
    const char *name;
    QString markdown;
    QStringList paths;
};

void PrintTo(const PathsCase &c, std::ostream *out)
{
    *out << c.name;
}

class NoteImagePaths : public ::testing::TestWithParam<PathsCase> { };

TEST_P(NoteImagePaths, ListsStoredImagesInOrder)
{
    EXPECT_EQ(noteImagePathsIn(GetParam().markdown), GetParam().paths);
}

// In "![a [b]]" the alternative text ends at the first "]", which is followed by another "]" and
// not by "(", so the line is no image; a lone "[" does no harm. Web images and a source with
// nothing after the prefix give no path. A single carriage return ends a line too, as the last row
// shows.
INSTANTIATE_TEST_SUITE_P(NoteMarkdown, NoteImagePaths,
    ::testing::Values(PathsCase {"blanks around the line", u"  ![a](kirt-file://p.png)  "_s, {u"p.png"_s}},
        PathsCase {"same source twice", u"![a](kirt-file://ws/n/x.png)\ntext\n![b](kirt-file://ws/n/x.png)"_s,
            {u"ws/n/x.png"_s, u"ws/n/x.png"_s}},
        PathsCase {"web image", u"![logo](https://example.com/logo.png)"_s, {}},
        PathsCase {"image inside a sentence", u"See ![a](kirt-file://x.png) here"_s, {}},
        PathsCase {"empty path", u"![a](kirt-file://)"_s, {}},
        PathsCase {"a closing bracket in the alt text", u"![a [b]](kirt-file://x.png)"_s, {}},
        PathsCase {"an opening bracket in the alt text", u"![a[b](kirt-file://p.png)"_s, {u"p.png"_s}},
        PathsCase {"carriage return line ends", u"![a](kirt-file://1.png)\r\n![b](kirt-file://2.png)\r"_s,
            {u"1.png"_s, u"2.png"_s}}),
    CaseName());

struct StrippedCase {
    const char *name;
    QString markdown;
    // The complete text expected afterwards, including line breaks and markers that have nothing
    // to do with images.
    QString kept;
};

void PrintTo(const StrippedCase &c, std::ostream *out)
{
    *out << c.name;
}

class NoteWithoutStoredImages : public ::testing::TestWithParam<StrippedCase> { };

TEST_P(NoteWithoutStoredImages, StoredImagesBecomeTheirTextAndNothingElseChanges)
{
    const QString kept = noteMarkdownWithoutStoredImages(GetParam().markdown);
    EXPECT_EQ(kept, GetParam().kept);
    // Ties the two helpers together: whatever the one lists, the other must have replaced. A
    // change to the image rule in only one of them fails here.
    EXPECT_TRUE(noteImagePathsIn(kept).isEmpty());
}

// "Plain *text*" keeps its stars, although a trip through reader and writer would turn them into
// "_", so the text must be edited in place. An image without alternative text leaves an empty
// line: its line break stays, giving "\nNext". A path with ".." steps is replaced like an ordinary
// one, while a web image is left alone.
INSTANTIATE_TEST_SUITE_P(NoteMarkdown, NoteWithoutStoredImages,
    ::testing::Values(StrippedCase {"no image", u"Plain *text*"_s, u"Plain *text*"_s},
        StrippedCase {"stored image with text", u"Intro\n\n![plan](kirt-file://ws/other/p.png)\n\nOutro"_s,
            u"Intro\n\nplan\n\nOutro"_s},
        StrippedCase {"stored image without text", u"![](kirt-file://ws/other/p.png)\nNext"_s, u"\nNext"_s},
        StrippedCase {"web image stays", u"![logo](https://example.com/logo.png)"_s, u"![logo](https://example.com/logo.png)"_s},
        StrippedCase {"path that climbs out", u"![x](kirt-file://../../etc/passwd)"_s, u"x"_s}),
    CaseName());

} // namespace
