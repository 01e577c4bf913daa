#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AdminDashboardModel;

// The account table of the users tab: the visible rows with everything each shows, the header
// box, the sort headers and the selection for mail. It holds nothing of its own: every value
// comes from the dashboard, and every change goes back to it.
class AdminUserTableModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AdminDashboardModel *dashboard READ dashboard WRITE setDashboard NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY changed)
    // Qt::CheckState: 0 unticked, 1 mixed, 2 ticked.
    Q_PROPERTY(int headerCheckState READ headerCheckState NOTIFY changed)
    Q_PROPERTY(bool headerCheckEnabled READ headerCheckEnabled NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString mailSelectedLabel READ mailSelectedLabel NOTIFY changed)
    // One per sortable column: key, label, active, ascending.
    Q_PROPERTY(QVariantList headers READ headers NOTIFY changed)
    // The tints of a selected row, the avatar and the chips, by theme.
    Q_PROPERTY(double selectedTint READ selectedTint NOTIFY changed)
    Q_PROPERTY(double avatarTint READ avatarTint NOTIFY changed)
    Q_PROPERTY(double chipTint READ chipTint NOTIFY changed)

public:
    explicit AdminUserTableModel(QObject *parent = nullptr);

    AdminDashboardModel *dashboard() const { return _dashboard; }
    void setDashboard(AdminDashboardModel *dashboard);
    QVariantList rows() const { return _rows; }
    int visibleCount() const { return int(_rows.size()); }
    int headerCheckState() const { return _headerCheckState; }
    bool headerCheckEnabled() const { return !_rows.isEmpty(); }
    int selectedCount() const { return int(_selectedForMail.size()); }
    QString mailSelectedLabel() const;
    QVariantList headers() const;
    double selectedTint() const;
    double avatarTint() const;
    double chipTint() const;
    // Ids of the accounts a mail to the selection goes to, in the table's order.
    QStringList selectedForMail() const { return _selectedForMail; }

    Q_INVOKABLE void toggleHeader();
    Q_INVOKABLE void toggleRow(const QString &id);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void setSearch(const QString &text);
    Q_INVOKABLE void sort(const QString &key);

signals:
    void changed();

private:
    void _rebuild();

    QPointer<AdminDashboardModel> _dashboard;
    QVariantList _rows;
    QStringList _visibleIds;
    QStringList _selectedForMail;
    int _headerCheckState = 0;
};

} // namespace kirt
