/*
 * Checks the conversion between note documents and text documents from three sides. The
 * parameterised test fills a text document, reads it back and expects an equal note. A second test
 * looks at the blocks in between, since a round trip alone would also pass if both directions
 * shared the same mistake. The third edits the text document through a cursor, as an editor would,
 * and expects the changes in the note that is read back.
 */
#include "functions/note_text_document.h"

#include "models/note_document.h"
#include "testing/case_name.h"
#include "testing/note_builders.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;
using namespace kirt::testing;

namespace {

struct TextDocumentCase {
    const char *name;
    NoteDocument document;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in a failure
// rather than the bytes of the struct.
void PrintTo(const TextDocumentCase &c, std::ostream *out)
{
    *out << c.name;
}

class NoteTextDocumentRoundTrip : public ::testing::TestWithParam<TextDocumentCase> { };

TEST_P(NoteTextDocumentRoundTrip, KeepsTextFormatsAndLines)
{
    QTextDocument editor;
    fillTextDocument(editor, GetParam().document);
    EXPECT_EQ(noteDocumentFromTextDocument(editor), GetParam().document);
}

// The cases aim at places where a line could get lost or merged. The empty note fills a single
// empty block and must still equal a default NoteDocument. In the list case, "e" returns to level
// 0 past two deeper levels, and "again" follows a paragraph, so it needs a list of its own. The
// empty code line has no characters, so only its block format can preserve it, and the last case
// has empty lines at both ends.
INSTANTIATE_TEST_SUITE_P(NoteTextDocument, NoteTextDocumentRoundTrip,
    ::testing::Values(TextDocumentCase {"empty", NoteDocument()},
        TextDocumentCase {"inline formats",
            noteDoc({paragraph({run(u"plain "_s), run(u"b"_s, "b"), run(u"i"_s, "i"), run(u"u"_s, "u"),
                run(u"s"_s, "s"), run(u"c"_s, "c"), run(u"link"_s, "", u"https://a.b"_s),
                run(u"all"_s, "biusc", u"https://c.d"_s)})})},
        TextDocumentCase {"headings",
            noteDoc({heading(1, {run(u"One"_s)}), heading(2, {run(u"Two"_s, "i")}), heading(3, {run(u"Three"_s)}),
                paragraph({run(u"body"_s)})})},
        TextDocumentCase {"lists with levels",
            noteDoc({listItem(NoteList::Bullet, 0, {run(u"a"_s)}), listItem(NoteList::Bullet, 1, {run(u"b"_s)}),
                listItem(NoteList::Ordered, 2, {run(u"c"_s)}), listItem(NoteList::Ordered, 2, {run(u"d"_s)}),
                listItem(NoteList::Bullet, 0, {run(u"e"_s)}), paragraph({run(u"after"_s)}),
                listItem(NoteList::Ordered, 0, {run(u"again"_s)})})},
        TextDocumentCase {"checklists",
            noteDoc({listItem(NoteList::Unchecked, 0, {run(u"open"_s)}),
                listItem(NoteList::Checked, 0, {run(u"done"_s, "s")}),
                listItem(NoteList::Checked, 1, {run(u"sub"_s)})})},
        TextDocumentCase {"quote, code, divider and images",
            noteDoc({quoteLine({run(u"said"_s)}), codeLine(u"int x = 1;"_s), codeLine(QString()), dividerLine(),
                imageLine(u"Chart"_s, u"kirt-file://ws/n/c.png"_s),
                imageLine(QString(), u"https://example.com/x.png"_s), paragraph({run(u"end"_s)})})},
        TextDocumentCase {"empty lines", noteDoc({emptyLine(), paragraph({run(u"a"_s)}), emptyLine()})}),
    CaseName());

TEST(NoteTextDocument, LinesBecomeBlocksWithTheirFormats)
{
    QTextDocument editor;
    fillTextDocument(editor,
        noteDoc({heading(2, {run(u"Title"_s)}), listItem(NoteList::Ordered, 0, {run(u"a"_s)}),
            listItem(NoteList::Ordered, 1, {run(u"b"_s)}), listItem(NoteList::Checked, 0, {run(u"c"_s, "b")})}));
    // Stops the test here if the count is off, as the walk below relies on four blocks, one for
    // each line.
    ASSERT_EQ(editor.blockCount(), 4);
    const QTextBlock title = editor.begin();
    EXPECT_EQ(title.blockFormat().headingLevel(), 2);
    const QTextBlock first = title.next();
    ASSERT_NE(first.textList(), nullptr);
    EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDecimal);
    // List indents are one above the note's level: level 0 gives 1, and the nested line of level 1
    // gives 2.
    EXPECT_EQ(first.textList()->format().indent(), 1);
    const QTextBlock nested = first.next();
    ASSERT_NE(nested.textList(), nullptr);
    EXPECT_EQ(nested.textList()->format().indent(), 2);
    const QTextBlock checked = nested.next();
    // The marker is what tells this item from a bullet, as both use the disc style.
    EXPECT_EQ(checked.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
    EXPECT_EQ(checked.begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

// What the editor does to its text document reads back as the note document's formats.
TEST(NoteTextDocument, EditsMadeInTheEditorReadBack)
{
    QTextDocument editor;
    fillTextDocument(editor, noteDoc({paragraph({run(u"hello world"_s)}), paragraph({run(u"next"_s)})}));
    QTextCursor cursor(&editor);
    // Positions count from 0, so 6 to 11 selects "world" in "hello world".
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Merging changes the weight alone and leaves the other character properties as they are.
    cursor.mergeCharFormat(bold);
    // Moving without KeepAnchor drops the selection, so the list below takes in only the block of
    // "next".
    cursor.movePosition(QTextCursor::NextBlock);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    cursor.createList(bullets);
    cursor.movePosition(QTextCursor::EndOfBlock);
    // U+2028 is a soft break: the text document still has two blocks, the second holding both
    // "next" and "soft".
    cursor.insertText(QString(QChar(0x2028)) + u"soft"_s);

    // Three lines come from two blocks, because the soft break is read as a line end with the
    // block's bullet format. The bold edit splits the first paragraph into two runs.
    EXPECT_EQ(noteDocumentFromTextDocument(editor),
        noteDoc({paragraph({run(u"hello "_s), run(u"world"_s, "b")}), listItem(NoteList::Bullet, 0, {run(u"next"_s)}),
            listItem(NoteList::Bullet, 0, {run(u"soft"_s)})}));
}

} // namespace
