/*
 * Lets QML open the small dialogs by turning ids into the objects the C++ functions expect and
 * script functions into C++ callbacks. Ids of goals, workspaces and nodes are looked up in the
 * application state at the time of the call. Dialogs that run as coroutines are started and not
 * waited for, so answers arrive later, and each callback first checks that the asking item still
 * exists.
 */
#include "dialog_launcher.h"

#include "calendar_connection_edit_model.h"
#include "goal_task_link_model.h"
#include "google_calendar_picker_model.h"
#include "markdown_link_dialog.h"
#include "searchable_folder_picker_model.h"
#include "searchable_node_picker_model.h"
#include "workspace_accounts_dialog.h"

#include "globals/app_state.h"
#include "globals/workspace_controller.h"
#include "models/workspace.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// A view's callback, called only while the view that asked is still there.
std::function<void(const QString &)> textCallback(QQuickItem *caller, const QJSValue &callback)
{
    // Anything that is not a function, such as undefined, gives an empty std::function, so a
    // receiver has to test it before calling.
    if (!callback.isCallable())
        return {};
    // The weak pointer turns null when the item is deleted, which makes a late answer a no-op
    // instead of a call into a view that has gone.
    return [guard = QPointer<QQuickItem>(caller), callback](const QString &value) {
        if (!guard)
            return;
        QJSValue call = callback;
        call.call({QJSValue(value)});
    };
}

} // namespace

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
    // Two lifetimes matter here: passing `this` ties the continuation to the launcher, while
    // `caller` covers the asking view, which may disappear earlier.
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
            // The empty continuation discards the outcome; nothing here reacts to the dialog's
            // end.
            QCoro::connect(kirt::showWorkspaceAccountsDialog(context, state, workspace), this, [] {});
            return;
        }
    }
}

void DialogLauncher::showSearchableNodePicker(QQuickItem *context, const QStringList &nodeIds, const QString &title,
                                              const QVariantMap &options, const QJSValue &onSelect)
{
    const AppState &state = *AppState::of();
    QList<Node> nodes;
    for (const QString &id : nodeIds) {
        // Unknown ids are dropped and the order of the rest is kept: for a, x, b with x unknown,
        // the picker gets a, b. The nodes are copied, so the list does not depend on pointers into
        // the state.
        if (const Node *node = state.findNodeById(id))
            nodes.append(*node);
    }
    SearchableNodePickerModel::Options chosen;
    // A missing key yields a default QVariant, so absent options become false, an empty string or
    // a null component.
    chosen.allowNone = options.value(u"allowNone"_s).toBool();
    chosen.noneLabel = options.value(u"noneLabel"_s).toString();
    chosen.selectedId = options.value(u"selectedId"_s).toString();
    chosen.header = options.value(u"header"_s).value<QQmlComponent *>();
    // `onClear` takes no argument, so it cannot go through textCallback and repeats the same guard
    // here. When it is not callable, `chosen.onClear` stays as the options type initialises it.
    const QJSValue onClear = options.value(u"onClear"_s).value<QJSValue>();
    if (onClear.isCallable()) {
        chosen.onClear = [guard = QPointer<QQuickItem>(context), onClear] {
            if (!guard)
                return;
            QJSValue call = onClear;
            call.call();
        };
    }
    kirt::showSearchableNodePicker(context, nodes, textCallback(context, onSelect), title, std::move(chosen));
}

void DialogLauncher::showSearchableFolderPicker(QQuickItem *context, const QString &currentFolder, const QJSValue &onSelect)
{
    kirt::showSearchableFolderPicker(context, textCallback(context, onSelect), currentFolder);
}

void DialogLauncher::showGoogleCalendarPicker(QQuickItem *context, const QString &connectionId)
{
    QCoro::connect(openGoogleCalendarPicker(context, connectionId), this, [] {});
}

void DialogLauncher::showM365CalendarEditDialog(QQuickItem *context)
{
    QCoro::connect(openM365CalendarEditDialog(context), this, [] {});
}

void DialogLauncher::showGoogleCalendarEditDialog(QQuickItem *context, const QString &connectionId)
{
    QCoro::connect(openGoogleCalendarEditDialog(context, connectionId), this, [] {});
}

} // namespace kirt
