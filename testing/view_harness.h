#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace kirt::testing {

// Runs views in a real window for tests: loads QML with the app's module, collects every QML
// warning (a view test fails on any), drives real mouse and key events, and renders the window
// to a picture for review.
class ViewHarness {
public:
    ViewHarness();
    ~ViewHarness();
    ViewHarness(const ViewHarness &) = delete;
    ViewHarness &operator=(const ViewHarness &) = delete;

    QQmlEngine &engine();
    QQuickWindow *window() const { return _window.get(); }

    // Creates the QML text's root item in a shown window of `size`; null (with the errors among
    // the warnings) when it does not load.
    QQuickItem *load(const QByteArray &qml, QSize size = QSize(480, 320), const QVariantMap &properties = {});
    QQuickItem *loadFile(const QString &path, QSize size = QSize(480, 320), const QVariantMap &properties = {});
    // The item or object of that objectName below the loaded root, the window's overlay included.
    template<typename T = QQuickItem> T *find(const QString &objectName) const
    {
        return qobject_cast<T *>(findObject(objectName));
    }
    QObject *findObject(const QString &objectName) const;
    // The item of that objectName in the visual tree below `under` (list rows, whose only
    // parent is their view, are found here); none for a null item.
    static QQuickItem *findItem(QQuickItem *under, const QString &objectName);

    // Every QML warning since the harness started or since the last clear.
    const QStringList &warnings() const { return _warnings; }
    void clearWarnings() { _warnings.clear(); }

    // Real input events through the window.
    void click(QQuickItem *item, QPointF at = QPointF(-1, -1));
    void moveMouse(QQuickItem *item, QPointF at = QPointF(-1, -1));
    void moveMouseTo(QPointF windowPos);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Lets pending events, queued calls and one frame pass.
    void settle();
    // Processes events until `condition` holds (an animation ends, say); false after the timeout.
    // Animations advance by frames, and software rendering on a loaded machine can take a good
    // part of a second per frame, so the timeout only catches a condition that never comes.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 15000);

    QImage grab();
    // Saves the window as NAME.png into the folder that KIRT_SCREENSHOT_DIR names; does nothing
    // when it is unset. Returns the path written.
    QString screenshot(const QString &name);
    // Saves NAME-light-en.png, NAME-light-de.png, NAME-dark-en.png and NAME-dark-de.png,
    // switching the app's theme and language for each, and leaves it light and English.
    void screenshotEveryLook(const QString &name);

    // Compiles and creates every QML file of the app's module; returns one line per file that
    // failed or warned.
    QStringList loadEveryModuleFile();

    // Catches warnings that the engine prints outside its own warnings signal.
    void addWarning(const QString &text) { _warnings << text; }

private:
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    QQuickItem *_root = nullptr;
    QStringList _warnings;
};

} // namespace kirt::testing
