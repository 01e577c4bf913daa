/*
 * Tells whether the current session is an anonymous one and keeps that answer up to date for QML.
 */
#include "guest_session_model.h"

#include "globals/app_state.h"
#include "integrations/backend_client.h"

namespace kirt {

bool isGuestOf(const AppState *state)
{
    const BackendClient *client = state ? state->client() : nullptr;
    return client && client->isAnonymousSession();
}

GuestSessionModel::GuestSessionModel(QObject *parent)
    : GuestSessionModel(AppState::of(), parent)
{
}

GuestSessionModel::GuestSessionModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (_state) {
        connect(_state, &AppState::changed, this, &GuestSessionModel::refresh);
        // The client is watched as well as the state, so a change of session reported by either is
        // followed.
        if (BackendClient *client = _state->client())
            connect(client, &BackendClient::authStateChanged, this, &GuestSessionModel::refresh);
    }
    refresh();
}

void GuestSessionModel::refresh()
{
    const bool guest = isGuestOf(_state);
    // Both signals may report the same change; only a real flip is passed on.
    if (guest == _guest)
        return;
    _guest = guest;
    emit changed();
}

} // namespace kirt
