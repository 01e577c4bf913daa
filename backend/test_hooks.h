#pragma once

#include "http_message.h"

#include <QJsonObject>

#include <optional>

namespace kirt::backend {

class BackendContext;

// The hooks of the test mode under "/_test/": the outbox, the server clock, users and
// fixtures. The dispatcher reaches them only with --test-mode and only from loopback.
HttpResponse handleTestHook(BackendContext &ctx, const HttpRequest &request, const QString &path);

// Loads a fixture as the server itself, bypassing row rights:
// {"users": [{"id"?, "email", "password", "confirmed", "admin", "anonymous", "user_metadata"}],
//  "rows": {"<table>": [row, ...]},
//  "objects": [{"bucket", "path", "content_type", "data_base64"}],
//  "announcements": [{"id"?, the texts, "is_active", "published_at"?, "created_at"?}]}.
// Rows of "app_settings" and "app_maintenance" replace the single row a fresh server has.
// Answers the ids of the users by e-mail (or by position for guests). Throws HttpError.
QJsonObject loadFixture(BackendContext &ctx, const QJsonObject &fixture);

// The failure that the test mode injects: a table or RPC request whose decoded address or body
// holds one of the texts set through "/_test/fail_requests" ({"containing": [text, ...]}; an
// empty list ends it) is answered with 500, as a backend failing on one row would. None
// otherwise.
std::optional<HttpResponse> injectedFailure(const HttpRequest &request);

} // namespace kirt::backend
