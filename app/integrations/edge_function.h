#pragma once

#include "integrations/backend_client.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// The single path to a backend edge function: a POST to the named function with the header
// "x-region: eu-central-1", with body as JSON when given and no body otherwise. Answers the
// function's status and data; any status outside 200–299 fails with EdgeFunctionError
// (status 0 when the request could not be sent).
QCoro::Task<FunctionResponse> invokeEdgeFunction(QString functionName, std::optional<QJsonObject> body = std::nullopt);

// The headers invokeEdgeFunction adds to the client's own.
HttpHeaders edgeFunctionHeaders();

} // namespace kirt
