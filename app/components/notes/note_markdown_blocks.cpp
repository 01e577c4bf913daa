#include "note_markdown_blocks.h"

#include "functions/note_markdown.h"
#include "functions/note_markdown_codec.h"
#include "functions/note_text_document.h"
#include "models/note_document.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QRegularExpression>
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
    // The block's length and format index when converted; a block that no longer has them, or
    // that a change touched (length -1), is converted again. Its stamp stays when its content
    // came out the same.
    int length = 0;
    int formatIndex = -1;
    QList<NoteOp> ops;
    Piece piece = Piece::Paragraph;
    bool blank = true;
    // The markers the block was written with, when it came from the body.
    std::optional<NoteMarkdownStyle> style;
    // Set on the first block of a piece: the stamps of the piece's blocks when it was written,
    // and its Markdown without the empty lines that follow it.
    std::vector<quint64> pieceStamps;
    QString pieceMarkdown;
    // For the first block of a piece of the body: the text before the piece up to the piece
    // before it (blank lines), the piece's place among the body's pieces, and how many empty
    // paragraphs stood before it. While the pieces around it are the same, the blank lines
    // between them stay as they were. seeded: the piece is still the body's text.
    bool seeded = false;
    QString gapBefore;
    int ordinal = -1;
    int emptiesBefore = 0;
    // For a block of the body: its stamp then (it is unchanged while the stamp is the same),
    // its lines as written, its place among the body's blocks, and the text between it and the
    // block before it.
    quint64 seedStamp = 0;
    QString sourceText;
    int seedIndex = -1;
    QString sourceGapBefore;

    bool emptyParagraph() const { return piece == Piece::Paragraph && blank; }
    bool unchanged() const { return seedStamp != 0 && seedStamp == stamp; }
    void clearPiece()
    {
        pieceStamps.clear();
        pieceMarkdown.clear();
        seeded = false;
        ordinal = -1;
    }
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

// The Markdown of a piece as the whole conversion writes it inside a note, without the empty
// lines that end it. The writer cuts the line breaks off a note's end, and with them any empty
// paragraph there; a line "X" after the piece keeps them, and is taken off again.
std::optional<QString> writtenPiece(QList<NoteOp> ops, const NoteMarkdownStyle &style)
{
    ops.append(NoteOp::insert(QStringLiteral("X\n")));
    QString written = noteMarkdownFromDocument(NoteDocument::fromOps(ops), style);
    if (!written.endsWith(QStringLiteral("\n\nX")))
        return std::nullopt;
    written.chop(3);
    return written;
}

const QString kBlockGap = QStringLiteral("\n\n");

// A numbered item kept as written, with the number the list now gives it: an item typed or
// removed above it counts the rest on.
QString renumbered(const QString &kept, const QString &written)
{
    static const QRegularExpression number(QStringLiteral("^([ \\t]*)(\\d{1,9})(?=[.)])"));
    const QRegularExpressionMatch was = number.match(kept);
    const QRegularExpressionMatch now = number.match(written);
    if (!was.hasMatch() || !now.hasMatch() || was.captured(2) == now.captured(2))
        return kept;
    return QString(kept).replace(was.capturedStart(2), was.capturedLength(2), now.captured(2));
}

} // namespace

struct NoteMarkdownBlocks::Pieces {
    std::vector<BlockEntry *> entries;
    // Each piece as [begin, end) into the entries.
    std::vector<std::pair<size_t, size_t>> ranges;
    bool blank = true;
};

NoteMarkdownBlocks::NoteMarkdownBlocks(QTextDocument *document, QObject *parent)
    : QObject(parent), _document(document), _style(std::make_unique<NoteMarkdownStyle>())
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
        // The entry stays for the markers the block was written with.
        if (auto *entry = dynamic_cast<BlockEntry *>(block.userData()))
            entry->length = -1;
        if (block == last)
            break;
    }
}

void NoteMarkdownBlocks::collect(Pieces &pieces)
{
    pieces.entries.reserve(size_t(_document->blockCount()));
    for (QTextBlock block = _document->begin(); block.isValid(); block = block.next()) {
        auto *entry = dynamic_cast<BlockEntry *>(block.userData());
        if (!entry) {
            entry = new BlockEntry;
            entry->length = -1;
            block.setUserData(entry);
        }
        if (entry->length != block.length() || entry->formatIndex != block.blockFormatIndex()) {
            const QList<NoteOp> oldOps = entry->ops;
            const Piece oldPiece = entry->piece;
            const bool wasConverted = entry->stamp != 0;
            entry->length = block.length();
            entry->formatIndex = block.blockFormatIndex();
            convertBlock(block, *entry);
            // A change that left the content as it was (a format put back, a layout pass) does
            // not make the piece new.
            if (!wasConverted || entry->ops != oldOps || entry->piece != oldPiece)
                entry->stamp = nextStamp();
        }
        pieces.blank = pieces.blank && entry->blank;
        pieces.entries.push_back(entry);
    }
    const auto &entries = pieces.entries;
    for (size_t i = 0; i < entries.size();) {
        size_t end = i + 1;
        if (runsOn(entries[i]->piece)) {
            while (end < entries.size() && entries[end]->piece == entries[i]->piece)
                ++end;
        }
        pieces.ranges.emplace_back(i, end);
        i = end;
    }
}

void NoteMarkdownBlocks::seed(const QString &markdown, const QList<NoteSourceLines> &sources)
{
    if (!_document)
        return;
    QString body = markdown;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = body.split(u'\n');
    *_style = noteMarkdownStyleOf(body);
    Pieces pieces;
    collect(pieces);
    if (qsizetype(pieces.entries.size()) != sources.size())
        return;
    const auto linesOf = [&](qsizetype first, qsizetype last) {
        return lines.mid(first, last - first + 1).join(u'\n');
    };
    for (size_t k = 0; k < pieces.entries.size(); ++k) {
        const NoteSourceLines &source = sources[qsizetype(k)];
        if (source.first < 0 || source.last >= lines.size() || !source.closed)
            continue;
        BlockEntry &entry = *pieces.entries[k];
        entry.sourceText = linesOf(source.first, source.last);
        entry.style = noteMarkdownStyleOf(entry.sourceText, *_style);
        entry.seedStamp = entry.stamp;
        entry.seedIndex = int(k);
        const NoteSourceLines previous = k > 0 ? sources[qsizetype(k) - 1] : NoteSourceLines {};
        // Empty when the text before it is not known: a line break alone then.
        if (previous.last >= 0 && previous.last < source.first) {
            entry.sourceGapBefore = QStringLiteral("\n");
            for (qsizetype l = previous.last + 1; l < source.first; ++l)
                entry.sourceGapBefore += lines[l] + u'\n';
        }
    }
    static const QRegularExpression closingFence(QStringLiteral("^ {0,3}(?:`{3,}|~{3,})[ \\t]*$"));
    qsizetype lastEnd = -1;
    int ordinal = 0;
    int empties = 0;
    for (const auto &[begin, end] : pieces.ranges) {
        BlockEntry &first = *pieces.entries[begin];
        if (first.emptyParagraph()) {
            ++empties;
            continue;
        }
        const qsizetype from = sources[qsizetype(begin)].first;
        const qsizetype to = sources[qsizetype(end - 1)].last;
        bool known = from >= 0 && to >= from && to < lines.size();
        for (size_t k = begin; known && k < end; ++k) {
            const NoteSourceLines &source = sources[qsizetype(k)];
            known = source.first >= from && source.last <= to && source.closed;
        }
        // A code block the body never closed would take in what is written after it.
        if (known && first.piece == Piece::Code)
            known = to > from && closingFence.match(lines[to]).hasMatch();
        if (known) {
            std::vector<quint64> stamps;
            for (size_t k = begin; k < end; ++k)
                stamps.push_back(pieces.entries[k]->stamp);
            QString gap = lastEnd >= 0 ? QStringLiteral("\n") : QString();
            for (qsizetype l = lastEnd + 1; l < from; ++l)
                gap += lines[l] + u'\n';
            first.pieceStamps = std::move(stamps);
            first.pieceMarkdown = linesOf(from, to);
            first.seeded = true;
            first.gapBefore = gap;
            first.ordinal = ordinal;
            first.emptiesBefore = empties;
        }
        lastEnd = std::max(lastEnd, to);
        ++ordinal;
        empties = 0;
    }
}

QString NoteMarkdownBlocks::markdown()
{
    if (!_document)
        return {};
    Pieces pieces;
    collect(pieces);
    if (pieces.blank)
        return {};

    QString out;
    std::vector<quint64> stamps;
    const BlockEntry *previous = nullptr;
    int empties = 0;
    for (const auto &[begin, end] : pieces.ranges) {
        BlockEntry &first = *pieces.entries[begin];
        stamps.clear();
        for (size_t k = begin; k < end; ++k)
            stamps.push_back(pieces.entries[k]->stamp);
        // A block inside the piece keeps nothing of a piece it once began.
        for (size_t k = begin + 1; k < end; ++k) {
            if (!pieces.entries[k]->pieceStamps.empty())
                pieces.entries[k]->clearPiece();
        }
        if (first.emptyParagraph()) {
            first.clearPiece();
            ++empties;
            continue;
        }
        if (stamps != first.pieceStamps) {
            // Each block is written with its own markers; a new block takes those of the block
            // before it in the piece, or the note's.
            std::vector<NoteMarkdownStyle> styles;
            NoteMarkdownStyle current = *_style;
            for (size_t k = begin; k < end; ++k) {
                BlockEntry &entry = *pieces.entries[k];
                if (!entry.style)
                    entry.style = current;
                current = *entry.style;
                styles.push_back(current);
            }
            QList<NoteOp> ops;
            for (size_t k = begin; k < end; ++k)
                ops.append(pieces.entries[k]->ops);
            std::optional<QString> written = writtenPiece(ops, styles.front());
            // Never expected; the whole conversion is the answer should it happen.
            if (!written)
                return noteMarkdownFromDocument(noteDocumentFromTextDocument(*_document), *_style);
            // List and quote lines are one line per block: each takes the line written with its
            // own markers, or keeps its text when it did not change, with the blank lines that
            // stood between it and the line before.
            if (first.piece == Piece::List || first.piece == Piece::Quote) {
                QStringList own = written->split(u'\n');
                const qsizetype count = qsizetype(end - begin);
                for (size_t k = 1; k < styles.size() && own.size() == count; ++k) {
                    if (styles[k] == styles.front() || pieces.entries[begin + k]->unchanged())
                        continue;
                    const std::optional<QString> mine = writtenPiece(ops, styles[k]);
                    const QStringList mineLines = mine ? mine->split(u'\n') : QStringList();
                    if (mineLines.size() == count)
                        own[qsizetype(k)] = mineLines[qsizetype(k)];
                }
                if (own.size() == count) {
                    QString joined;
                    // The body's block last met: the blank lines before a block of the body
                    // stay when the block that stood before it is still the last one before it
                    // (lines typed in between take none).
                    // Two lines that both changed (a run of lines made a list) are written close.
                    const BlockEntry *lastSeed = nullptr;
                    for (qsizetype k = 0; k < count; ++k) {
                        const BlockEntry &entry = *pieces.entries[begin + size_t(k)];
                        if (k > 0) {
                            const bool adjacent = lastSeed && entry.seedIndex == lastSeed->seedIndex + 1
                                && !entry.sourceGapBefore.isEmpty() && (entry.unchanged() || lastSeed->unchanged());
                            joined += adjacent ? entry.sourceGapBefore : QStringLiteral("\n");
                        }
                        if (entry.seedIndex >= 0)
                            lastSeed = &entry;
                        joined += entry.unchanged() ? renumbered(entry.sourceText, own[k]) : own[k];
                    }
                    *written = joined;
                }
            }
            first.pieceMarkdown = std::move(*written);
            first.pieceStamps = stamps;
            first.seeded = false;
        }
        const bool keepGap = first.ordinal >= 0 && first.emptiesBefore == empties
            && (previous ? previous->ordinal >= 0 && previous->ordinal + 1 == first.ordinal : first.ordinal == 0);
        if (keepGap) {
            out += first.gapBefore;
        } else {
            if (previous)
                out += kBlockGap;
            for (int e = 0; e < empties; ++e)
                out += kBlockGap;
        }
        out += first.pieceMarkdown;
        previous = &first;
        empties = 0;
    }
    // As the writer does: only the line breaks after the last piece are cut off.
    qsizetype cut = out.size();
    while (cut > 0 && out[cut - 1] == u'\n')
        --cut;
    out.truncate(cut);
    return out;
}

} // namespace kirt
