/*
 * Table-driven checks of three OAuth consent helpers: the form of an authorization id, the label
 * for a redirect address, and the trust given to that address. Each table feeds its rows through a
 * parameterized fixture into one test body, which calls the helper once and compares the result.
 * The trust cases share a single list of known hosts, so a change to that list shifts what several
 * rows expect.
 */
#include "functions/oauth_consent_values.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct IdCase {
    const char *name;
    QString id;
    bool valid;
};
class AuthorizationIdForm : public ::testing::TestWithParam<IdCase> {};

TEST_P(AuthorizationIdForm, OnlyLettersDigitsUnderscoreAndDashFromEightTo128)
{
    EXPECT_EQ(isValidAuthorizationId(GetParam().id), GetParam().valid) << GetParam().name;
}

// Lengths sit on both sides of each limit: 8 and 128 characters pass, 7 and 129 fail. The line end
// case catches a pattern ending in $, which can match before a final newline. The ä case catches a
// Unicode-aware letter check.
INSTANTIATE_TEST_SUITE_P(Consent, AuthorizationIdForm,
    ::testing::Values(IdCase {"eight", u"abcd_-12"_s, true}, IdCase {"seven", u"abcd_-1"_s, false},
        IdCase {"128", QString(128, u'a'), true}, IdCase {"129", QString(129, u'a'), false},
        IdCase {"blank inside", u"abcd efgh"_s, false}, IdCase {"slash", u"abcd/efgh"_s, false},
        IdCase {"line end", u"abcdefgh\n"_s, false}, IdCase {"non-ASCII letter", u"abcdefgä"_s, false}));

struct LabelCase {
    QString address;
    QString label;
};
class RedirectLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(RedirectLabel, HostForWebAddressesSchemeAndHostForOthers)
{
    EXPECT_EQ(oauthRedirectLabel(GetParam().address), GetParam().label) << GetParam().address.toStdString();
}

// Port, path and query must be gone and the host in lower case. Text without a host comes back
// whole, only trimmed.
INSTANTIATE_TEST_SUITE_P(Consent, RedirectLabel,
    ::testing::Values(LabelCase {u"https://Assistant.Example.com/callback?x=1"_s, u"assistant.example.com"_s},
        LabelCase {u"http://127.0.0.1:3000/cb"_s, u"127.0.0.1"_s},
        LabelCase {u"Editor://Auth.Host/done"_s, u"editor://auth.host"_s},
        LabelCase {u"  not an address  "_s, u"not an address"_s}, LabelCase {u"mailto:a@b.c"_s, u"mailto:a@b.c"_s}));

// The second entry has capitals, and its case spells the host differently again, so matching must
// ignore case on both sides.
const QStringList knownHosts {u"assistant.example"_s, u"Editor.Example"_s};

struct TrustCase {
    const char *name;
    QString address;
    OAuthRedirectTrust trust;
};
class RedirectTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(RedirectTrust, KnownOnlyOverHttpsLocalForLoopbackAndAppSchemes)
{
    EXPECT_EQ(oauthRedirectTrust(GetParam().address, knownHosts), GetParam().trust) << GetParam().name;
}

// A subdomain counts as known, but a host that only ends in the same letters does not, so the
// match must fall on a dot. Loopback is local over http and https alike.
INSTANTIATE_TEST_SUITE_P(Consent, RedirectTrust,
    ::testing::Values(TrustCase {"https on a known host", u"https://assistant.example/cb"_s, OAuthRedirectTrust::known},
        TrustCase {"https on a subdomain", u"https://api.assistant.example/cb"_s, OAuthRedirectTrust::known},
        TrustCase {"capitals in scheme and host", u"  HTTPS://EDITOR.example/cb "_s, OAuthRedirectTrust::known},
        TrustCase {"a host that only ends alike", u"https://evilassistant.example/cb"_s, OAuthRedirectTrust::unknown},
        TrustCase {"known host in the path only", u"https://evil.test/assistant.example"_s, OAuthRedirectTrust::unknown},
        TrustCase {"http on a known host", u"http://assistant.example/cb"_s, OAuthRedirectTrust::unknown},
        TrustCase {"http on localhost with port and path", u"http://localhost:33418/oauth/cb?x=1"_s,
            OAuthRedirectTrust::local},
        TrustCase {"https on loopback", u"https://127.0.0.1:8080/"_s, OAuthRedirectTrust::local},
        TrustCase {"IPv6 loopback", u"http://[::1]:9000/cb"_s, OAuthRedirectTrust::local},
        TrustCase {"an application scheme", u"editor-app://auth/callback"_s, OAuthRedirectTrust::local},
        TrustCase {"javascript", u"javascript:alert(1)"_s, OAuthRedirectTrust::unknown},
        TrustCase {"data", u"data:text/html,hi"_s, OAuthRedirectTrust::unknown},
        TrustCase {"file", u"file:///etc/passwd"_s, OAuthRedirectTrust::unknown},
        TrustCase {"blob", u"BLOB:https://x.test/1"_s, OAuthRedirectTrust::unknown},
        TrustCase {"no scheme", u"assistant.example/cb"_s, OAuthRedirectTrust::unknown},
        TrustCase {"empty", u""_s, OAuthRedirectTrust::unknown},
        TrustCase {"https elsewhere", u"https://other.test/cb"_s, OAuthRedirectTrust::unknown}));

} // namespace
} // namespace kirt
