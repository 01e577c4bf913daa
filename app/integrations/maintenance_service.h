#pragma once

#include "models/maintenance_notice.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <stdexcept>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
class DeviceStore;

// The backend refused a change the operators asked for; the message is the backend's own
// reason, shown to the operator as it stands.
class OperatorChangeRefused : public std::runtime_error {
public:
    explicit OperatorChangeRefused(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Holds the maintenance notice that covers the app for everyone but administrators while it
// is enabled. The last notice is kept on the device, so that it shows at once on the next
// start, also offline, and stays in force while the backend cannot be reached.
class MaintenanceService : public QObject {
    Q_OBJECT
public:
    // The process's one service, on the process's backend client.
    static MaintenanceService &instance();
    // client defaults to the process's backend client.
    explicit MaintenanceService(BackendClient *client = nullptr, QObject *parent = nullptr);

    // Shows the notice kept on the device at once, then refreshes it from the backend in the
    // background.
    void start(DeviceStore &store);
    // Loads the notice from the backend; a failure is logged and the notice stays as it was.
    QCoro::Task<void> refresh();
    // Publishes the notice (administrators only, the backend decides) and shows it. A refusal
    // throws OperatorChangeRefused with only the backend's message; other failures are thrown
    // unchanged; nothing changes here in either case.
    QCoro::Task<void> save(MaintenanceNotice notice);

    const MaintenanceNotice &notice() const { return _notice; }

    // The device store key of the kept notice.
    static const QString cacheKey;

signals:
    // After every apply, also when the notice did not change.
    void noticeChanged();

private:
    BackendClient &client() const;
    void apply(const MaintenanceNotice &notice);

    QPointer<BackendClient> _client;
    QPointer<DeviceStore> _store;
    MaintenanceNotice _notice;
    bool _applied = false;
    // Rises with every read begun and every save that landed; a read whose number is no longer
    // the newest drops its answer.
    quint64 _generation = 0;
};

} // namespace kirt
