/*
 * Works out under which workspaces an account is visible and lets a tap change that.
 * accountWorkspaceChips() derives the chips from AppState, rebuild() turns them into maps for QML,
 * and tap() derives them afresh before it writes. A write does not touch the list itself: the
 * state's changed signal leads back to rebuild().
 */
#include "account_workspace_chips_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "models/workspace.h"

#include <QCoroTask>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

QList<AccountWorkspaceChip> accountWorkspaceChips(
    AppState &state, const QString &kind, const QString &accountId, std::optional<bool> calendar)
{
    const QList<Workspace> workspaces = state.workspaces();
    if (workspaces.size() < 2)
        return {};
    const QStringList showing = state.workspaceIdsShowingAccount(kind, accountId, calendar);
    QList<AccountWorkspaceChip> chips;
    for (const Workspace &workspace : workspaces) {
        AccountWorkspaceChip chip;
        chip.workspaceId = workspace.id;
        chip.name = workspace.name;
        chip.color = state.getWorkspaceColor(workspace.id);
        chip.shown = showing.contains(workspace.id);
        // A chip that is off is never locked, since showing the account takes nothing away. With
        // the account in B alone out of A and B, A can be switched on while B is locked if the
        // state refuses to hide it there.
        chip.locked = chip.shown && !state.canHideAccountIn(kind, accountId, workspace.id, calendar);
        chips.append(chip);
    }
    return chips;
}

AccountWorkspaceChipsModel::AccountWorkspaceChipsModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &AccountWorkspaceChipsModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &AccountWorkspaceChipsModel::rebuild);
    rebuild();
}

void AccountWorkspaceChipsModel::setAccountKind(const QString &kind)
{
    if (kind == _kind)
        return;
    _kind = kind;
    rebuild();
}

void AccountWorkspaceChipsModel::setAccountId(const QString &accountId)
{
    if (accountId == _accountId)
        return;
    _accountId = accountId;
    rebuild();
}

QVariant AccountWorkspaceChipsModel::calendar() const
{
    return _calendar ? QVariant(*_calendar) : QVariant::fromValue(nullptr);
}

void AccountWorkspaceChipsModel::setCalendar(const QVariant &calendar)
{
    // QML's undefined and null both become no channel, whereas false is a real choice and must
    // stay apart from them.
    const std::optional<bool> channel
        = calendar.isValid() && !calendar.isNull() ? std::optional<bool>(calendar.toBool()) : std::nullopt;
    if (channel == _calendar)
        return;
    _calendar = channel;
    rebuild();
}

QString AccountWorkspaceChipsModel::label() const
{
    return AppTranslations::t(u"account_visible_in"_s, TextLookup::instance()->isGerman());
}

void AccountWorkspaceChipsModel::rebuild()
{
    _chips.clear();
    // QML sets kind and id one after the other, so a half-set model is normal and has no chips;
    // changed is emitted all the same.
    if (!_kind.isEmpty() && !_accountId.isEmpty()) {
        const QString lockedTip
            = AppTranslations::t(u"account_visible_last_workspace"_s, TextLookup::instance()->isGerman());
        for (const AccountWorkspaceChip &chip : accountWorkspaceChips(*AppState::of(), _kind, _accountId, _calendar)) {
            _chips.append(QVariantMap {{u"id"_s, chip.workspaceId}, {u"name"_s, chip.name}, {u"color"_s, chip.color},
                {u"shown"_s, chip.shown}, {u"locked"_s, chip.locked},
                {u"tooltip"_s, chip.locked ? lockedTip : QString()}});
        }
    }
    emit changed();
}

void AccountWorkspaceChipsModel::tap(const QString &workspaceId)
{
    AppState &state = *AppState::of();
    // Fresh chips are used so that the lock and the flipped value follow the current state. An
    // unknown id falls through without effect.
    for (const AccountWorkspaceChip &chip : accountWorkspaceChips(state, _kind, _accountId, _calendar)) {
        if (chip.workspaceId != workspaceId)
            continue;
        if (chip.locked)
            return;
        // The callback is tied to the state, so the model may be destroyed while the write runs.
        QCoro::connect(state.setAccountShown(_kind, _accountId, workspaceId, !chip.shown, _calendar), &state, [] {});
        return;
    }
}

} // namespace kirt
