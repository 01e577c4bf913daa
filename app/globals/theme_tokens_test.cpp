/*
 * Checks the theme tokens that the views read: fonts under the text scale, colours that follow the
 * brightness, the contrast correction of warning text, and a timed change of theme. The tests
 * share the one process-wide ThemeTokens, so a scale or mode that a test sets lasts until
 * something puts it back. The transition runs on Qt's event loop, which the last test therefore
 * turns itself while it waits.
 */
#include "globals/theme_tokens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class ThemeTextStyles : public ::testing::Test {
protected:
    // The instance outlives each test, so scale and mode are reset here rather than at the end of
    // a test body; the destructor also runs when an expectation has failed.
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
    // 24 × 1.2 is 28.8 and 11 × 1.2 is 13.2, so 29 and 13 together show rounding to the nearest
    // whole pixel, not cutting off.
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
    // QColor stores alpha as an integer, so 0.18 need not come back exactly; rounding to an 8-bit
    // step is off by at most half of 1/255, just under 0.002.
    EXPECT_NEAR(tokens->menuShadow().alphaF(), 0.18, 0.002);
    tokens->setDarkMode(true);
    EXPECT_EQ(tokens->textColor(u"bodySmall"_s), QColor(u"#93A0A1"_s));
    EXPECT_EQ(tokens->textColor(u"titleLarge"_s), QColor(u"#EDF0EF"_s));
    EXPECT_NEAR(tokens->menuShadow().alphaF(), 0.5, 0.002);
}

// Small warning text must be readable: the warning colours of both modes reach 4.5:1 against
// the card, keep their hue, and a colour that is readable already is left alone.
TEST(ReadableColours, WarningTextReachesFourAndAHalfToOne)
{
    struct Case {
        const char *name;
        QColor color;
        QColor background;
    };
    const Case cases[] = {
        {"amber on white", QColor(u"#D97706"_s), QColor(Qt::white)},
        {"light slate on white", QColor(u"#94A3B8"_s), QColor(Qt::white)},
        {"dark amber on dark card", QColor(u"#92400E"_s), QColor(u"#161B1C"_s)},
        {"yellow on white", QColor(u"#FBBF24"_s), QColor(Qt::white)},
    };
    for (const Case &c : cases) {
        const QColor readable = ThemeTokens::readableOn(c.color, c.background);
        EXPECT_GE(ThemeTokens::contrast(readable, c.background), 4.5) << c.name;
        // A colour that already passed would come back unchanged, and the case would then prove
        // nothing about the correction.
        EXPECT_LT(ThemeTokens::contrast(c.color, c.background), 4.5) << c.name << ": the case needs a change";
        // Hue runs from 0 to 1 round the circle, so 0.02 allows about 7 degrees. The plain
        // difference suits these colours; a hue next to red could wrap from 1 to 0.
        EXPECT_NEAR(readable.hslHueF(), c.color.hslHueF(), 0.02) << c.name;
    }
    const QColor dark(u"#1B2325"_s);
    EXPECT_EQ(ThemeTokens::readableOn(dark, Qt::white), dark);
    // Black and white give the upper end of the scale: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(ThemeTokens::contrast(Qt::black, Qt::white), 21.0, 1e-9);

    ThemeTokens *tokens = ThemeTokens::instance();
    EXPECT_GE(ThemeTokens::contrast(tokens->warningText(), tokens->card()), 4.5);
}

// A change of theme moves every colour together: the page, the text and the accent pass
// through the same blends at the same moments, and end exactly on the new theme.
TEST(ThemeTransition, EveryColourMovesTogetherAndArrivesExactly)
{
    ThemeTokens *tokens = ThemeTokens::instance();
    tokens->setDarkMode(false);
    const QColor oldPage = tokens->page();
    const QColor oldText = tokens->textPrimary();
    const AppTheme dark = buildAppTheme(u"default"_s, true, QColor(u"#0E6470"_s), tokens->fontFamily());
    const QColor accent(u"#4FB3BF"_s);

    struct Sample {
        QColor page;
        QColor text;
    };
    QList<Sample> samples;
    const QMetaObject::Connection watch = QObject::connect(tokens, &ThemeTokens::changed, [&] {
        samples << Sample {tokens->page(), tokens->textPrimary()};
    });
    tokens->apply(dark, QColor(u"#187D8B"_s), accent, false, 1500);
    EXPECT_TRUE(tokens->transitioning());
    EXPECT_TRUE(tokens->isDarkMode()) << "the mode itself switches at once";
    EXPECT_EQ(tokens->page(), oldPage) << "the colours start where they were";
    QElapsedTimer waited;
    waited.start();
    // The cap is far above the 1500 ms of the transition, so an animation that never ends fails
    // the next expectation instead of hanging the run.
    while (tokens->transitioning() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The lambda holds `samples` by reference and the sender outlives this test, so the connection
    // must go before the list does.
    QObject::disconnect(watch);
    EXPECT_FALSE(tokens->transitioning());
    EXPECT_EQ(tokens->page(), dark.page);
    EXPECT_EQ(tokens->textPrimary(), dark.text);
    EXPECT_EQ(tokens->primaryAccent(), accent);

    // The share of the way covered, read from the red channel. The sign cancels out, so a page
    // that darkens and a text that lightens compare directly: from 0.9 to 0.1, a red of 0.5 gives
    // 0.5.
    const auto progress = [](const QColor &from, const QColor &to, const QColor &now) {
        const double span = to.redF() - from.redF();
        return span == 0 ? 1.0 : (now.redF() - from.redF()) / span;
    };
    int between = 0;
    for (const Sample &sample : samples) {
        const double page = progress(oldPage, dark.page, sample.page);
        const double text = progress(oldText, dark.text, sample.text);
        EXPECT_NEAR(page, text, 0.02) << "page and text move as one";
        // Samples at either end are left out, as a jump straight to the new theme would produce
        // those too.
        if (page > 0.02 && page < 0.98)
            ++between;
    }
    EXPECT_GT(between, 0) << "the change passes through blends, it does not jump";
    tokens->setDarkMode(false);
}

} // namespace
} // namespace kirt
