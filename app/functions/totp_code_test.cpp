/*
 * Checks what is left of a typed code and how a secret is laid out for reading, with separators
 * put in places where a user might type or paste them.
 */
#include "functions/totp_code.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct CodeCase {
    const char16_t *input;
    const char16_t *code;
    bool complete;
};

class TotpCodes : public ::testing::TestWithParam<CodeCase> { };

TEST_P(TotpCodes, DigitsOnlyAtMostSix)
{
    const CodeCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(normalizeTotpCode(input), QString::fromUtf16(c.code));
    EXPECT_EQ(isCompleteTotpCode(input), c.complete);
}

// "1234-5678" has eight digits, of which the last two are cut off, and it still counts as
// complete. Five digits are kept as they are but are not complete.
INSTANTIATE_TEST_SUITE_P(TwoFactor, TotpCodes,
    ::testing::Values(CodeCase {u"123 456", u"123456", true}, CodeCase {u"1234-5678", u"123456", true},
        CodeCase {u"12345", u"12345", false}, CodeCase {u" 1 2 3 4 5 6 ", u"123456", true}, CodeCase {u"", u"", false},
        CodeCase {u"abc", u"", false},
        // Digits of other scripts are not code digits.
        CodeCase {u"١٢٣٤٥٦", u"", false}));

TEST(TotpSecret, GroupsOfFourWhateverTheBlanks)
{
    EXPECT_EQ(groupTotpSecret(u"ABCDEFGHIJ"_s), u"ABCD EFGH IJ");
    // Blanks in the input do not shape the groups; they are removed before the counting starts.
    EXPECT_EQ(groupTotpSecret(u"AB CDE FGHI J"_s), u"ABCD EFGH IJ");
    EXPECT_EQ(groupTotpSecret(u"ABCDEFGH"_s), u"ABCD EFGH");
    EXPECT_EQ(groupTotpSecret(QString()), QString());
    EXPECT_EQ(groupTotpSecret(u"   "_s), QString());
}

} // namespace
} // namespace kirt
