#include "dialog_launcher.h"

#include "goal_task_link_model.h"
#include "markdown_link_dialog.h"
#include "workspace_accounts_model.h"

#include "globals/app_state.h"
#include "globals/workspace_controller.h"
#include "models/workspace.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

namespace kirt {

DialogLauncher::DialogLauncher(QObject *parent)
    : QObject(parent)
{
}

void DialogLauncher::showGoalTaskLinkDialog(QQuickItem *context, const QString &goalId)
{
    if (const Node *goal = AppState::of()->findNodeById(goalId))
        kirt::showGoalTaskLinkDialog(context, *goal);
}

void DialogLauncher::showMarkdownLinkDialog(QQuickItem *context, const QString &selectedText, const QJSValue &done)
{
    const QPointer<QQuickItem> caller(context);
    QCoro::connect(kirt::showMarkdownLinkDialog(context, selectedText), this,
        [caller, done](const std::optional<QString> &link) {
            if (!caller || !done.isCallable())
                return;
            QJSValue callback = done;
            callback.call({link ? QJSValue(*link) : QJSValue(QJSValue::NullValue)});
        });
}

void DialogLauncher::showWorkspaceAccountsDialog(QQuickItem *context, const QString &workspaceId)
{
    AppState &state = *AppState::of();
    for (const Workspace &workspace : state.workspaceController().workspaces()) {
        if (workspace.id == workspaceId) {
            QCoro::connect(kirt::showWorkspaceAccountsDialog(context, state, workspace), this, [] {});
            return;
        }
    }
}

} // namespace kirt
