/*
 * Turns a list of inserts into one canonical change list and reads it back as lines or text. All
 * building ends in fromOps(): fromLines() and fromPlainText() only prepare inserts for it, and the
 * default constructor holds the same single break that fromOps() gives for an empty list. lines(),
 * plainText() and length() then walk the stored list; lines() relies on its form, above all on the
 * closing break.
 */
#include "models/note_document.h"

namespace kirt {

namespace {

constexpr QChar kEmbedChar = QChar(0xFFFC);

// Appends an insert, merging it into the last one when both are text with equal attributes.
void appendMerged(QList<NoteOp> &ops, NoteOp op)
{
    // Empty text never enters the list, so two equal documents cannot differ by an insert without
    // characters.
    if (!op.embed && op.text.isEmpty())
        return;
    if (!op.embed && !ops.isEmpty()) {
        NoteOp &last = ops.last();
        // The whole attribute sets must agree: an unformatted break joins unformatted text
        // ("Hello" and "\n" become "Hello\n"), while a heading's break stays apart from its title.
        if (!last.embed && last.attributes == op.attributes) {
            last.text += op.text;
            return;
        }
    }
    ops.append(std::move(op));
}

bool endsLine(const QList<NoteOp> &ops)
{
    return !ops.isEmpty() && !ops.last().embed && ops.last().text.endsWith(u'\n');
}

} // namespace

bool NoteAttributes::hasInline() const
{
    return bold || italic || underline || strike || code || !link.isEmpty();
}

bool NoteAttributes::hasLine() const
{
    return heading != 0 || list != NoteList::None || indent != 0 || quote || codeBlock;
}

NoteAttributes NoteAttributes::inlineOnly() const
{
    // Together with lineOnly() this divides the fields into two sets with none left over. A new
    // field must be copied in one of them, or fromOps() and fromLines() drop it.
    NoteAttributes out;
    out.bold = bold;
    out.italic = italic;
    out.underline = underline;
    out.strike = strike;
    out.code = code;
    out.link = link;
    return out;
}

NoteAttributes NoteAttributes::lineOnly() const
{
    NoteAttributes out;
    out.heading = heading;
    out.list = list;
    out.indent = indent;
    out.quote = quote;
    out.codeBlock = codeBlock;
    return out;
}

NoteEmbed NoteEmbed::image(const QString &alt, const QString &source)
{
    return {QStringLiteral("image"), alt, source};
}

NoteEmbed NoteEmbed::divider()
{
    return {QStringLiteral("divider"), {}, {}};
}

NoteOp NoteOp::insert(const QString &text, const NoteAttributes &attributes)
{
    return {text, std::nullopt, attributes};
}

NoteOp NoteOp::insertEmbed(const NoteEmbed &embed)
{
    return {QString(), embed, {}};
}

QString NoteLine::text() const
{
    if (embed)
        return QString(kEmbedChar);
    QString out;
    for (const NoteRun &run : runs)
        out += run.text;
    return out;
}

NoteDocument::NoteDocument() : _ops {NoteOp::insert(QStringLiteral("\n"))}
{ }

NoteDocument NoteDocument::fromOps(const QList<NoteOp> &ops)
{
    NoteDocument doc;
    doc._ops.clear();
    doc._ops.reserve(ops.size() + 1);
    for (const NoteOp &op : ops) {
        if (op.embed) {
            // A block embed takes a line of its own: end the line it would share.
            if (!doc._ops.isEmpty() && !endsLine(doc._ops))
                appendMerged(doc._ops, NoteOp::insert(QStringLiteral("\n")));
            doc._ops.append(NoteOp::insertEmbed(*op.embed));
            continue;
        }
        // One insert may carry both kinds of format: the text between breaks gets the inline part,
        // each break the line part.
        const NoteAttributes inlinePart = op.attributes.inlineOnly();
        const NoteAttributes linePart = op.attributes.lineOnly();
        qsizetype start = 0;
        while (start < op.text.size()) {
            const qsizetype lineBreak = op.text.indexOf(u'\n', start);
            const qsizetype end = lineBreak < 0 ? op.text.size() : lineBreak;
            if (end > start) {
                // Text right after an embed needs a break first. If the text itself starts with a
                // break, end equals start, this is skipped, and that break closes the embed's line
                // without adding an empty one.
                if (!doc._ops.isEmpty() && doc._ops.last().embed)
                    appendMerged(doc._ops, NoteOp::insert(QStringLiteral("\n")));
                appendMerged(doc._ops, NoteOp::insert(op.text.mid(start, end - start), inlinePart));
            }
            if (lineBreak < 0)
                break;
            // Neighbouring breaks with the same line format merge too, so one insert can end
            // several lines; lines() therefore splits at each break.
            appendMerged(doc._ops, NoteOp::insert(QStringLiteral("\n"), linePart));
            start = lineBreak + 1;
        }
    }
    // Reached with no inserts, with text lacking a final break and with an embed at the end.
    if (!endsLine(doc._ops))
        appendMerged(doc._ops, NoteOp::insert(QStringLiteral("\n")));
    return doc;
}

NoteDocument NoteDocument::fromLines(const QList<NoteLine> &lines)
{
    qsizetype count = 0;
    for (const NoteLine &line : lines)
        count += line.runs.size() + 2;
    QList<NoteOp> ops;
    ops.reserve(count);
    for (const NoteLine &line : lines) {
        if (line.embed) {
            ops.append(NoteOp::insertEmbed(*line.embed));
            ops.append(NoteOp::insert(QStringLiteral("\n")));
            continue;
        }
        for (const NoteRun &run : line.runs)
            ops.append(NoteOp::insert(run.text, run.attributes.inlineOnly()));
        ops.append(NoteOp::insert(QStringLiteral("\n"), line.format.lineOnly()));
    }
    return fromOps(ops);
}

NoteDocument NoteDocument::fromPlainText(const QString &text)
{
    return fromOps({NoteOp::insert(text.endsWith(u'\n') ? text : text + u'\n')});
}

QList<NoteLine> NoteDocument::lines() const
{
    QList<NoteLine> out;
    NoteLine current;
    for (const NoteOp &op : _ops) {
        if (op.embed) {
            // The line is not finished yet: the break that follows each embed in the canonical
            // form appends it.
            current.embed = op.embed;
            continue;
        }
        qsizetype start = 0;
        while (start < op.text.size()) {
            const qsizetype lineBreak = op.text.indexOf(u'\n', start);
            const qsizetype end = lineBreak < 0 ? op.text.size() : lineBreak;
            if (end > start) {
                const QString piece = op.text.mid(start, end - start);
                if (!current.runs.isEmpty() && current.runs.last().attributes == op.attributes)
                    current.runs.last().text += piece;
                else
                    current.runs.append({piece, op.attributes});
            }
            if (lineBreak < 0)
                break;
            current.format = op.attributes.lineOnly();
            out.append(std::move(current));
            // A moved-from line has no specified content, so the next one starts from a fresh
            // value.
            current = NoteLine();
            start = lineBreak + 1;
        }
    }
    return out;
}

QString NoteDocument::plainText() const
{
    QString out;
    for (const NoteOp &op : _ops)
        out += op.embed ? QString(kEmbedChar) : op.text;
    return out;
}

qsizetype NoteDocument::length() const
{
    qsizetype total = 0;
    for (const NoteOp &op : _ops)
        total += op.length();
    return total;
}

bool NoteDocument::isBlank() const
{
    // U+FFFC is not white space, so trimmed() keeps it and a lone image or divider is not blank.
    return plainText().trimmed().isEmpty();
}

} // namespace kirt
