/*
 * Mirrors the language, text scale, font and theme of AppState for the root view and turns the
 * router's screen name into a page address. The constructor connects the signals and runs follow
 * once, so the first values are there before a signal arrives. Later state changes run follow
 * again, which compares with the stored copies and emits changed at most once per run. A router
 * move goes straight to changed, because screenSource is computed on each read.
 */
#include "globals/app_root.h"

#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QFile>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QString moduleRoot = u"/qt/qml/Kirt/"_s;

} // namespace

QString appLocaleName(const QString &language)
{
    return language == u"de"_s ? u"de_DE"_s : u"en_GB"_s;
}

AppRoot::AppRoot(QObject *parent)
    : AppRoot(AppState::of(), AppRouter::instance(), ThemeTokens::instance(), parent)
{
}

AppRoot::AppRoot(AppState *state, AppRouter *router, ThemeTokens *tokens, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _router(router)
    , _tokens(tokens)
{
    if (_state)
        connect(_state, &AppState::changed, this, &AppRoot::follow);
    if (_router)
        connect(_router, &AppRouter::locationChanged, this, &AppRoot::changed);
    follow();
}

int AppRoot::scaledPixels(int pixels) const
{
    // Rounds to the nearest pixel: 15 at scale 1.25 is 18.75 and gives 19, where a plain cast
    // would give 18.
    return int(std::lround(pixels * _textScale));
}

QUrl AppRoot::screenSource() const
{
    return screenSourceFor(_router ? _router->screen() : QString());
}

QUrl AppRoot::screenSourceFor(const QString &screen)
{
    const QString page = moduleRoot + u"pages/"_s + screen + u".qml"_s;
    // QFile needs the resource path with a leading colon, while the returned address needs the qrc
    // scheme.
    if (!screen.isEmpty() && QFile::exists(u":"_s + page))
        return QUrl(u"qrc:"_s + page);
    return QUrl(u"qrc:"_s + moduleRoot + u"components/shell/EmptyScreen.qml"_s);
}

void AppRoot::follow()
{
    if (!_state)
        return;
    bool differs = false;
    const QString locale = appLocaleName(_state->language());
    if (locale != _localeName) {
        _localeName = locale;
        // Views that format dates and numbers without a locale of their own read the default.
        QLocale::setDefault(QLocale(locale));
        differs = true;
    }
    // Views read their texts through the lookup; it speaks the user's language.
    TextLookup::instance()->setGerman(_state->isGerman());
    // A scale of zero or below counts as 1.0, so sizes cannot collapse to nothing.
    const double scale = _state->uiScale() > 0 ? _state->uiScale() : 1.0;
    if (scale != _textScale) {
        _textScale = scale;
        differs = true;
    }
    if (_tokens)
        _tokens->setTextScale(_textScale);
    if (_state->fontFamily() != _fontFamily) {
        _fontFamily = _state->fontFamily();
        differs = true;
    }
    // The flag forces the first pass even when the theme equals the initial value of _theme.
    if (_state->theme() != _theme || !_themeApplied) {
        _theme = _state->theme();
        if (_tokens) {
            // The first theme is there at once; every later one fades in, every colour together.
            _tokens->apply(_theme, _state->primaryColor(), _state->primaryAccentColor(), _state->isGrayscale(),
                           _themeApplied ? themeTransitionMs : 0);
            _tokens->setStatusColors(_state->successColor(), _state->warningColor());
        }
        _themeApplied = true;
        differs = true;
    }
    if (differs)
        emit changed();
}

} // namespace kirt
