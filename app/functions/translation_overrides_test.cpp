/*
 * Covers the path of a replacement text: the placeholder check, the lookup map, the status against
 * the built-in text and the export file. The first, second and fourth groups are tables of cases,
 * where one row holds the input and the expected answer. The export tests read the real built-in
 * table through AppTranslations, so a change to one of the texts they name can make them fail.
 */
#include "functions/translation_overrides.h"

#include "models/text_override.h"

#include "testing/case_name.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Without a base the override has an empty baseValue, which is enough for tests that never look at
// the status.
TextOverride textOverride(const QString &key, const QString &lang, const QString &value, const QString &base = {})
{
    return {key, lang, value, base};
}

struct PlaceholderCase {
    const char16_t *text;
    // Has to be written in the expected order, since the lists are compared element by element.
    QStringList names;
};

class Placeholders : public ::testing::TestWithParam<PlaceholderCase> { };

TEST_P(Placeholders, DistinctAndSortedByCodeUnit)
{
    EXPECT_EQ(placeholdersOf(QString::fromUtf16(GetParam().text)), GetParam().names);
}

// The braces must enclose the name directly, so "{{name}}" gives "name" and "{a{b}}" gives only
// "b". Sorting by code unit puts capitals before "_" and "_" before small letters, hence A1, Z,
// _x, a, b, x9.
INSTANTIATE_TEST_SUITE_P(TranslationOverrides, Placeholders,
    ::testing::Values(PlaceholderCase {u"", {}}, PlaceholderCase {u"no braces", {}},
        PlaceholderCase {u"{count} of {count}", {u"count"_s}},
        PlaceholderCase {u"{date} before {count}", {u"count"_s, u"date"_s}}, PlaceholderCase {u"{{name}}", {u"name"_s}},
        PlaceholderCase {u"{a{b}}", {u"b"_s}}, PlaceholderCase {u"{a}{b}", {u"a"_s, u"b"_s}},
        // Not placeholders: a digit first, a hyphen, blanks, nothing, a non-ASCII letter.
        PlaceholderCase {u"{1abc} {a-b} { a} {a } {} {ünit}", {}},
        PlaceholderCase {u"{_x} {b} {Z} {a} {A1} {x9}", {u"A1"_s, u"Z"_s, u"_x"_s, u"a"_s, u"b"_s, u"x9"_s}},
        PlaceholderCase {u"Hallo {name}!\n{detail}", {u"detail"_s, u"name"_s}}));

struct KeepsCase {
    const char16_t *text;
    const char16_t *value;
    bool keeps;
};

class KeepsPlaceholders : public ::testing::TestWithParam<KeepsCase> { };

TEST_P(KeepsPlaceholders, ComparesTheSets)
{
    EXPECT_EQ(
        keepsPlaceholders(QString::fromUtf16(GetParam().text), QString::fromUtf16(GetParam().value)), GetParam().keeps);
}

// Order and repetition do not matter, so "{b}{b}{a}{a}" matches "{a} and {b}". A lost, a renamed
// and an added placeholder each break the match, so the comparison works in both directions.
INSTANTIATE_TEST_SUITE_P(TranslationOverrides, KeepsPlaceholders,
    ::testing::Values(KeepsCase {u"{count} days before", u"before: {count} days", true},
        KeepsCase {u"{a} and {b}", u"{b}, then {a}", true}, KeepsCase {u"{a} and {b}", u"{b}{b}{a}{a}", true},
        KeepsCase {u"{count} days before", u"days before", false},
        KeepsCase {u"{count} days before", u"{days} days before", false},
        KeepsCase {u"{count} days", u"{count} days, {extra}", false}, KeepsCase {u"Save", u"Store", true},
        KeepsCase {u"", u"", true},
        // Braces that form no placeholder may come and go freely.
        KeepsCase {u"{1} {a-b} {}", u"plain", true}, KeepsCase {u"plain", u"{ x } {9}", true}));

// The German "save" comes twice and ends as "Ablegen", the later value. The English text of the
// same key and the entry for "today" are not touched by that.
TEST(TranslationOverrides, LookupLetsTheLaterOverrideWin)
{
    const TextOverrides lookup = overridesToLookup({
        textOverride(u"save"_s, u"de"_s, u"Sichern"_s),
        textOverride(u"save"_s, u"en"_s, u"Store"_s),
        textOverride(u"today"_s, u"de"_s, u"Jetzt"_s),
        textOverride(u"save"_s, u"de"_s, u"Ablegen"_s),
    });
    EXPECT_EQ(lookup,
        (TextOverrides {
            {u"save"_s, {{u"de"_s, u"Ablegen"_s}, {u"en"_s, u"Store"_s}}}, {u"today"_s, {{u"de"_s, u"Jetzt"_s}}}}));
    EXPECT_TRUE(overridesToLookup({}).isEmpty());
}

struct StatusCase {
    const char *name;
    std::optional<TextOverride> override;
    // Empty when the built-in table has no text for the key and language.
    std::optional<QString> builtIn;
    const char16_t *status;
};

class OverrideStatus : public ::testing::TestWithParam<StatusCase> { };

TEST_P(OverrideStatus, StandsAgainstTheBuiltInText)
{
    EXPECT_EQ(textOverrideStatus(GetParam().override, GetParam().builtIn), QString::fromUtf16(GetParam().status));
}

// Several rows fit more than one status and so fix the order of the checks.
// "KeyGoneEvenIfUnchanged" has a value equal to its base, yet the missing text decides.
// "EqualsBuiltIn" has an outdated base, yet the equal value makes it redundant rather than a
// conflict. In "TrailingBlankIsAChange" the value differs by one blank while the base still
// matches, which gives changed.
INSTANTIATE_TEST_SUITE_P(TranslationOverrides, OverrideStatus,
    ::testing::Values(StatusCase {"NoOverride", std::nullopt, u"Save"_s, u"none"},
        StatusCase {"NoOverrideNoText", std::nullopt, std::nullopt, u"none"},
        StatusCase {
            "KeyGoneEvenIfUnchanged", textOverride(u"k"_s, u"en"_s, u"Same"_s, u"Same"_s), std::nullopt, u"orphan"},
        StatusCase {"EqualsBuiltIn", textOverride(u"k"_s, u"en"_s, u"Save"_s, u"Older"_s), u"Save"_s, u"redundant"},
        StatusCase {"BuiltInUnchanged", textOverride(u"k"_s, u"en"_s, u"Store"_s, u"Save"_s), u"Save"_s, u"changed"},
        StatusCase {"BuiltInRevised", textOverride(u"k"_s, u"en"_s, u"Store"_s, u"Save"_s), u"Save now"_s, u"conflict"},
        StatusCase {"UnknownWhenSaved", textOverride(u"k"_s, u"en"_s, u"Store"_s, u""_s), u"Save"_s, u"conflict"},
        // Exact comparisons: case, blanks and line breaks count.
        StatusCase {
            "TrailingBlankIsAChange", textOverride(u"k"_s, u"en"_s, u"Save "_s, u"Save"_s), u"Save"_s, u"changed"},
        StatusCase {"CaseCounts", textOverride(u"k"_s, u"en"_s, u"x"_s, u"save"_s), u"Save"_s, u"conflict"},
        StatusCase {"EmptyValueOfEmptyText", textOverride(u"k"_s, u"en"_s, u""_s, u"x"_s), u""_s, u"redundant"}),
    CaseName());

// Built-in texts the export cases stand against: "today" is "Heute" / "Today" and
// "detail_reminder_days" is "{count} Tage vorher" / "{count} days before".
class OverridesExport : public ::testing::Test { };

TEST_F(OverridesExport, KeepsChangedAndConflictingSortedByKeyThenLanguage)
{
    const QList<TextOverride> all {
        textOverride(u"today"_s, u"en"_s, u"This day"_s, u"Today"_s),                                // changed
        textOverride(u"detail_reminder_days"_s, u"de"_s, u"{count} T. vorher"_s, u"{count} Tage"_s), // conflict
        textOverride(u"today"_s, u"de"_s, u"Heute!"_s, u"Heute"_s),                                  // changed
        textOverride(u"tomorrow"_s, u"en"_s, u"Tomorrow"_s, u"Next day"_s),                          // redundant
        textOverride(u"no_such_key"_s, u"de"_s, u"x"_s, u"y"_s),                                     // orphan
    };
    // "detail_reminder_days" sorts before "today", and within "today" German comes before English,
    // so the second, third and first inputs remain in that order.
    EXPECT_EQ(exportableOverrides(all), (QList<TextOverride> {all[1], all[2], all[0]}));
}

TEST_F(OverridesExport, NothingExportableIsAnEmptyObject)
{
    EXPECT_EQ(buildOverridesExport({}), u"{}"_s);
    // This override equals the built-in text and is filtered out as redundant, so no empty object
    // is left behind for its key.
    EXPECT_EQ(buildOverridesExport({textOverride(u"today"_s, u"en"_s, u"Today"_s, u"Old"_s)}), u"{}"_s);
}

TEST_F(OverridesExport, WritesEightLinesForTwoKeys)
{
    // The keys are given in reverse, so the output also shows the sorting. The "ü" must come out
    // as itself and not as an escape sequence.
    const QString text = buildOverridesExport({
        textOverride(u"tomorrow"_s, u"en"_s, u"Next day"_s, u"Tomorrow"_s),
        textOverride(u"today"_s, u"de"_s, u"Heute früh"_s, u"Heute"_s),
    });
    EXPECT_EQ(text,
        u"{\n"
        u"  \"today\": {\n"
        u"    \"de\": \"Heute früh\"\n"
        u"  },\n"
        u"  \"tomorrow\": {\n"
        u"    \"en\": \"Next day\"\n"
        u"  }\n"
        u"}"_s);
}

// Both English overrides pass the filter, and the stable sort leaves them in input order. The
// second insert then replaces "Now", so the key appears once in the output.
TEST_F(OverridesExport, GermanBeforeEnglishAndTheLaterOfTwinsWins)
{
    const QString text = buildOverridesExport({
        textOverride(u"today"_s, u"en"_s, u"Now"_s, u"Today"_s),
        textOverride(u"today"_s, u"de"_s, u"Jetzt"_s, u"Heute"_s),
        textOverride(u"today"_s, u"en"_s, u"This \"day\"\nand\\more"_s, u"Today"_s),
    });
    EXPECT_EQ(text,
        u"{\n"
        u"  \"today\": {\n"
        u"    \"de\": \"Jetzt\",\n"
        u"    \"en\": \"This \\\"day\\\"\\nand\\\\more\"\n"
        u"  }\n"
        u"}"_s);
}

} // namespace
} // namespace kirt
