#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class SyncCoordinator;

// The badge of writes that have not reached the backend. It follows the sync coordinator's
// offline mark and pending count directly, so a change redraws the badge alone.
class SyncBadgeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool offline READ offline WRITE setOffline NOTIFY changed)
    Q_PROPERTY(int pendingCount READ pendingCount WRITE setPendingCount NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool showCount READ showCount NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)

public:
    // Follows the state's coordinator.
    explicit SyncBadgeModel(QObject *parent = nullptr);
    // Follows the given coordinator; null follows nothing.
    SyncBadgeModel(SyncCoordinator *sync, QObject *parent);

    bool offline() const { return _offline; }
    void setOffline(bool offline);
    int pendingCount() const { return _pendingCount; }
    void setPendingCount(int count);

    bool visible() const;
    bool showCount() const;
    QString countText() const;
    QString tooltip() const;

signals:
    void changed();

private:
    void follow(SyncCoordinator *sync);

    bool _offline = false;
    int _pendingCount = 0;
};

} // namespace kirt
