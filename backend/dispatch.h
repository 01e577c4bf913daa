#pragma once

#include "http_message.h"

namespace kirt::backend {

class BackendContext;

// Largest request the connection layer buffers at all; each route has a smaller limit.
constexpr qint64 maxRequestBytes = 11 * 1024 * 1024;

// The largest body the route of this path takes, and its 413 reply in the route's own shape:
// the connection layer refuses a body that announces more before any of it is read.
qint64 requestBodyLimit(const QString &path);
HttpResponse tooLargeReply(const QString &path);

// Answers one request: routes it by path, authenticates it, runs the handler, turns failures
// into the protocol's error replies and counts refusals as security events. Never throws.
HttpResponse dispatchRequest(BackendContext &ctx, const HttpRequest &request);

} // namespace kirt::backend
