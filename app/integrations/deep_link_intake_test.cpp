/*
 * Runs acceptedDeepLink() over a table of texts, each differing from a usable link in one respect
 * or showing a form that must pass. A separate test covers the choice among several arguments.
 */
#include "integrations/deep_link_intake.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct LinkCase {
    const char *name;
    QString text;
    bool accepted;
};

class DeepLinkCheck : public ::testing::TestWithParam<LinkCase> { };

TEST_P(DeepLinkCheck, TakesOnlyTheAppsOwnLinks)
{
    const std::optional<QUrl> link = acceptedDeepLink(GetParam().text);
    EXPECT_EQ(link.has_value(), GetParam().accepted);
    if (link)
        EXPECT_EQ(link->scheme(), u"kirt"_s);
}

// "NoHost" fails because without the two slashes "login-callback" is a path, not a host. "TooLong"
// puts 32767 letters behind a prefix of 27 characters, so it exceeds the limit although the rest
// of the link is fine.
INSTANTIATE_TEST_SUITE_P(Links, DeepLinkCheck,
    ::testing::Values(LinkCase {"Confirmation", u"kirt://login-callback?code=abc123"_s, true},
        LinkCase {"ResetInFragment", u"kirt://login-callback#access_token=a&type=recovery"_s, true},
        LinkCase {"GoogleSignIn", u"kirt://google-login?status=confirm&code=c&state=s"_s, true},
        LinkCase {"CalendarConnect", u"kirt://google?status=ok&state=s"_s, true},
        LinkCase {"MailConnect", u"kirt://m365?status=error&reason=wrong_account"_s, true},
        LinkCase {"AssistantConsent", u"kirt://oauth-consent?authorization_id=abcdefgh12345678"_s, true},
        LinkCase {"SurroundingSpaces", u"  kirt://login-callback?code=a \n"_s, true},
        LinkCase {"UpperCaseScheme", u"KIRT://login-callback?code=a"_s, true},
        LinkCase {"OtherScheme", u"https://login-callback?code=a"_s, false},
        LinkCase {"FileScheme", u"file:///etc/passwd"_s, false},
        LinkCase {"UnknownHost", u"kirt://settings?reset=1"_s, false},
        LinkCase {"NoHost", u"kirt:login-callback?code=a"_s, false},
        LinkCase {"WithUser", u"kirt://someone@login-callback?code=a"_s, false},
        LinkCase {"WithPort", u"kirt://login-callback:8080?code=a"_s, false},
        LinkCase {"Empty", QString(), false},
        LinkCase {"AnOption", u"--platform"_s, false},
        LinkCase {"TooLong", u"kirt://login-callback?code="_s + QString(maxDeepLinkLength, u'a'), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeepLinkArguments, TheFirstAcceptedArgumentIsTheLink)
{
    EXPECT_EQ(deepLinkFromArguments({}), std::nullopt);
    EXPECT_EQ(deepLinkFromArguments({u"--verbose"_s, u"https://example.com"_s}), std::nullopt);
    // The position among the arguments decides: m365 wins over google because it comes first, and
    // the option before it is skipped.
    EXPECT_EQ(deepLinkFromArguments({u"--verbose"_s, u"kirt://m365?status=ok"_s, u"kirt://google?status=ok"_s}),
        QUrl(u"kirt://m365?status=ok"_s));
}

} // namespace
} // namespace kirt
