#pragma once

namespace kirt {

// The fields that a CalDAV account and a mailbox share change the same way in copyWith: a
// value given replaces the field, and unsetErrorMessage empties the error whatever was given.
template<typename Account, typename Changes> void applySharedAccountChanges(Account &account, const Changes &c)
{
    if (c.name)
        account.name = *c.name;
    if (c.accountType)
        account.accountType = *c.accountType;
    if (c.username)
        account.username = *c.username;
    if (c.passwordSecretId)
        account.passwordSecretId = c.passwordSecretId;
    if (c.color)
        account.color = *c.color;
    if (c.isActive)
        account.isActive = *c.isActive;
    if (c.syncStatus)
        account.syncStatus = *c.syncStatus;
    if (c.lastSyncedAt)
        account.lastSyncedAt = c.lastSyncedAt;
    if (c.unsetErrorMessage)
        account.errorMessage.reset();
    else if (c.errorMessage)
        account.errorMessage = c.errorMessage;
    if (c.updatedAt)
        account.updatedAt = c.updatedAt;
}

} // namespace kirt
