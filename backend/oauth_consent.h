#pragma once

#include "http_message.h"

#include <QJsonObject>

namespace kirt::backend {

class BackendContext;

// The consent side of the authorisation server for assistant clients: the details of a
// pending authorisation, its approval or denial, and the user's grants with their revocation
// ("/auth/v1/oauth/authorizations/...", "/auth/v1/user/oauth/grants"). Clients are registered
// from the configuration ("oauth.clients") or by the test hook.
void registerOAuthConsent(BackendContext &ctx);
bool isOAuthConsentPath(const QString &authPath);
HttpResponse handleOAuthConsent(BackendContext &ctx, const HttpRequest &request, const QString &authPath);

// The test hook: registers the client when the wanted authorisation names its "redirect_uri",
// and makes a pending authorisation of it for the user. Answers {"authorization_id",
// "consent_url"}: the address the user's browser is sent to for the decision.
QJsonObject createTestAuthorization(BackendContext &ctx, const QJsonObject &wanted);

// Where the user decides on a pending authorisation: the configured consent address
// ("oauth.consent_address", by default the app's deep link "kirt://oauth-consent") with the
// "authorization_id".
QString consentAddress(BackendContext &ctx, const QString &authorizationId);

} // namespace kirt::backend
