#pragma once

#include <QJsonObject>

namespace kirt::backend {

class BackendContext;

// The operators' console: the edge function "admin-dashboard" (accounts, usage figures, mails
// to users, announcements, revenue) and the admin RPCs (admins, funnel, desktop releases).
// Every action checks the admin right on the server first.
void registerAdminDashboard(BackendContext &ctx);

// Adds billing rows ("billing_facts", "billing_transactions") and product events
// ("product_events") of a fixture: the payment provider and the app's event log fill them
// elsewhere.
void insertAdminFixtureRows(BackendContext &ctx, const QJsonObject &fixture);

} // namespace kirt::backend
