// The design page: the rules that mark the chosen swatch, font, background, scale chip, glow
// stop and combination; the page in a real window driven by taps, keys and a dragged slider;
// the scale written to the local backend while the slider moves; and pictures of every look.

#include "settings_design_rules.h"
#include "settings_glow_model.h"

#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/appearance_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// --- The rules, without a window

struct ScaleCase {
    double scale;
    // The expected text from scalePercentText(), a Latin-1 literal since the percent sign and
    // digits need nothing more.
    const char *percent;
    int chip; // the selected preset chip, -1 for none
};
class ScaleChips : public ::testing::TestWithParam<ScaleCase> {};
// Walks through every preset instead of stopping at the first hit, so that overlapping chips would
// be noticed as well as a wrong one.
TEST_P(ScaleChips, PercentIsRoundedAndAChipIsChosenWithinFourHundredths)
{
    const ScaleCase &c = GetParam();
    EXPECT_EQ(scalePercentText(c.scale), QString::fromLatin1(c.percent));
    // Stays -1 when no preset matches, the same value the table uses for "no chip", so both
    // outcomes go through one comparison.
    int chosen = -1;
    for (int i = 0; i < scalePresets().size(); ++i) {
        if (scalePresetSelected(c.scale, scalePresets().at(i).value)) {
            EXPECT_EQ(chosen, -1) << "two chips chosen at once";
            chosen = i;
        }
    }
    EXPECT_EQ(chosen, c.chip);
}
// The rows sit on both sides of the 0.04 limit: 1.17 is 0.02 from the 1.15 chip and selects it,
// while 1.2 is 0.05 away and selects none. 0.88 selects chip 0, yet 0.8 and 0.9 on either side of
// it do not.
INSTANTIATE_TEST_SUITE_P(Design, ScaleChips, ::testing::Values(
    ScaleCase {1.0, "100%", 1}, ScaleCase {1.17, "117%", 2}, ScaleCase {1.15, "115%", 2}, ScaleCase {1.2, "120%", -1},
    ScaleCase {0.8, "80%", -1}, ScaleCase {0.88, "88%", 0}, ScaleCase {0.9, "90%", -1}, ScaleCase {1.27, "127%", 3}, ScaleCase {1.4, "140%", -1}));

TEST(DesignRules, TheSliderStopsAreExactHundredthsAndAScaleBeyondItsEndStandsThere)
{
    // EXPECT_EQ compares doubles exactly. The sum 0.8 + 7 * 0.05 lands one step above the double
    // written 1.15, so this passes just when the result is rebuilt as a clean hundredth.
    EXPECT_EQ(snappedSliderScale(0.8 + 7 * 0.05), 1.15);
    EXPECT_EQ(snappedSliderScale(1.1500000000000001), 1.15);
    // 1.17 lies 7.4 steps of 0.05 above 0.8 and goes down to step 7, which is 1.15; 1.18 lies 7.6
    // steps above and goes up to step 8, which is 1.2.
    EXPECT_EQ(snappedSliderScale(1.17), 1.15);
    EXPECT_EQ(snappedSliderScale(1.18), 1.2);
    // A value outside the slider's range is held at the nearer end as well as being snapped.
    EXPECT_EQ(snappedSliderScale(0.5), 0.8);
    EXPECT_EQ(snappedSliderScale(1.4), 1.35);
    EXPECT_EQ(scaleSliderPosition(1.4), 1.35);
    // A scale inside the range passes through unchanged.
    EXPECT_EQ(scaleSliderPosition(0.95), 0.95);
    EXPECT_EQ(scaleSliderPosition(0.8), 0.8);
}

TEST(DesignRules, AccentSwatchIsChosenOnlyOutsideGreyscaleForItsExactColour)
{
    // QRgb carries alpha in its top byte, so 0xFF here means opaque.
    const QRgb petrol = 0xFF0E6470;
    EXPECT_TRUE(accentSwatchSelected(false, QColor::fromRgba(petrol), petrol));
    EXPECT_FALSE(accentSwatchSelected(true, QColor::fromRgba(petrol), petrol));
    // fromRgba() keeps the alpha byte. The QColor(QRgb) constructor would make the colour opaque,
    // and this case would then match the swatch.
    EXPECT_FALSE(accentSwatchSelected(false, QColor::fromRgba(0x800E6470), petrol)) << "alpha counts";
    EXPECT_FALSE(accentSwatchSelected(false, QColor::fromRgba(0xFF0E6471), petrol));
    // The page tests below pass 24 and 15 to markedSwatches() as the range to search. Whoever
    // changes a palette's length must change those calls too, or swatches past the old end go
    // unchecked.
    EXPECT_EQ(accentSwatchColors().size(), 24);
    EXPECT_EQ(glowSwatchColors().size(), 15);
}

TEST(DesignRules, TheFontChoiceListsTheAppsFamiliesInTheirOrder)
{
    QStringList carried;
    // The expected list is read from the font manager's own map, so a family added to or moved in
    // just one of the two places fails here.
    for (const auto &[family, files] : FontManager::fontAssetMap())
        carried << family;
    QStringList offered;
    for (const FontChoice &font : fontChoices())
        offered << font.family;
    EXPECT_EQ(offered, carried);
    // The default family has to be the first tile offered, not merely one of them.
    EXPECT_EQ(offered.first(), FontManager::defaultFamily);
}

struct ComboCase {
    const char *name;
    // An index into glowCombinations(), so reordering that list means renumbering these cases and
    // the glowCombination_ names used further down.
    int combination;
    int count;
    // The colours as they take effect at stops 1 to 3, all three given even when the count is
    // lower.
    std::array<QRgb, 3> effective;
    bool matches;
};
class GlowCombinationMatch : public ::testing::TestWithParam<ComboCase> {};
TEST_P(GlowCombinationMatch, CountAndEveryNamedColourMustAgree)
{
    const ComboCase &c = GetParam();
    // fromRgba() carries the alpha byte over, so the colours compared are the full four-channel
    // values of the table.
    const std::array<QColor, 3> effective {
        QColor::fromRgba(c.effective[0]), QColor::fromRgba(c.effective[1]), QColor::fromRgba(c.effective[2])};
    EXPECT_EQ(glowCombinationMatches(glowCombinations().at(c.combination), c.count, effective), c.matches);
}
// The failing colour cases differ from their passing twins by one unit of blue in the last stop
// that counts: 06B6D5 against 06B6D4, and EF4445 against EF4444. A comparison with any tolerance
// would be caught.
INSTANTIATE_TEST_SUITE_P(Design, GlowCombinationMatch, ::testing::Values(
    // Mono amber names colour 1 only: whatever stops 2 and 3 are.
    ComboCase {"MonoAmberAnyOthers", 1, 1, {0xFFF59E0B, 0xFF123456, 0xFF654321}, true},
    ComboCase {"MonoAmberWrongCount", 1, 2, {0xFFF59E0B, 0xFF123456, 0xFF654321}, false},
    ComboCase {"OceanCyan", 3, 2, {0xFF0284C7, 0xFF06B6D4, 0xFF000000}, true},
    ComboCase {"OceanCyanSecondDiffers", 3, 2, {0xFF0284C7, 0xFF06B6D5, 0xFF000000}, false},
    ComboCase {"SunsetThirdDiffers", 6, 3, {0xFFF59E0B, 0xFFF97316, 0xFFEF4445}, false},
    ComboCase {"Sunset", 6, 3, {0xFFF59E0B, 0xFFF97316, 0xFFEF4444}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DesignRules, TheChosenStopFollowsAShrinkingCountAndSurvivesSwitchingOff)
{
    // A stop above the new count drops to the last one left: stop 3 of 3 becomes 2 at a count of
    // 2, and 1 at a count of 1.
    EXPECT_EQ(selectedStopAfterCount(2, 3), 2);
    EXPECT_EQ(selectedStopAfterCount(1, 3), 1);
    EXPECT_EQ(selectedStopAfterCount(0, 3), 3);
    // A growing count leaves the chosen stop where it was.
    EXPECT_EQ(selectedStopAfterCount(3, 2), 2);
    // A lone stop has a label of its own, since start and end would mean nothing with a single
    // colour.
    EXPECT_EQ(glowStopLabelKeys(1), QStringList {u"settings_glow_color"_s});
    EXPECT_EQ(glowStopLabelKeys(3),
        (QStringList {u"settings_glow_start"_s, u"settings_glow_middle"_s, u"settings_glow_end"_s}));
}

TEST(DesignRules, ThePreviewEndsOnTheLastColourFaded)
{
    // QColor built from a bare 0xRRGGBB value is opaque, so the alpha found in the preview comes
    // from glowPreview() alone.
    const std::array<QColor, 3> colors {QColor(0xFF0000), QColor(0x00FF00), QColor(0x0000FF)};
    const GlowPreview one = glowPreview(1, colors);
    // One colour needs two stops, the full colour at 0 and its faded copy at 1. The two places
    // left over repeat the faded end, which gives 0, 1, 1, 1.
    EXPECT_EQ(one.positions, (std::array<double, 4> {0, 1, 1, 1}));
    EXPECT_EQ(one.colors[0], QColor(0xFF0000));
    // rgb() leaves the alpha out, so the hue of the faded stop and its opacity are checked
    // separately.
    EXPECT_EQ(one.colors[1].rgb(), QColor(0xFF0000).rgb());
    // The tolerance also admits an alpha rounded to eight bits, where 15 % becomes 38/255, about
    // 0.149.
    EXPECT_NEAR(one.colors[1].alphaF(), 0.15, 0.005);

    const GlowPreview three = glowPreview(3, colors);
    // Three colours and the faded end fill the four places without a repeat, a third apart: 0,
    // 1/3, 2/3, 1.
    EXPECT_NEAR(three.positions[1], 1.0 / 3, 1e-9);
    EXPECT_NEAR(three.positions[2], 2.0 / 3, 1e-9);
    EXPECT_EQ(three.positions[3], 1.0);
    EXPECT_EQ(three.colors[2], QColor(0x0000FF));
    EXPECT_EQ(three.colors[3].rgb(), QColor(0x0000FF).rgb());
    EXPECT_NEAR(three.colors[3].alphaF(), 0.15, 0.005);
}

// --- The page in a real window

const QByteArray pageHost = R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    SettingsDesignSection {
        x: 24
        y: 24
        width: 780
    }
}
)";

// A snack-bar host of its own: the reset's notice arrives as the messenger's request.
class NoticeHost : public QObject {
public:
    // The messenger is shared by the whole process, so the host registers itself here and must be
    // taken off again before it is destroyed.
    NoticeHost() { AppMessenger::instance().mount(this); }
    ~NoticeHost() override { AppMessenger::instance().unmount(this); }
};

// Loads the page and drives it by object name, and puts the process-wide language and theme back
// afterwards. As a base class it is destroyed after the fixture's own members, so its destructor
// works with the singletons and a local AppearanceState, not with the fixture's state or
// preferences.
class PageView {
public:
    PageView() { TextLookup::instance()->setGerman(false); }
    ~PageView()
    {
        // A test passes only if the page gave no warnings either, which catches broken bindings
        // that no other expectation looks at. The harness is a member and still exists while this
        // body runs.
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
        // Whatever a test showed, the next one starts from the default look at scale 1.
        const AppearanceState defaults;
        ThemeTokens::instance()->apply(
            defaults.buildTheme(), defaults.primaryColor(), defaults.primaryAccentColor(), false);
        ThemeTokens::instance()->setTextScale(1.0);
    }

    // The default size is tall enough to lay out the page without scrolling it, as the taps go to
    // items where they stand.
    void load(QSize size = QSize(830, 2400))
    {
        QQuickItem *root = harness.load(pageHost, size);
        // ASSERT_NE leaves load() but not the calling test; the collected warnings are printed
        // because they tell why the page did not load.
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    // For items that must exist: a missing one is reported by name. Use shown() to ask about a
    // part that may be absent.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool shown(const QString &name) const
    {
        // A part that was not created and one that is hidden both count as not shown. isVisible()
        // also takes the parents into account, so a hidden card hides its contents here too.
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // The property belongs to the QML item. One that does not exist reads as false, so a renamed
    // property shows up in the tests that expect true.
    bool selected(const QString &name) const { return item(name)->property("selected").toBool(); }
    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    void tap(const QString &name)
    {
        harness.click(item(name));
        nextTurn();
    }
    void tapSwatch(const QString &picker, int index)
    {
        // Both pickers name their swatches swatch_0, swatch_1 and so on, so the search starts
        // inside the given picker rather than at the page.
        harness.click(ViewHarness::findItem(item(picker), u"swatch_"_s + QString::number(index)));
        nextTurn();
    }
    // The swatches of a picker that show their mark.
    QList<int> markedSwatches(const QString &picker, int count) const
    {
        QList<int> marked;
        for (int i = 0; i < count; ++i) {
            QQuickItem *swatch = ViewHarness::findItem(item(picker), u"swatch_"_s + QString::number(i));
            // An index without a swatch is skipped and not reported, so the result lists just the
            // marks found below count.
            if (swatch && swatch->property("checked").toBool())
                marked << i;
        }
        return marked;
    }
    void flip(const QString &row)
    {
        // The rows and cards share the inner name "switch", which is why the row has to be found
        // first.
        harness.click(ViewHarness::findItem(item(row), u"switch"_s));
        nextTurn();
    }
    void nextTurn()
    {
        // Two rounds, so that work queued while the first one runs gets its turn before the page
        // is read; the grab afterwards draws the new state.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }

    ViewHarness harness;
};

class DesignPage : public ::testing::Test, public PageView {
protected:
    DesignPage()
    {
        // Done in the constructor body, when the prefs member already exists, and undone in the
        // destructor body, before that member goes. The shared pointer therefore does not outlast
        // the store.
        setSharedPrefs(&prefs);
        // The expected texts below are English unless a test switches the language itself.
        state.setLanguage(u"en"_s);
    }
    ~DesignPage() override { setSharedPrefs(nullptr); }

    const AppearanceState &looks() const { return state.appearance(); }

    // Must stay ahead of prefs, whose file path is taken from it. Members are destroyed in
    // reverse, so the store also goes before its directory.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
};

TEST_F(DesignPage, GreyscaleLeavesNoSwatchChosenAndASwatchTapLeavesGreyscale)
{
    load();
    EXPECT_EQ(markedSwatches(u"accentSwatches"_s, 24), QList<int> {8}) << "the default petrol swatch";
    const QColor petrolDot = item(u"paletteDot"_s)->property("color").value<QColor>();

    tap(u"grayscaleTile"_s);
    EXPECT_EQ(looks().themePreset(), u"grayscale"_s);
    // The greyscale preset brings a base colour of its own, and accentSwatchSelected() then
    // refuses every swatch regardless of that colour.
    EXPECT_EQ(looks().primaryBaseColor().rgba(), 0xFF71717Au);
    EXPECT_EQ(markedSwatches(u"accentSwatches"_s, 24), QList<int> {});
    EXPECT_TRUE(selected(u"grayscaleMark"_s));
    EXPECT_TRUE(selected(u"grayscaleTile"_s));
    const QColor greyDot = item(u"paletteDot"_s)->property("color").value<QColor>();
    EXPECT_NE(greyDot, petrolDot);
    EXPECT_LT(greyDot.hslSaturationF(), 0.3f) << "the header dot is grey";

    tapSwatch(u"accentSwatches"_s, 17);
    EXPECT_EQ(looks().themePreset(), u"custom"_s);
    EXPECT_EQ(looks().primaryBaseColor().rgba(), 0xFFEF4444u);
    EXPECT_EQ(markedSwatches(u"accentSwatches"_s, 24), QList<int> {17});
    EXPECT_FALSE(selected(u"grayscaleMark"_s));

    // The chosen swatch stores itself again.
    prefs.remove(u"theme_preset"_s);
    prefs.remove(u"theme_primary_color"_s);
    tapSwatch(u"accentSwatches"_s, 17);
    // Both keys were removed just before, so they can be present only if tapping the swatch that
    // was already chosen wrote them again.
    EXPECT_EQ(prefs.getString(u"theme_preset"_s), std::optional(u"custom"_s));
    // 0xFFEF4444 is 4293870660, more than a signed 32-bit integer holds, hence the 64-bit value.
    EXPECT_EQ(prefs.getInt(u"theme_primary_color"_s), std::optional<qint64>(qint64(0xFFEF4444u)));

    // The petrol swatch is a custom colour like any other.
    tapSwatch(u"accentSwatches"_s, 8);
    // The same colour as the default look but under the preset "custom" and not "petrol". Swatch 8
    // is marked in both cases, because the mark goes by greyscale and colour and not by the
    // preset's name.
    EXPECT_EQ(looks().themePreset(), u"custom"_s);
    EXPECT_EQ(markedSwatches(u"accentSwatches"_s, 24), QList<int> {8});
}

TEST_F(DesignPage, TheModeSwitchChangesTheModeIconAndTheHeaderDotAtOnce)
{
    load();
    // The light-mode icon is remembered instead of spelled out, so the test holds for whatever
    // glyph is used, as long as dark mode differs and light mode brings it back.
    const QString sun = text(u"modeIcon"_s);
    const QColor lightDot = item(u"paletteDot"_s)->property("color").value<QColor>();
    flip(u"modeRow"_s);
    EXPECT_TRUE(state.isDarkMode());
    EXPECT_EQ(prefs.getBool(u"theme_dark"_s), std::optional(true));
    EXPECT_NE(text(u"modeIcon"_s), sun);
    EXPECT_NE(item(u"paletteDot"_s)->property("color").value<QColor>(), lightDot);
    flip(u"modeRow"_s);
    EXPECT_FALSE(state.isDarkMode());
    EXPECT_EQ(text(u"modeIcon"_s), sun);
}

TEST_F(DesignPage, VividAndTintSwitchesFollowTheState)
{
    load();
    // The two switches start in opposite positions, vivid off and tint on, so the flips below
    // cover both directions.
    EXPECT_FALSE(ViewHarness::findItem(item(u"vividCard"_s), u"switch"_s)->property("checked").toBool());
    EXPECT_TRUE(ViewHarness::findItem(item(u"tileTintCard"_s), u"switch"_s)->property("checked").toBool());
    flip(u"vividCard"_s);
    flip(u"tileTintCard"_s);
    EXPECT_TRUE(state.vividColors());
    EXPECT_FALSE(state.tileProjectTint());
    EXPECT_EQ(prefs.getBool(u"vivid_colors"_s), std::optional(true));
    EXPECT_EQ(prefs.getBool(u"tile_project_tint"_s), std::optional(false));
    EXPECT_TRUE(ViewHarness::findItem(item(u"vividCard"_s), u"switch"_s)->property("checked").toBool());
}

TEST_F(DesignPage, AnUnknownStoredFamilySelectsTheDefaultTileAndTheChosenBackgroundStoresAgain)
{
    prefs.setString(u"theme_font_family"_s, u"Comic Neue"_s);
    // The unknown family is put in the store first and then read through the normal loading path,
    // before the page exists.
    testing::runTask(state.preferences().loadThemePreferences());
    load();
    EXPECT_TRUE(selected(u"fontTile_Onest"_s));
    EXPECT_EQ(text(u"fontChipText"_s), u"Onest"_s);

    tap(u"fontTile_Lora"_s);
    // The family does not change within the tap's own turn, so the test waits for the state before
    // it looks at the tiles.
    ASSERT_TRUE(harness.waitFor([&] { return state.fontFamily() == u"Lora"_s; }));
    nextTurn();
    EXPECT_TRUE(selected(u"fontTile_Lora"_s));
    EXPECT_FALSE(selected(u"fontTile_Onest"_s));
    EXPECT_EQ(prefs.getString(u"theme_font_family"_s), std::optional(u"Lora"_s));

    EXPECT_TRUE(selected(u"backgroundTile_default"_s));
    // With the key gone, the check after the tap proves a fresh write, although this background
    // was already the chosen one.
    prefs.remove(u"theme_bg_style"_s);
    tap(u"backgroundTile_default"_s);
    EXPECT_EQ(prefs.getString(u"theme_bg_style"_s), std::optional(u"default"_s));
    tap(u"backgroundTile_slate"_s);
    EXPECT_EQ(looks().bgStyle, u"slate"_s);
    EXPECT_TRUE(selected(u"backgroundTile_slate"_s));
    EXPECT_FALSE(selected(u"backgroundTile_default"_s));
}

TEST_F(DesignPage, TheScaleReadsAsAPercentageAndMovesByChipAndArrowKeys)
{
    load();
    EXPECT_EQ(text(u"scaleText"_s), u"100%"_s);
    EXPECT_TRUE(selected(u"scalePreset_1"_s));

    tap(u"scalePreset_2"_s);
    EXPECT_EQ(state.uiScale(), 1.15);
    EXPECT_EQ(text(u"scaleText"_s), u"115%"_s);
    EXPECT_EQ(prefs.getDouble(u"theme_ui_scale"_s), std::optional(1.15));

    // The slider takes the focus and steps by its stops.
    harness.click(ViewHarness::findItem(item(u"scaleSlider"_s), u"sliderHandle"_s));
    nextTurn();
    EXPECT_EQ(state.uiScale(), 1.15) << "a click on the handle moves nothing";
    // One key press moves one slider stop, 1.15 to 1.2, which is also 0.05 from the nearest chip
    // and so leaves the four chips unchosen.
    harness.press(Qt::Key_Right);
    nextTurn();
    EXPECT_EQ(state.uiScale(), 1.2);
    EXPECT_EQ(text(u"scaleText"_s), u"120%"_s);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(selected(u"scalePreset_"_s + QString::number(i))) << "chip " << i << " chosen at 1.2";

    // Not a slider stop: the state keeps 1.17 as given, the text shows it unrounded to a stop, and
    // the 1.15 chip counts as chosen at a distance of 0.02.
    state.setUiScale(1.17);
    nextTurn();
    EXPECT_EQ(text(u"scaleText"_s), u"117%"_s);
    EXPECT_TRUE(selected(u"scalePreset_2"_s));
}

TEST_F(DesignPage, AStoredScaleBeyondTheSliderPutsItAtItsEndAndWritesNothing)
{
    state.setUiScale(1.4);
    load();
    prefs.remove(u"theme_ui_scale"_s);
    // The slider shows its end while the text and the state keep 1.4. Clamping is for display
    // only; feeding the slider's value back would shrink the stored scale just by opening the
    // page.
    EXPECT_EQ(item(u"scaleSlider"_s)->property("value").toDouble(), 1.35);
    EXPECT_EQ(text(u"scaleText"_s), u"140%"_s);
    EXPECT_EQ(state.uiScale(), 1.4);
    EXPECT_FALSE(prefs.containsKey(u"theme_ui_scale"_s));
}

TEST_F(DesignPage, ResetRestoresTheDefaultLookOnlyAndSaysSo)
{
    // Each appearance setting is moved off its default first, since one left alone would pass the
    // checks below without being reset. Language and work hours are changed too, to show that they
    // survive.
    state.setDarkMode(true);
    state.setThemePreset();
    state.setVividColors(true);
    state.setTileProjectTint(false);
    state.setBgStyle(u"tinted"_s);
    state.setUiScale(1.3);
    state.setGlowPreset(QColor(0xF59E0B), QColor(0xF97316), QColor(0xEF4444), 3);
    testing::runTask(state.setFontFamily(u"Lora"_s));
    state.setLanguage(u"de"_s);
    state.setWorkHours(9, 17);
    load();
    EXPECT_EQ(text(u"resetTitle"_s), u"Standard-Design wiederherstellen"_s);

    // Mounted before the tap, so that a host is in place when the notice is requested.
    NoticeHost host;
    QSignalSpy notices(&AppMessenger::instance(), &AppMessenger::iconSnackBarRequested);
    tap(u"resetButton"_s);
    // The notice is what the test waits for; the settings are read after it has come.
    ASSERT_TRUE(harness.waitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.first().at(0).toString(), u"Design auf Standard zurückgesetzt"_s);
    EXPECT_EQ(notices.first().at(3).toInt(), 2000);
    nextTurn();

    EXPECT_FALSE(state.isDarkMode());
    EXPECT_EQ(looks().themePreset(), u"petrol"_s);
    EXPECT_EQ(looks().primaryBaseColor().rgba(), 0xFF0E6470u);
    EXPECT_FALSE(state.vividColors());
    EXPECT_TRUE(state.tileProjectTint());
    EXPECT_EQ(looks().bgStyle, u"default"_s);
    EXPECT_EQ(state.uiScale(), 1.0);
    EXPECT_EQ(state.fontFamily(), u"Onest"_s);
    EXPECT_EQ(looks().glowStopsCount, 0);
    EXPECT_FALSE(looks().glowColor1 || looks().glowColor2 || looks().glowColor3);
    EXPECT_EQ(markedSwatches(u"accentSwatches"_s, 24), QList<int> {8}) << "petrol shows as chosen after the reset";
    EXPECT_TRUE(selected(u"fontTile_Onest"_s));
    EXPECT_TRUE(state.isGerman()) << "the language is no part of the appearance";
    EXPECT_EQ(state.workStartHour(), 9);
    EXPECT_EQ(state.workEndHour(), 17);
    EXPECT_TRUE(item(u"resetButton"_s)->isEnabled());
}

// The glow card.
class GlowCard : public DesignPage {
protected:
    SettingsGlowModel *glow() const { return harness.find<SettingsGlowModel>(u"glowModel"_s); }
    void pickCount(int count) { tap(u"segment_"_s + QString::number(count)); }
    QColor stopColor(int stop) const
    {
        // Reads the colour the tile was given by its model, which is the one in effect, derived or
        // grey where nothing was stored for that stop.
        return item(u"glowStop_"_s + QString::number(stop))->property("modelData").toMap().value(u"color"_s).value<QColor>();
    }
    QList<int> markedCombinations() const
    {
        QList<int> marked;
        // Covers the eight combinations, indices 0 to 7. A list is returned so that two marked at
        // once would show.
        for (int i = 0; i < 8; ++i) {
            if (selected(u"glowCombination_"_s + QString::number(i)))
                marked << i;
        }
        return marked;
    }
};

TEST_F(GlowCard, OffShowsOnlyTheHeaderAndTheCount)
{
    load();
    // The badge does not exist at all while the glow is off, whereas the parts below may be either
    // absent or hidden.
    EXPECT_EQ(harness.find(u"glowBadge"_s), nullptr);
    EXPECT_TRUE(shown(u"glowCount"_s));
    for (const QString &part : {u"glowPreview"_s, u"glowStops"_s, u"glowSwatches"_s, u"glowCombinations"_s})
        EXPECT_FALSE(shown(part)) << part.toStdString();

    pickCount(1);
    EXPECT_EQ(looks().glowStopsCount, 1);
    EXPECT_EQ(text(u"glowBadgeText"_s), u"1 tone"_s);
    for (const QString &part : {u"glowPreview"_s, u"glowStops"_s, u"glowSwatches"_s, u"glowCombinations"_s})
        EXPECT_TRUE(shown(part)) << part.toStdString();
    pickCount(2);
    EXPECT_EQ(text(u"glowBadgeText"_s), u"2 tones"_s);
}

TEST_F(GlowCard, MonoAmberClearsTheOtherStopsWhichThenTurnAmbersHue)
{
    state.setGlowPreset(QColor(0x0284C7), QColor(0x10B981), QColor(0x8B5CF6), 3);
    load();
    EXPECT_EQ(markedCombinations(), QList<int> {7}) << "aurora trio";
    tap(u"glowCombination_1"_s);
    EXPECT_EQ(looks().glowStopsCount, 1);
    EXPECT_EQ(looks().glowColor1, std::optional(QColor(0xF59E0B)));
    // A combination replaces all three stored colours: those it does not name are emptied, not
    // left over from the earlier choice.
    EXPECT_FALSE(looks().glowColor2 || looks().glowColor3);
    EXPECT_EQ(markedCombinations(), QList<int> {1});

    pickCount(3);
    EXPECT_EQ(markedCombinations(), QList<int> {}) << "the count is no longer the combination's";
    const QColor amber(0xF59E0B);
    EXPECT_EQ(stopColor(1), amber);
    // Stops without a stored colour take the first one's hue turned by 35 and 70 degrees. Amber
    // lies at about 37.7 degrees, so stop 2 comes to about 72.7 and stop 3 to about 107.7, with
    // saturation and lightness kept.
    for (const auto &[stop, turn] : {std::pair {2, 35.0}, std::pair {3, 70.0}}) {
        const QColor derived = stopColor(stop);
        EXPECT_NEAR(derived.hslHueF() * 360, amber.hslHueF() * 360 + turn, 1.0) << "stop " << stop;
        EXPECT_NEAR(derived.hslSaturationF(), amber.hslSaturationF(), 0.02) << "stop " << stop;
        EXPECT_NEAR(derived.lightnessF(), amber.lightnessF(), 0.02) << "stop " << stop;
    }
    const QVariantList preview = glow()->previewColors();
    EXPECT_EQ(preview.at(1).value<QColor>(), stopColor(2));
    EXPECT_EQ(preview.at(2).value<QColor>(), stopColor(3));
}

TEST_F(GlowCard, TheChosenStopFollowsTheCountAndItsSwatchStoresThatStop)
{
    state.setGlowStopsCount(3);
    load();
    EXPECT_EQ(glow()->selectedStop(), 1);
    tap(u"glowStop_3"_s);
    EXPECT_TRUE(selected(u"glowStop_3"_s));
    tapSwatch(u"glowSwatches"_s, 9);
    EXPECT_EQ(looks().glowColor3, std::optional(QColor(0xF43F5E)));
    // The swatch wrote to the chosen stop alone; stop 1 still has no stored colour and goes on
    // using its derived one.
    EXPECT_FALSE(looks().glowColor1.has_value());
    EXPECT_EQ(markedSwatches(u"glowSwatches"_s, 15), QList<int> {9});
    EXPECT_EQ(looks().glowStopsCount, 3) << "a swatch leaves the count";

    pickCount(2);
    EXPECT_EQ(glow()->selectedStop(), 2);
    // Going through 0 must not pull the choice back to stop 1, so the count returns to 3 with stop
    // 2 still chosen.
    pickCount(0);
    pickCount(3);
    EXPECT_EQ(glow()->selectedStop(), 2) << "switching off keeps the chosen stop";
    tap(u"glowStop_1"_s);
    tapSwatch(u"glowSwatches"_s, 0);
    EXPECT_EQ(looks().glowColor1, std::optional(QColor(0x0284C7)));
}

TEST_F(GlowCard, UnderGreyscaleSwatchesStoreButThePreviewStaysGrey)
{
    state.setGlowStopsCount(3);
    state.setThemePreset();
    load();
    // Taken before anything is stored, as the reference for the comparison at the end.
    const QVariantList greys = glow()->previewColors();
    tapSwatch(u"glowSwatches"_s, 4);
    EXPECT_EQ(looks().glowColor1, std::optional(QColor(0x84CC16)));
    // The marks compare with the colours in effect, which are grey here, so neither the swatch nor
    // the combination just stored shows as chosen.
    EXPECT_EQ(markedSwatches(u"glowSwatches"_s, 15), QList<int> {});
    tap(u"glowCombination_6"_s);
    EXPECT_EQ(looks().glowColor3, std::optional(QColor(0xEF4444)));
    EXPECT_EQ(markedCombinations(), QList<int> {});
    EXPECT_EQ(glow()->previewColors(), greys) << "the stored colours do not reach the preview";
    EXPECT_NE(greys.first().value<QColor>().rgb(), QColor(0x84CC16).rgb());
}

// The scale against the local backend: a quick drag writes the cloud row step by step in order,
// and the row ends at the value the page shows last.
class DesignPageOnBackend : public ::testing::Test, public PageView {
protected:
    DesignPageOnBackend()
    {
        state.setLanguage(u"en"_s);
        // Drops the requests made while the fixture was set up, so that scaleWrites() sees what
        // the test itself causes.
        backend.requests.clear();
    }
    // Runs one more save while both state and backend still exist, as members are destroyed only
    // after this body.
    ~DesignPageOnBackend() override { backend.run(state.preferences().saveThemePreferences()); }

    // The scales the page sent to the cloud row, in the order they went out.
    QList<double> scaleWrites() const
    {
        QList<double> scales;
        for (const HttpRequest &request : std::as_const(backend.requests)) {
            // Reads of the row and requests without a body carry no scale and are passed over.
            if (request.path != u"/rest/v1/user_preferences"_s || request.method == "GET" || !request.body)
                continue;
            const QJsonDocument body = QJsonDocument::fromJson(*request.body);
            // The row may be sent as a bare object or as the first entry of an array; both forms
            // are read alike.
            const QJsonObject row = body.isArray() ? body.array().first().toObject() : body.object();
            if (row.contains(u"ui_scale"_s))
                scales << row.value(u"ui_scale"_s).toDouble();
        }
        return scales;
    }
    double cloudScale()
    {
        const QJsonArray rows = backend.rows(u"user_preferences?select=ui_scale"_s);
        // 0 stands for a missing row. It lies outside the scales used here, so the wait below
        // simply goes on.
        return rows.isEmpty() ? 0 : rows.first().toObject().value(u"ui_scale"_s).toDouble();
    }

    // Declared before state, which is built from its pointers and has to be destroyed first.
    testing::SignedInBackend backend;
    AppState state {{.client = &backend.client, .sync = backend.sync.get()}};
};

TEST_F(DesignPageOnBackend, AQuickDragLeavesTheCloudRowAtTheLastValueShown)
{
    load();
    QQuickItem *slider = item(u"scaleSlider"_s);
    // The handle's centre travels between points 8 inside each end of the available width, hence 8
    // added here and 16 taken off the track.
    const double left = slider->property("leftPadding").toDouble() + 8;
    const double track = slider->property("availableWidth").toDouble() - 16;
    const double middle = slider->height() / 2;
    const auto at = [&](double scale) {
        // The share of the track for a scale: 1.0 gives (1.0 - 0.8) / 0.55, about 0.364. The point
        // is then mapped to the window, where the mouse events are sent.
        const double position = (scale - scaleSliderMin) / (scaleSliderMax - scaleSliderMin);
        return slider->mapToScene(QPointF(left + position * track, middle)).toPoint();
    };

    // From the handle at 100 % to the end, one stop per move, without waiting for the backend.
    QTest::mousePress(harness.window(), Qt::LeftButton, Qt::NoModifier, at(1.0));
    QList<double> shownScales;
    // Seven moves, 1.05 to 1.35. The limit is a little above 1.35 because repeated adding of 0.05
    // can overshoot it slightly and would lose the last move.
    for (double scale = 1.05; scale < 1.351; scale += 0.05) {
        QTest::mouseMove(harness.window(), at(scale));
        QCoreApplication::processEvents();
        shownScales << state.uiScale();
    }
    QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, at(1.35));
    nextTurn();
    ASSERT_EQ(state.uiScale(), 1.35);
    EXPECT_EQ(text(u"scaleText"_s), u"135%"_s);
    EXPECT_EQ(backend.prefs.getDouble(u"theme_ui_scale"_s), std::optional(1.35)) << "the device copy follows each step";

    // Waits for the last request and the stored row together, since a request that has gone out
    // need not have reached the row yet.
    ASSERT_TRUE(backend.waitUntil([&] {
        const QList<double> writes = scaleWrites();
        return !writes.isEmpty() && writes.last() == 1.35 && cloudScale() == 1.35;
    })) << "writes: " << QStringList([&] {
        QStringList texts;
        for (const double scale : scaleWrites())
            texts << QString::number(scale);
        return texts;
    }()).join(u' ').toStdString();
    const QList<double> writes = scaleWrites();
    // The drag only goes up, so a falling pair would mean that an older step was sent late. Equal
    // neighbours are accepted.
    EXPECT_TRUE(std::is_sorted(writes.begin(), writes.end())) << "no older step went out after a newer one";
    // Steps may be merged on the way, so fewer writes than moves are fine, but a drag must not
    // cause more writes than it had moves.
    EXPECT_LE(writes.size(), shownScales.size());
    EXPECT_EQ(cloudScale(), 1.35);
}

// --- Pictures of the page in both themes and languages, with KIRT_SCREENSHOT_DIR set.
using testing::Look;

class DesignPageScreenshots : public DesignPage, public ::testing::WithParamInterface<Look> {
protected:
    // The theme follows the state as in the app; a new root puts each look in place at once.
    void show(const QString &name)
    {
        // Lives until the end of show(), so the picture is taken while the root still ties the
        // theme to the state.
        AppRoot root(&state, nullptr, ThemeTokens::instance());
        harness.settle();
        nextTurn();
        harness.screenshot(u"settings-design-"_s + name + u'-' + suffix());
    }
    QString suffix() const
    {
        // Makes each look's file name distinct, for example settings-design-glow-dark-de.
        return QString::fromLatin1(GetParam().dark ? "dark-" : "light-") + QString::fromLatin1(GetParam().german ? "de" : "en");
    }
};

TEST_P(DesignPageScreenshots, DefaultGreyscaleThreeGlowColoursAndTheLargestScale)
{
    // Loaded before the page, so that the font tiles are drawn in their own families in the
    // pictures.
    testing::runTask(FontManager::preloadAllFonts());
    state.setDarkMode(GetParam().dark);
    state.setLanguage(GetParam().german ? u"de"_s : u"en"_s);
    load(QSize(830, 2200));
    show(u"default"_s);

    state.setThemePreset();
    state.setGlowStopsCount(2);
    show(u"greyscale"_s);
    EXPECT_EQ(markedSwatches(u"accentSwatches"_s, 24), QList<int> {});

    // Choosing a colour also leaves greyscale, without which the glow combination below could not
    // show as chosen.
    state.setPrimaryColor(QColor(0x7A62A0));
    state.setGlowPreset(QColor(0xF59E0B), QColor(0xF97316), QColor(0xEF4444), 3);
    // The stop tiles are made anew for the new count before one is tapped.
    nextTurn();
    tap(u"glowStop_2"_s);
    show(u"glow"_s);
    // Guards the index: the picture is meant to show three stops, so a reordered list fails here
    // and not silently in the image.
    EXPECT_EQ(glowCombinations().at(6).stops, 3);
    EXPECT_TRUE(selected(u"glowCombination_6"_s));

    state.setUiScale(1.35);
    nextTurn();
    // The content grows with the scale, so the window is made taller to keep the whole page in the
    // picture.
    harness.window()->resize(830, 2900);
    show(u"largest-scale"_s);
    EXPECT_EQ(text(u"scaleText"_s), u"135%"_s);
}

INSTANTIATE_TEST_SUITE_P(Settings, DesignPageScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
