/*
 * Works out whether a bar shows from the hiding flag and the app state's selected node, and
 * reports a change of either through one signal.
 */
#include "components/home/phone_task_chrome_visibility.h"

#include "globals/app_state.h"

namespace kirt {

PhoneTaskChromeVisibilityModel::PhoneTaskChromeVisibilityModel(QObject *parent)
    : PhoneTaskChromeVisibilityModel(nullptr, parent)
{
}

PhoneTaskChromeVisibilityModel::PhoneTaskChromeVisibilityModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state ? state : AppState::of())
{
    connect(_state, &AppState::selectedNodeChanged, this, &PhoneTaskChromeVisibilityModel::changed);
}

void PhoneTaskChromeVisibilityModel::setHiding(bool hiding)
{
    if (hiding == _hiding)
        return;
    _hiding = hiding;
    emit changed();
}

bool PhoneTaskChromeVisibilityModel::childVisible() const
{
    // A state that is gone counts as no selection, so the bar shows.
    return !(_hiding && _state && _state->_selectedNode());
}

} // namespace kirt
