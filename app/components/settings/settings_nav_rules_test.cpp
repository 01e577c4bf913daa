/*
 * Checks the navigation rules through three tables of cases and one plain test. The first table
 * sends a section key through settingsEffectiveKey, hands the result to settingsContentKey and
 * settingsNavRows, and compares the page and the marked item. The second flattens the rows into
 * short words and compares whole lists, so order, headings, mark and badges count together. The
 * third looks up a single item and compares its badge. The cases build their inputs by value, so
 * none can disturb another.
 */
#include "settings_nav_rules.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// The lines of the list as short words: "#" and the heading's key for a heading, the key for an
// item, with "*" when it is marked and "(n)" for its badge.
QStringList lines(const QList<SettingsNavRow> &rows)
{
    QStringList out;
    for (const SettingsNavRow &row : rows) {
        // A heading is reduced to its label key; a mark or badge on it would not show up in the
        // word.
        if (row.heading) {
            out << u"#"_s + row.labelKey;
            continue;
        }
        QString line = row.key;
        if (row.selected)
            line += u'*';
        // Asks whether a badge exists, not whether it is above zero: a badge of 0 would read
        // "tags(0)" and fail against a plain "tags".
        if (row.badge)
            line += u'(' + QString::number(*row.badge) + u')';
        out << line;
    }
    return out;
}

// Turns on the four switches and leaves the counts at zero and the phone unverified, so the
// expected lists carry no badges and a badge case starts from none.
SettingsNavInputs allOn(bool guest)
{
    SettingsNavInputs inputs;
    inputs.guest = guest;
    inputs.enableEmail = true;
    inputs.enableCalendar = true;
    inputs.enableInboundSms = true;
    inputs.enableInboundShortcut = true;
    return inputs;
}

struct KeyCase {
    const char *name;
    QString section;
    SettingsNavInputs inputs;
    QString effective;
    // The page behind the effective key. It differs from that key when the key names no section:
    // "billing" stays "billing" but shows "account".
    QString content;
    // The marked item; empty when none is.
    QString marked;
};

class SettingsEffectiveKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SettingsEffectiveKey, ShowsAndMarksTheSectionThatIsThere)
{
    const KeyCase &c = GetParam();
    const QString effective = settingsEffectiveKey(c.section, c.inputs);
    EXPECT_EQ(effective, c.effective);
    EXPECT_EQ(settingsContentKey(effective), c.content);
    // Gathers the marked rows instead of stopping at the first, so a second marked item fails the
    // case as well.
    QStringList marked;
    for (const SettingsNavRow &row : settingsNavRows(c.inputs, effective)) {
        if (row.selected)
            marked << row.key;
    }
    // An empty expectation has to become an empty list; a list holding one empty string would not
    // equal it.
    EXPECT_EQ(marked, c.marked.isEmpty() ? QStringList() : QStringList {c.marked});
}

// Every switch off, every count zero, no guest: the defaults of the struct.
const SettingsNavInputs normal {};
const SettingsNavInputs guest {.guest = true};

// The lambda turns the name of a case into the test's name, so GoogleTest needs the names to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsEffectiveKey, ::testing::Values(
    KeyCase {"GeneralStays", u"general"_s, normal, u"general"_s, u"general"_s, u"general"_s},
    KeyCase {"SmsWithCaptureOffShowsFeatures", u"sms"_s, normal, u"features"_s, u"features"_s, u"features"_s},
    KeyCase {"SmsOfAGuestShowsFeatures", u"sms"_s, allOn(true), u"features"_s, u"features"_s, u"features"_s},
    KeyCase {"SmsWithCaptureOnStays", u"sms"_s, allOn(false), u"sms"_s, u"sms"_s, u"sms"_s},
    KeyCase {"ShortcutWithCaptureOffShowsFeatures", u"shortcut"_s, normal, u"features"_s, u"features"_s, u"features"_s},
    KeyCase {"ShortcutOfAGuestShowsFeatures", u"shortcut"_s, allOn(true), u"features"_s, u"features"_s,
        u"features"_s},
    KeyCase {"ShortcutWithCaptureOnStays", u"shortcut"_s, allOn(false), u"shortcut"_s, u"shortcut"_s, u"shortcut"_s},
    KeyCase {"AssistantsOfAGuestShowFeatures", u"assistants"_s, guest, u"features"_s, u"features"_s, u"features"_s},
    KeyCase {"AssistantsStayInANormalSession", u"assistants"_s, normal, u"assistants"_s, u"assistants"_s,
        u"assistants"_s},
    KeyCase {"MailSwitchedOffKeepsItsPageUnmarked", u"email"_s, normal, u"email"_s, u"email"_s, QString()},
    KeyCase {"CalendarSwitchedOffKeepsItsPageUnmarked", u"calendars"_s, normal, u"calendars"_s, u"calendars"_s,
        QString()},
    KeyCase {"MailSwitchedOnIsMarked", u"email"_s, allOn(false), u"email"_s, u"email"_s, u"email"_s},
    KeyCase {"EmptyKeyShowsTheAccountUnmarked", QString(), normal, QString(), u"account"_s, QString()},
    KeyCase {"UnknownKeyShowsTheAccountUnmarked", u"billing"_s, normal, u"billing"_s, u"account"_s, QString()},
    KeyCase {"AccountIsMarked", u"account"_s, guest, u"account"_s, u"account"_s, u"account"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct ListCase {
    const char *name;
    SettingsNavInputs inputs;
    QStringList lines;
};

class SettingsNavList : public ::testing::TestWithParam<ListCase> {};

// The effective key is fixed to "general", which is why appGroup expects "general*" in every case.
TEST_P(SettingsNavList, ListsTheGroupsInOrder)
{
    EXPECT_EQ(lines(settingsNavRows(GetParam().inputs, u"general"_s)), GetParam().lines);
}

const QStringList appGroup {u"#settings_group_app"_s, u"general*"_s, u"features"_s, u"design"_s, u"workspaces"_s,
    u"projects"_s, u"tags"_s};
const QStringList accountGroup {u"#settings_group_account"_s, u"account"_s};

// The integrations heading depends on mail, calendar, SMS or shortcut being listed. Assistants
// alone do not bring it: with the switches off, "assistants" directly follows "tags". A guest
// loses SMS, shortcut and assistants, so with just the two capture switches on, the account group
// follows the app group at once.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsNavList, ::testing::Values(
    ListCase {"OnlyCalendarOn", {.enableCalendar = true},
        appGroup + QStringList {u"#settings_integrations"_s, u"calendars"_s, u"assistants"_s} + accountGroup},
    ListCase {"EveryIntegrationOffLeavesAssistantsWithoutHeading", normal,
        appGroup + QStringList {u"assistants"_s} + accountGroup},
    ListCase {"EveryIntegrationOn", allOn(false),
        appGroup + QStringList {u"#settings_integrations"_s, u"email"_s, u"calendars"_s, u"sms"_s, u"shortcut"_s,
            u"assistants"_s} + accountGroup},
    ListCase {"GuestWithEverythingOnKeepsMailAndCalendar", allOn(true),
        appGroup + QStringList {u"#settings_integrations"_s, u"email"_s, u"calendars"_s} + accountGroup},
    ListCase {"GuestWithOnlyTheCaptureSwitchesOnHasNoIntegrations",
        {.guest = true, .enableInboundSms = true, .enableInboundShortcut = true}, appGroup + accountGroup},
    ListCase {"SmsCaptureAloneOpensTheGroup", {.enableInboundSms = true},
        appGroup + QStringList {u"#settings_integrations"_s, u"sms"_s, u"assistants"_s} + accountGroup},
    ListCase {"ShortcutCaptureAloneOpensTheGroup", {.enableInboundShortcut = true},
        appGroup + QStringList {u"#settings_integrations"_s, u"shortcut"_s, u"assistants"_s} + accountGroup}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadgeCase {
    const char *name;
    SettingsNavInputs inputs;
    QString key;
    std::optional<int> badge;
};

class SettingsNavBadge : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(SettingsNavBadge, CountsWhatTheSectionHolds)
{
    const BadgeCase &c = GetParam();
    // The outer optional tells whether the item was listed, the inner one is its badge. With a
    // flat optional, a missing item would pass for an item without a badge.
    std::optional<std::optional<int>> found;
    for (const SettingsNavRow &row : settingsNavRows(c.inputs, u"general"_s)) {
        if (!row.heading && row.key == c.key)
            found = row.badge;
    }
    ASSERT_TRUE(found) << "the item is listed";
    EXPECT_EQ(*found, c.badge);
}

// Starts from a normal session with the switches on, so the item under test is listed, and lets
// the case alter its own copy of the inputs.
SettingsNavInputs with(const std::function<void(SettingsNavInputs &)> &change)
{
    SettingsNavInputs inputs = allOn(false);
    change(inputs);
    return inputs;
}

// Zero gives no badge instead of a 0. A yes-or-no input counts as one: two mail accounts and the
// Microsoft connection make 3, the connection alone makes 1, and so does a verified phone.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsNavBadge, ::testing::Values(
    BadgeCase {"NoProjectsNoBadge", allOn(false), u"projects"_s, std::nullopt},
    BadgeCase {"ThreeProjects", with([](auto &i) { i.projectCount = 3; }), u"projects"_s, 3},
    BadgeCase {"NoTagsNoBadge", allOn(false), u"tags"_s, std::nullopt},
    BadgeCase {"OneTag", with([](auto &i) { i.tagCount = 1; }), u"tags"_s, 1},
    BadgeCase {"MailAccountsAndTheMicrosoftConnection",
        with([](auto &i) { i.mailAccountCount = 2; i.hasM365Connection = true; }), u"email"_s, 3},
    BadgeCase {"TheMicrosoftConnectionAlone", with([](auto &i) { i.hasM365Connection = true; }), u"email"_s, 1},
    BadgeCase {"NoMailNoBadge", allOn(false), u"email"_s, std::nullopt},
    BadgeCase {"ConnectedCalendars", with([](auto &i) { i.connectedCalendarCount = 2; }), u"calendars"_s, 2},
    BadgeCase {"NoCalendarNoBadge", allOn(false), u"calendars"_s, std::nullopt},
    BadgeCase {"VerifiedPhone", with([](auto &i) { i.phoneLinkVerified = true; }), u"sms"_s, 1},
    BadgeCase {"UnverifiedPhoneNoBadge", allOn(false), u"sms"_s, std::nullopt},
    BadgeCase {"ShortcutNeverCounts", with([](auto &i) { i.projectCount = 5; }), u"shortcut"_s, std::nullopt},
    BadgeCase {"TwoAssistants", with([](auto &i) { i.assistantCount = 2; }), u"assistants"_s, 2},
    BadgeCase {"NoAssistantsNoBadge", allOn(false), u"assistants"_s, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Two items must bring fixed texts in both languages; the other rows, headings included, must
// bring a translation key. A failing heading prints an empty name, since it has no section key.
TEST(SettingsNavRows, WorkspacesAndProjectsCarryTheirTextsInBothLanguages)
{
    for (const SettingsNavRow &row : settingsNavRows({}, u"general"_s)) {
        if (row.key == u"workspaces"_s) {
            EXPECT_EQ(row.labelDe, u"Arbeitsbereiche"_s);
            EXPECT_EQ(row.labelEn, u"Workspaces"_s);
        } else if (row.key == u"projects"_s) {
            EXPECT_EQ(row.labelDe, u"Projekte"_s);
            EXPECT_EQ(row.labelEn, u"Projects"_s);
        } else {
            EXPECT_FALSE(row.labelKey.isEmpty()) << qPrintable(row.key);
        }
    }
}

} // namespace
} // namespace kirt
