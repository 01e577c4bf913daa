/*
 * Checks the text lookup mostly against the real built-in table, so the expected words are those
 * of its rows and change with them. Cases that need a special text lay an override over "today"
 * instead of adding a row, since overrides count only for keys the table has. The reader is tested
 * on a table of its own, which leaves the shared one untouched.
 */
#include "app_translations.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kirt;

namespace {

// Each test starts and ends with no overrides and no capture set.
class Translations : public ::testing::Test {
protected:
    // Both members are static and would otherwise carry over into later tests. The Plurals suite
    // has no reset of its own and relies on this one.
    void TearDown() override
    {
        AppTranslations::overrides = {};
        AppTranslations::capturedKeys.reset();
    }
    static QString s(const char *text) { return QString::fromUtf8(text); }
};

} // namespace

TEST_F(Translations, TableIsWellFormed)
{
    const TextTable &table = AppTranslations::translations();
    EXPECT_TRUE(table.problems().isEmpty()) << table.problems().join(u'\n').toStdString();
    // An empty table would pass the loop below without a single check.
    ASSERT_GT(table.size(), 0);
    // Languages and placeholders of every row are checked with the catalogue.
    static const QRegularExpression keyPattern(QStringLiteral("^[a-z][a-z0-9_]*$"));
    for (const QString &key : table.keys())
        EXPECT_TRUE(keyPattern.match(key).hasMatch()) << key.toStdString();
}

TEST_F(Translations, ReaderReportsDuplicatesAndIncompleteRows)
{
    TextTable table;
    table.addRows(QStringLiteral("a.tsv"),
        s("# comment\nx\tDe\tEn\nx\tDe2\tEn2\ny\tnur deutsch\n\nz\tZeile\\nzwei\tline\\ntwo\r\n"));
    EXPECT_EQ(table.keys(), (QStringList {s("x"), s("z")}));
    EXPECT_EQ(table.find(s("x"))->de, s("De"));
    // Also shows that the carriage return before the last line break was cut off.
    EXPECT_EQ(table.find(s("z"))->en, s("line\ntwo"));
    EXPECT_EQ(table.problems().size(), 2);
}

TEST_F(Translations, LanguageCodeIsEnglishOnlyForEnInAnyCase)
{
    EXPECT_EQ(AppTranslations::get(s("today"), s("EN")), s("Today"));
    EXPECT_EQ(AppTranslations::get(s("today"), s("En")), s("Today"));
    // Every code other than "en", the empty one included, falls to German.
    EXPECT_EQ(AppTranslations::get(s("today"), s("fr")), s("Heute"));
    EXPECT_EQ(AppTranslations::get(s("today"), QString()), s("Heute"));
}

TEST_F(Translations, UnknownKeysComeBackAsThemselvesAndIgnoreOverrides)
{
    // The override matches key and language, yet the lookup returns before it reads the overrides
    // because the table has no such row.
    AppTranslations::overrides = {{s("no_such_key"), {{s("de"), s("Override")}}}};
    EXPECT_EQ(AppTranslations::get(s("no_such_key"), s("de")), s("no_such_key"));
    EXPECT_EQ(AppTranslations::t(s("no_such_key"), true), s("no_such_key"));
    EXPECT_FALSE(AppTranslations::compiled(s("no_such_key"), s("de")).has_value());
}

TEST_F(Translations, OverrideReplacesOneLanguageOnly)
{
    AppTranslations::overrides = {{s("today"), {{s("en"), s("This day")}}}};
    EXPECT_EQ(AppTranslations::t(s("today"), false), s("This day"));
    // The key has overrides but none for "de", so the built-in text is used.
    EXPECT_EQ(AppTranslations::t(s("today"), true), s("Heute"));
    // The built-in text stays readable while an override hides it.
    EXPECT_EQ(AppTranslations::compiled(s("today"), s("EN")), s("Today"));
}

TEST_F(Translations, PlaceholdersAreFilledInTheCallersOrder)
{
    // "Gestern {time_str}" / "Yesterday {time_str}"
    EXPECT_EQ(AppTranslations::t(s("date_utils_yesterday"), false), s("Yesterday {time_str}"));
    EXPECT_EQ(AppTranslations::t(s("date_utils_yesterday"), true, {{s("time_str"), s("09:05")}}), s("Gestern 09:05"));
    // A value without a matching placeholder is ignored, and a placeholder without a value stays
    // visible.
    EXPECT_EQ(AppTranslations::t(s("date_utils_yesterday"), false, {{s("other"), 1}}), s("Yesterday {time_str}"));
    // A value holding a later placeholder is filled in turn; an earlier one is not.
    AppTranslations::overrides = {{s("today"), {{s("en"), s("{a}")}}}};
    // "{a}" becomes "{b}", which the second value then turns into "x".
    EXPECT_EQ(AppTranslations::t(s("today"), false, {{s("a"), s("{b}")}, {s("b"), s("x")}}), s("x"));
    // The first value finds no "{b}" yet, and nothing runs after "{a}" has produced one.
    EXPECT_EQ(AppTranslations::t(s("today"), false, {{s("b"), s("x")}, {s("a"), s("{b}")}}), s("{b}"));
}

// A count takes the singular form for exactly one, where the table has one.
struct PluralCase {
    qint64 count;
    bool german;
    const char *text;
};

// Each case is a count, a language and the whole expected text, run as a separate test.
class Plurals : public ::testing::TestWithParam<PluralCase> {};

TEST_P(Plurals, SingularOnlyForExactlyOne)
{
    const PluralCase &c = GetParam();
    EXPECT_EQ(AppTranslations::plural(QStringLiteral("sync_queue_drained"), c.count, c.german), QString::fromUtf8(c.text));
}

// The singular test is count == 1, so 0 and -1 both take the plural text; the count itself comes
// from "{count}".
INSTANTIATE_TEST_SUITE_P(Translations, Plurals,
    ::testing::Values(PluralCase {1, true, "1 Änderung synchronisiert"}, PluralCase {1, false, "1 change synced"},
        PluralCase {2, true, "2 Änderungen synchronisiert"}, PluralCase {0, false, "0 changes synced"},
        PluralCase {-1, false, "-1 changes synced"}));

TEST_F(Translations, APluralWithoutASingularFormUsesItsKeyForOneAsWell)
{
    // A key without a singular row answers its own text; an override of a singular form is read
    // like any text.
    EXPECT_EQ(AppTranslations::plural(s("no_such_count"), 1, false), s("no_such_count"));
    // This works because the table has a row for the singular key; the override then replaces only
    // its text.
    AppTranslations::overrides = {{s("sync_queue_drained_one"), {{s("en"), s("One change is in")}}}};
    EXPECT_EQ(AppTranslations::plural(s("sync_queue_drained"), 1, false), s("One change is in"));
}

TEST_F(Translations, ValuesPrintInTheirPlainForm)
{
    AppTranslations::overrides = {{s("today"), {{s("en"), s("{n} {r} {none} {flag}")}}}};
    // The real keeps its decimal, "2.0", while the integer prints as "42"; an invalid variant
    // still fills its placeholder, with "null".
    EXPECT_EQ(AppTranslations::t(
                  s("today"), false, {{s("n"), qint64(42)}, {s("r"), 2.0}, {s("none"), QVariant()}, {s("flag"), true}}),
        s("42 2.0 null true"));
}

TEST_F(Translations, ErrorTextFillsTheDetailOfAKnownKey)
{
    const QString german = AppTranslations::errorText(s("conn_http_status|503"), true);
    EXPECT_TRUE(german.contains(s("503"))) << german.toStdString();
    EXPECT_FALSE(german.contains(s("{detail}")));
    EXPECT_TRUE(german.startsWith(s("Der Server")));
    // Further bars stay in the detail.
    EXPECT_TRUE(AppTranslations::errorText(s("conn_http_status|a|b"), false).contains(s("a|b")));
    // A bar at the start leaves no key in front of it, so nothing is split off.
    EXPECT_EQ(AppTranslations::errorText(s("|503"), true), s("|503"));
    EXPECT_EQ(AppTranslations::errorText(s("unknown_key|503"), true), s("unknown_key|503"));
    // Without a bar no detail is passed, so the placeholder remains in the text.
    EXPECT_TRUE(AppTranslations::errorText(s("conn_http_status"), false).contains(s("{detail}")));
}

TEST_F(Translations, ErrorKeyDropsTheGenericExceptionPrefix)
{
    EXPECT_EQ(AppTranslations::errorKey(s("Exception: mail_gone")), s("mail_gone"));
    EXPECT_EQ(AppTranslations::errorKey(s("mail_gone")), s("mail_gone"));
    EXPECT_EQ(AppTranslations::errorKey(std::runtime_error("Exception: conn_timeout")), s("conn_timeout"));
}

TEST_F(Translations, CaptureSetRecordsEveryLookupWhileOpen)
{
    // An empty set opens the capture; without a set, lookups record nothing.
    AppTranslations::capturedKeys = QSet<QString> {};
    AppTranslations::t(s("today"), true);
    AppTranslations::get(s("not_in_table"), s("en"));
    AppTranslations::errorText(s("conn_http_status|1"), true);
    // Leaves no trace: "tomorrow" is missing from the set expected below.
    AppTranslations::compiled(s("tomorrow"), s("de"));
    // Of the error value only the key before the bar is recorded, not the value with its detail.
    EXPECT_EQ(*AppTranslations::capturedKeys, (QSet<QString> {s("today"), s("not_in_table"), s("conn_http_status")}));
    AppTranslations::capturedKeys.reset();
    // A lookup does not open the capture again once it is closed.
    AppTranslations::t(s("yesterday"), true);
    EXPECT_FALSE(AppTranslations::capturedKeys.has_value());
}
