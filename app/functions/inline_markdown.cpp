#include "functions/inline_markdown.h"

#include "support/ecma_regex.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

enum StyleFlag : quint8 {
    Bold = 1 << 0,
    Italic = 1 << 1,
    Underline = 1 << 2,
    Strikethrough = 1 << 3,
    Code = 1 << 4,
};

// The marks of every code unit of one line, filled by the pattern passes.
struct LineMarks {
    explicit LineMarks(qsizetype size) : styles(size, 0), hidden(size, false), link(size, -1) { }

    void hide(qsizetype from, qsizetype to) { std::fill(hidden.begin() + from, hidden.begin() + to, true); }
    void style(qsizetype from, qsizetype to, quint8 flag)
    {
        for (qsizetype i = from; i < to; ++i)
            styles[i] |= flag;
    }

    QList<quint8> styles;
    QList<bool> hidden;
    QList<int> link; // index into links, -1 for none
    QStringList links;
};

const QRegularExpression &imageOnlyLine()
{
    static const auto re = ecmaRegex(uR"re(^\s*!\[[^\]\n]*\]\([^)\n]*\)\s*$)re");
    return re;
}

// Links and images show only their text: the brackets and the address are hidden.
void hideAroundText(LineMarks &marks, const QRegularExpressionMatch &m)
{
    marks.hide(m.capturedStart(0), m.capturedStart(1));
    marks.hide(m.capturedEnd(1), m.capturedEnd(0));
}

void applyInlineLinks(const QString &line, LineMarks &marks)
{
    static const auto re = ecmaRegex(uR"re((?<!!)\[([^\]\n]*)\]\(([^)\n]*)\))re");
    for (auto it = re.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        hideAroundText(marks, m);
        const QString address = ecmaTrimmed(m.capturedView(2));
        // A link that could not be opened safely shows as its plain text.
        if (address.isEmpty() || !openableLinkUrl(address))
            continue;
        marks.links.append(address);
        std::fill(marks.link.begin() + m.capturedStart(1), marks.link.begin() + m.capturedEnd(1),
            int(marks.links.size() - 1));
    }
}

void applyInlineImages(const QString &line, LineMarks &marks)
{
    static const auto re = ecmaRegex(uR"re(!\[([^\]\n]*)\]\(([^)\n]*)\))re");
    for (auto it = re.globalMatch(line); it.hasNext();)
        hideAroundText(marks, it.next());
}

void applyInlineFormat(
    const QString &line, LineMarks &marks, const QRegularExpression &re, qsizetype open, qsizetype close, quint8 flag)
{
    for (auto it = re.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        const qsizetype s = m.capturedStart(0);
        const qsizetype e = m.capturedEnd(0);
        marks.hide(s, s + open);
        marks.hide(e - close, e);
        marks.style(s + open, e - close, flag);
    }
}

struct InlineStyle {
    QRegularExpression re;
    qsizetype open;
    qsizetype close;
    quint8 flag;
};

const QList<InlineStyle> &inlineStyles()
{
    static const QList<InlineStyle> styles {
        {ecmaRegex(uR"re(\*\*(?=\S)(.+?)(?<=\S)\*\*)re"), 2, 2, Bold},
        {ecmaRegex(uR"re(__(?=\S)(.+?)(?<=\S)__)re"), 2, 2, Bold},
        {ecmaRegex(uR"re((?<!\*)\*(?!\*|\s)([^*\n]+?)(?<!\s)\*(?!\*))re"), 1, 1, Italic},
        {ecmaRegex(uR"re(<u>(.+?)<\/u>)re"), 3, 4, Underline},
        {ecmaRegex(uR"re(~~(?=\S)(.+?)(?<=\S)~~)re"), 2, 2, Strikethrough},
        {ecmaRegex(uR"re(`[^`\n]+`)re"), 1, 1, Code},
    };
    return styles;
}

FormattedSpan spanStyledAs(const LineMarks &marks, qsizetype i)
{
    FormattedSpan span;
    const quint8 s = marks.styles[i];
    span.bold = s & Bold;
    span.italic = s & Italic;
    span.underline = s & Underline;
    span.strikethrough = s & Strikethrough;
    span.code = s & Code;
    if (marks.link[i] >= 0)
        span.link = marks.links[marks.link[i]];
    return span;
}

std::pair<qsizetype, qsizetype> orderedSelection(const QString &text, qsizetype start, qsizetype end)
{
    const qsizetype size = text.size();
    if (start < 0)
        start = size;
    if (end < 0)
        end = start;
    start = std::clamp<qsizetype>(start, 0, size);
    end = std::clamp<qsizetype>(end, 0, size);
    return {std::min(start, end), std::max(start, end)};
}

bool startsWithScheme(const QString &address, QStringView scheme)
{
    return address.startsWith(scheme, Qt::CaseInsensitive);
}

QString replaceAll(QString text, const QRegularExpression &re, const QString &with)
{
    return text.replace(re, with);
}

} // namespace

QList<FormattedSpan> parseInlineFormatting(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString line = ecmaMatchable(text);
    LineMarks marks(line.size());
    applyInlineLinks(line, marks);
    applyInlineImages(line, marks);
    for (const InlineStyle &style : inlineStyles())
        applyInlineFormat(line, marks, style.re, style.open, style.close, style.flag);

    QList<FormattedSpan> spans;
    qsizetype first = -1; // first code unit of the current span
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (marks.hidden[i])
            continue;
        if (first >= 0 && (marks.styles[i] != marks.styles[first] || marks.link[i] != marks.link[first]))
            first = -1;
        if (first < 0) {
            first = i;
            spans.append(spanStyledAs(marks, i));
        }
        spans.last().text += line[i];
    }
    return spans;
}

QList<FormattedLine> parseFormattedText(const QString &text)
{
    static const auto heading = ecmaRegex(uR"re(^\s{0,3}(#{1,6})\s+)re");
    static const auto quote = ecmaRegex(uR"re(^\s*>\s?)re");
    static const auto numbered = ecmaRegex(uR"re(^\s*(\d+)\.\s+)re");
    static const auto bullet = ecmaRegex(uR"re(^\s*[-*+]\s+)re");

    QList<FormattedLine> lines;
    if (text.isEmpty())
        return lines;
    for (const QString &line : ecmaMatchable(text).split(u'\n')) {
        if (imageOnlyLine().match(line).hasMatch())
            continue;
        FormattedLine out;
        qsizetype rest = 0;
        if (const auto m = heading.match(line); m.hasMatch()) {
            out.headingLevel = int(m.capturedLength(1));
            rest = m.capturedEnd(0);
        } else if (const auto m = quote.match(line); m.hasMatch()) {
            out.quote = true;
            rest = m.capturedEnd(0);
        } else if (const auto m = numbered.match(line); m.hasMatch()) {
            out.number = m.captured(1);
            rest = m.capturedEnd(0);
        } else if (const auto m = bullet.match(line); m.hasMatch()) {
            out.bullet = true;
            rest = m.capturedEnd(0);
        }
        out.spans = parseInlineFormatting(line.mid(rest));
        lines.append(out);
    }
    return lines;
}

QString plainTextPreview(const QString &text)
{
    QStringList out;
    for (const FormattedLine &line : parseFormattedText(text)) {
        QString joined;
        for (const FormattedSpan &span : line.spans)
            joined += span.text;
        joined = ecmaTrimmed(joined);
        if (joined.isEmpty())
            continue;
        if (line.bullet)
            joined.prepend(u"• "_s);
        else if (line.number)
            joined.prepend(*line.number + u". "_s);
        out.append(joined);
    }
    return out.join(u'\n');
}

QString normalizeLinkUrl(const QString &address)
{
    const QString trimmed = ecmaTrimmed(address);
    if (trimmed.isEmpty())
        return {};
    // Schemes are case-insensitive: "HTTPS://x" must not become "https://HTTPS://x".
    if (startsWithScheme(trimmed, u"http://") || startsWithScheme(trimmed, u"https://")
        || startsWithScheme(trimmed, u"mailto:"))
        return trimmed;
    if (trimmed.contains(u'@') && !trimmed.contains(u'/'))
        return u"mailto:"_s + trimmed;
    return u"https://"_s + trimmed;
}

std::optional<QUrl> openableLinkUrl(const QString &address)
{
    const QString normalized = normalizeLinkUrl(address);
    if (normalized.isEmpty())
        return std::nullopt;
    const QUrl url(normalized, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url;
    if (scheme == u"mailto" && !url.path().isEmpty())
        return url;
    return std::nullopt;
}

MarkdownEdit insertSnippet(
    const QString &text, qsizetype selectionStart, qsizetype selectionEnd, const QString &snippet)
{
    const auto [low, high] = orderedSelection(text, selectionStart, selectionEnd);
    QString out = text;
    out.replace(low, high - low, snippet);
    const qsizetype caret = low + snippet.size();
    return {out, caret, caret};
}

MarkdownEdit toggleInlineFormat(
    const QString &text, qsizetype selectionStart, qsizetype selectionEnd, const QString &marker)
{
    const auto [low, high] = orderedSelection(text, selectionStart, selectionEnd);
    const qsizetype m = marker.size();
    QString out = text;
    if (low == high) {
        out.insert(low, marker + marker);
        return {out, low + m, low + m};
    }
    const QStringView selected = QStringView(text).sliced(low, high - low);
    if (selected.size() >= 2 * m && selected.startsWith(marker) && selected.endsWith(marker)) {
        const QString inner = selected.sliced(m, selected.size() - 2 * m).toString();
        out.replace(low, high - low, inner);
        return {out, low, low + inner.size()};
    }
    if (low >= m && high + m <= text.size() && QStringView(text).sliced(low - m, m) == marker
        && QStringView(text).sliced(high, m) == marker) {
        out.remove(high, m);
        out.remove(low - m, m);
        return {out, low - m, high - m};
    }
    out.insert(high, marker);
    out.insert(low, marker);
    return {out, low + m, high + m};
}

QString markdownToPlainText(const QString &markdown)
{
    static const auto fencedCode = ecmaRegex(uR"re(```[\s\S]*?```)re");
    static const auto image = ecmaRegex(uR"re(!\[([^\]]*)\]\([^)]*\))re");
    static const auto link = ecmaRegex(uR"re(\[([^\]]*)\]\([^)]*\))re");
    static const QList<QRegularExpression> lineMarkers {
        ecmaRegex(uR"re(^\s{0,3}#{1,6}\s+)re", true),       // headings
        ecmaRegex(uR"re(^\s{0,3}>\s?)re", true),            // quotes
        ecmaRegex(uR"re(^\s*[-*]\s+\[[ xX]\]\s+)re", true), // checklist items
        ecmaRegex(uR"re(^\s*[-*+]\s+)re", true),            // bullets
        ecmaRegex(uR"re(^\s*\d+\.\s+)re", true),            // numbers
        ecmaRegex(uR"re(^\s*\|.*\|\s*$)re", true),          // table rows, text and all
    };
    static const auto inlineMarkers = ecmaRegex(uR"re(<u>|<\/u>|\*\*|__|~~|`)re");
    static const auto singleStar = ecmaRegex(uR"re((?<![A-Za-z0-9_*])\*(?![\s*]))re");
    static const auto spaceRun = ecmaRegex(uR"re(\s+)re");

    QString text = replaceAll(ecmaMatchable(markdown), fencedCode, u" "_s);
    text = replaceAll(text, image, u"\\1"_s);
    text = replaceAll(text, link, u"\\1"_s);
    for (const QRegularExpression &marker : lineMarkers)
        text = replaceAll(text, marker, QString());
    text = replaceAll(text, inlineMarkers, QString());
    text = replaceAll(text, singleStar, QString());
    text = replaceAll(text, spaceRun, u" "_s);
    return ecmaTrimmed(text);
}

qsizetype countMarkdownWords(const QString &markdown)
{
    const QString plain = markdownToPlainText(markdown);
    if (plain.isEmpty())
        return 0;
    // The plain text has single blanks between its words.
    return plain.count(u' ') + 1;
}

} // namespace kirt
