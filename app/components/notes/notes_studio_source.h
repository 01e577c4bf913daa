#pragma once

#include "components/notes/notes_studio_values.h"
#include "models/node.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kirt {

class AppState;

// The notes, the listed folders and the folder counts of the notes section, collected from the
// state and kept between rebuilds. The state notifies every change of any kind; a new search, a
// folder choice or a change elsewhere in the state leaves its nodes and kept folders as they
// are, and then nothing is collected again. Whether they are still the same is told by holding
// a copy of the state's two lists: the state never changes a list in place while another copy
// shares it, so a list that still shares the held data is the one collected from. The notes are
// pointers into the held copy of the nodes, which nothing here ever changes, so they stay valid
// until the next collection and no node is copied.
class NotesStudioSource {
public:
    // Collects anew when the state's nodes or kept folders are not the ones collected from.
    void refresh(const AppState &state);
    // Forgets what was collected, so that the next refresh collects.
    void clear();

    const QList<const Node *> &notes() const { return _notes; }
    // "General Notes" first, then the kept folders, then every other folder a node names.
    const QStringList &folders() const { return _folders; }
    // Per folder name, the number of notes kept in it.
    const QHash<QString, int> &counts() const { return _counts; }

    // The visible notes for the chosen folder and search, with the counts and total.
    NotesStudioDerived derive(const QString &selectedFolder, const QString &search) const;

private:
    bool _collected = false;
    QList<Node> _fromNodes;
    QStringList _fromFolders;
    QList<const Node *> _notes;
    QStringList _folders;
    QHash<QString, int> _counts;
};

} // namespace kirt
