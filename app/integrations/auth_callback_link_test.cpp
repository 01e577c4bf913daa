#include "integrations/auth_callback_link.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct LinkCase {
    const char *situation;
    const char *link;
    bool isAuthCallback;
};

class AuthCallbackLink : public ::testing::TestWithParam<LinkCase> { };

TEST_P(AuthCallbackLink, DecidesWhoHandlesTheLink)
{
    const LinkCase &c = GetParam();
    EXPECT_EQ(isSupabaseAuthCallbackLink(QUrl(QString::fromUtf8(c.link))), c.isAuthCallback) << c.situation;
}

INSTANTIATE_TEST_SUITE_P(Links, AuthCallbackLink,
    ::testing::Values(LinkCase {"own google host with a code", "kirt://google?code=abc", false},
        LinkCase {"own m365 host with a code", "kirt://m365?code=abc&state=s", false},
        LinkCase {"own google sign-in host with an error", "kirt://google-login?error=access_denied", false},
        LinkCase {"login callback with a code", "kirt://login-callback?code=abc", true},
        LinkCase {"login callback with recovery tokens in the fragment",
            "kirt://login-callback#access_token=t&refresh_token=r&expires_in=3600&type=recovery", true},
        LinkCase {"login callback with an expired-link error",
            "kirt://login-callback?error=access_denied&error_code=otp_expired", true},
        LinkCase {"only an error description", "kirt://login-callback#error_description=Link+expired", true},
        LinkCase {"connected route with a code in the fragment", "kirt://app#/google-connected?code=abc", false},
        LinkCase {"exact connected route", "kirt://app?code=abc#/m365-connected", false},
        LinkCase {"google sign-in route", "kirt://app?code=abc#/google-login", false},
        LinkCase {"route that only begins like a connected route", "kirt://app?code=abc#/google-connectedx", true},
        LinkCase {"other scheme with host google", "https://google/callback?code=abc", true},
        LinkCase {"no key anywhere", "kirt://login-callback?status=ok#type=signup", false},
        LinkCase {"key only as a value", "kirt://login-callback?status=code", false},
        LinkCase {"percent-encoded key in the fragment", "kirt://login-callback#access%5Ftoken=t", true}));

TEST(AuthLinkParameters, ReadsQueryAndFragmentDecoded)
{
    const QJsonObject params
        = authLinkParameters(QUrl(u"kirt://login-callback?code=a%2Bb&type=signup#access_token=x%3Dy&type=recovery"_s));
    EXPECT_EQ(params.value(u"code"_s).toString(), u"a+b"_s);
    EXPECT_EQ(params.value(u"access_token"_s).toString(), u"x=y"_s);
    EXPECT_EQ(params.value(u"type"_s).toString(), u"recovery"_s); // the fragment's value wins
}

} // namespace
} // namespace kirt
