// A note keeps the Markdown its user wrote: opening it changes nothing, and an edit rewrites
// only the block it touched, with the markers that block had.

#include "note_document_controller.h"

#include "functions/note_markdown.h"
#include "functions/note_text_document.h"
#include "models/note_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Notes written by hand in every block and inline form the notes read, each note in one of the
// ways people write Markdown: "_" or "*" italics, "**" or "__" bold, "-" or "*" bullets, "x" or
// "X" in ticked boxes. No word holds a "q", the letter the test types.
class HandWrittenNotes {
public:
    explicit HandWrittenNotes(unsigned seed) : _random(seed) { }

    QString next()
    {
        _italic = pick(2) ? u"_"_s : u"*"_s;
        _bold = pick(2) ? u"**"_s : u"__"_s;
        _checked = pick(2) ? u"x"_s : u"X"_s;
        QStringList pieces;
        QString previous;
        const int count = 3 + pick(8);
        for (int i = 0; i < count; ++i) {
            static const char *const kinds[]
                = {"paragraph", "paragraph", "heading", "bullets", "numbers", "checklist", "quote", "code", "divider", "image"};
            QString kind = QString::fromLatin1(kinds[pick(10)]);
            // Two code blocks or two numbered lists in a row read as one, numbered through.
            const bool listBefore = previous == u"bullets" || previous == u"numbers" || previous == u"checklist";
            if ((kind == u"code" && previous == u"code") || (kind == u"numbers" && listBefore))
                kind = u"paragraph"_s;
            pieces.append(piece(kind));
            previous = kind;
        }
        return pieces.join(u"\n\n"_s);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_random); }

    QString word()
    {
        static const char *const words[]
            = {"alpha", "river", "stone", "cloud", "paper", "maple", "garden", "window", "letter", "summer", "Clara", "slides"};
        return QString::fromLatin1(words[pick(12)]);
    }

    QString inlineText()
    {
        QStringList tokens {word()};
        const int count = 1 + pick(6);
        for (int i = 0; i < count; ++i) {
            switch (pick(11)) {
            case 0: tokens << _italic + word() + _italic; break;
            case 1: tokens << _bold + word() + _bold; break;
            case 2: tokens << u"~~"_s + word() + u"~~"_s; break;
            case 3: tokens << u"`"_s + word() + u"`"_s; break;
            case 4: tokens << u"["_s + word() + u"](https://example.org/"_s + word() + u")"_s; break;
            case 5: tokens << u"a\\*b"_s; break;
            case 6: tokens << u"\\_"_s + word() + u"\\_"_s; break;
            case 7: tokens << u"\\["_s + word() + u"\\]"_s; break;
            case 8: tokens << u"snake_case"_s; break;
            default: tokens << word(); break;
            }
        }
        return tokens.join(u' ');
    }

    QString piece(const QString &kind)
    {
        QStringList lines;
        const int count = 1 + pick(3);
        if (kind == u"paragraph")
            return inlineText();
        if (kind == u"heading")
            return QString(1 + pick(3), u'#') + u' ' + inlineText();
        if (kind == u"divider")
            return u"---"_s;
        if (kind == u"image")
            return u"![%1](kirt-file://ws/note/%1.png)"_s.arg(word());
        if (kind == u"code")
            return u"```\nlet "_s + word() + u" = 1;\n```"_s;
        const QString bullet = pick(2) ? u"-"_s : u"*"_s;
        int level = 0;
        for (int i = 0; i < count; ++i) {
            if (kind == u"bullets") {
                level = i == 0 ? 0 : std::clamp(level + pick(3) - 1, 0, level + 1);
                lines << QString(level * 2, u' ') + bullet + u' ' + inlineText();
            } else if (kind == u"numbers") {
                lines << QString::number(i + 1) + u". "_s + inlineText();
            } else if (kind == u"checklist") {
                lines << bullet + (pick(2) ? u" [ ] "_s : u" ["_s + _checked + u"] "_s) + inlineText();
            } else {
                lines << u"> "_s + inlineText();
            }
        }
        return lines.join(u'\n');
    }

    std::mt19937 _random;
    QString _italic;
    QString _bold;
    QString _checked;
};

// Where a typed letter lands inside a word: between two letters of a block's text.
std::vector<int> placesInWords(const QTextDocument &document)
{
    std::vector<int> places;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = 1; i < text.size(); ++i) {
            if (text[i - 1].isLetter() && text[i].isLetter() && text[i - 1].unicode() < 128 && text[i].unicode() < 128)
                places.push_back(block.position() + int(i));
        }
    }
    return places;
}

TEST(NoteMarkdownKept, OneLetterTypedRewritesOnlyItsLineWithItsMarkers)
{
    HandWrittenNotes notes(126);
    std::mt19937 random(4711);
    for (int n = 0; n < 200; ++n) {
        const QString written = notes.next();
        SCOPED_TRACE("note " + std::to_string(n) + ":\n" + written.toStdString());
        QTextDocument document;
        NoteDocumentController controller(&document, written);
        ASSERT_EQ(controller.markdown().toStdString(), written.toStdString()) << "opening changes nothing";

        const std::vector<int> places = placesInWords(document);
        ASSERT_FALSE(places.empty());
        const int at = places[std::uniform_int_distribution<size_t>(0, places.size() - 1)(random)];
        QTextCursor typing(&document);
        typing.setPosition(at);
        typing.insertText(u"q"_s);
        const QString saved = controller.markdown();
        SCOPED_TRACE("saved:\n" + saved.toStdString());

        // What is stored reads as what the editor shows.
        EXPECT_EQ(noteDocumentFromMarkdown(saved), noteDocumentFromTextDocument(document));
        // Every line but the typed one is as it was, to the byte; the typed one differs by the
        // letter alone, so it kept its markers.
        const QStringList before = written.split(u'\n');
        const QStringList after = saved.split(u'\n');
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (after[i] == before[i])
                continue;
            ++changed;
            EXPECT_EQ(QString(after[i]).remove(u'q').toStdString(), before[i].toStdString());
            EXPECT_EQ(after[i].count(u'q'), 1);
        }
        EXPECT_EQ(changed, 1);
    }
}

// Lines the user did not write in the writer's form stay so: "*" and "+" bullets, "1)" numbers,
// a lower-case tick, blank lines between items and pieces, a closing line break.
TEST(NoteMarkdownKept, LinesInOtherFormsStayAndNewLinesFollowTheirNeighbours)
{
    const QString written = u"Intro *Short*, __loud__\n* one\n+ two\n\n1) first\n2) second\n\n\n\n- [x] done\n- [ ] open\nend\n"_s;
    QTextDocument document;
    NoteDocumentController controller(&document, written);
    EXPECT_EQ(controller.markdown(), written.chopped(1)) << "only the closing line break goes";

    // A letter in the intro: its italic and bold keep their markers.
    QTextCursor cursor(&document);
    cursor.setPosition(document.findBlockByNumber(0).position() + 5);
    cursor.insertText(u"!"_s);
    EXPECT_EQ(controller.markdown(), u"Intro! *Short*, __loud__\n* one\n+ two\n\n1) first\n2) second\n\n\n\n- [x] done\n- [ ] open\nend"_s);

    // A new item after "two" takes its "+"; a new ticked item after "done" takes the small "x".
    cursor.setPosition(document.findBlockByNumber(2).position() + 3);
    cursor.insertBlock();
    cursor.insertText(u"three"_s);
    QTextBlock done = document.begin();
    while (done.isValid() && done.text() != u"done")
        done = done.next();
    ASSERT_TRUE(done.isValid());
    QTextCursor tick(done);
    tick.movePosition(QTextCursor::EndOfBlock);
    tick.insertBlock();
    tick.insertText(u"also done"_s);
    EXPECT_EQ(controller.markdown(),
        u"Intro! *Short*, __loud__\n* one\n+ two\n+ three\n\n1) first\n2) second\n\n\n\n- [x] done\n- [x] also done\n- [ ] open\nend"_s);
}

} // namespace
} // namespace kirt
