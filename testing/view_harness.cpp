#include "testing/view_harness.h"

#include "globals/modal_focus.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "qml_module.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>
#include <QQuickWindow>
#include <QTest>

#include <dlfcn.h>

namespace kirt::testing {
namespace {

ViewHarness *current = nullptr;
QtMessageHandler previousHandler = nullptr;

bool isQmlMessage(const QMessageLogContext &context, const QString &text)
{
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    return category == u"qml" || category == u"js" || category.startsWith(u"qt.qml")
        || category.startsWith(u"qt.quick") || text.contains(u".qml:") || text.contains(u"qrc:/");
}

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (current && type != QtDebugMsg && type != QtInfoMsg && isQmlMessage(context, text))
        current->addWarning(text);
    if (previousHandler)
        previousHandler(type, context, text);
}

QPointF centreOr(QQuickItem *item, QPointF at)
{
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
    return item->mapToScene(local);
}

// Mesa unloads its software GL driver at exit, after which the leak checker can no longer
// name the driver's own allocations that live for the whole run. Keeping the driver mapped lets
// the suppression list name it.
void keepGlDriverMapped()
{
    static const bool kept = [] {
        for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
            if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
                return true;
        return false;
    }();
    Q_UNUSED(kept);
}

} // namespace

ViewHarness::ViewHarness()
    : _engine(std::make_unique<QQmlEngine>())
{
    keepGlDriverMapped();
    registerQmlModule(*_engine);
    _engine->setOutputWarningsToStandardError(true);
    QObject::connect(_engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &errors) {
        for (const QQmlError &e : errors)
            _warnings << e.toString();
    });
    current = this;
    previousHandler = qInstallMessageHandler(collect);
}

ViewHarness::~ViewHarness()
{
    qInstallMessageHandler(previousHandler);
    current = nullptr;
    delete _root;
    _root = nullptr;
    _window.reset();
    _engine.reset();
    // A dialog still closing or torn down with the window lowers the process-wide dialog count
    // in a later turn of the event loop; the next view must not start dimmed behind it.
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::sendPostedEvents();
    while (ModalFocus::instance()->depth() > 0 && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QQmlEngine &ViewHarness::engine() { return *_engine; }

QQuickItem *ViewHarness::load(const QByteArray &qml, QSize size, const QVariantMap &properties)
{
    QQmlComponent component(_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/view_test/View.qml")));
    if (component.isError()) {
        _warnings << component.errorString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        _warnings << component.errorString();
        delete object;
        return nullptr;
    }
    if (!_window) {
        _window = std::make_unique<QQuickWindow>();
        _window->setColor(Qt::white);
    }
    delete _root;
    _root = item;
    _window->resize(size);
    item->setParentItem(_window->contentItem());
    if (item->width() <= 0 || item->height() <= 0)
        item->setSize(size);
    _window->show();
    _window->requestActivate();
    // A window never shown takes no input and gives no pictures: the test fails on it. The wait
    // ends as soon as it is shown, so only a machine that never shows it waits it out.
    if (!QTest::qWaitForWindowExposed(_window.get(), 30000))
        _warnings << QStringLiteral("the test window was never shown");
    settle();
    return item;
}

QQuickItem *ViewHarness::loadFile(const QString &path, QSize size, const QVariantMap &properties)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        _warnings << u"cannot read " + path;
        return nullptr;
    }
    return load(file.readAll(), size, properties);
}

QQuickItem *ViewHarness::findItem(QQuickItem *under, const QString &objectName)
{
    if (!under)
        return nullptr;
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

QObject *ViewHarness::findObject(const QString &objectName) const
{
    if (!_window)
        return nullptr;
    if (_root) {
        if (_root->objectName() == objectName)
            return _root;
        if (QObject *found = _root->findChild<QObject *>(objectName))
            return found;
    }
    // Pop-ups live in the window's overlay, not under the root item.
    if (QObject *found = _window->contentItem()->findChild<QObject *>(objectName))
        return found;
    // A pop-up's entries hang below its item in the overlay but are the QObject children of
    // whoever created them, so only the item tree reaches them.
    return findItem(_window->contentItem(), objectName);
}

void ViewHarness::click(QQuickItem *item, QPointF at)
{
    // Positioners and layouts place their children when the window polishes, which a busy
    // machine may not have reached yet; the click aims at where the item will be drawn.
    const auto aim = [&] {
        if (_window)
            QQuickTest::qWaitForPolish(_window.get());
        return centreOr(item, at).toPoint();
    };
    QPoint pos = aim();
    moveMouseTo(pos);
    // Moving the pointer lets queued work run, such as a model update that re-lays the item's
    // row; a user clicks where the item then is, so the click aims again.
    if (const QPoint moved = aim(); moved != pos) {
        pos = moved;
        moveMouseTo(pos);
    }
    QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, pos);
    settle();
}

void ViewHarness::moveMouse(QQuickItem *item, QPointF at) { moveMouseTo(centreOr(item, at)); }

void ViewHarness::moveMouseTo(QPointF windowPos)
{
    // The application drops a move to the position it last saw, even in another window, so the
    // pointer steps beside the target first.
    QTest::mouseMove(_window.get(), windowPos.toPoint() + QPoint(1, 1));
    QTest::mouseMove(_window.get(), windowPos.toPoint());
    settle();
}

bool ViewHarness::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void ViewHarness::press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(_window.get(), Qt::Key(key), modifiers);
    settle();
}

void ViewHarness::settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage ViewHarness::grab()
{
    settle();
    return _window ? _window->grabWindow() : QImage();
}

QString ViewHarness::screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("KIRT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + u".png";
    grab().save(path);
    return path;
}

void ViewHarness::screenshotEveryLook(const QString &name)
{
    for (const bool dark : {false, true}) {
        for (const bool german : {false, true}) {
            ThemeTokens::instance()->setDarkMode(dark);
            TextLookup::instance()->setGerman(german);
            settle();
            grab();
            screenshot(name + QLatin1String(dark ? "-dark" : "-light") + QLatin1String(german ? "-de" : "-en"));
        }
    }
    ThemeTokens::instance()->setDarkMode(false);
    TextLookup::instance()->setGerman(false);
    settle();
}

QStringList ViewHarness::loadEveryModuleFile()
{
    QStringList failures;
    QDirIterator it(QStringLiteral(":/qt/qml/Kirt"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &file : files) {
        _warnings.clear();
        QQmlComponent component(_engine.get(), QUrl(u"qrc" + file));
        std::unique_ptr<QObject> object(component.isError() ? nullptr : component.create());
        if (!object)
            failures << file + u": " + component.errorString();
        settle();
        if (!_warnings.isEmpty())
            failures << file + u": " + _warnings.join(u"; ");
    }
    _warnings.clear();
    if (files.isEmpty())
        failures << QStringLiteral("the module has no QML files");
    return failures;
}

} // namespace kirt::testing
