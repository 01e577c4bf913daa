/*
 * Keeps a working copy of one note's title, body, folder and parent while it is edited and writes
 * it back to the application state. Loading fills the copy; typing changes it and starts a delayed
 * save, a folder or parent choice saves at once, and both end in save(), which lays the copy over
 * the state's current node. The window size is stored as a request and fitted to the screen when
 * it is read. Changes of state, language or theme are passed on as signals, so views read the
 * derived texts and colours again.
 */
#include "formatted_note_modal_model.h"

#include "app_translations.h"
#include "components/dialogs/searchable_folder_picker_model.h"
#include "components/dialogs/searchable_node_picker_model.h"
#include "functions/facets.h"
#include "functions/hsl_color.h"
#include "globals/app_state.h"
#include "globals/pending_edits.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QQuickItem>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr double screenMargin = 32;
constexpr double widthFloor = 480;
constexpr double heightFloor = 400;
constexpr double smallScreenHeight = 420;

// The first facet decides a parent's label, icon and colour; a node without facets falls back to
// its kind, which also keeps first() off an empty list.
QString primaryFacet(const Node &node)
{
    return node.facets.isEmpty() ? node.kind : node.facets.first();
}

} // namespace

// std::clamp requires a minimum no greater than its maximum, a rule noteWindowBounds() keeps for
// both directions.
QSizeF NoteWindowBounds::clamp(QSizeF wanted) const
{
    return {std::clamp(wanted.width(), minWidth, maxWidth), std::clamp(wanted.height(), minHeight, maxHeight)};
}

NoteWindowBounds noteWindowBounds(QSizeF screen)
{
    NoteWindowBounds bounds;
    bounds.maxWidth = std::max(0.0, screen.width() - screenMargin);
    // Needs maxWidth first: a screen 400 wide gives 368 for both limits, so a narrow screen fixes
    // the width instead of inverting the range.
    bounds.minWidth = std::min(widthFloor, bounds.maxWidth);
    bounds.minHeight = heightFloor;
    const double largest = screen.height() > smallScreenHeight ? screen.height() - screenMargin : FormattedNoteModalModel::defaultHeight;
    // A screen 425 high leaves 393, which is raised to 400; one 420 high takes the other branch
    // and gets 760.
    bounds.maxHeight = std::max(heightFloor, largest);
    return bounds;
}

FormattedNoteModalModel::FormattedNoteModalModel(QObject *parent)
    : QObject(parent)
{
    setState(nullptr);
    // The loop sees both objects as plain QObject, so the signals are connected by name. One
    // change feeds three signals because parentTitle and saveStateText are translated too but
    // notify through fieldsChanged and savingChanged.
    for (QObject *look : std::initializer_list<QObject *> {TextLookup::instance(), ThemeTokens::instance()}) {
        connect(look, SIGNAL(changed()), this, SIGNAL(lookChanged()));
        connect(look, SIGNAL(changed()), this, SIGNAL(fieldsChanged()));
        connect(look, SIGNAL(changed()), this, SIGNAL(savingChanged()));
    }
}

FormattedNoteModalModel::~FormattedNoteModalModel()
{
    // An inactive timer means no typing is waiting, so a plain teardown leaves the note's times
    // alone. _state turns null if the state was destroyed first, and save() would dereference it.
    if (_state && !_closed && _saveTimer && _saveTimer->isActive())
        save();
}

void FormattedNoteModalModel::setState(AppState *state)
{
    disconnect(_changedConnection);
    disconnect(_flushConnection);
    // Held from here on: a window that outlives its state saves nowhere rather than into
    // another one.
    _state = state ? state : AppState::of();
    AppState *shown = _state;
    if (!shown)
        return;
    _changedConnection = connect(shown, &AppState::changed, this, &FormattedNoteModalModel::onStateChanged);
    // A sign-out or a workspace switch sends the waiting edits first: the typing of the last
    // 400 ms joins them, and the window, whose note belongs to the session being left, closes.
    _flushConnection = connect(PendingEdits::instance(), &PendingEdits::flushing, this, [this](QObject *flushing) {
        if (flushing != _state.data() || _closed || !_loaded)
            return;
        // Saves only waiting typing; an untouched note keeps its times here, unlike in
        // saveAndClose().
        if (_saveTimer && _saveTimer->isActive())
            saveNow();
        // Set before the signal, so a closed() call the view makes in response does not save
        // again, now into a session that is ending.
        _closed = true;
        emit closeRequested();
    });
}

AppState &FormattedNoteModalModel::state() const
{
    return *_state;
}

bool FormattedNoteModalModel::isGerman() const
{
    // The window's other texts follow the views' lookup; these follow it too.
    return TextLookup::instance()->isGerman();
}

void FormattedNoteModalModel::setNoteId(const QString &id)
{
    if (_loaded && id == _note.id)
        return;
    if (const Node *note = state().findNodeById(id)) {
        load(*note);
        return;
    }
    Node missing;
    missing.id = id;
    load(missing);
}

void FormattedNoteModalModel::setNote(const Node &note)
{
    if (_loaded && note.id == _note.id)
        return;
    load(note);
}

void FormattedNoteModalModel::load(const Node &note)
{
    // A pending edit of the note shown so far is not lost to the next one.
    if (_loaded && _saveTimer && _saveTimer->isActive())
        saveNow();
    _note = note;
    _loaded = true;
    _title = note.title;
    _body = note.body.value_or(QString());
    // save() always writes _folder, so a note without an area gets the general folder with its
    // first save, even if nothing was edited.
    _folder = note.area.value_or(AppState::generalNotesFolder);
    _parentId = note.parentId;
    emit noteChanged();
    emit fieldsChanged();
}

void FormattedNoteModalModel::setScreenWidth(double width)
{
    if (width == _screen.width())
        return;
    _screen.setWidth(width);
    emit sizeChanged();
}

void FormattedNoteModalModel::setScreenHeight(double height)
{
    if (height == _screen.height())
        return;
    _screen.setHeight(height);
    emit sizeChanged();
}

QSizeF FormattedNoteModalModel::shownSize() const
{
    // Until a screen size is set, _screen is Qt's invalid size of −1 by −1, and the shown width is
    // 0.
    return noteWindowBounds(_screen).clamp(_size);
}

// Clamps before storing, so a drag past a limit leaves no hidden overshoot: on a screen 900 wide,
// 1040 − 1000 gives 40, stored as 480, and a following drag of 50 gives 530.
void FormattedNoteModalModel::resizeBy(double dx, double dy)
{
    if (dx == 0 && dy == 0)
        return;
    const NoteWindowBounds bounds = noteWindowBounds(_screen);
    // Only the dragged direction is stored; the other keeps its request.
    if (dx != 0)
        _size.setWidth(std::clamp(_size.width() + dx, bounds.minWidth, bounds.maxWidth));
    if (dy != 0)
        _size.setHeight(std::clamp(_size.height() + dy, bounds.minHeight, bounds.maxHeight));
    emit sizeChanged();
}

QString FormattedNoteModalModel::saveStateText() const
{
    return AppTranslations::t(_saving ? u"note_saving"_s : u"note_saved"_s, isGerman());
}

QString FormattedNoteModalModel::saveStateIcon() const
{
    return _saving ? u"\ue10a"_s /* loader-circle */ : u"\ue66e"_s /* cloud-check */;
}

QString FormattedNoteModalModel::folderCaption() const
{
    return isGerman() ? u"ORDNER"_s : u"FOLDER"_s;
}

QString FormattedNoteModalModel::parentCaption() const
{
    return isGerman() ? u"HAUPTAUFGABE"_s : u"PARENT TASK"_s;
}

QString FormattedNoteModalModel::detachTooltip() const
{
    return isGerman() ? u"Zuordnung entfernen"_s : u"Detach parent"_s;
}

QColor FormattedNoteModalModel::noteColor() const
{
    return state().noteColor();
}

// Looks the parent up on each call, so a rename shows after the next signal. Null means no id, an
// empty id or an id the state does not hold; in the last case _parentId stays set and save()
// writes it back.
const Node *FormattedNoteModalModel::parentNode() const
{
    if (!_parentId || _parentId->isEmpty())
        return nullptr;
    return state().findNodeById(*_parentId);
}

QString FormattedNoteModalModel::parentTitle() const
{
    const Node *parent = parentNode();
    return parent ? parent->title : AppTranslations::t(u"formatted_note_parent_node"_s, isGerman());
}

QColor FormattedNoteModalModel::parentTitleColor() const
{
    return hasParent() ? ThemeTokens::instance()->textPrimary() : ThemeTokens::instance()->textMuted();
}

QString FormattedNoteModalModel::parentLabel() const
{
    const Node *parent = parentNode();
    return parent ? facetLabel(primaryFacet(*parent), isGerman()) : QString();
}

QString FormattedNoteModalModel::parentGlyph() const
{
    const Node *parent = parentNode();
    return parent ? QString(QChar(facetIcon(primaryFacet(*parent)))) : u"\ue0cc"_s /* file-text */;
}

QColor FormattedNoteModalModel::parentColor() const
{
    const Node *parent = parentNode();
    return parent ? state().getFacetColor(primaryFacet(*parent)) : state().textMutedColor();
}

QColor FormattedNoteModalModel::parentTileFill() const
{
    return withAlpha(parentColor(), hasParent() ? 0.12 : 0.10);
}

QColor FormattedNoteModalModel::parentBorder() const
{
    return hasParent() ? withAlpha(parentColor(), 0.5) : ThemeTokens::instance()->divider();
}

// A note facet in any position excludes a node, not just the first one. The id test covers an
// edited note that lacks that facet and would otherwise be offered as its own parent.
QList<Node> FormattedNoteModalModel::candidateParents() const
{
    QList<Node> candidates;
    for (const Node &node : state().nodes()) {
        if (node.id == _note.id || node.facets.contains(u"note"_s))
            continue;
        candidates.append(node);
    }
    return candidates;
}

void FormattedNoteModalModel::editTitle(const QString &text)
{
    if (text == _title)
        return;
    // Kept as typed; only save() trims, so a space at the end of a word does not vanish while the
    // user goes on typing.
    _title = text;
    emit noteChanged();
    scheduleSave();
}

void FormattedNoteModalModel::editBody(const QString &markdown)
{
    if (markdown == _body)
        return;
    _body = markdown;
    emit noteChanged();
    scheduleSave();
}

void FormattedNoteModalModel::pickFolder(QQuickItem *context)
{
    showSearchableFolderPicker(context, [self = QPointer(this)](const QString &folder) {
        if (self)
            self->chooseFolder(folder);
    }, _folder);
}

void FormattedNoteModalModel::pickParent(QQuickItem *context)
{
    const bool german = isGerman();
    SearchableNodePickerModel::Options options;
    options.allowNone = true;
    options.noneLabel = german ? u"Keine übergeordnete Aufgabe (Freie Notiz)"_s : u"No parent task (Standalone note)"_s;
    options.selectedId = _parentId.value_or(QString());
    options.onClear = [self = QPointer(this)] {
        if (self)
            self->chooseParent(QString());
    };
    showSearchableNodePicker(context, candidateParents(), [self = QPointer(this)](const QString &id) {
        if (self)
            self->chooseParent(id);
    }, german ? u"Übergeordnete Aufgabe auswählen"_s : u"Select Parent Task"_s, std::move(options));
}

void FormattedNoteModalModel::detachParent()
{
    chooseParent(QString());
}

void FormattedNoteModalModel::chooseFolder(const QString &folder)
{
    _folder = folder;
    emit fieldsChanged();
    saveNow();
}

void FormattedNoteModalModel::chooseParent(const QString &id)
{
    _parentId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    emit fieldsChanged();
    saveNow();
}

void FormattedNoteModalModel::scheduleSave()
{
    setSaving(true);
    if (!_saveTimer) {
        _saveTimer = Clock::current().createTimer(this);
        _saveTimer->setSingleShot(true);
        connect(_saveTimer, &ClockTimer::timeout, this, [this] {
            save();
            setSaving(false);
        });
    }
    // Each edit restarts the wait: edits at 0 and 300 ms lead to one save at 700 ms.
    _saveTimer->stop();
    _saveTimer->start(std::chrono::milliseconds(saveDelayMs));
}

void FormattedNoteModalModel::saveNow()
{
    // Without the stop, the timer would save a second time and move the note's times again.
    if (_saveTimer)
        _saveTimer->stop();
    save();
    setSaving(false);
}

void FormattedNoteModalModel::save()
{
    if (!_loaded || _note.id.isEmpty())
        return;
    // The state's copy carries what changed elsewhere while the window was open (a star, a
    // tag, a status); only the window's own fields and the two times are replaced.
    const Node *current = state().findNodeById(_note.id);
    // A copy, since updateNode() below changes the state this pointer leads into. A note the state
    // does not hold builds on the last version kept here.
    const Node base = current ? *current : _note;
    const QString title = _title.trimmed();
    const QString body = _body.trimmed();
    const QDateTime now = Clock::current().now();
    NodeChanges changes;
    changes.title = title.isEmpty() ? untitledTitle : title;
    // Emptying a field needs its own flag, as an unset value in NodeChanges leaves the field as it
    // was.
    if (body.isEmpty())
        changes.unsetBody = true;
    else
        changes.body = body;
    changes.area = _folder;
    if (_parentId)
        changes.parentId = *_parentId;
    else
        changes.unsetParentId = true;
    changes.updatedAt = now;
    changes.touchedAt = now;
    _note = base.copyWith(changes);
    state().updateNode(_note);
}

void FormattedNoteModalModel::setSaving(bool saving)
{
    if (saving == _saving)
        return;
    _saving = saving;
    emit savingChanged();
}

void FormattedNoteModalModel::saveAndClose()
{
    if (_closed)
        return;
    // Saves even without an edit, so closing renews updatedAt and touchedAt.
    saveNow();
    _closed = true;
    emit closeRequested();
}

void FormattedNoteModalModel::closed()
{
    if (_closed)
        return;
    saveNow();
    _closed = true;
}

// Title and body are not read again, so a change from elsewhere does not overwrite typing; the
// parent's texts and colours are looked up afresh by the views.
void FormattedNoteModalModel::onStateChanged()
{
    emit lookChanged();
    emit fieldsChanged();
}

} // namespace kirt
