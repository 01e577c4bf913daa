/*
 * Checks which user text a failure of the account service gets, how an unconfirmed address is
 * recognised, and how an account's sign-in providers are read. Small builders make failures with a
 * code, with a message only or with neither, so that each step of the lookup can be reached by
 * itself. Expected texts mostly come from the same translation table, so those cases test the
 * choice of key and not the wording.
 */
#include "functions/auth_error_utils.h"

#include "app_translations.h"
#include "functions/sign_in_providers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A null detail means that the text has no placeholder to fill. The test is for null and not for
// empty, so an empty detail would still be passed on.
QString text(const char *key, bool german = false, const QString &detail = {})
{
    if (detail.isNull())
        return AppTranslations::t(QString::fromLatin1(key), german);
    return AppTranslations::t(QString::fromLatin1(key), german, {{u"detail"_s, detail}});
}

// The text form gets a prefix that the message lacks, as a thrown error would print it.
AuthFailure coded(const char *code, const char *message)
{
    return {QString::fromUtf8(code), QString::fromUtf8(message), u"AuthError(400): "_s + QString::fromUtf8(message)};
}
AuthFailure messageOnly(const char *message)
{
    return {std::nullopt, QString::fromUtf8(message), QString::fromUtf8(message)};
}
// With neither member set, the lookup goes straight to the text form.
AuthFailure plain(const char *textForm)
{
    return {std::nullopt, std::nullopt, QString::fromUtf8(textForm)};
}

struct MessageCase {
    const char *name;
    AuthFailure failure;
    QString expected;
};

class AuthErrorText : public ::testing::TestWithParam<MessageCase> {};

TEST_P(AuthErrorText, PicksTheUsersText)
{
    EXPECT_EQ(authErrorMessage(GetParam().failure, false), GetParam().expected);
}

// Several cases set two sources against each other. "email_exists" with the words of a wrong
// password must give the taken-address text, because the code wins. "odd" with an empty message
// has to go on to the text form, where "Connection refused" means offline.
INSTANTIATE_TEST_SUITE_P(Auth, AuthErrorText,
    ::testing::Values(
        MessageCase {"CodeWinsOverMessage", coded("email_exists", "Invalid login credentials"),
            text("auth_error_email_taken")},
        MessageCase {"WrongPassword", coded("invalid_credentials", "Invalid login credentials"),
            text("auth_error_invalid_credentials")},
        MessageCase {"Unconfirmed", coded("email_not_confirmed", "x"), text("auth_error_email_not_confirmed")},
        MessageCase {"WeakPassword", coded("weak_password", "x"), text("auth_error_weak_password")},
        MessageCase {"MailRateLimit", coded("over_email_send_rate_limit", "x"), text("auth_error_rate_limited")},
        MessageCase {"SignInRateLimit", coded("over_request_rate_limit", "x"), text("auth_error_rate_limited")},
        MessageCase {"SecondFactorNeeded", coded("insufficient_aal", ""), text("mfa_error_code_needed")},
        MessageCase {"UnknownCodeFallsToMessage", coded("something_new", "User already registered"),
            text("auth_error_email_taken")},
        MessageCase {"ExpiredLinkInAnyCase", messageOnly("The LINK has Expired"), text("auth_error_link_expired")},
        MessageCase {"ExpiredWithoutLinkIsGeneric", messageOnly("Token expired"),
            text("auth_error_generic_detail", false, u"Token expired"_s)},
        MessageCase {"TotpCodeInMixedCase", messageOnly("Invalid TOTP Code entered"), text("mfa_error_wrong_code")},
        MessageCase {"GuestLimit", messageOnly("guest_signup_limit"), text("auth_error_guest_limit")},
        MessageCase {"UnreachableServer", coded("network_error", "Connection refused"), text("auth_error_offline")},
        MessageCase {"PlainSocketError", plain("SocketException: Failed host lookup: 'x'"), text("auth_error_offline")},
        MessageCase {"PlainExceptionLosesItsPrefix", plain("Exception: boom"),
            text("auth_error_generic_detail", false, u"boom"_s)},
        MessageCase {"UnknownCodeEmptyMessageLooksAtTheTextForm",
            AuthFailure {u"odd"_s, u""_s, u"Connection refused by peer"_s}, text("auth_error_offline")}),
    [](const auto &info) { return std::string(info.param.name); });

// Here the wording is spelled out, so a swapped language or a changed translation shows up.
TEST(AuthErrorText, SpeaksTheLanguageAsked)
{
    const AuthFailure failure = coded("invalid_credentials", "");
    EXPECT_EQ(authErrorMessage(failure, true), u"E-Mail-Adresse oder Passwort stimmt nicht."_s);
    EXPECT_EQ(authErrorMessage(failure, false), u"Email address or password is not correct."_s);
    EXPECT_EQ(authErrorMessage(plain("Exception: kaputt"), true), u"Der Vorgang ist fehlgeschlagen. (kaputt)"_s);
}

TEST(AuthErrorText, UnconfirmedAddressIsFoundByCodeMessageOrTextForm)
{
    EXPECT_TRUE(isEmailNotConfirmed(coded("email_not_confirmed", "")));
    EXPECT_TRUE(isEmailNotConfirmed(messageOnly("Email not confirmed")));
    // Only the text form is set, and it holds the code with underscores rather than the phrase.
    EXPECT_TRUE(isEmailNotConfirmed(plain("AuthError(400, code email_not_confirmed): x")));
    EXPECT_FALSE(isEmailNotConfirmed(coded("invalid_credentials", "Invalid login credentials")));
}

TEST(SignInProviders, CollectsDistinctNamesInOrder)
{
    // The single provider comes first, then the list, then the identities. Repeats, empty names
    // and the number 3 are left out, so "google" appears once although two sources name it.
    const QJsonObject app {{u"provider"_s, u"email"_s}, {u"providers"_s, QJsonArray {u"email"_s, u"google"_s, u""_s, 3}}};
    EXPECT_EQ(signInProvidersFrom(app, {u"google"_s, u"github"_s, u""_s}),
        (QStringList {u"email"_s, u"google"_s, u"github"_s}));
    EXPECT_EQ(signInProvidersFrom({}, {}), QStringList());
}

TEST(SignInProviders, PasswordNeedsTheEmailProviderOrTheTrueFlag)
{
    const QStringList google {u"google"_s};
    EXPECT_TRUE(accountHasPassword({u"email"_s}, std::nullopt));
    EXPECT_FALSE(accountHasPassword(google, std::nullopt));
    // The flag must be a real JSON boolean; the string "true" does not count.
    EXPECT_FALSE(accountHasPassword(google, QJsonObject {{u"has_password"_s, u"true"_s}}));
    EXPECT_TRUE(accountHasPassword(google, QJsonObject {{u"has_password"_s, true}}));
}

} // namespace
} // namespace kirt
