#include "globals/theme_tokens.h"

#include <QFont>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class ThemeTextStyles : public ::testing::Test {
protected:
    ~ThemeTextStyles() override
    {
        tokens->setTextScale(1.0);
        tokens->setDarkMode(false);
    }
    ThemeTokens *tokens = ThemeTokens::instance();
};

TEST_F(ThemeTextStyles, UiScaleEnlargesEveryStyleByTheSameFactor)
{
    tokens->setTextScale(1.0);
    const QFont body = tokens->textFont(u"bodyLarge"_s);
    EXPECT_EQ(body.pixelSize(), 15);
    EXPECT_EQ(body.family(), tokens->fontFamily());
    EXPECT_EQ(tokens->textFont(u"displayLarge"_s).weight(), QFont::Medium);
    EXPECT_DOUBLE_EQ(tokens->textFont(u"displayLarge"_s).letterSpacing(), -0.5);

    tokens->setTextScale(1.2);
    EXPECT_EQ(tokens->textFont(u"bodyLarge"_s).pixelSize(), 18);
    EXPECT_EQ(tokens->textFont(u"displayMedium"_s).pixelSize(), 29) << "24 px at 1.2";
    EXPECT_EQ(tokens->textFont(u"labelSmall"_s).pixelSize(), 13) << "11 px at 1.2";

    tokens->setTextScale(0);
    EXPECT_DOUBLE_EQ(tokens->textScale(), 1.0) << "a scale that is not positive counts as 1";
}

TEST_F(ThemeTextStyles, UnknownStyleReadsAsBodyMediumAndColoursFollowBrightness)
{
    EXPECT_EQ(tokens->textFont(u"nothing"_s), tokens->textFont(u"bodyMedium"_s));
    tokens->setDarkMode(false);
    EXPECT_EQ(tokens->textColor(u"bodySmall"_s), QColor(u"#5E696B"_s));
    EXPECT_NEAR(tokens->menuShadow().alphaF(), 0.18, 0.002);
    tokens->setDarkMode(true);
    EXPECT_EQ(tokens->textColor(u"bodySmall"_s), QColor(u"#93A0A1"_s));
    EXPECT_EQ(tokens->textColor(u"titleLarge"_s), QColor(u"#EDF0EF"_s));
    EXPECT_NEAR(tokens->menuShadow().alphaF(), 0.5, 0.002);
}

} // namespace
} // namespace kirt
