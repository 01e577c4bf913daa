#pragma once

namespace kirt::backend {

class BackendContext;

// The edge function "caldav-proxy": the events of a saved CalDAV account for a window
// ("fetch_events"), and connection tests of typed ("test") or saved ("test_stored") settings.
// Saved passwords never leave the server; the calendar server is reached under the outbound
// rules (allowed address ranges, verified TLS, time-outs, a test limit per user and hour).
void registerCaldavProxy(BackendContext &ctx);

} // namespace kirt::backend
