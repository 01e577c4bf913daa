#include "integrations/maintenance_service.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/device_copy.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "support/device_store.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

QJsonObject saveParameters(const MaintenanceNotice &notice)
{
    return {{u"p_enabled"_s, notice.enabled}, {u"p_title"_s, notice.title}, {u"p_message"_s, notice.message},
        {u"p_title_en"_s, notice.titleEn}, {u"p_message_en"_s, notice.messageEn}, {u"p_image_url"_s, notice.imageUrl}};
}

} // namespace

const QString MaintenanceService::cacheKey = u"maintenance_notice_cache"_s;

OperatorChangeRefused::OperatorChangeRefused(const QString &message) : std::runtime_error(message.toStdString())
{ }

MaintenanceService &MaintenanceService::instance()
{
    static MaintenanceService service;
    return service;
}

MaintenanceService::MaintenanceService(BackendClient *client, QObject *parent) : QObject(parent), _client(client)
{ }

BackendClient &MaintenanceService::client() const
{
    return SupabaseService::requireClient(_client);
}

void MaintenanceService::start(DeviceStore &store)
{
    _store = &store;
    const std::optional<QJsonDocument> kept = readDeviceCopy(store, cacheKey, u"MaintenanceService.start: "_s);
    if (kept && kept->isObject())
        apply(MaintenanceNotice::fromJson(kept->object()));
    refresh();
}

QCoro::Task<void> MaintenanceService::refresh()
{
    QPointer<MaintenanceService> self(this);
    // Only the newest read may apply, and none begun before a save landed: an older answer
    // coming late would put back what the save replaced, on screen and in the kept copy.
    const quint64 generation = ++_generation;
    try {
        const RestQuery tableQuery = client().from(u"app_maintenance"_s).select(u"*"_s);
        const std::optional<QJsonObject> row = co_await tableQuery.fetchMaybeSingle();
        if (!self || generation != _generation)
            co_return;
        // No row means maintenance is off.
        apply(MaintenanceNotice::fromJson(row.value_or(QJsonObject())));
    } catch (...) {
        logStoreFailure(u"MaintenanceService.refresh: "_s, std::current_exception());
    }
}

QCoro::Task<void> MaintenanceService::save(MaintenanceNotice notice)
{
    QPointer<MaintenanceService> self(this);
    const QJsonObject params = saveParameters(notice);
    try {
        co_await client().rpc(u"admin_set_maintenance"_s, params);
    } catch (const BackendError &error) {
        // An answer of the backend carries its reason; no answer at all stays what it is.
        if (error.status() == 0)
            throw;
        throw OperatorChangeRefused(error.message());
    }
    if (!self)
        co_return;
    ++_generation;
    apply(notice);
}

void MaintenanceService::apply(const MaintenanceNotice &notice)
{
    // After the first notice, an answer that changes nothing tells the screens nothing.
    const bool changed = !_applied || notice != _notice;
    _applied = true;
    _notice = notice;
    if (changed)
        emit noticeChanged();
    if (!_store)
        return;
    try {
        writeDeviceCopy(*_store, cacheKey, QJsonDocument(notice.toJson()));
    } catch (const std::exception &error) {
        qDebug().noquote() << u"MaintenanceService._apply: "_s + QString::fromUtf8(error.what());
    }
}

} // namespace kirt
