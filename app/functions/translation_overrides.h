#pragma once

#include "app_translations.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

struct TextOverride;

// The rules for operators' replacements of built-in texts: which replacements are safe to
// install, how they become the lookup map, how each stands against the current built-in text,
// and the file that carries the changed texts back into the table.

// The distinct placeholder names ("{name}", a letter or "_" followed by letters, digits or
// "_") of a text, sorted by code unit.
QStringList placeholdersOf(const QString &text);

// True when both texts use the same set of placeholder names, in whatever order and number.
bool keepsPlaceholders(const QString &text, const QString &value);

// Key to language to text, as AppTranslations::overrides holds it; of two overrides of one
// key and language the later wins.
TextOverrides overridesToLookup(const QList<TextOverride> &overrides);

// "none" without an override, "orphan" when the table no longer has the text, "redundant"
// when the override equals the built-in text, "changed" when the built-in text is still the
// one it replaced, else "conflict". Exact comparisons.
QString textOverrideStatus(const std::optional<TextOverride> &override, const std::optional<QString> &builtInText);

// The overrides whose status against the built-in table is "changed" or "conflict", sorted by
// key and then language.
QList<TextOverride> exportableOverrides(const QList<TextOverride> &overrides);

// The export file: the exportable overrides as JSON, key to language to text, indented by two
// blanks, with no line break after the final brace.
QString buildOverridesExport(const QList<TextOverride> &overrides);

} // namespace kirt
