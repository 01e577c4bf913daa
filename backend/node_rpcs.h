#pragma once

namespace kirt::backend {

class BackendContext;

// "complete_node", "reopen_node", "move_node_to_workspace", "log_task_session" and
// "set_node_started": the node changes that must happen in one transaction on the server.
void registerNodeRpcs(BackendContext &ctx);

} // namespace kirt::backend
