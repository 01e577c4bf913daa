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

INSTANTIATE_TEST_SUITE_P(Consent, RedirectLabel,
    ::testing::Values(LabelCase {u"https://Assistant.Example.com/callback?x=1"_s, u"assistant.example.com"_s},
        LabelCase {u"http://127.0.0.1:3000/cb"_s, u"127.0.0.1"_s},
        LabelCase {u"Editor://Auth.Host/done"_s, u"editor://auth.host"_s},
        LabelCase {u"  not an address  "_s, u"not an address"_s}, LabelCase {u"mailto:a@b.c"_s, u"mailto:a@b.c"_s}));

} // namespace
} // namespace kirt
