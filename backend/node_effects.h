#pragma once

namespace kirt::backend {

class BackendContext;

// What the server does beside a REST write of nodes: deleting a node deletes its subtree,
// the comments of every deleted node and the edges that touch one.
void registerNodeEffects(BackendContext &ctx);

} // namespace kirt::backend
