/*
 * Holds CompactOptional to the behaviour of std::optional for text, real numbers and date-times,
 * and to the size of the bare value. The risky inputs are those that lie close to the state
 * standing for "no value", such as a null string, an empty text or the epoch. The last test
 * follows the difference between empty and missing through a Node, from JSON and back.
 */
#include "models/compact_optional.h"

#include "models/node.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace kirt;

// A flag stored beside the value would make these fail at compile time.
static_assert(sizeof(CompactOptional<QString>) == sizeof(QString));
static_assert(sizeof(CompactOptional<QDateTime>) == sizeof(QDateTime));
static_assert(sizeof(CompactOptional<double>) == sizeof(double));

namespace {

// Every way a value arrives must read back as std::optional would hold it.
TEST(CompactOptional, TextKeepsAnEmptyTextApartFromNone)
{
    struct Case {
        const char *name;
        CompactOptional<QString> value;
        std::optional<QString> expected;
    };
    // A null and an empty QString compare equal, so the expected column can use QString() for
    // both. Whether the stored text is null is checked separately after the loop.
    const QList<Case> cases = {
        {"default", {}, std::nullopt},
        {"nullopt", std::nullopt, std::nullopt},
        {"a null string is an empty text", QString(), QString()},
        {"an empty string", QStringLiteral(""), QString()},
        {"a text", QStringLiteral("a"), QStringLiteral("a")},
        {"an optional holding a null string", std::optional<QString>(QString()), QString()},
        {"an empty optional", std::optional<QString>(), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value.has_value(), c.expected.has_value()) << c.name;
        EXPECT_EQ(std::optional<QString>(c.value), c.expected) << c.name;
        EXPECT_TRUE(c.value == c.expected) << c.name;
        EXPECT_EQ(c.value == std::nullopt, !c.expected) << c.name;
        EXPECT_EQ(c.value.value_or(QStringLiteral("none")), c.expected.value_or(QStringLiteral("none"))) << c.name;
    }
    // A null string marks "no value" inside the type, so one passed in as a value must be turned
    // into an empty string that is not null. Otherwise it would read back as none.
    CompactOptional<QString> text = QString();
    EXPECT_FALSE(text->isNull());
    EXPECT_NE(text, CompactOptional<QString>());
    text.reset();
    EXPECT_FALSE(text);
    EXPECT_THROW(text.value(), std::bad_optional_access);
    text.emplace(QStringLiteral("b"));
    EXPECT_EQ(text, QStringLiteral("b"));
}

TEST(CompactOptional, RealNumbersAndMomentsKeepEveryValue)
{
    // Only not-a-number stands for none; negative zero and infinity are ordinary values.
    const CompactOptional<double> negativeZero = -0.0;
    const CompactOptional<double> infinite = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(negativeZero.has_value());
    EXPECT_TRUE(infinite.has_value());
    EXPECT_FALSE(CompactOptional<double>().has_value());

    // Zero milliseconds is still a valid moment, unlike a QDateTime without date and time.
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const CompactOptional<QDateTime> moment = epoch;
    EXPECT_TRUE(moment.has_value());
    EXPECT_EQ(*moment, epoch);
    EXPECT_FALSE(CompactOptional<QDateTime>().has_value());
}

// Sorting by an optional field puts "none" first, as std::optional does.
TEST(CompactOptional, OrdersNoneBeforeEveryValue)
{
    const CompactOptional<double> none;
    const CompactOptional<double> one = 1.0;
    const CompactOptional<double> two = 2.0;
    EXPECT_TRUE(none < one);
    EXPECT_FALSE(one < none);
    // Sorting needs an order in which nothing is less than itself, and that includes two absent
    // values.
    EXPECT_FALSE(none < none);
    EXPECT_TRUE(one < two);
    EXPECT_TRUE(two >= one);
    EXPECT_TRUE(none <= none);
}

// A body that is an empty text is written as one, and a missing body as null: the backend keeps
// the difference.
TEST(CompactOptional, ANodeWritesAnEmptyBodyAndNoBodyApart)
{
    // The body is pasted in as raw JSON, so the caller passes either a quoted text or the bare
    // word null.
    const auto read = [](const char *body) {
        const QByteArray row = QByteArray(R"({"id":"n1","title":"t","kind":"task","body":)") + body + "}";
        return Node::fromJson(QJsonDocument::fromJson(row).object());
    };
    const Node empty = read(R"("")");
    ASSERT_TRUE(empty.body.has_value());
    EXPECT_EQ(empty.toJson().value(QStringLiteral("body")), QJsonValue(QString()));
    // A QJsonValue made from a null QString is still a string, not a JSON null.
    EXPECT_FALSE(empty.toJson().value(QStringLiteral("body")).isNull());

    const Node none = read("null");
    EXPECT_FALSE(none.body.has_value());
    EXPECT_TRUE(none.toJson().value(QStringLiteral("body")).isNull());
    EXPECT_NE(empty, none);
}

} // namespace
