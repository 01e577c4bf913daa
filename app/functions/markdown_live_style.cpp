/*
 * Styles Markdown source while keeping every character in place, so marks such as "**" are muted
 * and not removed. Each line gets one style per UTF-16 unit: line rules set them first, inline
 * rules then change them, and equal neighbours are joined into runs. The state of a code fence is
 * passed from line to line, so lines must be handled in order. The same line function serves both
 * the span builder, which walks a whole text, and the highlighter, which keeps the fence state in
 * the document's blocks.
 */
#include "markdown_live_style.h"

#include "support/ecma_regex.h"

#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextDocument>

#include <vector>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

constexpr double baseLineHeight = 1.55;
constexpr double headingLineHeight = 1.35;
constexpr double codeFactor = 0.92;
constexpr double quoteOpacity = 0.85;
const QString monospace = u"monospace"_s;

QRegularExpression pattern(const char16_t *text)
{
    // optimize() compiles the pattern now, so the cost is not met in the middle of styling; each
    // caller keeps the result in a static.
    QRegularExpression expression = ecmaRegex(QStringView(text));
    expression.optimize();
    return expression;
}

const QRegularExpression &headingPattern()
{
    // The length of group 1 is the heading level. White space must follow, so "#tag" and seven
    // hashes are not headings.
    static const QRegularExpression p = pattern(uR"(^(#{1,6})(\s+))");
    return p;
}
const QRegularExpression &quotePattern()
{
    static const QRegularExpression p = pattern(uR"(^(\s*)(>\s?))");
    return p;
}
const QRegularExpression &taskPattern()
{
    // Accepts "-" and "*" but not "+", so "+ [ ] a" is styled as a plain bullet.
    static const QRegularExpression p = pattern(uR"(^(\s*)([-*]\s+)(\[[ xX]\])(\s+))");
    return p;
}
const QRegularExpression &numberedPattern()
{
    static const QRegularExpression p = pattern(uR"(^(\s*)(\d+\.\s+))");
    return p;
}
const QRegularExpression &bulletPattern()
{
    static const QRegularExpression p = pattern(uR"(^(\s*)([-*+]\s+))");
    return p;
}

using Styles = std::vector<MarkdownLiveStyle>;

// Fills from up to but not including to, which must not exceed the size of styles.
void fill(Styles &styles, qsizetype from, qsizetype to, const MarkdownLiveStyle &style)
{
    for (qsizetype i = from; i < to; ++i)
        styles[size_t(i)] = style;
}

// Changes colour and weight only, so a marker keeps the size and line height of its base.
MarkdownLiveStyle markerStyle(const MarkdownLiveStyle &base, const MarkdownLivePalette &palette)
{
    MarkdownLiveStyle marker = base;
    marker.color = palette.muted;
    marker.weight = 400;
    return marker;
}

double headingFactor(qsizetype level)
{
    switch (level) {
    case 1: return 1.7;
    case 2: return 1.4;
    case 3: return 1.2;
    default: return 1.1;
    }
}

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has: 0.5 at opacity 0.85 becomes 0.425.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Sets the styles for what kind of line this is; the first rule that matches wins and the rest are
// skipped. A fence line flips insideFence for the lines after it, so the caller must pass the same
// variable for each line in turn.
void applyLineStyles(QStringView line, bool &insideFence, const MarkdownLiveStyle &base,
    const MarkdownLivePalette &palette, Styles &styles)
{
    const qsizetype length = line.size();
    const MarkdownLiveStyle marker = markerStyle(base, palette);
    qsizetype firstInk = 0;
    while (firstInk < length && isEcmaSpace(line[firstInk].unicode()))
        ++firstInk;
    // Tested before insideFence, or the closing fence would be styled as code and the block would
    // never end. Leading white space and text after the backticks are allowed.
    if (line.mid(firstInk).startsWith(u"```")) {
        insideFence = !insideFence;
        MarkdownLiveStyle fence = marker;
        fence.family = monospace;
        fill(styles, 0, length, fence);
        return;
    }
    if (insideFence) {
        MarkdownLiveStyle code = base;
        code.family = monospace;
        code.fontSize = codeFactor * palette.baseFontSize;
        fill(styles, 0, length, code);
        return;
    }

    QRegularExpressionMatch match = headingPattern().match(line);
    if (match.hasMatch()) {
        MarkdownLiveStyle heading = base;
        heading.fontSize = palette.baseFontSize * headingFactor(match.capturedLength(1));
        heading.weight = 700;
        heading.lineHeight = headingLineHeight;
        // Copied from the heading, not from marker, so the hashes are as large as the title.
        MarkdownLiveStyle headingMarker = heading;
        headingMarker.color = palette.muted;
        headingMarker.weight = 400;
        // In "## Hi" the match ends at 3: units 0 to 2 are marker, 3 and 4 are heading.
        fill(styles, 0, match.capturedEnd(0), headingMarker);
        fill(styles, match.capturedEnd(0), length, heading);
        return;
    }
    match = quotePattern().match(line);
    if (match.hasMatch()) {
        MarkdownLiveStyle quoteMarker = marker;
        quoteMarker.color = palette.note;
        MarkdownLiveStyle rest = base;
        rest.italic = true;
        rest.color = withOpacity(palette.text, quoteOpacity);
        fill(styles, 0, match.capturedEnd(0), quoteMarker);
        fill(styles, match.capturedEnd(0), length, rest);
        return;
    }
    // Must come before the bullet rule, which would also match "- [ ] a" and leave the box
    // unstyled.
    match = taskPattern().match(line);
    if (match.hasMatch()) {
        const QStringView box = match.capturedView(3);
        // The size test guards the index; the middle character of "[x]" tells whether the task is
        // done.
        const bool done = box.size() == 3 && (box[1] == u'x' || box[1] == u'X');
        MarkdownLiveStyle taskMarker = marker;
        taskMarker.weight = 600;
        taskMarker.color = done ? palette.note : palette.muted;
        fill(styles, 0, match.capturedEnd(0), taskMarker);
        // The text of an open task keeps the base style that styles was filled with.
        if (done) {
            MarkdownLiveStyle rest = base;
            rest.color = palette.muted;
            rest.strikeThrough = palette.muted;
            fill(styles, match.capturedEnd(0), length, rest);
        }
        return;
    }
    match = numberedPattern().match(line);
    if (match.hasMatch()) {
        MarkdownLiveStyle numberMarker = marker;
        numberMarker.color = palette.note;
        numberMarker.weight = 600;
        fill(styles, 0, match.capturedEnd(0), numberMarker);
        return;
    }
    match = bulletPattern().match(line);
    if (match.hasMatch()) {
        MarkdownLiveStyle bulletMarker = marker;
        bulletMarker.color = palette.note;
        bulletMarker.weight = 700;
        fill(styles, 0, match.capturedEnd(0), bulletMarker);
    }
}

// One inline mark. Group 1 of the expression must be the content and must start exactly
// openingLength units after the match does, since applyInlineStyles works out the content range
// from that.
struct InlineStep {
    QRegularExpression expression;
    qsizetype openingLength;
    void (*transform)(MarkdownLiveStyle &, const MarkdownLivePalette &);
};

const std::vector<InlineStep> &inlineSteps()
{
    // The steps run in this order on the same styles, and each transform sets only its own fields,
    // so bold and strike-through can combine. Where two steps set the same field, the later one
    // wins. The look-arounds keep "**a**" from also counting as italic, and an image from also
    // counting as a link.
    static const std::vector<InlineStep> steps {
        {pattern(uR"(\*\*(?=\S)(.+?)(?<=\S)\*\*)"), 2,
            [](MarkdownLiveStyle &s, const MarkdownLivePalette &) { s.weight = 700; }},
        {pattern(uR"((?<!\*)\*(?!\*|\s)([^*\n]+?)(?<!\s)\*(?!\*))"), 1,
            [](MarkdownLiveStyle &s, const MarkdownLivePalette &) { s.italic = true; }},
        {pattern(uR"(~~(?=\S)(.+?)(?<=\S)~~)"), 2,
            [](MarkdownLiveStyle &s, const MarkdownLivePalette &p) { s.strikeThrough = p.muted; }},
        {pattern(uR"(<u>(.+?)<\/u>)"), 3,
            [](MarkdownLiveStyle &s, const MarkdownLivePalette &p) { s.underline = p.text; }},
        {pattern(uR"(`([^`\n]+)`)"), 1,
            [](MarkdownLiveStyle &s, const MarkdownLivePalette &p) {
                s.family = monospace;
                // Scales the size already set, so code in a heading stays large: with a base of
                // 16, level 1 gives 27.2 and code in it about 25. The base size is used when no
                // size is set.
                s.fontSize = codeFactor * (s.fontSize > 0 ? s.fontSize : p.baseFontSize);
                s.color = p.note;
            }},
        {pattern(uR"(!\[([^\]\n]*)\]\(([^)\n]*)\))"), 2,
            [](MarkdownLiveStyle &s, const MarkdownLivePalette &p) {
                s.color = p.accent;
                s.italic = true;
            }},
        {pattern(uR"((?<!!)\[([^\]\n]*)\]\(([^)\n]*)\))"), 1,
            [](MarkdownLiveStyle &s, const MarkdownLivePalette &p) {
                s.color = p.accent;
                s.underline = p.accent;
            }},
    };
    return steps;
}

void applyInlineStyles(QStringView line, const MarkdownLivePalette &palette, Styles &styles)
{
    // A line without any character that opens a mark keeps its styles: most lines of a long
    // text are plain prose, and the seven patterns need not look at them.
    bool marked = false;
    // Each pattern needs at least one of these characters; an image starts with "!" but also
    // contains "[". A new step with another opening character must be added here or it will not
    // run on lines without these.
    for (const QChar c : line) {
        if (c == u'*' || c == u'~' || c == u'<' || c == u'`' || c == u'[') {
            marked = true;
            break;
        }
    }
    if (!marked)
        return;
    for (const InlineStep &step : inlineSteps()) {
        QRegularExpressionMatchIterator matches = step.expression.globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const qsizetype start = match.capturedStart(0);
            const qsizetype end = match.capturedEnd(0);
            // For "**ab**" the match is 0 to 6 and the content 2 to 4. In a link the address lies
            // after the content, so it is muted along with the brackets.
            const qsizetype contentStart = start + step.openingLength;
            const qsizetype contentEnd = contentStart + qMax<qsizetype>(0, match.capturedLength(1));
            for (qsizetype i = start; i < end; ++i) {
                MarkdownLiveStyle &style = styles[size_t(i)];
                if (i >= contentStart && i < contentEnd) {
                    step.transform(style, palette);
                } else {
                    // Size and italics from earlier steps stay; only colour and weight are reset.
                    style.color = palette.muted;
                    style.weight = 400;
                }
            }
        }
    }
}

// Extends the last run when the new one touches it and has the same style, so plain lines and the
// line breaks between them become a single run.
void appendRun(QList<MarkdownLiveRun> &runs, qsizetype start, qsizetype length, const MarkdownLiveStyle &style)
{
    if (length <= 0)
        return;
    if (!runs.isEmpty() && runs.last().start + runs.last().length == start && runs.last().style == style) {
        runs.last().length += length;
        return;
    }
    runs.append({start, length, style});
}

} // namespace

MarkdownLiveStyle markdownLiveBaseStyle(const MarkdownLivePalette &palette)
{
    MarkdownLiveStyle base;
    base.color = palette.text;
    base.fontSize = palette.baseFontSize;
    base.lineHeight = baseLineHeight;
    return base;
}

// Returns runs that cover the line without gaps, with positions counted from the line's start; an
// empty line returns none. "**a**" gives 0 to 2, 2 to 3 and 3 to 5. insideFence is both read and
// updated.
QList<MarkdownLiveRun> styleMarkdownLine(QStringView line, bool &insideFence, const MarkdownLivePalette &palette)
{
    const MarkdownLiveStyle base = markdownLiveBaseStyle(palette);
    Styles styles(size_t(line.size()), base);
    // Line styles come first because they overwrite whole ranges, while inline steps adjust what
    // is there.
    applyLineStyles(line, insideFence, base, palette, styles);
    applyInlineStyles(line, palette, styles);
    QList<MarkdownLiveRun> runs;
    qsizetype runStart = 0;
    // Runs one past the last unit so that the final run is closed too; the size test comes first
    // and keeps styles from being read beyond its end.
    for (qsizetype i = 1; i <= line.size(); ++i) {
        if (i == line.size() || !(styles[size_t(i)] == styles[size_t(runStart)])) {
            runs.append({runStart, i - runStart, styles[size_t(runStart)]});
            runStart = i;
        }
    }
    return runs;
}

MarkdownLiveSpans buildMarkdownLiveSpans(const QString &text, const MarkdownLivePalette &palette)
{
    MarkdownLiveSpans spans;
    spans.base = markdownLiveBaseStyle(palette);
    // One empty run carries the base style, so the list of runs is never empty.
    if (text.isEmpty()) {
        spans.runs.append({0, 0, spans.base});
        return spans;
    }
    bool insideFence = false;
    qsizetype lineStart = 0;
    // The last line has no break and ends the loop after it is styled. A text ending in a break
    // has an empty last line, which adds no run.
    while (true) {
        const qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, end - lineStart);
        for (const MarkdownLiveRun &run : styleMarkdownLine(line, insideFence, palette))
            appendRun(spans.runs, lineStart + run.start, run.length, run.style);
        if (lineEnd < 0)
            break;
        // The line break itself keeps the base style.
        appendRun(spans.runs, lineEnd, 1, spans.base);
        lineStart = lineEnd + 1;
    }
    return spans;
}

QTextCharFormat markdownLiveFormat(const MarkdownLiveStyle &style, double uiScale)
{
    QTextCharFormat format;
    format.setForeground(style.color);
    // The pixel size is a whole number: 14.72 at scale 1.25 is 18.4 and becomes 18. The lower
    // bound keeps tiny scales from giving 0.
    format.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(style.fontSize * uiScale)));
    format.setFontWeight(style.weight);
    format.setFontItalic(style.italic);
    format.setFontUnderline(style.underline.has_value());
    if (style.underline)
        format.setUnderlineColor(*style.underline);
    // Only the presence of the strike colour counts here, as a QTextCharFormat has no separate
    // colour for it.
    format.setFontStrikeOut(style.strikeThrough.has_value());
    if (!style.family.isEmpty()) {
        format.setFontFamilies(QStringList {style.family});
        format.setFontStyleHint(QFont::Monospace);
        format.setFontFixedPitch(true);
    }
    return format;
}

MarkdownLiveHighlighter::MarkdownLiveHighlighter(
    QTextDocument *document, const MarkdownLivePalette &palette, double uiScale) :
    QSyntaxHighlighter(document), _palette(palette), _uiScale(uiScale)
{
}

void MarkdownLiveHighlighter::setPalette(const MarkdownLivePalette &palette, double uiScale)
{
    // Restyling goes through the whole document, so it is skipped when nothing has changed. A new
    // palette field must be added here, or a change to it alone is ignored.
    const bool same = palette.text == _palette.text && palette.muted == _palette.muted && palette.note == _palette.note
        && palette.accent == _palette.accent && palette.baseFontSize == _palette.baseFontSize && uiScale == _uiScale;
    if (same)
        return;
    _palette = palette;
    _uiScale = uiScale;
    // Must follow the assignments, because highlightBlock reads both members.
    rehighlight();
}

void MarkdownLiveHighlighter::highlightBlock(const QString &text)
{
    // The block before the first one reports -1, which counts as outside a fence.
    bool insideFence = previousBlockState() == 1;
    for (const MarkdownLiveRun &run : styleMarkdownLine(text, insideFence, _palette))
        setFormat(int(run.start), int(run.length), markdownLiveFormat(run.style, _uiScale));
    // Qt goes on to the next block when this state changes, so typing or deleting a fence restyles
    // the lines below it.
    setCurrentBlockState(insideFence ? 1 : 0);
}

} // namespace kirt
