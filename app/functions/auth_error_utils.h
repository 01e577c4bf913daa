#pragma once

#include <QString>

#include <optional>

namespace kirt {

// What a failure of the account service says about itself: the code and message members of an
// error that has them (both unset for one that has not), and its whole text form.
struct AuthFailure {
    std::optional<QString> code;
    std::optional<QString> message;
    QString text;
};

// The one user text, in German or English, for any failure of sign-in, sign-up, the password
// mails, a password change, the second factor or a guest start.
QString authErrorMessage(const AuthFailure &failure, bool isGerman);

// Whether the failure says that the e-mail address has not been confirmed yet.
bool isEmailNotConfirmed(const AuthFailure &failure);

} // namespace kirt
