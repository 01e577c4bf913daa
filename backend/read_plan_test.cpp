/*
 * Checks the SQL that readStatement builds from REST queries, in two ways. The parameterised test
 * asks SQLite for the plan of each listed read and looks in its text for sorting or full table
 * scans. The second test stores four rows and compares the order of the ids that come back, so a
 * statement shaped to suit an index cannot quietly change the result. Both run against a fresh
 * database in a temporary folder.
 */
#include "backend_context.h"
#include "database.h"
#include "rest_handler.h"
#include "rest_query.h"
#include "row_values.h"
#include "schema.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt::backend;

namespace {

// A read the app's stores send, in its wire form.
struct AppRead {
    // Looked up in the schema by this name, so a misspelt table fails the test at its first
    // assertion.
    const char *table;
    const char *query;
};

// Every filter-and-order pair of the app's reads. The rows of one page must come out of an
// index in order: sorting in a temporary B-tree would sort every matching row on each request.
const AppRead appReads[] = {
    {"nodes", "select=*&workspace_id=eq.W&order=sort_order.asc.nullslast,created_at.asc.nullslast&offset=9000&limit=1000"},
    {"edges", "select=*&workspace_id=eq.W&order=id.asc.nullslast&offset=0&limit=1000"},
    {"areas", "select=name&workspace_id=eq.W"},
    {"projects", "select=*&workspace_id=eq.W&order=created_at.asc.nullslast"},
    {"tags", "select=*&workspace_id=eq.W&order=name.asc.nullslast"},
    {"node_comments", "select=*&workspace_id=eq.W&order=created_at.asc.nullslast"},
    {"workday_capacity", "select=day,free_minutes&workspace_id=eq.W&day=gte.2025-03-04"},
    {"task_completions",
        "select=node_id,completed_at,created_at,estimate_min,is_root,project_id,deadline&workspace_id=eq.W"
        "&completed_at=gte.2025-01-01T00:00:00Z"},
    {"task_completions",
        "select=node_id,completed_at,created_at,estimate_min,is_root,project_id,deadline,goal_id&workspace_id=eq.W"
        "&goal_id=not.is.null&order=node_id.asc.nullslast&offset=1000&limit=1000"},
    {"daily_band_plans",
        "select=day,entries,released,checked,log,note,reviewed_at,updated_at&workspace_id=eq.W&day=gte.2025-03-04"},
    {"daily_band_plans", "select=*&workspace_id=eq.W&day=eq.2025-03-04"},
    {"workspace_members", "select=workspace_id&user_id=eq.ME"},
    {"workspace_members", "select=workspace_id&user_id=eq.ME&order=created_at.asc&limit=1"},
    {"workspace_user_settings",
        "select=workspace_id,work_start_hour,work_end_hour,rail_start_hour,rail_end_hour,work_days&user_id=eq.ME"},
    {"user_preferences", "select=*&user_id=eq.ME"},
    {"calendar_accounts", "select=*&user_id=eq.ME&order=created_at.asc"},
    {"meetings", "select=*&workspace_id=eq.W"},
    {"meetings", "select=*&calendar_account_id=in.(\"a\",\"b\")"},
    {"calendar_events",
        "select=*&user_id=eq.ME&is_cancelled=eq.false&starts_at=gte.2025-01-01T00:00:00Z"
        "&starts_at=lte.2025-05-01T00:00:00Z&order=starts_at.asc,id.asc&offset=1000&limit=1000"},
    {"google_connections", "select=id,user_id,google_sub,created_at,color,name&user_id=eq.ME&order=created_at.asc"},
    {"m365_connections", "select=*&user_id=eq.ME"},
    {"calendar_series_rules", "select=*&user_id=eq.ME&order=created_at.asc"},
    {"workspace_account_links", "select=*&user_id=eq.ME"},
    {"email_accounts", "select=*&user_id=eq.ME&order=created_at.asc"},
    {"email_messages", "select=*&account_id=in.(\"a\",\"b\")&order=received_at.desc"},
    {"inbound_tokens", "select=id,label,created_at,last_used_at,workspace_id&user_id=eq.ME&order=created_at.desc"},
    {"inbound_phone_links", "select=phone,verified_at,otp_expires_at,workspace_id&user_id=eq.ME"},
    {"mcp_client_grants", "select=client_id,client_name,redirect_host,can_write"},
    {"app_maintenance", "select=*"},
    {"app_settings", "select=*"},
    {"translation_overrides", "select=key,lang,value,base_value"},
};

// All cases share one database, created once before the first and removed after the last, since
// they only ask for plans and change nothing.
class ReadPlan : public ::testing::TestWithParam<AppRead> {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir();
        db = new Database(folder->filePath(u"plans.sqlite"_s));
    }
    static void TearDownTestSuite()
    {
        // The database goes first, because its file lives in the folder that is removed next.
        delete db;
        delete folder;
    }

    // Static because the suite's setup and teardown are static and each case runs in a fixture
    // object of its own.
    static inline QTemporaryDir *folder = nullptr;
    static inline Database *db = nullptr;
};

// Puts EXPLAIN QUERY PLAN in front of the statement, so SQLite describes how it would run the read
// without running it. The fixture inserts no rows; the plan follows from the statement and the
// tables' indexes.
TEST_P(ReadPlan, WalksAnIndexInOrder)
{
    const Table *table = Schema::instance().table(QString::fromLatin1(GetParam().table));
    ASSERT_NE(table, nullptr);
    Caller caller;
    caller.isUser = true;
    caller.userId = u"ME"_s;
    const ReadStatement read = readStatement(*table, caller, parseRestQuery(GetParam().query));
    // SQLite gives one row per step, with the readable description in the last column. The steps
    // are joined into one text to search.
    QStringList plan;
    for (const Database::Row &step : db->select(u"EXPLAIN QUERY PLAN "_s + read.sql, read.binds))
        plan.append(step.last().toString());
    const QString text = plan.join(u"\n");
    // The query text decides which checks apply. The "areas" read has a scope filter but no order,
    // so it gets the scan check alone; "email_messages" filters with in.() and gets the sort check
    // alone; "app_settings" gets neither and just has to parse and plan.
    const QByteArrayView query(GetParam().query);
    // A read without an order comes in insertion order; where a range on a unique key finds
    // its rows, the few of them are put in that order.
    if (query.contains("order="))
        EXPECT_FALSE(text.contains(u"TEMP B-TREE")) << read.sql.toStdString() << "\n" << text.toStdString();
    // A read filtered by its scope column never walks the whole table.
    if (query.contains("_id=eq."))
        EXPECT_FALSE(text.contains(u"SCAN " + table->name)) << read.sql.toStdString() << "\n" << text.toStdString();
}

// Makes one test per entry of the list, so a new read of the app is covered by adding a line
// there.
INSTANTIATE_TEST_SUITE_P(AppReads, ReadPlan, ::testing::ValuesIn(appReads));

// Placing nulls where SQLite puts them anyway, or on a column without nulls, must not change
// which rows a page holds: the order the client asked for still holds.
TEST(ReadOrder, KeepsTheRequestedNullPlacement)
{
    // Declared before the database, so it is destroyed after it and the file is closed by the time
    // the folder goes.
    QTemporaryDir folder;
    Database db(folder.filePath(u"order.sqlite"_s));
    const Table &nodes = *Schema::instance().table(u"nodes"_s);
    Caller caller;
    caller.isUser = true;
    caller.userId = u"ME"_s;
    db.exec(u"INSERT INTO workspace_members (workspace_id, user_id, role, created_at) VALUES ('W', 'ME', 'owner', 'x')"_s);
    // Each row is id, sort_order and created_at. Rows b and d share sort_order 1, so the second
    // order column has to decide between them. Row c has an empty date, which below also gives it
    // a null estimate_min; the others get 5.
    const char *rows[][3] = {{"a", "3", "2025-01-01"}, {"b", "1", "2025-01-02"}, {"c", "2", ""}, {"d", "1", "2025-01-01"}};
    for (const auto &row : rows) {
        const QJsonObject given {{u"id"_s, QString::fromLatin1(row[0])}, {u"title"_s, u"t"_s},
            {u"workspace_id"_s, u"W"_s}, {u"sort_order"_s, QString::fromLatin1(row[1]).toDouble()},
            {u"created_at"_s, QString::fromLatin1(row[2])},
            {u"estimate_min"_s, row[2][0] ? QJsonValue(5) : QJsonValue(QJsonValue::Null)}};
        // Every other column that takes no null gets its default.
        QStringList names;
        // Names and values grow in step, one pair per column, so the placeholders line up with the
        // binds.
        QVariantList values;
        for (const Column &column : nodes.columns) {
            // Nullable columns without a given value are left out of the insert.
            if (!given.contains(column.name) && column.nullable)
                continue;
            names.append(quoteIdentifier(column.name));
            // Timestamps are bound as the plain text from the table above, without going through
            // storedValue, so row c keeps its empty string.
            if (given.contains(column.name))
                values.append(column.type == ColumnType::Timestamp ? QVariant(given.value(column.name).toString())
                                                                   : storedValue(nodes, column, given.value(column.name)));
            else if (column.defaultKind == ColumnDefault::Value)
                values.append(storedValue(nodes, column, column.defaultValue));
            else
                values.append(u"x"_s);
        }
        // Builds as many question marks as there are values, for instance "(?, ?, ?)" for three.
        db.exec(u"INSERT INTO nodes (%1) VALUES (%2)"_s.arg(names.join(u", "), QStringList(values.size(), u"?"_s).join(u", ")),
            values);
    }
    // Runs a query the way a client's read would run and joins the first column, so the queries
    // must select id first.
    const auto ids = [&](const char *query) {
        const ReadStatement read = readStatement(nodes, caller, parseRestQuery(query));
        QStringList out;
        for (const Database::Row &row : db.select(read.sql, read.binds))
            out.append(row.first().toString());
        return out.join(u',');
    };
    // Rows b and d tie at 1, and d has the earlier date, so d comes before b; then c with 2 and a
    // with 3.
    EXPECT_EQ(ids("select=id&workspace_id=eq.W&order=sort_order.asc.nullslast,created_at.asc.nullslast"),
        u"d,b,c,a"_s);
    // Both directions are reversed: a with 3, c with 2, then b before d because its date is later.
    EXPECT_EQ(ids("select=id&workspace_id=eq.W&order=sort_order.desc,created_at.desc"), u"a,c,b,d"_s);
    // A column with nulls keeps the placement the client asked for, in both directions.
    EXPECT_EQ(ids("select=id&workspace_id=eq.W&order=estimate_min.asc.nullslast,id.asc"), u"a,b,d,c"_s);
    // Row c holds the only null and moves to the front. The others tie at 5 and follow by id.
    EXPECT_EQ(ids("select=id&workspace_id=eq.W&order=estimate_min.asc.nullsfirst,id.asc"), u"c,a,b,d"_s);
    // No placement is given, and descending order then means nulls first. SQLite alone would put
    // them last here, so the statement has to ask for it.
    EXPECT_EQ(ids("select=id&workspace_id=eq.W&order=estimate_min.desc,id.asc"), u"c,a,b,d"_s);
    // The explicit placement overrides that default, and c goes to the end again.
    EXPECT_EQ(ids("select=id&workspace_id=eq.W&order=estimate_min.desc.nullslast,id.asc"), u"a,b,d,c"_s);
}

} // namespace
