/*
 * Builds the download address of the phone shortcut from the origin of the app's own address or,
 * failing that, of the web site.
 */
#include "globals/app_constants.h"

#include "integrations/product_addresses.h"

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QString shortcutFilePath = u"/app/kirt-aufgabe.shortcut"_s;

QString originOf(const QUrl &url)
{
    // Scheme, host and port remain; the path goes because shortcutFilePath brings its own.
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

} // namespace

QString AppConstants::inboundShortcutDownloadUrlFor(const QUrl &base)
{
    return inboundShortcutDownloadUrlFor(base, ProductAddresses::fromBuild().website);
}

QString AppConstants::inboundShortcutDownloadUrlFor(const QUrl &base, const QUrl &website)
{
    const bool servedSafely = base.scheme() == u"https"_s && !base.host().isEmpty();
    return originOf(servedSafely ? base : website) + shortcutFilePath;
}

} // namespace kirt
