#pragma once

namespace kirt::backend {

class BackendContext;

// The edge functions of the mailboxes: "email-proxy" reads the caller's IMAP accounts for
// real (fetch_inbox, describe_message, fetch_attachment, test, test_stored), and "m365-mail"
// answers as a backend that cannot reach Microsoft 365.
//
// The server answers one request at a time, so a proxy call holds it while the mail server
// talks: every network step is bounded by a 15 s time-out, the window is at most 100
// messages, and only messages the app does not hold yet are downloaded.
void registerEmailProxy(BackendContext &ctx);

} // namespace kirt::backend
