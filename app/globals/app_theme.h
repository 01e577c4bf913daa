#pragma once

#include <QColor>
#include <QString>

namespace kirt {

// One named text style of the theme; a size, spacing or height of 0 leaves the toolkit default.
struct TextStyle {
    double size = 0;
    int weight = 400;
    double letterSpacing = 0;
    double lineHeight = 0;
    QColor color;

    bool operator==(const TextStyle &) const = default;
};

// The one theme every screen reads: surfaces, text roles, the colour scheme and text styles,
// derived from the appearance settings.
struct AppTheme {
    bool dark = false;
    QString fontFamily;

    // Text roles, fixed by brightness.
    QColor text;
    QColor secondaryText;
    QColor mutedText;

    // Surfaces: page (screen background and canvas), surface (cards, menus, dialogs) and
    // outline (dividers and borders).
    QColor page;
    QColor surface;
    QColor outline;

    // Colour scheme.
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor background;
    QColor onBackground;

    // Interaction fills over any surface.
    QColor hover;
    QColor highlight;

    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    int buttonRadius = 8;
    int cardRadius = 12;
    int tooltipDelayMs = 800;

    bool operator==(const AppTheme &) const = default;
};

// A background style outside "default", "true_black", "tinted" and "slate" reads as "default".
AppTheme buildAppTheme(const QString &backgroundStyle, bool dark, const QColor &seed,
                       const QString &fontFamily = QStringLiteral("Onest"), bool isGrayscale = false);

// The theme shown before the appearance is loaded.
const AppTheme &lightTheme();

// `color` at `opacity`, blended over the opaque colour `base`.
QColor blendOver(const QColor &color, double opacity, const QColor &base);

} // namespace kirt
