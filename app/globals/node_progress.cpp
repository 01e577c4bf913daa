/*
 * Looks up a node by its id and hands the change to AppState; an unknown id does nothing.
 */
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
    if (!node)
        co_return;
    // A copy, because the list behind the pointer may change during the await.
    const Node subject = *node;
    co_await state.setNodeStarted(subject, started);
}

} // namespace kirt
