/*
 * Answers from its arguments alone, so callers must ask again whenever one changes.
 */
#include "functions/update_mails.h"

namespace kirt {

bool shouldAskForUpdateMails(std::optional<bool> updateMailsChoice, bool isGuestSession,
    const std::optional<QString> &choiceReadForUserId, bool onboardingActive,
    const std::optional<QString> &currentUserId)
{
    // Two empty ids compare equal, hence the first check; a stored no counts as a choice.
    return currentUserId && choiceReadForUserId == currentUserId && !isGuestSession && !onboardingActive
        && !updateMailsChoice;
}

} // namespace kirt
