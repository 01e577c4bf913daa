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

// The markers a note was written with where the reader takes more than one form. The writer
// uses them instead of its own, so that a line the user edits keeps the markers it had.
struct NoteMarkdownStyle {
    QChar bullet = u'*';     // "*", "-" or "+"
    QChar checkBullet = u'-';
    QChar checked = u'X';    // "X" or "x"
    QChar italic = u'_';     // "_" or "*"; inside a word it is always "*"
    QChar bold = u'*';       // "**" or "__"; inside a word it is always "**"
    QChar numberEnd = u'.';  // "." or ")"

    friend bool operator==(const NoteMarkdownStyle &, const NoteMarkdownStyle &) = default;
};
QString writeNoteMarkdown(const NoteDocument &document, const NoteMarkdownStyle &style);

// The source lines each line of a read document came from, counted from 0: for a line of a
// code block the whole block with its fences; -1 for an empty paragraph that stands for blank
// lines. Whether a code block was closed by a fence is told by closed.
struct NoteSourceLines {
    qsizetype first = -1;
    qsizetype last = -1;
    bool closed = true;
};
NoteDocument readNoteMarkdown(const QString &markdown, QList<NoteSourceLines> *sources);
// The markers a stretch of stored Markdown uses; fields it does not show keep the fallback's.
NoteMarkdownStyle noteMarkdownStyleOf(QStringView markdown, const NoteMarkdownStyle &fallback = {});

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
