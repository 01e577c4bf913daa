#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The guest-to-account dialog. In e-mail mode it links an address to the guest user, which
// then gets a confirmation link; in password mode, after that link, it sets the password. The
// same backend user stays throughout, so the board is kept.
class GuestAccountModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool passwordMode READ passwordMode WRITE setPasswordMode NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY inputsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY inputsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hidePassword READ hidePassword NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString sentAddress READ sentAddress NOTIFY changed)
    Q_PROPERTY(bool sent READ sent NOTIFY changed)
    Q_PROPERTY(bool showEmailField READ showEmailField NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString mainButtonKey READ mainButtonKey NOTIFY changed)
    Q_PROPERTY(QString leadingIcon READ leadingIcon NOTIFY changed)
    Q_PROPERTY(bool closable READ closable NOTIFY changed)
public:
    static constexpr int minPasswordLength = 6;

    explicit GuestAccountModel(QObject *parent = nullptr);
    explicit GuestAccountModel(AppState *state, QObject *parent = nullptr);
    ~GuestAccountModel() override;

    bool passwordMode() const { return _passwordMode; }
    void setPasswordMode(bool on);
    QString email() const { return _email; }
    void setEmail(const QString &text);
    QString password() const { return _password; }
    void setPassword(const QString &text);
    bool busy() const { return _busy; }
    bool hidePassword() const { return _hidePassword; }
    QString errorText() const { return _errorText.value_or(QString()); }
    QString sentAddress() const { return _sentAddress.value_or(QString()); }
    bool sent() const { return _sentAddress.has_value(); }
    bool showEmailField() const { return !_passwordMode && !sent(); }
    QString titleKey() const;
    QString description() const;
    QString mainButtonKey() const;
    QString leadingIcon() const;
    // A confirmed address without a password is an account nobody can sign in to: the
    // password dialog is left by saving a password or by signing out, never by closing it.
    bool closable() const { return !_passwordMode; }

    Q_INVOKABLE void toggleHidePassword();
    // Checks the input and sends it; nothing happens while a submit runs.
    Q_INVOKABLE void submit();
    // Enter in a field: submits unless busy.
    Q_INVOKABLE void enter();
    // Back to a fresh dialog, for the next time it opens.
    Q_INVOKABLE void reset();
    // Password mode's way out: ends the session (the router then shows the sign-in screen).
    Q_INVOKABLE void signOut();

signals:
    void changed();
    void inputsChanged();
    // The dialog is done: true after a saved password.
    void finished(bool result);

private:
    QCoro::Task<void> link(QString email);
    QCoro::Task<void> savePassword(QString password);
    QCoro::Task<void> leave();
    void failWith(const std::exception_ptr &error);
    bool isGerman() const;

    QPointer<AppState> _state;
    bool _passwordMode = false;
    QString _email;
    QString _password;
    bool _busy = false;
    bool _hidePassword = true;
    std::optional<QString> _errorText;
    std::optional<QString> _sentAddress;
};

} // namespace kirt
