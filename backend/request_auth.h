#pragma once

#include "backend_context.h"
#include "database.h"
#include "http_message.h"

#include <optional>

namespace kirt::backend {

// The protocol family of a request decides the shape of its error replies.
enum class Family { Rest, Rpc, Auth, Storage, Functions, Test };
QString familySource(Family family);

// The session check of a request that only reads, kept open until the request's own read
// has run. SQLite's read of the session then stays open on the thread's connection, so the
// check and the table read share one read transaction (one snapshot of the file) instead of
// opening one each. The activity stamp is a write: it waits in here until the read has ended.
class HeldSessionCheck {
public:
    explicit HeldSessionCheck(BackendContext &ctx) : _ctx(ctx) { }
    HeldSessionCheck(const HeldSessionCheck &) = delete;
    HeldSessionCheck &operator=(const HeldSessionCheck &) = delete;
    // Ends the read without writing anything (a request that failed before its end).
    ~HeldSessionCheck() = default;
    // Ends the read, then stamps the caller's activity when it is due.
    void finish();

private:
    friend Caller authenticate(BackendContext &, const HttpRequest &, Family, HeldSessionCheck *);
    BackendContext &_ctx;
    std::optional<Database::StatementLease> _read;
    QString _activityUser;
};

// Checks the "apikey" header and the bearer token of a request: the anonymous key, or a
// user's access token with a valid signature, not expired, whose session and user still
// exist. Throws the family's 401 otherwise. With held, the session's read stays open in it
// and the activity stamp waits for its finish().
Caller authenticate(BackendContext &ctx, const HttpRequest &request, Family family, HeldSessionCheck *held = nullptr);

// True when the request's "apikey" header holds the anonymous key (or another valid token).
bool hasValidApiKey(BackendContext &ctx, const HttpRequest &request);

} // namespace kirt::backend
