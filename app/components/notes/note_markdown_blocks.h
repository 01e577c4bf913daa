#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

namespace kirt {

// The stored Markdown of a note's QTextDocument, the same text as converting the whole document
// (noteMarkdownFromDocument over noteDocumentFromTextDocument), made from what it kept of the
// last conversion. A long note changes a block or two per keystroke, so each block keeps its
// converted form and each run of blocks that the Markdown writes as one piece (a paragraph, a
// heading, an embed line, a run of list or quote lines, a code block) keeps its written text;
// only the pieces with a changed block are written again. A block's kept form goes as soon as
// the document reports a change that touches the block.
class NoteMarkdownBlocks : public QObject {
    Q_OBJECT
public:
    explicit NoteMarkdownBlocks(QTextDocument *document, QObject *parent = nullptr);
    ~NoteMarkdownBlocks() override;

    QString markdown();

private:
    void forget(int position, int removed, int added);

    QPointer<QTextDocument> _document;
};

} // namespace kirt
