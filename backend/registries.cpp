/*
 * Looks up RPC and edge functions by exact name and builds the error replies they share; find
 * returns null for an unknown name, and its pointer leads into the hash, so a later add can leave
 * it dangling.
 */
#include "registries.h"

using namespace Qt::StringLiterals;

namespace kirt::backend {

const RpcFunction *RpcRegistry::find(const QString &name) const
{
    const auto it = _functions.constFind(name);
    return it == _functions.constEnd() ? nullptr : &*it;
}

const EdgeFunction *FunctionRegistry::find(const QString &name) const
{
    const auto it = _functions.constFind(name);
    return it == _functions.constEnd() ? nullptr : &*it;
}

HttpError rpcRefusal(const QString &reason)
{
    return restError(400, u"P0001"_s, reason);
}

HttpError restBodyError(const QString &reason)
{
    return restError(400, u"PGRST102"_s, reason);
}

HttpError rightsRefusal(const QString &message)
{
    return restError(403, u"42501"_s, message, QJsonValue::Null, QJsonValue::Null, SecurityKind::Denied);
}

} // namespace kirt::backend
