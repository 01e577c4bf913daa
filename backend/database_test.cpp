// Transactions of the server's database on a real SQLite file.

#include "database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::backend::Database;
using kirt::backend::DatabaseError;
using kirt::backend::Transaction;

namespace {

// Gives each test its own database file in a new temporary folder.
class DatabaseTransactions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        db = std::make_unique<Database>(folder.filePath(u"test.sqlite"_s));
        db->exec(u"CREATE TABLE notes (text TEXT NOT NULL)"_s);
    }
    qint64 notes() { return db->selectValue(u"SELECT COUNT(*) FROM notes"_s).toLongLong(); }
    void add(const QString &text) { db->exec(u"INSERT INTO notes (text) VALUES (?)"_s, {text}); }

    // Declared before db so that it is destroyed after it: the connection closes before its folder
    // is deleted.
    QTemporaryDir folder;
    std::unique_ptr<Database> db;
};

// The inner destructor lowers the depth from 2 to 1 and marks the failure, so "after" still goes
// into the open transaction. The outer commit then rolls back all three notes and throws.
TEST_F(DatabaseTransactions, AFailedInnerStepFailsTheOuterCommitAndKeepsNothing)
{
    Transaction outer(*db);
    add(u"before"_s);
    try {
        Transaction inner(*db);
        add(u"inside"_s);
        throw std::runtime_error("a step failed"); // the caller below goes on regardless
    } catch (const std::runtime_error &) { }
    add(u"after"_s);
    EXPECT_THROW(outer.commit(), DatabaseError);
    EXPECT_EQ(notes(), 0);

    // The next transaction starts clean.
    Transaction next(*db);
    add(u"fresh"_s);
    EXPECT_NO_THROW(next.commit());
    EXPECT_EQ(notes(), 1);
}

TEST_F(DatabaseTransactions, CommittedInnerStepsJoinTheOuterOne)
{
    {
        Transaction outer(*db);
        Transaction inner(*db);
        add(u"inside"_s);
        inner.commit();
        // The count sees the uncommitted row because it runs on the same connection.
        EXPECT_EQ(notes(), 1);
        // Not committed: leaving the scope rolls both back.
    }
    // The inner commit only lowered the depth; the outer destructor's rollback removed the row.
    EXPECT_EQ(notes(), 0);
    Transaction outer(*db);
    {
        Transaction inner(*db);
        add(u"inside"_s);
        inner.commit();
    }
    outer.commit();
    EXPECT_EQ(notes(), 1);
}

} // namespace
