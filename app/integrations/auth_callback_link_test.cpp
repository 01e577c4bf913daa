/*
 * Checks which links are taken as auth callbacks and how their parameters are read. A table pairs
 * each link with the expected decision, and a separate test covers decoding and the precedence of
 * the fragment. Both work on literal links and need no backend.
 */
#include "integrations/auth_callback_link.h"
#include "testing/case_name.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using kirt::testing::CaseName;

namespace kirt {
namespace {

struct LinkCase {
    const char *name;
    const char *link;
    bool isAuthCallback;
};

class AuthCallbackLink : public ::testing::TestWithParam<LinkCase> { };

TEST_P(AuthCallbackLink, DecidesWhoHandlesTheLink)
{
    const LinkCase &c = GetParam();
    EXPECT_EQ(isSupabaseAuthCallbackLink(QUrl(QString::fromUtf8(c.link))), c.isAuthCallback) << c.name;
}

// Several links carry a "code" and are still refused, because their host or fragment route belongs
// to the app. The near misses mark the limits: "/google-connectedx" is not an own route, the host
// "google" counts only with the scheme "kirt", and "status=code" has the word as a value, not as a
// key. "%5F" is an encoded underscore, so that key still matches "access_token".
INSTANTIATE_TEST_SUITE_P(Links, AuthCallbackLink,
    ::testing::Values(LinkCase {"OwnGoogleHostWithACode", "kirt://google?code=abc", false},
        LinkCase {"OwnM365HostWithACode", "kirt://m365?code=abc&state=s", false},
        LinkCase {"OwnGoogleSignInHostWithAnError", "kirt://google-login?error=access_denied", false},
        LinkCase {"LoginCallbackWithACode", "kirt://login-callback?code=abc", true},
        LinkCase {"LoginCallbackWithRecoveryTokensInTheFragment",
            "kirt://login-callback#access_token=t&refresh_token=r&expires_in=3600&type=recovery", true},
        LinkCase {"LoginCallbackWithAnExpiredLinkError",
            "kirt://login-callback?error=access_denied&error_code=otp_expired", true},
        LinkCase {"OnlyAnErrorDescription", "kirt://login-callback#error_description=Link+expired", true},
        LinkCase {"ConnectedRouteWithACodeInTheFragment", "kirt://app#/google-connected?code=abc", false},
        LinkCase {"ExactConnectedRoute", "kirt://app?code=abc#/m365-connected", false},
        LinkCase {"GoogleSignInRoute", "kirt://app?code=abc#/google-login", false},
        LinkCase {"RouteThatOnlyBeginsLikeAConnectedRoute", "kirt://app?code=abc#/google-connectedx", true},
        LinkCase {"OtherSchemeWithHostGoogle", "https://google/callback?code=abc", true},
        LinkCase {"NoKeyAnywhere", "kirt://login-callback?status=ok#type=signup", false},
        LinkCase {"KeyOnlyAsAValue", "kirt://login-callback?status=code", false},
        LinkCase {"PercentEncodedKeyInTheFragment", "kirt://login-callback#access%5Ftoken=t", true}),
    CaseName());

TEST(AuthLinkParameters, ReadsQueryAndFragmentDecoded)
{
    const QJsonObject params
        = authLinkParameters(QUrl(u"kirt://login-callback?code=a%2Bb&type=signup#access_token=x%3Dy&type=recovery"_s));
    // "%2B" decodes to a plus sign and "%3D" to an equals sign, which must stay part of the value.
    EXPECT_EQ(params.value(u"code"_s).toString(), u"a+b"_s);
    EXPECT_EQ(params.value(u"access_token"_s).toString(), u"x=y"_s);
    EXPECT_EQ(params.value(u"type"_s).toString(), u"recovery"_s); // the fragment's value wins
}

} // namespace
} // namespace kirt
