#pragma once

#include "backend_context.h"
#include "http_message.h"

namespace kirt::backend {

// The protocol family of a request decides the shape of its error replies.
enum class Family { Rest, Rpc, Auth, Storage, Functions, Test };
QString familySource(Family family);

// Checks the "apikey" header and the bearer token of a request: the anonymous key, or a
// user's access token with a valid signature, not expired, whose session and user still
// exist. Throws the family's 401 otherwise.
Caller authenticate(BackendContext &ctx, const HttpRequest &request, Family family);

// True when the request's "apikey" header holds the anonymous key (or another valid token).
bool hasValidApiKey(BackendContext &ctx, const HttpRequest &request);

} // namespace kirt::backend
