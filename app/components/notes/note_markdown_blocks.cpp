#include "note_markdown_blocks.h"

#include "functions/note_markdown.h"
#include "functions/note_text_document.h"
#include "models/note_document.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace kirt {

namespace {

// How the writer groups lines: an embed line, a paragraph and a heading stand alone; runs of
// code, list or quote lines are written as one piece (a fence around the code, list numbers
// counting through the run).
enum class Piece : char { Embed, Code, List, Quote, Heading, Paragraph };

bool runsOn(Piece piece)
{
    return piece == Piece::Code || piece == Piece::List || piece == Piece::Quote;
}

// What a block keeps of the last conversion. Images count as text here: the whole conversion
// writes each image as a token inside the line's text, so an image line belongs to the piece
// its line format gives it.
class BlockEntry : public QTextBlockUserData {
public:
    quint64 stamp = 0;
    // The block's length and format index when converted; a block that no longer has them is
    // converted again even without a report.
    int length = 0;
    int formatIndex = -1;
    QList<NoteOp> ops;
    Piece piece = Piece::Paragraph;
    bool blank = true;
    // Set on the first block of a piece: the stamps of the piece's blocks when it was written,
    // and its Markdown with the empty line that follows every piece.
    std::vector<quint64> pieceStamps;
    QString pieceMarkdown;
};

// Stamps are never reused, not even by another conversion over the same document.
quint64 nextStamp()
{
    static std::atomic<quint64> next {1};
    return next++;
}

void convertBlock(const QTextBlock &block, BlockEntry &entry)
{
    entry.ops.clear();
    const std::optional<NoteAttributes> line = appendBlockOps(entry.ops, block, &entry.blank);
    if (!line) {
        entry.piece = Piece::Embed;
        return;
    }
    const NoteAttributes &lineFormat = *line;
    if (lineFormat.codeBlock)
        entry.piece = Piece::Code;
    else if (lineFormat.list != NoteList::None)
        entry.piece = Piece::List;
    else if (lineFormat.quote)
        entry.piece = Piece::Quote;
    else if (lineFormat.heading > 0)
        entry.piece = Piece::Heading;
    else
        entry.piece = Piece::Paragraph;
}

// The Markdown of a piece as the whole conversion writes it inside a note, with the empty lines
// that end each of its lines' blocks. The writer cuts the line breaks off a note's end, and with
// them any empty paragraph there; a line "X" after the piece keeps them, and is taken off again.
std::optional<QString> writtenPiece(QList<NoteOp> ops)
{
    ops.append(NoteOp::insert(QStringLiteral("X\n")));
    QString written = noteMarkdownFromDocument(NoteDocument::fromOps(ops));
    if (!written.endsWith(QStringLiteral("\n\nX")))
        return std::nullopt;
    written.chop(1);
    return written;
}

} // namespace

NoteMarkdownBlocks::NoteMarkdownBlocks(QTextDocument *document, QObject *parent)
    : QObject(parent), _document(document)
{
    // Reported once an edit has finished, for every change of text or formats, undo and redo
    // included, as long as the document has a layout (the controller makes one).
    connect(_document, &QTextDocument::contentsChange, this, &NoteMarkdownBlocks::forget);
}

NoteMarkdownBlocks::~NoteMarkdownBlocks()
{
    if (!_document)
        return;
    disconnect(_document, nullptr, this, nullptr);
    // A document that outlives this conversion keeps nothing of it.
    for (QTextBlock block = _document->begin(); block.isValid(); block = block.next()) {
        if (dynamic_cast<BlockEntry *>(block.userData()))
            block.setUserData(nullptr);
    }
}

void NoteMarkdownBlocks::forget(int position, int removed, int added)
{
    Q_UNUSED(removed);
    const QTextBlock last = _document->findBlock(position + added);
    for (QTextBlock block = _document->findBlock(position); block.isValid(); block = block.next()) {
        if (dynamic_cast<BlockEntry *>(block.userData()))
            block.setUserData(nullptr);
        if (block == last)
            break;
    }
}

QString NoteMarkdownBlocks::markdown()
{
    if (!_document)
        return {};
    // Every block converted, or its kept form when still valid.
    std::vector<BlockEntry *> entries;
    entries.reserve(size_t(_document->blockCount()));
    bool blank = true;
    for (QTextBlock block = _document->begin(); block.isValid(); block = block.next()) {
        auto *entry = dynamic_cast<BlockEntry *>(block.userData());
        if (!entry || entry->length != block.length() || entry->formatIndex != block.blockFormatIndex()) {
            entry = new BlockEntry;
            entry->stamp = nextStamp();
            entry->length = block.length();
            entry->formatIndex = block.blockFormatIndex();
            convertBlock(block, *entry);
            block.setUserData(entry);
        }
        blank = blank && entry->blank;
        entries.push_back(entry);
    }
    if (blank)
        return {};

    QString out;
    std::vector<quint64> stamps;
    for (size_t i = 0; i < entries.size();) {
        BlockEntry &first = *entries[i];
        size_t end = i + 1;
        if (runsOn(first.piece)) {
            while (end < entries.size() && entries[end]->piece == first.piece)
                ++end;
        }
        stamps.clear();
        for (size_t k = i; k < end; ++k)
            stamps.push_back(entries[k]->stamp);
        if (stamps != first.pieceStamps) {
            QList<NoteOp> ops;
            for (size_t k = i; k < end; ++k)
                ops.append(entries[k]->ops);
            std::optional<QString> written = writtenPiece(ops);
            // Never expected; the whole conversion is the answer should it happen.
            if (!written)
                return noteMarkdownFromDocument(noteDocumentFromTextDocument(*_document));
            first.pieceMarkdown = std::move(*written);
            first.pieceStamps = stamps;
        }
        out += first.pieceMarkdown;
        // A block inside the piece keeps nothing of a piece it once began.
        for (size_t k = i + 1; k < end; ++k) {
            if (!entries[k]->pieceStamps.empty()) {
                entries[k]->pieceStamps.clear();
                entries[k]->pieceMarkdown.clear();
            }
        }
        i = end;
    }
    // As the writer does: only the line breaks after the last piece are cut off.
    qsizetype cut = out.size();
    while (cut > 0 && out[cut - 1] == u'\n')
        --cut;
    out.truncate(cut);
    return out;
}

} // namespace kirt
