/*
 * Passes the state's banner flag and the user's answer straight through without caching, so
 * shown() is read afresh after each forwarded change; without a state the banner stays hidden and
 * answers are dropped.
 */
#include "update_mails_banner_model.h"

#include "globals/app_state.h"

namespace kirt {

UpdateMailsBannerModel::UpdateMailsBannerModel(QObject *parent) : UpdateMailsBannerModel(AppState::of(), parent) { }

UpdateMailsBannerModel::UpdateMailsBannerModel(AppState *state, QObject *parent) : QObject(parent), _state(state)
{
    if (_state)
        connect(_state, &AppState::changed, this, &UpdateMailsBannerModel::changed);
}

bool UpdateMailsBannerModel::shown() const
{
    return _state && _state->showUpdateMailsBanner();
}

void UpdateMailsBannerModel::answer(bool wantsMails)
{
    if (_state)
        _state->setUpdateMails(wantsMails);
}

} // namespace kirt
