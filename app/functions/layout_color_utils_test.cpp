/*
 * Pins the limits of the window-width helpers and the way colour texts become colours. The width
 * checks sit on both sides of each limit. The colour table pairs each text with the exact ARGB
 * value expected, including texts that must end in the fallback colour.
 */
#include "functions/color_utils.h"
#include "functions/layout_utils.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

TEST(LayoutUtils, CompactBelowSevenHundredTwentyAndSidePanelsFillACompactWindow)
{
    EXPECT_TRUE(isCompactLayout(719.9));
    // The limit itself already counts as wide.
    EXPECT_FALSE(isCompactLayout(720));
    EXPECT_DOUBLE_EQ(sidePanelWidth(719.9, 380), 719.9);
    EXPECT_DOUBLE_EQ(sidePanelWidth(720, 380), 380);
    EXPECT_DOUBLE_EQ(sidePanelWidth(1600, 440), 440);
}

TEST(LayoutUtils, DialogsKeepSixteenPixelsEachSideAndNeverGrowOrGoNegative)
{
    EXPECT_DOUBLE_EQ(fitDialogWidth(1000, 560), 560);
    // 500 less 2 x 16 is 468; a 20 wide window would give -12 and is held at 0.
    EXPECT_DOUBLE_EQ(fitDialogWidth(500, 560), 468);
    EXPECT_DOUBLE_EQ(fitDialogWidth(20, 560), 0);
}

struct HexCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    std::optional<QString> text;
    QRgb argb;
};
class HexToColor : public ::testing::TestWithParam<HexCase> {};
TEST_P(HexToColor, ReadsTheDigitsAfterAnOpaqueAlphaOrFallsBack)
{
    EXPECT_EQ(hexToColor(GetParam().text).rgba(), GetParam().argb);
}
// Values are 0xAARRGGBB: six digits get alpha FF, while eight bring their own, as in 80 0284C7. A
// leading blank is not trimmed and leads to the fallback.
INSTANTIATE_TEST_SUITE_P(ColorUtils, HexToColor, ::testing::Values(
    HexCase {"HashAndSixDigits", u"#0284C7"_s, 0xFF0284C7},
    HexCase {"SixDigitsAlone", u"0284C7"_s, 0xFF0284C7},
    HexCase {"LowerCase", u"#abcdef"_s, 0xFFABCDEF},
    HexCase {"EightDigitsKeepTheirAlpha", u"#800284C7"_s, 0x800284C7},
    // Three digits are the number FFFFF: alpha 0, a transparent colour rather than the fallback.
    HexCase {"ThreeDigits", u"#FFF"_s, 0x000FFFFF},
    HexCase {"HashesAnywhere", u"#02#84C7#"_s, 0xFF0284C7},
    HexCase {"NotHex", u"#XYZ123"_s, 0xFF0284C7},
    HexCase {"ColourName", u"red"_s, 0xFF0284C7},
    HexCase {"Blank", u" #0284C7"_s, 0xFF0284C7},
    HexCase {"Empty", u""_s, 0xFF0284C7},
    HexCase {"Absent", std::nullopt, 0xFF0284C7},
    HexCase {"BeyondSixtyFourBits", u"#0123456789ABCDEF"_s, 0xFF0284C7}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColorUtils, AccentColoursFallBackToTheLightBlueAndCallersChooseTheirOwnFallback)
{
    EXPECT_EQ(hexToAccentColor(u"nonsense"_s).rgba(), 0xFF38BDF8);
    EXPECT_EQ(hexToAccentColor(std::nullopt).rgba(), 0xFF38BDF8);
    EXPECT_EQ(hexToAccentColor(u"#123456"_s).rgba(), 0xFF123456);
    // An unreadable text returns the caller's colour in place of the default.
    EXPECT_EQ(hexToColor(u"??"_s, QColor(1, 2, 3)), QColor(1, 2, 3));
}

} // namespace
} // namespace kirt
