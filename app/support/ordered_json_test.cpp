/*
 * Pins down the text OrderedJson produces and the order of its members, both for values built by
 * hand and for values copied from Qt's JSON types. Several tests go full circle, from text through
 * Qt's parser into OrderedJson and back to text, because one content has to give one stable text.
 * The expected strings are exact, so a change in spacing, escaping or number format shows up here.
 */
#include "support/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace kirt;

TEST(OrderedJson, KeepsInsertionOrderAndReplacesInPlace)
{
    OrderedJson object = OrderedJson::object();
    object.insert(QStringLiteral("z"), 1);
    object.insert(QStringLiteral("a"), 2);
    // The second z takes over the value but keeps its first place; it does not move behind a.
    object.insert(QStringLiteral("z"), 3);
    EXPECT_EQ(object.toJsonText(), QStringLiteral(R"({"z":3,"a":2})"));
}

struct RealCase {
    double value;
    const char *text;
};

class OrderedJsonReals : public ::testing::TestWithParam<RealCase> { };

TEST_P(OrderedJsonReals, AlwaysCarryAFraction)
{
    EXPECT_EQ(formatJsonReal(GetParam().value), QString::fromLatin1(GetParam().text));
}

// Whole values get ".0" while they are written out in digits, as -1.5e20 still is; from 1e21 on
// the exponent form stands without it. Negative zero keeps its sign. JSON has no NaN or infinity,
// so both become null.
INSTANTIATE_TEST_SUITE_P(Writer, OrderedJsonReals,
    ::testing::Values(RealCase {3, "3.0"}, RealCase {0, "0.0"}, RealCase {-2, "-2.0"}, RealCase {0.1, "0.1"},
        RealCase {12.5, "12.5"}, RealCase {1234567.0, "1234567.0"}, RealCase {1e21, "1e+21"},
        RealCase {0.000001, "0.000001"}, RealCase {-0.0, "-0.0"}, RealCase {1e-7, "1e-07"},
        RealCase {-1.5e20, "-150000000000000000000.0"}, RealCase {0.1 + 0.2, "0.30000000000000004"},
        RealCase {std::numeric_limits<double>::quiet_NaN(), "null"},
        RealCase {-std::numeric_limits<double>::infinity(), "null"}));

TEST(OrderedJson, PrettyPrintsWithTwoBlanksAndEmptyContainersInline)
{
    OrderedJson root = OrderedJson::object();
    root.insert(QStringLiteral("name"), QStringLiteral("Büro „Plan“"));
    root.insert(QStringLiteral("items"), OrderedJson::array());
    OrderedJson list = OrderedJson::array();
    // append returns the array itself, which allows the chain, and the argument's C++ type picks
    // the constructor: nullptr gives a null, true a boolean rather than the integer 1.
    list.append(1).append(2.5).append(nullptr).append(true);
    root.insert(QStringLiteral("list"), list);
    root.insert(QStringLiteral("nested"), OrderedJson::object());
    const QString expected = QStringLiteral("{\n"
                                            "  \"name\": \"Büro „Plan“\",\n"
                                            "  \"items\": [],\n"
                                            "  \"list\": [\n"
                                            "    1,\n"
                                            "    2.5,\n"
                                            "    null,\n"
                                            "    true\n"
                                            "  ],\n"
                                            "  \"nested\": {}\n"
                                            "}");
    EXPECT_EQ(root.toJsonText(2), expected);
}

TEST(OrderedJson, EscapesOnlyQuotesBackslashesAndControls)
{
    // The slash must stay unescaped. It also ends the \x01 escape, since it is no hex digit.
    const OrderedJson text(QStringLiteral("a\"b\\c\nd\te\x01/ü😀"));
    EXPECT_EQ(text.toJsonText(), QStringLiteral("\"a\\\"b\\\\c\\nd\\te\\u0001/ü😀\""));
    // The text reads back unchanged with a standard parser.
    const auto doc = QJsonDocument::fromJson((u"[" + text.toJsonText() + u"]").toUtf8());
    EXPECT_EQ(doc.array().at(0).toString(), text.toString());
}

TEST(OrderedJson, FromQtJsonPutsNamedKeysFirstAndKeepsIntegersApartFromReals)
{
    const auto doc = QJsonDocument::fromJson(R"({"b":1,"a":2.5,"c":"x","d":[1,2.0]})");
    // The key "missing" is not in the object and leaves no trace; a and d are not named and follow
    // in sorted order.
    const OrderedJson json
        = OrderedJson::fromJson(doc.object(), {QStringLiteral("c"), QStringLiteral("missing"), QStringLiteral("b")});
    // Qt reads the whole real 2.0 as the integer 2.
    EXPECT_EQ(json.toJsonText(), QStringLiteral(R"({"c":"x","b":1,"a":2.5,"d":[1,2]})"));
    // Compared as Qt objects, the two are equal although the copy lists its keys in another order.
    EXPECT_EQ(json.toJsonValue().toObject(), doc.object());
}

TEST(OrderedJson, FromQtJsonGivesOneTextForOneContent)
{
    // Keys beyond the Basic Multilingual Plane next to U+FFFD: the order Qt keeps them in
    // depends on the text it parsed, the copy's order must not.
    const QByteArray one
        = "{\"\xef\xbf\xbdk\":1,\"\xf0\x92\x92\x92x\":{\"\xf0\x92\x92\x92\":2,\"\xef\xbf\xbd\":3},\"a\":4}";
    // The same content with the members turned round at both levels, so the nested object is
    // tested too. In UTF-16 a character beyond the Basic Multilingual Plane starts with a
    // surrogate and sorts before U+FFFD, although its code point is higher.
    const QByteArray two
        = "{\"a\":4,\"\xf0\x92\x92\x92x\":{\"\xef\xbf\xbd\":3,\"\xf0\x92\x92\x92\":2},\"\xef\xbf\xbdk\":1}";
    const QString first = OrderedJson::fromJson(QJsonDocument::fromJson(one).object()).toJsonText();
    EXPECT_EQ(first, OrderedJson::fromJson(QJsonDocument::fromJson(two).object()).toJsonText());
    // Written again from its own text, it stays the same.
    EXPECT_EQ(OrderedJson::fromJson(QJsonDocument::fromJson(first.toUtf8()).object()).toJsonText(), first);
}

// A hex escape swallows any hex digit that follows, so the literal is split where needed, as
// between \x06 and the letter a.
TEST(OrderedJson, FromQtJsonWritesAKeyGivenTwiceOnce)
{
    // A stored replay queue payload, read as the store reads it (bad UTF-8 replaced): Qt keeps
    // one of its repeated keys twice.
    static const char raw[]
        = "{\"\xff\x06"
          "a\x13\x09\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xff\xff\xff\xff\xff\xff\xff\":\"w0\","
          "\"\xf2\x8a\x8c\xa0\\\\\\\\\":\"w1\",\"\xf2\\\\\xa0\x8c\\\\\x8a\xbc\xbc\xbc"
          "d\":\"w1\",\"\xbc\xbc\xbc\x13\x09\x09\x09\x09\x09\x13\x13\x13."
          "d\x01\x09\x13\x09\x09kind\x09\x09\x09\x09\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xf7\xff\xff\xff"
          "\xff\xff\xff\xff\":\"w0\",\"\xf2\x8a\x8c\xa0\\\\\\\\\":\"w1\",\"\xf2\x8a\x8c\xa0\\\\\\\\\xbc\xbc\xbc"
          "d\":\"w1\",\"\xbc\xbc\xbc\x13\x09\x09\x09\x09\x09\x13\x13\x13.d\x01\x00\x00\x0a\":\"\"}";
    // The payload contains zero bytes, so its length comes from the array size, less the closing
    // zero, and not from a search for the first zero.
    const QString text = QString::fromUtf8(QByteArray(raw, sizeof(raw) - 1));
    const OrderedJson copy = OrderedJson::fromJson(QJsonDocument::fromJson(text.toUtf8()).object());
    QStringList keys;
    for (const OrderedJson::Member &member : copy.members())
        keys.append(member.key);
    // removeDuplicates returns how many entries it took out, so 0 means that no key came twice.
    EXPECT_EQ(keys.removeDuplicates(), 0) << keys.join(u'|').toStdString();
    const QString written = copy.toJsonText();
    EXPECT_EQ(OrderedJson::fromJson(QJsonDocument::fromJson(written.toUtf8()).object()).toJsonText(), written);
}
