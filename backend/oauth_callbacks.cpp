/*
 * Binds three callback names to one shared handler, which ignores its call and returns the same
 * JSON.
 */
#include "oauth_callbacks.h"

#include "backend_context.h"
#include "http_message.h"
#include "registries.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// The failure is in the body while the HTTP status stays 200, so a caller has to read "status".
HttpResponse notConfigured(FunctionCall &)
{
    return HttpResponse::json(200, QJsonObject {{u"status"_s, u"error"_s}, {u"reason"_s, u"not_configured"_s}});
}

} // namespace

void registerOAuthCallbacks(BackendContext &ctx)
{
    // The sign-in exchange runs before anyone is signed in.
    ctx.functions().add(u"google-login-callback"_s, EdgeFunction {notConfigured, true});
    ctx.functions().add(u"google-oauth-callback"_s, EdgeFunction {notConfigured});
    ctx.functions().add(u"m365-oauth-callback"_s, EdgeFunction {notConfigured});
}

} // namespace kirt::backend
