#include "mfa_code_validator.h"

#include "functions/totp_code.h"

namespace kirt {

MfaCodeValidator::MfaCodeValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State MfaCodeValidator::validate(QString &input, int &position) const
{
    // The cursor stays behind the same digit: only the digits before it count.
    const QString before = normalizeTotpCode(input.left(position));
    input = normalizeTotpCode(input);
    position = int(qMin(before.size(), input.size()));
    return QValidator::Acceptable;
}

void MfaCodeValidator::fixup(QString &input) const
{
    input = normalizeTotpCode(input);
}

} // namespace kirt
