/*
 * Sorts incoming links by whether the backend client should handle them, and collects their
 * parameters. The app's own connect links are ruled out first, because they can carry the same
 * keys, such as "code", as an auth callback.
 */
#include "integrations/auth_callback_link.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

QUrlQuery fragmentQuery(const QUrl &link)
{
    // Kept encoded until it is split into pairs, so an encoded "&" inside a value does not start a
    // new pair.
    return QUrlQuery(link.fragment(QUrl::FullyEncoded));
}

} // namespace

bool isSupabaseAuthCallbackLink(const QUrl &link)
{
    static const QStringList ownHosts {u"google-login"_s, u"google"_s, u"m365"_s};
    if (link.scheme() == u"kirt"_s && ownHosts.contains(link.host()))
        return false;

    const QString fragment = link.fragment(QUrl::FullyDecoded);
    static const QStringList ownRoutes {u"google-login"_s, u"google-connected"_s, u"m365-connected"_s};
    for (const QString &route : ownRoutes) {
        const QString path = u'/' + route;
        // The route must end there or go on with "?", so "/google-connectedx" does not count as
        // "/google-connected".
        if (fragment == path || fragment.startsWith(path + u'?'))
            return false;
    }

    const QUrlQuery query(link);
    const QUrlQuery fragmentPairs = fragmentQuery(link);
    static const QStringList keys {u"access_token"_s, u"code"_s, u"error"_s, u"error_code"_s, u"error_description"_s};
    for (const QString &key : keys) {
        if (query.hasQueryItem(key) || fragmentPairs.hasQueryItem(key))
            return true;
    }
    return false;
}

QJsonObject authLinkParameters(const QUrl &link)
{
    QJsonObject parameters;
    // The fragment comes second and insert replaces an existing key, which is how its value wins.
    for (const QUrlQuery &query : {QUrlQuery(link), fragmentQuery(link)}) {
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            parameters.insert(key, value);
    }
    return parameters;
}

} // namespace kirt
