/*
 * Checks the canonical form of a note document by feeding in change lists that are cut, formatted
 * or closed in different ways and comparing the resulting inserts, lines and plain text with the
 * expected ones.
 */
#include "models/note_document.h"

#include "testing/note_builders.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;
using namespace kirt::testing;

namespace {

NoteAttributes lineFormat(int heading)
{
    NoteAttributes a;
    a.heading = heading;
    return a;
}

// Documents with the same content compare equal however their change lists were cut.
TEST(NoteDocumentModel, ChangeListsAreKeptInOneForm)
{
    const NoteDocument split
        = NoteDocument::fromOps({NoteOp::insert(u"He"_s), NoteOp::insert(u"llo\nWor"_s), NoteOp::insert(u"ld"_s)});
    const NoteDocument whole = NoteDocument::fromOps({NoteOp::insert(u"Hello\nWorld\n"_s)});
    EXPECT_EQ(split, whole);
    // Equality alone would also hold if both were cut alike, so the merge into a single insert is
    // checked as well.
    ASSERT_EQ(whole.ops().size(), 1);
    EXPECT_EQ(whole.ops()[0].text, u"Hello\nWorld\n"_s);
}

TEST(NoteDocumentModel, LineFormatsSitOnLineBreaksAndInlineFormatsOnText)
{
    NoteAttributes mixed = inlineFormat("b");
    mixed.heading = 2;
    const NoteDocument doc = NoteDocument::fromOps({NoteOp::insert(u"Title\nbody\n"_s, mixed)});
    EXPECT_EQ(doc.ops(),
        (QList<NoteOp> {NoteOp::insert(u"Title"_s, inlineFormat("b")), NoteOp::insert(u"\n"_s, lineFormat(2)),
            NoteOp::insert(u"body"_s, inlineFormat("b")), NoteOp::insert(u"\n"_s, lineFormat(2))}));
    EXPECT_EQ(doc.lines(), (QList<NoteLine> {heading(2, {run(u"Title"_s, "b")}), heading(2, {run(u"body"_s, "b")})}));
}

TEST(NoteDocumentModel, BlockEmbedsTakeALineOfTheirOwn)
{
    const NoteEmbed image = NoteEmbed::image(u"a"_s, u"kirt-file://p"_s);
    // Neither text brings a break, so fromOps() adds all three. The stored inserts are "before\n",
    // the embed and "\nafter\n", of lengths 7, 1 and 7, which gives the 15 characters of the plain
    // text.
    const NoteDocument doc
        = NoteDocument::fromOps({NoteOp::insert(u"before"_s), NoteOp::insertEmbed(image), NoteOp::insert(u"after"_s)});
    EXPECT_EQ(doc.plainText(), u"before\n\uFFFC\nafter\n"_s);
    EXPECT_EQ(doc.length(), doc.plainText().size());
    EXPECT_EQ(doc.lines(),
        (QList<NoteLine> {
            paragraph({run(u"before"_s)}), imageLine(u"a"_s, u"kirt-file://p"_s), paragraph({run(u"after"_s)})}));
}

TEST(NoteDocumentModel, EmptyAndBlankDocuments)
{
    EXPECT_EQ(NoteDocument().plainText(), u"\n"_s);
    EXPECT_EQ(NoteDocument::fromOps({}), NoteDocument());
    EXPECT_TRUE(NoteDocument::fromPlainText(u" \n\t"_s).isBlank());
    // Even with an empty alternative text the image counts as content.
    EXPECT_FALSE(noteDoc({imageLine(QString(), u"x"_s)}).isBlank());
    // The missing final break is added to "b" and does not produce a third, empty line.
    EXPECT_EQ(NoteDocument::fromPlainText(u"a\nb"_s).lines(),
        (QList<NoteLine> {paragraph({run(u"a"_s)}), paragraph({run(u"b"_s)})}));
}

} // namespace
