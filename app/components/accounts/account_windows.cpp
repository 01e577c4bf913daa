/*
 * Opens the account windows by loading a QML type by name and handing it to the shared modal host.
 * The invokable methods forward to the static ones, and both end in openWindow, which differs per
 * window just in the type name. Nothing is kept between calls.
 */
#include "account_windows.h"

#include "globals/modal_focus.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

QObject *openWindow(QQuickItem *context, const QString &typeName, const QString &accountId)
{
    // An item outside a window has no content item to lay the dialog over.
    if (!context || !context->window())
        return nullptr;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        return nullptr;
    // "EmailAccountModal" becomes the file EmailAccountModal.qml in the app's resources, so
    // renaming that file breaks this at run time, not at build time.
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Kirt/components/accounts/"_s + typeName + u".qml"_s));
    if (component.isError()) {
        qWarning().noquote() << "Could not load the window" << typeName << component.errorString();
        return nullptr;
    }
    // The account id goes in as an initial property.
    return ModalFocusObserver::instance()->open(
        &component, context->window()->contentItem(), {{u"accountId"_s, accountId}});
}

} // namespace

AccountWindows::AccountWindows(QObject *parent)
    : QObject(parent)
{
}

QObject *AccountWindows::openEmailAccount(QQuickItem *context, const QString &accountId)
{
    return openEmailAccountWindow(context, accountId);
}

QObject *AccountWindows::openCalendarAccount(QQuickItem *context, const QString &accountId)
{
    return openCalendarAccountWindow(context, accountId);
}

QObject *AccountWindows::openEmailAccountWindow(QQuickItem *context, const QString &accountId)
{
    return openWindow(context, u"EmailAccountModal"_s, accountId);
}

QObject *AccountWindows::openCalendarAccountWindow(QQuickItem *context, const QString &accountId)
{
    return openWindow(context, u"CalendarAccountModal"_s, accountId);
}

} // namespace kirt
