#pragma once

#include <QMetaObject>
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

class AppRouter;
class AppState;

// The sign-in card: which of its four tasks it shows (sign in, sign up, ask for a reset mail,
// set a new password after a reset link), the inputs, the checks made before anything is sent,
// the requests through the application state and what their answers show. The card never
// speaks to the backend itself and navigates only through the router.
class AuthScreenModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("globals/app_router.h")
    QML_ELEMENT
    Q_PROPERTY(kirt::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString mode READ modeName NOTIFY changed)
    Q_PROPERTY(bool isGerman READ isGerman NOTIFY changed)
    Q_PROPERTY(QString languageChip READ languageChip NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool googleBusy READ googleBusy NOTIFY changed)
    Q_PROPERTY(bool resending READ resending NOTIFY changed)
    Q_PROPERTY(bool hidePassword READ hidePassword NOTIFY changed)
    Q_PROPERTY(bool hideConfirmation READ hideConfirmation NOTIFY changed)
    Q_PROPERTY(bool updateMails READ updateMails WRITE setUpdateMails NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY inputsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY inputsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY inputsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString infoText READ infoText NOTIFY changed)
    Q_PROPERTY(QString pendingConfirmationEmail READ pendingConfirmationEmail NOTIFY changed)
    // Translation keys of the texts that depend on the task.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString subtitleKey READ subtitleKey NOTIFY changed)
    Q_PROPERTY(QString mainButtonKey READ mainButtonKey NOTIFY changed)
    Q_PROPERTY(QString passwordLabelKey READ passwordLabelKey NOTIFY changed)
    // Which segment of the task switch is raised.
    Q_PROPERTY(bool isSignIn READ isSignIn NOTIFY changed)
    Q_PROPERTY(bool isSignUp READ isSignUp NOTIFY changed)
    // Which rows the card shows.
    Q_PROPERTY(bool showModeSwitch READ showModeSwitch NOTIFY changed)
    Q_PROPERTY(bool showResend READ showResend NOTIFY changed)
    Q_PROPERTY(bool showGoogle READ showModeSwitch NOTIFY changed)
    Q_PROPERTY(bool showEmail READ showEmail NOTIFY changed)
    Q_PROPERTY(bool showPassword READ showPassword NOTIFY changed)
    Q_PROPERTY(bool showForgotLink READ showForgotLink NOTIFY changed)
    Q_PROPERTY(bool showConfirmation READ showConfirmation NOTIFY changed)
    Q_PROPERTY(bool showUpdateMails READ showUpdateMails NOTIFY changed)
    Q_PROPERTY(bool showBackLink READ showBackLink NOTIFY changed)
    Q_PROPERTY(bool showDemoLink READ showModeSwitch NOTIFY changed)
    // Which controls take input now.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool canResend READ canResend NOTIFY changed)
    Q_PROPERTY(bool canLeaveForDemo READ canLeaveForDemo NOTIFY changed)
public:
    // In this order; the order indexes the table of each task's texts.
    enum class Mode { SignIn, SignUp, ForgotPassword, SetNewPassword };
    static constexpr int minPasswordLength = 6;

    // On the process's state and router.
    explicit AuthScreenModel(QObject *parent = nullptr);
    AuthScreenModel(AppState *state, AppRouter *router, QObject *parent = nullptr);
    ~AuthScreenModel() override;

    AppRouter *router() const;
    void setRouter(AppRouter *router);

    Mode mode() const { return _mode; }
    QString modeName() const;
    bool isGerman() const;
    QString languageChip() const;
    bool busy() const { return _busy; }
    bool googleBusy() const { return _googleBusy; }
    bool resending() const { return _resending; }
    bool hidePassword() const { return _hidePassword; }
    bool hideConfirmation() const { return _hideConfirmation; }
    bool updateMails() const { return _updateMails; }
    void setUpdateMails(bool on);
    QString email() const { return _email; }
    void setEmail(const QString &text);
    QString password() const { return _password; }
    void setPassword(const QString &text);
    QString confirmation() const { return _confirmation; }
    void setConfirmation(const QString &text);
    QString errorText() const { return _errorText.value_or(QString()); }
    QString infoText() const { return _infoText.value_or(QString()); }
    QString pendingConfirmationEmail() const { return _pendingConfirmationEmail.value_or(QString()); }

    QString titleKey() const;
    QString subtitleKey() const;
    QString mainButtonKey() const;
    QString passwordLabelKey() const;
    bool isSignIn() const { return _mode == Mode::SignIn; }
    bool isSignUp() const { return _mode == Mode::SignUp; }
    bool showModeSwitch() const { return _mode == Mode::SignIn || _mode == Mode::SignUp; }
    bool showResend() const { return _mode == Mode::SignIn && _pendingConfirmationEmail.has_value(); }
    bool showEmail() const { return _mode != Mode::SetNewPassword; }
    bool showPassword() const { return _mode != Mode::ForgotPassword; }
    bool showForgotLink() const { return _mode == Mode::SignIn; }
    bool showConfirmation() const { return _mode == Mode::SignUp || _mode == Mode::SetNewPassword; }
    bool showUpdateMails() const { return _mode == Mode::SignUp; }
    bool showBackLink() const { return _mode == Mode::ForgotPassword || _mode == Mode::SetNewPassword; }
    bool canSubmit() const { return !_busy && !_googleBusy; }
    bool canResend() const { return !_resending; }
    bool canLeaveForDemo() const { return !_busy; }

    // Shows a task; clears the error and the info, keeps the inputs and the pending address.
    void switchTo(Mode mode);
    // The same by the task's name ("signIn", "signUp", "forgotPassword", "setNewPassword").
    Q_INVOKABLE void setMode(const QString &name);
    Q_INVOKABLE void toggleHidePassword();
    Q_INVOKABLE void toggleHideConfirmation();
    Q_INVOKABLE void toggleUpdateMails();
    Q_INVOKABLE void toggleLanguage();
    // Runs the main button's task. Nothing happens while a request of the card runs.
    Q_INVOKABLE void submit();
    // Enter in a field ("email", "password", "confirmation"): submits, or answers the field
    // the cursor moves to.
    Q_INVOKABLE QString enterIn(const QString &field);
    Q_INVOKABLE void resendConfirmation();
    Q_INVOKABLE void startGoogleSignIn();
    // Opens the demo without an account in the card's language.
    Q_INVOKABLE void openDemo();
    // Reads the reason of a Google sign-in that failed on another screen from the route; the
    // view calls it once its first frame is shown.
    Q_INVOKABLE void showRouteGoogleError();
    // A reset link of ours came back and opened a session.
    void onPasswordRecovery();

signals:
    void changed();
    void inputsChanged();

private:
    QCoro::Task<void> forgotPassword(QString email);
    QCoro::Task<void> setNewPassword(QString password);
    QCoro::Task<void> signInOrUp(QString email, QString password, bool signUp);
    QCoro::Task<void> resend(QString email);
    QCoro::Task<void> google();
    bool refuse(const QString &key);
    void startBusy();
    void failWith(const std::exception_ptr &error);
    void go(const QString &location);
    QString text(const QString &key, const QString &email = {}) const;
    void update();

    QPointer<AppState> _state;
    mutable QPointer<AppRouter> _router;
    QMetaObject::Connection _recovery;
    QMetaObject::Connection _stateChanged;
    Mode _mode = Mode::SignIn;
    bool _busy = false;
    bool _googleBusy = false;
    bool _hidePassword = true;
    bool _hideConfirmation = true;
    bool _updateMails = false;
    bool _resending = false;
    std::optional<QString> _errorText;
    std::optional<QString> _infoText;
    std::optional<QString> _pendingConfirmationEmail;
    QString _email;
    QString _password;
    QString _confirmation;
};

} // namespace kirt
