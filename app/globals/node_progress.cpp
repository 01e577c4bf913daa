#include "node_progress.h"

#include "globals/app_state.h"
#include "integrations/backend_client.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kirt {

QCoro::Task<void> setNodeStarted(AppState &state, QString nodeId, bool started)
{
    const Node *node = state.findNodeById(nodeId);
    if (!node || !node->isTaskOrGoal() || node->isInProgress() == started)
        co_return;

    const QPointer<AppState> self(&state);
    const QList<Node> before = state.nodes();
    const QDateTime now = Clock::current().now();
    NodeChanges changes;
    if (started)
        changes.startedAt = now;
    else
        changes.unsetStartedAt = true;
    changes.touchedAt = now;
    changes.updatedAt = now;
    QList<Node> next = before;
    for (Node &entry : next) {
        if (entry.id == nodeId)
            entry = entry.copyWith(changes);
    }
    state._nodes(std::move(next));
    state._notify();

    const QJsonObject params {{u"p_id"_s, nodeId}, {u"p_started"_s, started}};
    std::exception_ptr failure;
    try {
        co_await state.client()->rpc(u"set_node_started"_s, params);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    state._reportError(u"setting node started"_s, failure, u"app_state_error_update_item"_s);
    state._nodes(before);
    state._notify();
}

} // namespace kirt
