/*
 * Turns a modal dialog into an awaitable yes or no: it opens the dialog over the window's content,
 * suspends until it closes, then reads its result.
 */
#include "admin_dialog_runner.h"

#include "components/dialogs/dialog_launch.h"
#include "globals/modal_focus.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace kirt {

QCoro::Task<bool> runAdminDialog(QQuickItem *context, QQmlComponent *dialog, QVariantMap properties)
{
    if (!context || !context->window() || !dialog)
        co_return false;
    QObject *shown = ModalFocusObserver::instance()->open(dialog, context->window()->contentItem(), properties);
    const auto closing = std::make_unique<DialogClosing>(shown);
    co_await closing->wait();
    const QVariant result = closing->result();
    // The type check comes first because toBool also converts other types: a result of 1 would
    // read as true, but here it answers false.
    const bool confirmed = result.metaType().id() == QMetaType::Bool && result.toBool();
    co_return confirmed;
}

} // namespace kirt
