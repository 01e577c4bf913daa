/*
 * Turns a failure of the account service into one text for the user. The error code is tried
 * first, then known phrases in the message, then signs of a lost connection in the whole text;
 * each step runs only if the one before found nothing. The lookups return a translation key or
 * nothing, and the caller translates it. What remains unknown is shown inside a generic sentence.
 */
#include "functions/auth_error_utils.h"

#include "app_translations.h"

#include <QDebug>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Codes are compared exactly and in their own case. An unset or unknown code gives nothing, which
// lets the caller go on to the message.
std::optional<QString> _keyForAuthCode(const std::optional<QString> &code)
{
    if (!code)
        return std::nullopt;
    static const std::array<std::pair<QStringView, QStringView>, 23> keys {{
        {u"invalid_credentials", u"auth_error_invalid_credentials"},
        {u"email_not_confirmed", u"auth_error_email_not_confirmed"},
        {u"user_already_exists", u"auth_error_email_taken"},
        {u"email_exists", u"auth_error_email_taken"},
        {u"weak_password", u"auth_error_weak_password"},
        {u"same_password", u"auth_error_same_password"},
        {u"email_address_invalid", u"auth_error_invalid_email"},
        {u"validation_failed", u"auth_error_invalid_email"},
        {u"over_email_send_rate_limit", u"auth_error_rate_limited"},
        {u"over_request_rate_limit", u"auth_error_rate_limited"},
        {u"signup_disabled", u"auth_error_signup_disabled"},
        {u"email_provider_disabled", u"auth_error_signup_disabled"},
        {u"user_not_found", u"auth_error_user_not_found"},
        {u"otp_expired", u"auth_error_link_expired"},
        {u"session_expired", u"auth_error_session_expired"},
        {u"refresh_token_not_found", u"auth_error_session_expired"},
        {u"mfa_verification_failed", u"mfa_error_wrong_code"},
        {u"mfa_challenge_expired", u"mfa_error_wrong_code"},
        {u"insufficient_aal", u"mfa_error_code_needed"},
        {u"mfa_totp_enroll_not_enabled", u"mfa_error_unavailable"},
        {u"mfa_totp_verify_not_enabled", u"mfa_error_unavailable"},
        {u"mfa_verification_rejected", u"mfa_error_unavailable"},
        // Our backend client reports a request that got no answer under this code, with the
        // transport's own words as the message; the user is better served by the offline text.
        {u"network_error", u"auth_error_offline"},
    }};
    for (const auto &[known, key] : keys) {
        if (*code == known)
            return key.toString();
    }
    return std::nullopt;
}

// Looks for known phrases anywhere in the message. The message is lowered first, so the phrases
// must be written in lower case or they can never match.
std::optional<QString> _keyForAuthMessage(const QString &message)
{
    const QString lower = message.toLower();
    // The first phrase found wins. The size must equal the number of entries: a spare one would
    // hold an empty phrase, which every message contains.
    static const std::array<std::pair<QStringView, QStringView>, 14> keys {{
        {u"invalid login credentials", u"auth_error_invalid_credentials"},
        {u"email not confirmed", u"auth_error_email_not_confirmed"},
        {u"already registered", u"auth_error_email_taken"},
        {u"already been registered", u"auth_error_email_taken"},
        {u"password should be", u"auth_error_weak_password"},
        {u"weak password", u"auth_error_weak_password"},
        {u"unable to validate email", u"auth_error_invalid_email"},
        {u"invalid email", u"auth_error_invalid_email"},
        {u"guest_signup_limit", u"auth_error_guest_limit"},
        {u"rate limit", u"auth_error_rate_limited"},
        {u"for security purposes", u"auth_error_rate_limited"},
        {u"signups not allowed", u"auth_error_signup_disabled"},
        {u"signup is disabled", u"auth_error_signup_disabled"},
        {u"invalid totp code", u"mfa_error_wrong_code"},
    }};
    for (const auto &[words, key] : keys) {
        if (lower.contains(words))
            return key.toString();
    }
    // The two words may stand apart and in any order, as in "The LINK has Expired", which a single
    // phrase could not cover.
    if (lower.contains(u"expired") && lower.contains(u"link"))
        return u"auth_error_link_expired"_s;
    return std::nullopt;
}

bool _looksOffline(const QString &text)
{
    const QString lower = text.toLower();
    for (QStringView words : {u"failed host lookup", u"socketexception", u"clientexception", u"connection refused",
             u"network is unreachable", u"xmlhttprequest"}) {
        if (lower.contains(words))
            return true;
    }
    return false;
}

QString genericText(const QString &detail, bool isGerman)
{
    return AppTranslations::t(u"auth_error_generic_detail"_s, isGerman, {{u"detail"_s, detail}});
}

} // namespace

// An unknown code with a message ends in the generic text quoting that message; only with an empty
// message, or with neither member set, is the text form examined.
QString authErrorMessage(const AuthFailure &failure, bool isGerman)
{
    qDebug().noquote() << u"Auth error: "_s + failure.text;
    if (failure.code || failure.message) {
        const QString message = failure.message.value_or(QString());
        std::optional<QString> key = _keyForAuthCode(failure.code);
        if (!key && !message.isEmpty())
            key = _keyForAuthMessage(message);
        if (key)
            return AppTranslations::t(*key, isGerman);
        if (!message.isEmpty())
            return genericText(message, isGerman);
    }
    if (_looksOffline(failure.text))
        return AppTranslations::t(u"auth_error_offline"_s, isGerman);
    // Drops the technical label before the text is shown, so "Exception: boom" is quoted as
    // "boom".
    QString detail = failure.text;
    detail.remove(u"Exception: "_s);
    return genericText(detail, isGerman);
}

// An unset code simply compares unequal. The text form is searched for both the code and the
// phrase, since an error without members may carry either one.
bool isEmailNotConfirmed(const AuthFailure &failure)
{
    if (failure.code == u"email_not_confirmed")
        return true;
    if (failure.message && failure.message->toLower().contains(u"email not confirmed"))
        return true;
    const QString lower = failure.text.toLower();
    return lower.contains(u"email_not_confirmed") || lower.contains(u"email not confirmed");
}

} // namespace kirt
