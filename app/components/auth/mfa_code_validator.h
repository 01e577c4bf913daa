#pragma once

#include <QValidator>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// The input rule of a six-digit code field: whatever is typed or pasted is reduced to its
// digits, at most six, so "123 456" pasted becomes "123456" and a seventh digit never enters.
class MfaCodeValidator : public QValidator {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit MfaCodeValidator(QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;
    void fixup(QString &input) const override;
};

} // namespace kirt
