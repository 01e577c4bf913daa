#pragma once

#include <QJsonObject>

class QUrl;

namespace kirt {

// True when an incoming link is an auth callback for the backend client to turn into a
// session (or an auth error): it carries "access_token", "code", "error", "error_code" or
// "error_description" in its query or its fragment, and is not one of the app's own connect
// links (scheme "kirt" with host "google-login", "google" or "m365", or a fragment route
// "/google-login", "/google-connected", "/m365-connected").
bool isSupabaseAuthCallbackLink(const QUrl &link);

// The parameters of a link's query and fragment (read as a query string), percent-decoded;
// a key in both keeps the fragment's value.
QJsonObject authLinkParameters(const QUrl &link);

} // namespace kirt
