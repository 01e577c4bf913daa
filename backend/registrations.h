#pragma once

namespace kirt::backend {

class BackendContext;

// Registers every RPC function, edge function and table hook of the server. Each area adds
// its own registration call here.
void registerAll(BackendContext &ctx);

} // namespace kirt::backend
