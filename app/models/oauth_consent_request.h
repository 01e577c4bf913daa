#pragma once

#include <QString>

namespace kirt {

// An assistant client's request for access to the user's data, as the consent screen shows
// it.
struct OAuthConsentRequest {
    QString authorizationId;
    QString clientId;
    QString clientName;
    QString redirectUri;
    QString email;
    // Where to return at once when the authorisation needs no decision; empty otherwise.
    QString redirectUrl;

    bool alreadyGranted() const { return !redirectUrl.isEmpty(); }

    friend bool operator==(const OAuthConsentRequest &, const OAuthConsentRequest &) = default;
};

} // namespace kirt
