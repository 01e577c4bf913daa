#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>

#include <memory>

class QTextDocument;

namespace kirt {

struct NoteMarkdownStyle;
struct NoteSourceLines;

// The stored Markdown of a note's QTextDocument, the same text as converting the whole document
// (noteMarkdownFromDocument over noteDocumentFromTextDocument), made from what it kept of the
// last conversion. A long note changes a block or two per keystroke, so each block keeps its
// converted form and each run of blocks that the Markdown writes as one piece (a paragraph, a
// heading, an embed line, a run of list or quote lines, a code block) keeps its written text;
// only the pieces with a changed block are written again. A block's kept form goes as soon as
// the document reports a change that touches the block and its content is no longer the same.
//
// Seeded with the body the document was filled from, the pieces keep what the user wrote: a
// piece whose blocks did not change keeps its text to the byte, with the blank lines around it,
// and a piece that is written again uses the markers its blocks were written with (bullet and
// emphasis characters, the case of the checkbox); new blocks take those of the block they came
// from, or the note's.
class NoteMarkdownBlocks : public QObject {
    Q_OBJECT
public:
    explicit NoteMarkdownBlocks(QTextDocument *document, QObject *parent = nullptr);
    ~NoteMarkdownBlocks() override;

    // The body the document holds, and for each of its blocks the body's lines it came from
    // (noteDocumentFromMarkdown). Nothing is kept when they do not match the document.
    void seed(const QString &markdown, const QList<NoteSourceLines> &sources);
    QString markdown();

private:
    void forget(int position, int removed, int added);
    struct Pieces;
    void collect(Pieces &pieces);

    QPointer<QTextDocument> _document;
    // The markers of the note as a whole, for blocks that have none of their own.
    std::unique_ptr<NoteMarkdownStyle> _style;
};

} // namespace kirt
