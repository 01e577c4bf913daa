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

bool isLineTerminator(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

// Where the next character the predicate accepts is. Scanners look ahead through this instead
// of rescanning the rest of the line from every marker, which made a long line of unclosed
// markers quadratic.
template<typename Accept> class NextAccepted {
public:
    NextAccepted(qsizetype size, Accept accept) : _size(size), _accept(std::move(accept)) { }

    // The first position at or after from where accept holds; the text's size when none.
    // Positions asked for never decrease, so every character is tested once at most and no
    // table as long as the text is needed (a megabyte of note would need tens of megabytes).
    qsizetype operator()(qsizetype from)
    {
        if (_found < from) {
            _found = from;
            while (_found < _size && !_accept(_found))
                ++_found;
        }
        return _found;
    }

private:
    qsizetype _size;
    Accept _accept;
    qsizetype _found = -1;
};

// A link or image "[text](address)": the whole match, the text and the address.
struct BracketLink {
    qsizetype start;
    qsizetype end;
    qsizetype textStart;
    qsizetype textEnd;
    qsizetype addressStart;
    qsizetype addressEnd;
};

// The links of the text, leftmost first, as the pattern "\[([^\]]*)\]\(([^)]*)\)" finds them:
// opened by "![" for images, by "[" otherwise (not after "!" when notAfterBang). With
// withinLine, text and address stop at a line break ("\n" is excluded from both classes).
std::vector<BracketLink> bracketLinks(QStringView text, bool image, bool notAfterBang, bool withinLine)
{
    const qsizetype n = text.size();
    const auto stops = [&](qsizetype i, QChar end) { return text[i] == end || (withinLine && text[i] == u'\n'); };
    NextAccepted closeBracket(n, [&](qsizetype i) { return stops(i, u']'); });
    NextAccepted closeParen(n, [&](qsizetype i) { return stops(i, u')'); });
    const qsizetype open = image ? 2 : 1;
    std::vector<BracketLink> links;
    qsizetype p = 0;
    while (p + open <= n) {
        const bool opens = image ? text[p] == u'!' && text[p + 1] == u'[' : text[p] == u'[';
        if (!opens || (notAfterBang && p > 0 && text[p - 1] == u'!')) {
            ++p;
            continue;
        }
        const qsizetype bracket = closeBracket(p + open);
        if (bracket + 1 < n && text[bracket] == u']' && text[bracket + 1] == u'(') {
            const qsizetype paren = closeParen(bracket + 2);
            if (paren < n && text[paren] == u')') {
                links.push_back({p, paren + 1, p + open, bracket, bracket + 2, paren});
                p = paren + 1;
                continue;
            }
        }
        ++p;
    }
    return links;
}

// Links and images show only their text: the brackets and the address are hidden.
void hideAroundText(LineMarks &marks, const BracketLink &link)
{
    marks.hide(link.start, link.textStart);
    marks.hide(link.textEnd, link.end);
}

// The links are found in the masked line; their addresses are read from the line as written.
void applyInlineLinks(const QString &masked, const QString &line, LineMarks &marks)
{
    for (const BracketLink &link : bracketLinks(masked, false, true, true)) {
        hideAroundText(marks, link);
        const QString address
            = ecmaTrimmed(QStringView(line).sliced(link.addressStart, link.addressEnd - link.addressStart));
        // A link that could not be opened safely shows as its plain text.
        if (address.isEmpty() || !openableLinkUrl(address))
            continue;
        marks.links.append(address);
        std::fill(marks.link.begin() + link.textStart, marks.link.begin() + link.textEnd, int(marks.links.size() - 1));
    }
}

void applyInlineImages(const QString &line, LineMarks &marks)
{
    for (const BracketLink &link : bracketLinks(line, true, false, true))
        hideAroundText(marks, link);
}

// The spans open…close of one line, leftmost first with the shortest content, as the pattern
// "open(?=\S)(.+?)(?<=\S)close" finds them when tight and "open(.+?)close" otherwise: the
// content has at least one character and no line terminator.
std::vector<std::pair<qsizetype, qsizetype>> delimitedSpans(
    QStringView line, QStringView open, QStringView close, bool tight)
{
    const qsizetype n = line.size();
    NextAccepted closes(n, [&](qsizetype i) {
        return line.sliced(i).startsWith(close) && (!tight || (i > 0 && !isEcmaSpace(line[i - 1].unicode())));
    });
    NextAccepted breaks(n, [&](qsizetype i) { return isLineTerminator(line[i]); });
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    qsizetype p = 0;
    while (p + open.size() < n) {
        const qsizetype content = p + open.size();
        if (line.sliced(p).startsWith(open) && (!tight || !isEcmaSpace(line[content].unicode()))) {
            const qsizetype end = closes(content + 1);
            if (end < n && end <= breaks(content)) {
                spans.emplace_back(p, end + close.size());
                p = end + close.size();
                continue;
            }
        }
        ++p;
    }
    return spans;
}

void markFormat(LineMarks &marks, qsizetype s, qsizetype e, qsizetype open, qsizetype close, quint8 flag)
{
    marks.hide(s, s + open);
    marks.hide(e - close, e);
    marks.style(s + open, e - close, flag);
}

void applyInlineFormat(
    const QString &line, LineMarks &marks, const QRegularExpression &re, qsizetype open, qsizetype close, quint8 flag)
{
    for (auto it = re.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        markFormat(marks, m.capturedStart(0), m.capturedEnd(0), open, close, flag);
    }
}

// The styles between a pair of markers, in the order they are applied.
struct DelimitedStyle {
    QStringView open;
    QStringView close;
    bool tight;
    quint8 flag;
};

constexpr DelimitedStyle kBold {u"**", u"**", true, Bold};
constexpr DelimitedStyle kBoldUnderscores {u"__", u"__", true, Bold};
constexpr DelimitedStyle kUnderline {u"<u>", u"</u>", false, Underline};
constexpr DelimitedStyle kStrikethrough {u"~~", u"~~", true, Strikethrough};

void applyDelimitedStyle(const QString &line, LineMarks &marks, const DelimitedStyle &style)
{
    for (const auto &[s, e] : delimitedSpans(line, style.open, style.close, style.tight))
        markFormat(marks, s, e, style.open.size(), style.close.size(), style.flag);
}

// Italic and code stop at their next marker, so their patterns never rescan a line.
const QRegularExpression &italicPattern()
{
    static const auto re = ecmaRegex(uR"re((?<!\*)\*(?!\*|\s)([^*\n]+?)(?<!\s)\*(?!\*))re");
    return re;
}

// "_" emphasis opens and closes only at the edge of a word, so snake_case stays as written.
const QRegularExpression &underscoreItalicPattern()
{
    static const auto re
        = ecmaRegex(uR"re((?<![\p{L}\p{N}_])_(?![_\s])([^_\n]+?)(?<![\s_])_(?![\p{L}\p{N}_]))re");
    return re;
}

bool isAsciiPunct(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

// The line as the patterns read it: every backslash escape outside a code span is hidden, and
// both of its characters read as a letter, so an escaped "*", "_", "[" or backquote takes part
// in no marker. The escaped character itself still shows, from the line as written.
QString maskEscapes(const QString &line, LineMarks &marks)
{
    QString masked = line;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (c == u'`') {
            // Inside a code span a backslash is a backslash.
            qsizetype close = i + 1;
            while (close < n && line[close] != u'`' && !isLineTerminator(line[close]))
                ++close;
            if (close < n && line[close] == u'`' && close > i + 1)
                i = close;
            continue;
        }
        if (c == u'\\' && i + 1 < n && isAsciiPunct(line[i + 1])) {
            marks.hide(i, i + 1);
            masked[i] = u'a';
            masked[i + 1] = u'a';
            ++i;
        }
    }
    return masked;
}

const QRegularExpression &codePattern()
{
    static const auto re = ecmaRegex(uR"re(`[^`\n]+`)re");
    return re;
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

// Characters belong to one span only when their links go to the same address, whichever link
// of the line they came from.
bool sameLink(const LineMarks &marks, qsizetype a, qsizetype b)
{
    if (marks.link[a] == marks.link[b])
        return true;
    return marks.link[a] >= 0 && marks.link[b] >= 0 && marks.links[marks.link[a]] == marks.links[marks.link[b]];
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

// Every link (or image) replaced by its text, as replacing the pattern
// "\[([^\]]*)\]\([^)]*\)" with "$1" does.
QString replaceLinksByText(const QString &text, bool image)
{
    QString out;
    qsizetype last = 0;
    for (const BracketLink &link : bracketLinks(text, image, false, false)) {
        out += QStringView(text).sliced(last, link.start - last);
        out += QStringView(text).sliced(link.textStart, link.textEnd - link.textStart);
        last = link.end;
    }
    if (last == 0)
        return text;
    out += QStringView(text).sliced(last);
    return out;
}

// A marker at the start of a line: the pattern behind ECMAScript's multi-line "^".
struct LineMarker {
    QRegularExpression re;
    // The pattern opens with "\s*": from every line start inside one run of white space it
    // reaches the same place, so one failed try stands for the whole run. Trying each line
    // start anew made a text of many blank lines quadratic.
    bool leadingSpaceRun;
};

// Every match of the marker at a line start removed, leftmost first. The text must hold no
// unpaired surrogate.
QString removeLineMarkers(const QString &text, const LineMarker &marker)
{
    QString out;
    qsizetype last = 0;
    qsizetype skipUntil = 0;
    const qsizetype n = text.size();
    for (qsizetype p = 0; p < n;) {
        const bool lineStart = p == 0 || isLineTerminator(text[p - 1]);
        if (!lineStart || p < skipUntil) {
            ++p;
            continue;
        }
        // The text is valid UTF-16 (see ecmaMatchable): checking it again on every try would
        // read the whole text once per line.
        const auto m = marker.re.match(text, p, QRegularExpression::NormalMatch,
            QRegularExpression::AnchorAtOffsetMatchOption | QRegularExpression::DontCheckSubjectStringMatchOption);
        if (m.hasMatch() && m.capturedEnd(0) > p) {
            out += QStringView(text).sliced(last, p - last);
            last = m.capturedEnd(0);
            p = last;
            continue;
        }
        if (marker.leadingSpaceRun) {
            skipUntil = p;
            while (skipUntil < n && isEcmaSpace(text[skipUntil].unicode()))
                ++skipUntil;
        }
        ++p;
    }
    if (last == 0)
        return text;
    out += QStringView(text).sliced(last);
    return out;
}


// The text without its inline markers, its escapes undone: what a reader of the formatted text
// sees. "<u>", "</u>", "**", "__" and "~~" go wherever they stand; a code span keeps its text as
// written; a single "*" or "_" goes unless it reads as a character: "*" between two blanks or
// two digits ("a * b", "2*3"), "_" inside a word or between two blanks. An escaped character
// is that character, whatever it is.
QString withoutInlineMarkers(const QString &text)
{
    const qsizetype n = text.size();
    // The ends of the text count as blanks.
    const auto at = [&](qsizetype i) { return i >= 0 && i < n ? text[i] : QChar(u' '); };
    const auto blank = [&](qsizetype i) { return isEcmaSpace(at(i).unicode()); };
    const auto word = [&](qsizetype i) { return at(i).isLetterOrNumber(); };
    const auto digit = [&](qsizetype i) { return at(i).isDigit(); };
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const QStringView rest = QStringView(text).sliced(i);
        if (c == u'\\' && i + 1 < n && isAsciiPunct(text[i + 1])) {
            out += text[i + 1];
            i += 2;
            continue;
        }
        if (c == u'`') {
            qsizetype run = 0;
            while (i + run < n && text[i + run] == u'`')
                ++run;
            const QString fence(run, u'`');
            // The closing run has the same length, not more.
            qsizetype close = text.indexOf(fence, i + run);
            while (close >= 0 && close + run < n && text[close + run] == u'`') {
                qsizetype skip = close;
                while (skip < n && text[skip] == u'`')
                    ++skip;
                close = text.indexOf(fence, skip);
            }
            if (close < 0) {
                i += run;
                continue;
            }
            QStringView content = QStringView(text).sliced(i + run, close - i - run);
            const bool allBlanks = std::all_of(content.begin(), content.end(), [](QChar b) { return b == u' '; });
            if (!allBlanks && content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' '))
                content = content.sliced(1, content.size() - 2);
            out += content;
            i = close + run;
            continue;
        }
        if (rest.startsWith(u"<u>")) {
            i += 3;
            continue;
        }
        if (rest.startsWith(u"</u>")) {
            i += 4;
            continue;
        }
        if ((c == u'*' || c == u'_' || c == u'~') && at(i + 1) == c) {
            i += 2;
            continue;
        }
        if (c == u'*' && !((blank(i - 1) && blank(i + 1)) || (digit(i - 1) && digit(i + 1)))) {
            ++i;
            continue;
        }
        if (c == u'_' && !((word(i - 1) && word(i + 1)) || (blank(i - 1) && blank(i + 1)))) {
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}
} // namespace

QList<FormattedSpan> parseInlineFormatting(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QString line = ecmaMatchable(text);
    LineMarks marks(line.size());
    const QString masked = maskEscapes(line, marks);
    applyInlineLinks(masked, line, marks);
    applyInlineImages(masked, marks);
    applyDelimitedStyle(masked, marks, kBold);
    applyDelimitedStyle(masked, marks, kBoldUnderscores);
    applyInlineFormat(masked, marks, italicPattern(), 1, 1, Italic);
    applyInlineFormat(masked, marks, underscoreItalicPattern(), 1, 1, Italic);
    applyDelimitedStyle(masked, marks, kUnderline);
    applyDelimitedStyle(masked, marks, kStrikethrough);
    applyInlineFormat(masked, marks, codePattern(), 1, 1, Code);

    QList<FormattedSpan> spans;
    qsizetype first = -1; // first code unit of the current span
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (marks.hidden[i])
            continue;
        if (first >= 0 && (marks.styles[i] != marks.styles[first] || !sameLink(marks, i, first)))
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
    // A checklist item previews as an item: its box is a marker, not words.
    static const auto checkbox = ecmaRegex(uR"re(^([ \t]*[-*+][ \t]+)\[[ xX]\](?=[ \t]|$))re", true);
    // A divider line is no words either.
    static const auto divider
        = ecmaRegex(uR"re(^[ \t]{0,3}(?:(?:-[ \t]*){3,}|(?:\*[ \t]*){3,}|(?:_[ \t]*){3,})$)re", true);
    QString unboxed = ecmaMatchable(text);
    unboxed.replace(checkbox, u"\\1"_s);
    unboxed.replace(divider, QString());
    QStringList out;
    for (const FormattedLine &line : parseFormattedText(unboxed)) {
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
    // An empty heading, item or checkbox is written with nothing after its marker.
    static const QList<LineMarker> lineMarkers {
        {ecmaRegex(uR"re(\s{0,3}#{1,6}(?:\s+|$))re", true), false}, // headings
        {ecmaRegex(uR"re(\s{0,3}>\s?)re", true), false},            // quotes
        // dividers
        {ecmaRegex(uR"re([ \t]{0,3}(?:(?:-[ \t]*){3,}|(?:\*[ \t]*){3,}|(?:_[ \t]*){3,})$)re", true), false},
        {ecmaRegex(uR"re(\s*[-*+]\s+\[[ xX]\](?:\s+|$))re", true), true}, // checklist items
        {ecmaRegex(uR"re(\s*[-*+](?:\s+|$))re", true), true},              // bullets
        {ecmaRegex(uR"re(\s*\d+[.)]\s+)re", true), true},                   // numbers
        {ecmaRegex(uR"re(\s*\|.*\|\s*$)re", true), true},                  // table rows, text and all
    };
    static const auto spaceRun = ecmaRegex(uR"re(\s+)re");

    QString text = replaceAll(ecmaMatchable(markdown), fencedCode, u" "_s);
    text = replaceLinksByText(text, true);
    text = replaceLinksByText(text, false);
    for (const LineMarker &marker : lineMarkers)
        text = removeLineMarkers(text, marker);
    text = withoutInlineMarkers(text);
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
