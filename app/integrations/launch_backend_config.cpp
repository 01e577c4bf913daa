/*
 * Lays the backend address and key from the environment over a base configuration, each
 * independently of the other.
 */
#include "integrations/launch_backend_config.h"

#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace kirt {

BackendConfig launchBackendConfig(const QProcessEnvironment &environment)
{
    return launchBackendConfig(environment, BackendConfig::fromBuild());
}

BackendConfig launchBackendConfig(const QProcessEnvironment &environment, BackendConfig base)
{
    // An unset variable reads as an empty string, so unset and blank both keep the base value.
    const QString url = environment.value(u"KIRT_BACKEND_URL"_s).trimmed();
    if (!url.isEmpty())
        base.baseUrl = QUrl(url);
    const QString key = environment.value(u"KIRT_BACKEND_ANON_KEY"_s).trimmed();
    if (!key.isEmpty())
        base.anonKey = key;
    return base;
}

} // namespace kirt
