/*
 * Mirrors the state's demo flag into a cached value and hands the user's decision to the state,
 * whose next change updates the cache.
 */
#include "demo_banner_model.h"

#include "globals/app_state.h"

#include <QCoroTask>

namespace kirt {

DemoBannerModel::DemoBannerModel(QObject *parent)
    : DemoBannerModel(AppState::of(), parent)
{
}

DemoBannerModel::DemoBannerModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (_state)
        connect(_state, &AppState::changed, this, &DemoBannerModel::refresh);
    // Picks up the flag already in force, as the connection reports only later changes.
    refresh();
}

void DemoBannerModel::refresh()
{
    const bool active = _state && _state->demoBoardActive();
    // The state's signal may concern something else, so only a flip is passed on.
    if (active == _active)
        return;
    _active = active;
    emit changed();
}

void DemoBannerModel::keep()
{
    if (_state)
        QCoro::connect(_state->keepDemoBoard(), _state.data(), [] {});
}

void DemoBannerModel::clear()
{
    if (_state)
        QCoro::connect(_state->clearDemoBoard(), _state.data(), [] {});
}

} // namespace kirt
