// What the account and workspace entry points of the state read from the session and the
// active workspace, against the local backend.

#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "integrations/backend_client.h"
#include "testing/signed_in_backend.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Each test gets its own backend, messenger and state. Members are built in the order they are
// declared and destroyed in reverse, so the backend and messenger must stay above the state, which
// holds pointers to them.
class Facade : public ::testing::Test {
protected:
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(Facade, WithoutAWorkspaceTheWeekIsWholeAndTheRailSpansTheDay)
{
    // The premise of the test: the values below are the answers given while no workspace is
    // active.
    ASSERT_FALSE(state.activeWorkspace());
    EXPECT_EQ(state.workDays(), (QList<int> {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(state.railStartHour(), 0);
    EXPECT_EQ(state.railEndHour(), 24);
    EXPECT_EQ(state.workStartHour(), 8);
    EXPECT_EQ(state.workEndHour(), 18);
    EXPECT_FALSE(state.demoBoardActive());
    EXPECT_FALSE(state.isOnboardingPending());
}

TEST_F(Facade, TheAddressAndNameComeFromTheSessionUntilTheProfileIsLoaded)
{
    EXPECT_EQ(state.userEmail(), backend.user.email) << "the profile's copy is still empty";
    EXPECT_FALSE(state.hasOwnDisplayName());
    EXPECT_FALSE(state.needsPasswordAfterGuestLink());
    // Only the name is passed. The next two checks read it from different places, the session's
    // metadata and the account controller.
    backend.run(state.updateProfile(u"Ann"_s));
    EXPECT_TRUE(state.hasOwnDisplayName());
    EXPECT_EQ(state.userName(), u"Ann"_s);

    backend.run(backend.client.signOut());
    EXPECT_TRUE(state.hasOwnDisplayName()) << "nobody signed in";
    // Both outcomes are accepted: userEmail prefers the profile's copy, which may outlast the
    // session, and is empty otherwise.
    EXPECT_TRUE(state.userEmail().isEmpty() || state.userEmail() == backend.user.email);
}

TEST_F(Facade, ALinkedGuestIsAskedForAPasswordUntilItHasOne)
{
    // The flag is planted in the user's metadata, where needsPasswordAfterGuestLink looks for it
    // once this user has signed in.
    const testing::BackendUser linked = backend.server().createUser(
        {}, {{u"user_metadata"_s, QJsonObject {{u"needs_password"_s, true}}}});
    backend.run(backend.client.signOut());
    backend.run(state.signIn(linked.email, linked.password));
    EXPECT_TRUE(state.needsPasswordAfterGuestLink());

    backend.run(state.setPasswordAfterGuestLink(u"a fresh secret 9"_s));
    // The flag is read from the session, so this holds only if setting the password also refreshed
    // the user kept there.
    EXPECT_FALSE(state.needsPasswordAfterGuestLink());
    EXPECT_TRUE(state.hasPassword());

    backend.run(backend.client.signOut());
    backend.run(state.signInAsGuest());
    EXPECT_FALSE(state.needsPasswordAfterGuestLink()) << "an anonymous user never does";
    EXPECT_FALSE(state.hasPassword());
    EXPECT_TRUE(state.signInProviders().isEmpty());
    EXPECT_FALSE(state.signsInWithGoogle());
}

} // namespace
} // namespace kirt
