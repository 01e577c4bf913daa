/*
 * Calls a named function on the process's backend client, which must exist by then, and adds a
 * fixed region header that callers with their own client can fetch separately.
 */
#include "integrations/edge_function.h"

#include "integrations/supabase_service.h"

#include <QCoroTask>

namespace kirt {

HttpHeaders edgeFunctionHeaders()
{
    return {{"x-region", "eu-central-1"}};
}

QCoro::Task<FunctionResponse> invokeEdgeFunction(QString functionName, std::optional<QJsonObject> body)
{
    const HttpHeaders headers = edgeFunctionHeaders();
    co_return co_await SupabaseService::requireClient().invokeFunction(
        std::move(functionName), std::move(body), headers);
}

} // namespace kirt
