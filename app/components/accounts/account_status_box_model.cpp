/*
 * Answers each look property by asking accountStatusLook again for the current kind, so no colour
 * is stored that could go stale. Changes of the theme and of the app state are passed on as
 * changed, which makes bindings read anew.
 */
#include "account_status_box_model.h"

#include "account_form_rules.h"

#include "globals/app_state.h"
#include "globals/theme_tokens.h"

namespace kirt {

AccountStatusBoxModel::AccountStatusBoxModel(QObject *parent)
    : QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &AccountStatusBoxModel::changed);
    if (AppState *state = AppState::of())
        connect(state, &AppState::changed, this, &AccountStatusBoxModel::changed);
}

void AccountStatusBoxModel::setKind(const QString &kind)
{
    // Setting the same kind again must not wake the bindings.
    if (kind == _kind)
        return;
    _kind = kind;
    emit changed();
}

QColor AccountStatusBoxModel::color() const
{
    return accountStatusLook(_kind).color;
}

QString AccountStatusBoxModel::glyph() const
{
    return accountStatusLook(_kind).glyph;
}

bool AccountStatusBoxModel::progress() const
{
    return accountStatusLook(_kind).progress;
}

} // namespace kirt
