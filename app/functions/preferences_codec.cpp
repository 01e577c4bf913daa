/*
 * Turns the settings into a JSON row and lays such a row back over them. Writing emits every key,
 * while reading goes key by key, and for plain settings a missing key or a wrong JSON type keeps
 * the current value. Some fields depart from that: glow colours are cleared when the row lacks
 * them, workspace ids are cleared by a present but unusable value, and the notes widths are
 * clamped whatever the row holds. Group titles and columns are merged entry by entry into the
 * existing hashes.
 */
#include "functions/preferences_codec.h"

#include "functions/nav_sections.h"
#include "models/row_codec.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

using namespace preferenceLimits;

// Field is bool or std::optional<bool>.
template<typename Field> void readBool(const QJsonObject &row, const QString &key, Field &field)
{
    // A missing key gives an undefined value, which is no bool, so absence, null and values like
    // "true" or 0 all keep the field. An optional field that has a value therefore cannot lose it
    // here.
    const QJsonValue value = row.value(key);
    if (value.isBool())
        field = value.toBool();
}

void readText(const QJsonObject &row, const QString &key, QString &field)
{
    // An empty text is taken as it stands; readNonEmptyText is the variant that refuses it.
    const QJsonValue value = row.value(key);
    if (value.isString())
        field = value.toString();
}

void readNonEmptyText(const QJsonObject &row, const QString &key, std::optional<QString> &field)
{
    // A row can replace a remembered choice but not clear it, since null and empty text both leave
    // the field alone.
    const QJsonValue value = row.value(key);
    if (value.isString() && !value.toString().isEmpty())
        field = value.toString();
}

// The number truncated toward zero; anything else keeps the field. A number beyond the 64-bit
// range is no integer and keeps it too.
void readInteger(const QJsonObject &row, const QString &key, qint64 &field)
{
    // The condition asks whether a number came back, not whether it is non-zero, so 0 is stored
    // too.
    if (const std::optional<qint64> number = row::integerPart(row.value(key)))
        field = *number;
}

// The number truncated toward zero and clamped to the setting's range, however large it is.
void readInteger(const QJsonObject &row, const QString &key, int &field, int min, int max)
{
    const QJsonValue value = row.value(key);
    // The clamp works on the double before the cast, because casting a double outside int's range
    // is undefined behaviour. With the range 1 to 24, 1e300 becomes 24; with 0 to 23, 23.7 is cut
    // to 23.
    if (value.isDouble())
        field = static_cast<int>(std::clamp(std::trunc(value.toDouble()), double(min), double(max)));
}

// A workspace choice follows the row when the row names it: a non-empty text, else none.
void readIdIfPresent(const QJsonObject &row, const QString &key, std::optional<QString> &field)
{
    // Absence has to be told apart from null. Without this return a missing key would read as
    // undefined and clear the choice below, so a partial row would lose it.
    if (!row.contains(key))
        return;
    const QJsonValue value = row.value(key);
    field = value.isString() && !value.toString().isEmpty() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

// The keys are spelled out here and again in applyMap, so a renamed key has to change in both.
// Nothing is clamped on the way out: a field set out of range is written as it is.
QJsonObject PreferencesCodec::toMap() const
{
    QJsonObject titles;
    for (auto it = groupTitles.constBegin(); it != groupTitles.constEnd(); ++it)
        titles.insert(it.key(), it.value());
    QJsonObject columns;
    for (auto it = groupColumns.constBegin(); it != groupColumns.constEnd(); ++it)
        columns.insert(it.key(), it.value());
    // An unset navOrder is written as null, which applyMap later ignores, whereas an empty list
    // would be written as an array and read back as an order.
    return QJsonObject {
        {u"is_dark"_s, isDark},
        {u"theme_preset"_s, themePreset},
        {u"primary_color"_s, primaryColor},
        {u"font_family"_s, fontFamily},
        {u"bg_style"_s, bgStyle},
        {u"ui_scale"_s, uiScale},
        {u"glow_stops_count"_s, glowStopsCount},
        {u"glow_c1"_s, rowout::orNull(glowC1)},
        {u"glow_c2"_s, rowout::orNull(glowC2)},
        {u"glow_c3"_s, rowout::orNull(glowC3)},
        {u"language"_s, language},
        {u"note_folders"_s, QJsonArray::fromStringList(noteFolders)},
        {u"enable_calendar"_s, enableCalendar},
        {u"enable_email"_s, enableEmail},
        {u"enable_notes_studio"_s, enableNotesStudio},
        {u"enable_daily_band"_s, enableDailyBand},
        {u"enable_day_review"_s, enableDayReview},
        {u"day_review_min"_s, dayReviewMin},
        {u"enable_insights"_s, enableInsights},
        {u"enable_list_view"_s, enableListView},
        {u"enable_inbound_sms"_s, enableInboundSms},
        {u"enable_inbound_shortcut"_s, enableInboundShortcut},
        {u"show_chat_bubble"_s, showChatBubble},
        {u"inbound_sms_workspace_id"_s, rowout::orNull(inboundSmsWorkspaceId)},
        {u"inbound_shortcut_workspace_id"_s, rowout::orNull(inboundShortcutWorkspaceId)},
        {u"throughput_enabled"_s, rowout::orNull(throughputEnabled)},
        {u"quick_capture_shortcut"_s, rowout::orNull(quickCaptureShortcut)},
        {u"last_create_mode"_s, rowout::orNull(lastCreateMode)},
        {u"comments_newest_first"_s, rowout::orNull(commentsNewestFirst)},
        {u"work_day_minutes"_s, workDayMinutes},
        {u"work_start_hour"_s, workStartHour},
        {u"work_end_hour"_s, workEndHour},
        {u"show_today_capacity_outline"_s, showTodayCapacityOutline},
        {u"tile_project_tint"_s, tileProjectTint},
        {u"vivid_colors"_s, vividColors},
        {u"notes_full_width"_s, notesFullWidth},
        {u"notes_folders_collapsed"_s, notesFoldersCollapsed},
        {u"notes_folder_width"_s, notesFolderWidth},
        {u"notes_list_width"_s, notesListWidth},
        {u"nav_expanded"_s, navExpanded},
        {u"start_section"_s, startSection},
        {u"nav_order"_s, navOrder ? QJsonValue(QJsonArray::fromStringList(*navOrder)) : QJsonValue()},
        {u"count_tentative_meetings"_s, countTentativeMeetings},
        {u"email_task_reminders"_s, emailTaskReminders},
        {u"email_overdue_digest"_s, emailOverdueDigest},
        {u"email_notify_hour"_s, emailNotifyHour},
        {u"time_zone"_s, rowout::orNull(timeZone)},
        {u"group_titles"_s, titles},
        {u"group_columns"_s, columns},
    };
}

// Values from an earlier row stay wherever the new one is silent, so the result depends on what
// the object held before. To get the defaults plus one row, call this on a fresh object.
void PreferencesCodec::applyMap(const QJsonObject &row)
{
    readBool(row, u"is_dark"_s, isDark);
    readText(row, u"theme_preset"_s, themePreset);
    // The field has 64 bits because an opaque ARGB colour such as 0xFF0E6470 (4279133296) lies
    // above the largest signed 32-bit int.
    readInteger(row, u"primary_color"_s, primaryColor);
    readText(row, u"font_family"_s, fontFamily);
    readText(row, u"bg_style"_s, bgStyle);
    // Fractions survive here, unlike in the integer settings: 1.25 stays 1.25, while 3 becomes 1.4
    // and 0.5 becomes 0.8.
    if (const QJsonValue scale = row.value(u"ui_scale"_s); scale.isDouble())
        uiScale = std::clamp(scale.toDouble(), minUiScale, maxUiScale);
    readInteger(row, u"glow_stops_count"_s, glowStopsCount, 0, maxGlowStops);
    // The glow colours always follow the row: a number gives its integer part, anything else
    // (a missing key too) none.
    glowC1 = row::integerPart(row.value(u"glow_c1"_s));
    glowC2 = row::integerPart(row.value(u"glow_c2"_s));
    glowC3 = row::integerPart(row.value(u"glow_c3"_s));
    readText(row, u"language"_s, language);
    // An empty array keeps the current folders, so a loaded row cannot leave the list without
    // entries.
    if (const QJsonValue folders = row.value(u"note_folders"_s); folders.isArray() && !folders.toArray().isEmpty()) {
        noteFolders.clear();
        // Each entry yields one folder whatever its type, so length and order follow the row; the
        // number 5 becomes "5".
        for (const QJsonValue &folder : folders.toArray())
            noteFolders.append(row::valueText(folder));
    }
    readBool(row, u"enable_calendar"_s, enableCalendar);
    readBool(row, u"enable_email"_s, enableEmail);
    readBool(row, u"enable_notes_studio"_s, enableNotesStudio);
    readBool(row, u"enable_daily_band"_s, enableDailyBand);
    readBool(row, u"enable_day_review"_s, enableDayReview);
    // This overload has no range, so 2000.9 becomes 2000 and a negative number is kept. The same
    // goes for work_day_minutes.
    readInteger(row, u"day_review_min"_s, dayReviewMin);
    readBool(row, u"enable_insights"_s, enableInsights);
    readBool(row, u"enable_list_view"_s, enableListView);
    readBool(row, u"enable_inbound_sms"_s, enableInboundSms);
    readBool(row, u"enable_inbound_shortcut"_s, enableInboundShortcut);
    readBool(row, u"show_chat_bubble"_s, showChatBubble);
    readIdIfPresent(row, u"inbound_sms_workspace_id"_s, inboundSmsWorkspaceId);
    readIdIfPresent(row, u"inbound_shortcut_workspace_id"_s, inboundShortcutWorkspaceId);
    readBool(row, u"throughput_enabled"_s, throughputEnabled);
    readNonEmptyText(row, u"quick_capture_shortcut"_s, quickCaptureShortcut);
    readNonEmptyText(row, u"last_create_mode"_s, lastCreateMode);
    readBool(row, u"comments_newest_first"_s, commentsNewestFirst);
    readInteger(row, u"work_day_minutes"_s, workDayMinutes);
    // The two hours have different ranges: a start of -5 becomes 0, while an end of 0 becomes 1
    // and may go up to 24.
    readInteger(row, u"work_start_hour"_s, workStartHour, 0, 23);
    readInteger(row, u"work_end_hour"_s, workEndHour, 1, 24);
    readBool(row, u"show_today_capacity_outline"_s, showTodayCapacityOutline);
    readBool(row, u"tile_project_tint"_s, tileProjectTint);
    readBool(row, u"vivid_colors"_s, vividColors);
    readBool(row, u"notes_full_width"_s, notesFullWidth);
    readBool(row, u"notes_folders_collapsed"_s, notesFoldersCollapsed);
    // The widths are clamped even when the row names none, so a width out of range that the
    // device kept is mended by the next load.
    readInteger(row, u"notes_folder_width"_s, notesFolderWidth, minNotesWidth, maxNotesFolderWidth);
    // A kept width of 900 ends as 800 here even if the row holds the text "wide", which
    // readInteger ignores.
    notesFolderWidth = std::clamp(notesFolderWidth, minNotesWidth, maxNotesFolderWidth);
    readInteger(row, u"notes_list_width"_s, notesListWidth, minNotesWidth, maxNotesListWidth);
    notesListWidth = std::clamp(notesListWidth, minNotesWidth, maxNotesListWidth);
    readBool(row, u"nav_expanded"_s, navExpanded);
    // A text that is not among the section keys, such as "calendar", keeps the current start
    // section.
    if (const QJsonValue section = row.value(u"start_section"_s);
        section.isString() && navSectionKeys().contains(section.toString())) {
        startSection = section.toString();
    }
    if (const QJsonValue order = row.value(u"nav_order"_s); order.isArray()) {
        QStringList named;
        // Entries that are not text are dropped, not converted as folder names are, so a stray 3
        // cannot reach the normalizing step as a section name.
        for (const QJsonValue &entry : order.toArray()) {
            if (entry.isString())
                named.append(entry.toString());
        }
        // Any array gives navOrder a value, even an empty one; null or a missing key keeps what
        // was there.
        navOrder = normalizeNavOrder(named);
    }
    readBool(row, u"count_tentative_meetings"_s, countTentativeMeetings);
    readBool(row, u"email_task_reminders"_s, emailTaskReminders);
    readBool(row, u"email_overdue_digest"_s, emailOverdueDigest);
    readInteger(row, u"email_notify_hour"_s, emailNotifyHour, 0, 23);
    // Inserting a whole hash overwrites equal keys and leaves the others, so groups the row does
    // not name keep their entries. A row can add or replace an entry but not remove one.
    groupTitles.insert(groupTitlesIn(row));
    groupColumns.insert(groupColumnsIn(row));
}

QHash<QString, QString> PreferencesCodec::groupTitlesIn(const QJsonObject &row)
{
    QHash<QString, QString> titles;
    // toObject gives an empty object for a missing key or another type, so the loop then has
    // nothing to do.
    const QJsonObject stored = row.value(u"group_titles"_s).toObject();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        titles.insert(it.key(), row::valueText(it.value()));
    return titles;
}

QHash<QString, int> PreferencesCodec::groupColumnsIn(const QJsonObject &row)
{
    QHash<QString, int> columns;
    const QJsonObject stored = row.value(u"group_columns"_s).toObject();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        // A text "1" is skipped, with no conversion like the one titles get.
        if (!it.value().isDouble())
            continue;
        const double column = it.value().toDouble();
        // The comparison is made on the double, before any cast, so 0.5 is refused and not
        // truncated to column 0.
        if (column == 0 || column == 1)
            columns.insert(it.key(), static_cast<int>(column));
    }
    return columns;
}

} // namespace kirt
