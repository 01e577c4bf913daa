#pragma once

#include "functions/auth_error_utils.h"
#include "integrations/mfa_service.h"
#include "support/liveness.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
class BackendClient;

// The card's text under its title: since when two-factor sign-in is on (today when the factor
// carries no creation time), or what it is while it is off.
QString twoFactorDescription(bool on, const std::optional<QDateTime> &since, const QDateTime &now, bool isGerman);

// The two-factor card of the account page: off, setting up (a new factor waits for its first
// code), on; busy while one of its backend calls runs. The card keeps only the set-up it started
// and its status line; whether two-factor sign-in is on is read from the session every time.
// A set-up still pending when the card goes away is removed from the account.
class SettingsTwoFactorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)
    Q_PROPERTY(bool settingUp READ settingUp NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString otpauthUri READ otpauthUri NOTIFY changed)
    // The key in blocks of four, for reading off.
    Q_PROPERTY(QString secretText READ secretText NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)
    Q_PROPERTY(bool disableDialogOpen READ disableDialogOpen NOTIFY changed)

public:
    // On the process's state.
    explicit SettingsTwoFactorModel(QObject *parent = nullptr);
    // Removes a set-up still pending, without waiting for the backend.
    ~SettingsTwoFactorModel() override;

    bool isOn() const;
    bool settingUp() const { return _enrollment.has_value(); }
    bool busy() const { return _busy; }
    QString statusText() const;
    QString description() const;
    QString otpauthUri() const;
    QString secretText() const;
    const QString &code() const { return _code; }
    void setCode(const QString &code);
    bool canConfirm() const;
    // In the language shown now.
    QString message() const;
    bool messageIsError() const { return _messageIsError; }
    bool disableDialogOpen() const { return _disableDialogOpen; }
    const std::optional<MfaEnrollment> &enrollment() const { return _enrollment; }

    // Drops set-ups never confirmed and starts a new one.
    Q_INVOKABLE void start();
    // Proves the typed code for the pending set-up; nothing while busy or before six digits.
    Q_INVOKABLE void confirm();
    // Ends the set-up at once; the factor is removed in the background.
    Q_INVOKABLE void cancel();
    // Puts the key, without the blanks of its blocks, on the clipboard.
    Q_INVOKABLE void copyKey();
    // The question before turning two-factor sign-in off.
    Q_INVOKABLE void askDisable();
    Q_INVOKABLE void closeDisableDialog();
    Q_INVOKABLE void confirmDisable();

    // A set-up the backend started: shown with its QR code and key until it is confirmed or
    // cancelled.
    void showEnrollment(const MfaEnrollment &enrollment);

signals:
    void changed();
    void codeChanged();

private:
    BackendClient *client() const;
    QString userId() const;
    void showKey(const QString &key);
    void showFailure(const std::exception_ptr &failure);
    void clearMessage();
    void clearCode();
    QCoro::Task<void> startNow();
    QCoro::Task<void> confirmNow(MfaEnrollment enrollment, QString code);
    QCoro::Task<void> disableNow();

    QPointer<AppState> _state;
    std::optional<MfaEnrollment> _enrollment;
    QString _code;
    bool _busy = false;
    bool _disableDialogOpen = false;
    // The status line: a text key, or a failure worded in the language shown when it is read.
    QString _messageKey;
    std::optional<AuthFailure> _failure;
    bool _messageIsError = false;
    // Last, so that it dies first.
    Liveness _liveness;
};

} // namespace kirt
