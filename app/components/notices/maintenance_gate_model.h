#pragma once

#include "models/maintenance_notice.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace kirt {

class AppState;
class ClockTimer;
class MaintenanceService;

// Who the maintenance notice keeps out: everyone while it is enabled, except an administrator,
// someone who still has to prove a second factor (an administrator may be finishing the
// sign-in), and a signed-out visitor who chose the administrator sign-in. The gate only
// presents the notice; what a user may do is decided by the backend.
bool maintenanceBlocks(const MaintenanceNotice &notice, bool signedIn, bool admin, bool challengePending,
    bool adminSignInChosen);

// The notice's title and message in the UI language, with the app's own texts where the
// operators left them blank.
QString maintenanceTitle(const MaintenanceNotice &notice, bool isGerman);
QString maintenanceMessage(const MaintenanceNotice &notice, bool isGerman);

// The gate around every routed screen: decides whether the maintenance screen covers it or the
// administrators' strip sits above it, and keeps the notice fresh every 60 s and whenever the
// app comes back to the foreground.
class MaintenanceGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool blocking READ blocking NOTIFY changed)
    Q_PROPERTY(bool showAdminStrip READ showAdminStrip NOTIFY changed)
    Q_PROPERTY(bool offersAdminSignIn READ offersAdminSignIn NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
public:
    static constexpr int refreshIntervalMs = 60000;

    // What the gate looks at; empty parts fall back to the process's own.
    struct Sources {
        MaintenanceService *service = nullptr;
        AppState *state = nullptr;
        std::function<bool()> signedIn;
        std::function<bool()> challengePending;
        // The cached administrator flag of the signed-in user.
        std::function<bool()> isAdmin;
    };

    explicit MaintenanceGateModel(QObject *parent = nullptr);
    explicit MaintenanceGateModel(Sources sources, QObject *parent = nullptr);
    ~MaintenanceGateModel() override;

    bool blocking() const { return _blocking; }
    bool showAdminStrip() const { return _showAdminStrip; }
    // The signed-out visitor may step past the notice to sign in as an administrator.
    bool offersAdminSignIn() const { return _blocking && !_signedIn; }
    QString title() const;
    QString message() const;
    // Trimmed; empty when the notice has no picture.
    QString imageUrl() const;

    // "Check again": loads the notice afresh.
    Q_INVOKABLE void retry();
    // The signed-out visitor asked for the administrator sign-in: the notice steps aside for
    // the rest of this run.
    Q_INVOKABLE void chooseAdminSignIn();
    // The application came back to the foreground (or left it).
    void applicationStateChanged(Qt::ApplicationState state);

signals:
    void changed();

private:
    void follow();
    MaintenanceService &service() const;
    AppState *state() const;

    Sources _sources;
    QPointer<ClockTimer> _timer;
    Qt::ApplicationState _appState = Qt::ApplicationActive;
    bool _adminSignInChosen = false;
    bool _signedIn = false;
    bool _blocking = false;
    bool _showAdminStrip = false;
    MaintenanceNotice _notice;
    bool _german = true;
};

} // namespace kirt
