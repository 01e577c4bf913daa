#include "functions/oauth_consent_values.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt {

bool isValidAuthorizationId(const QString &id)
{
    // Anchored as a whole: "$" alone would also match before a final line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[A-Za-z0-9_-]{8,128}"_s));
    return pattern.match(id).hasMatch();
}

QString oauthRedirectLabel(const QString &address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return trimmed;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return trimmed;
    if (scheme == u"http"_s || scheme == u"https"_s)
        return host;
    return scheme + u"://"_s + host;
}

} // namespace kirt
