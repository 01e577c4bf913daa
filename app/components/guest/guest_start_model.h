#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppRouter;
class AppState;

// The language a demo starts in: the link's "lang" when it is "de" or "en", else the system's
// language ("de" for German, "en" for any other).
QString demoLanguage(const QString &langParameter, const QString &systemLocaleName);

// The screen of "/demo": stores the demo's language, then signs in as a guest and goes home;
// a failure shows why and offers to try again or to go to sign-in.
class GuestStartModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("globals/app_router.h")
    QML_ELEMENT
    Q_PROPERTY(kirt::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    // On the process's state and router, with the system's locale.
    explicit GuestStartModel(QObject *parent = nullptr);
    GuestStartModel(AppState *state, AppRouter *router, const QString &systemLocaleName, QObject *parent = nullptr);
    ~GuestStartModel() override;

    AppRouter *router() const;
    void setRouter(AppRouter *router);

    bool loading() const { return !_errorText.has_value(); }
    QString titleKey() const;
    QString errorText() const { return _errorText.value_or(QString()); }

    // Sets the demo's language and starts the guest session; the view calls it after its
    // first frame and from the retry button. A start already running is not repeated.
    Q_INVOKABLE void start();
    Q_INVOKABLE void toSignIn();

signals:
    void changed();

private:
    QCoro::Task<void> signIn();

    QPointer<AppState> _state;
    mutable QPointer<AppRouter> _router;
    QString _systemLocaleName;
    std::optional<QString> _errorText;
    bool _running = false;
};

} // namespace kirt
