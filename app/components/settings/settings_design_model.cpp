/*
 * Feeds a settings page from the shared app state. The state's change signal runs refresh(), which
 * rebuilds the translated texts and emits changed(); that one signal makes the page read its
 * non-constant properties again through the getters. User actions go the other way, into a state
 * setter, and reach the page when the state reports the change. The state is held weakly, so
 * getters have a fallback for when it is gone and the actions then do nothing. The reset runs as a
 * coroutine, with _resetting keeping a second one from starting.
 */
#include "settings_design_model.h"

#include "settings_design_rules.h"

#include "app_translations.h"
#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/appearance_state.h"

#include <QCoroTask>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// Shown for two seconds once the reset is done.
constexpr int resetNoticeMs = 2000;

// The page finds a text in the texts map under exactly these strings, so a key used there has to
// be listed here too.
const QStringList textKeys {
    u"settings_theme_palette_color_settings"_s,
    u"settings_theme_palette_mode_light_dark"_s,
    u"settings_theme_palette_switch_between_light_dark"_s,
    u"settings_theme_palette_select_seed_color"_s,
    u"settings_theme_palette_minimalist_monochrome_greyscale"_s,
    u"settings_theme_palette_focus_mode"_s,
    u"settings_theme_palette_zero_color_distraction_grayscale"_s,
    u"settings_vivid_colors_title"_s,
    u"settings_vivid_colors_desc"_s,
    u"settings_tile_tint_title"_s,
    u"settings_tile_tint_desc"_s,
    u"settings_font_typography_font"_s,
    u"settings_background_style_background_style"_s,
    u"settings_scale_title"_s,
    u"design_reset_appearance"_s,
};

// The neutral stand-ins for the primary colour in the greyscale preset.
const QColor neutralOnDark {0xE4, 0xE6, 0xE3};
const QColor neutralOnLight {0x1B, 0x23, 0x25};

// Drops the alpha byte: 0xFF3E7C8A becomes "#3E7C8A". The swatch list and the chosen swatch both
// pass through here, so the two strings can be compared directly.
QString hexOf(QRgb rgb)
{
    return QColor::fromRgba(rgb).name(QColor::HexRgb).toUpper();
}

} // namespace

SettingsDesignModel::SettingsDesignModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsDesignModel::refresh);
    // Runs without a state as well, so the texts are filled from the start.
    refresh();
}

// Without a state this is false, which makes resetTitle() English.
bool SettingsDesignModel::german() const
{
    return _state && _state->isGerman();
}

void SettingsDesignModel::refresh()
{
    QVariantMap texts;
    for (const QString &key : textKeys)
        texts.insert(key, AppTranslations::t(key, german()));
    // The new map is in place before the signal goes out, because bindings read it while the
    // signal is being delivered.
    _texts = texts;
    emit changed();
}

bool SettingsDesignModel::dark() const
{
    return _state && _state->isDarkMode();
}

bool SettingsDesignModel::grayscale() const
{
    return _state && _state->isGrayscale();
}

QStringList SettingsDesignModel::accentSwatches() const
{
    QStringList hexes;
    for (const QRgb rgb : accentSwatchColors())
        hexes << hexOf(rgb);
    return hexes;
}

// Also empty when the base colour is none of the swatches, so the page then marks none.
QString SettingsDesignModel::selectedAccent() const
{
    if (!_state)
        return {};
    for (const QRgb rgb : accentSwatchColors()) {
        if (accentSwatchSelected(_state->isGrayscale(), _state->primaryBaseColor(), rgb))
            return hexOf(rgb);
    }
    return {};
}

QColor SettingsDesignModel::headerDotColor() const
{
    if (!_state)
        return {};
    // The greyscale preset swaps the accent for a fixed light grey on dark or a dark slate on
    // light.
    if (_state->isGrayscale())
        return _state->isDarkMode() ? QColor(0xD4, 0xD4, 0xD8) : QColor(0x33, 0x41, 0x55);
    return _state->primaryColor();
}

QColor SettingsDesignModel::grayscaleBadgeColor() const
{
    // Light grey still carries the white icon.
    return dark() ? QColor(Qt::black) : QColor(0xA1, 0xA1, 0xAA);
}

QColor SettingsDesignModel::cardPrimary() const
{
    if (grayscale())
        return dark() ? neutralOnDark : neutralOnLight;
    return primaryAccent();
}

QColor SettingsDesignModel::primaryAccent() const
{
    return _state ? _state->primaryAccentColor() : QColor();
}

QColor SettingsDesignModel::selectedFill() const
{
    return _state ? _state->selectedFillColor() : QColor();
}

QColor SettingsDesignModel::accentFill() const
{
    return _state ? _state->accentFillColor() : QColor();
}

QColor SettingsDesignModel::neutralFill() const
{
    return _state ? _state->hoverFillColor() : QColor();
}

QColor SettingsDesignModel::tileFill() const
{
    return dark() ? QColor(0x14, 0x1A, 0x1B) : QColor(0xF7, 0xF7, 0xF4);
}

bool SettingsDesignModel::vividColors() const
{
    return _state && _state->vividColors();
}

bool SettingsDesignModel::tileTint() const
{
    return _state && _state->tileProjectTint();
}

QString SettingsDesignModel::fontFamily() const
{
    // A family the app does not carry reads as the default one, as a stored one does on load.
    return FontManager::resolve(_state ? _state->fontFamily() : QString());
}

QVariantList SettingsDesignModel::fontTiles() const
{
    // The resolved family is compared, not the raw stored one, so the mark follows the family in
    // use.
    const QString current = fontFamily();
    const bool isGerman = german();
    QVariantList tiles;
    for (const FontChoice &font : fontChoices()) {
        tiles << QVariantMap {{u"family"_s, font.family},
            {u"category"_s, AppTranslations::t(font.categoryKey, isGerman)}, {u"sample"_s, font.sample},
            {u"selected"_s, font.family == current}};
    }
    return tiles;
}

// An id outside the list, or a missing state, leaves every tile unselected.
QVariantList SettingsDesignModel::backgroundTiles() const
{
    const QString current = _state ? _state->appearance().bgStyle : QString();
    const bool isGerman = german();
    QVariantList tiles;
    for (const BackgroundChoice &style : backgroundChoices()) {
        tiles << QVariantMap {{u"id"_s, style.id}, {u"title"_s, AppTranslations::t(style.titleKey, isGerman)},
            {u"description"_s, AppTranslations::t(style.descriptionKey, isGerman)},
            {u"selected"_s, style.id == current}};
    }
    return tiles;
}

QString SettingsDesignModel::scaleText() const
{
    return scalePercentText(_state ? _state->uiScale() : 1.0);
}

// The position is clamped to the slider's range, while scaleText() shows the scale as it is; the
// two can differ for a scale outside the range.
double SettingsDesignModel::sliderValue() const
{
    return scaleSliderPosition(_state ? _state->uiScale() : 1.0);
}

double SettingsDesignModel::sliderFrom() const
{
    return scaleSliderMin;
}

double SettingsDesignModel::sliderTo() const
{
    return scaleSliderMax;
}

// Has to stay the same step as in snappedSliderScale(), or the handle would rest between the stops
// that get applied.
double SettingsDesignModel::sliderStep() const
{
    return (scaleSliderMax - scaleSliderMin) / scaleSliderSteps;
}

double SettingsDesignModel::sliderTrackAlpha() const
{
    return dark() ? 0.2 : 0.15;
}

// No chip is selected when the scale lies too far from every preset, as it can after a slider
// move.
QVariantList SettingsDesignModel::scaleChips() const
{
    const double current = _state ? _state->uiScale() : 1.0;
    const bool isGerman = german();
    QVariantList chips;
    for (const ScalePreset &preset : scalePresets()) {
        chips << QVariantMap {{u"label"_s, AppTranslations::t(preset.labelKey, isGerman)},
            {u"value"_s, preset.value}, {u"selected"_s, scalePresetSelected(current, preset.value)}};
    }
    return chips;
}

QString SettingsDesignModel::resetTitle() const
{
    return german() ? u"Standard-Design wiederherstellen"_s : u"Reset to default design"_s;
}

void SettingsDesignModel::setDark(bool dark)
{
    if (_state)
        _state->setDarkMode(dark);
}

void SettingsDesignModel::pickAccent(const QString &hex)
{
    // Text that is no colour gives an invalid QColor and is ignored. A "#RRGGBB" string parses
    // with full alpha, which the exact comparison behind selectedAccent() needs.
    const QColor color = QColor::fromString(hex);
    if (_state && color.isValid())
        _state->setPrimaryColor(color);
}

void SettingsDesignModel::pickGrayscale()
{
    if (_state)
        _state->setThemePreset();
}

void SettingsDesignModel::setVivid(bool on)
{
    if (_state)
        _state->setVividColors(on);
}

void SettingsDesignModel::setTileTint(bool on)
{
    if (_state)
        _state->setTileProjectTint(on);
}

void SettingsDesignModel::pickFont(const QString &family)
{
    // The task is not awaited and its end needs no action here, hence the empty callback.
    if (_state)
        QCoro::connect(_state->setFontFamily(family), this, [] {});
}

void SettingsDesignModel::pickBackground(const QString &id)
{
    if (_state)
        _state->setBgStyle(id);
}

void SettingsDesignModel::moveScale(double value)
{
    // Every stop is applied and saved at once; the state's save sends the newest preferences
    // after the one in flight, so the cloud ends at the last stop shown.
    const double scale = snappedSliderScale(value);
    // The slider reports many values within one stop, and this keeps them from storing the same
    // scale again. Exact comparison of doubles works because a given stop is computed the same way
    // each time.
    if (_state && scale != _state->uiScale())
        _state->setUiScale(scale);
}

// The index is a position in scaleChips(), which keeps the order of scalePresets(). An index
// outside the list is ignored.
void SettingsDesignModel::pickScaleChip(int index)
{
    if (_state && index >= 0 && index < scalePresets().size())
        _state->setUiScale(scalePresets().at(index).value);
}

void SettingsDesignModel::reset()
{
    if (!_state || _resetting)
        return;
    // Set and announced before the task starts, so the page shows the running reset and a second
    // tap returns early. Only _reset() clears it.
    _resetting = true;
    emit changed();
    QCoro::connect(_reset(), this, [] {});
}

QCoro::Task<void> SettingsDesignModel::_reset()
{
    // The page may close during the await and destroy this object. Both pointers live in the
    // coroutine frame and turn null when their objects die, so they can still be checked
    // afterwards.
    const QPointer<SettingsDesignModel> self(this);
    const QPointer<AppState> state = _state;
    bool done = true;
    try {
        co_await state->resetAppearanceToDefaults();
    } catch (...) {
        // The state reports its own failure; the page only takes its button back.
        done = false;
    }
    // Has to come before any member is touched. With the model gone there is no flag to clear, and
    // the notice is dropped too.
    if (!self)
        co_return;
    _resetting = false;
    emit changed();
    // The button is free again by now, after a failure too, but the notice is for success only.
    // The state is checked again because it may also have gone during the await. From here on only
    // locals are used.
    if (!done || !state)
        co_return;
    // The language is read after the await, so a switch made during the reset is respected.
    const QString notice = state->isGerman() ? u"Design auf Standard zurückgesetzt"_s : u"Appearance reset to default"_s;
    AppMessenger::instance().showSnackBar(notice, state->textPrimaryColor(), QString(), resetNoticeMs);
}

} // namespace kirt
