/*
 * Pins theme colours, text styles, shadows and fills to fixed values, so an accidental edit of a
 * table entry fails a test. A parameterised suite sends rows of style, brightness and greyscale
 * through buildAppTheme, and plain tests cover the primary colour, text roles, shadow presets and
 * the shared token object. Opaque colours are mostly compared through QColor::name(), which gives
 * lowercase hex without alpha, so expected strings must be lowercase; translucent ones compare
 * alphaF.
 */
#include "globals/app_theme.h"
#include "globals/kirt_shadow.h"
#include "globals/theme_tokens.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

// Differs from the petrol default, so a theme that ignored its seed could not pass by coincidence.
const QColor seed(QStringLiteral("#0284C7"));

struct SurfaceCase {
    const char *style;
    bool dark;
    bool grayscale;
    const char *page;
    const char *surface;
    const char *outline;
};

class ThemeSurfaces : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(ThemeSurfaces, ComeFromTheStyleTable)
{
    const SurfaceCase c = GetParam();
    const AppTheme t = buildAppTheme(QString::fromLatin1(c.style), c.dark, seed, QStringLiteral("Onest"), c.grayscale);
    EXPECT_EQ(t.page.name(), QLatin1String(c.page));
    EXPECT_EQ(t.surface.name(), QLatin1String(c.surface));
    EXPECT_EQ(t.outline.name(), QLatin1String(c.outline));
}

INSTANTIATE_TEST_SUITE_P(Theme, ThemeSurfaces, ::testing::Values(
    SurfaceCase{"default", false, false, "#f5f4ef", "#ffffff", "#dcdbd3"},
    SurfaceCase{"default", true, false, "#0e1213", "#161b1c", "#283133"},
    SurfaceCase{"true_black", true, false, "#000000", "#0e0f14", "#20222d"},
    SurfaceCase{"slate", false, false, "#f1f5f9", "#ffffff", "#cbd5e1"},
    // #0284C7 at 6 % over #F8FAFC, at 14 % over #E2E8F0
    SurfaceCase{"tinted", false, false, "#e9f3f9", "#ffffff", "#c3daea"},
    SurfaceCase{"tinted", true, false, "#061724", "#0f263b", "#193c5a"},
    // an unknown or empty style reads as "default"
    SurfaceCase{"sepia", false, false, "#f5f4ef", "#ffffff", "#dcdbd3"},
    SurfaceCase{"", true, false, "#0e1213", "#161b1c", "#283133"},
    // greyscale adds no tint
    SurfaceCase{"tinted", false, true, "#f4f4f5", "#ffffff", "#e4e4e7"},
    SurfaceCase{"tinted", true, true, "#090a0e", "#14151b", "#24252d"},
    SurfaceCase{"default", true, true, "#0e0e10", "#18181b", "#27272a"}));

TEST(Theme, GrayscaleIgnoresTheSeedForThePrimaryColour)
{
    EXPECT_EQ(buildAppTheme(QStringLiteral("default"), false, seed, QStringLiteral("Onest"), true).primary.name(),
              QStringLiteral("#1e293b"));
    EXPECT_EQ(buildAppTheme(QStringLiteral("default"), true, seed, QStringLiteral("Onest"), true).primary.name(),
              QStringLiteral("#e2e8f0"));
    // The counterpart without greyscale: the seed must come back unchanged, compared as a whole
    // colour and so with its alpha.
    EXPECT_EQ(buildAppTheme(QStringLiteral("default"), true, seed).primary, seed);
}

TEST(Theme, TextRolesAndStylesFollowTheBrightness)
{
    const AppTheme light = lightTheme();
    EXPECT_EQ(light.primary.name(), QStringLiteral("#0e6470"));
    EXPECT_EQ(light.text.name(), QStringLiteral("#1b2325"));
    EXPECT_EQ(light.bodySmall.color.name(), QStringLiteral("#5e696b"));
    EXPECT_EQ(light.bodySmall.size, 12);
    EXPECT_EQ(light.titleMedium.weight, 600);
    const AppTheme dark = buildAppTheme(QStringLiteral("default"), true, seed);
    EXPECT_EQ(dark.mutedText.name(), QStringLiteral("#93a0a1"));
    EXPECT_EQ(dark.labelMedium.color.name(), QStringLiteral("#c9d1d1"));
    EXPECT_EQ(dark.error.name(), QStringLiteral("#f87171"));
}

TEST(Theme, ShadowPresets)
{
    // The tolerance covers an alpha rounded to steps of 1/255: 0.32 becomes 82/255 = 0.3216, which
    // is off by 0.0016. Half a step is just under 0.002, so a tighter bound could fail on rounding
    // alone.
    EXPECT_NEAR(KirtShadow::overlay(true).color.alphaF(), 0.32, 0.002);
    EXPECT_EQ(KirtShadow::overlay(true).offset, QPointF(0, 6));
    EXPECT_EQ(KirtShadow::overlay(true).blur, 16);
    EXPECT_NEAR(KirtShadow::overlay(false).color.alphaF(), 0.08, 0.002);
    EXPECT_NEAR(KirtShadow::modal(true).color.alphaF(), 0.36, 0.002);
    EXPECT_EQ(KirtShadow::modal(false).offset, QPointF(0, 10));
    EXPECT_EQ(KirtShadow::modal(false).blur, 24);
    EXPECT_EQ(KirtShadow::raised(false).blur, 8);
    const Shadow ring = KirtShadow::ring(QColor(Qt::red));
    EXPECT_NEAR(ring.color.alphaF(), 0.5, 0.002);
    EXPECT_EQ(ring.spread, 2);
    EXPECT_EQ(ring.blur, 0);
}

TEST(Theme, KitFillsFollowDarkMode)
{
    // The instance is shared by the whole process, so the mode is set before each group of checks
    // instead of relying on what an earlier test left.
    ThemeTokens *tokens = ThemeTokens::instance();
    tokens->setDarkMode(false);
    EXPECT_NEAR(tokens->hoverFill().alphaF(), 0.05, 0.002);
    EXPECT_NEAR(tokens->selectedFill().alphaF(), 0.08, 0.002);
    EXPECT_NEAR(tokens->accentFill().alphaF(), 0.12, 0.002);
    EXPECT_EQ(tokens->modalCard(), QColor(Qt::white));
    tokens->setDarkMode(true);
    EXPECT_NEAR(tokens->hoverFill().alphaF(), 0.07, 0.002);
    EXPECT_NEAR(tokens->selectedFill().alphaF(), 0.12, 0.002);
    EXPECT_NEAR(tokens->accentFill().alphaF(), 0.24, 0.002);
    EXPECT_EQ(tokens->modalCard().name(), QStringLiteral("#101415"));
    EXPECT_EQ(tokens->backdropStrength(), 0.32);
    // Leaves light mode behind for later tests. EXPECT failures do not end the test, so this line
    // is reached even after a mismatch.
    tokens->setDarkMode(false);
}

} // namespace
} // namespace kirt
