/*
 * Fetches release settings and announcements from the backend and answers questions about them
 * from memory. loadVersion copies one row of "app_settings" into string members, and the update
 * state and download address are computed from those members, so before a successful load they
 * give only their fallbacks. Announcements are not cached: one remote procedure returns the next
 * one and another records what was seen. The three coroutines call client() inside their try
 * blocks, so a missing client that throws there is logged like a failed request. Addresses from
 * the backend pass an https test before use.
 */
#include "integrations/app_version_service.h"

#include "functions/inline_markdown.h"
#include "integrations/backend_client.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "support/iso_date.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The text form of a settings value, trimmed; empty when it is missing or null.
QString settingText(const QJsonObject &row, const QString &column)
{
    const QJsonValue value = row.value(column);
    if (value.isUndefined() || value.isNull())
        return {};
    // Going through QVariant also gives numbers and booleans a text form, so a JSON 12 reads as
    // "12" where QJsonValue::toString would return an empty string.
    return value.toVariant().toString().trimmed();
}

QJsonObject seenParameters(const QDateTime &until)
{
    return {{u"p_until"_s, formatUtcIso(until)}};
}

} // namespace

AppInfoService &AppInfoService::instance()
{
    // Built on the first call and kept until the process ends; C++ guarantees a single
    // construction even with concurrent first calls.
    static AppInfoService service;
    return service;
}

AppInfoService::AppInfoService(BackendClient *client, ProductAddresses addresses, QObject *parent) :
    QObject(parent), _client(client), _addresses(std::move(addresses))
{ }

BackendClient &AppInfoService::client() const
{
    // Resolved anew on each call, because the QPointer turns null once the client it was given is
    // destroyed.
    return SupabaseService::requireClient(_client);
}

QCoro::Task<void> AppInfoService::loadVersion()
{
    // The service may be destroyed while the request is pending, so self is tested after the await
    // and before a member is written.
    QPointer<AppInfoService> self(this);
    try {
        const RestQuery tableQuery = client().from(u"app_settings"_s).select(u"*"_s);
        const std::optional<QJsonObject> found = co_await tableQuery.fetchMaybeSingle();
        if (!self)
            co_return;
        // No row becomes an empty object, which clears each setting. A failed fetch throws before
        // this point and so leaves the old values.
        const QJsonObject row = found.value_or(QJsonObject());
        _macLatestVersion = settingText(row, u"mac_latest_version"_s);
        _macMinVersion = settingText(row, u"mac_min_version"_s);
        _macDownloadUrl = settingText(row, u"mac_download_url"_s);
        _winLatestVersion = settingText(row, u"win_latest_version"_s);
        _winMinVersion = settingText(row, u"win_min_version"_s);
        _winDownloadUrl = settingText(row, u"win_download_url"_s);
        const QString version = settingText(row, u"app_version"_s);
        // Emitted last, so a slot already sees the new release values, and only when the text
        // differs from the one held.
        if (version != _version) {
            _version = version;
            emit versionChanged(_version);
        }
    } catch (...) {
        logStoreFailure(u"AppInfoService.loadVersion: "_s, std::current_exception());
    }
}

QString AppInfoService::desktopDownloadUrl() const
{
    // Only an https address is handed to the browser; anything else could be tampered with.
    return isHttpsAddress(_winDownloadUrl) ? _winDownloadUrl : _addresses.website.toString();
}

DesktopUpdateState AppInfoService::desktopUpdateState() const
{
    return desktopUpdateStateFor(_winLatestVersion, _winMinVersion);
}

std::optional<AppAnnouncement> AppInfoService::announcementFromReply(const QJsonValue &reply) const
{
    // toArray gives an empty list for whatever is not an array, so null or a bare object ends as
    // no announcement.
    const QJsonArray list = reply.toArray();
    if (list.isEmpty() || !list.first().isObject())
        return std::nullopt;
    AppAnnouncement announcement = AppAnnouncement::fromJson(list.first().toObject());
    // An empty link stays empty, so that announcementLinkUrl can still tell that there is none;
    // only a non-empty address that is not https is replaced.
    if (!announcement.linkUrl.isEmpty() && !isHttpsAddress(announcement.linkUrl))
        announcement.linkUrl = _addresses.website.toString();
    if (!isHttpsAddress(announcement.imageUrl))
        announcement.imageUrl.clear();
    return announcement;
}

std::optional<QUrl> AppInfoService::announcementLinkUrl(const AppAnnouncement &announcement)
{
    if (announcement.linkUrl.trimmed().isEmpty())
        return std::nullopt;
    return openableLinkUrl(announcement.linkUrl);
}

QCoro::Task<std::optional<AppAnnouncement>> AppInfoService::nextAnnouncement()
{
    QPointer<AppInfoService> self(this);
    try {
        const QJsonObject noParameters;
        const QJsonValue reply = co_await client().rpc(u"next_announcement"_s, noParameters);
        // announcementFromReply reads the website address from this object, so it must not run
        // after the service is gone.
        if (!self)
            co_return std::nullopt;
        co_return announcementFromReply(reply);
    } catch (...) {
        logStoreFailure(u"AppInfoService.nextAnnouncement: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

// The time is taken by value, so the coroutine owns it however long the caller's variable lives.
// No member is used after the await, hence no guard on the service.
QCoro::Task<void> AppInfoService::markAnnouncementsSeen(QDateTime until)
{
    try {
        const QJsonObject params = seenParameters(until);
        co_await client().rpc(u"mark_announcements_seen"_s, params);
    } catch (...) {
        logStoreFailure(u"AppInfoService.markAnnouncementsSeen: "_s, std::current_exception());
    }
}

} // namespace kirt
