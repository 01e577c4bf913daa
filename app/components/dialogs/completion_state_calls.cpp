/*
 * Completes, reopens or deletes a node through the node store, then reloads the state's nodes.
 * Each coroutine awaits the store call first; a failure there is reported to the state and ends
 * the coroutine before the reload.
 */
#include "completion_state_calls.h"

#include "globals/app_state.h"
#include "integrations/system_time_zone.h"
#include "integrations/write_tracking_node_store.h"

#include <QCoroTask>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kirt {

QCoro::Task<std::optional<QJsonObject>> completeWithSubtasks(AppState &state, Node node)
{
    // The state can be destroyed while the store call is suspended, so a weak pointer is taken
    // before the first co_await and tested before each later use of `state`.
    const QPointer<AppState> self(&state);
    std::optional<QJsonObject> reply;
    try {
        reply = co_await state.nodeStore().completeNode(node.id, true, localIanaTimeZone().value_or(u"UTC"_s));
    } catch (...) {
        if (self)
            state._reportError(u"completing node"_s, std::current_exception(), u"app_state_could_create_next_occurrence"_s);
        co_return std::nullopt;
    }
    if (self)
        co_await state._reloadNodesQuietly(u"reloading nodes after completing"_s);
    // Reached after a successful store call even when the state has gone; only the reload is
    // skipped then.
    co_return reply;
}

QCoro::Task<void> reopenDoneNode(AppState &state, Node node)
{
    const QPointer<AppState> self(&state);
    try {
        co_await state.nodeStore().reopenNode(node.id);
    } catch (...) {
        if (self)
            state._reportError(u"reopening node"_s, std::current_exception(), u"app_state_error_update_item"_s);
        co_return;
    }
    if (self)
        co_await state._reloadNodesQuietly(u"reloading nodes after reopening"_s);
}

QCoro::Task<void> deleteWithSubtree(AppState &state, QString nodeId)
{
    const QPointer<AppState> self(&state);
    try {
        co_await state.nodeStore().deleteNode(nodeId);
    } catch (...) {
        if (self)
            state._reportError(u"deleting node"_s, std::current_exception(), u"app_state_error_delete_item"_s);
        co_return;
    }
    if (self)
        co_await state._reloadNodesQuietly(u"reloading nodes after deleting"_s);
}

} // namespace kirt
