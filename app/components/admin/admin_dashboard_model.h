#pragma once

#include "models/admin_dashboard_metrics.h"
#include "models/admin_mail.h"
#include "models/admin_revenue.h"
#include "models/admin_user.h"
#include "models/app_announcement.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlComponent;
class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// Where the console's seven parts come from: the admin service, unless a test hands in its own.
struct AdminDashboardLoaders {
    std::function<QCoro::Task<std::optional<QList<AdminMail>>>()> mailLog;
    std::function<QCoro::Task<QSet<QString>>()> adminIds;
    std::function<QCoro::Task<std::optional<AdminDashboardMetrics>>()> metrics;
    std::function<QCoro::Task<QList<AdminUser>>()> users;
    std::function<QCoro::Task<AdminRevenueSummary>()> revenue;
    std::function<QCoro::Task<QList<AppAnnouncement>>()> announcements;
    std::function<QCoro::Task<QString>()> appVersion;
    // The revenue tab's sync with the payment provider; its reply, as the service hands it.
    std::function<QCoro::Task<QJsonObject>()> syncPaddle;

    static AdminDashboardLoaders service();
};

// The admin console: everything its tabs show, loaded in seven parts at once, the visible tab,
// the users tab's search, sort and selection, and the running of its dialogs. It lives as long
// as the console is shown. Only an administrator's console loads; the backend alone decides
// who is one, the device's flag only what is shown. Of loads that overlap, only the newest is
// applied, so an older reload that answers last never brings back older data.
class AdminDashboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The centred progress indicator instead of the tab: while the first load runs.
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(QStringList tabKeys READ tabKeys CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY changed)
    Q_PROPERTY(QString versionChipText READ versionChipText NOTIFY changed)
    Q_PROPERTY(bool versionUnset READ versionUnset NOTIFY changed)
    Q_PROPERTY(bool mailLogAvailable READ mailLogAvailable NOTIFY changed)
    Q_PROPERTY(QVariantMap accountsCard READ accountsCard NOTIFY changed)
    Q_PROPERTY(QVariantMap itemsCard READ itemsCard NOTIFY changed)
    Q_PROPERTY(QVariantMap securityCard READ securityCard NOTIFY changed)
    // The users tab: its switch between accounts and demo accounts, the search, the sort and
    // the selected accounts.
    Q_PROPERTY(QStringList segmentLabels READ segmentLabels NOTIFY changed)
    Q_PROPERTY(int segmentIndex READ segmentIndex NOTIFY changed)
    Q_PROPERTY(bool showGuests READ showGuests NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString sortColumn READ sortColumn NOTIFY changed)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY changed)
    Q_PROPERTY(QStringList selectedIds READ selectedIdList WRITE setSelectedIds NOTIFY changed)

public:
    explicit AdminDashboardModel(QObject *parent = nullptr);
    ~AdminDashboardModel() override;

    // The state the console reads; the app's own one unless a test gives another.
    void setState(AppState *state);
    void setLoaders(AdminDashboardLoaders loaders);

    bool isAdmin() const;
    bool loading() const { return _loading; }
    bool syncing() const { return _syncing; }
    QString error() const { return _error.value_or(QString()); }
    bool showSpinner() const;
    QString tab() const { return _tab; }
    void setTab(const QString &tab);
    static QStringList tabKeys();
    QString appVersion() const { return _appVersion; }
    QString versionChipText() const;
    bool versionUnset() const { return _appVersion.isEmpty(); }
    bool mailLogAvailable() const { return _mailLogAvailable; }
    QVariantMap accountsCard() const;
    QVariantMap itemsCard() const;
    QVariantMap securityCard() const;
    QStringList segmentLabels() const;
    int segmentIndex() const { return _showGuests ? 1 : 0; }
    bool showGuests() const { return _showGuests; }
    QString search() const { return _search; }
    void setSearch(const QString &search);
    QString sortColumn() const { return _sortColumn; }
    bool sortAscending() const { return _sortAscending; }
    QStringList selectedIdList() const;
    void setSelectedIds(const QStringList &ids);

    const std::optional<AdminDashboardMetrics> &metrics() const { return _metrics; }
    const QList<AdminUser> &users() const { return _users; }
    const QList<AdminUser> &guests() const { return _guests; }
    const AdminRevenueSummary &revenue() const { return _revenue; }
    const QList<AppAnnouncement> &announcements() const { return _announcements; }
    const QSet<QString> &adminIds() const { return _adminIds; }
    const QList<AdminMail> &mails() const { return _mails; }
    const QSet<QString> &selectedIds() const { return _selectedIds; }

    // The console is on screen: its first load follows, for an administrator.
    Q_INVOKABLE void start();
    // Loads all seven parts again; nothing for anyone but an administrator.
    Q_INVOKABLE void reload();
    // The revenue tab's sync button: syncs the payment data with the provider, reports the
    // outcome in a snack bar and loads everything again after a success. Nothing while a sync
    // runs.
    Q_INVOKABLE void syncPayments();
    QCoro::Task<void> syncPaymentsTask();
    // The switch of the users tab: 1 shows the demo accounts, anything else the accounts.
    Q_INVOKABLE void chooseSegment(int index);
    // A sort header: the current column flips its direction; another becomes current, ascending
    // for "name" and descending for the others.
    Q_INVOKABLE void sortBy(const QString &column);
    // The users tab's dialogs, over the window of `context`: create an account, delete one (or
    // a demo user), grant or remove the administrator right, and ask before sending the
    // confirmation mail again (no reload after that one).
    Q_INVOKABLE void createAccount(QQuickItem *context, QQmlComponent *dialog);
    Q_INVOKABLE void deleteAccount(QQuickItem *context, QQmlComponent *dialog, const QString &userId);
    Q_INVOKABLE void setAdmin(QQuickItem *context, QQmlComponent *dialog, const QString &userId, bool isAdminNow);
    Q_INVOKABLE void resendConfirmation(QQuickItem *context, QQmlComponent *dialog, const QString &userId);
    QCoro::Task<void> resendConfirmationTask(QQuickItem *context, QQmlComponent *dialog, QString userId);
    // The signed-in operator's address, "" without one.
    QString operatorEmail() const;
    // An account or demo user of the last load.
    std::optional<AdminUser> account(const QString &userId) const;
    // Opens a dialog of the console over the window of `context`; when it closes with true, the
    // success text shows in a snack bar and everything loads again.
    Q_INVOKABLE void runDialog(QQuickItem *context, QQmlComponent *dialog, const QVariantMap &properties,
                               const QString &successKey);

    // The same, awaitable; answers the dialog's answer.
    QCoro::Task<bool> runDialogTask(QQuickItem *context, QQmlComponent *dialog, QVariantMap properties,
                                    QString successKey);
    // One load of the seven parts, awaitable; a newer one started meanwhile wins.
    QCoro::Task<void> loadData();

signals:
    void changed();

private:
    QString _userId() const;
    void _onStateChanged();

    QPointer<AppState> _state;
    AdminDashboardLoaders _loaders;
    bool _started = false;
    bool _loadedOnce = false;
    bool _wasAdmin = false;
    quint64 _generation = 0;

    std::optional<AdminDashboardMetrics> _metrics;
    QList<AdminUser> _users;
    QList<AdminUser> _guests;
    AdminRevenueSummary _revenue;
    QList<AppAnnouncement> _announcements;
    QString _appVersion;
    QSet<QString> _adminIds;
    QList<AdminMail> _mails;
    bool _mailLogAvailable = true;
    bool _loading = false;
    bool _syncing = false;
    std::optional<QString> _error;
    QString _search;
    QString _sortColumn;
    bool _sortAscending = true;
    QString _tab = QStringLiteral("overview");
    bool _showGuests = false;
    QSet<QString> _selectedIds;
};

// Points one of the console's view models at another dashboard: the old one's signals to the
// model are cut and the new one's changes call `onChange`. False when it is the same dashboard.
template<class Model>
bool followDashboard(
    Model *model, QPointer<AdminDashboardModel> &held, AdminDashboardModel *next, void (Model::*onChange)())
{
    if (next == held)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, model, nullptr);
    held = next;
    if (held)
        QObject::connect(held, &AdminDashboardModel::changed, model, onChange);
    return true;
}

} // namespace kirt
