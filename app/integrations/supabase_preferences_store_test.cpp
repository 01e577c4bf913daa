// The preferences row write against the real backend, while it is away and after it is back.

#include "integrations/supabase_preferences_store.h"

#include "integrations/sync_coordinator.h"
#include "testing/signed_in_backend.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Two settings changed while the backend is away, each written with its own columns: both
// reach the backend after the app starts again.
TEST(PreferencesStoreOffline, UnsentWritesKeepEveryColumnAcrossARestart)
{
    testing::SignedInBackend backend;
    SupabasePreferencesStore store(&backend.client, backend.sync.get());
    backend.sync->start();
    backend.server().stop();
    const QList<QJsonObject> writes {{{u"nav_expanded"_s, true}}, {{u"enable_calendar"_s, false}}};
    for (const QJsonObject &values : writes)
        EXPECT_ANY_THROW(backend.run(store.saveUserPreferences(values)));
    EXPECT_EQ(backend.sync->pendingCount(), 1) << "one queued row with the columns of both";
    backend.sync->dispose();

    ASSERT_TRUE(backend.server().start());
    SyncCoordinator next(&backend.client);
    next.start();
    ASSERT_EQ(next.pendingCount(), 1);
    backend.clock->advance(SyncCoordinator::replayInterval);
    EXPECT_TRUE(backend.waitUntil([&] { return next.pendingCount() == 0; }));
    const QJsonArray rows = backend.rows(u"user_preferences?select=nav_expanded,enable_calendar"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"nav_expanded"_s), true);
    EXPECT_EQ(rows.first().toObject().value(u"enable_calendar"_s), false);
}

} // namespace
} // namespace kirt
