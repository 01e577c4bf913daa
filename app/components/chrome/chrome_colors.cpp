/*
 * Gives QML one shared object that picks the foreground colour for a fill from the theme's page
 * colour.
 */
#include "chrome_colors.h"

#include "top_bar_rules.h"

#include "globals/theme_tokens.h"

#include <QJSEngine>

namespace kirt {

ChromeColors::ChromeColors(QObject *parent)
    : QObject(parent)
{
}

ChromeColors *ChromeColors::create(QQmlEngine *, QJSEngine *)
{
    static ChromeColors *colors = new ChromeColors;
    // Under engine ownership the object could be deleted while the static pointer still refers to
    // it.
    QJSEngine::setObjectOwnership(colors, QJSEngine::CppOwnership);
    return colors;
}

QColor ChromeColors::foregroundOn(const QColor &fill)
{
    return foregroundOnFill(fill, ThemeTokens::instance()->page());
}

} // namespace kirt
