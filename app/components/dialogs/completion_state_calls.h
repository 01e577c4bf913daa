#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
struct Node;

// The state's completion, reopening and deletion as the completion flows call them; the one
// place that connects the flows to the state's own operations.
// The completion's reply ("parent_now_complete", "parent_id"), none when it failed (the state
// has then restored the list and shown the error).
QCoro::Task<std::optional<QJsonObject>> completeWithSubtasks(AppState &state, Node node);
QCoro::Task<void> reopenDoneNode(AppState &state, Node node);
QCoro::Task<void> deleteWithSubtree(AppState &state, QString nodeId);

} // namespace kirt
