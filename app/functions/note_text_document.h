#pragma once

#include <QList>

#include <optional>

class QTextBlock;
class QTextDocument;

namespace kirt {

class NoteDocument;
struct NoteAttributes;
struct NoteOp;

// The note editor edits a QTextDocument; these carry a note document into it and back. Inline
// formats map to the character format (weight, italic, underline, strike-out, fixed pitch for
// code, anchors for links), headings to the heading level, lists to text lists (nesting in the
// list indent, checklists as checked or unchecked markers), quotes to the block-quote level,
// code blocks to the code-fence property, dividers to a horizontal ruler and images to image
// formats (source as the name, the alternative text as its property).

// Replaces the whole content of the text document with the note document.
void fillTextDocument(QTextDocument &target, const NoteDocument &note);

// The note document that the text document holds. A soft line break inside a block starts a
// new line of the same format, as the note document has no soft breaks.
NoteDocument noteDocumentFromTextDocument(const QTextDocument &source);

// Appends the operations of one block of such a text document, its closing line break
// included. Answers the block's line format, or nothing for a divider; blank tells whether the
// block holds only white space (no image, no other text).
std::optional<NoteAttributes> appendBlockOps(QList<NoteOp> &ops, const QTextBlock &block, bool *blank = nullptr);

} // namespace kirt
