#pragma once

#include <QColor>
#include <QString>

namespace kirt {

// The colours and font every screen shares, built from the user's appearance settings: the
// page behind everything, the surface of cards and dialogs, the outline of borders and
// dividers, and the three text roles. Four background styles, light and dark, and a
// greyscale preset that ignores the chosen colour.
struct AppTheme {
    bool isDark = false;
    QColor primary;
    QColor onPrimary;
    QColor page;
    QColor surface;
    QColor outline;
    QColor text;
    QColor secondaryText;
    QColor mutedText;
    QString fontFamily;

    // The names the screens read them by.
    QColor onSurface() const { return text; }
    QColor bodySmallColor() const { return mutedText; }
    QColor cardColor() const { return surface; }
    QColor dividerColor() const { return outline; }
    QColor scaffoldBackgroundColor() const { return page; }

    bool operator==(const AppTheme &) const = default;
};

// bgStyle is "default", "true_black", "tinted" or "slate"; any other text reads as "default".
AppTheme buildAppTheme(const QString &bgStyle, bool isDark, const QColor &seed, bool isGrayscale = false,
    const QString &fontFamily = QStringLiteral("Onest"));

// The theme shown until the appearance has been read: "default", light, #0E6470.
const AppTheme &lightTheme();

} // namespace kirt
