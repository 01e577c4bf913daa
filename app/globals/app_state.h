#pragma once

#include "globals/app_theme.h"
#include "globals/appearance_state.h"
#include "globals/board_history.h"
#include "globals/daily_band_store.h"
#include "globals/font_access.h"
#include "globals/late.h"
#include "functions/export_file.h"
#include "functions/import_file.h"
#include "models/edge.h"
#include "models/node.h"
#include "models/node_comment.h"
#include "models/project.h"
#include "models/tag.h"
#include "models/workspace.h"
#include "support/clock.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
namespace QCoro {
template<typename T> class Task;
}
class QJSEngine;

namespace kirt {

class AccountController;
class DailyBandController;
struct DayReview;
class AppMessenger;
class BackendClient;
class DeviceStore;
class PreferencesController;
class SupabaseAccountStore;
class SupabasePreferencesStore;
class SupabaseWorkspaceStore;
class WorkspaceController;
class SupabaseBoardStore;
class SupabaseDailyBandPlanStore;
class SupabaseNodeStore;
class SupabaseTaskSessionStore;
class SyncCoordinator;
class WriteTrackingNodeStore;
class NodeFileService;
class NodeTree;
struct BoardFilters;
struct ContainerScoreInfo;
struct GoalProgress;
class ClockTimer;
class GoogleCalendars;
class MailState;
class WorkspaceAccountLinks;
class CalendarController;
class MailController;
class OnboardingController;
class InboundController;
class OAuthConsentController;
class SupabaseInboundStore;
class SupabaseOAuthConsentStore;
struct InboundToken;
struct InboundPhoneLink;
struct OAuthConsentRequest;
struct OAuthConnection;
class SupabasePlanStore;
class NodeFileService;
class SupabaseCalendarStore;
class SupabaseMailStore;
struct AuthResponse;
struct CalendarState;
struct EmailAccount;
struct EmailAccountSaveResult;
struct CalendarAccount;
struct CalendarEventItem;
struct CalendarSeriesRule;
struct GoogleCalendarInfo;
struct GoogleConnection;
struct Meeting;
struct Outlook;
struct ThroughputSummary;
struct EmailAttachment;
struct EmailLink;
struct EmailMessage;
struct PickedAttachment;
struct PreferencesCallbacks;
struct StateCallbacks;
struct SubnodeBlock;

// What an import tells the screen: items written, source rows left out (with the items whose
// write failed or that a cancel left unwritten), why nothing was imported, and whether the
// user cancelled (the dialog, or the import while it ran).
struct ImportOutcome {
    qint64 count = 0;
    qint64 skipped = 0;
    std::optional<QString> errorKey;
    bool cancelled = false;

    bool operator==(const ImportOutcome &) const = default;
};

// The process-wide services the application state reads but does not own; each defaults to
// the process's own.
struct AppStateServices {
    BackendClient *client = nullptr;
    SyncCoordinator *sync = nullptr;
    AppMessenger *messenger = nullptr;
    // The app's fonts; families are taken as they are while none is given.
    FontAccess *fonts = nullptr;
    // Where node files are stored.
    NodeFileService *files = nullptr;
};

// How addNode treats the new node: select it, spotlight it on the board for a moment, and
// pass a failed write on to the caller as well as reporting it.
struct AddNodeOptions {
    bool selectAfterAdd = true;
    bool spotlight = false;
    bool rethrowOnError = false;
};

// The application state: the one object through which every view reads the user's data and
// applies every action. It owns the backend stores and the in-memory sub-states, and creates
// each controller on first use, handing it stores, sub-states and callbacks into the state
// (StateCallbacks), never the state itself. Views rebuild when `changed` fires; however many
// changes one synchronous run makes, it fires once, on the next turn of the event loop.
//
// The members named with a leading underscore are the state's own working parts; they are
// public because the state's operations are spread over several files and the controllers'
// callbacks forward to them.
class AppState : public QObject {
    Q_OBJECT
    // Registered with QML in qml_state_singletons.h.
    QML_ANONYMOUS
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(bool isGerman READ isGerman NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QColor dangerColor READ dangerColor NOTIFY changed)
    Q_PROPERTY(QColor successColor READ successColor NOTIFY changed)
    Q_PROPERTY(bool enableCalendar READ enableCalendar NOTIFY changed)
    Q_PROPERTY(bool enableEmail READ enableEmail NOTIFY changed)
    Q_PROPERTY(bool enableNotesStudio READ enableNotesStudio NOTIFY changed)
    Q_PROPERTY(bool enableDailyBand READ enableDailyBand NOTIFY changed)
    Q_PROPERTY(bool enableInsights READ enableInsights NOTIFY changed)
    Q_PROPERTY(bool enableListView READ enableListView NOTIFY changed)
    Q_PROPERTY(bool enableInboundSms READ enableInboundSms NOTIFY changed)
    Q_PROPERTY(bool enableInboundShortcut READ enableInboundShortcut NOTIFY changed)
    Q_PROPERTY(bool showChatBubble READ showChatBubble NOTIFY changed)
    Q_PROPERTY(bool emailTaskReminders READ emailTaskReminders NOTIFY changed)
    Q_PROPERTY(bool emailOverdueDigest READ emailOverdueDigest NOTIFY changed)
    Q_PROPERTY(bool tileProjectTint READ tileProjectTint NOTIFY changed)
    Q_PROPERTY(bool countTentativeMeetings READ countTentativeMeetings NOTIFY changed)
    Q_PROPERTY(bool navExpanded READ navExpanded NOTIFY changed)
    Q_PROPERTY(bool notesFullWidth READ notesFullWidth NOTIFY changed)
    Q_PROPERTY(bool notesFoldersCollapsed READ notesFoldersCollapsed NOTIFY changed)
    Q_PROPERTY(int emailNotifyHour READ emailNotifyHour NOTIFY changed)
    Q_PROPERTY(int notesFolderWidth READ notesFolderWidth NOTIFY changed)
    Q_PROPERTY(int notesListWidth READ notesListWidth NOTIFY changed)
    Q_PROPERTY(QString quickCaptureShortcut READ quickCaptureShortcut NOTIFY changed)
    Q_PROPERTY(QString lastCreateMode READ lastCreateMode NOTIFY changed)
    Q_PROPERTY(bool commentsNewestFirst READ commentsNewestFirst NOTIFY changed)
    Q_PROPERTY(bool isBoardCompact READ isBoardCompact NOTIFY changed)
    Q_PROPERTY(bool isDarkMode READ isDarkMode NOTIFY changed)
    Q_PROPERTY(QColor primaryBaseColor READ primaryBaseColor NOTIFY changed)
    Q_PROPERTY(bool vividColors READ vividColors NOTIFY changed)
    Q_PROPERTY(QColor effectiveGlowColor1 READ effectiveGlowColor1 NOTIFY changed)
    Q_PROPERTY(QColor effectiveGlowColor2 READ effectiveGlowColor2 NOTIFY changed)
    Q_PROPERTY(QColor effectiveGlowColor3 READ effectiveGlowColor3 NOTIFY changed)
    Q_PROPERTY(bool isGrayscale READ isGrayscale NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor primaryAccentColor READ primaryAccentColor NOTIFY changed)
    Q_PROPERTY(QColor warningColor READ warningColor NOTIFY changed)
    Q_PROPERTY(QColor noteColor READ noteColor NOTIFY changed)
    Q_PROPERTY(QColor fileColor READ fileColor NOTIFY changed)
    Q_PROPERTY(QColor textPrimaryColor READ textPrimaryColor NOTIFY changed)
    Q_PROPERTY(QColor textMutedColor READ textMutedColor NOTIFY changed)
    Q_PROPERTY(QColor hoverFillColor READ hoverFillColor NOTIFY changed)
    Q_PROPERTY(QColor selectedFillColor READ selectedFillColor NOTIFY changed)
    Q_PROPERTY(QColor accentFillColor READ accentFillColor NOTIFY changed)
    Q_PROPERTY(QColor frameBgColor READ frameBgColor NOTIFY changed)
    Q_PROPERTY(QColor customBorderColor READ customBorderColor NOTIFY changed)
    Q_PROPERTY(QColor customCardColor READ customCardColor NOTIFY changed)
    Q_PROPERTY(QColor customBgColor READ customBgColor NOTIFY changed)
    Q_PROPERTY(QString effectiveStartSection READ effectiveStartSection NOTIFY changed)
    Q_PROPERTY(bool showUpdateMailsBanner READ showUpdateMailsBanner NOTIFY changed)
    Q_PROPERTY(QStringList navOrder READ navOrder NOTIFY changed)
    Q_PROPERTY(double uiScale READ uiScale NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(bool syncIsOffline READ syncIsOffline NOTIFY syncIsOfflineChanged)
    Q_PROPERTY(int syncPendingCount READ syncPendingCount NOTIFY syncPendingCountChanged)
    Q_PROPERTY(QString activeHint READ activeHintKey NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
public:
    static constexpr qsizetype errorLogCapacity = 50;

    using Services = AppStateServices;

    explicit AppState(Services services = {}, QObject *parent = nullptr);
    ~AppState() override;

    // The state the app root created. Code that runs where none has been created yet gets one
    // built on the spot, and every later call the same: the process never holds two live
    // states, which would both answer auth changes and deep links.
    static AppState *of();
    static AppState *create(QQmlEngine *, QJSEngine *);

    // --- Change notification
    // Schedules one `changed` for the next turn of the event loop; nothing after dispose.
    void _notify();
    void dispose();
    bool isDisposed() const { return _disposed; }

    // --- Errors and messages
    // Logs the failed step (the last 50 lines are kept); with a user key, also shows the key's
    // text as the danger snack bar and notifies. Without a key nothing reaches the user.
    void _reportError(const QString &where, const QString &error, const std::optional<QString> &userKey = std::nullopt);
    void _reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey = std::nullopt);
    void _reportError(const QString &where, const std::exception &error, const std::optional<QString> &userKey = std::nullopt);
    const QStringList &errorLog() const { return _errorLog; }
    // The translation key of the last error shown to the user.
    const std::optional<QString> &lastError() const { return _lastErrorKey; }
    QString lastErrorText() const { return _lastErrorKey.value_or(QString()); }
    // Stores the key; a key that is not blank shows its text as the danger snack bar when a
    // messenger host is mounted. Does not notify.
    void _lastError(const std::optional<QString> &key);
    // Shows the text unchanged as the success snack bar when a messenger host is mounted.
    void _showInfo(const QString &text);
    // A floating snack bar on whatever screen is open, through the state's messenger; false
    // while no snack-bar host is mounted.
    bool showSnackBar(const QString &text, const QColor &background);

    // --- Texts
    // The text to show in the current language. With an English text and a key the table
    // lacks, the key itself is the German text, so views may pass either a key or a German
    // and English pair. `english` unset means none was passed.
    Q_INVOKABLE QString tr(const QString &key, const QString &english = QString()) const;
    QString language() const;
    bool isGerman() const { return language() == QStringLiteral("de"); }

    // --- Identity and device key prefixes, computed at every call
    QString _currentUserIdOrEmpty() const;
    QString _userPrefix() const;
    QString _userKey(const QString &key) const;
    QString _wsPrefix() const;

    // --- Session
    const std::optional<QString> &activeWorkspaceId() const { return _activeWorkspaceId; }
    void _setActiveWorkspaceId(const std::optional<QString> &id);
    qint64 loadGeneration() const { return _loadGeneration; }
    const std::optional<QString> &sessionUserId() const { return _sessionUserId; }
    bool isLoading() const { return _isLoading; }

    // --- Appearance
    AppearanceState &appearance() { return _appearance; }
    const AppearanceState &appearance() const { return _appearance; }
    QColor dangerColor() const { return _appearance.dangerColor(); }
    QColor successColor() const { return _appearance.successColor(); }

    // --- Lists and settings kept on the device
    const QStringList &noteFolders() const { return _noteFolders; }
    const QHash<QString, QString> &groupTitles() const { return _groupTitles; }
    const QHash<QString, int> &groupColumns() const { return _groupColumns; }

    // --- Stores
    WriteTrackingNodeStore &nodeStore() { return *_nodeStore; }
    SupabaseBoardStore &boardStore() { return *_boardStore; }
    SupabaseDailyBandPlanStore &bandPlanStore() { return *_bandPlanStore; }
    SupabaseTaskSessionStore &taskSessionStore() { return *_taskSessionStore; }
    BackendClient *client() const;
    SyncCoordinator &sync() const;

    // --- Controllers
    // The callbacks that every controller receives, each forwarding to this state. Controllers
    // are members of type Late<…> built from a factory that passes these callbacks plus the
    // stores and sub-states the controller needs.
    StateCallbacks sharedCallbacks();

    // --- Account and workspaces
    SupabaseAccountStore &accountStore() { return *_accountStore; }
    SupabaseWorkspaceStore &workspaceStore() { return *_workspaceStore; }
    AccountController &accountController();
    WorkspaceController &workspaceController();

    // --- Sign-in, sign-up and the password mails (app_state_auth.cpp). Failures reach the
    // caller, which shows them; the reset mail and the new password are also logged.
    QCoro::Task<AuthResponse> signIn(QString email, QString password);
    // Sends the current language and the update-mails choice as user metadata.
    QCoro::Task<AuthResponse> signUp(QString email, QString password, bool updateMails);
    QCoro::Task<void> resendSignupConfirmation(QString email);
    QCoro::Task<void> sendPasswordResetEmail(QString email);
    QCoro::Task<void> updatePassword(QString password);
    QCoro::Task<AuthResponse> signInAsGuest();
    // Empty when the browser opened, else "request_failed".
    QCoro::Task<QString> startGoogleSignIn();
    // The sign-in methods of the signed-in account ("email", "google", …); empty without one.
    QStringList signInProviders() const;
    // Whether the account can sign in with a password; true while nobody is signed in.
    bool hasPassword() const;
    bool signsInWithGoogle() const;

signals:
    // The state changed; views re-read what they show.
    void changed();
    // The selected node changed; only the views that show the selection listen.
    void selectedNodeChanged();
    // The sync badge: the replay queue's offline mark and its count of unsent writes, passed
    // on from the sync coordinator as they change.
    void syncIsOfflineChanged();
    void syncPendingCountChanged();
    // One difference write of undo or redo has ended; the next one in line may start.
    void _snapshotSyncStepped();

private:
    void _appendErrorLine(const QString &where, const QString &error);
    AppMessenger &messenger() const;

    Services _services;

    // Stores, in the order they are created. The mail, calendar, plan and preferences stores
    // join between the board and the day-plan store, the workspace and account stores between
    // the day-plan and the task-session store.
    std::unique_ptr<SupabaseNodeStore> _backendNodeStore;
    std::unique_ptr<WriteTrackingNodeStore> _nodeStore;
    std::unique_ptr<SupabaseBoardStore> _boardStore;
    std::unique_ptr<SupabaseDailyBandPlanStore> _bandPlanStore;
    std::unique_ptr<SupabaseTaskSessionStore> _taskSessionStore;

    bool _notifyScheduled = false;
    bool _disposed = false;
    QStringList _errorLog;
    AppearanceState _appearance;
    std::optional<QString> _activeWorkspaceId;
    std::optional<QString> _lastErrorKey;
    bool _isLoading = false;
    std::optional<QString> _sessionUserId;
    qint64 _loadGeneration = 0;
    QStringList _noteFolders {QStringLiteral("General Notes")};
    QHash<QString, QString> _groupTitles;
    QHash<QString, int> _groupColumns;

    // The controllers, each a Late<…> built with sharedCallbacks() and its own extra
    // callbacks, are declared here as their classes arrive.

    // --- Settings, appearance and the device copies of the organising lists
    // (app_state_settings.cpp, app_state_device_copies.cpp)
public:
    PreferencesController &preferences() const;
    SupabasePreferencesStore &preferencesStore() { return *_prefsStore; }
    // The theme the app root follows; the built-in light theme until the settings install one.
    const AppTheme &theme() const { return _themeValue; }
    void _theme(const AppTheme &theme);

    const QList<Project> &projects() const { return _projects; }
    const QList<Tag> &tags() const { return _tags; }
    // The user whose device copies of projects, tags and folders are in memory ("" for none).
    // Lists kept for one user are never loaded into, or uploaded from, another user's session.
    const QString &deviceListsUserId() const { return _deviceListsUserId; }
    // The open device store, or null before the entry point has opened it.
    static DeviceStore *_prefsOrNull();
    // The device key of a list kept per user and per workspace (no workspace: the user's bare
    // key), and of the active workspace's list.
    QString _deviceListKey(const QString &base, const std::optional<QString> &workspaceId) const;
    QString _listKey(const QString &base) const;
    void _loadCustomFolders();
    void _loadProjects();
    void _loadTagsFromPrefs();
    void _loadGroupTitles();
    void _loadGroupColumns();
    void _setNoteFolders(const QStringList &folders) { _noteFolders = folders; }
    void _setGroupTitle(const QString &groupId, const QString &title);
    void _mergeGroupColumns(const QHash<QString, int> &columns);
    void _saveGroupTitleToPrefs(const QString &groupId, const QString &title);
    void _saveGroupColumnsToPrefs();

    // Settings read by the screens; each forwards to the settings controller or the appearance.
    bool enableCalendar() const;
    bool enableEmail() const;
    bool enableNotesStudio() const;
    bool enableDailyBand() const;
    bool enableInsights() const;
    bool enableListView() const;
    bool enableInboundSms() const;
    bool enableInboundShortcut() const;
    bool showChatBubble() const;
    bool emailTaskReminders() const;
    bool emailOverdueDigest() const;
    bool tileProjectTint() const;
    bool countTentativeMeetings() const;
    bool navExpanded() const;
    bool notesFullWidth() const;
    bool notesFoldersCollapsed() const;
    int emailNotifyHour() const;
    int notesFolderWidth() const;
    int notesListWidth() const;
    QString quickCaptureShortcut() const;
    QString lastCreateMode() const;
    bool commentsNewestFirst() const;
    bool isBoardCompact() const;
    std::optional<bool> updateMails() const;
    bool isDarkMode() const { return _appearance.isDarkMode(); }
    QColor primaryBaseColor() const { return _appearance.primaryBaseColor(); }
    bool vividColors() const { return _appearance.vividColors(); }
    QColor effectiveGlowColor1() const { return _appearance.effectiveGlowColor1(); }
    QColor effectiveGlowColor2() const { return _appearance.effectiveGlowColor2(); }
    QColor effectiveGlowColor3() const { return _appearance.effectiveGlowColor3(); }
    double uiScale() const { return _appearance.uiScale; }
    QString fontFamily() const { return _appearance.fontFamily; }
    QStringList navOrder() const;
    bool isGrayscale() const { return _appearance.isGrayscale(); }
    QColor primaryColor() const { return _appearance.primaryColor(); }
    QColor primaryAccentColor() const { return _appearance.primaryAccentColor(); }
    QColor warningColor() const { return _appearance.warningColor(); }
    QColor getFacetColor(const QString &kind) const { return _appearance.facetColor(kind); }
    QColor noteColor() const { return getFacetColor(QStringLiteral("note")); }
    QColor fileColor() const { return getFacetColor(QStringLiteral("file")); }
    QColor textPrimaryColor() const;
    QColor textMutedColor() const;
    QColor hoverFillColor() const;
    QColor selectedFillColor() const;
    QColor accentFillColor() const;
    QColor frameBgColor() const;
    QColor customBorderColor() const;
    QColor customCardColor() const;
    QColor customBgColor() const;
    // The section the home page opens on: the chosen one while it is switched on, else the board.
    QString effectiveStartSection() const;
    // Whether to ask the loaded user, once, if they want mails about updates.
    bool showUpdateMailsBanner() const;
    // The user whose data has been loaded; set by the user load.
    const std::optional<QString> &loadedUserId() const { return _loadedUserId; }
    void _setLoadedUserId(const std::optional<QString> &id) { _loadedUserId = id; }
    // Whether onboarding is still to be done; the onboarding controller answers it once it
    // is built, until then nothing is pending.
    std::function<bool()> onboardingPending;

    // The settings screen section the home page should open next.
    const std::optional<QString> &requestedSettingsSection() const { return _requestedSettingsSection; }
    Q_INVOKABLE void requestSettings(const QString &section);
    Q_INVOKABLE void clearSettingsRequest() { _requestedSettingsSection.reset(); }

    Q_INVOKABLE void setLanguage(const QString &code);
    Q_INVOKABLE void toggleLanguage();
    Q_INVOKABLE void setDarkMode(bool dark);
    Q_INVOKABLE void setBgStyle(const QString &style);
    Q_INVOKABLE void setPrimaryColor(const QColor &color);
    Q_INVOKABLE void setThemePreset();
    Q_INVOKABLE void setVividColors(bool on);
    Q_INVOKABLE void setUiScale(double scale);
    Q_INVOKABLE void setGlowStopsCount(int count);
    void setGlowColor1(const std::optional<QColor> &color);
    void setGlowColor2(const std::optional<QColor> &color);
    void setGlowColor3(const std::optional<QColor> &color);
    void setGlowPreset(const std::optional<QColor> &c1, const std::optional<QColor> &c2,
        const std::optional<QColor> &c3, int count);
    QCoro::Task<void> setFontFamily(const QString &family);
    QCoro::Task<void> resetAppearanceToDefaults();

    Q_INVOKABLE void setEnableCalendar(bool on);
    Q_INVOKABLE void setEnableEmail(bool on);
    Q_INVOKABLE void setEnableNotesStudio(bool on);
    Q_INVOKABLE void setEnableDailyBand(bool on);
    Q_INVOKABLE void setEnableInsights(bool on);
    Q_INVOKABLE void setEnableListView(bool on);
    Q_INVOKABLE void setEnableInboundSms(bool on);
    Q_INVOKABLE void setEnableInboundShortcut(bool on);
    Q_INVOKABLE void setShowChatBubble(bool on);
    Q_INVOKABLE void setTileProjectTint(bool on);
    Q_INVOKABLE void setEmailTaskReminders(bool on);
    Q_INVOKABLE void setEmailOverdueDigest(bool on);
    Q_INVOKABLE void setEmailNotifyHour(int hour);
    void setUpdateMails(std::optional<bool> answer);
    Q_INVOKABLE void setCountTentativeMeetings(bool on);
    Q_INVOKABLE void setNavExpanded(bool on);
    Q_INVOKABLE void setNavOrder(const QStringList &order);
    Q_INVOKABLE void setStartSection(const QString &key);
    Q_INVOKABLE void setNotesFullWidth(bool on);
    Q_INVOKABLE void setNotesFoldersCollapsed(bool on);
    Q_INVOKABLE void setNotesColumnWidths(int folderWidth, int listWidth);
    QCoro::Task<void> setQuickCaptureShortcut(const std::optional<QString> &shortcut);
    QCoro::Task<void> setLastCreateMode(const QString &mode);
    QCoro::Task<void> setCommentsNewestFirst(bool on);
    QCoro::Task<void> setBoardCompact(bool on);
    QCoro::Task<void> setThroughputEnabled(bool on);

private:
    PreferencesCallbacks preferencesCallbacks();

    PassThroughFonts _passThroughFonts;
    std::unique_ptr<SupabasePreferencesStore> _prefsStore;
    AppTheme _themeValue = lightTheme();
    QList<Project> _projects;
    QList<Tag> _tags;
    QString _deviceListsUserId;
    std::optional<QString> _loadedUserId;
    std::optional<QString> _requestedSettingsSection;
    mutable Late<PreferencesController> _prefsCtl;
    // Account and workspaces: their stores and their controllers.
    std::unique_ptr<SupabaseWorkspaceStore> _workspaceStore;
    std::unique_ptr<SupabaseAccountStore> _accountStore;
    Late<AccountController> _accountCtl;
    Late<WorkspaceController> _workspaceCtl;

    static QPointer<AppState> _instance;

    // --- The node list and its writes (app_state_nodes.cpp)
public:
    // How long an edited node waits for further edits before it is written.
    static constexpr std::chrono::milliseconds nodeWriteDelay {600};
    static constexpr std::chrono::milliseconds spotlightDuration {4000};

    const QList<Node> &nodes() const { return _nodeList; }
    const QList<Node> &_nodes() const { return _nodeList; }
    // Assigns a new list: done tasks that leave it become placeholders for the statistics, the
    // derived caches are dropped and the selection and zoom follow the new instances. Does not
    // notify; the caller does once its change is complete.
    // The undo history is told first, unless it already counts on the change (a step of its own).
    enum class HistoryNote { Tell, Counted };
    void _nodes(QList<Node> nodes, HistoryNote history = HistoryNote::Tell);
    // A change of a few nodes where they lie (same ids, same order), in two halves: the first
    // hands out the list to change at those places, the second takes it back. The undo history
    // then keeps only those records, and the next ranking scores again only the top-level
    // nodes above them. Does not notify.
    QList<Node> _takeNodesForChangeAt(const QList<qsizetype> &positions, HistoryNote history = HistoryNote::Tell);
    void _nodesChangedAt(QList<Node> nodes);
    // The places of the nodes above the parent (the parent included), up to the place stopAt.
    QList<qsizetype> _ancestorPositions(const std::optional<QString> &parentId, qsizetype stopAt = -1) const;
    void _invalidateNodeDerived();
    void _invalidateRanking();
    void _invalidateFitting();
    // The node with that id in the current list, or null; the index is built on first use.
    const Node *findNodeById(const QString &id) const;
    const QList<Node> &velocityHistory() const { return _velocityHistory; }
    const QList<Node> &goalTombstones() const { return _goalTombstones; }

    const std::optional<Node> &_selectedNode() const { return _selectedNodeValue; }
    void _selectedNode(const std::optional<Node> &node);
    void selectNode(const std::optional<Node> &node);
    const std::optional<Node> &zoomedNode() const { return _zoomedNode; }
    void _setZoomedNode(const std::optional<Node> &node) { _zoomedNode = node; }
    const std::optional<QString> &spotlightNodeId() const { return _spotlightNodeId; }
    void _spotlight(const Node &node);

    QCoro::Task<void> addNode(Node node, AddNodeOptions options = {});
    void showWorkOnPulledNotice(const Node &node);

    // Work sessions and postponing (app_state_work_sessions.cpp).
    // Records a work session on an open task or goal: the local node at once, then the backend.
    // True once the backend has logged it; only a failed log rolls the local change back.
    QCoro::Task<bool> logWorkSession(Node node, qint64 workedMin, std::optional<QDateTime> nextDate,
        std::optional<QString> note, std::optional<qint64> remainingMin);
    // Moves the work-on date by `days` calendar days, or to `customDueDate`, never past the
    // deadline, and counts the postponement.
    QCoro::Task<void> postponeNode(Node node, qint64 days = 1, std::optional<QDateTime> customDueDate = std::nullopt);
    void deferNode(Node node);

    // Moves, the start mark, the zoom and subnode groups (app_state_moves.cpp).
    // The open tasks outside the node's own subtree, in list order: the only parents a node may
    // get, so that parent links never form a cycle.
    QList<Node> parentCandidatesFor(const QString &nodeId) const;
    // Hangs the node under the parent (none: the top level) as its own undo step; below a node
    // already counted for a goal the subtree's goal links go.
    void moveNodeToParent(const QString &nodeId, const std::optional<QString> &newParentId);
    // The loaded workspaces other than the active one.
    QList<Workspace> moveTargetWorkspaces();
    // Moves the node with its subtree and the files under their own folders into the other
    // workspace; true when moved. Clears the undo history.
    QCoro::Task<bool> moveNodeToWorkspace(QString nodeId, QString targetWorkspaceId);
    // Marks a task or goal as started or not, at once and then in the backend; no undo step.
    QCoro::Task<void> setNodeStarted(Node node, bool started);
    // The node the zoom view shows (none closes it); zooming clears the selection.
    void zoomNode(const std::optional<Node> &node);
    QList<Node> _siblingsOf(const QString &parentId) const;
    // Moves a child into a group (none: the ungrouped children) at insertIndex or at the end.
    QCoro::Task<void> moveNodeToGroup(QString nodeId, std::optional<QString> groupId, std::optional<qsizetype> insertIndex = std::nullopt);
    // Writes the blocks' order into their nodes as one undo step; a failed write is reported under
    // the label and the local order stays.
    QCoro::Task<void> setSubnodeLayout(QList<SubnodeBlock> blocks, QString label = QStringLiteral("saving subtask order in Supabase"));
    QCoro::Task<void> reorderGroups(QString parentId, QStringList groupIds);
    // Keeps each group's zoom-view column and orders the groups column by column.
    QCoro::Task<void> moveZoomGroup(QString parentId, QStringList column0, QStringList column1);
    // Replaces the node locally at once and writes it 600 ms after its last change.
    void updateNode(Node node, bool forceSnapshot = false);
    QCoro::Task<void> _flushNodeUpsert(Node node);
    // Sends every write still waiting for its 600 ms, with the nodes as they are now.
    QCoro::Task<void> _flushPendingNodeUpserts();
    // What becomes of the copy on the device of an edit whose pause is ended: given up with the
    // edit, or kept until the write that the caller sends instead has gone through.
    enum class KeptEdit { Release, Keep };
    // Ends the waiting writes of those nodes (all of them without ids) without sending them.
    void _cancelNodeWrites(const std::optional<QStringList> &ids = std::nullopt, KeptEdit kept = KeptEdit::Release);
    // The app closes: the waiting writes go into the replay queue, stored on the device at
    // once, and are sent at the next start. The close never waits for the network.
    void _settlePendingNodeWritesAtClose();
    // Whether the failed request of a completion or a reopening was answered by the backend;
    // one that never reached it marks the device offline.
    bool _reachedBackend(const std::exception_ptr &error);
    // Keeps the edit on the device until its write has gone through.
    void _keepEditOnDevice(const Node &node, const QString &userId);
    // A node write that failed: when the write waits in the replay queue (the backend could not
    // be reached), a notice that it will be saved once the connection is back, told once while
    // writes wait; else the failure with the key and one quiet reload.
    void _reportFailedNodeWrite(const QString &description, const std::exception_ptr &error, const QString &key,
        const QString &kind, const QString &nodeId);
    // Keeps the node's write in the replay queue for that user's next session.
    void _keepNodeWriteForUser(const Node &node, const QString &userId);
    bool hasPendingNodeWrite(const QString &id) const { return _nodeWriteTimers.contains(id); }
    QCoro::Task<void> _persistNodeUpdates(QList<Node> nodes);
    // Writes the nodes in one batch; answers the ids of the rows that were not written.
    QCoro::Task<QStringList> _upsertNodesInWorkspace(
        QList<Node> nodes, std::optional<QString> workspaceId, QString description);
    void _recoverFromFailedNodeWrite(const QString &description, const std::exception_ptr &error, const QString &key);
    bool writeRecoveryPending() const { return _writeRecoveryPending; }
    QCoro::Task<void> _reloadNodesFromServer();
    // The loaded nodes with the local version kept of each node written meanwhile (written)
    // and of each node whose edit still waits for its write.
    QList<Node> _withLocalNodesKept(QList<Node> loaded, QSet<QString> written = {}) const;
    void _applyPendingNodeWrites();
    // Clears the backend aggregates of the parent and all its ancestors in the list being built.
    static void _invalidateAncestorAggregates(QList<Node> &nodes, const std::optional<QString> &parentId);
    // Sends the waiting writes, then signs out: no edit is lost and none is sent under the
    // next user's session.
    QCoro::Task<void> signOut();

private:
    // A waiting write remembers whose session it was made in.
    struct PendingNodeWrite {
        ClockTimer *timer = nullptr;
        QString userId;
    };
    QCoro::Task<void> _runRecoveryReload();

    QList<Node> _nodeList;
    mutable std::optional<QHash<QString, qsizetype>> _nodeIndex;
    QList<Node> _velocityHistory;
    QList<Node> _goalTombstones;
    std::optional<Node> _selectedNodeValue;
    std::optional<Node> _zoomedNode;
    std::optional<QString> _spotlightNodeId;
    QPointer<ClockTimer> _spotlightTimer;
    QHash<QString, PendingNodeWrite> _nodeWriteTimers;
    bool _writeRecoveryPending = false;
    // The user has been told that changes wait for the connection; told again once the queue
    // has drained.
    bool _queuedNoticeShown = false;

    // --- The session: auth state, the phased load, sign-out and workspace switch
    // (app_state_session.cpp)
public:
    // Listens to the auth state for the rest of the run and loads the data of a session that
    // is already open. The app root calls it once, after the device store is open.
    void startSession();
    // Loads the signed-in user's workspaces and the active workspace's board. Only one load
    // runs at a time: a call while one runs is dropped.
    QCoro::Task<void> _loadUserData(bool silent = false);
    QCoro::Task<bool> _loadWorkspacesPhase();
    // The active workspace's content: the board first (projects, nodes, edges, folders and
    // tags), then comments, accounts and links, then mail and calendars, then the work that
    // runs on after the load. Each phase answers false when a sign-out made its results stale.
    QCoro::Task<void> _loadWorkspaceContent(qint64 generation, QString workspaceId);
    QCoro::Task<bool> _loadBoard(qint64 generation, QString workspaceId);
    QCoro::Task<void> _loadGoalTombstones(qint64 generation, QString workspaceId);
    QCoro::Task<bool> _loadMailAndCalendarPhase(qint64 generation);
    void _startAfterLoadWork(qint64 generation);
    const QList<Edge> &edges() const { return _edges; }
    const QList<NodeComment> &comments() const { return _comments; }
    // Replaces the device copy of the active workspace's tags.
    void _saveTags();
    bool isLoadingUserData() const { return _loadingUserData; }
    // Forgets everything of the signed-out user; results of loads still running are dropped.
    void _clearLocalData();
    void _clearWorkspaceScopedState();
    // Sends the waiting edits to the old workspace, then loads the new one.
    QCoro::Task<void> switchWorkspace(QString id);
    bool isSwitchingWorkspace() const { return _switchingWorkspace; }
    // Lets the next switch run although one is under way (after the active workspace was deleted).
    void _clearSwitchingWorkspace() { _switchingWorkspace = false; }

    // The replay queue's callbacks: a queued write given up, and the queue emptied.
    void _initOfflineSync();
    void handlePermanentSyncFailure(const QString &kind, const std::exception &error);
    static QString _errorKeyForSyncKind(const QString &kind);
    void _showSyncedConfirmation(int count);
    // The app came back to the front: the nodes are reloaded, at most once per 10 s and never
    // while a load or a switch runs.
    void handleApplicationResumed();

    // A load whose first request found no backend: the board says so, the sync badge shows
    // offline, and the load is tried again after a wait that doubles each time (2 s up to
    // 1 min) until the backend answers. A resume tries again at once.
    bool boardLoadFailed() const { return _boardLoadFailed; }
    // The load failed and nothing of the workspace was loaded in this run: the sections have
    // no last state to show, so they say that they could not load and will by themselves.
    bool loadFailedWithNothingShown() const { return _boardLoadFailed && !_boardLoadedThisRun; }
    void _onLoadUnanswered(qint64 generation);
    void _onLoadAnswered();
    QCoro::Task<void> _retryLoadAfter(qint64 generation, qint64 ticket, std::chrono::milliseconds wait);
    static std::chrono::milliseconds _loadRetryWait(int attempt);
    QCoro::Task<void> _reloadNodesQuietly(QString where);
    // After a change made on the backend's side (a completion, a reopening): reads by id only the
    // rows of `expected` changed since `since` and applies what differs, instead of reading the
    // whole board. Each must come back with its status in `expected`; when one does not (the
    // backend's clock lags the device's by more than the margin, or the row changed again), the
    // whole board is read as before. Failures are only recorded as `where`.
    QCoro::Task<void> _reloadChangedNodesQuietly(QString where, QDateTime since, QHash<QString, QString> expected);
    // How far the backend's clock may lag the device's before a read of changed rows misses one.
    static constexpr std::chrono::minutes changedRowsClockMargin {2};
    // The sync badge's two values; they change with their own signals, not with `changed`.
    bool syncIsOffline() const;
    int syncPendingCount() const;

private:
    void _connectSyncBadge();
    void _onAuthStateChanged(int event);
    std::optional<QDateTime> _lastResumeReload;
    bool _boardLoadFailed = false;
    // The active workspace's nodes were read in this run (the workspace-scoped state holds them).
    bool _boardLoadedThisRun = false;
    // The guest whose example board this run has asked the backend for, before its first load.
    QString _guestSeedAskedFor;
    int _loadRetryAttempt = 0;
    qint64 _loadRetryTicket = 0;

    bool _loadingUserData = false;
    bool _switchingWorkspace = false;
    bool _sessionStarted = false;
    QList<Edge> _edges;
    QList<NodeComment> _comments;

    // --- The memory of the mail and calendar side (app_state_accounts.cpp)
public:
    CalendarState &calendarState() { return *_calendarState; }
    GoogleCalendars &googleCalendars() { return *_googleCalendars; }
    MailState &mailState() { return *_mailState; }
    // In which workspaces each mail and calendar account shows; built on first use.
    WorkspaceAccountLinks &accountLinks();
    // The workspace an IMAP mailbox or a CalDAV account belongs to, or none.
    std::optional<QString> _homeWorkspaceOf(const QString &kind, const QString &accountId) const;
    // Forgets every account, message, meeting and link of the signed-out user.
    void _clearAccountsAndMail();

    SupabaseCalendarStore &calendarStore();
    SupabaseMailStore &mailStore();
    CalendarController &calendarController();
    MailController &mailController();
    // The IMAP accounts shown in the active workspace, and whether a Microsoft 365 connection
    // grants mail reading.
    QList<EmailAccount> emailAccounts() const;
    bool hasM365Mailbox() const;
    // A Microsoft 365 mailbox exists and shows in the active workspace.
    bool _m365MailboxShown();
    // The user's Google and Microsoft 365 connections with their synced events.
    QCoro::Task<void> loadGoogleData();
    QCoro::Task<void> loadM365Data();
    // Syncs every active CalDAV account one after another, showing nothing.
    QCoro::Task<void> _syncCalendarsSilently();
    // Turns a mail into a task (or a note) on the board, its chosen links and attachments
    // becoming its children.
    QCoro::Task<Node> convertEmailToTask(
        EmailMessage message, QList<EmailAttachment> attachments, std::optional<qint64> estimateMin, QList<EmailLink> links);
    QCoro::Task<Node> convertEmailToNote(
        EmailMessage message, QList<EmailAttachment> attachments, QString folder, QList<EmailLink> links);

private:
    std::unique_ptr<WorkspaceAccountLinks> _makeAccountLinks();
    std::unique_ptr<CalendarController> _makeCalendarController();
    std::unique_ptr<MailController> _makeMailController();
    QCoro::Task<std::optional<QJsonArray>> _readMailMessages(QStringList accountIds);
    QCoro::Task<void> _loadSeriesRules(qint64 generation);

    std::unique_ptr<CalendarState> _calendarState;
    std::unique_ptr<GoogleCalendars> _googleCalendars;
    std::unique_ptr<MailState> _mailState;
    mutable Late<WorkspaceAccountLinks> _accountLinks;
    std::unique_ptr<SupabaseCalendarStore> _calendarStore;
    std::unique_ptr<SupabaseMailStore> _mailStore;
    Late<CalendarController> _calendarCtl;
    Late<MailController> _mailCtl;

    // --- Files attached to nodes (app_state_files.cpp)
public:
    // Stores the file and adds it as a "file" child of the node. Answers "file_attached", or
    // "file_upload_failed", "file_type_not_allowed" or "file_too_large"; never throws.
    QCoro::Task<QString> attachPickedFileToNode(QString nodeId, PickedAttachment file, std::optional<QString> groupId = std::nullopt);
    bool uploadingFile() const { return _uploadingFile; }
    NodeFileService &files() const;
    // Lets the user pick a file of an allowed type and attaches it; none when the dialog was
    // cancelled, else the answer of attachPickedFileToNode.
    QCoro::Task<std::optional<QString>> attachFileToNode(QString nodeId);
    // Stores an image for the note's body under the note's folder and hands its stored path and
    // file name to done. None when stored (or, for uploadNoteImage, when the dialog was
    // cancelled), else "file_upload_failed", "note_image_type_not_allowed" or "file_too_large".
    using NoteImageStored = std::function<void(const QString &path, const QString &fileName)>;
    QCoro::Task<std::optional<QString>> uploadNoteImage(QString noteId, NoteImageStored done);
    QCoro::Task<std::optional<QString>> uploadPickedNoteImage(QString noteId, PickedAttachment file, NoteImageStored done);
    // A short-lived address of the node's stored file; none without a stored path or when the
    // signing failed.
    QCoro::Task<std::optional<QUrl>> fileUrlForNode(Node node);

    // --- Projects, tags, note folders and group cards (app_state_projects.cpp,
    // app_state_tags.cpp). Each change applies to memory and the device copy at once; the
    // backend is written only with an active workspace, and a failed write is reported with
    // its text and not rolled back (the next load shows the backend's state).
    // The caller makes the project's id.
    QCoro::Task<void> addProject(Project project);
    // Replaces the project of the same id; nothing when there is none.
    QCoro::Task<void> updateProject(Project project);
    // Removes the project and clears it from the nodes that name it by id or by name.
    QCoro::Task<void> deleteProject(QString id);
    void _saveProjects();
    // Renames or re-icons the tag. False for an unknown id, a blank name, or a name another tag
    // has (compared trimmed and ignoring case).
    QCoro::Task<bool> updateTag(Tag tag);
    // Removes the tag; nodes drop its id in memory only, and their rows keep it.
    QCoro::Task<void> deleteTag(QString id);

    // The folder every note falls back to; it cannot be deleted and is always listed first.
    static inline const QString generalNotesFolder = QStringLiteral("General Notes");
    QCoro::Task<void> addNoteFolder(QString name);
    QCoro::Task<void> renameNoteFolder(QString currentName, QString newName);
    QCoro::Task<void> deleteNoteFolder(QString name);
    void _saveNoteFolders();
    // The folders to list: "General Notes", the kept folders, then every other folder a node
    // names, each once. (noteFolders() is the kept list as stored.)
    QStringList listedNoteFolders() const;
    QList<Node> allNotes() const;
    int noteCount() const;

    // The title a group card shows: the user's, else the built-in one in the current language.
    Q_INVOKABLE QString getGroupTitle(const QString &groupId) const;
    Q_INVOKABLE void setGroupTitle(const QString &groupId, const QString &title);

    // Workspace lookups for the views.
    QList<Workspace> workspaces();
    std::optional<Workspace> activeWorkspace();
    std::optional<Workspace> getWorkspaceById(const QString &id);
    QColor getWorkspaceColor(const QString &id);
    std::optional<QString> personalWorkspaceId();

    // --- Comments and edges (app_state_comments.cpp). Both lists change at once; the backend
    // is written only with an active workspace and a failure is reported, not rolled back.
    // The node's comments, oldest first by creation.
    QList<NodeComment> getCommentsForNode(const QString &nodeId) const;
    QCoro::Task<void> addNodeComment(QString content, QString nodeId);
    QCoro::Task<void> updateNodeComment(QString id, QString content);
    QCoro::Task<void> deleteNodeComment(QString id);
    // The edges that start or end at the node, in list order.
    QList<Edge> getEdgesForNode(const QString &nodeId) const;
    QCoro::Task<void> addEdge(Edge edge);
    // Removes the edges between the two nodes of that type; links of another type stay.
    QCoro::Task<void> removeEdge(Edge edge);

    // --- Onboarding hints and funnel events (app_state_onboarding.cpp)
    OnboardingController &onboarding();
    // Shows a hint the user has not seen yet, or lets it wait behind the one on screen.
    Q_INVOKABLE void raiseHint(const QString &key);
    Q_INVOKABLE void dismissHint(const QString &key);
    // The key of the hint on screen, or "".
    QString activeHintKey() const;
    void logEvent(const QString &name);
    // Onboarding requests are still unanswered (a closing session may wait for them).
    bool onboardingBusy() const;
    bool hasAnyCalendarConnection() const;
    // The hints and the first-task event of a node just added, and the hints of an edit.
    void _onNodeAdded(const Node &node);
    void _onNodeEdited(const Node &before, const Node &after);

    // --- Undo and redo of board changes (app_state_undo.cpp)
    // Records the node and edge lists before a change; edits less than 600 ms apart form one
    // step unless forced.
    void saveSnapshot(bool force = false);
    bool canUndo() const { return _history.canUndo(); }
    bool canRedo() const { return _history.canRedo(); }
    const BoardHistory &history() const { return _history; }
    // Restores the board at once and completes when the backend has been brought in line.
    QCoro::Task<void> undo();
    QCoro::Task<void> redo();
    Q_INVOKABLE void undoFromView();
    Q_INVOKABLE void redoFromView();

    // Ends every edit still waiting for its write and answers the nodes to send instead; an
    // edit of another user's session is kept in the replay queue for that user.
    QList<Node> _takePendingWrites();
    // Completes once every difference write issued so far has ended.
    QCoro::Task<void> _waitForSnapshotSyncs();

private:
    // Whose board a difference belongs to, taken when the step is made.
    struct SnapshotSyncTarget {
        QString userId;
        std::optional<QString> workspaceId;
        qint64 generation = 0;
    };
    // One step back (undo) or forward (redo).
    QCoro::Task<void> _step(bool back);
    QCoro::Task<void> _applySnapshot(BoardHistory::Step step);
    QCoro::Task<void> _syncSnapshotDiff(SnapshotDiff diff, SnapshotSyncTarget target);
    // Queues the writes of the difference after the first `written` ones for the user.
    void _keepDiffForUser(const SnapshotDiff &diff, qsizetype written, const std::optional<QString> &workspaceId, const QString &userId);

    BoardHistory _history;
    // Difference writes run one after another in the order of the steps.
    qint64 _snapshotSyncsIssued = 0;
    qint64 _snapshotSyncsDone = 0;

    std::unique_ptr<OnboardingController> _makeOnboarding();
    std::unique_ptr<SupabasePlanStore> _planStore;
    std::unique_ptr<OnboardingController> _onboardingValue;

    bool _uploadingFile = false;

    // --- Graph queries, ranking, filters, search, completion and deletion
    // (app_state_graph.cpp, app_state_filters.cpp, app_state_completion.cpp)
    Q_PROPERTY(QString facetFilter READ facetFilter WRITE setFacetFilter NOTIFY changed)
    Q_PROPERTY(QStringList projectFilters READ projectFilterList NOTIFY changed)
    Q_PROPERTY(QStringList tagFilters READ tagFilterList NOTIFY changed)
    Q_PROPERTY(bool inProgressOnly READ inProgressOnly WRITE setInProgressOnly NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool hasBoardFilters READ hasBoardFilters NOTIFY boardFiltersChanged)
    Q_PROPERTY(int inProgressRootCount READ inProgressRootCount NOTIFY changed)
    Q_PROPERTY(QStringList dayPlanProjectFilters READ dayPlanProjectFilterList NOTIFY changed)
    Q_PROPERTY(QStringList dayPlanTagFilters READ dayPlanTagFilterList NOTIFY changed)
    Q_PROPERTY(QString listStatusFilter READ listStatusFilter WRITE setListStatusFilter NOTIFY changed)
    Q_PROPERTY(QString listSort READ listSort WRITE setListSort NOTIFY changed)
    Q_PROPERTY(bool listSortAscending READ listSortAscending WRITE setListSortAscending NOTIFY changed)
    Q_PROPERTY(bool listReviewAging READ listReviewAging WRITE setListReviewAging NOTIFY changed)
public:
    // How long the board search waits for further typing before it applies the text.
    static constexpr std::chrono::milliseconds searchDebounce {150};

    // Queries over the node list. Each index is built on first read and kept until the list is
    // replaced. Node addresses handed out point into the current list and stay valid until the
    // next replacement; lists of nodes are copies.
    const NodeTree &_nodeTree() const;
    // The children of the node in board order; for a goal, the nodes linked to it.
    QList<Node> getChildNodes(const QString &parentId) const;
    // The children in board order, then each child's own descendants in turn.
    QList<Node> getDescendants(const QString &id) const;
    QList<Node> getOpenDescendants(const QString &id) const;
    bool isInProgressInTree(const Node &node) const;
    QSet<QString> tagIdsInTree(const Node &node) const;
    // The container's summary, kept per node id until the node list changes.
    ContainerScoreInfo getContainerScoreInfo(const Node &node) const;
    // The node's estimate plus those of its open task descendants, in minutes.
    qint64 totalEstimateMinutes(const Node &node) const;
    // The goal the node is linked to, or null.
    const Node *linkedGoalOf(const Node &node) const;
    // The nearest ancestor that is linked to a goal, or null.
    const Node *goalLinkedAncestorOf(const Node &node) const;
    // The open goals, in list order.
    QList<Node> openGoals() const;
    QList<Node> getGoalTombstones(const QString &goalId) const;
    // The tasks and goals below a node; for a goal, those linked to it and below them.
    QList<Node> getSubtaskDescendants(const QString &id) const;
    // The subtask descendants of the goal followed by its completion placeholders.
    QList<Node> getCountedSubtasks(const QString &goalId) const;
    // Kept per goal until the nodes change or the local day ends.
    GoalProgress getGoalProgress(const Node &goal) const;
    // Links the task to the goal and unlinks its descendants from that goal.
    void linkTaskToGoal(const Node &task, const Node &goal);
    // The open top-level tasks and goals that pass the board filters, highest score first
    // (critical containers above all others); kept until the nodes or a filter change. The
    // nodes are those of nodes(): the addresses hold until the list changes, and a caller
    // that keeps the ranking across a change keeps their ids.
    const NodeRefs &rankedRootNodes() const;
    // The done nodes, newest completion first; the same list until the nodes change or the
    // local hour turns. Copy it (a cheap shared copy) to keep it.
    const QList<Node> &completedTasks() const;
    // How many nodes completedTasks() holds, counted without copying them: the header shows
    // the count after every edit, the list only while the completed sidebar is open.
    int completedTaskCount() const;
    // Open top-level tasks and goals with work in progress somewhere in their tree.
    int inProgressRootCount() const;
    // Whether a task or goal below the node is not done yet (the node may not be cleared).
    bool completedTaskHoldsOpenWork(const QString &id) const;

    // Project and tag lookups.
    // The first project whose id is the key or whose name is the key ignoring case.
    std::optional<Project> getProjectById(const QString &key) const;
    // The project's colour, or the primary base colour without a readable one.
    QColor getProjectColor(const QString &key) const;
    // The first project id, else project name, of the node or its ancestors (32 nodes at most).
    std::optional<QString> projectKeyOf(const Node &node) const;
    std::optional<Tag> getTagById(const QString &id) const;
    std::optional<Tag> getTagByName(const QString &name) const;
    // The node's tags in the order of the tag list; ids of deleted tags are skipped.
    QList<Tag> tagsOf(const Node &node) const;
    int tagUsageCount(const QString &id) const;
    // The tag of the trimmed name (compared ignoring case), made, kept on the device and
    // upserted when there is none; none for a blank name. A failed upsert is reported and the
    // tag is given all the same.
    QCoro::Task<std::optional<Tag>> createTag(QString name, QString icon = QStringLiteral("hash"));
    // The tags ordered by name compared in lower case.
    static QList<Tag> _sortedTags(QList<Tag> tags);

    // Board filters: each change drops the ranking and notifies.
    const QString &facetFilter() const { return _facetFilter; }
    Q_INVOKABLE void setFacetFilter(const QString &value);
    QSet<QString> projectFilters() const { return _projectFilters; }
    QStringList projectFilterList() const;
    // The only project key when exactly one is filtered.
    std::optional<QString> projectFilter() const;
    Q_INVOKABLE void toggleProjectFilter(const QString &key);
    // Shows all projects again.
    Q_INVOKABLE void setProjectFilter();
    QSet<QString> tagFilters() const { return _tagFilters; }
    QStringList tagFilterList() const;
    Q_INVOKABLE void toggleTagFilter(const QString &id);
    Q_INVOKABLE void clearTagFilter();
    bool inProgressOnly() const { return _inProgressOnly; }
    Q_INVOKABLE void setInProgressOnly(bool on);
    // The applied board search text; views listen to searchQueryChanged.
    const QString &searchQuery() const { return _searchQueryText; }
    // Applies the text 150 ms after the last call; typing back to the applied text cancels.
    Q_INVOKABLE void setSearchQuery(const QString &text);
    void _searchQuery(const QString &text);
    bool hasBoardFilters() const;
    // Empties the board and day-plan filter sets, the in-progress flag and the search text.
    void _resetWorkspaceFilters();
    // The board's filters as the ranking and the task list read them.
    BoardFilters boardFilters() const;

    // The day plan's own filters; they do not touch the ranking.
    QSet<QString> dayPlanProjectFilters() const { return _dayPlanProjectFilters; }
    QSet<QString> dayPlanTagFilters() const { return _dayPlanTagFilters; }
    QStringList dayPlanProjectFilterList() const;
    QStringList dayPlanTagFilterList() const;
    Q_INVOKABLE void toggleDayPlanProjectFilter(const QString &key);
    Q_INVOKABLE void toggleDayPlanTagFilter(const QString &id);
    Q_INVOKABLE void clearDayPlanFilters();

    // The task list's status filter and sort.
    const QString &listStatusFilter() const { return _listStatusFilter; }
    const QString &listSort() const { return _listSort; }
    bool listSortAscending() const { return _listSortAscending; }
    bool listReviewAging() const { return _listReviewAging; }
    Q_INVOKABLE void setListStatusFilter(const QString &status);
    Q_INVOKABLE void setListSort(const QString &key);
    Q_INVOKABLE void setListSortAscending(bool ascending);
    Q_INVOKABLE void setListReviewAging(bool on);

    // Completion, reopening and deletion. Each changes the list at once, notifies, then
    // writes; the views never wait for the backend.
    // Marks the node (and with the cascade its open task descendants) done, calls the backend's
    // completion and reloads the nodes quietly. Answers the backend's reply, or none when the
    // completion failed: then the list is put back as it was.
    QCoro::Task<std::optional<QJsonObject>> completeNode(QString nodeId, bool cascadeChildren = false);
    // Reopens only this node; its descendants keep their status.
    QCoro::Task<void> reopenNode(QString nodeId);
    // Reopens a done node, else completes it without the cascade.
    QCoro::Task<void> toggleDone(QString nodeId);
    // Shows the node (and with the cascade what is below it) done; answers the nodes it changed
    // as they were, with their places in the list.
    QList<std::pair<qsizetype, Node>> _applyLocalDone(const QString &nodeId, bool cascadeChildren, const QDateTime &now);
    static QString _localTimeZone();
    // Puts the nodes back as they were, each where it now stands; a node gone since stays gone.
    void _putNodesBack(const QList<std::pair<qsizetype, Node>> &before);
    // Deletes every done node that holds no open work; the notes below survive as roots.
    QCoro::Task<void> clearAllCompletedTasks();
    // Reopens every done node of any kind.
    QCoro::Task<void> reopenAllCompletedTasks();
    // Deletes the node with its subtree; notes below it, with all that hangs below them,
    // survive as root nodes.
    QCoro::Task<void> deleteNode(QString id);
    QStringList _collectNodeSubtreeIds(const QString &id) const;
    QSet<QString> _collectPreservedNoteIds(const QStringList &subtreeIds, const QString &rootId) const;
    QList<Node> _detachPreservedNotes(const QSet<QString> &survivors);
    static QList<Node> _clearGoalLinksTo(QList<Node> &nodes, const QSet<QString> &removedIds);

signals:
    // The applied board search text changed; `changed` is not sent for it.
    void searchQueryChanged();
    // A board filter or the applied search text changed, at once.
    void boardFiltersChanged();

private:
    // Tells the user when a new top-level node is hidden by the board filters.
    void _noticeIfHiddenByFilter(const Node &node);
    // Drops the indexes over the node list, and only the ranked roots.
    void _dropNodeGraph();
    void _dropRankedRoots();
    // Once the local day has turned, drops what depends on the day (scores, ranking, goal
    // progress) and tells the views.
    void _armMidnightRefresh() const;
    // Ends the node's waiting edit and answers the node to send at once instead, so that an
    // operation that reloads it from the backend cannot lose the edit.
    std::optional<Node> _takePendingWrite(const QString &id);
    // Writes the nodes in one batch; fails when any row was not written.
    QCoro::Task<void> _persistNodesOrThrow(QList<Node> nodes);
    // Mail messages made into removed nodes forget them.
    void _unlinkMessagesFrom(const QSet<QString> &removedIds);
    // The stored files of the nodes, only those under each node's own folder.
    QStringList _ownedStoredFiles(const QList<Node> &removed) const;
    NodeFileService &_fileService();
    // Takes the nodes out of the list with what points at them (goal links, mail links, the
    // selection and the zoom), clearing the aggregates above parentId, and notifies. Answers
    // the nodes whose goal link was cleared, to be written; none without an active workspace,
    // which is then reported.
    std::optional<QList<Node>> _removeNodesLocally(const QSet<QString> &removedIds, const std::optional<QString> &parentId);

    struct NodeGraph;
    // Shared so that the type can stay private to the graph's file.
    mutable std::shared_ptr<NodeGraph> _graph;
    // The summaries of the top-level nodes that a change where the nodes lie left alone, for
    // the ranking after it.
    struct ScoreCarry;
    mutable std::shared_ptr<ScoreCarry> _scoreCarry;
    mutable QPointer<ClockTimer> _midnightTimer;
    std::shared_ptr<NodeFileService> _files;
    QString _facetFilter = QStringLiteral("all");
    QSet<QString> _projectFilters;
    QSet<QString> _tagFilters;
    bool _inProgressOnly = false;
    QString _searchQueryText;
    QPointer<ClockTimer> _searchTimer;
    QSet<QString> _dayPlanProjectFilters;
    QSet<QString> _dayPlanTagFilters;
    QString _listStatusFilter = QStringLiteral("open");
    QString _listSort = QStringLiteral("score");
    bool _listSortAscending = false;
    bool _listReviewAging = false;

    // --- The daily plan, the day review and the time rail's day (app_state_daily_band.cpp)
    Q_PROPERTY(int dailyBandOffset READ dailyBandOffset WRITE setDailyBandOffset NOTIFY changed)
    Q_PROPERTY(QDate dailyBandDay READ dailyBandDay NOTIFY changed)
    Q_PROPERTY(QDateTime railDay READ railDay NOTIFY changed)
    Q_PROPERTY(bool enableDayReview READ enableDayReview WRITE setEnableDayReview NOTIFY changed)
    Q_PROPERTY(int dayReviewMin READ dayReviewMin WRITE setDayReviewMin NOTIFY changed)
public:
    // The day plans in memory; kept for the whole run, whoever signs in.
    DailyBandStore &bandStore() { return _bandStore; }
    DailyBandController &dailyBand() const;

    // Forwarded to the daily plan controller.
    QDate dailyBandDay() const;
    int dailyBandOffset() const;
    QList<DailyBandEntry> dailyBandEntries();
    QList<DailyBandEntry> dailyBandEntriesOf(const QDate &day);
    QSet<QString> dailyBandReleasedKeys();
    QSet<QString> dailyBandCheckedKeys();
    // A task id, or "break:new:" and the break's minutes.
    void planOnDailyBand(const QString &id, std::optional<qint64> atMin = std::nullopt,
        std::optional<QString> beforeId = std::nullopt, qint64 notBeforeMin = 0);
    Q_INVOKABLE void removeFromDailyBand(const QString &id);
    Q_INVOKABLE void setDailyBandBreakPinned(const QString &id, bool pinned, int atMin);
    Q_INVOKABLE void setDailyBandBreakDone(const QString &id, bool done);
    Q_INVOKABLE void setDailyBandReleased(const QStringList &keys, bool add);
    Q_INVOKABLE void setDailyBandChecked(const QStringList &keys, bool add);
    Q_INVOKABLE void setDailyBandOffset(int days);
    QList<DayLogEntry> dayLogOf(const QDate &day);
    std::optional<QString> dayNoteOf(const QDate &day) const;
    QCoro::Task<void> setDayNote(QDate day, QString text);
    std::optional<QDateTime> dayReviewedAt(const QDate &day) const;
    QCoro::Task<void> setDayReviewed(QDate day, bool reviewed);
    void parkFromReview(const QDate &day, const QString &id);
    void carryOverFromReview(const QDate &day, const QString &id);
    QCoro::Task<bool> loadReviewDay(QDate day);

    // The review settings, kept by the settings controller.
    bool enableDayReview() const;
    int dayReviewMin() const;
    void setEnableDayReview(bool on);
    void setDayReviewMin(int minute);

    // What the day brought: done as planned or besides the plan, left open, dropped.
    DayReview dayReviewOf(const QDate &day);
    // 0 when today's review is due, -1 for yesterday's, none when neither is or the review is
    // switched off.
    std::optional<int> dayReviewDue();

    // The day the time rail and today's capacity show, with its time of day.
    const QDateTime &railDay() const { return _railDay; }
    Q_INVOKABLE void nextDay();
    Q_INVOKABLE void prevDay();
    Q_INVOKABLE void resetToToday();

private:
    std::unique_ptr<DailyBandController> _makeBandController() const;
    void _moveRailDay(const QDateTime &day);

    DailyBandStore _bandStore;
    QDateTime _railDay = clockNow();
    // Built on first use; declared after the store it writes, so that it goes first.
    mutable std::unique_ptr<DailyBandController> _bandCtl;

    // --- Today's capacity, busy time, throughput and the outlook (app_state_capacity.cpp).
    // Days are local calendar dates; minutes count from local midnight.
    Q_PROPERTY(bool capacityFeatureEnabled READ capacityFeatureEnabled NOTIFY changed)
    Q_PROPERTY(bool showTodayCapacityOutline READ showTodayCapacityOutline NOTIFY changed)
    Q_PROPERTY(int totalFreeMinutesToday READ totalFreeMinutesTodayInt NOTIFY changed)
    Q_PROPERTY(int todayFittingTasksCount READ todayFittingTasksCount NOTIFY changed)
    Q_PROPERTY(double workPace READ workPace NOTIFY changed)
public:
    // The today-capacity feature is switched on in the settings.
    bool capacityFeatureEnabled() const;
    // The feature is on and the board shows today's outline.
    bool showTodayCapacityOutline() const;
    // The board's toggle; nothing while the feature is off.
    Q_INVOKABLE void toggleTodayCapacityOutline();
    // The setting; turning it off hides the outline at once, and turning it on again does not
    // show it before the board's toggle is used.
    Q_INVOKABLE void setShowTodayCapacityOutline(bool on);

    bool isWorkDay(const QDate &date) const;
    // Busy minutes of the meetings that count as busy time inside [from, to) of the day.
    qint64 busyMinutesOnDay(const QDate &day, qint64 from, qint64 to) const;
    // Free minutes of the day's whole work window; 0 on a day off.
    qint64 freeMinutesOnDay(const QDate &day) const;
    // The free minutes stored for a past day, else those computed now.
    qint64 velocityFreeMinutesOn(const QDate &day) const;
    const QMap<QString, qint64> &velocityFreeMinutes() const { return _velocityFreeMinutes; }
    // The live nodes followed by the placeholders of completed tasks that no longer exist.
    QList<Node> statNodes() const;
    // Kept until the nodes, the work days or the velocity history change, and recomputed when
    // the day, the work hours, the workspace, the tentative switch or the meetings' count do.
    const ThroughputSummary &throughput() const;
    bool throughputEnabled() const;
    // The pace learnt from throughput when it is switched on, else 1.
    double workPace() const;
    // The rail day's rest: from which minute it counts, the meetings in it, what is left free.
    qint64 todayEffectiveStartMinute() const;
    qint64 todayRemainingMeetingsMinutes() const;
    qint64 totalFreeMinutesToday() const;
    int totalFreeMinutesTodayInt() const { return int(totalFreeMinutesToday()); }
    // Busy minutes of the rail day's whole work window.
    qint64 todayMeetingsMinutes() const;
    // The ranked roots that fit the rail day's free minutes; kept while those minutes, the
    // pace and the rail day stay the same.
    const QSet<QString> &todayFittingNodeIds() const;
    int todayFittingTasksCount() const;
    // Both false unless the outline is shown; each is a set lookup once the fitting is known.
    Q_INVOKABLE bool isNodeFittingToday(const QString &id) const;
    Q_INVOKABLE bool isNodeOutsideCapacity(const QString &id) const;
    // The ranked open roots left outside the fitting for want of an effort, as of the last
    // fitting (the board reads both sets once per rebuild).
    const QSet<QString> &todayOutsideCapacityIds() const;
    // The active workspace's meetings as the calendar shows them, and those that count as busy
    // time; composed afresh on every read.
    QList<Meeting> meetings() const;
    QList<Meeting> availabilityMeetings() const;
    // The day's free minutes from now (today) or the work start on, at the throughput's
    // preview pace, whether or not throughput is switched on.
    qint64 doableMinutesOnDay(const QDate &day) const;
    // When the open work will be done, and which deadlines are at risk.
    Outlook outlook() const;
    // Reads the completions and stored free minutes of the last 91 days, then stores the free
    // minutes of past work days not stored yet. Results that arrive after a sign-out or a
    // workspace switch are dropped.
    QCoro::Task<void> _loadVelocityHistory(qint64 generation);
    // Drops the memo of throughput (the fitting follows it through the pace).
    void _invalidateThroughput();
    // Empties the velocity history and the stored free minutes.
    void _clearVelocity();
    void _setCapacityOutlineFlag(bool on) { _capacityOutlineFlag = on; }

private:
    struct CapacityMemo;
    QList<Meeting> _composeMeetings(bool availability) const;
    CapacityMemo &_capacityMemo() const;
    QString _throughputKey() const;

    bool _capacityOutlineFlag = false;
    QMap<QString, qint64> _velocityFreeMinutes;
    // Shared so that the type can stay private to the capacity file.
    mutable std::shared_ptr<CapacityMemo> _capacity;

    // --- Mail and calendar facade (app_state_mail_calendar.cpp): what the screens call; each
    // forwarder passes its arguments on to the controller that owns the action.
public:
    QCoro::Task<void> syncAllEmails(bool silent = false);
    QCoro::Task<EmailAccountSaveResult> syncEmailAccount(EmailAccount account);
    QCoro::Task<void> syncM365Mail();
    QCoro::Task<EmailAccountSaveResult> addEmailAccount(QString accountType, QString color, QString emailAddress,
        QString name, std::function<void()> onSyncStart, QString password, QString serverHost, qint64 serverPort,
        bool useSsl, QString username);
    QCoro::Task<EmailAccountSaveResult> updateEmailAccount(QString accountType, QString color, QString emailAddress,
        QString accountId, bool isActive, QString name, std::optional<QString> newPassword,
        std::function<void()> onSyncStart, QString serverHost, qint64 serverPort, bool useSsl, QString username);
    QCoro::Task<void> deleteEmailAccount(QString accountId);
    QCoro::Task<void> ensureMailExtras(QString messageId);
    bool isLoadingMailExtras(const QString &messageId);
    QCoro::Task<void> toggleEmailStarred(QString messageId);

    QCoro::Task<void> addCalendarAccount(QString accountType, QString color, QString name, QString password,
        QString serverUrl, QString username);
    QCoro::Task<void> updateCalendarAccount(QString accountType, QString color, QString accountId, bool isActive,
        QString name, std::optional<QString> password, QString serverUrl, QString username);
    QCoro::Task<void> deleteCalendarAccount(QString accountId);
    QCoro::Task<void> syncCalendarAccount(CalendarAccount account);
    QCoro::Task<void> setCalendarAvailability(QString accountId, bool useForAvailability);
    QCoro::Task<void> setAccountShown(
        QString kind, QString accountId, QString workspaceId, bool show, std::optional<bool> calendar = std::nullopt);

    QCoro::Task<void> syncAllCalendars(bool silent = false);
    QCoro::Task<void> requestGoogleSync(QString connectionId);
    QCoro::Task<std::optional<QList<GoogleCalendarInfo>>> listGoogleCalendars(QString connectionId);
    QCoro::Task<void> setGoogleCalendars(QString connectionId, QStringList calendarIds);
    bool isGoogleSyncing(const QString &connectionId) const;
    QCoro::Task<void> disconnectGoogle(QString connectionId);
    QCoro::Task<void> setGoogleDetails(QString connectionId, QString name, QString color);
    QCoro::Task<void> setGoogleAvailability(QString connectionId, bool useForAvailability);
    QCoro::Task<void> startGoogleAuth();
    QCoro::Task<void> startM365Auth();
    QCoro::Task<void> disconnectM365();
    QCoro::Task<void> setM365Details(QString name, QString color);
    QCoro::Task<void> setM365Availability(bool useForAvailability);
    QCoro::Task<void> requestM365SyncManual();
    QCoro::Task<bool> saveSeriesRule(CalendarSeriesRule rule);
    QCoro::Task<void> deleteSeriesRule(QString ruleId);
    QCoro::Task<std::optional<QString>> createTaskFromM365Event(QString eventId);

    QList<GoogleConnection> googleConnections() const;
    std::optional<GoogleConnection> googleConnectionById(const QString &id) const;
    QList<CalendarEventItem> googleCalendarEvents() const;
    bool isAnyGoogleSyncing() const;
    std::optional<CalendarSeriesRule> seriesRuleFor(const CalendarEventItem &event) const;
    QStringList workspaceIdsShowingAccount(
        const QString &kind, const QString &accountId, std::optional<bool> calendar = std::nullopt) const;
    bool canHideAccountIn(const QString &kind, const QString &accountId, const QString &workspaceId,
        std::optional<bool> calendar = std::nullopt) const;
    // In the given workspace, else the active one; false with neither.
    bool isAccountShown(const QString &kind, const QString &accountId, bool calendar = false,
        const std::optional<QString> &workspaceId = std::nullopt) const;
    // The CalDAV accounts shown in the active workspace's calendar.
    QList<CalendarAccount> calendarAccounts() const;
    bool isM365ShownInInbox() const;
    bool isM365ShownInCalendar() const;
    bool isGoogleShownInCalendar(const QString &connectionId) const;
    // The shown IMAP accounts, and the Microsoft 365 mailbox when it grants mail reading and
    // shows in this inbox.
    QList<EmailAccount> mailboxAccounts() const;
    // The messages of those mailboxes only, newest first.
    QList<EmailMessage> emailMessages() const;
    // Every connected calendar, shown in this workspace or not.
    int connectedCalendarCount() const;
    // The series rule that made the task from a synced meeting, if any.
    std::optional<CalendarSeriesRule> seriesRuleForTask(const QString &taskId) const;

    // --- Account, workspace, capture, consent and onboarding facade (app_state_facade.cpp):
    // what the sign-in, first-run, home and settings screens call. Each forwarder answers what
    // the controller answers and lets its failures through.
public:
    QCoro::Task<void> linkGuestEmail(QString email);
    QCoro::Task<void> setPasswordAfterGuestLink(QString password);
    QCoro::Task<void> updateProfile(QString displayName, std::optional<QString> email = std::nullopt);
    QCoro::Task<void> uploadAvatarImage(QByteArray bytes, QString fileName, QString contentType = {});
    QCoro::Task<void> removeAvatarImage();
    QCoro::Task<void> deleteAccount();
    QCoro::Task<void> refreshAdminStatus();
    QCoro::Task<QString> completeGoogleSignIn(QString code, QString state);
    QCoro::Task<QString> completeOAuthConnect(QString functionName, QString code, QString state);
    bool isAdmin();
    QString userName();
    std::optional<QString> avatarSignedUrl();
    // The account's address: the profile's, else the session's, else "".
    QString userEmail();
    // True without a session user; else whether the user metadata holds a display name.
    bool hasOwnDisplayName() const;
    // A linked guest (not anonymous any more) who still has to choose a password.
    bool needsPasswordAfterGuestLink() const;

    QCoro::Task<std::optional<Workspace>> createWorkspace(QString name, QString color);
    QCoro::Task<void> updateWorkspace(Workspace workspace);
    QCoro::Task<void> deleteWorkspace(QString id);
    void toggleWorkDay(int weekday);
    void setWorkHours(int startHour, int endHour);
    void setWorkStartHour(int startHour);
    void setWorkEndHour(int endHour);
    void setWorkspaceRailRange(int startHour, int endHour);
    // The active workspace's hours and days; without one the preferred work hours, all seven
    // days and a rail of 0 to 24.
    int workStartHour();
    int workEndHour();
    QList<int> workDays();
    int railStartHour();
    int railEndHour();

    InboundController &inbound();
    QCoro::Task<void> loadInboundChannels();
    QCoro::Task<std::optional<QString>> createInboundToken(QString label);
    QCoro::Task<void> deleteInboundToken(QString id);
    QCoro::Task<void> setInboundTokensWorkspace(std::optional<QString> id);
    QCoro::Task<QString> startInboundPhoneLink(QString phone);
    QCoro::Task<QString> verifyInboundPhoneLink(QString code);
    QCoro::Task<void> setInboundPhoneWorkspace(std::optional<QString> id);
    QCoro::Task<bool> unlinkInboundPhone();
    QList<InboundToken> inboundTokens();
    std::optional<InboundPhoneLink> inboundPhoneLink();
    bool inboundLoaded();
    bool inboundBusy();
    std::optional<QString> inboundTokensWorkspaceId();
    std::optional<QString> inboundSmsWorkspaceId();

    OAuthConsentController &oauthConsent();
    QCoro::Task<void> loadOAuthConsent(QString authorizationId);
    QCoro::Task<QString> approveOAuthConsent(bool canWrite);
    QCoro::Task<QString> denyOAuthConsent();
    QCoro::Task<void> loadOAuthConnections();
    QCoro::Task<bool> disconnectOAuthConnection(QString clientId);
    QCoro::Task<bool> setOAuthConnectionCanWrite(QString clientId, bool canWrite);
    std::optional<OAuthConsentRequest> oauthConsentRequest();
    bool oauthConsentLoading();
    bool oauthConsentBusy();
    QString oauthConsentErrorKey();
    QList<OAuthConnection> oauthConnections();
    bool oauthConnectionsLoaded();
    bool oauthConnectionsBusy();

    QCoro::Task<void> maybeSeedDemoBoard();
    QCoro::Task<void> completeOnboarding(QString choice);
    QCoro::Task<void> clearDemoBoard();
    QCoro::Task<void> keepDemoBoard();
    bool isOnboardingPending() const;
    // Demo tasks are listed and at least one of them is still on the board.
    bool demoBoardActive() const;

    // Forgets the capture channels and the consent request of the signed-out user.
    void _clearCaptureAndConsent();

private:
    std::unique_ptr<SupabaseInboundStore> _inboundStore;
    std::unique_ptr<InboundController> _inboundCtl;
    std::unique_ptr<SupabaseOAuthConsentStore> _consentStore;
    std::unique_ptr<OAuthConsentController> _consentCtl;

    // --- Import and export (app_state_import_export.cpp). Files are read, parsed and built on
    // a worker thread; the writes run in batches, each a turn of the event loop, so the window
    // keeps drawing. A running import reports how far it is and can be cancelled between batches.
    Q_PROPERTY(bool importRunning READ importRunning NOTIFY changed)
    Q_PROPERTY(double importProgress READ importProgress NOTIFY changed)
    Q_PROPERTY(bool exportRunning READ exportRunning NOTIFY changed)
public:
    // The most bytes an import file may have.
    static constexpr qint64 importFileLimit = 10485760;
    // Items written to the backend in one request of an import.
    static constexpr qsizetype importBatchSize = 500;

    QCoro::Task<ImportOutcome> pickAndImportFile();
    // Reads the file's bytes as an import (the part of pickAndImportFile after the dialog).
    QCoro::Task<ImportOutcome> importFileBytes(QByteArray bytes, QString fileName);
    // Writes the bundle into the active workspace as one undo step; answers the number of items
    // written. A cancelled import keeps what was written (listed in the outcome, removed by one
    // undo) and drops the rest.
    QCoro::Task<qint64> importBundle(ImportBundle bundle);
    bool importRunning() const { return _importRunning; }
    // 0 to 1 while items are written.
    double importProgress() const;
    qint64 importWrittenCount() const { return _importWritten; }
    qint64 importTotalCount() const { return _importTotal; }
    bool importCancelled() const { return _importCancelRequested; }
    Q_INVOKABLE void cancelImport();
    void _endImport();

    // The active workspace from memory (unsent edits included), or with all set every loaded
    // workspace, the others read from the backend one after the other. A failing read fails.
    QCoro::Task<QList<ExportWorkspace>> collectExportWorkspaces(bool all);
    // The file text of a format ("json", "csv" or "md"), built on a worker thread.
    QCoro::Task<QString> buildExportText(QString format, bool all);
    // Collects, builds and lets the user save the file; answers the saved path, "" when the
    // dialog or the export was cancelled. Failures reach the caller.
    QCoro::Task<QString> exportToFile(QString format, bool all);
    bool exportRunning() const { return _exportRunning; }
    Q_INVOKABLE void cancelExport();

private:
    bool _importRunning = false;
    bool _importCancelRequested = false;
    qint64 _importWritten = 0;
    qint64 _importTotal = 0;
    bool _exportRunning = false;
    bool _exportCancelRequested = false;
};

} // namespace kirt
