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

// Where a Google sign-in that came back as the route "/google-login" ends: the home page for an
// empty reason, else the sign-in screen with the reason as its "google_error".
QString googleLoginScreenTarget(const QString &reason);

// The screen of "/google-login": finishes the sign-in that the product's callback page handed
// back ("status" "confirm" with "code" and "state", or a failure "reason") and moves on.
class GoogleLoginScreenModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("globals/app_router.h")
    QML_ELEMENT
    Q_PROPERTY(kirt::AppRouter *router READ router WRITE setRouter NOTIFY changed)
public:
    // On the process's state and router.
    explicit GoogleLoginScreenModel(QObject *parent = nullptr);
    GoogleLoginScreenModel(AppState *state, AppRouter *router, QObject *parent = nullptr);
    ~GoogleLoginScreenModel() override;

    AppRouter *router() const;
    void setRouter(AppRouter *router);

    // Runs once, after the screen's first frame.
    Q_INVOKABLE void start();

signals:
    void changed();

private:
    QCoro::Task<void> finish();

    QPointer<AppState> _state;
    mutable QPointer<AppRouter> _router;
    bool _started = false;
};

} // namespace kirt
