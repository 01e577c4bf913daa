#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// Opens one of the app's dialog views (a QML file of this folder, by its type name) over the
// whole window of `context`, through the one dialog host, which counts it and deletes it once it
// has closed. The properties are set before the dialog shows. Null when the context has no
// window or the view does not load.
QObject *openDialogView(QQuickItem *context, const QString &typeName, const QVariantMap &properties = {});

// Waits for a dialog to close, or to be torn down without closing (a sign-out, the window
// closing). What the dialog answered is read from its `result` property when it closes, while
// the dialog still exists.
class DialogClosing : public QObject {
    Q_OBJECT
public:
    explicit DialogClosing(QObject *dialog);

    // Completes at once when the dialog is already gone.
    QCoro::Task<void> wait();
    QVariant result() const { return _result; }
    bool isDone() const { return _done; }

signals:
    void done();

private slots:
    void _onClosed();
    void _onDestroyed();

private:

    QPointer<QObject> _dialog;
    QVariant _result;
    bool _done = false;
};

} // namespace kirt
