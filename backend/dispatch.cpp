/*
 * Turns a request into a reply: the path prefix picks a family, the size limits are applied, and
 * the family's handler runs. Handlers refuse by throwing HttpError, and dispatchRequest() converts
 * that, database errors and other standard exceptions into responses. Table, RPC and function
 * calls share one order of checks, with the caller authenticated first and then counted against
 * the rate limit before the work starts. RPCs run inside a transaction opened here.
 */
#include "dispatch.h"

#include "auth_service.h"
#include "backend_context.h"
#include "registries.h"
#include "request_auth.h"
#include "rest_handler.h"
#include "rest_query.h"
#include "storage_service.h"
#include "test_hooks.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr qint64 maxJsonBodyBytes = 2 * 1024 * 1024;
constexpr qint64 maxUploadBytes = 10 * 1024 * 1024;
// A form upload wraps the file in a few part headers; the file itself is checked on its own.
constexpr qint64 formOverheadBytes = 64 * 1024;

struct Route {
    Family family;
    QString rest; // the path after the family's prefix
};

// The first match wins, so the RPC prefix must stand before the REST prefix it extends:
// "/rest/v1/rpc/foo" gives Rpc with "foo", where the reverse order would give Rest with "rpc/foo".
// A path without the slash after the version matches none.
std::optional<Route> routeOf(const QString &path)
{
    static const std::pair<QString, Family> prefixes[] = {
        {u"/rest/v1/rpc/"_s, Family::Rpc},
        {u"/rest/v1/"_s, Family::Rest},
        {u"/auth/v1/"_s, Family::Auth},
        {u"/storage/v1/"_s, Family::Storage},
        {u"/functions/v1/"_s, Family::Functions},
        {u"/_test/"_s, Family::Test},
    };
    for (const auto &[prefix, family] : prefixes) {
        if (path.startsWith(prefix))
            return Route {family, path.mid(prefix.size())};
    }
    return std::nullopt;
}

// Each family words its errors in its own form, so a refusal for size has to follow it. Tables,
// RPCs and test hooks share the default.
HttpError tooLarge(Family family)
{
    switch (family) {
    case Family::Storage:
        return storageError(413, u"Payload too large"_s, u"The object exceeded the maximum allowed size"_s);
    case Family::Auth:
        return authError(413, u"request_too_large"_s, u"Request body too large"_s);
    case Family::Functions:
        return jsonError(413, QJsonObject {{u"message"_s, u"payload_too_large"_s}});
    default:
        return restError(413, u"PGRST413"_s, u"Payload Too Large"_s);
    }
}

// For storage this is 10 MiB plus 64 KiB, or 10551296 bytes. For functions it is only the outer
// bound: runFunction() also applies the function's own maxBodyBytes, so the smaller one decides.
qint64 bodyLimit(const Route &route)
{
    if (route.family == Family::Storage)
        return maxUploadBytes + formOverheadBytes;
    if (route.family == Family::Functions && route.rest == u"admin-dashboard")
        return 5 * 1024 * 1024;
    return maxJsonBodyBytes;
}

// A runaway client loop meets 429 long before it can swamp the server.
void checkRestRate(BackendContext &ctx, const Caller &caller, Family family)
{
    // A configured value of zero or less turns the limit off.
    const qint64 perSecond = ctx.config().integer(u"rate.rest_per_second"_s, 50);
    if (perSecond <= 0)
        return;
    // Signed-in callers are counted per session, others per remote address. The family isn't part
    // of the key, so table, RPC and function calls draw on the same allowance.
    const QString key = u"rest:"_s + (caller.isUser ? caller.sessionId : caller.remote.toString());
    if (ctx.limiter().allow(key, int(perSecond), 1, ctx.clock().nowMicros()))
        return;
    // The window is one second: the answer says so, and a client that waits that long is let in.
    HttpResponse refused = family == Family::Rpc || family == Family::Rest
        ? restError(429, u"PGRST429"_s, u"Too many requests"_s, QJsonValue::Null, u"Retry after 1 second"_s).response()
        : jsonError(429, QJsonObject {{u"message"_s, u"rate_limited"_s}}).response();
    refused.setHeader("Retry-After", "1");
    // The security kind makes dispatchRequest() record the refusal as a security event.
    throw HttpError(std::move(refused), SecurityKind::RateLimited);
}

HttpResponse runRpc(BackendContext &ctx, const HttpRequest &request, const QString &name)
{
    if (request.method != "POST" && request.method != "GET")
        throw restError(405, u"PGRST117"_s, u"Unsupported HTTP method"_s);
    const Caller caller = authenticate(ctx, request, Family::Rpc);
    checkRestRate(ctx, caller, Family::Rpc);
    const RpcFunction *function = ctx.rpcs().find(name);
    if (!function)
        throw restError(404, u"PGRST202"_s, u"Could not find the function public.%1 in the schema cache"_s.arg(name));
    if (!caller.isUser && !function->allowAnonymousKey)
        throw restError(401, u"42501"_s, u"permission denied: sign in first"_s);
    const QJsonObject args = readObjectBody(request, restBodyError);
    // Refuses arguments the function doesn't declare. Declared ones that are absent aren't checked
    // here, so a handler must cope with them.
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (!function->parameters.contains(it.key()))
            throw restError(
                404, u"PGRST202"_s, u"Could not find the function public.%1 with parameter %2"_s.arg(name, it.key()));
    }
    RpcCall call {ctx, caller, args};
    ctx.dropAfterCommit();
    // If the handler or the commit throws, the transaction is rolled back and runAfterCommit() is
    // not reached, so deferred work runs only for data that was written.
    Transaction transaction(ctx.db());
    const QJsonValue result = function->handler(call);
    transaction.commit();
    ctx.runAfterCommit();
    // An undefined result means no content; a JSON null is a value and is sent with 200.
    if (result.isUndefined())
        return HttpResponse::empty(204);
    return HttpResponse::json(200, result);
}

// Unlike runRpc(), this opens no transaction around the handler.
HttpResponse runFunction(BackendContext &ctx, const HttpRequest &request, const QString &name)
{
    const Caller caller = authenticate(ctx, request, Family::Functions);
    checkRestRate(ctx, caller, Family::Functions);
    const EdgeFunction *function = ctx.functions().find(name);
    if (!function)
        throw jsonError(
            404, QJsonObject {{u"error"_s, u"not_found"_s}, {u"message"_s, u"Requested function was not found"_s}});
    if (!caller.isUser && !function->handlesAnonymous)
        throw jsonError(401, QJsonObject {{u"error"_s, u"not_signed_in"_s}});
    // Checked before the body is parsed, so an oversized one costs no JSON parsing.
    if (qint64(request.body.size()) > function->maxBodyBytes)
        throw tooLarge(Family::Functions);
    const QJsonValue body = readBody(request, [](const QString &reason) {
        return jsonError(400, QJsonObject {{u"error"_s, u"invalid_json"_s}, {u"message"_s, reason}});
    });
    FunctionCall call {ctx, caller, request, body};
    return function->handler(call);
}

HttpResponse route(BackendContext &ctx, const HttpRequest &request, const Route &route)
{
    switch (route.family) {
    case Family::Rest: {
        // A read keeps its session check open until the table read has run: one read
        // transaction for both. A write checks and lets go at once, since its own
        // transaction must start from the newest state of the file.
        const bool readOnly = request.method == "GET" || request.method == "HEAD";
        HeldSessionCheck held(ctx);
        const Caller caller = authenticate(ctx, request, Family::Rest, readOnly ? &held : nullptr);
        try {
            checkRestRate(ctx, caller, Family::Rest);
            // A table name is a single path segment. The check stands inside the try so that this
            // refusal also finishes the held session check.
            if (route.rest.isEmpty() || route.rest.contains(u'/'))
                throw restError(404, u"PGRST205"_s, u"Could not find the table in the schema cache"_s);
            HttpResponse response = handleRestTable(ctx, request, caller, route.rest);
            held.finish();
            return response;
        } catch (const HttpError &) {
            // A refused read still counts as the user's activity, as it did before it ran.
            held.finish();
            throw;
        }
    }
    case Family::Rpc:
        return runRpc(ctx, request, route.rest);
    case Family::Auth:
        return handleAuth(ctx, request, route.rest);
    case Family::Storage:
        return handleStorage(ctx, request, route.rest);
    case Family::Functions:
        return runFunction(ctx, request, route.rest);
    case Family::Test:
        return handleTestHook(ctx, request, route.rest);
    }
    // Reached only for a value outside the enumeration; leaving out a default lets the compiler
    // warn when a new family has no case.
    return HttpResponse::empty(404);
}

HttpResponse notFound()
{
    return HttpResponse::json(404, QJsonObject {{u"message"_s, u"not_found"_s}});
}

} // namespace

// Needs only the path, so the limit can be known before a body is read. An unknown path gets the 2
// MiB JSON limit.
qint64 requestBodyLimit(const QString &path)
{
    const std::optional<Route> found = routeOf(path);
    return found ? bodyLimit(*found) : maxJsonBodyBytes;
}

HttpResponse tooLargeReply(const QString &path)
{
    const std::optional<Route> found = routeOf(path);
    return tooLarge(found ? found->family : Family::Rest).response();
}

// Answers HttpError, DatabaseError and other standard exceptions with a response. The
// DatabaseError handler must come before the one for std::exception, its base, or busy errors
// would end as a plain 500.
HttpResponse dispatchRequest(BackendContext &ctx, const HttpRequest &request)
{
    const std::optional<Route> found = routeOf(request.path);
    // An unknown path and a test hook that isn't available get the same reply, so the answer
    // doesn't reveal that the hooks exist.
    if (!found)
        return notFound();
    // The test hooks exist only in test mode and only for callers on this machine.
    if (found->family == Family::Test && (!ctx.testMode() || !request.remote.isLoopback()))
        return notFound();
    ctx.dropAfterCommit();
    try {
        if (qint64(request.body.size()) > bodyLimit(*found))
            throw tooLarge(found->family);
        if (ctx.testMode() && (found->family == Family::Rest || found->family == Family::Rpc)) {
            if (std::optional<HttpResponse> failure = injectedFailure(request))
                return *failure;
        }
        return route(ctx, request, *found);
    } catch (const HttpError &error) {
        if (error.securityKind() != SecurityKind::None) {
            try {
                // By now unwinding has rolled back any transaction opened in runRpc(), so the
                // event is written outside it and is not lost with it. If recording fails, the
                // client still gets the original refusal.
                ctx.recordSecurityEvent(
                    familySource(found->family), securityKindName(error.securityKind()), {}, request.remote);
            } catch (const DatabaseError &) { }
        }
        return error.response();
    } catch (const DatabaseError &error) {
        // Another writer (a command-line tool, a second server) held the lock too long.
        if (error.isBusy())
            return restError(503, u"55P03"_s, u"the database is busy; try again"_s).response();
        // Internals go to the server's own log, never into the reply.
        std::fprintf(stderr, "kirt-backend: database error on %s %s: %s\n", request.method.constData(),
            qPrintable(request.path), error.what());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kirt-backend: error on %s %s: %s\n", request.method.constData(), qPrintable(request.path),
            error.what());
    }
    // Reached after either logged error above; the reply carries no detail of it.
    return restError(500, u"XX000"_s, u"internal error"_s).response();
}

} // namespace kirt::backend
