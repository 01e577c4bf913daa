/*
 * Keeps a copy of the coordinator's offline mark and pending count and derives everything the
 * badge shows from these two values. The coordinator's signals arrive at the same setters that QML
 * writes through, and a setter announces a value only when it differs. No derived value is stored,
 * so there is none to keep in step.
 */
#include "sync_badge_model.h"

#include "chrome_texts.h"
#include "top_bar_rules.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/sync_coordinator.h"

namespace kirt {

SyncBadgeModel::SyncBadgeModel(QObject *parent)
    : SyncBadgeModel(&AppState::of()->sync(), parent)
{
}

SyncBadgeModel::SyncBadgeModel(SyncCoordinator *sync, QObject *parent)
    : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &SyncBadgeModel::changed);
    follow(sync);
}

void SyncBadgeModel::follow(SyncCoordinator *sync)
{
    if (!sync)
        return;
    // The present values are read here because the signals below bring only later ones.
    _offline = sync->isOffline();
    _pendingCount = sync->pendingCount();
    connect(sync, &SyncCoordinator::isOfflineChanged, this, &SyncBadgeModel::setOffline);
    connect(sync, &SyncCoordinator::pendingCountChanged, this, &SyncBadgeModel::setPendingCount);
}

void SyncBadgeModel::setOffline(bool offline)
{
    if (offline == _offline)
        return;
    _offline = offline;
    emit changed();
}

void SyncBadgeModel::setPendingCount(int count)
{
    if (count == _pendingCount)
        return;
    _pendingCount = count;
    emit changed();
}

bool SyncBadgeModel::visible() const
{
    return syncBadgeOf(_offline, _pendingCount).visible;
}

bool SyncBadgeModel::showCount() const
{
    return syncBadgeOf(_offline, _pendingCount).showCount;
}

QString SyncBadgeModel::countText() const
{
    return syncBadgeOf(_offline, _pendingCount).countText;
}

QString SyncBadgeModel::tooltip() const
{
    const SyncBadge badge = syncBadgeOf(_offline, _pendingCount);
    // A hidden badge has an empty tooltip key, so the plural lookup is skipped.
    if (!badge.visible)
        return {};
    return AppTranslations::plural(badge.tooltipKey, _pendingCount, chromeIsGerman());
}

} // namespace kirt
