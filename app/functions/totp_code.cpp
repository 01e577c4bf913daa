/*
 * Both clean-ups go through the input character by character and build a new string, so typed or
 * pasted separators need no preparation.
 */
#include "functions/totp_code.h"

#include "support/ecma_regex.h"

namespace kirt {

namespace {
constexpr qsizetype kCodeLength = 6;
constexpr qsizetype kSecretGroup = 4;
} // namespace

QString normalizeTotpCode(const QString &input)
{
    QString digits;
    for (QChar c : input) {
        if (digits.size() == kCodeLength)
            break;
        // QChar::isDigit would also accept the digits of other scripts.
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

bool isCompleteTotpCode(const QString &input)
{
    return normalizeTotpCode(input).size() == kCodeLength;
}

QString groupTotpSecret(const QString &secret)
{
    QString compact;
    for (QChar c : secret) {
        if (!isEcmaSpace(c.unicode()))
            compact += c;
    }
    QString grouped;
    for (qsizetype i = 0; i < compact.size(); i += kSecretGroup) {
        if (i > 0)
            grouped += u' ';
        // mid stops at the end of the text, so ten characters give groups of 4, 4 and 2.
        grouped += QStringView(compact).mid(i, kSecretGroup);
    }
    return grouped;
}

} // namespace kirt
