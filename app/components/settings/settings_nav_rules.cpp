/*
 * Works out which rows the settings navigation shows, which one is selected and which page belongs
 * to it, purely from the inputs given. A requested section first goes through
 * settingsEffectiveKey, which replaces sections that are not available. The resulting key is then
 * meant for both settingsNavRows, to mark the selected row, and settingsContentKey, to choose the
 * page.
 */
#include "settings_nav_rules.h"

#include <QStringList>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// The keys that have a page of their own. A new row needs its key here too, or settingsContentKey
// answers "account" for it.
const QStringList sectionKeys {u"general"_s, u"features"_s, u"design"_s, u"workspaces"_s, u"projects"_s, u"tags"_s,
    u"email"_s, u"calendars"_s, u"sms"_s, u"shortcut"_s, u"assistants"_s, u"account"_s};

// Used for both the redirect and the rows, so the text-message section is replaced under the same
// condition that hides its row. The shortcut's rule below works the same way.
bool smsShown(const SettingsNavInputs &inputs) { return !inputs.guest && inputs.enableInboundSms; }
bool shortcutShown(const SettingsNavInputs &inputs) { return !inputs.guest && inputs.enableInboundShortcut; }

SettingsNavRow heading(const QString &labelKey)
{
    SettingsNavRow row;
    row.heading = true;
    row.labelKey = labelKey;
    return row;
}

SettingsNavRow item(const QString &key, const QString &labelKey, const QString &icon, const QString &selectedKey,
    int count = 0)
{
    SettingsNavRow row;
    row.key = key;
    row.labelKey = labelKey;
    row.icon = icon;
    row.selected = key == selectedKey;
    // A count of zero leaves the badge unset instead of showing a 0.
    if (count >= 1)
        row.badge = count;
    return row;
}

// For labels given directly in both languages: the text key stays empty and the two label fields
// carry the words.
SettingsNavRow fixedItem(const QString &key, const QString &de, const QString &en, const QString &icon,
    const QString &selectedKey, int count = 0)
{
    SettingsNavRow row = item(key, {}, icon, selectedKey, count);
    row.labelDe = de;
    row.labelEn = en;
    return row;
}

} // namespace

// A guest asking for "sms" gets "features", as does an account with that feature switched off.
// Keys other than these three pass through unchanged, including unknown ones, which
// settingsContentKey deals with.
QString settingsEffectiveKey(const QString &section, const SettingsNavInputs &inputs)
{
    if (section == u"sms" && !smsShown(inputs))
        return u"features"_s;
    if (section == u"shortcut" && !shortcutShown(inputs))
        return u"features"_s;
    if (section == u"assistants" && inputs.guest)
        return u"features"_s;
    return section;
}

QString settingsContentKey(const QString &effectiveKey)
{
    return sectionKeys.contains(effectiveKey) ? effectiveKey : u"account"_s;
}

QList<SettingsNavRow> settingsNavRows(const SettingsNavInputs &inputs, const QString &effectiveKey)
{
    const QString &on = effectiveKey;
    QList<SettingsNavRow> rows;
    rows << heading(u"settings_group_app"_s);
    rows << item(u"general"_s, u"settings_general"_s, u"\ue154"_s, on);
    rows << item(u"features"_s, u"settings_features"_s, u"\ue4fa"_s, on);
    rows << item(u"design"_s, u"settings_design_colors"_s, u"\ue1dd"_s, on);
    rows << fixedItem(u"workspaces"_s, u"Arbeitsbereiche"_s, u"Workspaces"_s, u"\ue2d0"_s, on);
    rows << fixedItem(u"projects"_s, u"Projekte"_s, u"Projects"_s, u"\ue333"_s, on, inputs.projectCount);
    rows << item(u"tags"_s, u"settings_tags_tab"_s, u"\ue17f"_s, on, inputs.tagCount);
    // The assistants item is there for every account and does not open the group by itself.
    if (inputs.enableEmail || inputs.enableCalendar || smsShown(inputs) || shortcutShown(inputs))
        rows << heading(u"settings_integrations"_s);
    // The connection counts as one more account: two mail accounts with it give a badge of 3.
    if (inputs.enableEmail)
        rows << item(u"email"_s, u"settings_email_accounts"_s, u"\ue79e"_s, on,
            inputs.mailAccountCount + (inputs.hasM365Connection ? 1 : 0));
    if (inputs.enableCalendar)
        rows << item(u"calendars"_s, u"settings_calendars"_s, u"\ue2b9"_s, on, inputs.connectedCalendarCount);
    // The badge shows 1 for a verified number; an unverified one gives 0 and so no badge.
    if (smsShown(inputs))
        rows << item(u"sms"_s, u"settings_nav_sms"_s, u"\ue117"_s, on, inputs.phoneLinkVerified ? 1 : 0);
    if (shortcutShown(inputs))
        rows << item(u"shortcut"_s, u"inbound_shortcut_title"_s, u"\ue1b4"_s, on);
    // Depends on the guest flag alone, matching the redirect for this section.
    if (!inputs.guest)
        rows << item(u"assistants"_s, u"settings_nav_assistants"_s, u"\ue102"_s, on, inputs.assistantCount);
    rows << heading(u"settings_group_account"_s);
    rows << item(u"account"_s, u"settings_account_profile"_s, u"\ue19f"_s, on);
    return rows;
}

} // namespace kirt
