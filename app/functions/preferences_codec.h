#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// The ranges the settings are kept in, wherever they are read or set.
namespace preferenceLimits {
constexpr double minUiScale = 0.8;
constexpr double maxUiScale = 1.4;
constexpr int maxGlowStops = 3;
constexpr int minNotesWidth = 120;
constexpr int maxNotesFolderWidth = 800;
constexpr int maxNotesListWidth = 1200;
} // namespace preferenceLimits

// A user's settings as the backend's "user_preferences" row holds them. Reading a row never
// fails: each key is checked for its type and range, and a value that does not fit leaves the
// current one in place. Colours are 32-bit ARGB integers.
struct PreferencesCodec {
    bool isDark = false;
    QString themePreset = QStringLiteral("petrol");
    qint64 primaryColor = 0xFF0E6470;
    QString fontFamily = QStringLiteral("Onest");
    QString bgStyle = QStringLiteral("default");
    double uiScale = 1.0;
    int glowStopsCount = 0;
    std::optional<qint64> glowC1;
    std::optional<qint64> glowC2;
    std::optional<qint64> glowC3;
    QString language = QStringLiteral("de");
    QStringList noteFolders {QStringLiteral("General Notes")};
    bool enableCalendar = true;
    bool enableEmail = true;
    bool enableNotesStudio = true;
    bool enableDailyBand = true;
    bool enableDayReview = true;
    qint64 dayReviewMin = 1080;
    bool enableInsights = true;
    bool enableListView = true;
    bool enableInboundSms = true;
    bool enableInboundShortcut = true;
    bool showChatBubble = true;
    std::optional<QString> inboundSmsWorkspaceId;
    std::optional<QString> inboundShortcutWorkspaceId;
    // No value until the settings fill them; a full save always sends one.
    std::optional<bool> throughputEnabled;
    std::optional<QString> quickCaptureShortcut;
    std::optional<QString> lastCreateMode;
    std::optional<bool> commentsNewestFirst;
    qint64 workDayMinutes = 600;
    int workStartHour = 8;
    int workEndHour = 18;
    bool showTodayCapacityOutline = true;
    bool tileProjectTint = true;
    bool vividColors = false;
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
    int emailNotifyHour = 7;
    std::optional<QString> timeZone;
    QHash<QString, QString> groupTitles;
    QHash<QString, int> groupColumns;

    // The full row: every key, a missing value as null.
    QJsonObject toMap() const;
    // Lays a loaded row over the current values, key by key.
    void applyMap(const QJsonObject &row);

    // The row's group titles, keys and values as text; empty when the row holds no object.
    static QHash<QString, QString> groupTitlesIn(const QJsonObject &row);
    // The row's group columns whose value is the number 0 or 1; other entries are skipped.
    static QHash<QString, int> groupColumnsIn(const QJsonObject &row);

    bool operator==(const PreferencesCodec &) const = default;
};

} // namespace kirt
