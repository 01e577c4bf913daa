// The plain words of a note body, as note cards, tiles and the status line show them, for every
// form in which the note writer stores a body.

#include "functions/inline_markdown.h"
#include "functions/note_markdown.h"
#include "models/note_document.h"
#include "testing/note_builders.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace kirt;
using namespace kirt::testing;

namespace {

struct WrittenCase {
    const char *name;
    NoteDocument document;
    // The words a reader sees, on one line.
    QString plain;
    // Whether the tile preview shows the same words (it leaves out image lines and shows code).
    bool previewSame = true;
};

void PrintTo(const WrittenCase &c, std::ostream *out)
{
    *out << c.name;
}

class WrittenNotePlainText : public ::testing::TestWithParam<WrittenCase> { };

// Nothing the writer adds around the words survives: no escape, no emphasis marker, no checkbox.
// Texts that hold such characters themselves are checked by their expected words alone.
void expectNoMarkers(const QString &text, bool literalsInText)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(text.contains(u"[ ]"_s));
    EXPECT_FALSE(text.contains(u"[X]"_s));
    EXPECT_FALSE(text.contains(u"---"_s));
    if (literalsInText)
        return;
    EXPECT_FALSE(text.contains(u'\\'));
    EXPECT_FALSE(text.contains(u'*'));
    EXPECT_FALSE(text.contains(u'`'));
    EXPECT_FALSE(text.contains(u"~~"_s));
    EXPECT_FALSE(text.contains(u"<u>"_s));
    EXPECT_FALSE(text.contains(u"]("_s));
    static const QRegularExpression underscoreEmphasis(u"(^|\\W)_\\w|\\w_(\\W|$)"_s);
    EXPECT_FALSE(underscoreEmphasis.match(text).hasMatch());
}

TEST_P(WrittenNotePlainText, ShowsTheWordsOnly)
{
    const WrittenCase &c = GetParam();
    const QString written = noteMarkdownFromDocument(c.document);
    SCOPED_TRACE(written.toStdString());
    const QString plain = markdownToPlainText(written);
    EXPECT_EQ(plain.toStdString(), c.plain.toStdString());
    const bool literals = c.plain.contains(u'*') || c.plain.contains(u'\\') || c.plain.contains(u'_');
    expectNoMarkers(plain, literals);
    if (!c.previewSame)
        return;
    // The tile preview keeps one line per line and the list bullets and numbers, nothing else.
    const QString preview = plainTextPreview(written);
    expectNoMarkers(preview, literals);
    static const QRegularExpression itemMarks(u"(?m)^(• |\\d+\\. )"_s);
    EXPECT_EQ(QString(preview).remove(itemMarks).simplified().toStdString(), c.plain.toStdString());
}

NoteLine item(NoteList kind, const QString &text, int indent = 0)
{
    return listItem(kind, indent, {run(text)});
}

INSTANTIATE_TEST_SUITE_P(NoteWriter, WrittenNotePlainText,
    ::testing::Values(WrittenCase {"italic", noteDoc({paragraph({run(u"Short"_s, "i")})}), u"Short"_s},
        WrittenCase {"italic and bold words",
            noteDoc({paragraph({run(u"a "_s), run(u"short"_s, "i"), run(u", "_s), run(u"bold"_s, "b"), run(u" end"_s)})}),
            u"a short, bold end"_s},
        WrittenCase {"italic inside a word", noteDoc({paragraph({run(u"un"_s), run(u"believ"_s, "i"), run(u"able"_s)})}),
            u"unbelievable"_s},
        WrittenCase {"italic at a word's end", noteDoc({paragraph({run(u"Send "_s), run(u"slides"_s, "bi"), run(u"now"_s)})}),
            u"Send slidesnow"_s},
        WrittenCase {"strike code underline",
            noteDoc({paragraph({run(u"gone"_s, "s"), run(u" "_s), run(u"x = 1"_s, "c"), run(u" "_s), run(u"under"_s, "u")})}),
            u"gone x = 1 under"_s},
        WrittenCase {"link", noteDoc({paragraph({run(u"See "_s), run(u"the guide"_s, "b", u"https://a.de/x y"_s)})}),
            u"See the guide"_s},
        WrittenCase {"typed stars stay stars",
            noteDoc({paragraph({run(u"Send **slides** to Clara"_s)})}), u"Send **slides** to Clara"_s},
        WrittenCase {"typed markers stay as typed",
            noteDoc({paragraph({run(u"# not a heading, _under_ [x] and C:\\path\\"_s)})}),
            u"# not a heading, _under_ [x] and C:\\path\\"_s},
        WrittenCase {"snake case", noteDoc({paragraph({run(u"snake_case and a_b"_s)})}), u"snake_case and a_b"_s},
        // The preview of this one is the same words, which look like its numbered items.
        WrittenCase {"numbers that look like a list", noteDoc({paragraph({run(u"1. not a list"_s)})}),
            u"1. not a list"_s, false},
        WrittenCase {"checklists",
            noteDoc({item(NoteList::Checked, u"Next steps"_s), item(NoteList::Unchecked, u"todo item"_s),
                item(NoteList::Unchecked, u"nested"_s, 1), listItem(NoteList::Unchecked, 0, {}),
                item(NoteList::Checked, u"last"_s)}),
            u"Next steps todo item nested last"_s},
        WrittenCase {"bullets and numbers",
            noteDoc({item(NoteList::Bullet, u"bullet one"_s), item(NoteList::Bullet, u"[] todo"_s),
                item(NoteList::Ordered, u"first"_s, 1), item(NoteList::Ordered, u"second"_s, 1),
                listItem(NoteList::Bullet, 0, {})}),
            u"bullet one [] todo first second"_s},
        WrittenCase {"headings quotes dividers",
            noteDoc({heading(1, {run(u"Big heading"_s)}), heading(2, {}), quoteLine({run(u"a "_s), run(u"quote"_s, "i")}),
                dividerLine(), paragraph({run(u"after"_s)})}),
            u"Big heading a quote after"_s},
        WrittenCase {"code block and image",
            noteDoc({paragraph({run(u"Intro"_s)}), codeLine(u"let x = *y*;"_s), imageLine(u"Chart"_s, u"kirt-file://a.png"_s),
                emptyLine(), paragraph({run(u"End"_s)})}),
            u"Intro Chart End"_s, false}),
    [](const ::testing::TestParamInfo<WrittenCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(WrittenNotePreview, AParagraphThatLooksNumberedPreviewsAsWritten)
{
    const QString written = noteMarkdownFromDocument(noteDoc({paragraph({run(u"1. not a list"_s)})}));
    EXPECT_EQ(plainTextPreview(written), u"1. not a list"_s);
}

} // namespace
