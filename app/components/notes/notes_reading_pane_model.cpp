/*
 * Keeps the typed title and body of one note apart from the stored note and joins the two in
 * write(). Each edit marks the pane dirty and restarts a single-shot timer; the timer, a folder or
 * task choice, or destruction with edits waiting leads to write(), which updates the node in the
 * state. The state's change signal comes back to onStateChanged(), where the last loaded or
 * written texts tell the pane's own save from a change made elsewhere. A state other than the
 * default has to be set before the note id, because the id is taken once and looked up at that
 * moment.
 */
#include "notes_reading_pane_model.h"

#include "app_translations.h"
#include "components/dialogs/searchable_folder_picker_model.h"
#include "components/dialogs/searchable_node_picker_model.h"
#include "components/notes/notes_studio_values.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "models/node.h"
#include "support/clock.h"

#include <QQuickItem>
#include <QTimer>

namespace kirt {

using namespace Qt::StringLiterals;

NotesReadingPaneModel::NotesReadingPaneModel(QObject *parent)
    : QObject(parent)
    , _saveTimer(Clock::current().createTimer(this))
{
    _saveTimer->setSingleShot(true);
    connect(_saveTimer, &ClockTimer::timeout, this, &NotesReadingPaneModel::save);
    setState(AppState::of());
}

NotesReadingPaneModel::~NotesReadingPaneModel()
{
    _saveTimer->stop();
    if (_dirty)
        save();
}

void NotesReadingPaneModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &NotesReadingPaneModel::onStateChanged);
}

void NotesReadingPaneModel::setNoteId(const QString &id)
{
    // A pane belongs to one note: another note gets a pane of its own, so pending edits can
    // never land on the wrong note.
    if (id == _noteId || !_noteId.isEmpty())
        return;
    _noteId = id;
    const Node *found = _state ? _state->findNodeById(id) : nullptr;
    _given = found ? std::make_unique<Node>(*found) : nullptr;
    const Node note = currentNote();
    _title = note.title;
    _lastTitle = note.title;
    _body = note.body.value_or(QString());
    _lastBody = _body;
    emit noteChanged();
    emit reloaded();
    emit changed();
}

Node NotesReadingPaneModel::currentNote() const
{
    if (_state) {
        if (const Node *found = _state->findNodeById(_noteId))
            return *found;
    }
    return _given ? *_given : Node();
}

QString NotesReadingPaneModel::folderLabel() const
{
    return noteFolderOf(currentNote());
}

QString NotesReadingPaneModel::taskLabel() const
{
    // taskMuted() returning false means the state is set, the note has a parent id and that parent
    // was found, so both dereferences rest on it.
    if (!taskMuted())
        return _state->findNodeById(*currentNote().parentId)->title;
    return AppTranslations::t(u"formatted_note_attach_node"_s, _state && _state->isGerman());
}

bool NotesReadingPaneModel::taskMuted() const
{
    const Node note = currentNote();
    if (!_state || !note.parentId)
        return true;
    const Node *parent = _state->findNodeById(*note.parentId);
    return !parent || parent->title.isEmpty();
}

QString NotesReadingPaneModel::changedText() const
{
    return AppTranslations::t(u"notes_reading_changed"_s, _state && _state->isGerman(),
        {{u"date"_s, formatDayMonthYear(currentNote().updatedAt.toLocalTime())}});
}

bool NotesReadingPaneModel::fullWidth() const
{
    return _state && _state->notesFullWidth();
}

QColor NotesReadingPaneModel::dangerColor() const
{
    return _state ? _state->dangerColor() : QColor();
}

void NotesReadingPaneModel::setDirty(bool dirty)
{
    if (dirty == _dirty)
        return;
    _dirty = dirty;
    emit dirtyChanged();
}

void NotesReadingPaneModel::titleEdited(const QString &text)
{
    if (text == _title)
        return;
    _title = text;
    scheduleSave();
}

void NotesReadingPaneModel::bodyEdited(const QString &markdown)
{
    // The editor reports its content once as it loads; only a change is an edit.
    if (markdown == _body)
        return;
    _body = markdown;
    scheduleSave();
}

void NotesReadingPaneModel::scheduleSave()
{
    setDirty(true);
    // Restarting on each edit counts the delay from the last one: edits at 0 ms and 300 ms give
    // one save at 700 ms.
    _saveTimer->stop();
    _saveTimer->start(std::chrono::milliseconds(saveDelayMs));
}

void NotesReadingPaneModel::save()
{
    write(std::nullopt, std::nullopt, false);
}

void NotesReadingPaneModel::saveMeta(
    const std::optional<QString> &folder, const std::optional<QString> &parentId, bool unsetParent)
{
    write(folder, parentId, unsetParent);
}

void NotesReadingPaneModel::write(
    const std::optional<QString> &folder, const std::optional<QString> &parentId, bool unsetParent)
{
    // Whatever caused this write, it carries the typed texts too, so a save still waiting on the
    // timer is used up here.
    _saveTimer->stop();
    setDirty(false);
    if (!_state)
        return;
    // Starts from the note as it is held now, so fields changed elsewhere since the pane opened
    // are kept.
    Node note = currentNote();
    const QString body = _body.trimmed();
    const QString typed = _title.trimmed();
    // A blank title never replaces the stored one: typing only spaces for a note called "Plan"
    // saves "Plan".
    const QString title = typed.isEmpty() ? note.title : typed;
    // Both texts are remembered before updateNode(), so a change signal caused by this write
    // compares as equal and does not reload the editor under the user.
    _lastTitle = title;
    _lastBody = body;
    note.title = title;
    note.body = body.isEmpty() ? std::nullopt : std::optional<QString>(body);
    const QDateTime now = clockNow();
    note.updatedAt = now;
    note.touchedAt = now;
    if (folder)
        note.area = *folder;
    if (parentId)
        note.parentId = *parentId;
    // Applied after the parent id, so removal wins if a caller passes both.
    if (unsetParent)
        note.parentId.reset();
    _state->updateNode(std::move(note));
}

bool NotesReadingPaneModel::differsFromLoaded(const Node &note) const
{
    // Bodies are compared trimmed because write() trims what it stores while the loaded text may
    // end in blank lines: "Hello\n" and "Hello" count as the same. A missing body equals an empty
    // one.
    return note.title != _lastTitle || note.body.value_or(QString()).trimmed() != _lastBody.trimmed();
}

void NotesReadingPaneModel::onStateChanged()
{
    emit changed();
    if (_dirty || _reloadQueued || !differsFromLoaded(currentNote()))
        return;
    // Taken over after the frame, and only when no edit has started meanwhile.
    _reloadQueued = true;
    // The queued flag folds several state changes into one reload. The note is read again when the
    // call runs, as it may have changed once more or returned to the loaded texts.
    QTimer::singleShot(0, this, [this] {
        _reloadQueued = false;
        const Node note = currentNote();
        if (!_dirty && differsFromLoaded(note))
            reloadFrom(note);
    });
}

void NotesReadingPaneModel::reloadFrom(const Node &note)
{
    _title = note.title;
    _lastTitle = note.title;
    _body = note.body.value_or(QString());
    _lastBody = _body;
    ++_editorRevision;
    // This signal announces title, body and revision together, so all of them are set before it
    // goes out.
    emit reloaded();
}

void NotesReadingPaneModel::pickFolder(QQuickItem *context)
{
    // The picker may answer after the pane has gone; the guarded pointer turns such an answer into
    // nothing.
    const QPointer<NotesReadingPaneModel> self(this);
    showSearchableFolderPicker(context,
        [self](const QString &name) {
            if (self)
                self->saveMeta(name, std::nullopt, false);
        },
        noteFolderOf(currentNote()));
}

void NotesReadingPaneModel::pickTask(QQuickItem *context)
{
    if (!_state)
        return;
    const Node note = currentNote();
    QList<Node> candidates;
    for (const Node &node : _state->nodes()) {
        // Leaves out the note itself and everything marked as a note, so a note can neither be its
        // own parent nor hang under another note through this picker.
        if (node.id != note.id && !node.facets.contains(u"note"_s))
            candidates.append(node);
    }
    const QPointer<NotesReadingPaneModel> self(this);
    const bool german = _state->isGerman();
    SearchableNodePickerModel::Options options;
    options.allowNone = true;
    options.noneLabel = AppTranslations::t(u"formatted_note_parent_node"_s, german);
    options.onClear = [self] {
        if (self)
            self->saveMeta(std::nullopt, std::nullopt, true);
    };
    options.selectedId = note.parentId.value_or(QString());
    showSearchableNodePicker(context, candidates,
        [self](const QString &id) {
            if (!self)
                return;
            // An empty id means no task, so it takes the same path as onClear instead of being
            // stored as a parent id.
            if (id.isEmpty())
                self->saveMeta(std::nullopt, std::nullopt, true);
            else
                self->saveMeta(std::nullopt, id, false);
        },
        AppTranslations::t(u"formatted_note_attach_node"_s, german), std::move(options));
}

} // namespace kirt
