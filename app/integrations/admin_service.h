#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

struct AdminDashboardMetrics;
struct AdminMail;
struct AdminRevenueSummary;
struct AdminUser;
struct AdminUserDetail;
struct AppAnnouncement;
struct PickedAttachment;

// An admin operation failed; the message is the backend's own reason (or a composed
// "admin_<action>_failed_<status>"), shown to the operator as it stands.
class AdminError : public std::runtime_error {
public:
    explicit AdminError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The admin console's only road to the backend: the "admin-dashboard" function and the
// admin RPCs. It keeps no state and checks no rights of its own: the backend decides who is
// an administrator. Runs on the process's backend client. A refusal or failure that carries
// the backend's reason throws AdminError with that reason; without one (no connection) the
// backend client's own error passes unchanged.
class AdminService {
public:
    static QCoro::Task<QString> fetchAppVersion();
    static QCoro::Task<void> setAppVersion(QString version);
    // Registered users first, then guests, each in the backend's order.
    static QCoro::Task<QList<AdminUser>> fetchUsers();
    static QCoro::Task<AdminUserDetail> fetchUserDetail(QString userId);
    // None when the reply holds no metrics.
    static QCoro::Task<std::optional<AdminDashboardMetrics>> fetchMetrics();
    // None when the backend keeps no mail log.
    static QCoro::Task<std::optional<QList<AdminMail>>> fetchMailLog();
    // The number of mails sent. When some recipients failed, AdminError
    // "admin_mail_partial_failure:<count>" instead, though the other mails went out.
    static QCoro::Task<qint64> sendEmail(QString subject, QString body, QStringList userIds);
    static QCoro::Task<void> createUser(QString email, QString password);
    static QCoro::Task<void> deleteUser(QString userId);
    static QCoro::Task<void> resendEmailConfirmation(QString email);
    static QCoro::Task<QList<AppAnnouncement>> fetchAnnouncements();
    static QCoro::Task<void> saveAnnouncement(AppAnnouncement announcement, bool republish);
    static QCoro::Task<void> deleteAnnouncement(QString announcementId);
    // The public address of the stored image.
    static QCoro::Task<QString> uploadAnnouncementImage(PickedAttachment file);
    static QCoro::Task<AdminRevenueSummary> fetchRevenue();
    static QCoro::Task<QJsonObject> syncPaddle();

    static QCoro::Task<QSet<QString>> fetchAdminIds();
    static QCoro::Task<void> setAdmin(QString userId, bool makeAdmin);
    // Accounts per funnel step in the backend's order; none on any failure (logged).
    static QCoro::Task<std::optional<QList<std::pair<QString, qint64>>>> fetchProductFunnel();
    static QCoro::Task<void> setWindowsRelease(QString latest, QString minimum, QString downloadUrl);
    static QCoro::Task<void> setMacRelease(QString latest, QString minimum, QString downloadUrl);

    // Where the backend's confirmation links lead: its own page saying the address is confirmed.
    static QString authCallbackAddress();

private:
    static QCoro::Task<QJsonObject> _call(QString action, QJsonObject parameters = {});
    static QCoro::Task<void> _callRefusable(QString rpc, QJsonObject parameters);
};

} // namespace kirt
