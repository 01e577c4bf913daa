#pragma once

#include "models/node.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kirt {

struct Edge;

// The notes studio's rules over plain values: which notes a folder and a search show, how many
// notes each folder holds, how wide the columns are, what a card shows and what the folder
// dialogs accept. The section's model and its benchmark share them.

// The folder a note is kept in: its `area`, or "General Notes" when it has none. An empty
// `area` stays empty and so belongs to no folder.
QString noteFolderOf(const Node &note);

// True when the note belongs to the chosen folder ("all" takes every note) and holds the
// search text, compared in lower case over the title and the body, untrimmed.
bool notePassesStudioFilter(const Node &note, const QString &selectedFolder, const QString &search);

// What the section derives from the state on every change.
struct NotesStudioDerived {
    // Indexes into the notes given, in their order.
    QList<qsizetype> visible;
    // Per folder name, the number of all notes kept in it; the search never changes them.
    QHash<QString, int> counts;
    int totalCount = 0;
};
NotesStudioDerived deriveNotesStudio(const QList<Node> &notes, const QString &selectedFolder, const QString &search);
// The two halves of the derivation: the counts hang on the notes alone, so a new search or folder
// needs only the visible ones.
QHash<QString, int> noteFolderCounts(const QList<Node> &notes);
QList<qsizetype> visibleStudioNotes(const QList<Node> &notes, const QString &selectedFolder, const QString &search);
// The same over notes that stay where they are kept, so that collecting them copies no node.
QHash<QString, int> noteFolderCounts(const QList<const Node *> &notes);
QList<qsizetype> visibleStudioNotes(const QList<const Node *> &notes, const QString &selectedFolder, const QString &search);

// The widths of the wide layout's folder column and note list. The folder width is clamped to
// 180 .. max(180, min(800, width / 3)); the list to 260 .. max(260, min(1200, width - taken - 420)),
// where `taken` is the folder width, or the 40 of the collapsed strip.
struct NotesColumnWidths {
    double folder = 0;
    double list = 0;
};
NotesColumnWidths notesColumnWidths(double sectionWidth, double folderWidth, double listWidth, bool foldersShown);

inline constexpr int notesDefaultFolderWidth = 250;
inline constexpr int notesDefaultListWidth = 380;
inline constexpr double notesCollapsedStripWidth = 40;
inline constexpr double notesDividerWidth = 8;

// The task (or other item) a note card links to: the note's parent when it resolves, else the
// other end of the note's first edge that resolves and is a task or goal or carries no note
// facet. None without one.
std::optional<Node> noteLinkedTask(const Node &note, const std::function<const Node *(const QString &)> &findNode,
                                   const QList<Edge> &edges);

// The texts of a note card.
struct NoteCardTexts {
    QString title;
    QString preview;
    QString meta;
};
NoteCardTexts noteCardTexts(const Node &note, bool german);

// The text key of the error the create-folder dialog shows for the typed text, empty when the
// trimmed name may be added. Names compare exactly, "General Notes" included.
QString newFolderNameError(const QString &typed, const QStringList &folders);
// The same for renaming `current`: its own name is no error (nothing is written then).
QString renamedFolderNameError(const QString &current, const QString &typed, const QStringList &folders);

// A new note of the studio, made at `now` in the chosen folder ("General Notes" under "all").
Node newStudioNote(const QDateTime &now, const QString &title, const QString &selectedFolder);

} // namespace kirt
