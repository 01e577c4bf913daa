#pragma once

#include <QString>
#include <QStringList>

namespace kirt {

// The form of an authorisation id the backend hands to the consent screen: 8 to 128 ASCII
// letters, digits, "_" and "-". Anything else is never sent to the backend.
bool isValidAuthorizationId(const QString &id);

// How the consent screen and the list of assistants name a client's redirect address: the
// lower-cased host of an http or https address, the scheme, "://" and the host of another
// scheme, else the trimmed text.
QString oauthRedirectLabel(const QString &address);

// How far the consent screen can vouch for where a client's access is sent: an https address of
// a well-known assistant service, a program on this computer, or anything else.
enum class OAuthRedirectTrust { known, local, unknown };

// The trust of a redirect address. knownHosts are the assistant services' web hosts (a setting
// of the build); an https address on one of them or on a subdomain of one is known. Loopback
// web addresses and an application's own scheme are local; script, data, file and blob
// addresses, plain http elsewhere and whatever does not parse are unknown.
OAuthRedirectTrust oauthRedirectTrust(const QString &address, const QStringList &knownHosts);

} // namespace kirt
