#pragma once

#include "http_message.h"

namespace kirt::backend {

class BackendContext;

// The auth interface "/auth/v1/...": sign-up, sign-in (password, guest, PKCE code, refresh),
// sign-out, the user, e-mail links and two-factor factors.
HttpResponse handleAuth(BackendContext &ctx, const HttpRequest &request, const QString &path);

} // namespace kirt::backend
