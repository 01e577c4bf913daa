/*
 * Turns the notes held in the application state into what the notes section shows: folder rows,
 * counts, cards, column widths and the open note. Setters for search, folder, selection and
 * section width store their value and call rebuild(), which derives everything again and hands the
 * visible notes to the card list. Edits to notes, folders and stored widths go to the state, whose
 * change signal leads back to rebuild(). The dialogs share one set of fields, and a generation
 * number lets the folder coroutines check their dialog after a wait.
 */
#include "notes_studio_model.h"

#include "app_translations.h"
#include "functions/layout_utils.h"
#include "globals/app_state.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QTimer>

#include <cmath>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

const QString allFolders = u"all"_s;

} // namespace

// --- The cards

NotesCardListModel::NotesCardListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Compares the ids in order first. With equal ids the rows stay and only dataChanged goes out, so
// a view can keep its delegates and scroll position; a note added, removed or moved resets the
// model. Going from A, B to B, A is a reset, while a new title for A is not.
void NotesCardListModel::show(QList<Node> notes, const QString &selectedId, const AppState *state)
{
    _state = state;
    const bool sameRows = notes.size() == _notes.size()
        && std::equal(notes.cbegin(), notes.cend(), _notes.cbegin(),
            [](const Node &a, const Node &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        _notes = std::move(notes);
        _selectedId = selectedId;
        _cards.assign(size_t(_notes.size()), std::nullopt);
        endResetModel();
        return;
    }
    _notes = std::move(notes);
    _selectedId = selectedId;
    // The made cards are dropped even though the rows match, because a title, the language or a
    // linked task may have changed.
    _cards.assign(size_t(_notes.size()), std::nullopt);
    // With no notes the last row would be -1, which gives no valid index.
    if (!_notes.isEmpty())
        emit dataChanged(index(0), index(int(_notes.size()) - 1));
}

int NotesCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_notes.size());
}

// Makes the card of a row on first read and keeps it, so rows that no view asks for cost no text
// or task lookup. The row must be in range, and the reference holds only until show() assigns new
// slots.
const NotesCardListModel::Card &NotesCardListModel::card(int row) const
{
    std::optional<Card> &slot = _cards[size_t(row)];
    if (!slot) {
        const Node &note = _notes.at(row);
        Card made;
        const bool german = _state && _state->isGerman();
        made.texts = noteCardTexts(note, german);
        if (_state) {
            const AppState *state = _state;
            const std::optional<Node> task = noteLinkedTask(
                note, [state](const QString &id) { return state->findNodeById(id); }, state->getEdgesForNode(note.id));
            if (task) {
                made.taskId = task->id;
                made.taskTitle = task->title;
            }
        }
        slot = std::move(made);
    }
    return *slot;
}

QVariant NotesCardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _notes.size())
        return {};
    const Node &note = _notes.at(index.row());
    switch (role) {
    case NoteIdRole:
        return note.id;
    case SelectedRole:
        return !_selectedId.isEmpty() && note.id == _selectedId;
    case TitleRole:
        return card(index.row()).texts.title;
    case PreviewRole:
        return card(index.row()).texts.preview;
    case MetaRole:
        return card(index.row()).texts.meta;
    case TaskIdRole:
        return card(index.row()).taskId;
    case TaskTitleRole:
        return card(index.row()).taskTitle;
    default:
        return {};
    }
}

QHash<int, QByteArray> NotesCardListModel::roleNames() const
{
    return {{NoteIdRole, "noteId"}, {TitleRole, "title"}, {PreviewRole, "preview"}, {MetaRole, "meta"},
        {TaskIdRole, "taskId"}, {TaskTitleRole, "taskTitle"}, {SelectedRole, "selected"}};
}

// --- The section

NotesStudioModel::NotesStudioModel(QObject *parent)
    : QObject(parent)
    , _cards(new NotesCardListModel(this))
{
    setState(AppState::of());
}

NotesStudioModel::~NotesStudioModel() = default;

void NotesStudioModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    // The source carries collected data from one rebuild to the next, so what came from the former
    // state is dropped before the new one is read.
    _source.clear();
    if (_state)
        connect(_state, &AppState::changed, this, &NotesStudioModel::rebuild);
    rebuild();
}

void NotesStudioModel::setSearchQuery(const QString &query)
{
    if (query == _searchQuery)
        return;
    _searchQuery = query;
    rebuild();
}

void NotesStudioModel::setNewNoteRequest(int request)
{
    // The first value only sets the base: a section created with request 3 makes no note, and a
    // later change to 4 makes one.
    const bool first = !_newNoteRequest.has_value();
    if (!first && *_newNoteRequest == request)
        return;
    _newNoteRequest = request;
    emit changed();
    if (first)
        return;
    // After the current frame, and not at all when the section has gone meanwhile.
    QTimer::singleShot(0, this, &NotesStudioModel::createNewNote);
}

void NotesStudioModel::setSectionWidth(double width)
{
    if (width == _sectionWidth)
        return;
    _sectionWidth = width;
    rebuild();
}

void NotesStudioModel::setWindowWidth(double width)
{
    if (width == _windowWidth)
        return;
    _windowWidth = width;
    // The window width feeds only compact(), so nothing has to be derived again.
    emit changed();
}

bool NotesStudioModel::compact() const
{
    return isCompactLayout(_windowWidth);
}

bool NotesStudioModel::foldersShown() const
{
    return _state && !_state->notesFoldersCollapsed();
}

void NotesStudioModel::rebuild()
{
    if (!_state)
        return;
    // Refreshing comes first because notes, folders and the derived result are all read from the
    // source. The visible entries are positions in its notes list, so both must stem from the same
    // refresh.
    _source.refresh(state());
    const QList<const Node *> &notes = _source.notes();
    _folders = _source.folders();
    _derived = _source.derive(_selectedFolder, _searchQuery);
    // A width being dragged goes before the stored one, so the columns follow the pointer without
    // a write to the state on each move.
    _widths = notesColumnWidths(_sectionWidth, _dragFolderWidth.value_or(state().notesFolderWidth()),
        _dragListWidth.value_or(state().notesListWidth()), foldersShown());

    _folderRows.clear();
    for (const QString &name : std::as_const(_folders)) {
        _folderRows.append(QVariantMap {{u"name"_s, name}, {u"count"_s, _derived.counts.value(name)},
            {u"selected"_s, name == _selectedFolder}, {u"canDelete"_s, name != AppState::generalNotesFolder}});
    }

    QList<Node> visible;
    visible.reserve(_derived.visible.size());
    // The pane shows the selected note only while it is among the visible ones. A search that
    // hides it empties this id but leaves the selection, so the note opens again once the search
    // lets it through.
    _paneNoteId.clear();
    for (const qsizetype at : std::as_const(_derived.visible)) {
        const Node &note = *notes.at(at);
        if (_selectedNoteId && note.id == *_selectedNoteId)
            _paneNoteId = note.id;
        visible.append(note);
    }
    // The cards are renewed before changed() goes out, so a listener reading both sees the same
    // set of notes.
    _cards->show(std::move(visible), _paneNoteId, _state);
    emit changed();
}

QString NotesStudioModel::emptyHeading() const
{
    const int count = int(_derived.visible.size());
    if (_selectedFolder == allFolders)
        return AppTranslations::t(u"notes_studio_all_notes_2"_s, _state && _state->isGerman(), {{u"count"_s, count}});
    return _selectedFolder + u" ("_s + QString::number(count) + u")"_s;
}

bool NotesStudioModel::loading() const
{
    return _state && _state->isLoadingUserData();
}

QColor NotesStudioModel::noteColor() const
{
    return _state ? _state->noteColor() : QColor();
}

void NotesStudioModel::selectFolder(const QString &name)
{
    if (name == _selectedFolder)
        return;
    _selectedFolder = name;
    rebuild();
}

void NotesStudioModel::selectNote(const QString &id)
{
    _selectedNoteId = id;
    rebuild();
}

void NotesStudioModel::closeNote()
{
    _selectedNoteId.reset();
    rebuild();
}

void NotesStudioModel::createNewNote()
{
    if (!_state)
        return;
    const Node note = newStudioNote(clockNow(), state().tr(u"notes_studio_new_note"_s), _selectedFolder);
    QCoro::connect(state().addNode(note), this, [] {});
    // Adding the note may already have caused a rebuild without this selection, so the ids are
    // stored and rebuild() runs once more to open the new note.
    _selectedNoteId = note.id;
    _newNoteId = note.id;
    rebuild();
}

void NotesStudioModel::setFoldersCollapsed(bool collapsed)
{
    if (_state)
        state().setNotesFoldersCollapsed(collapsed);
}

void NotesStudioModel::openTask(const QString &nodeId)
{
    if (!nodeId.isEmpty())
        emit openTaskRequested(nodeId);
}

void NotesStudioModel::dragFolderDivider(double dx)
{
    // The step is added to the width last laid out, not to the one at the start of the drag: from
    // 200, two steps of 5 ask for 205 and then 210, provided the layout grants the first.
    _dragFolderWidth = _widths.folder + dx;
    rebuild();
}

void NotesStudioModel::dragListDivider(double dx)
{
    _dragListWidth = _widths.list + dx;
    rebuild();
}

void NotesStudioModel::endDividerDrag()
{
    if (!_state)
        return;
    // Both widths are read before the state is written, since its change signal can run rebuild()
    // and replace them. The drag values are cleared first as well, so that rebuild uses the stored
    // widths.
    const int folder = int(std::lround(_widths.folder));
    const int list = int(std::lround(_widths.list));
    _dragFolderWidth.reset();
    _dragListWidth.reset();
    state().setNotesColumnWidths(folder, list);
    rebuild();
}

void NotesStudioModel::resetFolderWidth()
{
    // The state takes both widths in one call, so the other column is passed on as it is laid out
    // now.
    if (_state)
        state().setNotesColumnWidths(notesDefaultFolderWidth, int(std::lround(_widths.list)));
}

void NotesStudioModel::resetListWidth()
{
    if (_state)
        state().setNotesColumnWidths(int(std::lround(_widths.folder)), notesDefaultListWidth);
}

bool NotesStudioModel::acceptsDrop(const QString &folderId, const QString &noteId) const
{
    // The entry for all notes is a filter and not a folder a note can lie in. The last test below
    // also refuses the note's own folder, so such a drop writes nothing.
    if (!_state || folderId == allFolders)
        return false;
    const Node *note = state().findNodeById(noteId);
    return note && note->isNote() && noteFolderOf(*note) != folderId;
}

void NotesStudioModel::dropNote(const QString &folderId, const QString &noteId)
{
    if (!acceptsDrop(folderId, noteId))
        return;
    // acceptsDrop() has just found this id, so the lookup is not null here. A copy is changed and
    // handed back, which leaves the held node untouched until updateNode().
    Node moved = *state().findNodeById(noteId);
    moved.area = folderId;
    moved.updatedAt = clockNow();
    state().updateNode(std::move(moved));
}

// --- Dialogs

void NotesStudioModel::openDialog(const QString &kind, const QString &folder)
{
    _dialog = kind;
    _dialogFolder = folder;
    _dialogError.clear();
    // Raised on opening and on closing alike: a coroutine that began at 4 finds 5 or more once its
    // dialog was closed or replaced.
    ++_dialogGeneration;
    emit dialogChanged();
}

void NotesStudioModel::showCreateFolderDialog()
{
    openDialog(u"createFolder"_s, {});
}

void NotesStudioModel::showRenameFolderDialog(const QString &name)
{
    openDialog(u"renameFolder"_s, name);
}

void NotesStudioModel::showDeleteFolderDialog(const QString &name)
{
    if (name == allFolders || name == AppState::generalNotesFolder)
        return;
    openDialog(u"deleteFolder"_s, name);
}

void NotesStudioModel::confirmDeleteNote()
{
    if (!_state || _paneNoteId.isEmpty())
        return;
    const Node *note = state().findNodeById(_paneNoteId);
    // Id and title are kept for the dialog itself, so selecting another note while it is open does
    // not change which note gets deleted.
    _dialogNoteId = _paneNoteId;
    _dialogNoteTitle = note ? note->title : QString();
    openDialog(u"deleteNote"_s, {});
}

void NotesStudioModel::closeDialog()
{
    if (_dialog.isEmpty())
        return;
    _dialog.clear();
    _dialogError.clear();
    ++_dialogGeneration;
    emit dialogChanged();
}

QString NotesStudioModel::dialogText() const
{
    const bool german = _state && _state->isGerman();
    if (_dialog == u"createFolder")
        return AppTranslations::t(u"notes_studio_enter_name_new_notes"_s, german);
    if (_dialog == u"renameFolder")
        return AppTranslations::t(u"notes_studio_enter_new_name"_s, german, {{u"current_name"_s, _dialogFolder}});
    if (_dialog == u"deleteFolder") {
        const qint64 count = _derived.counts.value(_dialogFolder);
        if (count == 0)
            return AppTranslations::t(u"notes_studio_sure_delete_empty_folder"_s, german, {{u"folder_name"_s, _dialogFolder}});
        return AppTranslations::plural(u"notes_studio_sure_delete_folder_notes"_s, count, german,
            {{u"folder_name"_s, _dialogFolder}, {u"note_count"_s, count}});
    }
    if (_dialog == u"deleteNote")
        return AppTranslations::t(u"note_delete_body"_s, german, {{u"title"_s, _dialogNoteTitle}});
    return {};
}

void NotesStudioModel::submitDialog(const QString &typed)
{
    QCoro::connect(submitDialogNow(typed), this, [] {});
}

// The text is taken by value because the coroutine can outlive its caller; a reference could
// dangle after the first wait.
QCoro::Task<void> NotesStudioModel::submitDialogNow(QString typed)
{
    if (!_state)
        co_return;
    const bool german = state().isGerman();
    QString error;
    if (_dialog == u"createFolder")
        error = newFolderNameError(typed, _folders);
    else if (_dialog == u"renameFolder")
        error = renamedFolderNameError(_dialogFolder, typed, _folders);
    // The error is a translation key, empty for a valid name. On an error the dialog stays open
    // with the message, and the delete dialogs have no name to check, so they pass straight
    // through.
    if (!error.isEmpty()) {
        _dialogError = AppTranslations::t(error, german);
        emit dialogChanged();
        co_return;
    }
    const QString name = typed.trimmed();
    const QString folder = _dialogFolder;
    if (_dialog == u"createFolder") {
        co_await createFolder(name);
    } else if (_dialog == u"renameFolder") {
        co_await renameFolder(folder, name);
    } else if (_dialog == u"deleteFolder") {
        co_await deleteFolder(folder);
    } else if (_dialog == u"deleteNote") {
        // This dialog closes before the delete instead of after it, so nothing is left to do once
        // the wait ends. The id is copied first, as another dialog may overwrite the member.
        const QString id = _dialogNoteId;
        closeDialog();
        co_await state().deleteNode(id);
    }
}

QCoro::Task<void> NotesStudioModel::createFolder(QString name)
{
    const QPointer<NotesStudioModel> self(this);
    const int generation = _dialogGeneration;
    _dialogError.clear();
    co_await state().addNoteFolder(name);
    // The model may be gone after the wait, so the pointer is tested before the member call. If
    // the dialog was closed meanwhile, the folder is still added but the selection stays where the
    // user left it.
    if (!self || !dialogStillOpen(generation))
        co_return;
    _selectedFolder = name;
    closeDialog();
    rebuild();
}

QCoro::Task<void> NotesStudioModel::renameFolder(QString current, QString name)
{
    const QPointer<NotesStudioModel> self(this);
    const int generation = _dialogGeneration;
    // The same name again writes nothing.
    if (name != current) {
        co_await state().renameNoteFolder(current, name);
        if (!self || !dialogStillOpen(generation))
            co_return;
    }
    // The selection follows the folder only when that folder was the selected one; otherwise the
    // user's present choice stays.
    if (_selectedFolder == current)
        _selectedFolder = name;
    closeDialog();
    rebuild();
}

QCoro::Task<void> NotesStudioModel::deleteFolder(QString name)
{
    const QPointer<NotesStudioModel> self(this);
    const int generation = _dialogGeneration;
    co_await state().deleteNoteFolder(name);
    if (!self || !dialogStillOpen(generation))
        co_return;
    // A deleted folder cannot stay selected, so the section falls back to all notes. This is set
    // before rebuild(), which filters by the selection.
    if (_selectedFolder == name)
        _selectedFolder = allFolders;
    closeDialog();
    rebuild();
}

} // namespace kirt
