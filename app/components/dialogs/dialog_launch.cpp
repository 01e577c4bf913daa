/*
 * Loads a dialog's QML file by type name, hands it to the modal host to open, and lets a coroutine
 * wait until such a dialog ends. Closing and destruction both lead to one `done` signal: whichever
 * comes first sets `_done`, and the later one is ignored, so a result already read is kept.
 */
#include "dialog_launch.h"

#include "globals/modal_focus.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace kirt {

using namespace Qt::StringLiterals;

QObject *openDialogView(QQuickItem *context, const QString &typeName, const QVariantMap &properties)
{
    if (!context || !context->window())
        return nullptr;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        return nullptr;
    // The dialog covers the whole window, whichever item asked for it.
    QQuickItem *cover = context->window()->contentItem();
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Kirt/components/dialogs/"_s + typeName + u".qml"_s));
    if (component.isError()) {
        qWarning().noquote() << "Could not load the dialog" << typeName << component.errorString();
        return nullptr;
    }
    return ModalFocusObserver::instance()->open(&component, cover, properties);
}

DialogClosing::DialogClosing(QObject *dialog)
    : _dialog(dialog)
{
    if (!dialog) {
        _done = true;
        return;
    }
    // Connected by name because a plain QObject pointer does not expose the dialog's `closed`
    // signal at compile time.
    connect(dialog, SIGNAL(closed()), this, SLOT(_onClosed()));
    connect(dialog, &QObject::destroyed, this, &DialogClosing::_onDestroyed);
}

void DialogClosing::_onClosed()
{
    if (_done)
        return;
    _result = _dialog ? _dialog->property("result") : QVariant();
    _done = true;
    emit done();
}

void DialogClosing::_onDestroyed()
{
    if (_done)
        return;
    // The dialog went away without closing, so the result stays an invalid QVariant.
    _done = true;
    emit done();
}

QCoro::Task<void> DialogClosing::wait()
{
    // `done` is emitted only once, so awaiting it afterwards would never resume.
    if (_done)
        co_return;
    co_await qCoro(this, &DialogClosing::done);
}

} // namespace kirt
