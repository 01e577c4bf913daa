#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kirt {

// The app's own links: scheme "kirt" and one of the hosts the app answers ("login-callback",
// "google-login", "google", "m365", "oauth-consent"), no user, password or port, at most maxDeepLinkLength
// characters. Anything else is none, so a stray argument or message never reaches a flow.
constexpr qsizetype maxDeepLinkLength = 32767;
std::optional<QUrl> acceptedDeepLink(const QString &text);

// The first accepted link among the arguments of a start (the program name left out).
std::optional<QUrl> deepLinkFromArguments(const QStringList &arguments);

} // namespace kirt
