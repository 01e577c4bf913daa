/*
 * Holds one pending authorisation request in a single in-memory state and mirrors it to the device
 * store when there is one. start has to run first for an id to survive a restart, since it
 * supplies the store that remember and clear write to; without a store they work in memory only.
 * peek leaves a live id in place, so whoever uses the id calls clear afterwards.
 */
#include "globals/pending_oauth_consent.h"

#include "support/device_store.h"

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct Pending {
    DeviceStore *store = nullptr;
    std::optional<QString> id;
    std::optional<QDateTime> at;
};

Pending &pending()
{
    static Pending state;
    return state;
}

} // namespace

const QString PendingOAuthConsent::idKey = u"pending_oauth_consent_id"_s;
const QString PendingOAuthConsent::atKey = u"pending_oauth_consent_at"_s;

void PendingOAuthConsent::start(DeviceStore *store)
{
    Pending &state = pending();
    state = Pending {store, std::nullopt, std::nullopt};
    if (!store)
        return;
    const std::optional<QString> id = store->getString(idKey);
    const std::optional<qint64> at = store->getInt(atKey);
    // Both halves must be present: an id without its time cannot be aged, so it is ignored.
    if (id && !id->isEmpty() && at) {
        state.id = *id;
        state.at = QDateTime::fromMSecsSinceEpoch(*at);
    }
}

void PendingOAuthConsent::remember(const QString &authorizationId, const QDateTime &now)
{
    if (authorizationId.isEmpty())
        return;
    Pending &state = pending();
    state.id = authorizationId;
    state.at = now;
    if (state.store) {
        state.store->setString(idKey, authorizationId);
        state.store->setInt(atKey, now.toMSecsSinceEpoch());
    }
}

std::optional<QString> PendingOAuthConsent::peek(const QDateTime &now)
{
    Pending &state = pending();
    if (!state.id || !state.at)
        return std::nullopt;
    // A time ahead of now (a clock set back) counts as fresh only up to the same lifetime.
    if (qAbs(state.at->msecsTo(now)) > lifetimeSeconds * 1000) {
        // Clearing removes the stored pair too, so a restart does not bring the expired id back.
        clear();
        return std::nullopt;
    }
    return state.id;
}

void PendingOAuthConsent::clear()
{
    Pending &state = pending();
    state.id.reset();
    state.at.reset();
    if (state.store) {
        state.store->remove(idKey);
        state.store->remove(atKey);
    }
}

} // namespace kirt
