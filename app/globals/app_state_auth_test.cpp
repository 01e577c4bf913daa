// The state's account operations and the sign-in methods it reads from the session's user,
// against the local backend.

#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "integrations/backend_client.h"
#include "testing/signed_in_backend.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The state holds pointers to the backend's client, its sync and the messenger. Members are
// destroyed in reverse order, so declaring the state last makes it go first.
class StateAuth : public ::testing::Test {
protected:
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(StateAuth, SignInMethodsFollowTheSession)
{
    EXPECT_EQ(state.signInProviders(), QStringList {u"email"_s});
    EXPECT_TRUE(state.hasPassword());
    EXPECT_FALSE(state.signsInWithGoogle());

    backend.run(backend.client.signOut());
    // The provider list empties with the session, yet hasPassword stays true because it returns
    // early.
    EXPECT_EQ(state.signInProviders(), QStringList());
    EXPECT_TRUE(state.hasPassword()) << "nobody signed in";

    backend.run(state.signInAsGuest());
    ASSERT_TRUE(backend.client.hasSession());
    EXPECT_FALSE(state.signInProviders().contains(u"email"_s));
    EXPECT_FALSE(state.hasPassword()) << "a guest has no password";

    backend.run(backend.client.signOut());
    // Replaces the guest session by one with the fixture's own password, so the answer must flip
    // back.
    backend.run(state.signIn(backend.user.email, backend.user.password));
    EXPECT_TRUE(state.hasPassword());
}

TEST_F(StateAuth, ANewPasswordIsStoredWithItsFlagAndSignsIn)
{
    backend.run(state.updatePassword(u"a fresh secret 9"_s));
    // Read without a new sign-in, so the update must already have reached the user held in the
    // client's session.
    EXPECT_EQ(backend.client.session()->user.value(u"user_metadata"_s).toObject().value(u"has_password"_s), true);
    backend.run(backend.client.signOut());
    // The old password has to be refused before the new one is tried.
    EXPECT_EQ(backend.authErrorCode(state.signIn(backend.user.email, backend.user.password)), u"invalid_credentials"_s);
    backend.run(state.signIn(backend.user.email, u"a fresh secret 9"_s));
    EXPECT_TRUE(backend.client.hasSession());
}

TEST_F(StateAuth, FailedPasswordChangesAreLoggedAndPassedOn)
{
    EXPECT_EQ(backend.authErrorCode(state.updatePassword(u"short"_s)), u"weak_password"_s);
    // Calling last() on an empty list is not allowed, hence the assertion first.
    ASSERT_FALSE(state.errorLog().isEmpty());
    EXPECT_TRUE(state.errorLog().last().contains(u"updating password"_s)) << qPrintable(state.errorLog().last());
}

} // namespace
} // namespace kirt
