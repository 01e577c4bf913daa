#include "registrations.h"

#include "workspace_rpcs.h"

namespace kirt::backend {

void registerAll(BackendContext &ctx)
{
    registerWorkspaceRpcs(ctx);
}

} // namespace kirt::backend
