#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// The key combination that opens quick capture is stored on the device as a shortcut spec:
// the held modifiers as words followed by "+", always in the order "ctrl", "alt", "shift",
// "meta", then the logical key id of the main key in decimal ("110" is N, "ctrl+107" Ctrl+K).
// Stored specs keep their key ids for good: a character key is the code point of its
// lower-case character, every other key has a fixed id (Escape is 4294967323).

// The logical key id of a Qt key, or none for a key without one.
std::optional<qint64> logicalKeyIdOf(Qt::Key key);
// The Qt key of a logical key id, or none when the id names no key Qt can report.
std::optional<Qt::Key> qtKeyOf(qint64 keyId);
// The label of a key ("K", "Space", "F5"), or "" for an id that names no key.
QString keyLabel(qint64 keyId);
// Shift, Control, Alt and Meta (also as left and right keys), Caps Lock and Fn.
bool isModifierKey(qint64 keyId);

QString shortcutSpec(qint64 keyId, bool ctrl, bool meta, bool alt = false, bool shift = false);
// The spec of a key press, or none when the pressed key has no logical key id.
std::optional<QString> shortcutSpecOf(QKeyCombination press);
// The modifier words of the shortcut text in their written order.
QStringList shortcutModifiers(const QString &spec);
// The id of the shortcut's main key, or none when it is no number or names no key.
std::optional<qint64> shortcutKey(const QString &spec);
// With Ctrl or Meta the shortcut also fires while a text field has focus.
bool shortcutFiresWhileTyping(const QString &spec);
// The text key of what makes the shortcut unusable: "shortcut_err_key", "shortcut_err_app" or
// "shortcut_err_browser"; none for a usable spec.
std::optional<QString> shortcutProblem(const QString &spec);

// The key binding of a spec.
struct ShortcutActivator {
    Qt::Key key = Qt::Key_unknown;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;

    // The combination Qt reports for it on this platform.
    QKeyCombination combination() const;

    friend bool operator==(const ShortcutActivator &, const ShortcutActivator &) = default;
};

// The binding of the shortcut's key and modifiers, or none when it has no key Qt can bind.
std::optional<ShortcutActivator> shortcutActivator(const QString &spec);
// The label shown for a spec: "⌘K" style on a Mac, else ctrlLabel ("Strg+"/"Ctrl+"), "Alt+",
// "Shift+" and "Win+" before the key label. "" when the spec has no key.
QString shortcutLabel(const QString &spec, bool isMac, const QString &ctrlLabel);
// The fixed combination that always opens quick capture: Cmd+K on a Mac, Ctrl+K elsewhere.
QString quickCaptureFallbackSpec(bool isMac);

} // namespace kirt
