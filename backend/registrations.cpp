#include "registrations.h"

#include "node_effects.h"
#include "workspace_rpcs.h"

namespace kirt::backend {

void registerAll(BackendContext &ctx)
{
    registerWorkspaceRpcs(ctx);
    registerNodeEffects(ctx);
}

} // namespace kirt::backend
