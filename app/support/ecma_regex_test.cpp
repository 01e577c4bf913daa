#include "support/ecma_regex.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct RegexCase {
    const char16_t *pattern;
    bool multiLine;
    const char16_t *subject;
    bool matches;
};

class EcmaRegex : public ::testing::TestWithParam<RegexCase> { };

TEST_P(EcmaRegex, KeepsTheEcmaScriptMeaning)
{
    const RegexCase &c = GetParam();
    SCOPED_TRACE(QString(QString::fromUtf16(c.pattern) + u" on " + QString::fromUtf16(c.subject)).toStdString());
    EXPECT_EQ(
        ecmaRegex(QStringView(c.pattern), c.multiLine).match(QString::fromUtf16(c.subject)).hasMatch(), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Support, EcmaRegex,
    ::testing::Values(
        // "\s" covers Unicode spaces and line terminators, but not NEL (U+0085).
        RegexCase {u"^a\\sb$", false, u"a\u3000b", true}, RegexCase {u"^a\\sb$", false, u"a\uFEFFb", true},
        RegexCase {u"^a\\sb$", false, u"a\u2029b", true}, RegexCase {u"^a\\sb$", false, u"a\u0085b", false},
        RegexCase {u"^a[\\s,]b$", false, u"a\u00A0b", true}, RegexCase {u"^a\\Sb$", false, u"a\u00A0b", false},
        RegexCase {u"^a\\Sb$", false, u"a😀b", true},
        // "\d" and "\w" stay ASCII.
        RegexCase {u"^\\d$", false, u"٣", false}, RegexCase {u"^\\w$", false, u"é", false},
        // "." stops at every line terminator.
        RegexCase {u"^a.b$", false, u"a\rb", false}, RegexCase {u"^a.b$", false, u"a\u2028b", false},
        RegexCase {u"^a.b$", false, u"a\u00A0b", true},
        // "$" matches only at the end, not before a final line break.
        RegexCase {u"a$", false, u"a\n", false},
        // Multi-line "^" and "$" match at every line terminator.
        RegexCase {u"^b$", true, u"a\nb\nc", true}, RegexCase {u"^b$", true, u"a\rb\u2028c", true},
        RegexCase {u"^b$", false, u"a\nb\nc", false},
        // Escapes inside classes and "\uXXXX" carry over.
        RegexCase {u"^[^\\]\\n]+$", false, u"ab", true}, RegexCase {u"^[^\\]\\n]+$", false, u"a]", false},
        RegexCase {u"^\\u00e4$", false, u"ä", true}));

TEST(EcmaText, TrimAndMatchable)
{
    EXPECT_EQ(ecmaTrimmed(u"\uFEFF\u3000 a b\u2028\t"), u"a b");
    EXPECT_EQ(ecmaTrimmed(u"\u0085a"), u"\u0085a");
    EXPECT_EQ(ecmaTrimmed(u" \n "), QString());
    const QString lone = u"a"_s + QChar(0xDC00) + u"😀"_s + QChar(0xD800);
    const QString fixed = ecmaMatchable(lone);
    EXPECT_EQ(fixed.size(), lone.size());
    EXPECT_EQ(fixed, u"a\uFFFD😀\uFFFD");
    EXPECT_TRUE(ecmaRegex(u"😀").match(fixed).hasMatch());
}

} // namespace
} // namespace kirt
