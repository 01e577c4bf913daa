/*
 * Reads and writes the availability flag of one calendar, with the kind deciding where in the
 * state it is kept. checked() and exists() make the same lookup but treat a missing calendar
 * differently, and toggle() relies on exists() before it writes. The new value comes back to QML
 * through the state's changed signal.
 */
#include "calendar_availability_toggle_model.h"

#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "models/calendar_account.h"
#include "models/google_connection.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// Among every CalDAV account of the user, not only those the active workspace shows: a hidden
// calendar still has its own flag.
std::optional<CalendarAccount> caldavAccount(AppState &state, const QString &id)
{
    for (const CalendarAccount &account : std::as_const(state.calendarState().accounts)) {
        if (account.id == id)
            return account;
    }
    return std::nullopt;
}

} // namespace

CalendarAvailabilityToggleModel::CalendarAvailabilityToggleModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    // The state's signal is passed straight on, so bindings read checked() again after any change
    // in the state, including one to another calendar.
    if (_state)
        connect(_state, &AppState::changed, this, &CalendarAvailabilityToggleModel::changed);
}

void CalendarAvailabilityToggleModel::setKind(const QString &kind)
{
    if (kind == _kind)
        return;
    _kind = kind;
    emit changed();
}

void CalendarAvailabilityToggleModel::setAccountId(const QString &id)
{
    if (id == _accountId)
        return;
    _accountId = id;
    emit changed();
}

bool CalendarAvailabilityToggleModel::checked() const
{
    if (!_state)
        return true;
    if (_kind == u"m365"_s) {
        const std::optional<M365Connection> &connection = _state->calendarState().m365Connection;
        // A missing connection reads as true, so the flag's own value counts only when there is
        // one.
        return !connection || connection->useForAvailability;
    }
    if (_kind == u"google"_s) {
        const std::optional<GoogleConnection> connection = _state->googleConnectionById(_accountId);
        return !connection || connection->useForAvailability;
    }
    const std::optional<CalendarAccount> account = caldavAccount(*_state, _accountId);
    return !account || account->useForAvailability;
}

bool CalendarAvailabilityToggleModel::exists() const
{
    if (!_state)
        return false;
    if (_kind == u"m365"_s)
        return _state->calendarState().m365Connection.has_value();
    if (_kind == u"google"_s)
        return _state->googleConnectionById(_accountId).has_value();
    // Any kind other than the two above is looked up as a CalDAV account, just as in checked() and
    // toggle().
    return caldavAccount(*_state, _accountId).has_value();
}

void CalendarAvailabilityToggleModel::toggle(bool value)
{
    if (!exists())
        return;
    // The state is the context of the callbacks below, so they do not depend on this model still
    // being there when a write ends.
    AppState *state = _state;
    if (_kind == u"m365"_s)
        QCoro::connect(state->setM365Availability(value), state, [] {});
    else if (_kind == u"google"_s)
        QCoro::connect(state->setGoogleAvailability(_accountId, value), state, [] {});
    else
        QCoro::connect(state->setCalendarAvailability(_accountId, value), state, [] {});
}

void CalendarAvailabilityToggleModel::flip()
{
    // For a missing calendar checked() gives true, so this asks for false, and toggle() then drops
    // it because exists() fails.
    toggle(!checked());
}

} // namespace kirt
