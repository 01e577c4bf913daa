/*
 * Drives JsonTextWriter over a QString owned by the test and compares the resulting text. Each
 * test reads that text only after the writer has left its block or finish() has been called.
 * Brackets and commas between plain values come from the caller.
 */
#include "support/json_text_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;

namespace {

TEST(JsonTextWriter, WritesAfterTheTextAndEndsTheStringThere)
{
    QString text = u"head "_s;
    {
        // The guess of 1000 is far above what is written, so the comparison also shows that no
        // spare room stays in the text.
        JsonTextWriter out(text, 1000);
        out.raw(u'[');
        out.integer(-42);
        out.raw(u',');
        // Indent 2 at depth 1 gives a line break and 2 * 1 blanks; indent 0 below gives nothing,
        // even at depth 5.
        out.newline(2, 1);
        out.boolean(true);
        out.raw(u',');
        out.null();
        out.newline(0, 5);
        out.raw(u']');
    }
    EXPECT_EQ(text, u"head [-42,\n  true,null]"_s);
}

TEST(JsonTextWriter, MemberNamesAreEscapedAndLaidOutByDepth)
{
    QString text;
    {
        JsonTextWriter out(text);
        out.raw(u'{');
        // The flag marks a first member, which gets no comma before it.
        out.memberName(u"plain"_s, true, 2, 1);
        out.integer(1);
        out.memberName(u"a \"quoted\"\nname"_s, false, 2, 1);
        out.raw(u'{');
        out.memberName(u"deep"_s, true, 0, 7);
        out.null();
        out.raw(u"}\n}"_s);
    }
    EXPECT_EQ(text, u"{\n  \"plain\": 1,\n  \"a \\\"quoted\\\"\\nname\": {\"deep\":null}\n}"_s);
}

// Guessing the size too small only costs moving the text; nothing written is lost.
TEST(JsonTextWriter, GrowsPastItsGuess)
{
    QString text;
    QString expected;
    {
        JsonTextWriter out(text, 3);
        for (int i = 0; i < 20000; ++i) {
            const QString piece = QString::number(i) + u"\u00E4\n"_s.repeated(i % 7);
            out.string(piece);
            expected += u'"' + QString(piece).replace(u"\n"_s, u"\\n"_s) + u'"';
        }
    }
    EXPECT_EQ(text, expected);
}

TEST(JsonTextWriter, EmptyPiecesLeaveTheTextAsItIs)
{
    QString text;
    {
        JsonTextWriter out(text);
        out.raw(QStringView());
        out.finish();
        out.raw(QString());
    }
    EXPECT_TRUE(text.isEmpty());
    {
        JsonTextWriter out(text);
        out.string(QStringView());
    }
    EXPECT_EQ(text, u"\"\""_s);
}

// A copy taken of a finished text keeps its value while the writer goes on.
TEST(JsonTextWriter, GoesOnAfterFinishWithoutChangingCopies)
{
    QString text;
    JsonTextWriter out(text, 100);
    out.string(u"one"_s);
    out.finish();
    // QString copies share one buffer until one of them changes, so writing on in place would
    // alter this copy too.
    const QString copy = text;
    out.raw(u',');
    out.string(u"two"_s);
    out.finish();
    EXPECT_EQ(copy, u"\"one\""_s);
    EXPECT_EQ(text, u"\"one\",\"two\""_s);
}

TEST(JsonTextWriter, EscapesEveryControlCharacterAndNothingElse)
{
    QString all;
    for (char16_t c = 0; c < 0x80; ++c)
        all += QChar(c);
    all += u"ü😀\u2028"_s + QChar(0xD800);
    QString text = u"["_s;
    {
        JsonTextWriter out(text);
        out.string(all);
        out.raw(u']');
    }
    EXPECT_TRUE(text.startsWith(u"[\"\\u0000\\u0001"_s));
    EXPECT_TRUE(text.contains(u"\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e"_s));
    EXPECT_TRUE(text.contains(u"\\u001f !\\\"#"_s));
    EXPECT_TRUE(text.contains(u"[\\\\]"_s));
    EXPECT_TRUE(text.endsWith(u"~\u007Fü😀\u2028"_s + QChar(0xD800) + u"\"]"_s));
    // The lone surrogate has no UTF-8 form, so the last three characters (surrogate, quote,
    // bracket) are cut off and the quote and bracket put back before parsing.
    const QJsonDocument back = QJsonDocument::fromJson((text.left(text.size() - 3) + u"\"]"_s).toUtf8());
    EXPECT_EQ(back.array().at(0).toString(), all.left(all.size() - 1));
}

} // namespace
