#pragma once

#include <QString>

#include <optional>

namespace kirt {

// Whether to show the banner that asks the user if they want mails about updates: only to a
// signed-in, non-guest user outside onboarding who has not chosen yet, and only once the
// choice has been read for that very user (right after a switch of users it has not).
bool shouldAskForUpdateMails(std::optional<bool> updateMailsChoice, bool isGuestSession,
    const std::optional<QString> &choiceReadForUserId, bool onboardingActive,
    const std::optional<QString> &currentUserId);

} // namespace kirt
