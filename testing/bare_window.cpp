// The floor the app's start is measured against: a bare Qt Quick window of the app's size that
// shows one rectangle, reporting its first frame and resident memory as the app does with
// KIRT_STARTUP_REPORT ("first frame after N ms, resident M MB" on standard error), then ending.

#include "support/process_figures.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <atomic>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { color: \"#f7f7f4\" }\n", QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        QTextStream(stderr) << component.errorString();
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    // Taken on the render thread as the frame is swapped, as the app takes it.
    std::atomic<bool> reported = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&reported] {
        if (reported.exchange(true))
            return;
        const qint64 ms = kirt::millisSinceProcessStart().value_or(-1);
        const qint64 resident = kirt::residentBytes().value_or(-1);
        QMetaObject::invokeMethod(qApp, [ms, resident] {
            QTextStream(stderr) << "first frame after " << ms << " ms, resident " << resident / (1024 * 1024) << " MB\n";
            QCoreApplication::quit();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // The app's own window size on a large screen.
    view.resize(1440, 900);
    view.show();
    return app.exec();
}
