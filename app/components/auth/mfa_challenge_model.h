#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppRouter;
class AppState;

// The screen of "/mfa": a password (or reset-link) sign-in of an account with two-factor
// sign-in still owes the code from the authenticator app. The code is sent as soon as it is
// complete; a wrong one empties the field and says why. The user may sign out instead.
class MfaChallengeModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("globals/app_router.h")
    QML_ELEMENT
    Q_PROPERTY(kirt::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    // The recovery form after a password-reset link ("/mfa?reset=1").
    Q_PROPERTY(bool recovery READ recovery NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
public:
    // On the process's state and router.
    explicit MfaChallengeModel(QObject *parent = nullptr);
    MfaChallengeModel(AppState *state, AppRouter *router, QObject *parent = nullptr);
    ~MfaChallengeModel() override;

    AppRouter *router() const;
    void setRouter(AppRouter *router);

    bool recovery() const;
    QString code() const { return _code; }
    // Every change of the field: kept, then sent when it completes a code.
    void setCode(const QString &code);
    bool busy() const { return _busy; }
    bool canSubmit() const;
    // In the language the views show.
    QString errorText() const;
    QString supportEmail() const;

    // Sends the code; nothing while busy or while the code is not complete.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void signOut();

signals:
    void changed();
    // The code was refused: the field is emptied and takes the focus for the next code.
    void codeRefused();

private:
    QCoro::Task<void> verify(QString code);
    QCoro::Task<void> leave();

    QPointer<AppState> _state;
    mutable QPointer<AppRouter> _router;
    QString _code;
    bool _busy = false;
    // The refusal in English and in German, worked out once: the views may switch languages.
    QString _errorEnglish;
    QString _errorGerman;
};

} // namespace kirt
