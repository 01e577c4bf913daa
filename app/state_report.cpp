/*
 * Builds a JSON snapshot of the running window and carries out commands read from standard input.
 * Signals, item commands and a repeating beat all lead to scheduleWrite, whose single-shot timer
 * runs write. A command passes from readCommands through run to an item looked up by object name,
 * then enters the window as a synthesized event. Frame timing takes two steps: checkFrameMarks
 * arms a mark, and recordFrameMarks turns it into a figure for the next report. The board's fields
 * and the route appear only after watch has been called.
 */
#include "state_report.h"

#include "globals/app_messenger.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "integrations/supabase_service.h"
#include "support/process_figures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The items whose text the report carries when they are visible.
const QStringList reportedTexts {u"stateTitle"_s, u"stateHint"_s, u"snackBarText"_s, u"infoBox"_s, u"errorBox"_s,
    u"mfaError"_s, u"consentTitle"_s, u"loadFailedTitle"_s};

// Goes depth first and stops at an item that is hidden or fully transparent, so nothing beneath it
// is listed. Position is not checked: an item outside the window still counts.
void collectVisible(QQuickItem *item, QStringList &names, QJsonObject &texts)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return;
    const QString name = item->objectName();
    if (!name.isEmpty()) {
        names.append(name);
        if (reportedTexts.contains(name)) {
            const QVariant text = item->property("text");
            // An item without a "text" property gives an invalid variant; it is then listed as
            // visible but gets no entry in the texts.
            if (text.isValid())
                texts.insert(name, text.toString());
        }
    }
    for (QQuickItem *child : item->childItems())
        collectVisible(child, names, texts);
}

// The first visible item of the name; with `area`, the first whose middle lies in it.
QQuickItem *findNamed(QQuickItem *item, const QString &objectName, const QRectF &area = {})
{
    if (!item)
        return nullptr;
    // A default QRectF is null, which switches the area test off. Opacity plays no part here, so a
    // fully transparent item can be found although collectVisible leaves it out.
    if (item->objectName() == objectName && item->isVisible()
        && (area.isNull() || area.contains(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)))))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, objectName, area))
            return found;
    }
    return nullptr;
}

// Digs the editable part out of a composed control, or returns the item itself if it is one.
// Matching by class name also accepts derived classes and needs no private Qt header.
QQuickItem *firstTextInput(QQuickItem *item)
{
    if (!item)
        return nullptr;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = firstTextInput(child))
            return found;
    }
    return nullptr;
}

} // namespace

// Gives null for an unset or empty variable, so the caller must check before calling watch.
StateReport *StateReport::startIfAsked(QQuickWindow *window, QObject *parent)
{
    const QString path = qEnvironmentVariable("KIRT_STATE_REPORT");
    if (path.isEmpty())
        return nullptr;
    return new StateReport(path, window, parent);
}

StateReport::StateReport(QString path, QQuickWindow *window, QObject *parent) :
    QObject(parent), _path(std::move(path)), _window(window)
{
    _writeTimer = new QTimer(this);
    _writeTimer->setSingleShot(true);
    _writeTimer->setInterval(50);
    connect(_writeTimer, &QTimer::timeout, this, &StateReport::write);
    // Visibility and animations change without a signal of the state; a steady beat catches them.
    auto *beat = new QTimer(this);
    beat->setInterval(250);
    // Going through scheduleWrite lets a beat that falls into a pending wait merge with it instead
    // of writing twice.
    connect(beat, &QTimer::timeout, this, &StateReport::scheduleWrite);
    beat->start();
    connect(&AppMessenger::instance(), &AppMessenger::snackBarRequested, this, [this](const QString &text) {
        // The texts pile up for the life of this object, so a message can still be read from the
        // report after it has left the screen.
        _snackBars.append(text);
        scheduleWrite();
    });

    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    // The descriptor has just been made non-blocking because readCommands reads until nothing is
    // left; a blocking read would freeze the event loop after the last byte.
    _input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(_input, &QSocketNotifier::activated, this, &StateReport::readCommands);
    if (_window) {
        // This signal comes before the frame is synchronized for rendering, so the item tree
        // examined is the one about to be drawn.
        connect(_window, &QQuickWindow::afterAnimating, this, &StateReport::checkFrameMarks);
        // Emitted by the render thread where it has one.
        connect(_window, &QQuickWindow::frameSwapped, this, &StateReport::recordFrameMarks, Qt::QueuedConnection);
    }
    scheduleWrite();
}

void StateReport::watch(AppState *state)
{
    // The QPointer turns null when the state is destroyed, and write then leaves the board's
    // fields out.
    _state = state;
    if (!state)
        return;
    connect(state, &AppState::changed, this, &StateReport::scheduleWrite);
    connect(state, &AppState::syncIsOfflineChanged, this, &StateReport::scheduleWrite);
    // The router is made on first use, which must come after the backend client started.
    _routerReady = true;
    if (AppRouter *router = AppRouter::instance())
        connect(router, &AppRouter::locationChanged, this, &StateReport::scheduleWrite);
    scheduleWrite();
}

void StateReport::scheduleWrite()
{
    // A running timer is not restarted, so steady changes cannot postpone the write: requests at
    // 0, 10 and 30 ms give one write at about 50 ms.
    if (!_writeTimer->isActive())
        _writeTimer->start();
}

void StateReport::write()
{
    QJsonObject report;
    // Before watch has run, asking for the router would create it too early, so the location is
    // reported as an empty string.
    const AppRouter *router = _routerReady ? AppRouter::instance() : nullptr;
    report.insert(u"location"_s, router ? router->location() : QString());
    report.insert(u"signedIn"_s, SupabaseService::hasSession());
    if (_state) {
        report.insert(u"loading"_s, _state->isLoading() || _state->isLoadingUserData());
        report.insert(u"boardLoadFailed"_s, _state->boardLoadFailed());
        report.insert(u"offline"_s, _state->syncIsOffline());
        report.insert(u"nodes"_s, _state->nodes().size());
        report.insert(u"lastError"_s, _state->lastError().value_or(QString()));
    }
    const ThemeTokens *theme = ThemeTokens::instance();
    report.insert(u"dark"_s, theme->isDarkMode());
    report.insert(u"themeChanging"_s, theme->transitioning());
    report.insert(u"effects"_s, ThemeTokens::effects());
    report.insert(u"snackBars"_s, QJsonArray::fromStringList(_snackBars));
    QStringList visible;
    QJsonObject texts;
    if (_window)
        collectVisible(_window->contentItem(), visible, texts);
    // Items made from one delegate can share a name; only the first occurrence is kept.
    visible.removeDuplicates();
    report.insert(u"visible"_s, QJsonArray::fromStringList(visible));
    report.insert(u"texts"_s, texts);
    report.insert(u"frames"_s, _frames);

    // QSaveFile puts the new content in place only on commit, so a reader polling the path gets a
    // whole report, old or new. If opening fails, the next beat tries again.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(report).toJson(QJsonDocument::Compact));
    file.commit();
}

void StateReport::readCommands()
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0) {
            _pending.append(buffer, qsizetype(got));
            continue;
        }
        // At end of input the descriptor stays readable, so an enabled notifier would fire without
        // pause. Complete lines already received still run below.
        if (got == 0)
            _input->setEnabled(false); // the test closed its end
        break;
    }
    qsizetype end;
    // Only finished lines run; the rest waits for the next read. "cli" followed by "ck ok\n" runs
    // once, as "click ok". Decoding a whole line also keeps a UTF-8 character intact when its
    // bytes arrive in two reads.
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(_pending.left(end)).trimmed();
        _pending.remove(0, end + 1);
        if (!line.isEmpty())
            run(line);
    }
}

void StateReport::run(const QString &command)
{
    const QString verb = command.section(u' ', 0, 0);
    const QString target = command.section(u' ', 1, 1);
    if (verb == u"quit") {
        // The zero timer lets the lines already received run before the application quits.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    if (verb == u"frame") {
        // Here the second word is the label and the third the item: "frame cold board" stores its
        // result under "cold" and waits for "board".
        FrameMark mark {target, command.section(u' ', 2, 2), {}, false};
        mark.since.start();
        _frameMarks.append(mark);
        // A still scene draws no frames, so one is requested; otherwise the mark could wait
        // indefinitely.
        if (_window)
            _window->update();
        return;
    }
    QQuickItem *item = findItem(target);
    if (!item) {
        qWarning().noquote() << "State report: no visible item" << target;
        return;
    }
    if (verb == u"click") {
        click(item);
    } else if (verb == u"type") {
        click(item);
        // Taking everything from the third word on keeps inner spaces: "type field big world"
        // types "big world".
        type(command.section(u' ', 2));
    }
    scheduleWrite();
}

QQuickItem *StateReport::findItem(const QString &objectName) const
{
    if (!_window)
        return nullptr;
    // Items made ahead of a scroll lie outside the window, where a click would miss them.
    if (QQuickItem *inside = findNamed(_window->contentItem(), objectName, QRectF(QPointF(0, 0), _window->size())))
        return inside;
    // Reached when no match has its middle inside the window. run drops the command with a warning
    // only if this search fails too.
    return findNamed(_window->contentItem(), objectName);
}

void StateReport::checkFrameMarks()
{
    if (_frameMarks.isEmpty() || !_window)
        return;
    // Without a state, or while it is loading, no mark is armed, so an item shown too early does
    // not end the measurement.
    const bool loaded = _state && !_state->isLoading();
    for (FrameMark &mark : _frameMarks) {
        if (!mark.armed && loaded && findNamed(_window->contentItem(), mark.objectName))
            mark.armed = true;
    }
}

void StateReport::recordFrameMarks()
{
    if (_frameMarks.isEmpty())
        return;
    const qint64 sinceStart = millisSinceProcessStart().value_or(-1);
    const qint64 resident = residentBytes().value_or(-1);
    // Runs backwards because removeAt shifts the entries behind i, which have been handled by
    // then.
    for (qsizetype i = _frameMarks.size() - 1; i >= 0; --i) {
        const FrameMark &mark = _frameMarks.at(i);
        if (!mark.armed)
            continue;
        // Has to come before removeAt, which ends the life of the entry that mark refers to.
        // Memory is in whole megabytes: 157286400 bytes give 150. A label used again replaces its
        // earlier figures.
        _frames.insert(mark.label, QJsonObject {{u"sinceCommandMs"_s, mark.since.elapsed()},
                                       {u"sinceStartMs"_s, sinceStart}, {u"residentMb"_s, resident / (1024 * 1024)}});
        _frameMarks.removeAt(i);
        scheduleWrite();
    }
}

bool StateReport::click(QQuickItem *item)
{
    if (!_window)
        return false;
    // Scene coordinates serve as window coordinates: a 100 by 40 item at (20, 30) is clicked at
    // (70, 50).
    const QPointF scene = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = _window->mapToGlobal(scene);
    // The move comes first so that hover handling sees the pointer arrive before the press.
    QMouseEvent move(QEvent::MouseMove, scene, scene, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(_window, &move);
    QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(_window, &press);
    // The last button argument is the state after the event, hence NoButton here and LeftButton
    // for the press.
    QMouseEvent release(
        QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(_window, &release);
    // A field takes the keys that follow even where no window manager makes the window active.
    if (QQuickItem *input = firstTextInput(item))
        input->forceActiveFocus(Qt::MouseFocusReason);
    return true;
}

void StateReport::type(const QString &text)
{
    if (!_window)
        return;
    // The keys go to whatever holds the focus after the click, which may be a child of the named
    // item. Without a focused item the text is dropped.
    QQuickItem *focused = _window->activeFocusItem();
    if (!focused)
        return;
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event's text, which serves text
        // fields but not handlers waiting for a certain key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(focused, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(focused, &release);
    }
}

} // namespace kirt
