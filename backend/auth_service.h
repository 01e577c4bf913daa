#pragma once

#include "http_message.h"

namespace kirt::backend {

class BackendContext;

// The auth interface "/auth/v1/...": sign-up, sign-in (password, guest, PKCE code, refresh),
// sign-out, the user, e-mail links and two-factor factors.
HttpResponse handleAuth(BackendContext &ctx, const HttpRequest &request, const QString &path);

// The address form every sign-up and e-mail change accepts.
bool isValidEmail(const QString &email);
// A new confirmation link for an unconfirmed account, without a sign-in code: opening it only
// confirms the address.
void sendSignupConfirmation(
    BackendContext &ctx, const QString &userId, const QString &email, const QString &redirectTo);

} // namespace kirt::backend
