#pragma once

namespace QCoro {
template<typename T> class Task;
}
class QQuickItem;

namespace kirt {

class AppState;
struct Workspace;

// The user has any mail account, CalDAV account, Microsoft 365 or Google connection.
bool hasMailOrCalendarAccount(AppState &state);

// After a workspace was created: asks which accounts it shows. Completes when the dialog has
// closed, or at once when the user has no account to ask about.
QCoro::Task<void> showWorkspaceAccountsDialog(QQuickItem *context, AppState &state, Workspace workspace);

} // namespace kirt
