/*
 * Supplies the backend address and client key set at compile time, and decides which addresses are
 * acceptable. checkBackendAddress passes https for hosts of all kinds, and asks isLoopbackHost
 * before it lets plain http through.
 */
#include "integrations/backend_config.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

#ifndef KIRT_BACKEND_URL
#define KIRT_BACKEND_URL "http://127.0.0.1:54321"
#endif
#ifndef KIRT_BACKEND_ANON_KEY
#define KIRT_BACKEND_ANON_KEY ""
#endif

namespace kirt {

BackendConfig BackendConfig::fromBuild()
{
    return {QUrl(QString::fromUtf8(KIRT_BACKEND_URL)), QString::fromUtf8(KIRT_BACKEND_ANON_KEY)};
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // No name lookup happens here: a host name other than localhost is not an IP literal, leaves
    // the address null and counts as remote.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void checkBackendAddress(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw BackendConfigError("The backend address is not an absolute address");
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return;
    if (scheme == u"http"_s && isLoopbackHost(url.host()))
        return;
    if (scheme == u"http"_s)
        throw BackendConfigError("Plain HTTP is refused for a backend that is not on this machine");
    throw BackendConfigError("The backend address must be https");
}

} // namespace kirt
