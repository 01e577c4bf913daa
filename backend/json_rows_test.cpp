#include "database.h"
#include "json_rows.h"
#include "schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>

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
    EXPECT_EQ(appendJsonRows(db, u"SELECT t, i, r, b, a, n FROM cells ORDER BY rowid"_s, {}, selected, out), 2);
    EXPECT_EQ(out,
        "{\"t\":\"Gr\xc3\xbc\xc3\x9f" "e \\\"quoted\\\"\",\"i\":-42,\"r\":0.1,\"b\":true,\"a\":[\"x\",\"y\"],\"n\":null},"
        "{\"t\":\"\",\"i\":7,\"r\":2,\"b\":false,\"a\":[],\"n\":\"set\"}");

    // A null text binds NULL, as through Qt's driver: "= ?" then matches nothing.
    const auto count = [&](const QVariant &value) {
        QByteArray ignored;
        return appendJsonRows(db, u"SELECT 1 FROM cells WHERE n = ?"_s, {value}, {}, ignored);
    };
    EXPECT_EQ(count(u"set"_s), 1);
    EXPECT_EQ(count(QString()), 0);
    QByteArray empty;
    EXPECT_EQ(appendJsonRows(db, u"SELECT 1 FROM cells WHERE i > ?"_s, {qint64(0)}, {}, empty), 1);
    EXPECT_EQ(empty, "{}");
    EXPECT_THROW(appendJsonRows(db, u"SELECT nothing FROM cells"_s, {}, {}, empty), DatabaseError);
}

// The read path keeps each statement for the next read of the same text: whatever values, rows
// or failures one read left, the next one sees only its own.
class CachedReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec(u"CREATE TABLE items (id TEXT, n INTEGER, tag TEXT)"_s);
        for (int i = 1; i <= 6; ++i)
            db.exec(
                u"INSERT INTO items VALUES (?, ?, ?)"_s, {u"i%1"_s.arg(i), i, i % 2 ? QVariant(u"odd"_s) : QVariant()});
        id.name = u"id"_s;
        id.type = ColumnType::Text;
    }
    QByteArray ids(const QString &sql, const QVariantList &binds)
    {
        QByteArray out;
        appendJsonRows(db, sql, binds, {&id}, out);
        return out;
    }

    QTemporaryDir folder;
    Database db {folder.filePath(u"cached.sqlite"_s)};
    Column id;
};

TEST_F(CachedReads, EachReadSeesOnlyItsOwnValues)
{
    const QString range = u"SELECT id FROM items WHERE n >= ? AND n <= ? ORDER BY n"_s;
    const QString tagged = u"SELECT id FROM items WHERE tag = ? ORDER BY n"_s;
    struct Case {
        QString sql;
        QVariantList binds;
        QByteArray rows;
    };
    const QList<Case> cases {
        {range, {2, 3}, R"({"id":"i2"},{"id":"i3"})"},
        {range, {5, 9}, R"({"id":"i5"},{"id":"i6"})"},
        {tagged, {u"odd"_s}, R"({"id":"i1"},{"id":"i3"},{"id":"i5"})"},
        // Fewer values than the last read of the text bound: the missing one is NULL, not the
        // earlier read's value, and a null text matches nothing.
        {range, {1}, ""},
        {tagged, {QString()}, ""},
        {range, {4, 4}, R"({"id":"i4"})"},
    };
    // Twice through, so that every read follows another use of its statement.
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases)
            EXPECT_EQ(ids(c.sql, c.binds), c.rows) << c.sql.toStdString() << " round " << round;
    }
    EXPECT_EQ(db.cachedStatementCount(), 2);
}

TEST_F(CachedReads, AFailedReadLeavesNothingForTheNext)
{
    const QString sql = u"SELECT id FROM items WHERE n > ? ORDER BY n"_s;
    // A read that fails at its third row, after two rows were stepped.
    const QString failing = u"SELECT CASE WHEN n = ? THEN json(id || '{') ELSE id END FROM items ORDER BY n"_s;
    QByteArray out;
    EXPECT_THROW(appendJsonRows(db, failing, {3}, {&id}, out), DatabaseError);
    EXPECT_EQ(ids(failing, {99}), R"({"id":"i1"},{"id":"i2"},{"id":"i3"},{"id":"i4"},{"id":"i5"},{"id":"i6"})");
    EXPECT_EQ(ids(sql, {4}), R"({"id":"i5"},{"id":"i6"})");
    // The statement was reset when the read ended, so it holds no read open that would keep a
    // write on another connection from the latest rows.
    Database other(folder.filePath(u"cached.sqlite"_s), 5000, Database::SchemaCheck::Skip);
    other.exec(u"INSERT INTO items VALUES ('i7', 7, NULL)"_s);
    EXPECT_EQ(ids(sql, {5}), R"({"id":"i6"},{"id":"i7"})");
}

TEST_F(CachedReads, ASchemaChangeIsFollowedAndADroppedTableFailsCleanly)
{
    const QString sql = u"SELECT id FROM items WHERE n = ?"_s;
    EXPECT_EQ(ids(sql, {2}), R"({"id":"i2"})");
    // Made again with its columns in another order: the kept statement reads the new table.
    db.exec(u"DROP TABLE items"_s);
    EXPECT_THROW(ids(sql, {2}), DatabaseError);
    db.exec(u"CREATE TABLE items (tag TEXT, n INTEGER, id TEXT)"_s);
    db.exec(u"INSERT INTO items VALUES ('x', 2, 'new')"_s);
    EXPECT_EQ(ids(sql, {2}), R"({"id":"new"})");
    // A change made by another connection of the same file is followed as well.
    Database other(folder.filePath(u"cached.sqlite"_s), 5000, Database::SchemaCheck::Skip);
    other.exec(u"ALTER TABLE items RENAME COLUMN id TO old_id"_s);
    other.exec(u"ALTER TABLE items ADD COLUMN id TEXT"_s);
    other.exec(u"UPDATE items SET id = 'renamed'"_s);
    EXPECT_EQ(ids(sql, {2}), R"({"id":"renamed"})");
}

TEST_F(CachedReads, StatementsAreBoundedAndAHeldOneIsNotShared)
{
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(ids(u"SELECT id FROM items WHERE n = ? AND %1 = %1"_s.arg(i), {1}), R"({"id":"i1"})");
    EXPECT_LE(db.cachedStatementCount(), 128);
    EXPECT_GT(db.cachedStatementCount(), 0);

    // Two leases of the same text at once step independently of each other.
    const QString sql = u"SELECT n FROM items WHERE n > ? ORDER BY n"_s;
    {
        const Database::StatementLease first = db.statement(sql);
        const Database::StatementLease second = db.statement(sql);
        ASSERT_NE(first.get(), second.get());
        sqlite3_bind_int(first.get(), 1, 4);
        sqlite3_bind_int(second.get(), 1, 0);
        ASSERT_EQ(sqlite3_step(first.get()), SQLITE_ROW);
        ASSERT_EQ(sqlite3_step(second.get()), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(first.get(), 0), 5);
        EXPECT_EQ(sqlite3_column_int(second.get(), 0), 1);
    }
    // Both ended their read and the kept one lost its value.
    const Database::StatementLease again = db.statement(sql);
    ASSERT_EQ(sqlite3_step(again.get()), SQLITE_DONE);
}

// A connection goes with its kept statements: none is left over to keep SQLite from closing it.
TEST(JsonRows, ConnectionCloseTakesItsStatements)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"closing.sqlite"_s);
    Column id;
    id.name = u"id"_s;
    id.type = ColumnType::Text;
    {
        Database db(path, 0);
        db.exec(u"CREATE TABLE items (id TEXT)"_s);
        db.exec(u"INSERT INTO items VALUES ('a')"_s);
        QByteArray out;
        EXPECT_EQ(appendJsonRows(db, u"SELECT id FROM items"_s, {}, {&id}, out), 1);
        EXPECT_EQ(db.cachedStatementCount(), 1);
    }
    // Leaving WAL needs every other connection to the file closed.
    Database last(path, 0);
    EXPECT_EQ(last.selectValue(u"PRAGMA journal_mode=DELETE"_s).toString(), u"delete"_s);
}

} // namespace
