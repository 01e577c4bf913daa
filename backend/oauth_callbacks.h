#pragma once

namespace kirt::backend {

class BackendContext;

// The code exchanges of the Google sign-in ("google-login-callback") and of the Google and
// Microsoft 365 calendar connections ("google-oauth-callback", "m365-oauth-callback"). No
// provider is reachable from this server, so each answers that it is not configured.
void registerOAuthCallbacks(BackendContext &ctx);

} // namespace kirt::backend
