#include "registrations.h"

#include "calendar_mail_rpcs.h"
#include "node_effects.h"
#include "node_rpcs.h"
#include "workspace_rpcs.h"

namespace kirt::backend {

void registerAll(BackendContext &ctx)
{
    registerWorkspaceRpcs(ctx);
    registerNodeEffects(ctx);
    registerNodeRpcs(ctx);
    registerCalendarMailRpcs(ctx);
}

} // namespace kirt::backend
