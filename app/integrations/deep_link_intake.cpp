/*
 * Decides whether a text is a link the app may act on, and finds the first such link among start
 * arguments. Each argument passes the same checks as a single text, with the length tested before
 * any parsing.
 */
#include "integrations/deep_link_intake.h"

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

bool isOwnHost(const QString &host)
{
    return host == u"login-callback" || host == u"google-login" || host == u"google" || host == u"m365"
        || host == u"oauth-consent";
}

} // namespace

std::optional<QUrl> acceptedDeepLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxDeepLinkLength)
        return std::nullopt;
    const QUrl link(trimmed, QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != u"kirt" || !isOwnHost(link.host()))
        return std::nullopt;
    // port() is -1 when the link names none.
    if (!link.userInfo().isEmpty() || link.port() != -1)
        return std::nullopt;
    return link;
}

std::optional<QUrl> deepLinkFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (std::optional<QUrl> link = acceptedDeepLink(argument))
            return link;
    }
    return std::nullopt;
}

} // namespace kirt
