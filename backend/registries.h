#pragma once

#include "http_message.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

namespace kirt::backend {

class BackendContext;
struct Caller;

struct RpcCall {
    BackendContext &ctx;
    const Caller &caller;
    // The named arguments; absent optional ones read as null.
    QJsonObject args;
};

// An RPC answers a JSON value; an undefined value means "no result" (204 without body).
using RpcHandler = std::function<QJsonValue(RpcCall &)>;

struct RpcFunction {
    QStringList parameters;
    RpcHandler handler;
    // Reachable with the anonymous key alone (the default needs a signed-in user).
    bool allowAnonymousKey = false;
};

// The RPC functions of "/rest/v1/rpc/<name>". Each runs in one transaction.
class RpcRegistry {
public:
    void add(const QString &name, RpcFunction function) { _functions.insert(name, std::move(function)); }
    const RpcFunction *find(const QString &name) const;

private:
    QHash<QString, RpcFunction> _functions;
};

struct FunctionCall {
    BackendContext &ctx;
    const Caller &caller;
    const HttpRequest &request;
    // The decoded JSON body (an empty object when there is none).
    QJsonValue body;
};

using FunctionHandler = std::function<HttpResponse(FunctionCall &)>;

struct EdgeFunction {
    FunctionHandler handler;
    // The function answers callers without a user itself (its own 401 body); otherwise the
    // server answers 401 {"error": "not_signed_in"}.
    bool handlesAnonymous = false;
    // Largest JSON body accepted.
    qint64 maxBodyBytes = 2 * 1024 * 1024;
};

// The edge functions of "/functions/v1/<name>".
class FunctionRegistry {
public:
    void add(const QString &name, EdgeFunction function) { _functions.insert(name, std::move(function)); }
    const EdgeFunction *find(const QString &name) const;

private:
    QHash<QString, EdgeFunction> _functions;
};

// Refusals of RPCs: 400 "P0001" with a short reason, and 403 "42501" for rights.
HttpError rpcRefusal(const QString &reason);
// A REST or RPC body that does not read: 400 "PGRST102".
HttpError restBodyError(const QString &reason);
HttpError rightsRefusal(const QString &message = QStringLiteral("permission denied"));

} // namespace kirt::backend
