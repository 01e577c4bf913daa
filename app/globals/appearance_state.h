#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

namespace kirt {

struct AppTheme;

// The appearance the user chose and every accent colour derived from it. The primary, accent
// and kind colours are read on every repaint, so they are computed once per change of the
// dark flag, base colour, preset or vivid flag; everything else is computed on each read.
class AppearanceState {
public:
    static const QColor petrolBase;    // #0E6470, the default preset
    static const QColor grayscaleBase; // #71717A

    bool isDarkMode() const { return _isDarkMode; }
    void setIsDarkMode(bool value);
    const QColor &primaryBaseColor() const { return _primaryBaseColor; }
    void setPrimaryBaseColor(const QColor &value);
    // "petrol", "custom" or "grayscale".
    const QString &themePreset() const { return _themePreset; }
    void setThemePreset(const QString &value);
    bool vividColors() const { return _vividColors; }
    void setVividColors(bool value);

    // Written directly: nothing derived from them is cached.
    QString bgStyle = QStringLiteral("default"); // "default", "true_black", "tinted", "slate"
    double uiScale = 1.0;                         // 0.8 to 1.4
    QString fontFamily = QStringLiteral("Onest");
    int glowStopsCount = 0;                       // 0 to 3
    std::optional<QColor> glowColor1;
    std::optional<QColor> glowColor2;
    std::optional<QColor> glowColor3;

    // Switches to the grayscale preset with its grey base colour.
    void applyPreset();
    bool isGrayscale() const;

    QColor primaryColor() const;
    QColor primaryAccentColor() const;
    QColor dangerColor() const;
    QColor warningColor() const;
    QColor successColor() const;
    QColor effectiveGlowColor1() const;
    QColor effectiveGlowColor2() const;
    QColor effectiveGlowColor3() const;
    // The colour of a node kind ("task", "note", "goal", ...).
    QColor facetColor(const QString &kind) const;

    // The app's theme for these settings, over the derived primary colour.
    AppTheme buildTheme() const;

    // The colour's hue and alpha with more saturation, lifted towards target lightness or
    // darkened until it keeps a contrast of 4.5 against white where it can.
    static QColor vividTone(const QColor &color, double target);

private:
    void _dropCache();
    QColor _baseForDerivation() const;
    QColor _computePrimaryColor() const;
    QColor _computeAccentColor() const;
    QColor _computeFacetColor(const QString &kind) const;

    bool _isDarkMode = false;
    QColor _primaryBaseColor = petrolBase;
    QString _themePreset = QStringLiteral("petrol");
    bool _vividColors = false;

    mutable std::optional<QColor> _cachedPrimaryColor;
    mutable std::optional<QColor> _cachedPrimaryAccentColor;
    mutable QHash<QString, QColor> _facetColorCache;
};

} // namespace kirt
