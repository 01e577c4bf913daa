/*
 * Judges operators' replacement texts against the built-in ones and writes out those that still
 * differ. For the export, textOverrideStatus classes each override, exportableOverrides filters
 * and sorts them, and buildOverridesExport relies on that order to gather the languages of a key
 * in one pass.
 */
#include "functions/translation_overrides.h"

#include "models/text_override.h"
#include "support/ordered_json.h"

#include <QRegularExpression>

#include <algorithm>

namespace kirt {

QStringList placeholdersOf(const QString &text)
{
    // The closing brace must follow the name directly, so "{a{b}}" gives only "b".
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QStringList names;
    if (!text.contains(u'{'))
        return names;
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QString name = matches.next().captured(1);
        if (!names.contains(name))
            names.append(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool keepsPlaceholders(const QString &text, const QString &value)
{
    // A name cannot contain a comma, so the joined lists are equal exactly when the sets are.
    return placeholdersOf(text).join(u',') == placeholdersOf(value).join(u',');
}

TextOverrides overridesToLookup(const QList<TextOverride> &overrides)
{
    TextOverrides lookup;
    for (const TextOverride &o : overrides)
        lookup[o.key].insert(o.lang, o.value);
    return lookup;
}

QString textOverrideStatus(const std::optional<TextOverride> &override, const std::optional<QString> &builtInText)
{
    if (!override)
        return QStringLiteral("none");
    // The order of these checks matters: an override without a built-in text is an orphan even if
    // its value equals its base, and one that matches the built-in text is redundant whatever it
    // once replaced.
    if (!builtInText)
        return QStringLiteral("orphan");
    if (override->value == *builtInText)
        return QStringLiteral("redundant");
    if (override->baseValue == *builtInText)
        return QStringLiteral("changed");
    return QStringLiteral("conflict");
}

QList<TextOverride> exportableOverrides(const QList<TextOverride> &overrides)
{
    QList<TextOverride> kept;
    for (const TextOverride &o : overrides) {
        const QString status = textOverrideStatus(o, AppTranslations::compiled(o.key, o.lang));
        if (status == u"changed" || status == u"conflict")
            kept.append(o);
    }
    // Stable, so that of two overrides of one key and language the later still wins below.
    std::stable_sort(kept.begin(), kept.end(), [](const TextOverride &a, const TextOverride &b) {
        if (a.key != b.key)
            return a.key < b.key;
        return a.lang < b.lang;
    });
    return kept;
}

QString buildOverridesExport(const QList<TextOverride> &overrides)
{
    OrderedJson root = OrderedJson::object();
    std::optional<QString> key;
    OrderedJson texts;
    for (const TextOverride &o : exportableOverrides(overrides)) {
        // Sorted by key, so the texts of one key arrive together.
        if (o.key != key) {
            if (key)
                root.insert(*key, texts);
            key = o.key;
            texts = OrderedJson::object();
        }
        texts.insert(o.lang, o.value);
    }
    // The loop stores a group only when the next key begins, so the last one is still pending
    // here. Without any overrides the key is empty and the root stays an empty object.
    if (key)
        root.insert(*key, texts);
    return root.toJsonText(2);
}

} // namespace kirt
