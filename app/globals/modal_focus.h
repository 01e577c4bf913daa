#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QQuickItem;
class QJSEngine;

namespace kirt {

// The number of dialog windows open in the whole process: the main screens blur and darken
// while it is 1 or more. Starts at 0, never below; only ModalFocusObserver changes it.
class ModalFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)

public:
    static ModalFocus *instance();
    static ModalFocus *create(QQmlEngine *, QJSEngine *);

    int depth() const { return _depth; }

signals:
    void depthChanged();

private:
    friend class ModalFocusObserver;
    explicit ModalFocus(QObject *parent = nullptr);
    void setDepth(int depth);

    int _depth = 0;
};

// What a window in the window stack is; only dialogs count.
enum class WindowKind { Page, Dialog, PopupMenu };

// The one dialog host: every modal window of the app is opened through it (or watched by it),
// and it keeps ModalFocus.depth. Each change lands in a later turn of the event loop, after the
// work that opened or closed the window, one change per event, so that two dialogs closed
// together lower the count twice.
class ModalFocusObserver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ModalFocusObserver *instance();
    static ModalFocusObserver *create(QQmlEngine *, QJSEngine *);

    void didPush(WindowKind kind);
    void didPop(WindowKind kind);
    void didRemove(WindowKind kind);

    // Counts a dialog (a Qt Quick Popup) from the moment it starts to show until it has closed or
    // is torn down, whichever comes first, and gives keyboard focus back, once it has closed, to
    // the item that had it when the dialog started to show. Menus and drop-downs are never
    // passed here.
    Q_INVOKABLE void watch(QObject *dialog);
    // Makes a dialog from `component` with `properties`, shows it over `parent`'s window, counts
    // it, and deletes it once it has closed.
    Q_INVOKABLE QObject *open(QQmlComponent *component, QObject *parent,
                              const QVariantMap &properties = {});

private slots:
    void _onShowing();
    void _onClosed();
    void _onDestroyed(QObject *dialog);

private:
    explicit ModalFocusObserver(QObject *parent = nullptr);
    void _schedule(int change);

    // Watched dialogs and whether each is counted now.
    QHash<QObject *, bool> _counted;
    // For each open dialog, the item that had the keyboard focus before it.
    QHash<QObject *, QPointer<QQuickItem>> _returnFocus;
};

} // namespace kirt
