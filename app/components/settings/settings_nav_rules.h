#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kirt {

// What the settings navigation depends on: the feature switches, the kind of session and the
// counts behind the badges.
struct SettingsNavInputs {
    bool guest = false;
    bool enableEmail = false;
    bool enableCalendar = false;
    bool enableInboundSms = false;
    bool enableInboundShortcut = false;
    int projectCount = 0;
    int tagCount = 0;
    // Every mail account of the user, whatever workspace shows it.
    int mailAccountCount = 0;
    bool hasM365Connection = false;
    int connectedCalendarCount = 0;
    bool phoneLinkVerified = false;
    int assistantCount = 0;
};

// One line of the navigation list: a group heading or a section's item.
struct SettingsNavRow {
    bool heading = false;
    // The section's key; empty for a heading.
    QString key;
    // The text's translation key, or the German and English text where the text is fixed.
    QString labelKey;
    QString labelDe;
    QString labelEn;
    QString icon;
    bool selected = false;
    // The count badge; none when the item shows no badge.
    std::optional<int> badge;

    friend bool operator==(const SettingsNavRow &, const SettingsNavRow &) = default;
};

// The key that is shown and marked: a page whose item is hidden for the session or a switch
// shows the feature switches instead. Mail and calendar keep their page while switched off.
QString settingsEffectiveKey(const QString &section, const SettingsNavInputs &inputs);
// The page that shows for an effective key: the key itself when it names a section, else the
// account page.
QString settingsContentKey(const QString &effectiveKey);
// The list top to bottom: the app's group, the integrations, the account; the item of the
// effective key marked.
QList<SettingsNavRow> settingsNavRows(const SettingsNavInputs &inputs, const QString &effectiveKey);

} // namespace kirt
