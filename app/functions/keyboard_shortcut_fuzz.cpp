// Feeds arbitrary stored shortcut texts to their reader. A shortcut with a key Qt can bind
// writes back, from the key press it binds, to a text that binds the same press; a text
// written from a key id and modifiers reads back to them.
#include "functions/keyboard_shortcut.h"
#include "testing/fuzz_check.h"

using namespace Qt::StringLiterals;

using kirt::testing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString spec = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto key = kirt::shortcutKey(spec);
    const QStringList modifiers = kirt::shortcutModifiers(spec);
    kirt::shortcutFiresWhileTyping(spec);
    const auto problem = kirt::shortcutProblem(spec);
    check(problem || key);
    const QString label = kirt::shortcutLabel(spec, false, u"Ctrl+"_s);
    check(label.isEmpty() == !key);
    kirt::shortcutLabel(spec, true, QString());

    if (const auto activator = kirt::shortcutActivator(spec)) {
        check(key.has_value());
        const auto written = kirt::shortcutSpecOf(activator->combination());
        check(written.has_value());
        check(kirt::shortcutActivator(*written) == *activator);
    }
    if (key) {
        const bool ctrl = modifiers.contains(u"ctrl"_s);
        const bool meta = modifiers.contains(u"meta"_s);
        const bool alt = modifiers.contains(u"alt"_s);
        const bool shift = modifiers.contains(u"shift"_s);
        const QString again = kirt::shortcutSpec(*key, ctrl, meta, alt, shift);
        check(kirt::shortcutKey(again) == key);
        QStringList expected;
        for (const auto &[word, held] : {std::pair(u"ctrl"_s, ctrl), std::pair(u"alt"_s, alt),
                 std::pair(u"shift"_s, shift), std::pair(u"meta"_s, meta)}) {
            if (held)
                expected.append(word);
        }
        check(kirt::shortcutModifiers(again) == expected);
        check(kirt::shortcutProblem(again) == problem);
    }
    return 0;
}
