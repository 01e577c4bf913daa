#include "database.h"
#include "json_rows.h"
#include "schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt::backend;

namespace {

struct Escape {
    QByteArray stored;
    QByteArray written;
};

class JsonText : public ::testing::TestWithParam<Escape> {};

TEST_P(JsonText, KeepsValidTextAndEscapesTheRest)
{
    QByteArray out = "x";
    appendJsonUtf8(out, GetParam().stored.constData(), GetParam().stored.size());
    EXPECT_EQ(out, "x" + GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(JsonRows, JsonText,
    ::testing::Values(Escape {"", "\"\""}, Escape {"plain text", "\"plain text\""},
        Escape {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        Escape {"line\nnext\r\ttab", "\"line\\nnext\\r\\ttab\""},
        Escape {QByteArray("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
        // Valid UTF-8 of two, three and four bytes stays as it is.
        Escape {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        // A stray continuation byte, an overlong form, a surrogate, a cut sequence and a code
        // point past U+10FFFF each become U+FFFD, byte by byte, and the text after them stays.
        Escape {"a\x80z", "\"a\xef\xbf\xbdz\""}, Escape {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        Escape {"\xed\xa0\x80!", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!\""},
        Escape {"\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        Escape {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""}));

// Plain runs are passed over a word at a time: a character that needs a look of its own is
// found at every place in and across those words.
TEST(JsonRows, FindsEveryEscapeWhereverItStandsInALongText)
{
    const std::pair<QByteArray, QByteArray> specials[] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"},
        {"\x01", "\\u0001"}, {"\x1f", "\\u001f"}, {"\xc3\xa9", "\xc3\xa9"}, {"\x80", "\xef\xbf\xbd"},
        {"\x7f", "\x7f"}, {" ", " "}, {"!", "!"}};
    for (const auto &[special, escaped] : specials) {
        for (int at = 0; at <= 20; ++at) {
            const QByteArray before(at, 'a');
            const QByteArray after(20 - at, 'z');
            QByteArray out;
            const QByteArray text = before + special + after;
            appendJsonUtf8(out, text.constData(), text.size());
            EXPECT_EQ(out, "\"" + before + escaped + after + "\"") << special.toHex().constData() << " at " << at;
        }
    }
}

// Each column type is written as the answer's JSON type, straight from what SQLite holds.
TEST(JsonRows, WritesEachColumnTypeAndBindsAsTheDriverDoes)
{
    QTemporaryDir folder;
    Database db(folder.filePath(u"rows.sqlite"_s));
    db.exec(u"CREATE TABLE cells (t TEXT, i INTEGER, r REAL, b INTEGER, a TEXT, n TEXT)"_s);
    db.exec(u"INSERT INTO cells VALUES (?, ?, ?, ?, ?, ?)"_s,
        {u"Gr\u00fc\u00dfe \"quoted\""_s, qint64(-42), 0.1, 1, u"[\"x\",\"y\"]"_s, QVariant()});
    db.exec(u"INSERT INTO cells VALUES (?, ?, ?, ?, ?, ?)"_s, {u""_s, qint64(7), 2.0, 0, u"[]"_s, u"set"_s});

    const auto column = [](const char16_t *name, ColumnType type) {
        Column c;
        c.name = QString::fromUtf16(name);
        c.type = type;
        return c;
    };
    const QList<Column> columns {column(u"t", ColumnType::Text), column(u"i", ColumnType::Integer),
        column(u"r", ColumnType::Real), column(u"b", ColumnType::Boolean), column(u"a", ColumnType::TextArray),
        column(u"n", ColumnType::Text)};
    QList<const Column *> selected;
    for (const Column &c : columns)
        selected.append(&c);

    QByteArray out;
    EXPECT_EQ(appendJsonRows(db.handle(), u"SELECT t, i, r, b, a, n FROM cells ORDER BY rowid"_s, {}, selected, out), 2);
    EXPECT_EQ(out,
        "{\"t\":\"Gr\xc3\xbc\xc3\x9f" "e \\\"quoted\\\"\",\"i\":-42,\"r\":0.1,\"b\":true,\"a\":[\"x\",\"y\"],\"n\":null},"
        "{\"t\":\"\",\"i\":7,\"r\":2,\"b\":false,\"a\":[],\"n\":\"set\"}");

    // A null text binds NULL, as through Qt's driver: "= ?" then matches nothing.
    const auto count = [&](const QVariant &value) {
        QByteArray ignored;
        return appendJsonRows(db.handle(), u"SELECT 1 FROM cells WHERE n = ?"_s, {value}, {}, ignored);
    };
    EXPECT_EQ(count(u"set"_s), 1);
    EXPECT_EQ(count(QString()), 0);
    QByteArray empty;
    EXPECT_EQ(appendJsonRows(db.handle(), u"SELECT 1 FROM cells WHERE i > ?"_s, {qint64(0)}, {}, empty), 1);
    EXPECT_EQ(empty, "{}");
    EXPECT_THROW(appendJsonRows(db.handle(), u"SELECT nothing FROM cells"_s, {}, {}, empty), DatabaseError);
}

} // namespace
