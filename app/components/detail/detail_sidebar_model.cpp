/*
 * Turns one node of the application state into the values a QML detail panel binds to, and turns
 * the panel's edits back into changes on that state. refresh() rebuilds the cached snapshot
 * `_inputs` when the state signals a change, the node id changes or an edit is saved; the getters
 * derive their values from that snapshot plus theme, language and window width. Synchronous edits
 * copy a node, change the copy and pass it through update(). Actions that may have to wait run as
 * detached coroutines holding guarded pointers. When no node is found the snapshot is empty, and
 * edits of the node do nothing.
 */
#include "detail_sidebar_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_prompts.h"
#include "components/files/node_file_actions.h"
#include "components/kit/kit_rules.h"
#include "detail_rules.h"
#include "functions/date_utils.h"
#include "functions/color_utils.h"
#include "functions/facets.h"
#include "functions/layout_utils.h"
#include "functions/ranking.h"
#include "functions/schedule_labels.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/node_progress.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The panel's own fixed palette; the linked tabs below it take the same colours.
const QColor lightBorder(0xE4, 0xE6, 0xE3);
const QColor darkBorder(0x28, 0x31, 0x33);
// Only the dark theme has its own card and background colours; the light theme uses plain white
// for both.
const QColor darkCard(0x1B, 0x22, 0x23);
const QColor lightText(0x1B, 0x23, 0x25);
const QColor darkText(0xF7, 0xF7, 0xF4);
const QColor lightMuted(0x5E, 0x69, 0x6B);
const QColor darkMuted(0x93, 0xA0, 0xA1);
const QColor darkBackground(0x10, 0x14, 0x15);

// Runs the title commit without anyone awaiting it; the model may be gone when it ends.
QCoro::Task<void> detachedCommit(QPointer<DetailSidebarModel> model, QString text)
{
    // This check covers only the start. Once commitTitleNow suspends, it relies on its own guards.
    // Dropping the returned task doesn't cancel it: a QCoro task starts at once and runs on by
    // itself.
    if (model)
        co_await model->commitTitleNow(std::move(text));
}

// Coroutine parameters are taken by value because they are copied into the coroutine's frame and
// stay valid across a suspension; a reference could outlive the caller's string.
QCoro::Task<std::optional<Tag>> createTagIn(QPointer<AppState> state, QString name)
{
    // A state that has gone yields no tag, so the title commit receives an empty result instead of
    // calling into a destroyed object.
    if (!state)
        co_return std::nullopt;
    co_return co_await state->createTag(std::move(name));
}

QCoro::Task<void> detachedToggleDone(QPointer<AppState> state, QString nodeId, QPointer<QObject> panel)
{
    // Completing the last open child asks whether its parent is done too, but only while the
    // panel that started it is still there: a question about a panel that has gone would come
    // out of nowhere.
    if (!state || !panel)
        co_return;
    const CallerView caller(panel.data());
    CompletionAsker *const dialogHost = nullptr;
    co_await toggleDoneWithPrompt(*state, nodeId, dialogHost, caller);
}

QCoro::Task<void> detachedPartlyDone(QPointer<AppState> state, QString nodeId)
{
    if (state)
        co_await showPartialDoneDialog(*state, std::move(nodeId));
}

QCoro::Task<void> detachedSetStarted(QPointer<AppState> state, QString nodeId, bool started)
{
    if (state)
        co_await setNodeStarted(*state, std::move(nodeId), started);
}

QCoro::Task<void> detachedDelete(QPointer<AppState> state, QString nodeId)
{
    if (state)
        co_await state->deleteNode(std::move(nodeId));
}

} // namespace

DetailScore detailScore(const ContainerScoreInfo &info)
{
    // The leader's title is filled only when the score came from a descendant and that descendant
    // is known. An empty title therefore means there is no other node to name. The total set here
    // is replaced in inputsFromState.
    DetailScore score;
    score.score = info.score;
    score.isCritical = info.isCritical;
    score.lane = info.lane;
    if (info.fromDescendant && info.leader)
        score.leaderTitle = info.leader->title;
    score.nextStepEstimate = info.nextStepEstimate;
    score.totalEstimate = info.totalEstimate;
    return score;
}

DetailSidebarModel::DetailSidebarModel(QObject *parent) :
    QObject(parent)
{
    // Theme and language changes only need the signal, not a refresh: the snapshot holds no theme
    // colours or translated texts, and the getters look those up on each call.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &DetailSidebarModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &DetailSidebarModel::changed);
    setState(AppState::of());
}

DetailSidebarModel::~DetailSidebarModel() = default;

void DetailSidebarModel::setState(AppState *state)
{
    // The old connection has to go first, or the former state would keep refreshing this panel. On
    // the first call the connection is still empty and disconnecting it does nothing.
    disconnect(_stateConnection);
    _state = state;
    if (_state)
        _stateConnection = connect(_state, &AppState::changed, this, &DetailSidebarModel::refresh);
    refresh();
}

AppState &DetailSidebarModel::state() const
{
    // Edits and facet colours fall back to the process's own state when none is set or the set one
    // was destroyed. inputsFromState has no such fallback and then reads an empty snapshot.
    return _state ? *_state : *AppState::of();
}

void DetailSidebarModel::setInputSource(InputSource source)
{
    // The source replaces reading only; edits still go to state(). Passing an empty function
    // returns the panel to reading from the state.
    _source = std::move(source);
    refresh();
}

void DetailSidebarModel::setNodeId(const QString &id)
{
    if (id == _nodeId)
        return;
    _nodeId = id;
    // Another node starts with every inline editor closed.
    _openEditor.clear();
    // Listeners to nodeIdChanged still read the former node's snapshot, because refresh() comes
    // after it. Values of the new node are ready when `changed` arrives.
    emit nodeIdChanged();
    refresh();
}

void DetailSidebarModel::setWindowWidth(int width)
{
    if (width == _windowWidth)
        return;
    _windowWidth = width;
    // Two signals are needed: windowWidth has its own, while compact, panelWidth and the layout
    // flags that depend on the width notify through `changed`. The node is untouched, so nothing
    // is re-read.
    emit windowWidthChanged();
    emit changed();
}

void DetailSidebarModel::refresh()
{
    // The whole snapshot is replaced before the single signal goes out, so a listener can't see
    // the node of one read beside the tags or score of another.
    _inputs = _source ? _source(_nodeId) : inputsFromState(_nodeId);
    emit changed();
}

DetailInputs DetailSidebarModel::inputsFromState(const QString &nodeId) const
{
    DetailInputs inputs;
    if (!_state || nodeId.isEmpty())
        return inputs;
    const AppState &state = *_state;
    const Node *node = state.findNodeById(nodeId);
    if (!node)
        return inputs;
    // The node is copied, so the snapshot doesn't depend on the pointer the state handed out
    // staying valid.
    inputs.node = *node;
    inputs.tags = state.tagsOf(*node);
    // The node's own project: by its id, else by the name it stores.
    inputs.project = node->projectId ? state.getProjectById(*node->projectId) : std::nullopt;
    // The fallback also runs when a project id is stored but no project is found for it.
    if (!inputs.project && node->project)
        inputs.project = state.getProjectById(*node->project);
    if (!node->isGoal()) {
        if (const Node *goal = state.linkedGoalOf(*node))
            inputs.linkedGoal = *goal;
    }
    // A node found in the state gets a score entry here, so hasScore() is true for it whatever the
    // number. The next line then overrides the total from the score info with the state's own
    // total for this node; swapping the two lines would lose that.
    inputs.score = detailScore(state.getContainerScoreInfo(*node));
    inputs.score->totalEstimate = state.totalEstimateMinutes(*node);
    return inputs;
}

QDateTime DetailSidebarModel::now() const
{
    return Clock::current().now();
}

bool DetailSidebarModel::isGerman() const
{
    // The views' text lookup follows the chosen language; the chips speak the same one.
    return TextLookup::instance()->isGerman();
}

bool DetailSidebarModel::isDark() const
{
    return ThemeTokens::instance()->isDarkMode();
}

QString DetailSidebarModel::tr(const QString &key) const
{
    // Q_OBJECT also declares a static tr(const char *) in this class. Keys must be passed as
    // QString, as with the _s suffix, since a plain "..." literal would pick Qt's translation
    // instead.
    return AppTranslations::t(key, isGerman());
}

bool DetailSidebarModel::compact() const
{
    return isCompactLayout(_windowWidth);
}

int DetailSidebarModel::panelWidth() const
{
    return int(sidePanelWidth(_windowWidth, detailPanelWidth));
}

QString DetailSidebarModel::title() const
{
    return _inputs.node ? _inputs.node->title : QString();
}

QString DetailSidebarModel::body() const
{
    // An absent body and one of blanks only both read as an empty text.
    return _inputs.node ? _inputs.node->body.value_or(QString()).trimmed() : QString();
}

QString DetailSidebarModel::fileName() const
{
    return _inputs.node ? _inputs.node->fileName.value_or(_inputs.node->title) : QString();
}

namespace {
// The layout is worked out afresh for each getter from the snapshot and the current width, so
// there are no stored flags to keep in step. Without a node the default DetailLayout applies.
DetailLayout layoutOf(const DetailInputs &inputs, bool compact)
{
    return inputs.node ? detailLayout(*inputs.node, compact) : DetailLayout {};
}
DetailHeaderState headerOf(const DetailInputs &inputs)
{
    return inputs.node ? detailHeaderState(*inputs.node) : DetailHeaderState {};
}
} // namespace

bool DetailSidebarModel::showBack() const { return layoutOf(_inputs, compact()).backControl; }
bool DetailSidebarModel::showClose() const { return layoutOf(_inputs, compact()).closeButton; }
bool DetailSidebarModel::showOpenInNotes() const { return layoutOf(_inputs, compact()).openInNotes; }
bool DetailSidebarModel::showOpenFile() const { return layoutOf(_inputs, compact()).openFile; }
bool DetailSidebarModel::showOpenInBrowser() const { return layoutOf(_inputs, compact()).openInBrowser; }
bool DetailSidebarModel::showAddressRow() const { return layoutOf(_inputs, compact()).addressRow; }
bool DetailSidebarModel::showGoalSection() const { return layoutOf(_inputs, compact()).goalSection; }
bool DetailSidebarModel::showDescription() const { return layoutOf(_inputs, compact()).descriptionSection; }
bool DetailSidebarModel::showFileCard() const { return layoutOf(_inputs, compact()).fileCard; }
bool DetailSidebarModel::acceptsFileDrop() const { return layoutOf(_inputs, compact()).acceptsFileDrop; }

QColor DetailSidebarModel::backgroundColor() const { return isDark() ? darkBackground : QColor(Qt::white); }
QColor DetailSidebarModel::borderColor() const { return isDark() ? darkBorder : lightBorder; }
QColor DetailSidebarModel::cardColor() const { return isDark() ? darkCard : QColor(Qt::white); }
QColor DetailSidebarModel::textColor() const { return isDark() ? darkText : lightText; }
QColor DetailSidebarModel::mutedColor() const { return isDark() ? darkMuted : lightMuted; }

QColor DetailSidebarModel::footerColor() const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    return isDark() ? theme.alpha(QColor(0x13, 0x15, 0x22), 0.7) : theme.alpha(QColor(0xF7, 0xF7, 0xF4), 0.8);
}

QColor DetailSidebarModel::doneTextColor() const
{
    // The filled Done button carries dark text only on the grey preset's dark theme.
    return isDark() && ThemeTokens::instance()->isGrayscale() ? lightText : QColor(Qt::white);
}

QColor DetailSidebarModel::washColor() const
{
    // Without a project the wash is transparent, whereas projectColor() falls back to the muted
    // colour.
    return _inputs.project ? hexToColor(_inputs.project->color) : QColor(Qt::transparent);
}

double DetailSidebarModel::washOpacity() const
{
    return isDark() ? 0.16 : 0.12;
}

QColor DetailSidebarModel::linkColor() const
{
    return state().getFacetColor(u"link"_s);
}

QColor DetailSidebarModel::goalColor() const
{
    return state().getFacetColor(u"goal"_s);
}

bool DetailSidebarModel::checkable() const { return headerOf(_inputs).checkable; }
bool DetailSidebarModel::done() const { return headerOf(_inputs).done; }
bool DetailSidebarModel::paused() const { return headerOf(_inputs).paused; }
bool DetailSidebarModel::taskTitleMode() const { return headerOf(_inputs).taskTitleMode; }
bool DetailSidebarModel::showPauseToggle() const { return headerOf(_inputs).pauseToggle; }
bool DetailSidebarModel::showProgressChips() const { return headerOf(_inputs).progressChips; }

QString DetailSidebarModel::leadingControl() const
{
    // KindIcon leaves the switch and takes the return below. With no default case, compilers that
    // check enum switches can point out a new enumerator here. leadingIcon() and leadingColor()
    // switch over the same values and need the same addition.
    switch (headerOf(_inputs).leading) {
    case LeadingControl::Open: return u"open"_s;
    case LeadingControl::InProgress: return u"inProgress"_s;
    case LeadingControl::Done: return u"done"_s;
    case LeadingControl::KindIcon: break;
    }
    return u"kind"_s;
}

QString DetailSidebarModel::leadingIcon() const
{
    if (!_inputs.node)
        return {};
    switch (headerOf(_inputs).leading) {
    case LeadingControl::Open: return QString(QChar(0xE076)) /* circle */;
    case LeadingControl::InProgress: return QString(QChar(0xE345)) /* circle_dot */;
    case LeadingControl::Done: return QString(QChar(0xE06C)) /* check, drawn on a filled circle */;
    case LeadingControl::KindIcon: break;
    }
    return QString(QChar(facetIcon(_inputs.node->primaryFacet())));
}

QColor DetailSidebarModel::leadingColor() const
{
    if (!_inputs.node)
        return mutedColor();
    const ThemeTokens &theme = *ThemeTokens::instance();
    switch (headerOf(_inputs).leading) {
    case LeadingControl::Open: return mutedColor();
    case LeadingControl::InProgress: return theme.primaryAccent();
    case LeadingControl::Done: return theme.success();
    case LeadingControl::KindIcon: break;
    }
    // The facet name is lowered before the lookup, matching the lower-case keys that linkColor()
    // and goalColor() use.
    return state().getFacetColor(_inputs.node->primaryFacet().toLower());
}

QString DetailSidebarModel::projectName() const
{
    return _inputs.project ? _inputs.project->name : QString();
}

QColor DetailSidebarModel::projectColor() const
{
    return _inputs.project ? hexToColor(_inputs.project->color, mutedColor()) : mutedColor();
}

QVariantList DetailSidebarModel::tags() const
{
    QVariantList list;
    // Each entry carries the icon twice: `icon` is what KirtIcons resolves for drawing, `iconName`
    // is the name as stored.
    for (const Tag &tag : _inputs.tags)
        list.append(QVariantMap {{u"id"_s, tag.id}, {u"name"_s, tag.name}, {u"icon"_s, KirtIcons::tagIcon(tag.icon)},
                                 {u"iconName"_s, tag.icon}});
    return list;
}

int DetailSidebarModel::stars() const
{
    return _inputs.node ? int(_inputs.node->stars) : 0;
}

QColor DetailSidebarModel::pauseColor() const
{
    return paused() ? ThemeTokens::instance()->warning() : mutedColor();
}

QColor DetailSidebarModel::pauseFill() const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    return paused() ? theme.alpha(theme.warning(), 0.15) : QColor(Qt::transparent);
}

QString DetailSidebarModel::linkedGoalTitle() const
{
    return _inputs.linkedGoal ? _inputs.linkedGoal->title : QString();
}

QString DetailSidebarModel::scoreText() const
{
    return _inputs.score ? QString::number(displayedScore(_inputs.score->score)) : QString();
}

QString DetailSidebarModel::lane() const
{
    return _inputs.score ? _inputs.score->lane : QString();
}

QString DetailSidebarModel::leaderTitle() const
{
    return _inputs.score ? _inputs.score->leaderTitle.value_or(QString()) : QString();
}

QString DetailSidebarModel::effortText() const
{
    if (!_inputs.node)
        return {};
    // The next step falls back to the node's own estimate, but the total doesn't once a score
    // exists, even if it is 0. For example, an own estimate of 30 with no next-step value and a
    // score total of 90 gives detailEffortText(30, 90); without a score both would be 30.
    const std::optional<qint64> next =
        _inputs.score && _inputs.score->nextStepEstimate ? _inputs.score->nextStepEstimate : _inputs.node->estimateMin;
    const qint64 total = _inputs.score ? _inputs.score->totalEstimate : _inputs.node->estimateMin.value_or(0);
    return detailEffortText(next, total);
}

QString DetailSidebarModel::staleText() const
{
    if (!_inputs.node)
        return {};
    const std::optional<qint64> days = staleProgressDays(*_inputs.node, now());
    // The test is whether a day count is present, not whether it is above zero; no count means no
    // chip text.
    return days ? AppTranslations::t(u"progress_stale_title"_s, isGerman(), {{u"days"_s, *days}}) : QString();
}

QString DetailSidebarModel::inProgressText() const
{
    // Missing or zero worked minutes give the plain text. With 45 worked minutes the longer text
    // is used, with formatMinutes(45) filled in.
    const qint64 worked = _inputs.node ? _inputs.node->workedMin.value_or(0) : 0;
    if (worked < 1)
        return tr(u"progress_in_progress"_s);
    return AppTranslations::t(u"progress_in_progress_worked"_s, isGerman(), {{u"minutes"_s, formatMinutes(worked)}});
}

QString DetailSidebarModel::inProgressLabel() const
{
    // The label names the action, not the condition: a node in progress offers to be marked as not
    // started, matching what toggleStarted() then does.
    return tr(inProgress() ? u"progress_mark_not_started"_s : u"progress_mark_started"_s);
}

bool DetailSidebarModel::inProgress() const
{
    return _inputs.node && _inputs.node->isInProgress();
}

void DetailSidebarModel::update(Node node)
{
    // The synchronous edits and the title commit all save through here. With an input source set,
    // the refresh reads from that source, so the edit shows only if the source returns it.
    state().updateNode(std::move(node));
    // The state holds the edited copy at once; the next edit starts from it.
    refresh();
}

QCoro::Task<void> DetailSidebarModel::commitTitleNow(QString text)
{
    if (!_inputs.node)
        co_return;
    // The wait below may outlast both the panel and the state, so each gets a guarded pointer that
    // can be tested afterwards.
    QPointer<DetailSidebarModel> self(this);
    AppState &appState = state();
    TitleCommitContext context;
    // These lists are read once, before the commit begins, while the callbacks below ask the live
    // state on each call and answer "not found" if it has gone.
    context.projects = appState.projects();
    context.tags = appState.tags();
    context.openGoals = appState.openGoals();
    QPointer<AppState> guard(&appState);
    context.findNode = [guard](const QString &id) { return guard ? guard->findNodeById(id) : nullptr; };
    context.hasGoalLinkedAncestor = [guard](const Node &node) {
        return guard && guard->goalLinkedAncestorOf(node) != nullptr;
    };
    context.createTag = [guard](QString name) { return createTagIn(guard, std::move(name)); };
    // Taken before the wait, so the stamp is the time of the edit and not the time at which new
    // tags were finished.
    const QDateTime editedAt = now();
    const std::optional<TitleCommit> commit
        = co_await commitEditedTitle(*_inputs.node, std::move(text), editedAt, std::move(context));
    // An absent commit means there is nothing to save. The panel may have moved to another node
    // during the wait; that does no harm to the save, which uses the commit's own copy and not the
    // current snapshot.
    if (!self || !guard || !commit)
        co_return;
    // Saving comes before linking, so that the node looked up for the link already carries the new
    // title. If the state doesn't find it, the saved copy is used.
    update(commit->saved);
    if (commit->goalToLink) {
        // The state links the node as it holds it now, and unlinks its descendants from the goal.
        const Node *held = guard->findNodeById(commit->saved.id);
        guard->linkTaskToGoal(held ? *held : commit->saved, *commit->goalToLink);
    }
}

void DetailSidebarModel::commitTitle(const QString &text)
{
    detachedCommit(this, text);
}

void DetailSidebarModel::toggleDone()
{
    // The check is repeated here because QML can call this whether or not the control is shown.
    if (!_inputs.node || !checkable())
        return;
    // The panel itself goes along as the caller, which is what ties the question about the parent
    // to this panel.
    detachedToggleDone(&state(), _inputs.node->id, this);
}

void DetailSidebarModel::togglePause()
{
    if (!_inputs.node || !showPauseToggle())
        return;
    NodeChanges changes;
    changes.hold = !_inputs.node->hold;
    changes.updatedAt = now();
    update(_inputs.node->copyWith(changes));
}

void DetailSidebarModel::setStars(int stars)
{
    if (!_inputs.node)
        return;
    NodeChanges changes;
    changes.stars = stars;
    changes.updatedAt = now();
    update(_inputs.node->copyWith(changes));
}

void DetailSidebarModel::setTagIds(const QStringList &ids)
{
    if (!_inputs.node)
        return;
    // Starting from the held node keeps changes the snapshot hasn't picked up; the snapshot's copy
    // serves only when the state doesn't know the id.
    const Node *held = state().findNodeById(_inputs.node->id);
    NodeChanges changes;
    changes.tagIds = ids;
    changes.updatedAt = now();
    update((held ? *held : *_inputs.node).copyWith(changes));
}

void DetailSidebarModel::chooseProject(const QString &value)
{
    if (_inputs.node)
        update(nodeWithProject(*_inputs.node, value, state().projects(), now()));
}

void DetailSidebarModel::toggleStarted()
{
    // The target value is fixed here from the snapshot, so the coroutine sets a definite state and
    // doesn't flip whatever it finds.
    if (_inputs.node)
        detachedSetStarted(&state(), _inputs.node->id, !_inputs.node->isInProgress());
}

void DetailSidebarModel::logPartlyDone()
{
    if (_inputs.node)
        detachedPartlyDone(&state(), _inputs.node->id);
}

void DetailSidebarModel::deleteNode()
{
    // There is no refresh here. The panel empties once the state's changed signal triggers a
    // refresh that no longer finds the node.
    if (_inputs.node)
        detachedDelete(&state(), _inputs.node->id);
}

void DetailSidebarModel::editAddress(const QString &text)
{
    if (!_inputs.node)
        return;
    // Unlike editDescription(), this saves without comparing the bodies first.
    update(withEditedBody(*_inputs.node, text, now()));
}

void DetailSidebarModel::editDescription(const QString &text)
{
    if (!_inputs.node)
        return;
    // Only the bodies are compared below, since the copy is built with a new time. With "Buy milk"
    // stored, typing "Buy milk " trims back to the same body, so no save or refresh follows.
    const Node edited = withEditedBody(*_inputs.node, text, now());
    // Typing a trailing space or line break changes nothing that is stored.
    if (edited.body == _inputs.node->body)
        return;
    update(edited);
}

void DetailSidebarModel::toggleEditor(const QString &key)
{
    // One key is held for all rows, so at most one editor is open. Toggling the open row clears
    // the key; toggling another row switches straight to it.
    _openEditor = _openEditor == key ? QString() : key;
    emit changed();
}

void DetailSidebarModel::closeEditor()
{
    // Leaving early avoids a `changed` signal, which would make every property bound to it
    // re-evaluate for nothing.
    if (_openEditor.isEmpty())
        return;
    _openEditor.clear();
    emit changed();
}

void DetailSidebarModel::showEditor(const QString &key)
{
    if (_openEditor == key)
        return;
    _openEditor = key;
    emit changed();
}

void DetailSidebarModel::hideEditor(const QString &key)
{
    // This makes the order of calls between rows harmless: if row B opens before row A reports its
    // closing, A's key no longer matches and B stays open.
    if (_openEditor == key)
        closeEditor();
}

bool DetailSidebarModel::openInBrowser()
{
    if (!_inputs.node)
        return false;
    FileActionContext context = FileActionContext::app();
    // The app-wide context is pointed at this panel's state, which may be a different one set
    // through setState().
    context.state = &state();
    openNodeLink(context, *_inputs.node);
    // True means only that there was a node to act on, not that a browser opened.
    return true;
}

void DetailSidebarModel::openFile()
{
    if (!_inputs.node)
        return;
    FileActionContext context = FileActionContext::app();
    context.state = &state();
    // The state, not the panel, is the context object of the connection. The empty callback means
    // nothing further happens here when the file action ends.
    QCoro::connect(openNodeFile(context, *_inputs.node), &state(), [] {});
}

} // namespace kirt
