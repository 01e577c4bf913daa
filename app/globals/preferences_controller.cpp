/*
 * Holds the appearance and settings in memory and keeps two copies of them: one in the device
 * store and one in the user's cloud row. loadThemePreferences fills memory from the device;
 * applyFirstLoadAccount or applyCloudPreferences brings in an account's data, and the latter then
 * rewrites the device copy. A typical setter changes memory, notifies and starts
 * saveThemePreferences, which writes the device first and then, with a user id, the cloud.
 * PreferencesCodec carries the values between memory and the row. Coroutines that go on after a
 * wait hold a QPointer and test it, because the controller may be destroyed meanwhile.
 */
#include "globals/preferences_controller.h"

#include "functions/nav_sections.h"
#include "functions/preferences_codec.h"
#include "globals/app_theme.h"
#include "globals/appearance_state.h"
#include "globals/font_access.h"
#include "integrations/supabase_preferences_store.h"
#include "integrations/system_time_zone.h"
#include "support/device_store.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

using namespace preferenceLimits;
// Minutes count from midnight, so the last one is 24 * 60 - 1 = 1439, which is 23:59.
constexpr int lastMinuteOfDay = 1439;

const QString defaultShortcut = u"110"_s; // the N key, no modifier
const QString defaultCreateMode = u"quick"_s;
// Marks an error as a failed settings save. _saveRow compares the last error with this key to
// decide whether a later good save may clear it.
const QString settingsErrorKey = u"app_state_error_saving_settings"_s;
const QString defaultFont = u"Onest"_s;

// Colours are stored as 64-bit integers so that the alpha byte does not turn them negative: opaque
// black, 0xFF000000, is kept as 4278190080.
qint64 argb(const QColor &color)
{
    return qint64(color.rgba());
}

// Only the low 32 bits count, so a value stored as a signed 32-bit number gives the same colour:
// -16777216 masks to 0xFF000000, opaque black, just as 4278190080 does.
QColor colorOf(qint64 value)
{
    return QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFF)));
}

std::optional<qint64> argbOrNull(const std::optional<QColor> &color)
{
    return color ? std::optional(argb(*color)) : std::nullopt;
}

std::optional<QColor> _colorOrNull(const std::optional<qint64> &value)
{
    return value ? std::optional(colorOf(*value)) : std::nullopt;
}

// An absent value leaves the field as it was, so whatever memory held before the read serves as
// the default. readBool and readClamped follow the same rule.
template<typename T> void readInto(const std::optional<T> &value, T &field)
{
    if (value)
        field = *value;
}

void readBool(const DeviceStore &store, const QString &key, bool &field)
{
    readInto(store.getBool(key), field);
}

// A stored number outside the range is pulled to the nearest bound instead of being dropped: with
// the range 1 to 24, a stored 30 becomes 24 and a stored 0 becomes 1. The clamp runs on the 64-bit
// value before the cast, so a huge number cannot wrap into the range.
template<typename Int> void readClamped(const DeviceStore &store, const QString &key, Int &field, qint64 min, qint64 max)
{
    if (const std::optional<qint64> value = store.getInt(key))
        field = Int(std::clamp(*value, min, max));
}


// Missing metadata or a missing key gives an undefined value, which toString turns into an empty
// string; callers test for that instead of for the key.
QJsonValue metadataValue(const QJsonObject &authUser, const QString &key)
{
    return authUser.value(u"user_metadata"_s).toObject().value(key);
}

// Whole rows built outside the coroutines that send them: a braced list inside a co_await
// expression trips the compiler.
QJsonObject languageRow(const QString &code)
{
    return QJsonObject {{u"language"_s, code}};
}

// An unanswered question is sent as an explicit null and not left out, so that the row can also go
// back to unanswered.
QJsonObject updateMailsRow(const std::optional<bool> &answer)
{
    return QJsonObject {{u"update_mails"_s, answer ? QJsonValue(*answer) : QJsonValue(QJsonValue::Null)}};
}

// The row's name, else the sign-up metadata's display name, name or full name.
std::optional<QString> cloudDisplayName(const QJsonObject &row, const QJsonObject &metadata)
{
    // Presence decides, not content: a row that has the key with a null in it still wins over the
    // metadata and gives an empty name. Nullopt means that no source has a name, and the caller
    // then leaves the shown name alone.
    if (row.contains(u"display_name"_s))
        return row.value(u"display_name"_s).toString();
    for (const QString &key : {u"display_name"_s, u"name"_s, u"full_name"_s}) {
        if (metadata.contains(key))
            return metadata.value(key).toString();
    }
    return std::nullopt;
}

} // namespace

PreferencesController::PreferencesController(SupabasePreferencesStore &store, AppearanceState &appearance,
    FontAccess &fonts, PreferencesCallbacks callbacks, QObject *parent) :
    QObject(parent),
    _store(store),
    _appearance(appearance),
    _fonts(fonts),
    _callbacks(std::move(callbacks))
{ }

PreferencesController::~PreferencesController() = default;

// Gives null when there is no shared device store, which lets readers fall back to memory or
// defaults. The writers call sharedPrefs directly inside a try block and report what goes wrong.
DeviceStore *PreferencesController::_prefsOrNull() const
{
    return hasSharedPrefs() ? &sharedPrefs() : nullptr;
}

// Reporting is optional: without a callback the error is dropped. userKey, when given, names the
// message meant for the user.
void PreferencesController::_report(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey) const
{
    if (_callbacks.shared.reportError)
        _callbacks.shared.reportError(where, error, userKey);
}

// An unset callback and an empty user id both count as signed out, which keeps saves on the
// device.
bool PreferencesController::_isSignedIn() const
{
    return _callbacks.shared.currentUserId && !_callbacks.shared.currentUserId().isEmpty();
}

// --- Reading the device copy

QCoro::Task<void> PreferencesController::loadThemePreferences()
{
    DeviceStore *store = _prefsOrNull();
    if (!store)
        co_return;
    // The device values are in memory before the first wait, so a caller that does not await the
    // task already sees them. Only the font and the rebuilt theme come later.
    _readDeviceCopy(*store);
    const QPointer<PreferencesController> self(this);
    co_await _fonts.ensureFontLoaded(_appearance.fontFamily);
    if (self)
        recalculateTheme();
}

// Reads the keys that writeSettingsDeviceCopy writes, plus the language. It neither notifies nor
// saves; loadThemePreferences does the notifying through recalculateTheme. A new device setting
// needs its key here and in the writer.
void PreferencesController::_readDeviceCopy(const DeviceStore &store)
{
    // An empty string counts as absent here and for the font family, since neither would be
    // usable.
    if (const auto language = store.getString(u"app_language"_s); language && !language->isEmpty())
        _settings.language = *language;
    if (const auto dark = store.getBool(u"theme_dark"_s))
        _appearance.setIsDarkMode(*dark);
    if (const auto preset = store.getString(u"theme_preset"_s))
        _appearance.setThemePreset(*preset);
    if (const auto color = store.getInt(u"theme_primary_color"_s))
        _appearance.setPrimaryBaseColor(colorOf(*color));
    // The stored name goes through resolve before use, as it does for a name from the cloud row in
    // applyPreferences.
    if (const auto family = store.getString(u"theme_font_family"_s); family && !family->isEmpty())
        _appearance.fontFamily = _fonts.resolve(*family);
    readClamped(store, u"theme_glow_count"_s, _appearance.glowStopsCount, 0, maxGlowStops);
    if (const auto c1 = store.getInt(u"theme_glow_c1"_s))
        _appearance.glowColor1 = colorOf(*c1);
    if (const auto c2 = store.getInt(u"theme_glow_c2"_s))
        _appearance.glowColor2 = colorOf(*c2);
    if (const auto c3 = store.getInt(u"theme_glow_c3"_s))
        _appearance.glowColor3 = colorOf(*c3);
    readInto(store.getString(u"theme_bg_style"_s), _appearance.bgStyle);
    if (const auto scale = store.getDouble(u"theme_ui_scale"_s))
        _appearance.uiScale = std::clamp(*scale, minUiScale, maxUiScale);

    readBool(store, u"feature_enable_calendar"_s, _settings.enableCalendar);
    readBool(store, u"feature_enable_email"_s, _settings.enableEmail);
    readBool(store, u"feature_enable_notes"_s, _settings.enableNotesStudio);
    readBool(store, u"feature_enable_daily_band"_s, _settings.enableDailyBand);
    readBool(store, u"feature_enable_day_review"_s, _settings.enableDayReview);
    // Not clamped here: only the setter clamps the review time.
    readInto(store.getInt(u"day_review_min"_s), _settings.dayReviewMin);
    readBool(store, u"feature_enable_insights"_s, _settings.enableInsights);
    readBool(store, u"feature_enable_list"_s, _settings.enableListView);
    readBool(store, u"feature_enable_inbound_sms"_s, _settings.enableInboundSms);
    readBool(store, u"feature_enable_inbound_shortcut"_s, _settings.enableInboundShortcut);
    readBool(store, u"show_chat_bubble"_s, _settings.showChatBubble);

    readInto(store.getInt(u"work_day_minutes"_s), _settings.workDayMinutes);
    // The ranges differ by one because the end may be midnight at the close of the day: the start
    // runs from 0 to 23, the end from 1 to 24.
    readClamped(store, u"work_start_hour"_s, _settings.workStartHour, 0, 23);
    readClamped(store, u"work_end_hour"_s, _settings.workEndHour, 1, 24);
    readBool(store, u"show_today_capacity_outline"_s, _settings.showTodayCapacityOutline);
    readBool(store, u"tile_project_tint"_s, _settings.tileProjectTint);
    if (const auto vivid = store.getBool(u"vivid_colors"_s))
        _appearance.setVividColors(*vivid);

    readBool(store, u"notes_full_width"_s, _settings.notesFullWidth);
    readBool(store, u"notes_folders_collapsed"_s, _settings.notesFoldersCollapsed);
    readClamped(store, u"notes_folder_width"_s, _settings.notesFolderWidth, minNotesWidth, maxNotesFolderWidth);
    readClamped(store, u"notes_list_width"_s, _settings.notesListWidth, minNotesWidth, maxNotesListWidth);
    readBool(store, u"nav_expanded"_s, _settings.navExpanded);
    // A key that is not among the known sections is ignored, so the start section stays one that
    // navigation knows. setStartSection applies the same test.
    if (const auto section = store.getString(u"start_section"_s); section && navSectionKeys().contains(*section))
        _settings.startSection = *section;
    if (const auto order = store.getStringList(u"nav_order"_s))
        _settings.navOrder = normalizeNavOrder(*order);
    readBool(store, u"count_tentative_meetings"_s, _settings.countTentativeMeetings);
}

// --- Loading a user's cloud copy

void PreferencesController::_applySignUpIdentity(const QJsonObject &metadata, qint64 generation)
{
    if (metadata.contains(u"avatar_path"_s) && _callbacks.setAvatarPath) {
        _callbacks.setAvatarPath(metadata.value(u"avatar_path"_s).toString());
        if (_callbacks.loadAvatarSignedUrl)
            _callbacks.loadAvatarSignedUrl(generation);
    }
}

// Takes over what the sign-up left in the account's metadata, without reading a settings row. The
// arguments are taken by value because the coroutine still needs them after its wait, when a
// caller's temporaries would be gone.
QCoro::Task<void> PreferencesController::applyFirstLoadAccount(QJsonObject authUser, qint64 generation)
{
    const QJsonObject metadata = authUser.value(u"user_metadata"_s).toObject();
    const QJsonValue updateMails = metadata.value(u"update_mails"_s);
    // Three states are kept apart: yes, no, and nullopt for not answered. Anything that is not a
    // boolean, a missing key included, counts as not answered.
    _settings.updateMails = updateMails.isBool() ? std::optional(updateMails.toBool()) : std::nullopt;
    _settings.updateMailsUserId = authUser.value(u"id"_s).toString();

    const QString language = metadata.value(u"language"_s).toString();
    const QPointer<PreferencesController> self(this);
    // Only the two known codes are accepted, and an unchanged language costs no write. With "en"
    // in memory and "de" in the metadata, "de" goes to memory, then the device, then the cloud
    // row. A missing entry reads as an empty string and fails the test.
    if ((language == u"de"_s || language == u"en"_s) && language != _settings.language) {
        _settings.language = language;
        try {
            if (DeviceStore *store = _prefsOrNull())
                store->setString(u"app_language"_s, language);
            const QJsonObject row = languageRow(language);
            co_await _store.saveUserPreferences(row);
        } catch (...) {
            // A failed save is reported and does not stop the load: the name and avatar below are
            // still applied.
            if (self)
                _report(u"applying the sign-up language"_s, std::current_exception());
        }
        if (!self)
            co_return;
    }

    if (_callbacks.setDisplayName) {
        if (metadata.contains(u"display_name"_s))
            _callbacks.setDisplayName(metadata.value(u"display_name"_s).toString());
        else if (metadata.contains(u"name"_s))
            _callbacks.setDisplayName(metadata.value(u"name"_s).toString());
    }
    _applySignUpIdentity(metadata, generation);
}

// Brings a settings row into memory, settles the language, and ends by refreshing the device copy.
// The order matters: settings are applied before the font wait, the language is settled before it
// is synced, and the theme is rebuilt once the font is there.
QCoro::Task<void> PreferencesController::applyCloudPreferences(QJsonObject row, QJsonObject authUser, qint64 generation)
{
    const QJsonObject metadata = authUser.value(u"user_metadata"_s).toObject();
    if (const std::optional<QString> name = cloudDisplayName(row, metadata); name && _callbacks.setDisplayName)
        _callbacks.setDisplayName(*name);
    if (_callbacks.setAvatarPath) {
        if (row.contains(u"avatar_path"_s))
            _callbacks.setAvatarPath(row.value(u"avatar_path"_s).toString());
        else if (metadata.contains(u"avatar_path"_s))
            _callbacks.setAvatarPath(metadata.value(u"avatar_path"_s).toString());
    }
    // Asked for even when neither source had a path, unlike in _applySignUpIdentity.
    if (_callbacks.loadAvatarSignedUrl)
        _callbacks.loadAvatarSignedUrl(generation);

    // The row is laid over a codec that already holds the current values, not over a fresh one,
    // and the result is put back into memory as a whole.
    PreferencesCodec codec = currentPreferences();
    codec.applyMap(row);
    applyPreferences(codec);

    const QJsonValue updateMails = row.value(u"update_mails"_s);
    _settings.updateMails = updateMails.isBool() ? std::optional(updateMails.toBool()) : std::nullopt;
    _settings.updateMailsUserId = authUser.value(u"id"_s).toString();

    const QPointer<PreferencesController> self(this);
    // The family was resolved and set by applyPreferences; the wait only makes sure the font is
    // loaded before recalculateTheme builds a theme with it.
    if (row.value(u"font_family"_s).isString()) {
        co_await _fonts.ensureFontLoaded(_appearance.fontFamily);
        if (!self)
            co_return;
    }

    // The language chosen at sign-up wins until the demo board has been seeded; from then on
    // the row's language does.
    const QString signUpLanguage = metadataValue(authUser, u"language"_s).toString();
    // A missing or null flag differs from true as well, so it counts as not seeded.
    if (!signUpLanguage.isEmpty() && row.value(u"onboarding_demo_seeded"_s) != QJsonValue(true)) {
        _settings.language = signUpLanguage;
        // The row is written only when it disagrees. With "de" from the sign-up and "en" in the
        // row, memory becomes "de" and the row is corrected; with "de" in both, no request is
        // sent. A row without a language also counts as different.
        if (row.value(u"language"_s) != QJsonValue(signUpLanguage)) {
            try {
                const QJsonObject row = languageRow(signUpLanguage);
                co_await _store.saveUserPreferences(row);
            } catch (...) {
                if (self)
                    _report(u"writing signup language"_s, std::current_exception());
            }
            if (!self)
                co_return;
        }
    }

    // Runs on each pass through here, with the language settled above, whichever source it came
    // from. A failure is reported inside the helper and does not stop the load.
    co_await _syncLanguageMetadata(_settings.language, u"syncing language to user metadata"_s);
    if (!self)
        co_return;

    // Group titles and columns do not go through applyPreferences; they are read from the row here
    // and handed to their callbacks, titles one at a time and columns as one map.
    const QHash<QString, QString> titles = PreferencesCodec::groupTitlesIn(row);
    if (_callbacks.setGroupTitle) {
        for (auto it = titles.constBegin(); it != titles.constEnd(); ++it)
            _callbacks.setGroupTitle(it.key(), it.value());
    }
    const QHash<QString, int> columns = PreferencesCodec::groupColumnsIn(row);
    if (!columns.isEmpty() && _callbacks.mergeGroupColumns)
        _callbacks.mergeGroupColumns(columns);

    // Comes after settings, language and groups have been applied, so listeners woken by its
    // notify see them together.
    recalculateTheme();

    // Rewrites the device copy from what is now in memory, so that the next loadThemePreferences
    // starts with the account's values. A failure is reported and leaves the values in memory as
    // they are.
    try {
        DeviceStore &store = sharedPrefs();
        writeSettingsDeviceCopy(store);
        if (_callbacks.listKey) {
            // A missing callback writes an empty list over the stored one.
            store.setStringList(_callbacks.listKey(u"note_folders"_s),
                _callbacks.noteFolders ? _callbacks.noteFolders() : QStringList());
            store.setStringList(_callbacks.listKey(u"user_projects"_s),
                _callbacks.projectsJson ? _callbacks.projectsJson() : QStringList());
        }
        // The lazily read settings are not part of writeSettingsDeviceCopy and are stored one by
        // one. Their getters are used because the fields may still be unset. The throughput switch
        // goes under a key made by userKey; the other three use plain keys.
        store.setBool(_callbacks.shared.userKey(u"throughput_enabled"_s), throughputEnabled());
        store.setString(u"quick_capture_shortcut"_s, quickCaptureShortcut());
        store.setString(u"last_create_mode"_s, lastCreateMode());
        store.setBool(u"comments_newest_first"_s, commentsNewestFirst());
    } catch (...) {
        _report(u"_loadUserData"_s, std::current_exception());
    }
}

// Copies a codec into memory by writing the fields directly instead of going through this class's
// setters, each of which would start a save of values that were just loaded. It does not notify or
// rebuild the theme, so the caller has to follow it with recalculateTheme. currentPreferences is
// the opposite direction, and the two have to stay matched.
void PreferencesController::applyPreferences(const PreferencesCodec &codec)
{
    _appearance.setIsDarkMode(codec.isDark);
    _appearance.setThemePreset(codec.themePreset);
    _appearance.setPrimaryBaseColor(colorOf(codec.primaryColor));
    _appearance.fontFamily = _fonts.resolve(codec.fontFamily);
    _appearance.bgStyle = codec.bgStyle;
    _appearance.uiScale = codec.uiScale;
    _appearance.glowStopsCount = codec.glowStopsCount;
    _appearance.glowColor1 = _colorOrNull(codec.glowC1);
    _appearance.glowColor2 = _colorOrNull(codec.glowC2);
    _appearance.glowColor3 = _colorOrNull(codec.glowC3);

    _settings.language = codec.language;
    if (_callbacks.setNoteFolders)
        _callbacks.setNoteFolders(codec.noteFolders);
    _settings.enableCalendar = codec.enableCalendar;
    _settings.enableEmail = codec.enableEmail;
    _settings.enableNotesStudio = codec.enableNotesStudio;
    _settings.enableDailyBand = codec.enableDailyBand;
    _settings.enableDayReview = codec.enableDayReview;
    _settings.dayReviewMin = codec.dayReviewMin;
    _settings.enableInsights = codec.enableInsights;
    _settings.enableListView = codec.enableListView;
    _settings.enableInboundSms = codec.enableInboundSms;
    _settings.enableInboundShortcut = codec.enableInboundShortcut;
    _settings.showChatBubble = codec.showChatBubble;
    _settings.inboundSmsWorkspaceId = codec.inboundSmsWorkspaceId;
    _settings.inboundShortcutWorkspaceId = codec.inboundShortcutWorkspaceId;
    _settings.quickCaptureShortcut = codec.quickCaptureShortcut;
    _settings.lastCreateMode = codec.lastCreateMode;
    _settings.commentsNewestFirst = codec.commentsNewestFirst;
    _settings.workDayMinutes = codec.workDayMinutes;
    _settings.workStartHour = codec.workStartHour;
    _settings.workEndHour = codec.workEndHour;
    _settings.showTodayCapacityOutline = codec.showTodayCapacityOutline;
    _settings.tileProjectTint = codec.tileProjectTint;
    _settings.notesFullWidth = codec.notesFullWidth;
    _settings.notesFoldersCollapsed = codec.notesFoldersCollapsed;
    _settings.notesFolderWidth = codec.notesFolderWidth;
    _settings.notesListWidth = codec.notesListWidth;
    _settings.navExpanded = codec.navExpanded;
    _settings.startSection = codec.startSection;
    _settings.countTentativeMeetings = codec.countTentativeMeetings;
    _settings.emailTaskReminders = codec.emailTaskReminders;
    _settings.emailOverdueDigest = codec.emailOverdueDigest;
    _settings.emailNotifyHour = codec.emailNotifyHour;

    // The old value is compared before it is replaced, because the fitting depends on the switch
    // and is thrown away only when the switch really changes.
    if (codec.throughputEnabled != _settings.throughputEnabled) {
        _settings.throughputEnabled = codec.throughputEnabled;
        if (_callbacks.invalidateFitting)
            _callbacks.invalidateFitting();
    }
    _appearance.setVividColors(codec.vividColors);
    // A codec without an order leaves the current one standing instead of erasing it.
    if (codec.navOrder)
        _settings.navOrder = codec.navOrder;
}

// Takes a snapshot of memory for a save or as the base for a cloud row. A setting that
// applyPreferences writes has to be read here too; otherwise applyCloudPreferences would begin
// with the codec's default for it and could overwrite the current value. Lazily read settings are
// copied as they are, possibly unset; saveThemePreferences fills them in.
PreferencesCodec PreferencesController::currentPreferences() const
{
    PreferencesCodec codec;
    codec.isDark = _appearance.isDarkMode();
    codec.themePreset = _appearance.themePreset();
    codec.primaryColor = argb(_appearance.primaryBaseColor());
    codec.fontFamily = _appearance.fontFamily;
    codec.bgStyle = _appearance.bgStyle;
    codec.uiScale = _appearance.uiScale;
    codec.glowStopsCount = _appearance.glowStopsCount;
    codec.glowC1 = argbOrNull(_appearance.glowColor1);
    codec.glowC2 = argbOrNull(_appearance.glowColor2);
    codec.glowC3 = argbOrNull(_appearance.glowColor3);
    codec.vividColors = _appearance.vividColors();
    codec.language = _settings.language;
    if (_callbacks.noteFolders)
        codec.noteFolders = _callbacks.noteFolders();
    codec.enableCalendar = _settings.enableCalendar;
    codec.enableEmail = _settings.enableEmail;
    codec.enableNotesStudio = _settings.enableNotesStudio;
    codec.enableDailyBand = _settings.enableDailyBand;
    codec.enableDayReview = _settings.enableDayReview;
    codec.dayReviewMin = _settings.dayReviewMin;
    codec.enableInsights = _settings.enableInsights;
    codec.enableListView = _settings.enableListView;
    codec.enableInboundSms = _settings.enableInboundSms;
    codec.enableInboundShortcut = _settings.enableInboundShortcut;
    codec.showChatBubble = _settings.showChatBubble;
    codec.inboundSmsWorkspaceId = _settings.inboundSmsWorkspaceId;
    codec.inboundShortcutWorkspaceId = _settings.inboundShortcutWorkspaceId;
    codec.throughputEnabled = _settings.throughputEnabled;
    codec.quickCaptureShortcut = _settings.quickCaptureShortcut;
    codec.lastCreateMode = _settings.lastCreateMode;
    codec.commentsNewestFirst = _settings.commentsNewestFirst;
    codec.workDayMinutes = _settings.workDayMinutes;
    codec.workStartHour = _settings.workStartHour;
    codec.workEndHour = _settings.workEndHour;
    codec.showTodayCapacityOutline = _settings.showTodayCapacityOutline;
    codec.tileProjectTint = _settings.tileProjectTint;
    codec.notesFullWidth = _settings.notesFullWidth;
    codec.notesFoldersCollapsed = _settings.notesFoldersCollapsed;
    codec.notesFolderWidth = _settings.notesFolderWidth;
    codec.notesListWidth = _settings.notesListWidth;
    codec.navExpanded = _settings.navExpanded;
    codec.startSection = _settings.startSection;
    codec.navOrder = _settings.navOrder;
    codec.countTentativeMeetings = _settings.countTentativeMeetings;
    codec.emailTaskReminders = _settings.emailTaskReminders;
    codec.emailOverdueDigest = _settings.emailOverdueDigest;
    codec.emailNotifyHour = _settings.emailNotifyHour;
    // Titles and columns are filled in for saving only: applyPreferences does not take them back
    // from the codec.
    if (_callbacks.groupTitles)
        codec.groupTitles = _callbacks.groupTitles();
    if (_callbacks.groupColumns)
        codec.groupColumns = _callbacks.groupColumns();
    return codec;
}

// Writes the plain settings under the keys _readDeviceCopy reads. Settings without a key here,
// such as the email reminders and the inbound workspace choices, are carried by the codec alone.
void PreferencesController::writeSettingsDeviceCopy(DeviceStore &store) const
{
    store.setBool(u"theme_dark"_s, _appearance.isDarkMode());
    store.setString(u"theme_preset"_s, _appearance.themePreset());
    store.setInt(u"theme_primary_color"_s, argb(_appearance.primaryBaseColor()));
    store.setString(u"theme_font_family"_s, _appearance.fontFamily);
    store.setInt(u"theme_glow_count"_s, _appearance.glowStopsCount);
    const std::pair<QString, const std::optional<QColor> *> glows[] = {{u"theme_glow_c1"_s, &_appearance.glowColor1},
        {u"theme_glow_c2"_s, &_appearance.glowColor2}, {u"theme_glow_c3"_s, &_appearance.glowColor3}};
    // An unset glow colour removes its key. Skipping it would leave the old colour in the store,
    // and the next read would bring it back.
    for (const auto &[key, color] : glows) {
        if (*color)
            store.setInt(key, argb(**color));
        else
            store.remove(key);
    }
    store.setString(u"theme_bg_style"_s, _appearance.bgStyle);
    store.setDouble(u"theme_ui_scale"_s, _appearance.uiScale);
    store.setBool(u"feature_enable_calendar"_s, _settings.enableCalendar);
    store.setBool(u"feature_enable_email"_s, _settings.enableEmail);
    store.setBool(u"feature_enable_notes"_s, _settings.enableNotesStudio);
    store.setBool(u"feature_enable_daily_band"_s, _settings.enableDailyBand);
    store.setBool(u"feature_enable_day_review"_s, _settings.enableDayReview);
    store.setInt(u"day_review_min"_s, _settings.dayReviewMin);
    store.setBool(u"feature_enable_insights"_s, _settings.enableInsights);
    store.setBool(u"feature_enable_list"_s, _settings.enableListView);
    store.setBool(u"feature_enable_inbound_sms"_s, _settings.enableInboundSms);
    store.setBool(u"feature_enable_inbound_shortcut"_s, _settings.enableInboundShortcut);
    store.setBool(u"show_chat_bubble"_s, _settings.showChatBubble);
    store.setInt(u"work_day_minutes"_s, _settings.workDayMinutes);
    store.setInt(u"work_start_hour"_s, _settings.workStartHour);
    store.setInt(u"work_end_hour"_s, _settings.workEndHour);
    store.setBool(u"show_today_capacity_outline"_s, _settings.showTodayCapacityOutline);
    store.setBool(u"tile_project_tint"_s, _settings.tileProjectTint);
    store.setBool(u"vivid_colors"_s, _appearance.vividColors());
    store.setBool(u"notes_full_width"_s, _settings.notesFullWidth);
    store.setBool(u"notes_folders_collapsed"_s, _settings.notesFoldersCollapsed);
    store.setInt(u"notes_folder_width"_s, _settings.notesFolderWidth);
    store.setInt(u"notes_list_width"_s, _settings.notesListWidth);
    store.setBool(u"nav_expanded"_s, _settings.navExpanded);
    store.setString(u"start_section"_s, _settings.startSection);
    // Without an order in memory the stored one is left alone, unlike an unset glow colour, which
    // is removed.
    if (_settings.navOrder)
        store.setStringList(u"nav_order"_s, *_settings.navOrder);
    store.setBool(u"count_tentative_meetings"_s, _settings.countTentativeMeetings);
}

// Saves the device copy at once and the cloud row one request at a time. Calls that arrive during
// a running request wait, and a single later request covers them together. With calls 1, 2 and 3,
// where 2 and 3 arrive while 1 is being sent, the next request carries the state of both, and the
// other waiter returns without sending: three calls, two requests.
QCoro::Task<void> PreferencesController::saveThemePreferences()
{
    try {
        writeSettingsDeviceCopy(sharedPrefs());
    } catch (...) {
        _report(u"saving theme preferences to prefs"_s, std::current_exception());
    }
    // Without a user id there is no cloud row to write, so the device copy is the whole save.
    if (!_isSignedIn())
        co_return;
    // Each call takes a number, which it later compares with the highest number a finished request
    // has covered.
    const quint64 asked = ++_savesAsked;
    const QPointer<PreferencesController> self(this);
    // A loop and not a single test: several callers wake from the same signal, and the first to
    // continue may have started the next request before another one looks.
    while (_cloudSaveRunning) {
        co_await qCoro(this, &PreferencesController::cloudSaveFinished);
        if (!self)
            co_return;
    }
    // A request that started after this call has already carried its change.
    if (_savesCovered >= asked)
        co_return;
    // The snapshot is taken after the waiting, not when the call was made, so it holds changes
    // made in between. That is what lets one request stand for several calls.
    PreferencesCodec codec = currentPreferences();
    // The snapshot may hold these four unset when nothing has loaded them yet. Their getters fall
    // back to the device and then to the default, so the row gets real values.
    codec.throughputEnabled = throughputEnabled();
    codec.quickCaptureShortcut = quickCaptureShortcut();
    codec.lastCreateMode = lastCreateMode();
    codec.commentsNewestFirst = commentsNewestFirst();
    codec.timeZone = localIanaTimeZone();
    // Set before the request's wait, so that a call made meanwhile goes into the loop above
    // instead of sending a second row alongside.
    _cloudSaveRunning = true;
    // Nothing suspends between the snapshot and this line, so every number given out so far
    // belongs to a change the row contains.
    const quint64 covers = _savesAsked;
    const QJsonObject row = codec.toMap();
    // _saveRow catches a failed request. If the failure came out here instead, the running flag
    // would stay set and later calls would wait for a signal that never comes.
    co_await _saveRow(row, u"syncing preferences to Supabase"_s, settingsErrorKey);
    if (!self)
        co_return;
    _cloudSaveRunning = false;
    // A failed request counts as covered too: it has been reported, and the waiting calls do not
    // repeat it. The next change sends the whole row again.
    _savesCovered = std::max(_savesCovered, covers);
    // Flag and counter are updated before the signal, because a waiter may continue right inside
    // the emit. If it still found the flag set, it would wait again.
    emit cloudSaveFinished();
}

// Sends a row and turns a failure into a report, so the awaiting caller carries on either way. The
// arguments are held by value because where and userKey are still needed after the request.
QCoro::Task<void> PreferencesController::_saveRow(QJsonObject values, QString where, std::optional<QString> userKey)
{
    const QPointer<PreferencesController> self(this);
    try {
        co_await _store.saveUserPreferences(values);
    } catch (...) {
        if (self)
            _report(where, std::current_exception(), userKey);
        co_return;
    }
    // A good save of the whole row clears the settings error an earlier one left.
    if (self && userKey && _callbacks.lastError && _callbacks.lastError() == *userKey && _callbacks.shared.setLastError) {
        // Only the error with this call's own key is cleared; an error from elsewhere stays
        // visible.
        _callbacks.shared.setLastError(std::nullopt);
        _callbacks.shared.notify();
    }
}

QCoro::Task<void> PreferencesController::_saveThemePreferencesChecked()
{
    // Runs detached: nothing may escape it.
    const QPointer<PreferencesController> self(this);
    try {
        co_await saveThemePreferences();
    } catch (...) {
        if (self)
            _report(u"saving theme preferences"_s, std::current_exception());
    }
}

// The task is dropped on purpose: a QCoro task starts at once and runs on without its handle. The
// device copy is therefore written before this returns, and only the cloud part goes on in the
// background.
void PreferencesController::_startSave()
{
    _saveThemePreferencesChecked();
}

// Installing a theme is optional, but notify is called without a test, so that callback must be
// set. Since this notifies, callers need no notify of their own.
void PreferencesController::recalculateTheme()
{
    if (_callbacks.installTheme)
        _callbacks.installTheme(_appearance.buildTheme());
    _callbacks.shared.notify();
}

// Stores the three values as given, with no clamping, notify or save. The caller checks the ranges
// and triggers what should follow.
void PreferencesController::setWorkHours(int startHour, int endHour, qint64 workDayMinutes)
{
    _settings.workStartHour = startHour;
    _settings.workEndHour = endHour;
    _settings.workDayMinutes = workDayMinutes;
}

// The common ending of setters that leave the theme as it is. Listeners hear of the change before
// the save starts, so the screen does not wait for it.
void PreferencesController::_changed()
{
    _callbacks.shared.notify();
    _startSave();
}

// Used where the change affects the built theme; recalculateTheme already notifies, so _changed is
// not called as well.
void PreferencesController::_changedWithTheme()
{
    recalculateTheme();
    _startSave();
}

// --- Lazily read settings

QString PreferencesController::quickCaptureShortcut() const
{
    if (_settings.quickCaptureShortcut)
        return *_settings.quickCaptureShortcut;
    const DeviceStore *store = _prefsOrNull();
    return store ? store->getString(u"quick_capture_shortcut"_s).value_or(defaultShortcut) : defaultShortcut;
}

QString PreferencesController::lastCreateMode() const
{
    if (_settings.lastCreateMode)
        return *_settings.lastCreateMode;
    const DeviceStore *store = _prefsOrNull();
    return store ? store->getString(u"last_create_mode"_s).value_or(defaultCreateMode) : defaultCreateMode;
}

// With nothing stored, the newest comments come first.
bool PreferencesController::commentsNewestFirst() const
{
    if (_settings.commentsNewestFirst)
        return *_settings.commentsNewestFirst;
    const DeviceStore *store = _prefsOrNull();
    return store ? store->getBool(u"comments_newest_first"_s).value_or(true) : true;
}

bool PreferencesController::isBoardCompact() const
{
    if (_settings.isBoardCompact)
        return *_settings.isBoardCompact;
    const DeviceStore *store = _prefsOrNull();
    return store ? store->getBool(u"board_compact"_s).value_or(false) : false;
}

// The device key goes through userKey, so the switch is looked up for the current user and not for
// the device as a whole.
bool PreferencesController::throughputEnabled() const
{
    if (_settings.throughputEnabled)
        return *_settings.throughputEnabled;
    const DeviceStore *store = _prefsOrNull();
    return store ? store->getBool(_callbacks.shared.userKey(u"throughput_enabled"_s)).value_or(false) : false;
}

// An unset order is normalised like an empty one, so callers get a usable list without testing for
// it.
QStringList PreferencesController::navOrder() const
{
    return normalizeNavOrder(_settings.navOrder.value_or(QStringList()));
}

// --- Appearance setters

void PreferencesController::setDarkMode(bool dark)
{
    // An unchanged mode returns early, which spares a theme rebuild and a save.
    if (_appearance.isDarkMode() == dark)
        return;
    _appearance.setIsDarkMode(dark);
    _changedWithTheme();
}

void PreferencesController::setBgStyle(const QString &style)
{
    _appearance.bgStyle = style;
    _changedWithTheme();
}

QCoro::Task<void> PreferencesController::setFontFamily(QString family)
{
    // The choice is announced and saved before the font has loaded, so a slow load cannot lose it.
    // The theme follows when the font is ready.
    _appearance.fontFamily = family;
    _callbacks.shared.notify();
    _startSave();
    co_await _waitForFontThenTheme(family);
}

// Takes the family as its own argument, so the wait is for the font that was asked for even if
// another one is chosen meanwhile. The rebuild uses whatever is current by then.
QCoro::Task<void> PreferencesController::_waitForFontThenTheme(QString family)
{
    const QPointer<PreferencesController> self(this);
    co_await _fonts.ensureFontLoaded(family);
    if (self)
        recalculateTheme();
}

void PreferencesController::setPrimaryColor(const QColor &color)
{
    _appearance.setPrimaryBaseColor(color);
    // A colour picked by hand no longer belongs to a named preset, so the preset becomes "custom".
    _appearance.setThemePreset(u"custom"_s);
    _changedWithTheme();
}

// Takes no name: applyPreset works on the appearance state as it stands, so whatever it needs has
// to be set there beforehand.
void PreferencesController::setThemePreset()
{
    _appearance.applyPreset();
    _changedWithTheme();
}

void PreferencesController::setVividColors(bool on)
{
    _appearance.setVividColors(on);
    _changedWithTheme();
}

// A scale outside the limits is pulled to the nearest one. The theme is not rebuilt; listeners
// read the new scale after the notify.
void PreferencesController::setUiScale(double scale)
{
    _appearance.uiScale = std::clamp(scale, minUiScale, maxUiScale);
    _changed();
}

void PreferencesController::setGlowStopsCount(int count)
{
    _appearance.glowStopsCount = std::clamp(count, 0, maxGlowStops);
    _changed();
}

// Nullopt unsets the colour, and the save that follows then removes its device key. The other two
// glow colours work the same way.
void PreferencesController::setGlowColor1(const std::optional<QColor> &color)
{
    _appearance.glowColor1 = color;
    _changed();
}

void PreferencesController::setGlowColor2(const std::optional<QColor> &color)
{
    _appearance.glowColor2 = color;
    _changed();
}

void PreferencesController::setGlowColor3(const std::optional<QColor> &color)
{
    _appearance.glowColor3 = color;
    _changed();
}

// Sets the colours and the count together, so listeners never see a half-applied preset and one
// save is started instead of four.
void PreferencesController::setGlowPreset(const std::optional<QColor> &c1, const std::optional<QColor> &c2,
    const std::optional<QColor> &c3, int count)
{
    _appearance.glowColor1 = c1;
    _appearance.glowColor2 = c2;
    _appearance.glowColor3 = c3;
    _appearance.glowStopsCount = std::clamp(count, 0, maxGlowStops);
    _changed();
}

// Resets memory at once but tells nobody until the default font is loaded, so the rebuilt theme
// and the reset values appear together. The project tint is kept with the settings, not the
// appearance state, and is reset here as well.
QCoro::Task<void> PreferencesController::resetAppearanceToDefaults()
{
    _appearance.setIsDarkMode(false);
    _appearance.setThemePreset(u"petrol"_s);
    _appearance.setPrimaryBaseColor(AppearanceState::petrolBase);
    _appearance.fontFamily = defaultFont;
    _appearance.bgStyle = u"default"_s;
    _appearance.uiScale = 1.0;
    _appearance.glowStopsCount = 0;
    _appearance.glowColor1.reset();
    _appearance.glowColor2.reset();
    _appearance.glowColor3.reset();
    _appearance.setVividColors(false);
    _settings.tileProjectTint = true;
    const QPointer<PreferencesController> self(this);
    co_await _fonts.ensureFontLoaded(defaultFont);
    if (!self)
        co_return;
    recalculateTheme();
    // Awaited here, unlike in the plain setters, so the task ends only when the save is through.
    // The notify after it is a second one; recalculateTheme has already sent the first.
    co_await saveThemePreferences();
    if (self)
        _callbacks.shared.notify();
}

// --- Switches and layout

void PreferencesController::_setSwitch(bool Settings::*field, bool on)
{
    _settings.*field = on;
    _changed();
}

void PreferencesController::setEnableCalendar(bool on)
{
    _setSwitch(&Settings::enableCalendar, on);
}

void PreferencesController::setEnableEmail(bool on)
{
    _setSwitch(&Settings::enableEmail, on);
}

void PreferencesController::setEnableNotesStudio(bool on)
{
    _setSwitch(&Settings::enableNotesStudio, on);
}

void PreferencesController::setEnableDailyBand(bool on)
{
    _setSwitch(&Settings::enableDailyBand, on);
}

void PreferencesController::setEnableDayReview(bool on)
{
    _setSwitch(&Settings::enableDayReview, on);
}

void PreferencesController::setEnableInsights(bool on)
{
    _setSwitch(&Settings::enableInsights, on);
}

void PreferencesController::setEnableListView(bool on)
{
    _setSwitch(&Settings::enableListView, on);
}

void PreferencesController::setEnableInboundSms(bool on)
{
    _setSwitch(&Settings::enableInboundSms, on);
}

void PreferencesController::setEnableInboundShortcut(bool on)
{
    _setSwitch(&Settings::enableInboundShortcut, on);
}

void PreferencesController::setShowChatBubble(bool on)
{
    _setSwitch(&Settings::showChatBubble, on);
}

void PreferencesController::setTileProjectTint(bool on)
{
    _setSwitch(&Settings::tileProjectTint, on);
}

void PreferencesController::setNavExpanded(bool on)
{
    _setSwitch(&Settings::navExpanded, on);
}

void PreferencesController::setNotesFullWidth(bool on)
{
    _setSwitch(&Settings::notesFullWidth, on);
}

void PreferencesController::setNotesFoldersCollapsed(bool on)
{
    _setSwitch(&Settings::notesFoldersCollapsed, on);
}

void PreferencesController::setDayReviewMin(int minute)
{
    // Kept within one day: 1500 becomes 1439 and -5 becomes 0.
    _settings.dayReviewMin = std::clamp(minute, 0, lastMinuteOfDay);
    _changed();
}

void PreferencesController::setEmailNotifyHour(int hour)
{
    const int clamped = std::clamp(hour, 0, 23);
    // The clamped value is compared, not the argument: with 23 stored, a request for 30 becomes 23
    // and returns without a save.
    if (clamped == _settings.emailNotifyHour)
        return;
    _settings.emailNotifyHour = clamped;
    _changed();
}

// The email settings have no key in the device copy, so a change reaches storage only through the
// cloud row of a signed-in user. An unchanged value sends nothing.
void PreferencesController::setEmailTaskReminders(bool on)
{
    if (on == _settings.emailTaskReminders)
        return;
    _settings.emailTaskReminders = on;
    _changed();
}

void PreferencesController::setEmailOverdueDigest(bool on)
{
    if (on == _settings.emailOverdueDigest)
        return;
    _settings.emailOverdueDigest = on;
    _changed();
}

// The two columns share a minimum but have maxima of their own. Both are set before the one
// notify, so the layout changes once.
void PreferencesController::setNotesColumnWidths(int folderWidth, int listWidth)
{
    _settings.notesFolderWidth = std::clamp(folderWidth, minNotesWidth, maxNotesFolderWidth);
    _settings.notesListWidth = std::clamp(listWidth, minNotesWidth, maxNotesListWidth);
    _changed();
}

void PreferencesController::setStartSection(const QString &key)
{
    // An unknown key is ignored without a notify or a save.
    if (!navSectionKeys().contains(key))
        return;
    _settings.startSection = key;
    _changed();
}

void PreferencesController::setNavOrder(const QStringList &order)
{
    // Normalised before it is stored, so that the device and the cloud receive the normalised
    // order too.
    _settings.navOrder = normalizeNavOrder(order);
    _changed();
}

void PreferencesController::setShowTodayCapacityOutline(bool on)
{
    _setSwitch(&Settings::showTodayCapacityOutline, on);
}

void PreferencesController::setCountTentativeMeetings(bool on)
{
    if (on == _settings.countTentativeMeetings)
        return;
    _settings.countTentativeMeetings = on;
    // The ranking depends on which meetings count, so it is thrown away before the notify;
    // listeners would otherwise read one made under the old rule.
    if (_callbacks.invalidateRanking)
        _callbacks.invalidateRanking();
    _changed();
}

// The flag picks the SMS or the shortcut choice, and nullopt clears it. Neither has a key in the
// device copy.
void PreferencesController::setInboundWorkspaceChoice(bool sms, const std::optional<QString> &workspaceId)
{
    (sms ? _settings.inboundSmsWorkspaceId : _settings.inboundShortcutWorkspaceId) = workspaceId;
    _changed();
}

// Nullopt means back to the default: memory gets "110" and the device key is removed. The cloud
// row still receives "110", because the save reads the setting through its getter.
QCoro::Task<void> PreferencesController::setQuickCaptureShortcut(std::optional<QString> shortcut)
{
    _settings.quickCaptureShortcut = shortcut.value_or(defaultShortcut);
    _callbacks.shared.notify();
    try {
        if (shortcut)
            sharedPrefs().setString(u"quick_capture_shortcut"_s, *shortcut);
        else
            sharedPrefs().remove(u"quick_capture_shortcut"_s);
    } catch (...) {
        _report(u"saving quick capture shortcut"_s, std::current_exception());
    }
    co_await saveThemePreferences();
}

QCoro::Task<void> PreferencesController::setLastCreateMode(QString mode)
{
    // Compared with the getter, not the field: with nothing stored, choosing "quick" equals the
    // default and writes nothing.
    if (mode == lastCreateMode())
        co_return;
    _settings.lastCreateMode = mode;
    _callbacks.shared.notify();
    try {
        // Written here because writeSettingsDeviceCopy leaves this key out; the save below then
        // takes care of the rest of the device copy and the cloud row.
        sharedPrefs().setString(u"last_create_mode"_s, mode);
    } catch (...) {
        _report(u"saving last create mode"_s, std::current_exception());
    }
    co_await saveThemePreferences();
}

QCoro::Task<void> PreferencesController::setCommentsNewestFirst(bool on)
{
    // With nothing stored the getter gives true, so turning the order on then changes nothing and
    // returns.
    if (on == commentsNewestFirst())
        co_return;
    _settings.commentsNewestFirst = on;
    _callbacks.shared.notify();
    try {
        sharedPrefs().setBool(u"comments_newest_first"_s, on);
    } catch (...) {
        _report(u"saving comment order"_s, std::current_exception());
    }
    co_await saveThemePreferences();
}

QCoro::Task<void> PreferencesController::setThroughputEnabled(bool on)
{
    if (on == throughputEnabled())
        co_return;
    _settings.throughputEnabled = on;
    // The fitting made under the old switch is dropped before listeners are told, so what they
    // compute next uses the new one.
    if (_callbacks.invalidateFitting)
        _callbacks.invalidateFitting();
    _callbacks.shared.notify();
    try {
        sharedPrefs().setBool(_callbacks.shared.userKey(u"throughput_enabled"_s), on);
    } catch (...) {
        _report(u"saving throughput switch"_s, std::current_exception());
    }
    co_await saveThemePreferences();
}

// Board density belongs to the device: the codec does not carry it, so there is no cloud save here
// and loading an account does not change it.
QCoro::Task<void> PreferencesController::setBoardCompact(bool on)
{
    if (on == isBoardCompact())
        co_return;
    _settings.isBoardCompact = on;
    _callbacks.shared.notify();
    try {
        sharedPrefs().setBool(u"board_compact"_s, on);
    } catch (...) {
        _report(u"saving board density"_s, std::current_exception());
    }
}

// --- Language

void PreferencesController::setLanguage(const QString &code)
{
    _settings.language = code;
    // Started and not awaited. It runs up to its first wait straight away, so the device already
    // has the language when listeners are told.
    persistLanguage();
    _callbacks.shared.notify();
}

void PreferencesController::toggleLanguage()
{
    // Any language other than "de", an unknown one included, switches to "de".
    setLanguage(_settings.language == u"de"_s ? u"en"_s : u"de"_s);
}

QCoro::Task<void> PreferencesController::persistLanguage()
{
    // Copied up front, so a switch made during the waits below cannot put one language into the
    // row and another into the metadata.
    const QString code = _settings.language;
    try {
        sharedPrefs().setString(u"app_language"_s, code);
    } catch (...) {
        _report(u"saving language to prefs"_s, std::current_exception());
    }
    if (!_isSignedIn())
        co_return;
    const QPointer<PreferencesController> self(this);
    try {
        const QJsonObject row = languageRow(code);
        co_await _store.saveUserPreferences(row);
        // The controller may have gone with its state while the row was saved.
        if (!self)
            co_return;
        // The metadata follows only after the row has been saved; if the row fails, the metadata
        // is left as it was and one error is reported.
        co_await _store.syncLanguageMetadata(code);
    } catch (...) {
        if (self)
            _report(u"syncing language to Supabase"_s, std::current_exception());
    }
}

// The counterpart for loading: it sends only the metadata, and a failure goes to the report under
// the caller's text instead of out to the caller.
QCoro::Task<void> PreferencesController::_syncLanguageMetadata(QString code, QString where)
{
    const QPointer<PreferencesController> self(this);
    try {
        co_await _store.syncLanguageMetadata(code);
    } catch (...) {
        if (self)
            _report(where, std::current_exception());
    }
}

// --- Update mails

void PreferencesController::setUpdateMails(std::optional<bool> answer)
{
    if (answer == _settings.updateMails)
        return;
    // The new answer is shown at once, before the cloud has accepted it. The old one is kept so
    // that _saveUpdateMails can put it back.
    const std::optional<bool> previous = _settings.updateMails;
    _settings.updateMails = answer;
    _callbacks.shared.notify();
    _saveUpdateMails(answer, previous);
}

// Sends a row with this one field instead of going through saveThemePreferences, so the outcome
// belongs to this answer alone and can be undone on its own.
QCoro::Task<void> PreferencesController::_saveUpdateMails(std::optional<bool> answer, std::optional<bool> previous)
{
    const QPointer<PreferencesController> self(this);
    try {
        const QJsonObject row = updateMailsRow(answer);
        co_await _store.saveUserPreferences(row);
    } catch (...) {
        if (!self)
            co_return;
        // A failed save puts the earlier answer back and notifies again, so the screen does not go
        // on showing a choice that was not stored. The error carries the settings key, so a later
        // good save of the whole row can clear it.
        _settings.updateMails = previous;
        _callbacks.shared.notify();
        _report(u"saving the update-mail choice"_s, std::current_exception(), settingsErrorKey);
    }
}

} // namespace kirt
