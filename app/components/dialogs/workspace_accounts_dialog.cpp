/*
 * Opens the account dialog for a workspace only when the user has something to choose from,
 * handing it the id and name as properties and staying suspended until it closes.
 */
#include "workspace_accounts_dialog.h"

#include "dialog_launch.h"

#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "models/workspace.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QVariantMap>

#include <memory>

namespace kirt {

using namespace Qt::StringLiterals;

bool hasMailOrCalendarAccount(AppState &state)
{
    return !state.mailState().accounts.isEmpty() || !state.calendarState().accounts.isEmpty()
        || state.calendarState().m365Connection.has_value() || !state.googleCalendars().connections.isEmpty();
}

// The workspace is taken by value, so the coroutine frame owns it; context and state are not used
// here once the task has suspended.
QCoro::Task<void> showWorkspaceAccountsDialog(QQuickItem *context, AppState &state, Workspace workspace)
{
    if (!hasMailOrCalendarAccount(state))
        co_return;
    QVariantMap properties;
    properties.insert(u"workspaceId"_s, workspace.id);
    properties.insert(u"workspaceName"_s, workspace.name);
    QObject *dialog = openDialogView(context, u"WorkspaceAccountsDialog"_s, properties);
    const auto closing = std::make_unique<DialogClosing>(dialog);
    co_await closing->wait();
}

} // namespace kirt
