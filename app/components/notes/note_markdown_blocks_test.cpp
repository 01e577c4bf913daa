#include "note_document_controller.h"
#include "note_markdown_blocks.h"

#include "functions/note_markdown.h"
#include "functions/note_text_document.h"
#include "models/note_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A note of every kind of line, with an image between paragraphs, an image inside a line, a text
// that starts like the conversion's image token, and a divider.
const QString everyKind = uR"(# Release plan

Intro with **bold**, _italic_ and a [link](https://example.org).

* one
* two
  * nested

1. first
2. second
3. third

- [ ] open item
- [X] done item

> quote one
> quote two

```
x = 1
```

![chart](kirt-file://ws/note/chart.png)

DEZIRUVAVOZOR and DEZIRUVAVOZORQ0X are words here.

---

Last line with `code`.)"_s;

// The note as the writer puts it down: for a note in that form, keeping what the user wrote and
// writing the whole note again give the same text after every edit.
QString writtenForm(const QString &markdown)
{
    return noteMarkdownFromDocument(noteDocumentFromMarkdown(markdown));
}

struct Edit {
    const char *name;
    std::function<void(QTextDocument &, NoteDocumentController &)> apply;
};

QTextBlock blockWith(QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(text))
            return block;
    }
    ADD_FAILURE() << "no block holds " << text.toStdString();
    return document.lastBlock();
}

// A cursor right after the first place of the text.
QTextCursor after(QTextDocument &document, const QString &text)
{
    const QTextBlock block = blockWith(document, text);
    QTextCursor cursor(&document);
    cursor.setPosition(block.position() + int(block.text().indexOf(text) + text.size()));
    return cursor;
}

void selectText(NoteDocumentController &controller, QTextDocument &document, const QString &text)
{
    const QTextBlock block = blockWith(document, text);
    const int from = block.position() + int(block.text().indexOf(text));
    controller.setSelection(from, from + int(text.size()));
}

// Each edit on what the ones before it left, as a person works on a note: typing, splitting and
// joining lines, lists and their levels, line and inline formats, images, a code fence that
// must grow, soft line breaks, replacing everything, and undo and redo over all of it.
const std::vector<Edit> &edits()
{
    static const std::vector<Edit> all {
        {"TypeInAParagraph", [](QTextDocument &d, NoteDocumentController &) { after(d, u"Intro"_s).insertText(u" text"_s); }},
        {"TypeBoldInBold", [](QTextDocument &d, NoteDocumentController &) { after(d, u"bol"_s).insertText(u"xx"_s); }},
        {"SplitAParagraph", [](QTextDocument &d, NoteDocumentController &) { after(d, u"Intro text"_s).insertBlock(); }},
        {"JoinItBack",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextCursor c = after(d, u"Intro text"_s);
                c.deleteChar();
            }},
        {"TypeInANumberedItem", [](QTextDocument &d, NoteDocumentController &) { after(d, u"second"_s).insertText(u"!"_s); }},
        {"NewItemRenumbersTheRest", [](QTextDocument &d, NoteDocumentController &) {
             QTextCursor c = after(d, u"first"_s);
             c.insertBlock();
             c.insertText(u"inserted"_s);
         }},
        {"ItemLeavesTheList",
            [](QTextDocument &d, NoteDocumentController &c) {
                selectText(c, d, u"inserted"_s);
                c.toggleLine(NoteLineKind::Numbered);
            }},
        {"ItemNests",
            [](QTextDocument &d, NoteDocumentController &c) {
                selectText(c, d, u"two"_s);
                c.indent(1);
            }},
        {"ListFormatChanges",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextList *list = blockWith(d, u"third"_s).textList();
                ASSERT_NE(list, nullptr);
                QTextListFormat format = list->format();
                format.setIndent(2);
                list->setFormat(format);
            }},
        {"ParagraphBecomesHeading",
            [](QTextDocument &d, NoteDocumentController &c) {
                selectText(c, d, u"Last line"_s);
                c.toggleHeading(2);
            }},
        {"QuoteLineBecomesPlain",
            [](QTextDocument &d, NoteDocumentController &c) {
                selectText(c, d, u"quote two"_s);
                c.toggleLine(NoteLineKind::Quote);
            }},
        {"WordTurnsItalic",
            [](QTextDocument &d, NoteDocumentController &c) {
                selectText(c, d, u"open"_s);
                c.toggleInline(NoteInline::Italic);
            }},
        {"ChecklistTicked",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextCursor c(blockWith(d, u"open item"_s));
                QTextBlockFormat format;
                format.setMarker(QTextBlockFormat::MarkerType::Checked);
                c.mergeBlockFormat(format);
            }},
        {"CodeGrowsItsFence", [](QTextDocument &d, NoteDocumentController &) { after(d, u"x = 1"_s).insertText(u" ```"_s); }},
        {"ImageBetweenLines",
            [](QTextDocument &d, NoteDocumentController &c) {
                c.insertImage(after(d, u"Intro"_s).position(), u"kirt-file://ws/note/new.png"_s, u"new [one]"_s);
            }},
        {"ImageInsideALine",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextImageFormat image;
                image.setName(u"https://example.org/inline.png"_s);
                after(d, u"DEZIRUVAVOZOR and"_s).insertImage(image);
            }},
        {"ImageInAList",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextImageFormat image;
                image.setName(u"kirt-file://ws/note/listed.png"_s);
                after(d, u"one"_s).insertImage(image);
            }},
        {"ImageRemoved",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextCursor c(blockWith(d, QString(QChar(0xFFFC))));
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }},
        {"SoftLineBreak", [](QTextDocument &d, NoteDocumentController &) { after(d, u"Intro"_s).insertText(QString(QChar(0x2028))); }},
        {"BlankParagraph", [](QTextDocument &d, NoteDocumentController &) {
             QTextCursor c = after(d, u"are words here."_s);
             c.insertBlock();
             c.insertText(u"   "_s);
         }},
        {"UndoFive",
            [](QTextDocument &d, NoteDocumentController &) {
                for (int i = 0; i < 5; ++i)
                    d.undo();
            }},
        {"RedoTwo",
            [](QTextDocument &d, NoteDocumentController &) {
                d.redo();
                d.redo();
            }},
        {"TypeAfterUndo", [](QTextDocument &d, NoteDocumentController &) { after(d, u"Release"_s).insertText(u" 2"_s); }},
        {"EverythingReplaced",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextCursor c(&d);
                c.select(QTextCursor::Document);
                c.insertText(u"only this"_s);
            }},
        {"EverythingDeleted",
            [](QTextDocument &d, NoteDocumentController &) {
                QTextCursor c(&d);
                c.select(QTextCursor::Document);
                c.removeSelectedText();
                c.insertText(u"  "_s);
            }},
        {"UndoAll",
            [](QTextDocument &d, NoteDocumentController &) {
                while (d.isUndoAvailable())
                    d.undo();
            }},
        {"RedoAll",
            [](QTextDocument &d, NoteDocumentController &) {
                while (d.isRedoAvailable())
                    d.redo();
            }},
        {"WritingAgain", [](QTextDocument &d, NoteDocumentController &) { QTextCursor(&d).insertText(u"New start"_s); }},
    };
    return all;
}

QString wholeConversion(const QTextDocument &document)
{
    return noteMarkdownFromDocument(noteDocumentFromTextDocument(document));
}

TEST(NoteMarkdownBlocks, EveryEditGivesWhatTheWholeConversionGives)
{
    QTextDocument document;
    NoteDocumentController controller(&document, writtenForm(everyKind));
    ASSERT_EQ(controller.markdown(), wholeConversion(document));
    QString before = controller.markdown();
    for (const Edit &edit : edits()) {
        SCOPED_TRACE(edit.name);
        edit.apply(document, controller);
        const QString markdown = controller.markdown();
        EXPECT_EQ(markdown, wholeConversion(document));
        EXPECT_NE(markdown, before) << "the edit changes the note";
        // Asked again with nothing changed, it gives the same.
        EXPECT_EQ(controller.markdown(), markdown);
        before = markdown;
    }
}

// Each edit on a fresh note that the edits before it changed without a conversion and that was
// converted once just before the edit: a change meets a document whose blocks all have their
// kept form, however much changed since the note opened.
TEST(NoteMarkdownBlocks, EachEditOnAConvertedNote)
{
    for (size_t i = 0; i < edits().size(); ++i) {
        SCOPED_TRACE(edits()[i].name);
        QTextDocument document;
        NoteDocumentController controller(&document, writtenForm(everyKind));
        for (size_t k = 0; k < i; ++k)
            edits()[k].apply(document, controller);
        EXPECT_EQ(controller.markdown(), wholeConversion(document));
        edits()[i].apply(document, controller);
        EXPECT_EQ(controller.markdown(), wholeConversion(document));
    }
}

// A second conversion over a document that the first one left keeps nothing of the first.
TEST(NoteMarkdownBlocks, AConversionThatGoesLeavesNothingBehind)
{
    QTextDocument document;
    NoteDocumentController controller(&document, writtenForm(everyKind));
    {
        NoteMarkdownBlocks first(&document);
        EXPECT_EQ(first.markdown(), wholeConversion(document));
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.userData(), nullptr);
    after(document, u"Intro"_s).insertText(u" more"_s);
    NoteMarkdownBlocks second(&document);
    EXPECT_EQ(second.markdown(), wholeConversion(document));
}

} // namespace
} // namespace kirt
