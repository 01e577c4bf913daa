#include "host_rules.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

struct PlacementCase {
    const char *name;
    QRect workArea;
    int dpi;
    WindowPlacement placement;
};

class FirstWindowPlacement : public ::testing::TestWithParam<PlacementCase> { };

TEST_P(FirstWindowPlacement, CentresAtMostTheLargestWindowAndMaximisesASmallerOne)
{
    EXPECT_EQ(placementForWorkArea(GetParam().workArea, GetParam().dpi), GetParam().placement);
}

INSTANTIATE_TEST_SUITE_P(Host, FirstWindowPlacement,
    ::testing::Values(PlacementCase {"FullHd", QRect(0, 0, 1920, 1040), 96, {QPoint(240, 70), QSize(1440, 900), false}},
        PlacementCase {"Laptop", QRect(0, 0, 1366, 728), 96, {QPoint(20, 20), QSize(1326, 688), true}},
        // 1706 × 933 logical: wide enough, but seven pixels short of the height.
        PlacementCase {"HighDpiShort", QRect(0, 0, 2560, 1400), 144, {QPoint(133, 20), QSize(1440, 893), true}},
        PlacementCase {"HighDpiRoomy", QRect(0, 0, 3840, 2100), 144, {QPoint(560, 250), QSize(1440, 900), false}},
        // A taskbar on the left or at the top moves the work area; the window stays centred on it.
        PlacementCase {"OffsetWorkArea", QRect(100, 40, 1820, 1040), 96, {QPoint(290, 110), QSize(1440, 900), false}},
        PlacementCase {"TinyWidth", QRect(0, 0, 41, 800), 96, {QPoint(20, 20), QSize(1, 760), true}},
        PlacementCase {"TinyHeight", QRect(0, 0, 1920, 30), 96, {QPoint(240, 14), QSize(1440, 1), true}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HostWindowScaling, ALogicalWindowIsMadeInThePhysicalPixelsOfItsMonitor)
{
    EXPECT_EQ(physicalGeometry(QPoint(240, 70), QSize(1440, 900), 144), QRect(360, 105, 2160, 1350));
    EXPECT_EQ(physicalGeometry(QPoint(240, 70), QSize(1440, 900), 96), QRect(240, 70, 1440, 900));
    // 125 %: fractions are cut, never rounded up past the work area.
    EXPECT_EQ(physicalGeometry(QPoint(3, 3), QSize(1441, 901), 120), QRect(3, 3, 1801, 1126));
    EXPECT_EQ(logicalSize(QSize(2560, 1400), 144), QSize(1706, 933));
}

TEST(HostWindowScaling, TheWindowIsNeverDraggedBelowTheAppsSmallestLayout)
{
    const QSize roomy(3840, 2160);
    EXPECT_EQ(minimumTrackingSize(96, QSize(0, 0), roomy), QSize(1040, 640));
    EXPECT_EQ(minimumTrackingSize(144, QSize(0, 0), roomy), QSize(1560, 960));
    // The frame counts on top of the client area.
    EXPECT_EQ(minimumTrackingSize(96, QSize(16, 39), roomy), QSize(1056, 679));
    // A work area smaller than that in one direction is the limit there.
    EXPECT_EQ(minimumTrackingSize(96, QSize(16, 39), QSize(1024, 1400)), QSize(1024, 679));
    EXPECT_EQ(minimumTrackingSize(144, QSize(0, 0), QSize(1366, 728)), QSize(1366, 728));
}

TEST(LaterLaunch, TheRunningWindowIsRestoredKeptMaximisedOrShownNormally)
{
    EXPECT_EQ(showCommandForLaterLaunch(WindowShowState::Minimised), ShowCommand::Restore);
    EXPECT_EQ(showCommandForLaterLaunch(WindowShowState::Maximised), ShowCommand::ShowMaximised);
    EXPECT_EQ(showCommandForLaterLaunch(WindowShowState::Normal), ShowCommand::ShowNormal);
    EXPECT_EQ(showCommandForLaterLaunch(WindowShowState::Hidden), ShowCommand::ShowNormal);
}

TEST(EntryPointArguments, EveryArgumentAfterTheProgramNameInOrder)
{
    const std::u16string program = u"C:\\Program Files\\Kirt\\Kirt.exe";
    const std::u16string link = u"kirt://login-callback?code=abc";
    EXPECT_TRUE(entryPointArguments({}).empty());
    EXPECT_TRUE(entryPointArguments({program}).empty());
    EXPECT_EQ(entryPointArguments({program, link}), std::vector<std::string> {"kirt://login-callback?code=abc"});

    // Text beyond ASCII arrives as UTF-8, a pair of surrogates as one four-byte character.
    EXPECT_EQ(entryPointArguments({program, u"Grüße", u"\U0001F600", u"€"}),
        (std::vector<std::string> {"Gr\xC3\xBC\xC3\x9F" "e", "\xF0\x9F\x98\x80", "\xE2\x82\xAC"}));

    // An unpaired surrogate makes its own argument empty and leaves the others alone.
    const std::u16string loneHigh = {u'a', char16_t(0xD83D), u'b'};
    const std::u16string loneLow = {char16_t(0xDE00)};
    EXPECT_EQ(entryPointArguments({program, u"first", loneHigh, loneLow, u"last"}),
        (std::vector<std::string> {"first", "", "", "last"}));
}

TEST(EntryPointArguments, AnArgumentIsCutTo32767Units)
{
    const std::u16string atLimit(maxArgumentUnits, u'a');
    const std::u16string beyond = atLimit + u"bcd";
    EXPECT_EQ(utf8FromUtf16(atLimit), std::string(maxArgumentUnits, 'a'));
    EXPECT_EQ(utf8FromUtf16(beyond), std::string(maxArgumentUnits, 'a'));
    // A cut through a surrogate pair leaves a lone half: the argument is not valid text.
    const std::u16string pairOnTheLimit = std::u16string(maxArgumentUnits - 1, u'a') + u"\U0001F600";
    EXPECT_EQ(utf8FromUtf16(pairOnTheLimit), "");
    EXPECT_EQ(utf8FromUtf16(std::nullopt), "");
    EXPECT_EQ(utf8FromUtf16(std::u16string_view()), "");
}

TEST(FrameTheme, TheDesktopsWishPicksTheFrame)
{
    EXPECT_EQ(colourPreferenceFromPortal(0), ColourPreference::None);
    EXPECT_EQ(colourPreferenceFromPortal(1), ColourPreference::Dark);
    EXPECT_EQ(colourPreferenceFromPortal(2), ColourPreference::Light);
    EXPECT_EQ(colourPreferenceFromPortal(7), ColourPreference::None);
    EXPECT_EQ(colourPreferenceFromAppsUseLightTheme(0u), ColourPreference::Dark);
    EXPECT_EQ(colourPreferenceFromAppsUseLightTheme(1u), ColourPreference::Light);
    EXPECT_EQ(colourPreferenceFromAppsUseLightTheme(std::nullopt), ColourPreference::None);
}

} // namespace
} // namespace kirt
