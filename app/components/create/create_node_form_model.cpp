/*
 * Holds one draft node plus the typed fields kept beside it, and turns both into a row on submit.
 * Edits from the header, the goal window and the shared properties model meet in update(), which
 * applies the deadline rule, stores the draft and gives it back to the properties model. Title,
 * target, unit and goal mode bypass that path and join the draft only on submit or on the switch
 * to quick capture. Displayed values are worked out on read, so one changed() signal refreshes
 * them. start() must run after the fixed facet and the parent are set, because it reads them into
 * a new draft.
 */
#include "create_node_form_model.h"

#include "app_translations.h"
#include "components/detail/detail_properties_model.h"
#include "components/dialogs/completion_prompts.h"
#include "functions/attention.h"
#include "functions/facets.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/project.h"
#include "models/row_codec.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QDebug>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The names toggle() accepts; the open row is one of these or empty.
const QStringList rowKeys {u"link"_s, u"goal_window"_s, u"goal_mode"_s, u"work"_s, u"reminder"_s, u"repeat"_s};
// Each mode is also the tail of a translation key, as in "goal_mode_metric", so a new mode needs
// its texts too.
const QStringList goalModes {u"subtasks"_s, u"manual"_s, u"metric"_s};
// The kinds the kind chip offers; notes and links are made elsewhere.
const QStringList chipKinds {u"task"_s, u"goal"_s};

// Opacities for a facet or project colour, from 0 for clear to 1 for solid; the dark theme takes
// the stronger of each pair.
constexpr double chipTintDark = 0.2;
constexpr double chipTintLight = 0.12;
constexpr double washTopDark = 0.16;
constexpr double washTopLight = 0.12;

QString glyph(int codePoint)
{
    // Going through UCS-4 lets a code point above U+FFFF become a surrogate pair, which a single
    // QChar could not hold.
    const char32_t point = char32_t(codePoint);
    return QString::fromUcs4(&point, 1);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Time is read through Clock, so a test can hold it still and predict the stamps.
QDateTime stamp()
{
    return Clock::current().now();
}

} // namespace

CreateNodeFormModel::CreateNodeFormModel(QObject *parent) :
    QObject(parent),
    _properties(new DetailPropertiesModel(this))
{
    _properties->setPostponeOffered(false);
    // tapWorkOn() relies on this to open the row after a pick; a cancelled pick leaves it closed.
    connect(_properties, &DetailPropertiesModel::workOnDatePicked, this, [this] {
        _openRow = u"work"_s;
        emit changed();
    });
    // Colours and texts are fetched from these two on each read, so their changes must be passed
    // on or bindings would keep the old theme or language.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &CreateNodeFormModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &CreateNodeFormModel::changed);
    // Gives a form built from C++ a draft at once. In QML, componentComplete() starts it again
    // with the properties filled in.
    setState(AppState::of());
    start();
}

CreateNodeFormModel::~CreateNodeFormModel() = default;

void CreateNodeFormModel::setState(AppState *state)
{
    // Without this a replaced state would go on triggering changed(), and setting the same state
    // twice would connect it twice.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &CreateNodeFormModel::changed);
    _properties->setState(state);
    emit changed();
}

AppState &CreateNodeFormModel::state() const
{
    // The pointer is a QPointer, so a state that has been destroyed reads as null and the
    // process's own takes over.
    return _state ? *_state : *AppState::of();
}

void CreateNodeFormModel::setAsker(CompletionAsker *asker)
{
    _properties->setAsker(asker);
}

// QML calls this once the initial properties are assigned. The constructor's draft was made before
// them, so it is replaced here.
void CreateNodeFormModel::componentComplete()
{
    std::optional<Node> handed;
    try {
        if (!_initialDraft.isEmpty())
            handed = Node::fromJson(_initialDraft);
    } catch (const RowTypeError &error) {
        // A draft that does not read starts the form empty rather than not at all.
        qWarning().noquote() << "The handed draft could not be read:" << error.what();
    }
    start(handed);
}

void CreateNodeFormModel::start(const std::optional<Node> &initialDraft)
{
    // Cleared first, so text typed before an earlier start does not carry over into the new draft.
    _fields = {};
    if (initialDraft) {
        _draft = takeInDraft(*initialDraft);
        _fields.title = initialDraft->title;
        // A draft without a mode counts as "subtasks". A target becomes text for its field, so 10
        // shows as "10.0".
        _fields.goalMode = initialDraft->goalMode.value_or(u"subtasks"_s);
        if (initialDraft->goalTarget)
            _fields.targetText = goalTargetText(*initialDraft->goalTarget);
        _fields.unitText = initialDraft->goalUnit.value_or(QString());
    } else {
        // The parent is looked up now because a new draft inherits from it, for example its
        // project.
        _draft = newCreateDraft(_fixedFacet, parentNode(), stamp());
    }
    // This tests the fixed facet and not the draft's kind, so a handed-over link in a form without
    // a fixed facet starts with its rows closed.
    _openRow = _fixedFacet == u"link" ? u"link"_s : QString();
    // Edits made in the properties model come back through this callback, so they meet the same
    // deadline rule as the form's own.
    _properties->setEditedNode(_draft, [this](Node node) { update(std::move(node)); });
    emit changed();
}

void CreateNodeFormModel::setFixedFacet(const QString &facet)
{
    if (facet == _fixedFacet)
        return;
    _fixedFacet = facet;
    emit changed();
}

void CreateNodeFormModel::setParentId(const QString &id)
{
    if (id == _parentId)
        return;
    // The current draft stays as it is: what it inherits was settled in start(), while submitNow()
    // looks the parent up again.
    _parentId = id;
    emit changed();
}

void CreateNodeFormModel::setSwitchMode(bool on)
{
    if (on == _switchMode)
        return;
    _switchMode = on;
    emit changed();
}

void CreateNodeFormModel::setInitialDraft(const QJsonObject &row)
{
    // Only stored here; componentComplete() is what parses it.
    _initialDraft = row;
    emit changed();
}

void CreateNodeFormModel::setTitleText(const QString &text)
{
    // An unchanged text must not emit, or a field bound both ways could keep answering its own
    // change.
    if (text == _fields.title)
        return;
    _fields.title = text;
    emit changed();
}

void CreateNodeFormModel::setTargetText(const QString &text)
{
    if (text == _fields.targetText)
        return;
    // Stays raw text, so a half-typed or comma number such as "2,5" is left as the user wrote it.
    _fields.targetText = text;
    emit changed();
}

void CreateNodeFormModel::setUnitText(const QString &text)
{
    if (text == _fields.unitText)
        return;
    _fields.unitText = text;
    emit changed();
}

QString CreateNodeFormModel::text(const QString &key) const
{
    return AppTranslations::t(key, TextLookup::instance()->isGerman());
}

bool CreateNodeFormModel::isDark() const
{
    return ThemeTokens::instance()->isDarkMode();
}

std::optional<Node> CreateNodeFormModel::parentNode() const
{
    if (_parentId.isEmpty())
        return std::nullopt;
    // Returns a copy, because the node belongs to the state and submitNow() keeps its parent
    // across a wait. An id that is not found counts as no parent.
    const Node *found = state().findNodeById(_parentId);
    return found ? std::optional<Node>(*found) : std::nullopt;
}

QString CreateNodeFormModel::kindIcon() const
{
    return glyph(facetIcon(kind()));
}

QColor CreateNodeFormModel::kindColor() const
{
    if (kind() == u"task")
        return state().textMutedColor();
    return state().getFacetColor(kind());
}

QString CreateNodeFormModel::kindName() const
{
    return text(u"facet_"_s + kind());
}

QColor CreateNodeFormModel::facetColor() const
{
    return state().getFacetColor(kind());
}

QColor CreateNodeFormModel::kindChipFill() const
{
    return withAlpha(state().getFacetColor(kind()), isDark() ? chipTintDark : chipTintLight);
}

QVariantList CreateNodeFormModel::kindMenuEntries() const
{
    QVariantList entries;
    // Rebuilt on each read, so colours, names and the current mark follow the theme, the language
    // and the draft.
    for (const QString &entry : chipKinds) {
        entries.append(QVariantMap {
            {u"kind"_s, entry},
            {u"icon"_s, glyph(facetIcon(entry))},
            {u"color"_s, state().getFacetColor(entry)},
            {u"name"_s, text(u"facet_"_s + entry)},
            {u"current"_s, entry == kind()},
        });
    }
    return entries;
}

QString CreateNodeFormModel::titleHint() const
{
    return text(kind() == u"link" ? u"create_node_link_title_hint"_s : u"create_node_item_title"_s);
}

bool CreateNodeFormModel::hasTags() const
{
    return !state().tagsOf(_draft).isEmpty();
}

QString CreateNodeFormModel::topTitle() const
{
    const QString k = kind();
    if (k == u"goal")
        return text(u"create_node_new_goal"_s);
    if (k == u"link")
        return text(u"create_node_new_link"_s);
    if (k == u"note")
        return text(u"create_node_new_note"_s);
    return text(u"create_node_new_node"_s);
}

QString CreateNodeFormModel::formLabel() const
{
    return text(kind() == u"goal" ? u"create_form_new_goal"_s : u"create_new_node"_s);
}

QString CreateNodeFormModel::parentTitle() const
{
    const std::optional<Node> parent = parentNode();
    return parent ? parent->title : QString();
}

QColor CreateNodeFormModel::washColor() const
{
    // Without a project id the project's name serves as the lookup key, so a draft with only the
    // name "Home" is looked up by "Home".
    const QString key = _draft.projectId.value_or(QString()).isEmpty() ? projectName() : projectId();
    const std::optional<Project> project = state().getProjectById(key);
    // An unknown project still gives a valid colour, at alpha 0, so the wash simply does not show.
    if (!project)
        return withAlpha(state().getProjectColor(QString()), 0);
    return withAlpha(state().getProjectColor(project->id), isDark() ? washTopDark : washTopLight);
}

QString CreateNodeFormModel::goalWindowValue() const
{
    return goalWindowText(_draft.goalStart, _draft.goalEnd, TextLookup::instance()->isGerman());
}

QString CreateNodeFormModel::goalModeValue() const
{
    // A handed draft can bring a mode outside the list; it reads as "subtasks", the same fallback
    // the description uses.
    const QString mode = goalModes.contains(_fields.goalMode) ? _fields.goalMode : u"subtasks"_s;
    return text(u"goal_mode_"_s + mode);
}

QString CreateNodeFormModel::goalModeDescription() const
{
    if (_fields.goalMode == u"manual")
        return text(u"goal_mode_manual_desc"_s);
    if (_fields.goalMode == u"metric")
        return text(u"goal_mode_metric_desc"_s);
    return text(u"goal_mode_subtasks_desc"_s);
}

QVariant CreateNodeFormModel::goalStart() const
{
    // An unset date becomes an invalid QVariant, which QML sees as undefined.
    return _draft.goalStart ? QVariant(*_draft.goalStart) : QVariant();
}

QVariant CreateNodeFormModel::goalEnd() const
{
    return _draft.goalEnd ? QVariant(*_draft.goalEnd) : QVariant();
}

void CreateNodeFormModel::update(Node node)
{
    const Node kept = withWorkOnWithinDeadline(node);
    // A difference means the work-on date was moved: 12 May 14:30 with a deadline on 9 May becomes
    // 9 May 14:30. The moved node becomes the draft, so the next edit finds nothing to move and
    // the notice does not repeat.
    if (!(kept == node))
        state().showWorkOnPulledNotice(kept);
    _draft = kept;
    // The editors must get the corrected node, or their next edit would bring the unmoved date
    // back.
    _properties->replaceEditedNode(_draft);
    emit changed();
}

void CreateNodeFormModel::toggle(const QString &row)
{
    if (!rowKeys.contains(row))
        return;
    _openRow = _openRow == row ? QString() : row;
    emit changed();
}

void CreateNodeFormModel::chooseKind(const QString &pick)
{
    // A fixed facet refuses the change here as well, not just by hiding the chip.
    if (!chipKinds.contains(pick) || !showKindChip())
        return;
    NodeChanges changes;
    changes.kind = pick;
    // Kind and facets are replaced together so they cannot disagree; the draft's other values,
    // such as stars, stay.
    changes.facets = QStringList {pick};
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::chooseProject(const QString &id)
{
    NodeChanges changes;
    // An empty or unknown id clears the project. Id and name are set or removed as a pair.
    const std::optional<Project> project = id.isEmpty() ? std::nullopt : state().getProjectById(id);
    if (project) {
        changes.projectId = project->id;
        changes.project = project->name;
    } else {
        // Removal needs its own flag, since a change left empty means the value stays as it is.
        changes.unsetProjectId = true;
        changes.unsetProject = true;
    }
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::chooseTags(const QStringList &ids)
{
    NodeChanges changes;
    changes.tagIds = ids;
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::chooseStars(int count)
{
    NodeChanges changes;
    // Out-of-range counts land on the nearest end: 5 gives 3 and -1 gives 0.
    changes.stars = std::clamp(count, 0, 3);
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::setBody(const QString &body)
{
    NodeChanges changes;
    changes.body = body;
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::chooseGoalMode(const QString &mode)
{
    if (!goalModes.contains(mode) || mode == _fields.goalMode)
        return;
    // The mode is the form's own field until submit, so the deadline rule has nothing to see.
    _fields.goalMode = mode;
    emit changed();
}

void CreateNodeFormModel::pickGoalStart(const QDateTime &day)
{
    NodeChanges changes;
    changes.goalStart = day;
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::pickGoalEnd(const QDateTime &day)
{
    NodeChanges changes;
    changes.goalEnd = day;
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::clearGoalStart()
{
    NodeChanges changes;
    changes.unsetGoalStart = true;
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::clearGoalEnd()
{
    NodeChanges changes;
    changes.unsetGoalEnd = true;
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::clearGoalWindow()
{
    // Both ends go in one update, so no half-cleared window is ever shown.
    NodeChanges changes;
    changes.unsetGoalStart = true;
    changes.unsetGoalEnd = true;
    changes.updatedAt = stamp();
    update(_draft.copyWith(changes));
}

void CreateNodeFormModel::tapWorkOn()
{
    // An open row can be closed by the tap even when it has no date; a closed one without a date
    // goes to the picker.
    if (_openRow == u"work" || _draft.dueDate)
        toggle(u"work"_s);
    else
        _properties->pickWorkOnDate();
}

void CreateNodeFormModel::clearWorkOn()
{
    // Closed before the date goes, so the signals sent while clearing already show the row shut.
    if (_openRow == u"work")
        _openRow.clear();
    _properties->clearWorkOnDate();
    emit changed();
}

QCoro::Task<void> CreateNodeFormModel::submitNow()
{
    if (_fields.title.trimmed().isEmpty()) {
        emit titleFocusRequested();
        co_return;
    }
    // Stops a second submit while the parent question is open, and a late one after the form
    // closed.
    if (_submitting || _closed)
        co_return;
    // Other kinds carry no effort, so a note handed over with 25 minutes asks nothing about its
    // parent.
    const std::optional<qint64> effort = taskOrGoal() ? _draft.estimateMin : std::nullopt;
    const std::optional<Node> parent = parentNode();
    if (parent && effort.value_or(0) > 0) {
        // The form may be destroyed while the dialog is open. This guard lives in the coroutine's
        // frame and turns null then, so no member may be touched after the wait until it has been
        // checked.
        const QPointer<CreateNodeFormModel> self(this);
        _submitting = true;
        emit changed();
        // The question gets its own copy to move from; the parent itself is still needed to build
        // the node.
        Node asked = *parent;
        const qint64 minutes = *effort;
        std::optional<QString> noSubtask;
        CompletionAsker *const asker = _properties->asker();
        co_await maybePromptRemoveParentDuration(state(), minutes, std::move(asked), std::move(noSubtask), asker);
        if (!self)
            co_return;
        // Reset before the closed check, so both ways onward leave the flag off.
        _submitting = false;
        emit changed();
        if (_closed)
            co_return;
    }
    std::optional<Project> project;
    // The draft is read after the wait, so edits made while the question was open reach the
    // project and the node.
    if (_draft.projectId && !_draft.projectId->isEmpty())
        project = state().getProjectById(*_draft.projectId);
    const Node node = buildCreatedNode(_draft, _fields, parent, project, stamp());
    // The form stays usable afterwards: another submit creates another node.
    emit created(node.toJson());
}

void CreateNodeFormModel::submit()
{
    // The task is dropped on purpose: a QCoro task starts at once and finishes by itself, so this
    // returns at the first real wait.
    submitNow();
}

void CreateNodeFormModel::switchToQuickCapture()
{
    if (!_switchMode || _closed)
        return;
    // Unlike a submit this accepts a blank title. The typed fields are merged in, so nothing the
    // user wrote is lost on the switch.
    emit quickCaptureRequested(draftForQuickCapture(_draft, _fields).toJson());
}

void CreateNodeFormModel::close()
{
    // Set before the signal, so whatever a handler sets off already finds the form closed.
    _closed = true;
    emit closeRequested();
}

} // namespace kirt
