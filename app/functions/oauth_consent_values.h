#pragma once

#include <QString>

namespace kirt {

// The form of an authorisation id the backend hands to the consent screen: 8 to 128 ASCII
// letters, digits, "_" and "-". Anything else is never sent to the backend.
bool isValidAuthorizationId(const QString &id);

// How the consent screen and the list of assistants name a client's redirect address: the
// lower-cased host of an http or https address, the scheme, "://" and the host of another
// scheme, else the trimmed text.
QString oauthRedirectLabel(const QString &address);

} // namespace kirt
