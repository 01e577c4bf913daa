#pragma once

#include <QString>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// Marks a task or goal as started or not: the node changes at once and the backend records it;
// a failed call puts the node back and reports "app_state_error_update_item". Nothing happens
// for other kinds or when the node is already in the requested state.
QCoro::Task<void> setNodeStarted(AppState &state, QString nodeId, bool started);

} // namespace kirt
