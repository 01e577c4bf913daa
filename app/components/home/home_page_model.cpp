/*
 * Keeps the home page's view state and combines it with the application state's settings into what
 * the page shows. The getters work out their answers at each read from the picked section, the
 * width and the state, so a setter stores its value and emits changed() to make the view read
 * again. Changes of the state arrive in rebuild(), which also runs the start-up checks once
 * pageShown() has been called; what the checks ask for leaves as signals. pageShown() also ties
 * the model to the page's window, through which key presses reach handleKey() and dragged files
 * reach the drop hub.
 */
#include "components/home/home_page_model.h"

#include "components/home/home_shortcuts.h"
#include "components/home/home_startup_checks.h"
#include "components/notices/announcement_dialog_model.h"
#include "globals/account_controller.h"
#include "globals/app_state.h"
#include "globals/dialog_layout.h"
#include "globals/modal_focus.h"
#include "integrations/backend_client.h"
#include "integrations/file_drop.h"
#include "integrations/window_file_drops.h"
#include "models/node.h"
#include "models/row_codec.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QDebug>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The folder a note made outside the notes section lands in.
const QString generalNotesFolder = u"General Notes"_s;

// A guest who turned the guest account into a real one has yet to choose a password.
bool needsPasswordAfterGuestLink(const BackendClient *client)
{
    // An anonymous session is still a guest, so the metadata is not looked at.
    if (!client || !client->session() || client->isAnonymousSession())
        return false;
    // Missing metadata becomes an empty object, and a missing flag then reads as false.
    const QJsonObject metadata = client->session()->user.value(u"user_metadata"_s).toObject();
    return metadata.value(u"needs_password"_s).toBool();
}

} // namespace

// A null state becomes AppState::of() in the constructor below, while the null info service goes
// on to the checks as it is.
HomePageModel::HomePageModel(QObject *parent) : HomePageModel(nullptr, nullptr, parent) {}

// The state is held through a guarded pointer and not owned. The checks are a child of the model,
// so they outlive the destructor's body and can still be unmounted there.
HomePageModel::HomePageModel(AppState *state, AppInfoService *info, QObject *parent)
    : QObject(parent)
    , _state(state ? state : AppState::of())
    , _checks(new HomeStartupChecks(info, this))
{
    connect(_state, &AppState::changed, this, &HomePageModel::rebuild);
    // The four callbacks are public and can be copied out, so they hold a guarded pointer of their
    // own: once the state is gone the questions answer false and the actions do nothing.
    const QPointer<AppState> owner(_state);
    canUndo = [owner] { return owner && owner->canUndo(); };
    canRedo = [owner] { return owner && owner->canRedo(); };
    undo = [owner] {
        if (owner)
            owner->undoFromView();
    };
    redo = [owner] {
        if (owner)
            owner->redoFromView();
    };
    connect(this, &HomePageModel::hintRequested, _state, &AppState::raiseHint);
    connect(_checks, &HomeStartupChecks::desktopUpdateRequested, this, &HomePageModel::desktopUpdateRequested);
    connect(_checks, &HomeStartupChecks::seedDemoBoardRequested, this, &HomePageModel::seedDemoBoardRequested);
    // The state decides the account's start board once per run; later asks change nothing.
    connect(_checks, &HomeStartupChecks::seedDemoBoardRequested, _state, [owner] {
        if (owner)
            QCoro::connect(owner->maybeSeedDemoBoard(), owner.data(), [] {});
    });
    connect(_checks, &HomeStartupChecks::onboardingRequested, this, &HomePageModel::onboardingRequested);
    connect(_checks, &HomeStartupChecks::guestPasswordRequested, this, &HomePageModel::guestPasswordRequested);
    connect(_checks, &HomeStartupChecks::announcementRequested, this, &HomePageModel::announcementRequested);
    connect(_checks, &HomeStartupChecks::settingsRequested, this, &HomePageModel::openSettings);
}

// Takes back what pageShown() and watchWindow() set up outside the model.
HomePageModel::~HomePageModel()
{
    // Comes first, so that work the checks have scheduled but not yet done finds the page gone.
    _checks->unmount();
    if (_window)
        _window->removeEventFilter(this);
    if (_shown)
        FileDropHub::instance().stop();
    // The hub holds a plain pointer to the plugin, so it must let go before the member is
    // destroyed after this body.
    if (_dropPlugin) {
        FileDropHub::instance().setPlugin(nullptr);
        FileDropHub::instance().setHitTest({});
    }
}

void HomePageModel::setPageWidth(double width)
{
    // The comparison is relative, and against the initial 0 it matches nothing but 0, so the first
    // real width gets through.
    if (qFuzzyCompare(width, _pageWidth))
        return;
    _pageWidth = width;
    emit changed();
}

bool HomePageModel::compact() const
{
    return isCompactLayout(_pageWidth);
}

// Read from the state at each call, so a section switched off disappears from section() with the
// state's next change, without a new pick.
HomeSectionSwitches HomePageModel::switches() const
{
    return {.isAdmin = _state->accountController().isAdmin(),
        .enableInsights = _state->enableInsights(),
        .enableNotesStudio = _state->enableNotesStudio(),
        .enableDailyBand = _state->enableDailyBand()};
}

QString HomePageModel::sectionMode() const
{
    return homeSectionModeOf(_mainSection, _state->effectiveStartSection());
}

// Differs from sectionMode() when the wanted section may not show: with "band" picked and the
// daily band off, the mode stays "band" and this gives "canvas".
QString HomePageModel::section() const
{
    return effectiveHomeSection(sectionMode(), switches());
}

// Whether a section was picked is passed on because the start section "list" counts just until the
// first pick; after that _boardMode decides, as far as the width and the list view setting allow.
QString HomePageModel::boardMode() const
{
    return homeBoardMode(compact(), _state->enableListView(), _mainSection.has_value(), _state->effectiveStartSection(),
        _boardMode);
}

QString HomePageModel::loadFailureKey() const
{
    return homeLoadFailureKey(_state->loadFailedWithNothingShown(), section(), boardMode());
}

// pick() leaves the completed panel's flag alone, so it can be set while another section shows. It
// then hides the bubble over "canvas" but not over "band".
bool HomePageModel::showChatBubble() const
{
    return homeChatBubbleShows(compact(), _state->showChatBubble(), section(), _showCompletedPanel);
}

bool HomePageModel::chromeHidesForSelection() const
{
    return homeChromeHidesForSelection(compact(), section());
}

bool HomePageModel::isDark() const
{
    return _state->isDarkMode();
}

QList<GlowStop> HomePageModel::glowStops() const
{
    return homeGlowStops(_state->appearance().glowStopsCount, isDark(), _state->effectiveGlowColor1(),
        _state->effectiveGlowColor2(), _state->effectiveGlowColor3());
}

// Pads to the fixed number of slots: three stops give the colours 0, 1, 2, 2. The empty case is
// tested first because last() needs an element.
QVariantList HomePageModel::glowColors() const
{
    QVariantList colors;
    const QList<GlowStop> stops = glowStops();
    for (int i = 0; i < glowStopSlots; ++i)
        colors.append(stops.isEmpty() ? QColor(Qt::transparent) : stops.value(i, stops.last()).color);
    return colors;
}

// Padded by the same rule as glowColors(), so index i means the same stop in both lists: positions
// 0, 0.45, 1 become 0, 0.45, 1, 1.
QVariantList HomePageModel::glowPositions() const
{
    QVariantList positions;
    const QList<GlowStop> stops = glowStops();
    for (int i = 0; i < glowStopSlots; ++i)
        positions.append(stops.isEmpty() ? 1.0 : stops.value(i, stops.last()).position);
    return positions;
}

QColor HomePageModel::glowWashColor() const
{
    return hasGlow() ? homeGlowWashColor(isDark(), _state->effectiveGlowColor1()) : QColor(Qt::transparent);
}

// --- Section switches

void HomePageModel::pick(const QString &section, const std::optional<QString> &boardMode)
{
    // Nothing resets this to empty, so the first pick ends the start section's influence for the
    // rest of the run.
    _mainSection = section;
    // Sections other than the board leave the mode alone. If such a section turns out to be
    // switched off, the board that shows instead keeps the mode picked last.
    if (boardMode)
        _boardMode = *boardMode;
    emit changed();
}

// Board and list are one section, "canvas", and differ just in the board mode.
void HomePageModel::showBoard() { pick(u"canvas"_s, u"canvas"_s); }
void HomePageModel::showList() { pick(u"canvas"_s, u"list"_s); }
void HomePageModel::showNotes() { pick(u"notes"_s); }
void HomePageModel::showInsights() { pick(u"velocity"_s); }
void HomePageModel::showDayPlan() { pick(u"band"_s); }
void HomePageModel::showHelp() { pick(u"help"_s); }
void HomePageModel::showAdmin() { pick(u"admin"_s); }

void HomePageModel::openSettings(const QString &key)
{
    // Set before pick(), whose changed() makes the view read the key.
    _settingsSection = key;
    pick(u"settings"_s);
}

void HomePageModel::settingsPageChanged(const QString &key)
{
    // Does not pick, so a page change inside the settings leaves the main section as it is.
    _settingsSection = key;
    emit changed();
}

void HomePageModel::openNodeOnBoard(const QString &nodeId)
{
    // Cleared before pick(), so one changed() covers both. An unknown id still leads to the board,
    // with the selection left as it was.
    _showCompletedPanel = false;
    pick(u"canvas"_s, u"canvas"_s);
    if (const Node *node = _state->findNodeById(nodeId))
        _state->selectNode(*node);
}

void HomePageModel::setNotesQuery(const QString &text)
{
    // A text field that writes its own value back ends here instead of causing another changed().
    if (text == _notesQuery)
        return;
    _notesQuery = text;
    emit changed();
}

void HomePageModel::toggleCompletedPanel()
{
    _showCompletedPanel = !_showCompletedPanel;
    if (_showCompletedPanel && _state->_selectedNode())
        _state->selectNode(std::nullopt);
    emit changed();
}

void HomePageModel::closeCompletedPanel()
{
    _showCompletedPanel = false;
    emit changed();
}

// --- Openers

void HomePageModel::openQuickCapture(bool fromButton)
{
    if (fromButton) {
        // Openings by key or by hand-over are not counted, so they do not bring the hint nearer.
        ++_quickCaptureButtonOpens;
        emit changed();
    }
    // Set before the signal, so a slot that closes the window at once already finds the right
    // origin.
    _quickCaptureFromButton = fromButton;
    emit quickCaptureRequested(fromButton);
}

void HomePageModel::quickCaptureClosed()
{
    // The exchange comes first and so clears the flag even when the count is too low. One opening
    // raises at most one hint, however often its close is reported: the first by button gives
    // none, the second gives one.
    if (std::exchange(_quickCaptureFromButton, false) && _quickCaptureButtonOpens >= 2)
        emit hintRequested(QString::fromLatin1(quickCaptureHintKey));
}

void HomePageModel::openCreateForm()
{
    emit createFormRequested();
}

void HomePageModel::switchQuickCaptureToForm()
{
    // The hand-over counts as a close and may raise the hint; a further close reported by the
    // window itself then finds the flag cleared.
    quickCaptureClosed();
    // Not awaited: the form opens while the mode may still be on its way to storage.
    QCoro::connect(_state->setLastCreateMode(u"form"_s), this, [] {});
    openCreateForm();
}

void HomePageModel::switchFormToQuickCapture()
{
    QCoro::connect(_state->setLastCreateMode(u"quick"_s), this, [] {});
    // False, because a hand-over is not an opening by the button.
    openQuickCapture(false);
}

void HomePageModel::addCreatedNode(const QJsonObject &row)
{
    Node node;
    try {
        node = Node::fromJson(row);
    } catch (const RowTypeError &error) {
        // A row with a wrongly typed value is logged and dropped; nothing is added to the board.
        qWarning().noquote() << "The created node could not be read:" << error.what();
        return;
    }
    QCoro::connect(_state->addNode(node, {.selectAfterAdd = false, .spotlight = true}), this, [] {});
}

void HomePageModel::handFormDraftToQuickCapture(const QJsonObject &draft)
{
    // Stored before the switch, because the signal sent there may make the window call
    // takeHandedDraft() straight away. A draft nobody took is replaced.
    _handedDraft = draft;
    switchFormToQuickCapture();
}

void HomePageModel::handQuickCaptureDraftToForm(const QJsonObject &draft)
{
    _handedDraft = draft;
    switchQuickCaptureToForm();
}

QJsonObject HomePageModel::takeHandedDraft()
{
    // Leaves an empty object behind, so a window opened later does not get an old draft.
    return std::exchange(_handedDraft, {});
}

void HomePageModel::openZoom(const QString &nodeId)
{
    const Node *node = _state->findNodeById(nodeId);
    if (!node)
        return;
    if (compact()) {
        _state->selectNode(*node);
        return;
    }
    // The state learns of the zoomed node and tells its listeners before the view is asked for, so
    // the view finds it when it opens.
    _state->_setZoomedNode(*node);
    _state->_notify();
    emit zoomViewRequested(nodeId);
}

void HomePageModel::zoomClosed()
{
    _state->_setZoomedNode(std::nullopt);
    _state->_notify();
}

void HomePageModel::openInbox()
{
    emit inboxRequested();
}

void HomePageModel::inboxOpenSettings()
{
    openSettings(u"email"_s);
}

Node HomePageModel::newNoteNode(const QDateTime &now, const QString &title)
{
    Node note;
    // The id comes from the creation time in milliseconds, so whoever knows the time can name the
    // note.
    note.id = u"note-"_s + QString::number(now.toMSecsSinceEpoch());
    note.title = title;
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    note.status = u"open"_s;
    note.area = generalNotesFolder;
    note.recurrenceInterval = 1;
    note.recurrenceAnchor = u"due_date"_s;
    note.createdAt = now;
    note.updatedAt = now;
    note.touchedAt = now;
    return note;
}

void HomePageModel::newNote()
{
    // Only a notes section that shows can make the note; one that is switched off leaves the
    // board showing, which takes the note as anywhere else.
    if (section() == u"notes"_s) {
        // A count and not a flag, so two requests in a row are two different values for the view.
        ++_noteCreateRequest;
        emit changed();
        return;
    }
    const Node note = newNoteNode(clockNow(), _state->tr(u"notes_studio_new_note"_s));
    // Not awaited, yet the note is in the state when this returns, so the editor asked for next
    // can find it by id while the write goes on.
    QCoro::connect(_state->addNode(note), this, [] {});
    emit noteEditorRequested(note.id);
}

// --- The page's life

void HomePageModel::rebuild()
{
    // Before pageShown() a state change just refreshes the view. Afterwards it also runs the
    // checks again, which remember for themselves what they have already asked.
    emit changed();
    if (_shown)
        runStartupChecks();
}

void HomePageModel::runStartupChecks()
{
    HomeStartupInputs inputs;
    // Not the same as the loading flag below: a workspace switch counts here alone, and
    // isLoading() counts there alone.
    inputs.loadingWorkspace = _state->isLoadingUserData() || _state->isSwitchingWorkspace();
    // The callback may be unset, and calling an empty one would throw; unset means nothing is
    // pending.
    inputs.onboardingPending = _state->onboardingPending && _state->onboardingPending();
    inputs.needsPasswordAfterGuestLink = needsPasswordAfterGuestLink(_state->client());
    inputs.loading = _state->isLoading() || _state->isLoadingUserData();
    inputs.guestSession = _state->client() && _state->client()->isAnonymousSession();
    // Reads and clears in one step, so one request opens the settings once although the checks run
    // at every state change.
    inputs.takeSettingsRequest = [state = _state]() -> std::optional<QString> {
        std::optional<QString> key = state->requestedSettingsSection();
        if (key)
            state->clearSettingsRequest();
        return key;
    };
    _checks->run(inputs);
}

void HomePageModel::pageShown(QQuickItem *page)
{
    if (_shown)
        return;
    _shown = true;
    if (page) {
        _page = page;
        // The item may have no window yet or move to another one later; watchWindow() follows it
        // each time.
        connect(page, &QQuickItem::windowChanged, this, &HomePageModel::watchWindow);
        watchWindow(page->window());
    }
    // Comes after watchWindow(), so the window's drop plugin is in place when the hub starts.
    FileDropHub::instance().start();
    _checks->scheduleUpdateCheck();
    runStartupChecks();
}

void HomePageModel::watchWindow(QQuickWindow *window)
{
    // Also the way out for a page without a window while none is being watched.
    if (_window == window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);

    // The frame is swapped on the render thread; the page hears of it through this thread's
    // queue, after whatever that frame queued here before.
    disconnect(_firstFrame);
    // A move before the first frame shifts the wait to the new window; after it there is nothing
    // left to wait for.
    if (_window && !_firstFrameDone) {
        _firstFrame = connect(_window, &QQuickWindow::frameSwapped, this, [this] {
            // Further frames may be swapped before the first queued call arrives, and
            // disconnecting does not take back calls already in the queue.
            if (_firstFrameDone)
                return;
            _firstFrameDone = true;
            disconnect(_firstFrame);
            emit firstFrameShown();
        }, Qt::QueuedConnection);
    }

    FileDropHub &hub = FileDropHub::instance();
    // The hub rests while its plugin is replaced, since reset() deletes the old one. It starts
    // again just if it ran before, so a call from pageShown() leaves the start to that method.
    const bool listening = hub.isStarted();
    if (listening)
        hub.stop();
    _dropPlugin.reset(window ? new WindowFileDropPlugin(window) : nullptr);
    hub.setPlugin(_dropPlugin.get());
    hub.setHitTest([target = QPointer<QQuickWindow>(window)](QPointF position) { return fileDropTargetAt(target, position); });
    if (listening)
        hub.start();
}

bool HomePageModel::eventFilter(QObject *watched, QEvent *event)
{
    // The shortcuts see a key before the focused view does, so an inactive command can let it
    // through to a text field; they rest while a dialog is over the page.
    if (event->type() == QEvent::KeyPress && watched == _window && _page && _page->isVisible()
        && ModalFocus::instance()->depth() == 0) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QQuickItem *focus = _window->activeFocusItem();
        if (handleKey(key->keyCombination(), isTypingInTextField(focus), focusOwnsFormatKeys(focus))) {
            // Returning true keeps the press from the window, so the focused view does not act on
            // it as well.
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool HomePageModel::handleKey(QKeyCombination press, bool typing, bool editorOwnsFormatKeys)
{
    // The stored shortcut is read at each press, so a changed one works at once. An undo counts as
    // possible when both its callbacks are set and canUndo() agrees; otherwise the command is None
    // and the key goes on to the view.
    const HomeShortcutContext context {.quickCaptureSpec = _state->quickCaptureShortcut(),
        .typing = typing,
        .canUndo = canUndo && undo && canUndo(),
        .canRedo = canRedo && redo && canRedo(),
        .editorOwnsFormatKeys = editorOwnsFormatKeys};
    switch (homeShortcutCommand(press, context)) {
    case HomeCommand::QuickCapture:
        openQuickCapture(false);
        return true;
    case HomeCommand::Undo:
        undo();
        return true;
    case HomeCommand::Redo:
        redo();
        return true;
    case HomeCommand::None:
        break;
    }
    return false;
}

void HomePageModel::onboardingClosed()
{
    _checks->onboardingClosed();
}

void HomePageModel::desktopUpdateClosed()
{
    _checks->desktopUpdateClosed();
}

QJsonObject HomePageModel::announcementRow() const
{
    const std::optional<AppAnnouncement> &shown = _checks->announcement();
    return shown ? AnnouncementDialogModel::rowOf(*shown) : QJsonObject();
}

} // namespace kirt
