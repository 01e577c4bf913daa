#pragma once

#include "integrations/backend_client.h"
#include "integrations/backend_config.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "testing/backend_fixture.h"
#include "testing/imap_server.h"
#include "testing/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace kirt::testing {

// Starts a fresh IMAP server and a local backend that trusts its certificate, makes a user and
// signs it in on the app's process-wide client, which the mail service calls through. The
// caller ends with SupabaseService::shutdown().
inline void startMailBackend(
    ImapServer &imap, std::unique_ptr<LocalBackend> &backend, BackendUser &user, SecretStore &secrets)
{
    ASSERT_TRUE(imap.start());
    backend = std::make_unique<LocalBackend>(QJsonObject {{QStringLiteral("proxy.extra_ca_file"), imap.certificateFile()}});
    ASSERT_TRUE(backend->start());
    user = backend->createUser();
    runTask(SupabaseService::instance().initialize(BackendConfig {QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
    runTask(SupabaseService::requireClient().signInWithPassword(user.email, user.password));
}

} // namespace kirt::testing
