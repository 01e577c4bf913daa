/*
 * Checks the shortcut functions on fixed examples: writing a spec, reading it back, judging
 * whether it is usable, converting between Qt keys and stored ids, and building labels. A spec is
 * plain text, so reading has to cope with modifiers in another order, unknown words and missing
 * keys, while writing gives one fixed order. The verdicts and labels are table driven, one row per
 * spec. Expectations that name Control or Meta in a Qt key combination are left out on macOS,
 * where Qt swaps those two modifiers by default.
 */
#include "functions/keyboard_shortcut.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Equals 2^32 + 27, so ids like this one do not fit in 32 bits and need qint64.
constexpr qint64 kEscape = 4294967323;

TEST(ShortcutSpec, WritesModifiersInFixedOrder)
{
    // The arguments run ctrl, meta, alt, shift, but the text runs ctrl, alt, shift, meta. Here
    // meta is the one left false.
    EXPECT_EQ(shortcutSpec(u'k', true, false, true, true), u"ctrl+alt+shift+107");
    EXPECT_EQ(shortcutSpec(u'k', true, true, true, true), u"ctrl+alt+shift+meta+107");
    EXPECT_EQ(shortcutSpec(u'k', false, false), u"107");
    EXPECT_EQ(quickCaptureFallbackSpec(true), u"meta+107");
    EXPECT_EQ(quickCaptureFallbackSpec(false), u"ctrl+107");
}

TEST(ShortcutSpec, ReadsModifiersAsWrittenAndKeyFromLastPart)
{
    // Reading keeps the order found in the text and does not sort it into the order used for
    // writing.
    EXPECT_EQ(shortcutModifiers(u"shift+ctrl+107"_s), (QStringList {u"shift"_s, u"ctrl"_s}));
    // An unknown word is dropped without spoiling the modifiers beside it.
    EXPECT_EQ(shortcutModifiers(u"hyper+alt+107"_s), (QStringList {u"alt"_s}));
    EXPECT_TRUE(shortcutModifiers(u"110"_s).isEmpty());
    EXPECT_EQ(shortcutKey(u"shift+ctrl+107"_s), 107);
    EXPECT_EQ(shortcutKey(u"ctrl+4294967323"_s), kEscape);
    EXPECT_EQ(shortcutKey(u"abc"_s), std::nullopt);
    EXPECT_EQ(shortcutKey(QString()), std::nullopt);
    // The part after the last "+" is empty, so there is no number to read even though a modifier
    // was found.
    EXPECT_EQ(shortcutKey(u"ctrl+"_s), std::nullopt);
    // An upper-case code point names no key: character keys are stored lower-case.
    EXPECT_EQ(shortcutKey(u"75"_s), std::nullopt);
    // This is a valid number that fits qint64, so it is refused for naming no key and not for
    // failing to parse.
    EXPECT_EQ(shortcutKey(u"99999999999"_s), std::nullopt);
    EXPECT_TRUE(shortcutFiresWhileTyping(u"meta+110"_s));
    EXPECT_TRUE(shortcutFiresWhileTyping(u"ctrl+110"_s));
    // Alt and Shift do not count, even held together; Ctrl or Meta has to be among the modifiers.
    EXPECT_FALSE(shortcutFiresWhileTyping(u"alt+shift+110"_s));
}

struct ProblemCase {
    // Points at a string literal, which lives as long as the program, so the rows can be copied
    // freely.
    const char16_t *spec;
    const char16_t *problem; // nullptr for a usable spec
};

class ShortcutProblems : public ::testing::TestWithParam<ProblemCase> { };

TEST_P(ShortcutProblems, RefusesKeysNeededElsewhere)
{
    const ProblemCase &c = GetParam();
    // Adds the spec to a failure message, since the row itself holds just pointers.
    SCOPED_TRACE(QString::fromUtf16(c.spec).toStdString());
    // nullptr has to become "no problem" here. Converted to a QString it would be an empty text
    // inside the optional, which does not equal none.
    const auto expected = c.problem ? std::optional(QString::fromUtf16(c.problem)) : std::nullopt;
    EXPECT_EQ(shortcutProblem(QString::fromUtf16(c.spec)), expected);
}

// The verdict depends on key and modifiers together: 116 is usable with Shift but refused with
// Meta, and 122 is usable with Alt but refused with Ctrl+Shift. Keys such as Tab and Escape stay
// refused when Ctrl is added. A spec without a readable key, including the empty text, gives the
// same error as an unusable key.
INSTANTIATE_TEST_SUITE_P(Shortcuts, ShortcutProblems,
    ::testing::Values(ProblemCase {u"110", nullptr}, ProblemCase {u"ctrl+107", nullptr},
        ProblemCase {u"shift+116", nullptr}, ProblemCase {u"alt+122", nullptr},
        ProblemCase {u"ctrl+alt+shift+meta+107", nullptr}, ProblemCase {u"4294969350", nullptr}, // F6
        ProblemCase {u"ctrl+118", u"shortcut_err_app"}, ProblemCase {u"meta+97", u"shortcut_err_app"},
        ProblemCase {u"ctrl+shift+122", u"shortcut_err_app"}, ProblemCase {u"meta+116", u"shortcut_err_browser"},
        ProblemCase {u"ctrl+119", u"shortcut_err_browser"}, ProblemCase {u"ctrl+113", u"shortcut_err_browser"},
        ProblemCase {u"ctrl+4294967323", u"shortcut_err_key"}, ProblemCase {u"abc", u"shortcut_err_key"},
        ProblemCase {u"", u"shortcut_err_key"}, ProblemCase {u"32", u"shortcut_err_key"},
        ProblemCase {u"4294967305", u"shortcut_err_key"},      // Tab
        ProblemCase {u"ctrl+4294967305", u"shortcut_err_key"}, // Ctrl+Tab
        ProblemCase {u"4294967309", u"shortcut_err_key"},      // Enter
        ProblemCase {u"8589935117", u"shortcut_err_key"},      // numpad Enter
        ProblemCase {u"4294967304", u"shortcut_err_key"},      // Backspace
        ProblemCase {u"4294967423", u"shortcut_err_key"},      // Delete
        ProblemCase {u"4294968068", u"shortcut_err_key"},      // Arrow Up
        ProblemCase {u"8589934850", u"shortcut_err_key"},      // Shift Left alone
        ProblemCase {u"4294967556", u"shortcut_err_key"},      // Caps Lock
        ProblemCase {u"4294967558", u"shortcut_err_key"}));    // Fn

TEST(ShortcutKeys, QtKeysAndStoredIdsMapBothWays)
{
    EXPECT_EQ(logicalKeyIdOf(Qt::Key_K), 107);
    EXPECT_EQ(logicalKeyIdOf(Qt::Key_N), 110);
    EXPECT_EQ(logicalKeyIdOf(Qt::Key_Escape), kEscape);
    // Qt's constant is the code point of the capital letter, 0xC4; the stored id is that of the
    // lower-case one, 0xE4.
    EXPECT_EQ(logicalKeyIdOf(Qt::Key_Adiaeresis), 0xE4);
    // Two Qt keys share one id here, so the way back can return just one of them. Neither is in
    // the round-trip list below.
    EXPECT_EQ(logicalKeyIdOf(Qt::Key_Super_L), logicalKeyIdOf(Qt::Key_Meta));
    EXPECT_EQ(logicalKeyIdOf(Qt::Key_unknown), std::nullopt);
    // Return and the numpad's Enter are both listed, so they must have different ids or one of
    // them would come back as the other.
    const QList<Qt::Key> roundTrip {Qt::Key_K, Qt::Key_5, Qt::Key_Comma, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Return,
        Qt::Key_Enter, Qt::Key_Tab, Qt::Key_F5, Qt::Key_F24, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Control,
        Qt::Key_Adiaeresis};
    for (Qt::Key key : roundTrip) {
        const auto id = logicalKeyIdOf(key);
        // Stops the test before the empty optional is dereferenced on the next line.
        ASSERT_TRUE(id) << key;
        EXPECT_EQ(qtKeyOf(*id), key) << key;
    }
    EXPECT_TRUE(isModifierKey(*logicalKeyIdOf(Qt::Key_Shift)));
    EXPECT_TRUE(isModifierKey(*logicalKeyIdOf(Qt::Key_CapsLock)));
    EXPECT_FALSE(isModifierKey(107));
}

TEST(ShortcutKeys, SpecOfAKeyPress)
{
#ifndef Q_OS_MACOS
    EXPECT_EQ(shortcutSpecOf(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K)), u"ctrl+shift+107"_s);
    EXPECT_EQ(
        shortcutSpecOf(QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_F5)), u"alt+meta+4294969349"_s);
#endif
    EXPECT_EQ(shortcutSpecOf(QKeyCombination(Qt::Key_N)), u"110"_s);
    EXPECT_EQ(shortcutSpecOf(QKeyCombination(Qt::Key_unknown)), std::nullopt);
}

TEST(ShortcutKeys, ActivatorCarriesKeyAndModifiers)
{
    // The fields are key, control, alt, shift, meta. The order of words in the spec makes no
    // difference to the binding.
    EXPECT_EQ(shortcutActivator(u"shift+ctrl+107"_s), (ShortcutActivator {Qt::Key_K, true, false, true, false}));
    EXPECT_EQ(
        shortcutActivator(u"meta+alt+4294967323"_s), (ShortcutActivator {Qt::Key_Escape, false, true, false, true}));
    EXPECT_EQ(shortcutActivator(u"ctrl+abc"_s), std::nullopt);
    // Fn is a key of its own but Qt never reports it, so nothing can be bound to it.
    EXPECT_EQ(shortcutActivator(u"4294967558"_s), std::nullopt);
#ifndef Q_OS_MACOS
    EXPECT_EQ(shortcutActivator(u"ctrl+shift+107"_s)->combination(),
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K));
#endif
    // The activator and the key press of the same combination give back the same spec.
    const auto activator = shortcutActivator(u"ctrl+alt+meta+110"_s);
    ASSERT_TRUE(activator);
    // Holds on macOS too, so it needs no platform guard: whatever combination() does to Control
    // and Meta, shortcutSpecOf has to undo.
    EXPECT_EQ(shortcutSpecOf(activator->combination()), u"ctrl+alt+meta+110"_s);
}

struct LabelCase {
    const char16_t *spec;
    bool isMac;
    const char16_t *label;
};

class ShortcutLabels : public ::testing::TestWithParam<LabelCase> { };

TEST_P(ShortcutLabels, ModifiersInFixedOrderThenKey)
{
    const LabelCase &c = GetParam();
    SCOPED_TRACE(QString::fromUtf16(c.spec).toStdString());
    // The Ctrl label is passed for Mac rows as well, whose expected texts show the symbol instead.
    EXPECT_EQ(shortcutLabel(QString::fromUtf16(c.spec), c.isMac, u"Ctrl+"_s), QString::fromUtf16(c.label));
}

// Labels use a fixed order whatever the spec's order: "shift+ctrl+107" reads "Ctrl+Shift+K".
// Without a valid key the label is empty, not a dangling "Ctrl+".
INSTANTIATE_TEST_SUITE_P(Shortcuts, ShortcutLabels,
    ::testing::Values(LabelCase {u"shift+ctrl+107", false, u"Ctrl+Shift+K"},
        LabelCase {u"shift+ctrl+107", true, u"⌃⇧K"}, LabelCase {u"meta+107", true, u"⌘K"},
        LabelCase {u"ctrl+alt+shift+meta+107", false, u"Ctrl+Alt+Shift+Win+K"},
        LabelCase {u"ctrl+alt+shift+meta+107", true, u"⌃⌥⇧⌘K"}, LabelCase {u"110", false, u"N"},
        LabelCase {u"alt+32", false, u"Alt+Space"}, LabelCase {u"4294969349", false, u"F5"},
        LabelCase {u"228", false, u"Ä"}, LabelCase {u"ctrl+abc", false, u""}));

TEST(ShortcutLabels, GermanCtrlLabel)
{
    // The label is used as passed, so its own "+" is the separator before the key.
    EXPECT_EQ(shortcutLabel(u"ctrl+107"_s, false, u"Strg+"_s), u"Strg+K");
}

} // namespace
} // namespace kirt
