#include "components/home/home_shortcuts.h"

#include "functions/keyboard_shortcut.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The quick-capture key when none is stored or the stored key cannot be bound.
const ShortcutActivator plainN {Qt::Key_N};

bool matches(QKeyCombination press, const ShortcutActivator &activator)
{
    const Qt::KeyboardModifiers held = press.keyboardModifiers() & ~Qt::KeypadModifier;
    Qt::KeyboardModifiers wanted;
    wanted.setFlag(Qt::ControlModifier, activator.control);
    wanted.setFlag(Qt::AltModifier, activator.alt);
    wanted.setFlag(Qt::ShiftModifier, activator.shift);
    wanted.setFlag(Qt::MetaModifier, activator.meta);
    return press.key() == activator.key && held == wanted;
}

// Ctrl on every desktop, Cmd (Meta to Qt here) as on a Mac keyboard.
bool commandHeld(Qt::KeyboardModifiers held)
{
    return held == Qt::ControlModifier || held == Qt::MetaModifier;
}

bool commandShiftHeld(Qt::KeyboardModifiers held)
{
    return held == (Qt::ControlModifier | Qt::ShiftModifier) || held == (Qt::MetaModifier | Qt::ShiftModifier);
}

} // namespace

HomeCommand homeShortcutCommand(QKeyCombination press, const HomeShortcutContext &context)
{
    const Qt::KeyboardModifiers held = press.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key key = press.key();
    const bool formatKey = key == Qt::Key_B || key == Qt::Key_I || key == Qt::Key_U || key == Qt::Key_K;
    if (context.editorOwnsFormatKeys && formatKey && commandHeld(held))
        return HomeCommand::None;
    if (key == Qt::Key_K && commandHeld(held))
        return HomeCommand::QuickCapture;

    const std::optional<ShortcutActivator> stored
        = context.quickCaptureSpec.isEmpty() ? std::nullopt : shortcutActivator(context.quickCaptureSpec);
    const ShortcutActivator userKey = stored.value_or(plainN);
    // Decided by the binding in use: a stored Ctrl shortcut whose key cannot be bound falls
    // back to plain N, which must not swallow the letter in a text field.
    const bool userKeyWhileTyping = userKey.control || userKey.meta;
    if (matches(press, userKey) && (!context.typing || userKeyWhileTyping))
        return HomeCommand::QuickCapture;

    if (context.typing)
        return HomeCommand::None;
    if (key == Qt::Key_Z && commandHeld(held))
        return context.canUndo ? HomeCommand::Undo : HomeCommand::None;
    if ((key == Qt::Key_Y && commandHeld(held)) || (key == Qt::Key_Z && commandShiftHeld(held)))
        return context.canRedo ? HomeCommand::Redo : HomeCommand::None;
    return HomeCommand::None;
}

bool isTypingInTextField(const QQuickItem *focusItem)
{
    if (!focusItem)
        return false;
    const bool editsText = focusItem->inherits("QQuickTextInput") || focusItem->inherits("QQuickTextEdit");
    return editsText && !focusItem->property("readOnly").toBool();
}

bool focusOwnsFormatKeys(const QQuickItem *focusItem)
{
    return focusItem && focusItem->property("ownsFormatKeys").toBool();
}

} // namespace kirt
