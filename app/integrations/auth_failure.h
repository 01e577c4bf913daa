#pragma once

#include "functions/auth_error_utils.h"

#include <exception>

namespace kirt {

// What a thrown failure says of itself: the code and message of the backend's auth and request
// errors, the text form of any error.
AuthFailure authFailureOf(const std::exception_ptr &error);

// The user text and the unconfirmed-address test of a thrown failure.
QString authErrorMessage(const std::exception_ptr &error, bool isGerman);
bool isEmailNotConfirmed(const std::exception_ptr &error);

} // namespace kirt
