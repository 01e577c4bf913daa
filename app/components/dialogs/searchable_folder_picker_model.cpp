/*
 * Filters the note folders by the typed text, offers to create a folder when none has that name,
 * and reports the chosen name through a callback. The start call, a new query and the change
 * signals of AppState and TextLookup all end in one rebuild that recomputes the shown rows.
 * Picking runs the callback and then asks to close, while creating awaits the new folder in a
 * coroutine that can outlive the dialog.
 */
#include "searchable_folder_picker_model.h"

#include "dialog_launch.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

FolderPickerRows folderPickerRows(const QStringList &folders, const QString &search)
{
    FolderPickerRows out;
    out.query = search.trimmed();
    const QString needle = out.query.toLower();
    bool named = false;
    for (const QString &folder : folders) {
        const QString lower = folder.toLower();
        if (needle.isEmpty() || lower.contains(needle))
            out.folders.append(folder);
        // Listing needs only a part of the name, but blocking the create entry needs the whole: "
        // Work " lists both "Homework" and "work", and only "work" hides the entry.
        if (lower == needle)
            named = true;
    }
    out.showCreate = !out.query.isEmpty() && !named;
    return out;
}

QHash<QString, int> noteCountsByFolder(const QList<Node> &notes)
{
    QHash<QString, int> counts;
    for (const Node &note : notes) {
        const QString area = note.area.value_or(QString());
        // A missing area and an empty one land under the same key; operator[] starts a new folder
        // at 0 before the increment.
        ++counts[area.isEmpty() ? AppState::generalNotesFolder : area];
    }
    return counts;
}

namespace {

// The work of the create entry, kept apart from the dialog: the folder is added and handed on
// even when the dialog went away meanwhile, unless the user or workspace changed.
QCoro::Task<void> addFolderAndSelect(QPointer<SearchableFolderPickerModel> model, QString name,
                                     std::function<void(const QString &)> onSelect)
{
    // Workspace and load generation are noted before the await, since either may differ once the
    // coroutine resumes.
    const QPointer<AppState> state(AppState::of());
    const std::optional<QString> workspace = state->activeWorkspaceId();
    const qint64 generation = state->loadGeneration();
    co_await state->addNoteFolder(name);
    // The null test must come first, because the other two read through the pointer.
    if (!state || state->activeWorkspaceId() != workspace || state->loadGeneration() != generation)
        co_return;
    if (onSelect)
        onSelect(name);
    if (model)
        emit model->closeRequested();
}

} // namespace

SearchableFolderPickerModel::SearchableFolderPickerModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &SearchableFolderPickerModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SearchableFolderPickerModel::rebuild);
    // Fills the rows at once, so the properties are usable before start brings the callback and
    // the marked folder.
    rebuild();
}

void SearchableFolderPickerModel::start(std::function<void(const QString &)> onSelect, const QString &currentFolder)
{
    _onSelect = std::move(onSelect);
    _current = currentFolder;
    rebuild();
}

void SearchableFolderPickerModel::setQuery(const QString &query)
{
    if (query == _query)
        return;
    _query = query;
    rebuild();
}

QColor SearchableFolderPickerModel::noteColor() const
{
    return AppState::of()->noteColor();
}

void SearchableFolderPickerModel::rebuild()
{
    const AppState &state = *AppState::of();
    const FolderPickerRows rows = folderPickerRows(state.listedNoteFolders(), _query);
    const QHash<QString, int> counts = noteCountsByFolder(state.allNotes());
    const bool german = TextLookup::instance()->isGerman();
    _rows.clear();
    for (const QString &folder : rows.folders) {
        // Counts and the mark go by exact name, unlike the search; a folder without notes has no
        // entry in the hash, and value() then gives 0.
        _rows.append(QVariantMap {{u"name"_s, folder},
            {u"countText"_s, AppTranslations::t(u"folder_picker_note_count"_s, german, {{u"count"_s, counts.value(folder)}})},
            {u"marked"_s, folder == _current}});
    }
    _showCreate = rows.showCreate;
    _createText = rows.showCreate ? AppTranslations::t(u"folder_picker_create"_s, german, {{u"name"_s, rows.query}}) : QString();
    // Emitted last because all properties share this signal and readers must find the new values
    // together.
    emit changed();
}

void SearchableFolderPickerModel::pick(const QString &name)
{
    if (_onSelect)
        _onSelect(name);
    emit closeRequested();
}

void SearchableFolderPickerModel::create()
{
    QCoro::connect(createNow(), this, [] {});
}

QCoro::Task<void> SearchableFolderPickerModel::createNow()
{
    // Worked out again from the current folders instead of trusting _showCreate, so a call with a
    // blank or already used name ends here.
    const FolderPickerRows rows = folderPickerRows(AppState::of()->listedNoteFolders(), _query);
    if (!rows.showCreate)
        co_return;
    const QPointer<SearchableFolderPickerModel> self(this);
    const QString name = rows.query;
    // Name and callback are copied into the coroutine, so nothing of this object is read after the
    // await, when it may be gone.
    std::function<void(const QString &)> onSelect = _onSelect;
    co_await addFolderAndSelect(self, name, onSelect);
}

QObject *showSearchableFolderPicker(QQuickItem *context, std::function<void(const QString &)> onSelect,
                                    const QString &currentFolder)
{
    QObject *dialog = openDialogView(context, u"SearchableFolderPickerDialog"_s);
    if (!dialog)
        return nullptr;
    if (auto *model = dialog->property("model").value<SearchableFolderPickerModel *>())
        model->start(std::move(onSelect), currentFolder);
    return dialog;
}

} // namespace kirt
