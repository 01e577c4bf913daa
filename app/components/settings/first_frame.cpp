/*
 * Runs a callback once, after the window showing a view has swapped a frame. A view without a
 * window is watched until it gets one, and with no view at all the callback runs on a later turn
 * of the event loop.
 */
#include "first_frame.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace kirt {

namespace {

void watchWindow(QQuickWindow *window, QObject *context, std::function<void()> fn)
{
    // Swapped frames are reported from the render thread; the context's thread runs `fn`.
    QObject::connect(window, &QQuickWindow::frameSwapped, context, std::move(fn), Qt::SingleShotConnection);
}

} // namespace

void afterFirstFrame(QQuickItem *view, QObject *context, std::function<void()> fn)
{
    if (!view) {
        QTimer::singleShot(0, context, std::move(fn));
        return;
    }
    if (QQuickWindow *window = view->window()) {
        watchWindow(window, context, std::move(fn));
        return;
    }
    const auto watched = std::make_shared<bool>(false);
    QObject::connect(view, &QQuickItem::windowChanged, context, [context, fn = std::move(fn), watched](QQuickWindow *window) {
        // This connection stays after the first window, so the flag stops a later move from
        // running the callback again.
        if (!window || *watched)
            return;
        *watched = true;
        watchWindow(window, context, fn);
    });
}

} // namespace kirt
