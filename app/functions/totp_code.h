#pragma once

#include <QString>

namespace kirt {

// The six-digit codes of two-factor sign-in and phone confirmation, as the user types them.

// The ASCII digits of the input, at most the first six.
QString normalizeTotpCode(const QString &input);
bool isCompleteTotpCode(const QString &input);
// The secret of a new factor without blanks, in groups of four joined by single blanks, so
// that it can be read off and typed into an authenticator by hand.
QString groupTotpSecret(const QString &secret);

} // namespace kirt
