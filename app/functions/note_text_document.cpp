/*
 * Carries a note document into a QTextDocument and back, so that an editor can change a note with
 * ordinary Qt text operations. Filling starts a block for each note line: the line's format goes
 * into the block format and a text list, the runs' formats into character formats. Reading walks
 * the blocks in order, turns each into insert operations that end in a line break, and builds the
 * note document from the whole sequence. A property set in one direction is what the other looks
 * for, so the two halves must change together.
 */
#include "functions/note_text_document.h"

#include "models/note_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>

namespace kirt {

namespace {

// Levels count from 0, so they run from 0 to 8 and the table of open lists has 9 slots. Both
// directions clamp to it: a list line with indent 12 is filled as level 8 and reads back as 8.
constexpr int kMaxListLevel = 8;
constexpr QChar kObjectChar = QChar(0xFFFC);
constexpr QChar kLineSeparator = QChar(0x2028);

// Inside a code block the run's own attributes are dropped and only the fixed pitch is set.
// appendBlockOps ignores character formats there, so that pitch does not come back as inline code.
QTextCharFormat charFormatOf(const NoteAttributes &a, bool codeBlock)
{
    QTextCharFormat format;
    if (codeBlock) {
        format.setFontFixedPitch(true);
        return format;
    }
    if (a.bold)
        format.setFontWeight(QFont::Bold);
    if (a.italic)
        format.setFontItalic(true);
    if (a.underline)
        format.setFontUnderline(true);
    if (a.strike)
        format.setFontStrikeOut(true);
    if (a.code)
        format.setFontFixedPitch(true);
    if (!a.link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(a.link);
    }
    return format;
}

NoteAttributes attributesOf(const QTextCharFormat &format)
{
    NoteAttributes a;
    // DemiBold (600) and heavier read as bold, which the next fill writes as Bold (700); Medium
    // (500) reads as plain.
    a.bold = format.fontWeight() >= QFont::DemiBold;
    a.italic = format.fontItalic();
    a.underline = format.fontUnderline();
    a.strike = format.fontStrikeOut();
    a.code = format.fontFixedPitch();
    if (format.isAnchor())
        a.link = format.anchorHref();
    return a;
}

QTextBlockFormat blockFormatOf(const NoteLine &line)
{
    QTextBlockFormat format;
    if (line.embed && line.embed->isDivider()) {
        format.setProperty(
            QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        return format;
    }
    const NoteAttributes &a = line.format;
    if (a.heading > 0)
        format.setHeadingLevel(std::min(a.heading, 6));
    if (a.quote)
        format.setProperty(QTextFormat::BlockQuoteLevel, 1);
    if (a.codeBlock) {
        format.setProperty(QTextFormat::BlockCodeFence, QString(QChar(u'`')));
        format.setNonBreakableLines(true);
    }
    if (a.list == NoteList::Checked)
        format.setMarker(QTextBlockFormat::MarkerType::Checked);
    else if (a.list == NoteList::Unchecked)
        format.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    // A list line keeps its depth in the list format instead; lineFormatOf reads the block indent
    // only for blocks outside a list.
    if (a.list == NoteList::None && a.indent > 0)
        format.setIndent(a.indent);
    return format;
}

// Bullets and checklists share one list kind; each numbered run counts on its own.
QTextListFormat::Style listStyleOf(NoteList list)
{
    return list == NoteList::Ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
}

NoteAttributes lineFormatOf(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    NoteAttributes a;
    a.heading = std::clamp(format.headingLevel(), 0, 6);
    a.quote = format.intProperty(QTextFormat::BlockQuoteLevel) > 0;
    a.codeBlock = format.hasProperty(QTextFormat::BlockCodeFence);
    if (const QTextList *list = block.textList()) {
        const QTextListFormat listFormat = list->format();
        // Undoes the level + 1 of fillTextDocument: list indent 1 is level 0, indent 3 is level 2.
        a.indent = std::clamp(listFormat.indent() - 1, 0, kMaxListLevel);
        // The marker comes before the style, because checklists share the disc style and would
        // otherwise read as bullets. Qt's style values are negative and fall from disc (-1) to
        // decimal (-4) and on to letters and Roman numerals, so the comparison below takes those
        // as ordered too.
        if (format.marker() == QTextBlockFormat::MarkerType::Checked)
            a.list = NoteList::Checked;
        else if (format.marker() == QTextBlockFormat::MarkerType::Unchecked)
            a.list = NoteList::Unchecked;
        else if (listFormat.style() <= QTextListFormat::ListDecimal)
            a.list = NoteList::Ordered;
        else
            a.list = NoteList::Bullet;
    } else {
        a.indent = std::max(0, format.indent());
    }
    return a;
}

} // namespace

void fillTextDocument(QTextDocument &target, const NoteDocument &note)
{
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    struct OpenList {
        QTextList *list = nullptr;
        QTextListFormat::Style style = QTextListFormat::ListDisc;
    };
    // Slot n holds the list that a following line of level n may still join. The text document
    // owns the lists; these pointers are only borrowed during the fill.
    std::array<OpenList, kMaxListLevel + 1> open {};

    const QList<NoteLine> lines = note.lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const NoteLine &line = lines[i];
        const QTextBlockFormat blockFormat = blockFormatOf(line);
        // A cleared document still has one empty block, which the first line takes over; inserting
        // one here too would leave an empty line on top. Later blocks start with a plain character
        // format, so bold or a link does not run on from the line before.
        if (i == 0)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat, QTextCharFormat());

        if (!line.embed && line.format.list != NoteList::None) {
            const int level = std::clamp(line.format.indent, 0, kMaxListLevel);
            const QTextListFormat::Style style = listStyleOf(line.format.list);
            // An item closes the lists nested deeper than itself. For numbered lines of levels 0,
            // 1, 0, 1, the second level 1 line starts a new list at 1, while both level 0 lines
            // count on in the same one.
            for (int deeper = level + 1; deeper <= kMaxListLevel; ++deeper)
                open[deeper] = {};
            if (open[level].list && open[level].style == style) {
                open[level].list->add(cursor.block());
            } else {
                // Also reached when the style changes at the same level, as from bullets to
                // numbers; the new list then replaces the old one in its slot.
                QTextListFormat listFormat;
                listFormat.setStyle(style);
                listFormat.setIndent(level + 1);
                open[level] = {cursor.createList(listFormat), style};
            }
        } else {
            // A line that is no list item ends the lists at all levels, so numbering after it
            // starts again.
            open.fill({});
        }

        if (line.embed) {
            if (line.embed->isImage()) {
                QTextImageFormat image;
                image.setName(line.embed->source);
                image.setProperty(QTextFormat::ImageAltText, line.embed->alt);
                cursor.insertImage(image);
            }
            continue;
        }
        for (const NoteRun &run : line.runs)
            cursor.insertText(run.text, charFormatOf(run.attributes, line.format.codeBlock));
    }
    cursor.endEditBlock();
}

std::optional<NoteAttributes> appendBlockOps(QList<NoteOp> &ops, const QTextBlock &block, bool *blank)
{
    if (blank)
        *blank = true;
    // Length 1 is the block separator alone. Once text stands in a ruler block, it is read as an
    // ordinary line, so the text is kept.
    if (block.length() == 1 && block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        ops.append(NoteOp::insertEmbed(NoteEmbed::divider()));
        ops.append(NoteOp::insert(QStringLiteral("\n")));
        if (blank)
            *blank = false;
        return std::nullopt;
    }
    const NoteAttributes lineFormat = lineFormatOf(block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            // Neighbouring images of equal format share one fragment with one character each, so a
            // fragment of length 2 gives two embeds.
            for (qsizetype k = 0; k < fragment.length(); ++k)
                ops.append(
                    NoteOp::insertEmbed(NoteEmbed::image(image.stringProperty(QTextFormat::ImageAltText), image.name())));
            if (blank)
                *blank = false;
            continue;
        }
        const NoteAttributes inlineFormat = lineFormat.codeBlock ? NoteAttributes() : attributesOf(format);
        // A fragment "a", U+2028, "b" splits into two parts; the line break put between them
        // carries the block's line format, so both lines keep the same heading, quote or list
        // kind.
        const QStringList parts = fragment.text().remove(kObjectChar).split(kLineSeparator);
        for (qsizetype p = 0; p < parts.size(); ++p) {
            if (p > 0)
                ops.append(NoteOp::insert(QStringLiteral("\n"), lineFormat));
            ops.append(NoteOp::insert(parts[p], inlineFormat));
            // An empty part counts as white space too, since all_of holds for an empty range.
            if (blank && !std::all_of(parts[p].cbegin(), parts[p].cend(), [](QChar c) { return c.isSpace(); }))
                *blank = false;
        }
    }
    ops.append(NoteOp::insert(QStringLiteral("\n"), lineFormat));
    return lineFormat;
}

NoteDocument noteDocumentFromTextDocument(const QTextDocument &source)
{
    QList<NoteOp> ops;
    // A text document has at least one block, so even an empty one yields a closing line break.
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next())
        appendBlockOps(ops, block);
    return NoteDocument::fromOps(ops);
}

} // namespace kirt
