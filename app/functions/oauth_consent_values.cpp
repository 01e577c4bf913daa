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

OAuthRedirectTrust oauthRedirectTrust(const QString &address, const QStringList &knownHosts)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return OAuthRedirectTrust::unknown;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s) {
        // These schemes run or show content instead of reaching a program.
        static const QStringList neverLocal {u"javascript"_s, u"data"_s, u"file"_s, u"blob"_s};
        return neverLocal.contains(scheme) ? OAuthRedirectTrust::unknown : OAuthRedirectTrust::local;
    }
    // QUrl gives an IPv6 host without its brackets; both forms are listed all the same.
    static const QStringList loopbackHosts {u"localhost"_s, u"127.0.0.1"_s, u"::1"_s, u"[::1]"_s};
    if (loopbackHosts.contains(host))
        return OAuthRedirectTrust::local;
    if (scheme == u"http"_s || host.isEmpty())
        return OAuthRedirectTrust::unknown;
    for (const QString &known : knownHosts) {
        const QString wanted = known.trimmed().toLower();
        if (!wanted.isEmpty() && (host == wanted || host.endsWith(u'.' + wanted)))
            return OAuthRedirectTrust::known;
    }
    return OAuthRedirectTrust::unknown;
}

} // namespace kirt
