#include "registrations.h"

#include "account_rpcs.h"
#include "node_effects.h"
#include "node_rpcs.h"
#include "operator_rpcs.h"
#include "workspace_rpcs.h"

namespace kirt::backend {

void registerAll(BackendContext &ctx)
{
    registerWorkspaceRpcs(ctx);
    registerNodeEffects(ctx);
    registerNodeRpcs(ctx);
    registerAccountRpcs(ctx);
    registerOperatorRpcs(ctx);
}

} // namespace kirt::backend
