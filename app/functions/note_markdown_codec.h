#pragma once

#include <QString>

class QRegularExpression;
class QRegularExpressionMatch;

namespace kirt {

class NoteDocument;
struct NoteEmbed;

// The Markdown form in which note documents are stored, written and read by the same rules so
// that a stored note opens exactly as it was saved.
//
// Written form: every block is followed by one empty line; a block is a paragraph line, a
// heading ("#" per level and a blank), a run of list lines, a run of quote lines ("> "), a fenced
// code block or an embed line. List lines are indented by two blanks per level and marked "* "
// (bullet), "1. " (numbered, counting per level), "- [ ] " or "- [X] " (checklist). Inline
// formats: "**" bold, "_" italic ("*" inside a word, where "_" cannot work), "~~" strike,
// "<u>" underline, backquotes for code and "[text](address)" for links. Characters that would
// read as markup are escaped with a backslash. An empty paragraph is written as an empty line
// of its own, so that it survives the trip. Trailing white space is removed.
QString writeNoteMarkdown(const NoteDocument &document);

// Reads the stored form and the usual variants of hand-written Markdown ("-" and "+" bullets,
// numbers closed by ")", "x" in checklists, "__" and "*" emphasis, "~~~" fences). Every line of
// the text becomes a line of the document; text that is no markup stays as it is.
NoteDocument readNoteMarkdown(const QString &markdown);

// An image alone on its line, blanks or tabs around it allowed (matched line by line): group 1
// is the alternative text (no "]" in it), group 2 the source.
const QRegularExpression &noteImageLinePattern();
// The alternative text of a matched image line as the document keeps it: without "[", which
// the written form cannot hold, so that the image reads the same after every save.
QString noteImageAlt(const QRegularExpressionMatch &imageLine);

// The Markdown line of an image embed, with "[" and "]" removed from the alternative text.
QString noteImageMarkdown(const NoteEmbed &image);

} // namespace kirt
