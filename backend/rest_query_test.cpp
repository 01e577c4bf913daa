/*
 * Checks the text-level helpers of the backend by direct calls, without a server. Accepted and
 * refused query strings, in-lists and JSON bodies come first, followed by timestamps, storage
 * paths and the JSON string writer. Tables of cases drive the parameterized tests, so a new form
 * is covered by adding a line to its table.
 */
#include "rest_query.h"
#include "row_values.h"
#include "storage_service.h"
#include "timestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt::backend;

namespace {

// Puts one request with most forms together, so that a reader disturbing its neighbour would show.
// The blank from "%20entries" is trimmed in the select list, while the one in "W%201" stays in the
// filter value.
TEST(RestQuery, ReadsTheFormsTheAppSends)
{
    const RestQuery query = parseRestQuery(
        "select=day,%20entries&workspace_id=eq.W%201&day=gte.2025-03-04&starts_at=lte.2025-03-04T10%3A00%3A00%2B01%3A00"
        "&goal_id=not.is.null&order=sort_order.asc.nullslast,created_at.desc&offset=1000&limit=1000"
        "&on_conflict=workspace_id,user_id,day");
    ASSERT_TRUE(query.select.has_value());
    EXPECT_EQ(*query.select, (QStringList {u"day"_s, u"entries"_s}));
    // Nine parameters come in and five are reserved keys, which leaves four filters in the order
    // of the text. The size is asserted first because the lines below index into the list.
    ASSERT_EQ(query.filters.size(), 4);
    EXPECT_EQ(query.filters[0], (RestFilter {u"workspace_id"_s, FilterOp::Eq, u"W 1"_s, {}}));
    EXPECT_EQ(query.filters[1].op, FilterOp::Gte);
    // "+" arrives as %2B and stays a plus; a bare "+" would read as a blank.
    EXPECT_EQ(query.filters[2].value, u"2025-03-04T10:00:00+01:00"_s);
    EXPECT_EQ(query.filters[3], (RestFilter {u"goal_id"_s, FilterOp::NotIs, u"null"_s, {}}));
    ASSERT_EQ(query.order.size(), 2);
    // "nullslast" sets nullsFirst to false. The second term has no nulls modifier, so its optional
    // stays unset.
    EXPECT_EQ(query.order[0], (RestOrder {u"sort_order"_s, false, false}));
    EXPECT_EQ(query.order[1], (RestOrder {u"created_at"_s, true, std::nullopt}));
    EXPECT_EQ(query.offset, 1000);
    EXPECT_EQ(query.limit, 1000);
    EXPECT_EQ(*query.onConflict, (QStringList {u"workspace_id"_s, u"user_id"_s, u"day"_s}));
}

TEST(RestQuery, ColumnsMayBeQuotedOrBare)
{
    // The quoted "%2C" decodes to a comma inside the name: three columns, not four.
    EXPECT_EQ(*parseRestQuery("columns=%22id%22,%22title%22,%22a%2Cb%22").columns,
        (QStringList {u"id"_s, u"title"_s, u"a,b"_s}));
    EXPECT_EQ(*parseRestQuery("columns=id,%20title").columns, (QStringList {u"id"_s, u"title"_s}));
}

TEST(RestQuery, StarSelectsEveryColumn)
{
    EXPECT_FALSE(parseRestQuery("select=*").select.has_value());
    EXPECT_FALSE(parseRestQuery("").select.has_value());
}

// The texts are UTF-16 literals, turned into a QString in the test body.
struct InListCase {
    const char16_t *text;
    QStringList values;
};

class InList : public ::testing::TestWithParam<InListCase> { };

TEST_P(InList, UnquotesElements)
{
    EXPECT_EQ(parseInList(QString::fromUtf16(GetParam().text)), GetParam().values);
}

// The empty list gives no elements, and the blank after a comma is skipped before a quote. Single
// quotes have no meaning here, so the SQL-looking text stays one plain element.
INSTANTIATE_TEST_SUITE_P(RestQuery, InList,
    ::testing::Values(InListCase {u"()", {}}, InListCase {u"(a,b)", {u"a"_s, u"b"_s}},
        InListCase {u"(\"a,b\",c)", {u"a,b"_s, u"c"_s}},
        InListCase {u"(\"say \\\"hi\\\"\",\"back\\\\slash\")", {u"say \"hi\""_s, u"back\\slash"_s}},
        InListCase {u"(\"node-1\", \"node-2\")", {u"node-1"_s, u"node-2"_s}},
        InListCase {u"(' OR 1=1 --)", {u"' OR 1=1 --"_s}}));

class BadQuery : public ::testing::TestWithParam<const char *> { };

TEST_P(BadQuery, IsRefused)
{
    EXPECT_THROW(parseRestQuery(GetParam()), RestQueryError);
}

// "id=eq" fails for want of the dot, "=eq.1" for its empty name. The last four show that a column
// list refuses no names, an empty quoted name, a gap between commas and an open quote.
INSTANTIATE_TEST_SUITE_P(RestQuery, BadQuery,
    ::testing::Values("id=like.x", "id=eq", "limit=-1", "limit=ten", "offset=1.5", "order=id.sideways", "id=in.(a",
        "id=in.(\"a)", "id=in.(\"a\"b)", "select=a,,b", "select=nodes(*)", "select=alias:id", "goal_id=is.maybe",
        "=eq.1", "columns=", "columns=%22%22", "columns=a,,b", "columns=%22a"));

TEST(JsonBody, ReadsObjectsArraysAndEmpty)
{
    EXPECT_TRUE(readJsonBody("{\"a\":1}").isObject());
    EXPECT_TRUE(readJsonBody("[{\"a\":1}]").isArray());
    EXPECT_EQ(readJsonBody("  ").toObject(), QJsonObject());
    // "text" and 42 are valid JSON by the standard but neither object nor array. The last text has
    // a character left over after a complete object.
    for (const char *bad : {"{", "{\"a\":}", "nul", "\"text\"", "42", "{\"a\":1}x"})
        EXPECT_THROW(readJsonBody(bad), JsonBodyError) << bad;
}

// A null canonical marks a text that must be refused, so one table holds both outcomes.
struct InstantCase {
    const char16_t *text;
    const char16_t *canonical; // null: refused
};

class Instants : public ::testing::TestWithParam<InstantCase> { };

TEST_P(Instants, ReadToTheStoredForm)
{
    const std::optional<QString> result = canonicalTimestamp(QString::fromUtf16(GetParam().text));
    if (!GetParam().canonical)
        EXPECT_FALSE(result.has_value());
    else
        EXPECT_EQ(result.value_or(u"<none>"_s), QString::fromUtf16(GetParam().canonical));
}

INSTANTIATE_TEST_SUITE_P(Timestamp, Instants,
    ::testing::Values(InstantCase {u"2025-03-04T10:00:00.123Z", u"2025-03-04T10:00:00.123000Z"},
        InstantCase {u"2025-03-04T10:00:00.123456Z", u"2025-03-04T10:00:00.123456Z"},
        InstantCase {u"2025-03-04T10:00:00.1234567Z", u"2025-03-04T10:00:00.123456Z"},
        InstantCase {u"2025-03-04T10:00:00+01:00", u"2025-03-04T09:00:00.000000Z"},
        InstantCase {u"2025-03-04T00:30:00+0100", u"2025-03-03T23:30:00.000000Z"},
        InstantCase {u"2025-03-04 10:00", u"2025-03-04T10:00:00.000000Z"},
        InstantCase {u"2025-03-04", u"2025-03-04T00:00:00.000000Z"},
        InstantCase {u"1969-12-31T23:59:59.5Z", u"1969-12-31T23:59:59.500000Z"},
        InstantCase {u"2025-02-30T10:00:00Z", nullptr}, InstantCase {u"2025-03-04T24:00:00Z", nullptr},
        InstantCase {u"2025-03-04T10:00:00X", nullptr}, InstantCase {u"'; DROP TABLE nodes; --", nullptr}));

TEST(StoragePaths, FollowTheKeyRules)
{
    EXPECT_TRUE(isValidObjectPath(u"ws-1/node-1/file-abc.pdf"_s));
    EXPECT_TRUE(isValidObjectPath(u"user/avatar_1.png"_s));
    // Covers the empty path, empty segments at the start, middle and end, dot segments, a
    // backslash, a control character and a length of 1025.
    for (const QString &bad :
        {u""_s, u"/abs"_s, u"a//b"_s, u"a/../b"_s, u"./a"_s, u"a\\b"_s, u"a/b\n"_s, QString(1025, u'a'), u"a/"_s})
        EXPECT_FALSE(isValidObjectPath(bad)) << qPrintable(bad);
}

} // namespace

namespace {

TEST(JsonText, StringsReadBackUnchanged)
{
    const QStringList texts {u""_s, u"plain"_s, u"quote \" and backslash \\"_s, u"line\nbreak\ttab\r\u0001\u001f"_s,
        u"Persönlich – Grüße"_s, u"emoji 😀 and 中文"_s};
    for (const QString &text : texts) {
        // The string is wrapped in an array to make a complete document for the parser.
        QByteArray out = "[";
        kirt::backend::appendJsonString(out, text);
        out.append(']');
        const QJsonDocument document = QJsonDocument::fromJson(out);
        ASSERT_TRUE(document.isArray()) << out.constData();
        EXPECT_EQ(document.array().first().toString(), text);
    }
    // A lone surrogate cannot be written as UTF-8; it becomes the replacement character.
    QByteArray out = "[";
    kirt::backend::appendJsonString(out, QString(QChar(0xd800)));
    out.append(']');
    EXPECT_EQ(QJsonDocument::fromJson(out).array().first().toString(), QString(QChar(0xfffd)));
}

} // namespace
