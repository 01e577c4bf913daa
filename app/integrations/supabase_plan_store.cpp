/*
 * Sends product events and the request for a guest's example board to the backend, each as one
 * remote procedure call. The two treat failure differently: an event's is logged and dropped,
 * while a failed seeding call reaches the caller.
 */
#include "integrations/supabase_plan_store.h"

#include "integrations/backend_client.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"

#include <QCoroTask>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

SupabasePlanStore::SupabasePlanStore(BackendClient *client) : _client(client)
{ }

BackendClient &SupabasePlanStore::client() const
{
    return SupabaseService::requireClient(_client);
}

QCoro::Task<void> SupabasePlanStore::logProductEvent(QString name)
{
    try {
        const QJsonObject parameters {{u"p_event"_s, name}};
        co_await client().rpc(u"log_product_event"_s, parameters);
    } catch (...) {
        logStoreFailure(u"Product event "_s + name + u" not recorded: "_s, std::current_exception());
    }
}

QCoro::Task<qint64> SupabasePlanStore::seedGuestBoard(QString languageCode)
{
    const QJsonObject parameters {{u"p_lang"_s, languageCode}};
    const QJsonValue answer = co_await client().rpc(u"seed_guest_board"_s, parameters);
    // Anything but a count a board can hold (a text, an object, an absurd number) counts as none.
    if (!answer.isDouble() || !(std::abs(answer.toDouble()) < 1e15))
        co_return 0;
    // Drops a fraction, so 12.7 gives 12. The bound above keeps the cast within qint64, and its
    // negated comparison turns NaN away too.
    co_return qint64(std::trunc(answer.toDouble()));
}

} // namespace kirt
