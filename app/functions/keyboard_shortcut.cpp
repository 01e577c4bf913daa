/*
 * Translates keyboard shortcuts between Qt key presses, a stored text form and the label shown to
 * the user. The text form, the spec, is the held modifiers followed by a decimal key id, joined by
 * plus signs, as in ctrl+shift+107. A press becomes a spec through logicalKeyIdOf and
 * shortcutSpec; a spec is taken apart again by shortcutKey and shortcutModifiers, on which the
 * check, the label and the activator build. Named keys come from one constant table built on first
 * use, while character keys are computed from their code point.
 */
#include "functions/keyboard_shortcut.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Named keys have ids in two planes above the code points: keys without a character, and
// keys that stand for a side of the keyboard (left and right modifiers, the numpad).
constexpr qint64 kUnprintable = 0x00100000000;
constexpr qint64 kSided = 0x00200000000;

// Space has its plain code point as id but is treated as a named key: isCharacterKeyId refuses it,
// so it is known through its table row.
constexpr qint64 kSpace = 0x20;
constexpr qint64 kBackspace = kUnprintable + 0x08;
constexpr qint64 kTab = kUnprintable + 0x09;
constexpr qint64 kEnter = kUnprintable + 0x0d;
constexpr qint64 kEscape = kUnprintable + 0x1b;
constexpr qint64 kDelete = kUnprintable + 0x7f;
constexpr qint64 kArrowDown = kUnprintable + 0x301;
constexpr qint64 kArrowLeft = kUnprintable + 0x302;
constexpr qint64 kArrowRight = kUnprintable + 0x303;
constexpr qint64 kArrowUp = kUnprintable + 0x304;
constexpr qint64 kNumpadEnter = kSided + 0x20d;

// One row of the key table. The modifier flag marks keys that cannot be the main key of a
// shortcut.
struct NamedKey {
    qint64 id;
    Qt::Key qtKey; // Key_unknown for a key Qt never reports
    QString label;
    bool modifier = false;
};

// The one table between Qt keys and logical key ids. An id may appear more than once to take
// several Qt keys (Super and Meta are both the left Meta key); the first row of an id gives its
// Qt key and label, the first row of a Qt key gives its id.
struct KeyTable {
    // The two indexes below hold positions in this list, so rows must not be moved or removed once
    // they are filled.
    QList<NamedKey> rows;
    QHash<qint64, qsizetype> byId;
    QHash<int, qsizetype> byQtKey;
};

const KeyTable &keyTable()
{
    static const KeyTable table = [] {
        KeyTable t;
        auto add = [&t](qint64 id, Qt::Key qtKey, const QString &label, bool modifier = false) {
            t.rows.append({id, qtKey, label, modifier});
        };
        add(kSpace, Qt::Key_Space, u"Space"_s);
        add(kBackspace, Qt::Key_Backspace, u"Backspace"_s);
        add(kTab, Qt::Key_Tab, u"Tab"_s);
        // Qt reports Shift+Tab as Backtab. This row maps it to the Tab id, and the row before it
        // makes the way back give Key_Tab.
        add(kTab, Qt::Key_Backtab, u"Tab"_s);
        add(kEnter, Qt::Key_Return, u"Enter"_s);
        add(kEscape, Qt::Key_Escape, u"Escape"_s);
        add(kDelete, Qt::Key_Delete, u"Delete"_s);
        add(kUnprintable + 0x104, Qt::Key_CapsLock, u"Caps Lock"_s, true);
        // Known by id and label, but without a Qt key it is kept out of byQtKey, and qtKeyOf gives
        // none for it.
        add(kUnprintable + 0x106, Qt::Key_unknown, u"Fn"_s, true);
        add(kUnprintable + 0x10a, Qt::Key_NumLock, u"Num Lock"_s);
        add(kUnprintable + 0x10c, Qt::Key_ScrollLock, u"Scroll Lock"_s);
        add(kArrowDown, Qt::Key_Down, u"Arrow Down"_s);
        add(kArrowLeft, Qt::Key_Left, u"Arrow Left"_s);
        add(kArrowRight, Qt::Key_Right, u"Arrow Right"_s);
        add(kArrowUp, Qt::Key_Up, u"Arrow Up"_s);
        add(kUnprintable + 0x305, Qt::Key_End, u"End"_s);
        add(kUnprintable + 0x306, Qt::Key_Home, u"Home"_s);
        add(kUnprintable + 0x307, Qt::Key_PageDown, u"Page Down"_s);
        add(kUnprintable + 0x308, Qt::Key_PageUp, u"Page Up"_s);
        add(kUnprintable + 0x407, Qt::Key_Insert, u"Insert"_s);
        for (int n = 1; n <= 24; ++n)
            add(kUnprintable + 0x800 + n, Qt::Key(Qt::Key_F1 + n - 1), u"F"_s + QString::number(n));
        // Both Control rows share a Qt key, so a press resolves to the left one, which comes
        // first. The right one is still known by its id; the same goes for Shift.
        add(kSided + 0x100, Qt::Key_Control, u"Control Left"_s, true);
        add(kSided + 0x101, Qt::Key_Control, u"Control Right"_s, true);
        add(kSided + 0x102, Qt::Key_Shift, u"Shift Left"_s, true);
        add(kSided + 0x103, Qt::Key_Shift, u"Shift Right"_s, true);
        add(kSided + 0x104, Qt::Key_Alt, u"Alt Left"_s, true);
        add(kSided + 0x105, Qt::Key_AltGr, u"Alt Right"_s, true);
        add(kSided + 0x106, Qt::Key_Meta, u"Meta Left"_s, true);
        add(kSided + 0x106, Qt::Key_Super_L, u"Meta Left"_s, true);
        add(kSided + 0x107, Qt::Key_Super_R, u"Meta Right"_s, true);
        // The ids without a side can be read from a spec and labelled, but a press does not
        // produce them, because earlier rows already claim these Qt keys.
        add(kSided + 0x1f0, Qt::Key_Control, u"Control"_s, true);
        add(kSided + 0x1f2, Qt::Key_Shift, u"Shift"_s, true);
        add(kSided + 0x1f4, Qt::Key_Alt, u"Alt"_s, true);
        add(kSided + 0x1f6, Qt::Key_Meta, u"Meta"_s, true);
        add(kNumpadEnter, Qt::Key_Enter, u"Numpad Enter"_s);
        for (qsizetype i = 0; i < t.rows.size(); ++i) {
            // Writes back the position already stored, if there is one, so the first row wins. For
            // Tab at positions 2 and 3 the second pass looks up 2 and inserts 2 again.
            t.byId.insert(t.rows[i].id, t.byId.value(t.rows[i].id, i));
            if (t.rows[i].qtKey != Qt::Key_unknown)
                t.byQtKey.insert(t.rows[i].qtKey, t.byQtKey.value(t.rows[i].qtKey, i));
        }
        return t;
    }();
    return table;
}

// The pointer goes into the static table, which does not change after it is built, so callers may
// keep it. Null means the id is not a named key.
const NamedKey *namedKey(qint64 id)
{
    const KeyTable &t = keyTable();
    const auto it = t.byId.constFind(id);
    return it == t.byId.constEnd() ? nullptr : &t.rows[*it];
}

// A character key: a printable code point that is its own lower-case form (K is 107, never 75).
bool isCharacterKeyId(qint64 id)
{
    // The range must be checked before the cast below: it keeps 32 bits, so an id from the planes
    // above would lose its high part and could pass for a character. Surrogates are no characters
    // on their own.
    if (id <= kSpace || id > 0x10FFFF || (id >= 0xD800 && id <= 0xDFFF))
        return false;
    const auto ucs4 = char32_t(id);
    return QChar::isPrint(ucs4) && QChar::toLower(ucs4) == ucs4;
}

bool isKnownKey(qint64 id)
{
    return namedKey(id) || isCharacterKeyId(id);
}

// The modifiers in the order a spec writes them, with their Mac symbol and their label
// elsewhere (the Ctrl label is the caller's translated one).
enum Modifier { Ctrl, Alt, Shift, Meta, ModifierCount };
// The table below is indexed by Modifier, as is HeldModifiers, so the three must keep the same
// order.
struct ModifierWord {
    QStringView word;
    QStringView macSymbol;
    QStringView label;
};
constexpr ModifierWord kModifiers[ModifierCount] = {
    {u"ctrl", u"⌃", u""},
    {u"alt", u"⌥", u"Alt+"},
    {u"shift", u"⇧", u"Shift+"},
    {u"meta", u"⌘", u"Win+"},
};

using HeldModifiers = std::array<bool, ModifierCount>;

// Turns the words of a spec into flags; a repeated word has no further effect.
HeldModifiers heldModifiers(const QString &spec)
{
    HeldModifiers held {};
    for (const QString &word : shortcutModifiers(spec)) {
        for (int m = 0; m < ModifierCount; ++m)
            held[m] = held[m] || word == kModifiers[m].word;
    }
    return held;
}

} // namespace

std::optional<qint64> logicalKeyIdOf(Qt::Key key)
{
    const KeyTable &t = keyTable();
    if (const auto it = t.byQtKey.constFind(key); it != t.byQtKey.constEnd())
        return t.rows[*it].id;
    // Qt reports character keys by the code point of their upper-case character.
    if (key > 0 && key <= 0x10FFFF) {
        // Key_K is 75 and becomes 107. Qt's named keys start above the last code point, so one
        // missing from the table ends up as none and is not mistaken for a character.
        const qint64 id = QChar::toLower(char32_t(key));
        if (isCharacterKeyId(id))
            return id;
    }
    return std::nullopt;
}

std::optional<Qt::Key> qtKeyOf(qint64 keyId)
{
    if (const NamedKey *named = namedKey(keyId))
        return named->qtKey == Qt::Key_unknown ? std::nullopt : std::optional(named->qtKey);
    // The reverse of the lower-casing in logicalKeyIdOf: 107 becomes 75, which is Key_K. The
    // mapping is by single code point, so the result stays one key.
    if (isCharacterKeyId(keyId))
        return Qt::Key(QChar::toUpper(char32_t(keyId)));
    return std::nullopt;
}

QString keyLabel(qint64 keyId)
{
    if (const NamedKey *named = namedKey(keyId))
        return named->label;
    if (isCharacterKeyId(keyId)) {
        const auto ucs4 = char32_t(keyId);
        // Upper-casing the string, unlike a single code point, can yield more than one character:
        // ß is shown as SS.
        return QString::fromUcs4(&ucs4, 1).toUpper();
    }
    return {};
}

bool isModifierKey(qint64 keyId)
{
    const NamedKey *named = namedKey(keyId);
    return named && named->modifier;
}

QString shortcutSpec(qint64 keyId, bool ctrl, bool meta, bool alt, bool shift)
{
    // Filled in the order of Modifier, which differs from the parameter order. Writing the words
    // in this fixed order gives the same combination the same text, so specs built here can be
    // compared as strings.
    const HeldModifiers held {ctrl, alt, shift, meta};
    QString spec;
    for (int m = 0; m < ModifierCount; ++m) {
        if (held[m])
            spec += kModifiers[m].word + u'+';
    }
    return spec + QString::number(keyId);
}

std::optional<QString> shortcutSpecOf(QKeyCombination press)
{
    const auto id = logicalKeyIdOf(press.key());
    if (!id)
        return std::nullopt;
    const auto mods = press.keyboardModifiers();
    bool control = mods & Qt::ControlModifier;
    bool meta = mods & Qt::MetaModifier;
#ifdef Q_OS_MACOS
    // Qt on macOS reports the Command key as Control and the Control key as Meta.
    std::swap(control, meta);
#endif
    return shortcutSpec(*id, control, meta, mods & Qt::AltModifier, mods & Qt::ShiftModifier);
}

QStringList shortcutModifiers(const QString &spec)
{
    QStringList parts = spec.split(u'+');
    // The last part is the key. split yields at least one part even for an empty spec, so there is
    // one to remove.
    parts.removeLast();
    QStringList words;
    for (const QString &part : parts) {
        // Words are matched exactly and in lower case; others are dropped without an error.
        if (std::any_of(
                std::begin(kModifiers), std::end(kModifiers), [&](const ModifierWord &m) { return part == m.word; }))
            words.append(part);
    }
    return words;
}

std::optional<qint64> shortcutKey(const QString &spec)
{
    const QString last = spec.section(u'+', -1);
    bool ok = false;
    const qint64 id = last.toLongLong(&ok);
    // A spec ending in a plus sign has an empty last part and fails the number test. The id 75
    // parses but is refused, because the character key K is 107.
    if (!ok || !isKnownKey(id))
        return std::nullopt;
    return id;
}

bool shortcutFiresWhileTyping(const QString &spec)
{
    const HeldModifiers held = heldModifiers(spec);
    // Alt and Shift alone do not count, since they also take part in typing characters.
    return held[Ctrl] || held[Meta];
}

// Returns the key of a message, or none when the spec is acceptable. The tests run from general to
// specific, and the first that applies decides.
std::optional<QString> shortcutProblem(const QString &spec)
{
    const auto key = shortcutKey(spec);
    if (!key || isModifierKey(*key))
        return u"shortcut_err_key"_s;
    static const QList<qint64> neededForTyping {kEscape, kEnter, kNumpadEnter, kTab, kSpace, kBackspace, kDelete,
        kArrowUp, kArrowDown, kArrowLeft, kArrowRight};
    // Refused with any modifiers, so Ctrl+Enter is turned down as well as plain Enter.
    if (neededForTyping.contains(*key))
        return u"shortcut_err_key"_s;
    // The two lists apply only with Ctrl or Meta held: Alt+C passes while Ctrl+C does not. Further
    // modifiers make no difference, so Ctrl+Shift+Z is refused too.
    if (shortcutFiresWhileTyping(spec)) {
        // Undo, redo and the clipboard; and what a browser host keeps for its tabs and window.
        static const QList<qint64> takenByApp {u'z', u'y', u'c', u'v', u'x', u'a'};
        static const QList<qint64> keptByBrowser {u't', u'w', u'n', u'l', u'r', u'q'};
        if (takenByApp.contains(*key))
            return u"shortcut_err_app"_s;
        if (keptByBrowser.contains(*key))
            return u"shortcut_err_browser"_s;
    }
    return std::nullopt;
}

QKeyCombination ShortcutActivator::combination() const
{
    bool controlHeld = control;
    bool metaHeld = meta;
#ifdef Q_OS_MACOS
    // The same exchange as in shortcutSpecOf, so a recorded press leads back to the combination Qt
    // reports for it.
    std::swap(controlHeld, metaHeld);
#endif
    Qt::KeyboardModifiers mods;
    if (controlHeld)
        mods |= Qt::ControlModifier;
    if (alt)
        mods |= Qt::AltModifier;
    if (shift)
        mods |= Qt::ShiftModifier;
    if (metaHeld)
        mods |= Qt::MetaModifier;
    return QKeyCombination(mods, key);
}

std::optional<ShortcutActivator> shortcutActivator(const QString &spec)
{
    const auto id = shortcutKey(spec);
    // None both for a spec without a known key and for a key without a Qt counterpart, such as Fn.
    const auto qtKey = id ? qtKeyOf(*id) : std::nullopt;
    if (!qtKey)
        return std::nullopt;
    const HeldModifiers held = heldModifiers(spec);
    return ShortcutActivator {*qtKey, held[Ctrl], held[Alt], held[Shift], held[Meta]};
}

QString shortcutLabel(const QString &spec, bool isMac, const QString &ctrlLabel)
{
    const auto key = shortcutKey(spec);
    if (!key)
        return {};
    const HeldModifiers held = heldModifiers(spec);
    QString prefix;
    for (int m = 0; m < ModifierCount; ++m) {
        // No separator is added here: the labels bring their own plus sign and ctrlLabel must do
        // the same. For ctrl+shift+107 a Mac shows ⌃⇧K, and elsewhere the Ctrl label is followed
        // by Shift+K.
        if (held[m])
            prefix += isMac ? kModifiers[m].macSymbol : m == Ctrl ? QStringView(ctrlLabel) : kModifiers[m].label;
    }
    return prefix + keyLabel(*key);
}

QString quickCaptureFallbackSpec(bool isMac)
{
    // Gives meta+107 on a Mac and ctrl+107 elsewhere. The letter must be lower case, as
    // shortcutKey would refuse the id of a capital K.
    return shortcutSpec(u'k', !isMac, isMac);
}

} // namespace kirt
