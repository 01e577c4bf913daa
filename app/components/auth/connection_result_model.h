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

// The text of a failed Microsoft 365 connection on its result screen: "m365_connect_failed"
// without a reason, else the connection's failure text of the reason.
QString m365ConnectedFailureText(const QString &reason, bool isGerman);

// The screens of "/google-connected" and "/m365-connected": the browser comes back from a
// calendar connection with "status" ("confirm" with "code" and "state", "ok", or "error" with
// a "reason"). The screen finishes the connection when asked to, loads what it brings, tells
// the outcome in a snack bar and goes home.
class ConnectionResultModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("globals/app_router.h")
    QML_ELEMENT
    Q_PROPERTY(kirt::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    // "google" or "m365".
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY changed)
public:
    // On the process's state and router.
    explicit ConnectionResultModel(QObject *parent = nullptr);
    ConnectionResultModel(AppState *state, AppRouter *router, QObject *parent = nullptr);
    ~ConnectionResultModel() override;

    AppRouter *router() const;
    void setRouter(AppRouter *router);
    QString provider() const { return _provider; }
    void setProvider(const QString &provider);

    // Runs once, after the screen's first frame.
    Q_INVOKABLE void start();

signals:
    void changed();

private:
    QCoro::Task<void> finishGoogle();
    QCoro::Task<void> finishM365();

    QPointer<AppState> _state;
    mutable QPointer<AppRouter> _router;
    QString _provider;
    bool _started = false;
};

} // namespace kirt
