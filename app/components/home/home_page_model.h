#pragma once

#include "components/home/home_sections.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace kirt {

class AppInfoService;
class AppState;
class HomeStartupChecks;
class WindowFileDropPlugin;
struct Node;

// The home page's view state and rules: which section shows, how the board shows, the layout
// by width, the glow behind the page, the keyboard shortcuts, the start-up checks and the
// openers of the windows that float over the page. Nothing here is stored: every run starts at
// the start section, the board as a grid, the settings at "general" and the completed panel
// closed. Windows whose views do not exist yet are asked for with a signal each.
class HomePageModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE(<QQuickItem>)
    QML_ELEMENT
    Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(QString sectionMode READ sectionMode NOTIFY changed)
    Q_PROPERTY(QString section READ section NOTIFY changed)
    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY changed)
    Q_PROPERTY(QString boardMode READ boardMode NOTIFY changed)
    Q_PROPERTY(QString loadFailureKey READ loadFailureKey NOTIFY changed)
    Q_PROPERTY(QString settingsSection READ settingsSection NOTIFY changed)
    Q_PROPERTY(QString notesQuery READ notesQuery NOTIFY changed)
    Q_PROPERTY(int noteCreateRequest READ noteCreateRequest NOTIFY changed)
    Q_PROPERTY(bool showCompletedPanel READ showCompletedPanel NOTIFY changed)
    Q_PROPERTY(int quickCaptureButtonOpens READ quickCaptureButtonOpens NOTIFY changed)
    Q_PROPERTY(bool showRail READ showRail NOTIFY changed)
    Q_PROPERTY(bool showBottomNav READ compact NOTIFY changed)
    Q_PROPERTY(bool showTopBar READ showTopBar NOTIFY changed)
    Q_PROPERTY(bool showSectionHeader READ showSectionHeader NOTIFY changed)
    Q_PROPERTY(bool showChatBubble READ showChatBubble NOTIFY changed)
    Q_PROPERTY(bool chromeHidesForSelection READ chromeHidesForSelection NOTIFY changed)
    Q_PROPERTY(bool bubbleHidesForSelection READ bubbleHidesForSelection NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(bool hasGlow READ hasGlow NOTIFY changed)
    Q_PROPERTY(QVariantList glowColors READ glowColors NOTIFY changed)
    Q_PROPERTY(QVariantList glowPositions READ glowPositions NOTIFY changed)
    Q_PROPERTY(QColor glowWashColor READ glowWashColor NOTIFY changed)
    Q_PROPERTY(double glowCenterX MEMBER glowCenterX CONSTANT)
    Q_PROPERTY(double glowCenterY MEMBER glowCenterY CONSTANT)
    Q_PROPERTY(double glowRadius MEMBER glowRadius CONSTANT)
    Q_PROPERTY(double glowWashEnd MEMBER glowWashEnd CONSTANT)
public:
    static constexpr double glowCenterX = homeGlowCenterX;
    static constexpr double glowCenterY = homeGlowCenterY;
    static constexpr double glowRadius = homeGlowRadius;
    static constexpr double glowWashEnd = homeGlowWashEnd;
    // The glow gradient always has this many stops for the view; unused ones repeat the last.
    static constexpr int glowStopSlots = 4;

    // On the process's state and release service.
    explicit HomePageModel(QObject *parent = nullptr);
    HomePageModel(AppState *state, AppInfoService *info, QObject *parent = nullptr);
    ~HomePageModel() override;

    double pageWidth() const { return _pageWidth; }
    void setPageWidth(double width);
    bool compact() const;
    // The picked section, else the start section's ("canvas", "band", "notes", "velocity", ...).
    QString sectionMode() const;
    // The section that shows.
    QString section() const;
    int sectionIndex() const { return int(homeSectionIds().indexOf(section())); }
    QString boardMode() const;
    // The section's load failure while nothing of this run could be loaded; empty otherwise.
    QString loadFailureKey() const;
    const std::optional<QString> &mainSection() const { return _mainSection; }
    QString settingsSection() const { return _settingsSection; }
    QString notesQuery() const { return _notesQuery; }
    int noteCreateRequest() const { return _noteCreateRequest; }
    bool showCompletedPanel() const { return _showCompletedPanel; }
    int quickCaptureButtonOpens() const { return _quickCaptureButtonOpens; }
    bool showRail() const { return !compact(); }
    bool showTopBar() const { return section() != QStringLiteral("admin"); }
    bool showSectionHeader() const { return section() == QStringLiteral("canvas"); }
    bool showChatBubble() const;
    bool chromeHidesForSelection() const;
    bool bubbleHidesForSelection() const { return homeSectionGivesWayToSelection(section()); }
    bool isDark() const;
    bool hasGlow() const { return !glowStops().isEmpty(); }
    QList<GlowStop> glowStops() const;
    QVariantList glowColors() const;
    QVariantList glowPositions() const;
    QColor glowWashColor() const;

    HomeStartupChecks &startupChecks() { return *_checks; }

    // Undo and redo of the board: the state's history unless a test puts others in.
    std::function<bool()> canUndo;
    std::function<bool()> canRedo;
    std::function<void()> undo;
    std::function<void()> redo;

    // --- Section switches
    Q_INVOKABLE void showBoard();
    Q_INVOKABLE void showList();
    Q_INVOKABLE void showNotes();
    Q_INVOKABLE void showInsights();
    Q_INVOKABLE void showDayPlan();
    Q_INVOKABLE void openSettings(const QString &key);
    Q_INVOKABLE void showHelp();
    Q_INVOKABLE void showAdmin();
    // A node opened from notes or insights shows on the board, selected.
    Q_INVOKABLE void openNodeOnBoard(const QString &nodeId);
    // The settings section moved to another page.
    Q_INVOKABLE void settingsPageChanged(const QString &key);
    Q_INVOKABLE void setNotesQuery(const QString &text);
    // Opening the completed panel closes the selected node's detail panel.
    Q_INVOKABLE void toggleCompletedPanel();
    Q_INVOKABLE void closeCompletedPanel();

    // --- Openers
    Q_INVOKABLE void openQuickCapture(bool fromButton = false);
    // The quick-capture window closed; from the second opening by the button on, the hint
    // about its key is raised again at every close.
    Q_INVOKABLE void quickCaptureClosed();
    Q_INVOKABLE void openCreateForm();
    // The create windows hand over to each other and remember which one the user used last.
    Q_INVOKABLE void switchQuickCaptureToForm();
    Q_INVOKABLE void switchFormToQuickCapture();
    // In the compact layout the node only gets selected; its detail panel shows it.
    Q_INVOKABLE void openZoom(const QString &nodeId);
    Q_INVOKABLE void zoomClosed();
    Q_INVOKABLE void openInbox();
    Q_INVOKABLE void inboxOpenSettings();
    // In the notes section the section makes the note itself; anywhere else a new note is added
    // to the board, selected, and its editor opens.
    Q_INVOKABLE void newNote();
    // A node made in the create window: added without selecting it, spotlighted on the board.
    Q_INVOKABLE void addCreatedNode(const QJsonObject &row);
    // The create form hands its draft (a "nodes" row) to quick capture; the draft waits here
    // until the window that takes it over asks for it.
    Q_INVOKABLE void handFormDraftToQuickCapture(const QJsonObject &draft);
    // Quick capture hands its draft (a "nodes" row) to the create form the same way.
    Q_INVOKABLE void handQuickCaptureDraftToForm(const QJsonObject &draft);
    // The draft handed over between the create windows, once; empty when there is none.
    Q_INVOKABLE QJsonObject takeHandedDraft();

    // --- The page's life
    // The page is shown: it takes the keyboard shortcuts of its window, runs the start-up
    // checks of its first build and schedules the update check. Without an item only the
    // checks run (the rules' tests).
    Q_INVOKABLE void pageShown(QQuickItem *page);
    // The onboarding dialog closed: a later build may show it again while it is pending.
    Q_INVOKABLE void onboardingClosed();
    // The desktop update notice closed: a required one is asked for again.
    Q_INVOKABLE void desktopUpdateClosed();
    // The announcement the start-up checks asked to show, as its row; empty before one.
    Q_INVOKABLE QJsonObject announcementRow() const;
    // Runs one key press through the page's shortcuts; true when it ran a command.
    bool handleKey(QKeyCombination press, bool typing, bool editorOwnsFormatKeys = false);

    // The note a new note outside the notes section starts as.
    static Node newNoteNode(const QDateTime &now, const QString &title);

    // The hint raised after a button-opened quick capture closes.
    static constexpr const char *quickCaptureHintKey = "hint_quick_capture_key";

signals:
    void changed();
    void quickCaptureRequested(bool fromButton);
    void createFormRequested();
    void zoomViewRequested(const QString &nodeId);
    void inboxRequested();
    void noteEditorRequested(const QString &nodeId);
    // An onboarding hint to raise, by its text key; the state raises it too.
    void hintRequested(const QString &key);
    // The windows of the start-up checks.
    void desktopUpdateRequested(bool required, const QString &current, const QString &latest, const QString &minimum,
        const QString &downloadUrl);
    void seedDemoBoardRequested();
    void onboardingRequested();
    void guestPasswordRequested();
    void announcementRequested(const QString &announcementId);
    // Once, when the first frame of the page's window since the page was shown is on screen.
    void firstFrameShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void runStartupChecks();
    void pick(const QString &section, const std::optional<QString> &boardMode = std::nullopt);
    HomeSectionSwitches switches() const;
    void watchWindow(QQuickWindow *window);

    QPointer<AppState> _state;
    HomeStartupChecks *_checks = nullptr;
    QPointer<QQuickItem> _page;
    QPointer<QQuickWindow> _window;
    // Files dragged from the desktop over the page's window reach the drop hub through it.
    std::unique_ptr<WindowFileDropPlugin> _dropPlugin;
    double _pageWidth = 0;
    std::optional<QString> _mainSection;
    QString _settingsSection = QStringLiteral("general");
    QString _boardMode = QStringLiteral("canvas");
    QString _notesQuery;
    int _noteCreateRequest = 0;
    bool _showCompletedPanel = false;
    int _quickCaptureButtonOpens = 0;
    bool _quickCaptureFromButton = false;
    bool _shown = false;
    QMetaObject::Connection _firstFrame;
    bool _firstFrameDone = false;
    QJsonObject _handedDraft;
};

} // namespace kirt
