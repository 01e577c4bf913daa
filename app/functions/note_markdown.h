#pragma once

#include <QString>
#include <QStringList>

namespace kirt {

class NoteDocument;
struct NoteMarkdownStyle;
struct NoteSourceLines;

// A note's body is stored as Markdown; these convert the editor's document to that form and
// back, carrying image embeds as image lines, and find the stored images a body refers to.

// The Markdown of a document; "" for a blank document. Each image embed becomes a line of its
// own, "![" alt "](" source ")", with "[" and "]" taken out of the alternative text.
QString noteMarkdownFromDocument(const NoteDocument &document);
// The same with the markers of a style (see writeNoteMarkdown).
QString noteMarkdownFromDocument(const NoteDocument &document, const NoteMarkdownStyle &style);

// The document of a stored body; an empty document for blank text. Every image line (an image
// alone on its line, blanks around it allowed) becomes an image embed. Never fails.
NoteDocument noteDocumentFromMarkdown(const QString &markdown);
// The same, telling for every line of the document the lines of the body it came from (see
// readNoteMarkdown); the body's lines are counted after "\r\n" and "\r" became "\n".
NoteDocument noteDocumentFromMarkdown(const QString &markdown, QList<NoteSourceLines> *sources);

// The storage paths of the images a body stores in the app's file storage: for every image line
// whose source begins with "kirt-file://", the rest of the source trimmed, in order, duplicates
// kept, empty ones skipped.
QStringList noteImagePathsIn(const QString &markdown);

// The body with every image line that points into the app's file storage replaced by its
// alternative text (an empty line without one). Other images and all other text stay.
QString noteMarkdownWithoutStoredImages(const QString &markdown);

} // namespace kirt
