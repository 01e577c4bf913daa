/*
 * Passes one shared BackendContext to the register function of each server area in turn, in a
 * fixed sequence and on the calling thread; an area whose call is missing from registerAll is not
 * set up here, and an exception from one call keeps the later ones from running.
 */
#include "registrations.h"

#include "account_rpcs.h"
#include "admin_dashboard.h"
#include "admin_rpcs.h"
#include "caldav_proxy.h"
#include "calendar_connections.h"
#include "calendar_mail_rpcs.h"
#include "email_proxy.h"
#include "inbound_link.h"
#include "node_effects.h"
#include "node_rpcs.h"
#include "oauth_callbacks.h"
#include "oauth_consent.h"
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
    registerCalendarMailRpcs(ctx);
    registerCaldavProxy(ctx);
    registerEmailProxy(ctx);
    registerInboundLink(ctx);
    registerOAuthConsent(ctx);
    registerAdminRpcs(ctx);
    registerAdminDashboard(ctx);
    registerOAuthCallbacks(ctx);
    registerCalendarConnections(ctx);
}

} // namespace kirt::backend
