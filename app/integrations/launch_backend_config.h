#pragma once

#include "integrations/backend_config.h"

class QProcessEnvironment;

namespace kirt {

// The backend this run talks to: the build's settings, with the address and the anonymous key
// each replaced by the environment variable of the same name when it is set and not blank
// (KIRT_BACKEND_URL, KIRT_BACKEND_ANON_KEY). The run script points the app at the local backend
// it started this way; the key stays off the command line, where other users could read it.
BackendConfig launchBackendConfig(const QProcessEnvironment &environment);
// The same over a given base (tests).
BackendConfig launchBackendConfig(const QProcessEnvironment &environment, BackendConfig base);

} // namespace kirt
