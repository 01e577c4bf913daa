#include "outbound_address.h"

#include "outbound_http.h"

using namespace Qt::StringLiterals;

namespace kirt::backend {

OutboundTarget resolveOutbound(const ServerConfig &config, const QString &host)
{
    OutboundTarget target;
    try {
        target.address = checkedAddresses(OutboundPolicy::fromConfig(config), host.trimmed().toLower()).constFirst();
    } catch (const OutboundError &error) {
        target.refusal = error.code;
        target.detail = error.detail;
    }
    return target;
}

} // namespace kirt::backend
