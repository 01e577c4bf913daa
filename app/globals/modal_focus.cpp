#include "globals/modal_focus.h"

#include "globals/qml_singleton.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace kirt {

ModalFocus::ModalFocus(QObject *parent)
    : QObject(parent)
{
}

ModalFocus *ModalFocus::instance()
{
    static ModalFocus *focus = new ModalFocus;
    return focus;
}

ModalFocus *ModalFocus::create(QQmlEngine *, QJSEngine *) { return sharedWithQml(instance()); }

void ModalFocus::setDepth(int depth)
{
    depth = std::max(depth, 0);
    if (depth == _depth)
        return;
    _depth = depth;
    emit depthChanged();
}

ModalFocusObserver::ModalFocusObserver(QObject *parent)
    : QObject(parent)
{
}

ModalFocusObserver *ModalFocusObserver::instance()
{
    static ModalFocusObserver *observer = new ModalFocusObserver;
    return observer;
}

ModalFocusObserver *ModalFocusObserver::create(QQmlEngine *, QJSEngine *) { return sharedWithQml(instance()); }

void ModalFocusObserver::didPush(WindowKind kind)
{
    if (kind == WindowKind::Dialog)
        _schedule(+1);
}

void ModalFocusObserver::didPop(WindowKind kind)
{
    if (kind == WindowKind::Dialog)
        _schedule(-1);
}

void ModalFocusObserver::didRemove(WindowKind kind) { didPop(kind); }

void ModalFocusObserver::_schedule(int change)
{
    // The sum is taken when the change lands, so changes queued together add up one by one.
    QMetaObject::invokeMethod(
        this, [change] { ModalFocus::instance()->setDepth(ModalFocus::instance()->depth() + change); },
        Qt::QueuedConnection);
}

void ModalFocusObserver::watch(QObject *dialog)
{
    if (!dialog || _counted.contains(dialog))
        return;
    _counted.insert(dialog, false);
    connect(dialog, SIGNAL(aboutToShow()), this, SLOT(_onShowing()));
    connect(dialog, SIGNAL(closed()), this, SLOT(_onClosed()));
    connect(dialog, &QObject::destroyed, this, &ModalFocusObserver::_onDestroyed);
    if (dialog->property("visible").toBool()) {
        _counted[dialog] = true;
        didPush(WindowKind::Dialog);
    }
}

void ModalFocusObserver::_onShowing()
{
    auto it = _counted.find(sender());
    if (it == _counted.end() || it.value())
        return;
    it.value() = true;
    // The popup takes the focus only after this signal, so the window's focus item is still the
    // one the user was typing in.
    auto *anchor = qobject_cast<QQuickItem *>(sender()->property("parent").value<QObject *>());
    QQuickWindow *window = anchor ? anchor->window() : nullptr;
    _returnFocus.insert(sender(), window ? window->activeFocusItem() : nullptr);
    didPush(WindowKind::Dialog);
}

void ModalFocusObserver::_onClosed()
{
    auto it = _counted.find(sender());
    if (it == _counted.end() || !it.value())
        return;
    it.value() = false;
    // The toolkit has moved the focus to the window's content by now; the user's field gets it
    // back, unless it has gone or left the window meanwhile.
    const QPointer<QQuickItem> previous = _returnFocus.take(sender());
    if (previous && previous->window() && previous->isVisible())
        previous->forceActiveFocus(Qt::PopupFocusReason);
    didPop(WindowKind::Dialog);
}

void ModalFocusObserver::_onDestroyed(QObject *dialog)
{
    // A dialog torn down while open (sign-out, a switch of workspace) is removed from the count.
    _returnFocus.remove(dialog);
    if (_counted.take(dialog))
        didRemove(WindowKind::Dialog);
}

QObject *ModalFocusObserver::open(QQmlComponent *component, QObject *parent, const QVariantMap &properties)
{
    if (!component || !parent)
        return nullptr;
    QQmlContext *context = qmlContext(parent);
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(parent));
    QObject *dialog = component->createWithInitialProperties(initial, context);
    if (!dialog) {
        qWarning().noquote() << "Could not open a dialog:" << component->errorString();
        return nullptr;
    }
    QJSEngine::setObjectOwnership(dialog, QJSEngine::JavaScriptOwnership);
    dialog->setParent(parent);
    watch(dialog);
    connect(dialog, SIGNAL(closed()), dialog, SLOT(deleteLater()));
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

} // namespace kirt
