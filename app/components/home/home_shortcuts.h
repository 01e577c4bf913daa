#pragma once

#include <QKeyCombination>
#include <QString>

class QQuickItem;

namespace kirt {

// The home page's keyboard commands.
enum class HomeCommand { None, QuickCapture, Undo, Redo };

// What the home page can do when a key is pressed.
struct HomeShortcutContext {
    // The user's stored quick-capture shortcut spec; "" is the default, plain N.
    QString quickCaptureSpec;
    // The keyboard focus is in an editable text.
    bool typing = false;
    bool canUndo = false;
    bool canRedo = false;
    // The focused field runs Ctrl/Cmd with B, I, U and K itself (format actions and a link).
    bool editorOwnsFormatKeys = false;
};

// The command a key press runs on the home page, or None to let the key through to the focused
// view (so Ctrl+Z in a text field undoes the typing, and a plain N types the letter). Ctrl+K
// and Meta+K open quick capture everywhere but in an editor that owns the format keys; so does the user's shortcut, while typing only when it
// holds Ctrl or Meta. Undo (Ctrl/Meta+Z) and redo (Ctrl/Meta+Y, Ctrl/Meta+Shift+Z) never act
// while typing, nor when there is nothing to undo or redo.
HomeCommand homeShortcutCommand(QKeyCombination press, const HomeShortcutContext &context);

// Whether the keyboard focus item edits text: an editable text input or text area.
bool isTypingInTextField(const QQuickItem *focusItem);
// Whether the keyboard focus item handles Ctrl/Cmd with B, I, U and K before the page does: it
// says so by its property "ownsFormatKeys".
bool focusOwnsFormatKeys(const QQuickItem *focusItem);

} // namespace kirt
