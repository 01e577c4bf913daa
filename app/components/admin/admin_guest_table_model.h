#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AdminDashboardModel;

// The demo-user table of the users tab: one row per guest with its dates, items and the time
// left until the backend deletes it. Every row of one build compares with the same moment.
class AdminGuestTableModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AdminDashboardModel *dashboard READ dashboard WRITE setDashboard NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(double chipTint READ chipTint NOTIFY changed)

public:
    explicit AdminGuestTableModel(QObject *parent = nullptr);

    AdminDashboardModel *dashboard() const { return _dashboard; }
    void setDashboard(AdminDashboardModel *dashboard);
    QVariantList rows() const { return _rows; }
    double chipTint() const;

signals:
    void changed();

private:
    void _rebuild();

    QPointer<AdminDashboardModel> _dashboard;
    QVariantList _rows;
};

} // namespace kirt
