#include "globals/appearance_state.h"

#include "functions/hsl_color.h"
#include "testing/case_name.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

QColor hex(const char *text)
{
    return QColor::fromString(QLatin1StringView(text));
}

std::string name(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper().toStdString();
}

struct Look {
    bool dark = false;
    bool vivid = false;
    bool grayscale = false;
    const char *base = nullptr; // a custom base colour
};

AppearanceState appearanceOf(const Look &look)
{
    AppearanceState state;
    if (look.grayscale)
        state.applyPreset();
    if (look.base) {
        state.setThemePreset(u"custom"_s);
        state.setPrimaryBaseColor(hex(look.base));
    }
    state.setIsDarkMode(look.dark);
    state.setVividColors(look.vivid);
    return state;
}

struct ColourCase {
    std::string name;
    Look look;
    std::function<QColor(const AppearanceState &)> read;
    const char *expected;
};

class DerivedColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DerivedColour, ComesOutToTheHexDigit)
{
    const ColourCase &c = GetParam();
    EXPECT_EQ(name(c.read(appearanceOf(c.look))), c.expected);
}

const auto primary = [](const AppearanceState &s) { return s.primaryColor(); };
const auto accent = [](const AppearanceState &s) { return s.primaryAccentColor(); };
const auto danger = [](const AppearanceState &s) { return s.dangerColor(); };
const auto warning = [](const AppearanceState &s) { return s.warningColor(); };
const auto success = [](const AppearanceState &s) { return s.successColor(); };
const auto glow1 = [](const AppearanceState &s) { return s.effectiveGlowColor1(); };
const auto glow2 = [](const AppearanceState &s) { return s.effectiveGlowColor2(); };
const auto glow3 = [](const AppearanceState &s) { return s.effectiveGlowColor3(); };
const auto facet = [](const char *kind) {
    return [kind](const AppearanceState &s) { return s.facetColor(QString::fromLatin1(kind)); };
};

INSTANTIATE_TEST_SUITE_P(Appearance, DerivedColour, ::testing::Values(
    // The default petrol look.
    ColourCase{"default light primary", {}, primary, "#0E6470"},
    ColourCase{"default light accent", {}, accent, "#187D8B"},
    ColourCase{"default dark primary", {.dark = true}, primary, "#187D8B"},
    ColourCase{"default dark accent", {.dark = true}, accent, "#4FB3BF"},
    ColourCase{"default light danger", {}, danger, "#DC2626"},
    ColourCase{"default dark danger", {.dark = true}, danger, "#F87171"},
    ColourCase{"default light warning", {}, warning, "#D97706"},
    ColourCase{"default dark warning", {.dark = true}, warning, "#FBBF24"},
    ColourCase{"default light success", {}, success, "#3B7550"},
    ColourCase{"default dark success", {.dark = true}, success, "#7FBF97"},
    ColourCase{"default glow follows the base", {}, glow1, "#0E6470"},
    // The rule looks at the colour, not at the preset's name.
    ColourCase{"custom petrol dark primary", {.dark = true, .base = "#0E6470"}, primary, "#187D8B"},
    // A dark base is lifted to lightness 0.36 in dark mode and kept in light mode.
    ColourCase{"custom dark base light primary", {.base = "#1F2F5C"}, primary, "#1F2F5C"},
    ColourCase{"custom dark base dark primary", {.dark = true, .base = "#1F2F5C"}, primary, "#2E4689"},
    // Grayscale replaces every accent with fixed greys, vivid or not.
    ColourCase{"grayscale light accent", {.grayscale = true}, accent, "#1E293B"},
    ColourCase{"grayscale dark accent", {.dark = true, .grayscale = true}, accent, "#E2E8F0"},
    ColourCase{"grayscale light danger", {.grayscale = true}, danger, "#1E293B"},
    ColourCase{"grayscale dark danger", {.dark = true, .grayscale = true}, danger, "#E2E8F0"},
    ColourCase{"grayscale light success", {.vivid = true, .grayscale = true}, success, "#64748B"},
    ColourCase{"grayscale dark warning", {.dark = true, .grayscale = true}, warning, "#94A3B8"},
    ColourCase{"grayscale light primary", {.grayscale = true}, primary, "#71717A"},
    ColourCase{"grayscale vivid light primary", {.vivid = true, .grayscale = true}, primary, "#71717A"},
    ColourCase{"grayscale light note", {.grayscale = true}, facet("note"), "#475569"},
    ColourCase{"grayscale light task", {.grayscale = true}, facet("task"), "#334155"},
    ColourCase{"grayscale dark file", {.dark = true, .grayscale = true}, facet(" File "), "#8B8B93"},
    ColourCase{"grayscale dark other kind", {.dark = true, .grayscale = true}, facet("link-ish"), "#E2E8F0"},
    ColourCase{"grayscale light glows", {.grayscale = true}, glow3, "#F4F4F5"},
    ColourCase{"grayscale dark glows", {.dark = true, .grayscale = true}, glow2, "#27272A"},
    // Vivid lifts the petrol base to the first lightness, from 0.36 and from 0.30 down, that
    // keeps a contrast of 4.5 against white: 0.29 in both modes.
    ColourCase{"vivid light primary", {.vivid = true}, primary, "#047F90"},
    ColourCase{"vivid dark primary", {.dark = true, .vivid = true}, primary, "#047F90"},
    // A base lighter than the target skips the lift and keeps its lightness when the
    // saturated colour still reaches the contrast.
    ColourCase{"vivid light lighter base", {.vivid = true, .base = "#3E7C8A"}, primary, "#1A7E94"},
    ColourCase{"vivid dark lighter base", {.dark = true, .vivid = true, .base = "#3E7C8A"}, primary, "#1A7E94"}),
    testing::CaseName());

TEST(Appearance, VividToneOfADarkColourIsLiftedFirst)
{
    // Black against the target 0.3: the first lifted candidate already passes.
    const QColor tone = AppearanceState::vividTone(hex("#050505"), 0.3);
    EXPECT_NEAR(HslColor::fromColor(tone).lightness, 0.3, 0.003);
    EXPECT_GE(contrastAgainstWhite(tone), 4.5);
}

TEST(Appearance, VividToneDarkensOnlyToTheContrastTheColourHad)
{
    // A pale colour is never forced to 4.5: the goal is the smaller of 4.5 and its own
    // contrast. Saturated, a pale pink still reaches its own contrast at the same lightness;
    // a pale cyan gets brighter and is darkened until it is back at its own.
    EXPECT_EQ(name(AppearanceState::vividTone(hex("#E8A0A8"), 0.3)), "#FB8D99");
    EXPECT_EQ(name(AppearanceState::vividTone(hex("#A8E0EA"), 0.3)), "#74E6FA");

    // A colour that reads on white but whose saturated form does not is darkened step by
    // step until it reaches 4.5 again, and not one step further.
    const QColor tone = AppearanceState::vividTone(hex("#6A7A4C"), 0.3);
    EXPECT_EQ(name(tone), "#5F7E24");
    EXPECT_GE(contrastAgainstWhite(tone), 4.5);
    const HslColor hsl = HslColor::fromColor(tone);
    EXPECT_LT(contrastAgainstWhite(hsl.withLightness(hsl.lightness + 0.01).toColor()), 4.5);
    EXPECT_EQ(tone.alpha(), 255);
}

TEST(Appearance, AllKindsShareOneColourOutsideGrayscale)
{
    for (const bool dark : {false, true}) {
        const AppearanceState state = appearanceOf({.dark = dark});
        EXPECT_EQ(state.facetColor(u"task"_s), state.facetColor(u"note"_s));
        EXPECT_EQ(state.facetColor(u"goal"_s), state.facetColor(u"link"_s));
    }
}

TEST(Appearance, KindColoursFollowTheDarkFlagAndTheBase)
{
    AppearanceState state;
    const QColor light = state.facetColor(u"task"_s);
    state.setIsDarkMode(true);
    const QColor dark = state.facetColor(u"task"_s);
    EXPECT_NE(light, dark);
    EXPECT_NEAR(HslColor::fromColor(dark).lightness, 0.58, 0.003);

    state.setPrimaryBaseColor(hex("#7C2D12"));
    EXPECT_NE(state.facetColor(u"task"_s), dark);
    EXPECT_NE(state.primaryColor(), AppearanceState::petrolBase);
    state.setIsDarkMode(false);
    EXPECT_EQ(name(state.primaryColor()), "#7C2D12");
}

TEST(Appearance, GlowColoursTurnTheFirstOnesHue)
{
    AppearanceState state;
    state.glowColor1 = hex("#2A9D8F");
    EXPECT_EQ(name(state.effectiveGlowColor1()), "#2A9D8F");
    EXPECT_EQ(name(state.effectiveGlowColor2()), "#2A689D"); // hue turned by 35 degrees
    EXPECT_EQ(name(state.effectiveGlowColor3()), "#2F2A9D"); // by 70
    state.glowColor2 = hex("#123456");
    EXPECT_EQ(name(state.effectiveGlowColor2()), "#123456");
    // Hues wrap around the circle: 336 degrees turned by 35 is 11.
    state.glowColor1 = hex("#C2185B");
    state.glowColor2.reset();
    EXPECT_EQ(name(state.effectiveGlowColor2()), "#C23818");
}

TEST(Appearance, VividSuccessIsMoreSaturated)
{
    const HslColor plain = HslColor::fromColor(appearanceOf({}).successColor());
    const HslColor vivid = HslColor::fromColor(appearanceOf({.vivid = true}).successColor());
    EXPECT_NEAR(vivid.saturation, std::min(plain.saturation * 2, 0.8), 0.01);
    EXPECT_NEAR(vivid.lightness, plain.lightness - 0.05, 0.003);
}

TEST(Appearance, PresetAndResetDropTheCaches)
{
    AppearanceState state;
    state.setIsDarkMode(true);
    EXPECT_EQ(name(state.primaryAccentColor()), "#4FB3BF");
    state.applyPreset();
    EXPECT_TRUE(state.isGrayscale());
    EXPECT_EQ(name(state.primaryAccentColor()), "#E2E8F0");
    EXPECT_EQ(name(state.facetColor(u"note"_s)), "#CBD5E1");
    state.setThemePreset(u"petrol"_s);
    state.setPrimaryBaseColor(AppearanceState::petrolBase);
    EXPECT_EQ(name(state.primaryAccentColor()), "#4FB3BF");
    EXPECT_EQ(name(state.primaryColor()), "#187D8B");
}

} // namespace
} // namespace kirt
