#pragma once

#include "globals/state_callbacks.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppearanceState;
class DeviceStore;
class FontAccess;
class SupabasePreferencesStore;
struct AppTheme;
struct PreferencesCodec;

// What the settings need of the application state beyond the shared callbacks. Each one reads
// or changes the state's current value when it is called.
struct PreferencesCallbacks {
    StateCallbacks shared;
    // The translation key of the error shown last, if any.
    std::function<std::optional<QString>()> lastError;
    // Drops the cached ranking (and with it the fitting of tasks into free time).
    std::function<void()> invalidateRanking;
    // Drops only the cached fitting of tasks into free time.
    std::function<void()> invalidateFitting;
    std::function<void(const AppTheme &theme)> installTheme;
    // The device key of a list kept per user and per active workspace.
    std::function<QString(const QString &base)> listKey;
    std::function<QStringList()> noteFolders;
    std::function<void(const QStringList &folders)> setNoteFolders;
    // The projects, each as its JSON text.
    std::function<QStringList()> projectsJson;
    std::function<QHash<QString, QString>()> groupTitles;
    // Sets one title and keeps it on the device.
    std::function<void(const QString &groupId, const QString &title)> setGroupTitle;
    std::function<QHash<QString, int>()> groupColumns;
    // Merges the choices into the state's and keeps them on the device.
    std::function<void(const QHash<QString, int> &columns)> mergeGroupColumns;
    // The account's name and avatar, filled from the sign-up metadata or the cloud row, and
    // the signed address of the avatar, loaded for a load generation. Unset ones are skipped.
    std::function<void(const QString &name)> setDisplayName;
    std::function<void(const QString &path)> setAvatarPath;
    std::function<void(qint64 generation)> loadAvatarSignedUrl;
};

// Every setting of the user that is not bound to one workspace, with its two copies: a fixed
// set of keys on the device, shared by all users of it (apart from the throughput switch), and
// the user's "user_preferences" row in the cloud. The device copy is read once at start, the
// cloud row laid over it on every load of a user's data; every change rewrites both.
// Appearance values live in the AppearanceState it is given.
class PreferencesController : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString language = QStringLiteral("de");
        bool enableCalendar = true;
        bool enableEmail = true;
        bool enableNotesStudio = true;
        qint64 workDayMinutes = 600;
        int workStartHour = 8;
        int workEndHour = 18;
        bool showTodayCapacityOutline = true;
        bool tileProjectTint = true;
        bool notesFullWidth = false;
        bool notesFoldersCollapsed = false;
        int notesFolderWidth = 250;
        int notesListWidth = 380;
        bool navExpanded = false;
        QString startSection = QStringLiteral("band");
        std::optional<QStringList> navOrder;
        bool countTentativeMeetings = true;
        bool emailTaskReminders = true;
        bool emailOverdueDigest = false;
        std::optional<bool> updateMails;
        std::optional<QString> updateMailsUserId;
        int emailNotifyHour = 7;
        // Read through their getters, which fall back to the device copy and a default.
        std::optional<QString> quickCaptureShortcut;
        std::optional<QString> lastCreateMode;
        std::optional<bool> commentsNewestFirst;
        std::optional<bool> isBoardCompact;
        std::optional<bool> throughputEnabled;
        bool enableInboundSms = true;
        bool enableInboundShortcut = true;
        bool showChatBubble = true;
        std::optional<QString> inboundSmsWorkspaceId;
        std::optional<QString> inboundShortcutWorkspaceId;
        bool enableDailyBand = true;
        bool enableInsights = true;
        bool enableListView = true;
        bool enableDayReview = true;
        qint64 dayReviewMin = 1080;
    };

    // None of the arguments is owned; all must outlive the controller.
    PreferencesController(SupabasePreferencesStore &store, AppearanceState &appearance, FontAccess &fonts,
        PreferencesCallbacks callbacks, QObject *parent = nullptr);
    ~PreferencesController() override;

    const Settings &settings() const { return _settings; }
    AppearanceState &appearance() const { return _appearance; }

    // --- Load and save
    // Lays the device copy over the defaults (at once, without waiting), then installs the
    // theme once its font has loaded. Does nothing while no device store is open.
    QCoro::Task<void> loadThemePreferences();
    // A user without a cloud row yet: takes the sign-up metadata of the auth user (the user
    // object with its "user_metadata").
    QCoro::Task<void> applyFirstLoadAccount(QJsonObject authUser, qint64 generation);
    // Lays the user's cloud row over the device values and rewrites the device copy. Fails
    // only where the user load should fail with it.
    QCoro::Task<void> applyCloudPreferences(QJsonObject row, QJsonObject authUser, qint64 generation);
    void applyPreferences(const PreferencesCodec &codec);
    PreferencesCodec currentPreferences() const;
    void writeSettingsDeviceCopy(DeviceStore &store) const;
    // Writes the device copy, then (signed in) the whole cloud row. Rows go out one at a time,
    // each with the values current when it is sent, so a row sent earlier can never land after
    // a newer one; a save that finds a newer row already sent while it waited sends nothing.
    QCoro::Task<void> saveThemePreferences();
    void recalculateTheme();

    // --- Settings read with a device fallback
    QString quickCaptureShortcut() const;
    QString lastCreateMode() const;
    bool commentsNewestFirst() const;
    bool isBoardCompact() const;
    bool throughputEnabled() const;
    // The stored order normalised, or the default order when none is stored.
    QStringList navOrder() const;

    // --- Appearance
    void setDarkMode(bool dark);
    void setBgStyle(const QString &style);
    QCoro::Task<void> setFontFamily(QString family);
    void setPrimaryColor(const QColor &color);
    // The grayscale choice of the palette.
    void setThemePreset();
    void setVividColors(bool on);
    void setUiScale(double scale);
    void setGlowStopsCount(int count);
    void setGlowColor1(const std::optional<QColor> &color);
    void setGlowColor2(const std::optional<QColor> &color);
    void setGlowColor3(const std::optional<QColor> &color);
    void setGlowPreset(const std::optional<QColor> &c1, const std::optional<QColor> &c2,
        const std::optional<QColor> &c3, int count);
    QCoro::Task<void> resetAppearanceToDefaults();

    // --- Switches and layout
    void setEnableCalendar(bool on);
    void setEnableEmail(bool on);
    void setEnableNotesStudio(bool on);
    void setEnableDailyBand(bool on);
    void setEnableDayReview(bool on);
    void setEnableInsights(bool on);
    void setEnableListView(bool on);
    void setEnableInboundSms(bool on);
    void setEnableInboundShortcut(bool on);
    void setShowChatBubble(bool on);
    void setTileProjectTint(bool on);
    void setNavExpanded(bool on);
    void setNotesFullWidth(bool on);
    void setNotesFoldersCollapsed(bool on);
    void setDayReviewMin(int minute);
    void setEmailNotifyHour(int hour);
    void setEmailTaskReminders(bool on);
    void setEmailOverdueDigest(bool on);
    void setNotesColumnWidths(int folderWidth, int listWidth);
    void setStartSection(const QString &key);
    void setNavOrder(const QStringList &order);
    void setCountTentativeMeetings(bool on);
    void setShowTodayCapacityOutline(bool on);
    void setInboundWorkspaceChoice(bool sms, const std::optional<QString> &workspaceId);
    QCoro::Task<void> setQuickCaptureShortcut(std::optional<QString> shortcut);
    QCoro::Task<void> setLastCreateMode(QString mode);
    QCoro::Task<void> setCommentsNewestFirst(bool on);
    QCoro::Task<void> setThroughputEnabled(bool on);
    // Kept on this device only.
    QCoro::Task<void> setBoardCompact(bool on);

    // The user-wide work hours and work-day minutes, set by the workspace's hours; the caller
    // saves.
    void setWorkHours(int startHour, int endHour, qint64 workDayMinutes);
    // Saves the device copy and, signed in, the cloud row, without waiting.
    void save() { _startSave(); }

    // --- Language
    void setLanguage(const QString &code);
    void toggleLanguage();
    QCoro::Task<void> persistLanguage();

    // --- Update mails (kept in the cloud only)
    void setUpdateMails(std::optional<bool> answer);

signals:
    // A cloud save of the whole row ended, well or not.
    void cloudSaveFinished();

private:
    DeviceStore *_prefsOrNull() const;
    void _report(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey = std::nullopt) const;
    bool _isSignedIn() const;
    // Stores through change, notifies and starts a full save without waiting for it.
    void _changed();
    // The same, with the theme rebuilt in place of the notification.
    void _changedWithTheme();
    void _startSave();
    void _setSwitch(bool Settings::*field, bool on);
    QCoro::Task<void> _saveThemePreferencesChecked();
    QCoro::Task<void> _saveRow(QJsonObject values, QString where, std::optional<QString> userKey);
    QCoro::Task<void> _waitForFontThenTheme(QString family);
    QCoro::Task<void> _saveUpdateMails(std::optional<bool> answer, std::optional<bool> previous);
    QCoro::Task<void> _syncLanguageMetadata(QString code, QString where);
    void _readDeviceCopy(const DeviceStore &store);
    void _applySignUpIdentity(const QJsonObject &metadata, qint64 generation);

    SupabasePreferencesStore &_store;
    AppearanceState &_appearance;
    FontAccess &_fonts;
    PreferencesCallbacks _callbacks;
    Settings _settings;
    // Counts the full saves asked for, and the count that the last row sent covered.
    quint64 _savesAsked = 0;
    quint64 _savesCovered = 0;
    bool _cloudSaveRunning = false;
};

} // namespace kirt
