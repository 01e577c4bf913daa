/*
 * Collects the notes, folders and counts from the state again when its node or folder list has
 * changed, and filters the collected notes by folder and search on request.
 */
#include "notes_studio_source.h"

#include "globals/app_state.h"

namespace kirt {

namespace {

template<typename T>
bool sharesData(const QList<T> &held, const QList<T> &current)
{
    // The held copy keeps its buffer alive, so an equal address cannot be a freed buffer reused
    // for other data.
    return held.constData() == current.constData() && held.size() == current.size();
}

} // namespace

void NotesStudioSource::refresh(const AppState &state)
{
    if (_collected && sharesData(_fromNodes, state.nodes()) && sharesData(_fromFolders, state.noteFolders()))
        return;
    _fromNodes = state.nodes();
    _fromFolders = state.noteFolders();
    // Replacing the held nodes may free the ones these pointers refer to, so the old pointers go
    // before the refill.
    _notes.clear();
    // The notes as the state lists them (`AppState::allNotes`), left where they are.
    for (const Node &node : std::as_const(_fromNodes)) {
        if (node.kind == u"note" || node.facets.contains(u"note"))
            _notes.append(&node);
    }
    _folders = state.listedNoteFolders();
    _counts = noteFolderCounts(_notes);
    _collected = true;
}

void NotesStudioSource::clear()
{
    *this = NotesStudioSource();
}

NotesStudioDerived NotesStudioSource::derive(const QString &selectedFolder, const QString &search) const
{
    NotesStudioDerived derived;
    derived.totalCount = int(_notes.size());
    derived.counts = _counts;
    derived.visible = visibleStudioNotes(_notes, selectedFolder, search);
    return derived;
}

} // namespace kirt
