#include "shortcut_recorder.h"

#include "app_translations.h"
#include "functions/keyboard_shortcut.h"
#include "globals/app_state.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// The card always names the shortcut in the form of the desktops other than the Mac, with the
// ctrl label of the interface language.
constexpr bool macLabels = false;

} // namespace

ShortcutRecorder::ShortcutRecorder(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &ShortcutRecorder::changed);
}

ShortcutRecorder::~ShortcutRecorder()
{
    if (_window)
        _window->removeEventFilter(this);
}

bool ShortcutRecorder::german() const
{
    return _state && _state->isGerman();
}

void ShortcutRecorder::setFocusArea(QQuickItem *item)
{
    if (item == _focusArea)
        return;
    if (_focusArea)
        disconnect(_focusArea, nullptr, this, nullptr);
    _focusArea = item;
    if (item) {
        connect(item, &QQuickItem::activeFocusChanged, this, &ShortcutRecorder::focusAreaFocusChanged);
        connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) {
            if (_recording)
                watchWindow(window);
        });
    }
    emit focusAreaChanged();
}

QString ShortcutRecorder::title() const
{
    return AppTranslations::t(u"settings_shortcut_title"_s, german());
}

QString ShortcutRecorder::description() const
{
    const QString ctrl = AppTranslations::t(u"quick_capture_mod_ctrl"_s, german());
    const QString fallback = shortcutLabel(quickCaptureFallbackSpec(macLabels), macLabels, ctrl);
    return AppTranslations::t(u"settings_shortcut_desc"_s, german(), {{u"fallback"_s, fallback}});
}

QString ShortcutRecorder::rowTitle() const
{
    return AppTranslations::t(u"settings_shortcut_quick_capture"_s, german());
}

QString ShortcutRecorder::boxText() const
{
    if (_recording)
        return AppTranslations::t(u"settings_shortcut_recording"_s, german());
    const QString spec = _state ? _state->quickCaptureShortcut() : defaultSpec;
    return shortcutLabel(spec, macLabels, AppTranslations::t(u"quick_capture_mod_ctrl"_s, german()));
}

QString ShortcutRecorder::buttonLabel() const
{
    return AppTranslations::t(_recording ? u"cancel"_s : u"settings_shortcut_change"_s, german());
}

bool ShortcutRecorder::showReset() const
{
    return !_recording && _state && _state->quickCaptureShortcut() != defaultSpec;
}

QString ShortcutRecorder::resetLabel() const
{
    return AppTranslations::t(u"settings_shortcut_reset"_s, german());
}

QString ShortcutRecorder::line() const
{
    if (_error)
        return AppTranslations::t(*_error, german());
    if (_recording)
        return AppTranslations::t(u"settings_shortcut_recording_hint"_s, german());
    return {};
}

void ShortcutRecorder::toggle()
{
    if (_recording)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorder::startRecording()
{
    _error.reset();
    _recording = true;
    emit changed();
    if (!_focusArea)
        return;
    watchWindow(_focusArea->window());
    _focusArea->forceActiveFocus(Qt::OtherFocusReason);
}

void ShortcutRecorder::stopRecording()
{
    if (_window) {
        _window->removeEventFilter(this);
        _window.clear();
    }
    const bool wasRecording = _recording;
    _recording = false;
    if (wasRecording)
        emit changed();
    if (_focusArea && _focusArea->hasActiveFocus())
        _focusArea->setFocus(false);
}

void ShortcutRecorder::reset()
{
    storeSpec(defaultSpec);
    _error.reset();
    emit changed();
}

void ShortcutRecorder::watchWindow(QQuickWindow *window)
{
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    // The filter installed last runs first, so the recorder sees each key before the home
    // page's shortcuts do; it is installed anew each time recording starts.
    if (_window)
        _window->installEventFilter(this);
}

void ShortcutRecorder::focusAreaFocusChanged(bool active)
{
    if (!active && _recording)
        stopRecording();
}

void ShortcutRecorder::storeSpec(const QString &spec)
{
    if (!_state)
        return;
    // The default is stored as no value. The write runs on; the card follows the state.
    std::optional<QString> stored;
    if (spec != defaultSpec)
        stored = spec;
    QCoro::connect(_state->setQuickCaptureShortcut(stored), this, [] {});
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (!_recording || watched != _window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as an ordinary key, so that no shortcut of the window fires on it.
        event->accept();
        return true;
    case QEvent::KeyPress:
        handleKeyPress(static_cast<QKeyEvent *>(event));
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress: {
        // A press beside the card ends recording; the press itself goes on to what it hit.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (_focusArea) {
            const QPointF local = _focusArea->mapFromScene(mouse->scenePosition());
            if (!_focusArea->contains(local))
                stopRecording();
        }
        return false;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void ShortcutRecorder::handleKeyPress(QKeyEvent *key)
{
    key->accept();
    // A held key repeats: only its first press counts.
    if (key->isAutoRepeat())
        return;
    // The modifiers come from the keyboard as it is now, not from the event.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers()
        & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const auto keyId = logicalKeyIdOf(Qt::Key(key->key()));
    if (key->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        stopRecording();
        return;
    }
    if (keyId && isModifierKey(*keyId))
        return;
    const std::optional<QString> spec = shortcutSpecOf(QKeyCombination(held, Qt::Key(key->key())));
    std::optional<QString> problem = u"shortcut_err_key"_s;
    if (spec)
        problem = shortcutProblem(*spec);
    if (problem) {
        _error = problem;
        emit changed();
        return;
    }
    storeSpec(*spec);
    stopRecording();
}

} // namespace kirt
