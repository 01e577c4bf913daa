#pragma once

#include "functions/app_version.h"
#include "integrations/product_addresses.h"
#include "models/app_announcement.h"

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// What the operators publish about releases and announcements: the latest and the oldest
// allowed desktop release with its download address, the version text of the user menu, and
// the next announcement the signed-in user has not seen. Nothing here fails towards its
// callers: a failure is logged and the previous values stay.
class AppInfoService : public QObject {
    Q_OBJECT
public:
    // The process's one service, on the process's backend client and this build's addresses.
    static AppInfoService &instance();
    // client defaults to the process's backend client.
    explicit AppInfoService(BackendClient *client = nullptr, ProductAddresses addresses = ProductAddresses::fromBuild(),
        QObject *parent = nullptr);

    // Reads the release settings; every value is trimmed, a missing one is empty.
    QCoro::Task<void> loadVersion();

    const QString &macLatestVersion() const { return _macLatestVersion; }
    const QString &macMinVersion() const { return _macMinVersion; }
    const QString &macDownloadUrl() const { return _macDownloadUrl; }
    const QString &winLatestVersion() const { return _winLatestVersion; }
    const QString &winMinVersion() const { return _winMinVersion; }
    const QString &winDownloadUrl() const { return _winDownloadUrl; }
    // The version text the user menu shows; empty until loaded.
    const QString &version() const { return _version; }

    // The desktop app acts on the Windows release values.
    const QString &desktopLatestVersion() const { return _winLatestVersion; }
    const QString &desktopMinVersion() const { return _winMinVersion; }
    // The published download address when it is https, else the product's web site.
    QString desktopDownloadUrl() const;
    // How this build stands against the published release: none, available or required.
    DesktopUpdateState desktopUpdateState() const;

    // The next announcement for the signed-in user, or none (also on failure).
    QCoro::Task<std::optional<AppAnnouncement>> nextAnnouncement();
    // Records that the user has seen the announcements published up to until. A failure is
    // logged only, so the announcement comes again later.
    QCoro::Task<void> markAnnouncementsSeen(QDateTime until);

    // The announcement of an answer of "next_announcement": the first element of a list when
    // it is an object. Addresses that are not https are not kept: a link leads to the web
    // site instead, an image is left out.
    std::optional<AppAnnouncement> announcementFromReply(const QJsonValue &reply) const;

    // Where the announcement's link leads, through the app's rule for addresses it may hand
    // to the system; none without a link.
    static std::optional<QUrl> announcementLinkUrl(const AppAnnouncement &announcement);

signals:
    void versionChanged(const QString &version);

private:
    BackendClient &client() const;

    QPointer<BackendClient> _client;
    ProductAddresses _addresses;
    QString _macLatestVersion;
    QString _macMinVersion;
    QString _macDownloadUrl;
    QString _winLatestVersion;
    QString _winMinVersion;
    QString _winDownloadUrl;
    QString _version;
};

} // namespace kirt
