#include "globals/app_state.h"

#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "globals/workspace_controller.h"
#include "models/workspace.h"

using namespace Qt::StringLiterals;

namespace kirt {

WorkspaceAccountLinks &AppState::accountLinks()
{
    return _accountLinks.get();
}

std::unique_ptr<WorkspaceAccountLinks> AppState::_makeAccountLinks()
{
    // Every callback reads the state when it is called.
    const QPointer<AppState> self(this);
    WorkspaceAccountLinks::Callbacks callbacks;
    callbacks.homeWorkspaceOf = [self](const QString &kind, const QString &accountId) -> std::optional<QString> {
        return self ? self->_homeWorkspaceOf(kind, accountId) : std::nullopt;
    };
    callbacks.currentUserId = [self] { return self ? self->_currentUserIdOrEmpty() : QString(); };
    callbacks.allWorkspaceIds = [self] {
        QStringList ids;
        if (self) {
            for (const Workspace &workspace : self->workspaceController().workspaces())
                ids.append(workspace.id);
        }
        return ids;
    };
    return std::make_unique<WorkspaceAccountLinks>(std::move(callbacks));
}

std::optional<QString> AppState::_homeWorkspaceOf(const QString &kind, const QString &accountId) const
{
    if (kind == u"email") {
        for (const EmailAccount &account : std::as_const(_mailState->accounts)) {
            if (account.id == accountId)
                return account.workspaceId;
        }
    } else if (kind == u"calendar") {
        for (const CalendarAccount &account : std::as_const(_calendarState->accounts)) {
            if (account.id == accountId)
                return account.workspaceId;
        }
    }
    return std::nullopt;
}

void AppState::_clearAccountsAndMail()
{
    *_calendarState = CalendarState();
    _googleCalendars->clear();
    *_mailState = MailState();
    if (_accountLinks.isCreated())
        _accountLinks.get().clear();
}

} // namespace kirt
