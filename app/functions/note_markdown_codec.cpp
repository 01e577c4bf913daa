#include "functions/note_markdown_codec.h"

#include "models/note_document.h"
#include "support/ecma_regex.h"

#include <QHash>
#include <QScopeGuard>
#include <QRegularExpression>

#include <algorithm>

namespace kirt {

namespace {

// How deep a list line can be nested; deeper indentation reads as this level.
constexpr int kMaxIndent = 8;

bool isAsciiPunct(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// ---------------------------------------------------------------------------------------------
// Writing

// The inline marks in the order they are opened, outermost first. Code is innermost because
// nothing inside a code span is read as markup.
enum class Mark { Link, Underline, Bold, Italic, Strike, Code };
constexpr Mark kMarks[] = {Mark::Link, Mark::Underline, Mark::Bold, Mark::Italic, Mark::Strike, Mark::Code};

bool hasMark(const NoteAttributes &a, Mark mark)
{
    switch (mark) {
    case Mark::Link:
        return !a.link.isEmpty();
    case Mark::Underline:
        return a.underline;
    case Mark::Bold:
        return a.bold;
    case Mark::Italic:
        return a.italic;
    case Mark::Strike:
        return a.strike;
    case Mark::Code:
        return a.code;
    }
    return false;
}

struct OpenMark {
    Mark mark;
    QString link;
};

bool sameMark(const OpenMark &open, const NoteAttributes &a)
{
    return hasMark(a, open.mark) && (open.mark != Mark::Link || open.link == a.link);
}

void mergeRuns(QList<NoteRun> &runs)
{
    QList<NoteRun> out;
    out.reserve(runs.size());
    for (NoteRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        if (!out.isEmpty() && out.last().attributes == run.attributes)
            out.last().text += run.text;
        else
            out.append(std::move(run));
    }
    runs = std::move(out);
}

// Emphasis markers cannot open before or close after white space, so bold, italic and strike
// are taken off the white space at the edges of each formatted stretch. Nothing visible is lost.
void trimFormatEdges(QList<NoteRun> &runs, bool NoteAttributes::*field)
{
    QList<NoteRun> out;
    out.reserve(runs.size() + 2);
    qsizetype i = 0;
    while (i < runs.size()) {
        if (!(runs[i].attributes.*field)) {
            out.append(runs[i++]);
            continue;
        }
        qsizetype j = i;
        QString text;
        while (j < runs.size() && runs[j].attributes.*field)
            text += runs[j++].text;
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace())
            ++lead;
        qsizetype trail = 0;
        while (trail < text.size() - lead && text[text.size() - 1 - trail].isSpace())
            ++trail;
        qsizetype offset = 0;
        for (qsizetype k = i; k < j; ++k) {
            const QString &piece = runs[k].text;
            const qsizetype end = offset + piece.size();
            // Cut the run where it crosses the leading or trailing edge.
            const qsizetype cuts[]
                = {offset, std::clamp(lead, offset, end), std::clamp(text.size() - trail, offset, end), end};
            for (int c = 0; c < 3; ++c) {
                if (cuts[c + 1] <= cuts[c])
                    continue;
                NoteRun part {piece.mid(cuts[c] - offset, cuts[c + 1] - cuts[c]), runs[k].attributes};
                if (c != 1)
                    part.attributes.*field = false;
                out.append(std::move(part));
            }
            offset = end;
        }
        i = j;
    }
    runs = std::move(out);
    mergeRuns(runs);
}

// The text of a run with every character escaped that could read as markup.
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar prev = i > 0 ? text[i - 1] : QChar();
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        bool escape = false;
        switch (c.unicode()) {
        case u'\\':
            escape = next.isNull() || isAsciiPunct(next);
            break;
        case u'*':
        case u'`':
        case u'[':
        case u']':
            escape = true;
            break;
        case u'_':
            // Inside a word "_" never reads as emphasis, so names like snake_case stay readable.
            escape = !(isWordChar(prev) && isWordChar(next));
            break;
        case u'~':
            escape = prev.isNull() || next.isNull() || prev == u'~' || next == u'~';
            break;
        case u'<':
            escape = next.isLetter() || next == u'/';
            break;
        default:
            break;
        }
        if (escape)
            out += u'\\';
        out += c;
    }
    return out;
}

// Where a paragraph needs a backslash so that it does not begin like a heading, quote, list
// item or rule; -1 when it needs none.
qsizetype lineStartEscapeAt(const QString &text)
{
    if (text.isEmpty())
        return -1;
    const QChar first = text[0];
    if (first == u'#' || first == u'>')
        return 0;
    if (first == u'-' || first == u'+') {
        const QChar next = text.size() > 1 ? text[1] : QChar(u' ');
        return (next.isSpace() || next == u'-') ? 0 : -1;
    }
    qsizetype digits = 0;
    while (digits < text.size() && digits < 10 && text[digits].unicode() >= u'0' && text[digits].unicode() <= u'9')
        ++digits;
    if (digits > 0 && digits < text.size() && (text[digits] == u'.' || text[digits] == u')')) {
        const QChar after = digits + 1 < text.size() ? text[digits + 1] : QChar(u' ');
        if (after.isSpace())
            return digits;
    }
    return -1;
}

QString codeSpan(const QString &text)
{
    qsizetype longest = 0;
    qsizetype current = 0;
    for (const QChar c : text) {
        current = c == u'`' ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    const QString fence(longest + 1, u'`');
    const bool allSpaces = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
    const bool pad
        = text.startsWith(u'`') || text.endsWith(u'`') || (!allSpaces && text.startsWith(u' ') && text.endsWith(u' '));
    if (pad)
        return fence + u' ' + text + u' ' + fence;
    return fence + text + fence;
}

QString linkDestination(const QString &url)
{
    bool plain = true;
    for (const QChar c : url) {
        if (c.isSpace() || c == u'(' || c == u')' || c == u'<' || c == u'>' || c == u'\\') {
            plain = false;
            break;
        }
    }
    QString out = plain ? QString() : QStringLiteral("<");
    for (const QChar c : url) {
        // An escaped backquote cannot pair with one outside the address into a code span.
        if (c == u'`' || (!plain && (c == u'<' || c == u'>' || c == u'\\')))
            out += u'\\';
        out += c;
    }
    return plain ? out : out + u'>';
}

struct Event {
    enum Kind { Open, Close, Text } kind;
    Mark mark = Mark::Code;
    QString link;
    qsizetype run = -1;
    qsizetype partner = -1;
};

// True when the written text ends with the character and no backslash escapes it.
bool endsWithUnescaped(const QString &written, QChar c)
{
    if (!written.endsWith(c))
        return false;
    qsizetype backslashes = 0;
    while (backslashes < written.size() - 1 && written[written.size() - 2 - backslashes] == u'\\')
        ++backslashes;
    return backslashes % 2 == 0;
}

// Leading white space of a line does not survive reading, and before a paragraph it could
// turn the line into markup; both the writer and the reader leave it out. Blanks inside a code
// span, a link or an underline stay: they are written inside the markup, where they survive.
void dropLeadingBlanks(QList<NoteRun> &runs)
{
    while (!runs.isEmpty() && !runs.first().attributes.code && runs.first().attributes.link.isEmpty()
        && !runs.first().attributes.underline) {
        QString &text = runs.first().text;
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace())
            ++lead;
        text.remove(0, lead);
        if (!text.isEmpty())
            break;
        runs.removeFirst();
    }
}

// The runs of a line as the writer puts them down: inline formats only, merged, without the
// leading blanks and with emphasis taken off the blanks at its edges.
void prepareInlineRuns(QList<NoteRun> &runs)
{
    for (NoteRun &run : runs)
        run.attributes = run.attributes.inlineOnly();
    mergeRuns(runs);
    dropLeadingBlanks(runs);
    trimFormatEdges(runs, &NoteAttributes::bold);
    trimFormatEdges(runs, &NoteAttributes::italic);
    trimFormatEdges(runs, &NoteAttributes::strike);
}

// The Markdown of prepared runs. A paragraph's first text gets the escape that keeps it from
// reading as a heading, quote, list item or rule.
QString inlineMarkup(const QList<NoteRun> &runs, bool paragraph, const NoteMarkdownStyle &style)
{
    QList<Event> events;
    QList<qsizetype> stack; // indices of the open events
    auto closeDownTo = [&](qsizetype keep) {
        while (stack.size() > keep) {
            const qsizetype open = stack.takeLast();
            events[open].partner = events.size();
            events.append({Event::Close, events[open].mark, events[open].link, -1, open});
        }
    };
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const NoteAttributes &a = runs[r].attributes;
        qsizetype keep = 0;
        while (keep < stack.size() && sameMark({events[stack[keep]].mark, events[stack[keep]].link}, a))
            ++keep;
        auto isKept = [&](Mark mark) {
            for (qsizetype k = 0; k < keep; ++k) {
                if (events[stack[k]].mark == mark)
                    return true;
            }
            return false;
        };
        bool opensMore = false;
        for (Mark mark : kMarks)
            opensMore = opensMore || (hasMark(a, mark) && !isKept(mark));
        if (opensMore) {
            for (qsizetype k = 0; k < keep; ++k) {
                if (events[stack[k]].mark == Mark::Code) {
                    keep = k;
                    break;
                }
            }
        }
        closeDownTo(keep);
        // The marks that run on longest open first, around the shorter ones: then none has to
        // be closed and opened again where a shorter one ends, which would put its marker next
        // to a blank where it no longer reads. A code span always sits innermost.
        QList<std::pair<qsizetype, Mark>> opening;
        for (Mark mark : kMarks) {
            if (!hasMark(a, mark) || isKept(mark))
                continue;
            qsizetype end = r + 1;
            while (end < runs.size() && sameMark({mark, a.link}, runs[end].attributes))
                ++end;
            opening.append({mark == Mark::Code ? -1 : end, mark});
        }
        std::stable_sort(
            opening.begin(), opening.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
        for (const auto &[end, mark] : opening) {
            stack.append(events.size());
            events.append({Event::Open, mark, mark == Mark::Link ? a.link : QString(), -1, -1});
        }
        events.append({Event::Text, Mark::Code, {}, r, -1});
    }
    closeDownTo(0);

    // The written text of each text event, so that italic markers can look at their neighbours.
    QList<QString> written(events.size());
    for (qsizetype e = 0; e < events.size(); ++e) {
        if (events[e].kind != Event::Text)
            continue;
        const NoteRun &run = runs[events[e].run];
        if (run.attributes.code) {
            written[e] = codeSpan(run.text);
            continue;
        }
        const qsizetype at = (paragraph && e == 0) ? lineStartEscapeAt(run.text) : -1;
        written[e]
            = at < 0 ? escapeText(run.text) : escapeText(run.text.left(at)) + u'\\' + escapeText(run.text.mid(at));
    }
    auto charBefore = [&](qsizetype e) -> QChar {
        if (e <= 0)
            return QChar();
        return events[e - 1].kind == Event::Text ? written[e - 1].back() : QChar(u'*');
    };
    auto charAfter = [&](qsizetype e) -> QChar {
        if (e + 1 >= events.size())
            return QChar();
        return events[e + 1].kind == Event::Text ? written[e + 1].front() : QChar(u'*');
    };

    QString out;
    for (qsizetype e = 0; e < events.size(); ++e) {
        const Event &event = events[e];
        if (event.kind == Event::Text) {
            out += written[e];
            continue;
        }
        const bool open = event.kind == Event::Open;
        switch (event.mark) {
        case Mark::Link:
            // "!" right before a link would turn it into an image.
            if (open && endsWithUnescaped(out, u'!'))
                out.insert(out.size() - 1, u'\\');
            out += open ? QStringLiteral("[") : QStringLiteral("](") + linkDestination(event.link) + u')';
            break;
        case Mark::Underline:
            out += open ? QStringLiteral("<u>") : QStringLiteral("</u>");
            break;
        case Mark::Bold:
        case Mark::Italic: {
            // "_" and "__" do not work next to a letter of the same word.
            const qsizetype openAt = open ? e : event.partner;
            const qsizetype closeAt = open ? event.partner : e;
            const bool inWord = isWordChar(charBefore(openAt)) || isWordChar(charAfter(closeAt));
            const QChar marker = inWord ? u'*' : (event.mark == Mark::Bold ? style.bold : style.italic);
            out += event.mark == Mark::Bold ? QString(2, marker) : QString(marker);
            break;
        }
        case Mark::Strike:
            out += QStringLiteral("~~");
            break;
        case Mark::Code:
            break; // the code span is written with its text
        }
    }
    return out;
}

QString embedMarkdown(const NoteEmbed &embed)
{
    if (embed.isImage())
        return noteImageMarkdown(embed);
    if (embed.isDivider())
        return QStringLiteral("---");
    return {};
}

QString listMarker(NoteList list, int number, const NoteMarkdownStyle &style)
{
    switch (list) {
    case NoteList::Bullet:
        return style.bullet + QStringLiteral(" ");
    case NoteList::Ordered:
        return QString::number(number) + style.numberEnd + u' ';
    case NoteList::Checked:
        return style.checkBullet + QStringLiteral(" [") + style.checked + QStringLiteral("] ");
    case NoteList::Unchecked:
        return style.checkBullet + QStringLiteral(" [ ] ");
    case NoteList::None:
        break;
    }
    return {};
}

QString codeFence(const QList<NoteLine> &lines, qsizetype from, qsizetype to)
{
    qsizetype longest = 0;
    for (qsizetype i = from; i < to; ++i) {
        qsizetype current = 0;
        for (const QChar c : lines[i].text()) {
            current = c == u'`' ? current + 1 : 0;
            longest = std::max(longest, current);
        }
    }
    return QString(std::max<qsizetype>(3, longest + 1), u'`');
}

// ---------------------------------------------------------------------------------------------
// Reading inline text

struct Piece {
    QString text;
    NoteAttributes attributes;
    // A run of delimiter characters, with how many of them are still unmatched.
    QChar delimiter;
    int count = 0;
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
};

struct Match {
    qsizetype from; // first piece inside
    qsizetype to;   // one past the last piece inside
    bool NoteAttributes::*field;
};

class InlineReader {
public:
    InlineReader(QStringView text, bool linksAllowed) : _s(text), _linksAllowed(linksAllowed) { }

    QList<NoteRun> read();

private:
    void findCodeSpans();
    void findBrackets();
    qsizetype parseLinkTail(qsizetype closeBracket, QString &url) const;
    void flush();
    void processEmphasis();

    QStringView _s;
    bool _linksAllowed;
    QString _buffer;
    std::vector<Piece> _pieces;
    QHash<qsizetype, qsizetype> _codeEnd;      // opening backtick position -> end of the span
    QHash<qsizetype, qsizetype> _bracketMatch; // "[" -> its "]"
};

void InlineReader::findCodeSpans()
{
    struct Run {
        qsizetype pos;
        qsizetype length;
    };
    QList<Run> runs;
    for (qsizetype i = 0; i < _s.size();) {
        if (_s[i] != u'`') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < _s.size() && _s[j] == u'`')
            ++j;
        runs.append({i, j - i});
        i = j;
    }
    if (runs.isEmpty())
        return;
    QHash<qsizetype, QList<qsizetype>> byLength; // run length -> indices into runs, ascending
    for (qsizetype r = 0; r < runs.size(); ++r)
        byLength[runs[r].length].append(r);
    qsizetype blockedUntil = 0;
    bool escaped = false;
    qsizetype scan = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const Run &run = runs[r];
        if (run.pos < blockedUntil)
            continue;
        // A backslash right before the run escapes its first backquote.
        for (; scan < run.pos; ++scan) {
            if (escaped)
                escaped = false;
            else if (_s[scan] == u'\\')
                escaped = true;
        }
        qsizetype pos = run.pos;
        qsizetype length = run.length;
        if (escaped) {
            escaped = false;
            ++pos;
            --length;
            if (length == 0)
                continue;
        }
        const QList<qsizetype> &same = byLength.value(length);
        const auto next = std::upper_bound(same.begin(), same.end(), r);
        if (next != same.end()) {
            const Run &closer = runs[*next];
            _codeEnd.insert(pos, closer.pos + closer.length);
            blockedUntil = closer.pos + closer.length;
        }
        if (blockedUntil > run.pos) {
            scan = blockedUntil;
            escaped = false;
        }
    }
}

void InlineReader::findBrackets()
{
    QList<qsizetype> open;
    for (qsizetype i = 0; i < _s.size(); ++i) {
        const QChar c = _s[i];
        if (c == u'\\' && i + 1 < _s.size() && isAsciiPunct(_s[i + 1])) {
            ++i;
        } else if (c == u'`' && _codeEnd.contains(i)) {
            i = _codeEnd.value(i) - 1;
        } else if (c == u'[') {
            open.append(i);
        } else if (c == u']' && !open.isEmpty()) {
            _bracketMatch.insert(open.takeLast(), i);
        }
    }
}

// Reads "(destination)" or "(destination "title")" right after a "]"; returns the position after
// the ")" or -1.
qsizetype InlineReader::parseLinkTail(qsizetype closeBracket, QString &url) const
{
    qsizetype i = closeBracket + 1;
    const qsizetype n = _s.size();
    if (i >= n || _s[i] != u'(')
        return -1;
    ++i;
    while (i < n && _s[i].isSpace())
        ++i;
    url.clear();
    if (i < n && _s[i] == u'<') {
        ++i;
        while (i < n && _s[i] != u'>') {
            if (_s[i] == u'<')
                return -1;
            if (_s[i] == u'\\' && i + 1 < n && isAsciiPunct(_s[i + 1]))
                ++i;
            url += _s[i++];
        }
        if (i >= n)
            return -1;
        ++i;
    } else {
        int depth = 0;
        while (i < n && !_s[i].isSpace()) {
            const QChar c = _s[i];
            if (c == u'\\' && i + 1 < n && isAsciiPunct(_s[i + 1])) {
                url += _s[i + 1];
                i += 2;
                continue;
            }
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (depth == 0)
                    break;
                --depth;
            }
            url += c;
            ++i;
        }
    }
    while (i < n && _s[i].isSpace())
        ++i;
    if (i < n && (_s[i] == u'"' || _s[i] == u'\'')) {
        const QChar quote = _s[i++];
        while (i < n && _s[i] != quote) {
            if (_s[i] == u'\\' && i + 1 < n)
                ++i;
            ++i;
        }
        if (i >= n)
            return -1;
        ++i;
        while (i < n && _s[i].isSpace())
            ++i;
    }
    if (i >= n || _s[i] != u')')
        return -1;
    return i + 1;
}

void InlineReader::flush()
{
    if (_buffer.isEmpty())
        return;
    _pieces.push_back({_buffer, {}, QChar(), 0, 0, false, false});
    _buffer.clear();
}

QList<NoteRun> InlineReader::read()
{
    findCodeSpans();
    findBrackets();
    static const QRegularExpression autolink(QStringLiteral("\\A<([A-Za-z][A-Za-z0-9+.-]{1,31}:[^<>\\s]*)>"));

    const qsizetype n = _s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = _s[i];
        if (c == u'\\' && i + 1 < n && isAsciiPunct(_s[i + 1])) {
            _buffer += _s[i + 1];
            i += 2;
            continue;
        }
        if (c == u'`') {
            const auto end = _codeEnd.constFind(i);
            qsizetype length = 0;
            while (i + length < n && _s[i + length] == u'`')
                ++length;
            if (end == _codeEnd.constEnd()) {
                _buffer += _s.mid(i, length);
                i += length;
                continue;
            }
            QString content = _s.mid(i + length, *end - 2 * length - i).toString();
            const bool allSpaces = std::all_of(content.begin(), content.end(), [](QChar ch) { return ch == u' '; });
            if (!allSpaces && content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' '))
                content = content.mid(1, content.size() - 2);
            flush();
            NoteAttributes code;
            code.code = true;
            _pieces.push_back({content, code, QChar(), 0, 0, false, false});
            i = *end;
            continue;
        }
        if (c == u'<') {
            const QStringView rest = _s.mid(i);
            if (rest.startsWith(u"<u>") || rest.startsWith(u"</u>")) {
                const bool open = rest.startsWith(u"<u>");
                flush();
                _pieces.push_back(
                    {open ? QStringLiteral("<u>") : QStringLiteral("</u>"), {}, open ? u'u' : u'U', 1, 1, open, !open});
                i += open ? 3 : 4;
                continue;
            }
            const auto found = autolink.match(rest);
            if (_linksAllowed && found.hasMatch()) {
                flush();
                NoteAttributes link;
                link.link = found.captured(1);
                _pieces.push_back({found.captured(1), link, QChar(), 0, 0, false, false});
                i += found.capturedLength(0);
                continue;
            }
        }
        if ((c == u'[' || (c == u'!' && i + 1 < n && _s[i + 1] == u'['))) {
            const qsizetype open = c == u'[' ? i : i + 1;
            const auto close = _bracketMatch.constFind(open);
            QString url;
            const qsizetype end = close == _bracketMatch.constEnd() ? -1 : parseLinkTail(*close, url);
            if (end > 0 && c == u'!') {
                // An image inside a line of text is no embed; it stays as written.
                _buffer += _s.mid(i, end - i);
                i = end;
                continue;
            }
            if (end > 0 && _linksAllowed) {
                flush();
                InlineReader inner(_s.mid(open + 1, *close - open - 1), false);
                for (NoteRun &run : inner.read()) {
                    run.attributes.link = url;
                    _pieces.push_back({run.text, run.attributes, QChar(), 0, 0, false, false});
                }
                i = end;
                continue;
            }
            _buffer += c;
            ++i;
            continue;
        }
        if (c == u'*' || c == u'_' || c == u'~') {
            qsizetype length = 0;
            while (i + length < n && _s[i + length] == c)
                ++length;
            const QChar prev = i > 0 ? _s[i - 1] : QChar();
            const QChar next = i + length < n ? _s[i + length] : QChar();
            const bool leftFlanking = !next.isNull() && !next.isSpace();
            const bool rightFlanking = !prev.isNull() && !prev.isSpace();
            bool canOpen = leftFlanking;
            bool canClose = rightFlanking;
            if (c == u'_') {
                canOpen = canOpen && !isWordChar(prev);
                canClose = canClose && !isWordChar(next);
            }
            if (c == u'~' && length != 2)
                canOpen = canClose = false;
            if (!canOpen && !canClose) {
                _buffer += _s.mid(i, length);
                i += length;
                continue;
            }
            flush();
            _pieces.push_back({QString(), {}, c, int(length), int(length), canOpen, canClose});
            i += length;
            continue;
        }
        _buffer += c;
        ++i;
    }
    flush();
    processEmphasis();

    QList<NoteRun> runs;
    for (const Piece &piece : std::as_const(_pieces)) {
        QString text = piece.text;
        if (!piece.delimiter.isNull())
            text = (piece.delimiter == u'u' || piece.delimiter == u'U') ? (piece.count > 0 ? piece.text : QString())
                                                                        : QString(piece.count, piece.delimiter);
        if (text.isEmpty())
            continue;
        if (!runs.isEmpty() && runs.last().attributes == piece.attributes)
            runs.last().text += text;
        else
            runs.append({text, piece.attributes});
    }
    return runs;
}

// Pairs the delimiter runs as emphasis does: each closer takes the nearest opener of its kind,
// "**" pairs make bold and single ones italic; the runs between a pair become plain text.
void InlineReader::processEmphasis()
{
    QList<qsizetype> delimiters;
    for (size_t p = 0; p < _pieces.size(); ++p) {
        if (!_pieces[p].delimiter.isNull())
            delimiters.append(p);
    }
    if (delimiters.isEmpty())
        return;
    // A doubly linked list over the delimiter runs still in play.
    QList<qsizetype> prev(delimiters.size()), next(delimiters.size());
    for (qsizetype d = 0; d < delimiters.size(); ++d) {
        prev[d] = d - 1;
        next[d] = d + 1 < delimiters.size() ? d + 1 : -1;
    }
    auto unlink = [&](qsizetype d) {
        if (prev[d] >= 0)
            next[prev[d]] = next[d];
        if (next[d] >= 0)
            prev[next[d]] = prev[d];
    };
    // The lowest delimiter worth searching for an opener, per closer kind; below it a search
    // already failed, which keeps long lines linear.
    QHash<int, qsizetype> bottom;
    QList<Match> matches;

    qsizetype d = 0;
    while (d >= 0) {
        Piece &closer = _pieces[delimiters[d]];
        if (!closer.canClose || closer.count == 0) {
            d = next[d];
            continue;
        }
        const QChar want = closer.delimiter == u'U' ? QChar(u'u') : closer.delimiter;
        const int kind = want.unicode() * 8 + (closer.canOpen ? 4 : 0) + closer.original % 3;
        const qsizetype floor = bottom.value(kind, -1);
        qsizetype o = prev[d];
        bool found = false;
        while (o >= 0 && o > floor) {
            const Piece &opener = _pieces[delimiters[o]];
            if (opener.delimiter == want && opener.canOpen && opener.count > 0) {
                const bool oddMatch = (closer.canOpen || opener.canClose)
                    && (closer.original + opener.original) % 3 == 0
                    && !(closer.original % 3 == 0 && opener.original % 3 == 0);
                if (want == u'~' || want == u'u' || !oddMatch) {
                    found = true;
                    break;
                }
            }
            o = prev[o];
        }
        if (!found) {
            bottom.insert(kind, prev[d]);
            if (!closer.canOpen)
                closer.canClose = false;
            d = next[d];
            continue;
        }
        Piece &opener = _pieces[delimiters[o]];
        int use = 1;
        bool NoteAttributes::*field = &NoteAttributes::italic;
        if (want == u'~') {
            use = 2;
            field = &NoteAttributes::strike;
        } else if (want == u'u') {
            field = &NoteAttributes::underline;
        } else if (opener.count >= 2 && closer.count >= 2) {
            use = 2;
            field = &NoteAttributes::bold;
        }
        matches.append({delimiters[o] + 1, delimiters[d], field});
        opener.count -= use;
        closer.count -= use;
        // Delimiters between the pair can no longer match anything.
        for (qsizetype between = next[o]; between != d && between >= 0;) {
            const qsizetype after = next[between];
            unlink(between);
            between = after;
        }
        if (opener.count == 0)
            unlink(o);
        if (closer.count == 0) {
            const qsizetype after = next[d];
            unlink(d);
            d = after;
        }
    }

    // Apply each pair's format to the pieces it encloses, one sweep per format.
    for (bool NoteAttributes::*field :
        {&NoteAttributes::bold, &NoteAttributes::italic, &NoteAttributes::strike, &NoteAttributes::underline}) {
        QList<int> depth(qsizetype(_pieces.size()) + 1, 0);
        bool any = false;
        for (const Match &m : std::as_const(matches)) {
            if (m.field != field)
                continue;
            any = true;
            ++depth[m.from];
            --depth[m.to];
        }
        if (!any)
            continue;
        int level = 0;
        for (size_t p = 0; p < _pieces.size(); ++p) {
            level += depth[p];
            if (level > 0)
                _pieces[p].attributes.*field = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading lines

int indentLevel(QStringView leading)
{
    int columns = 0;
    for (const QChar c : leading)
        columns = c == u'\t' ? (columns / 4 + 1) * 4 : columns + 1;
    return std::min(columns / 2, kMaxIndent);
}

NoteLine textLine(QStringView text, const NoteAttributes &format)
{
    NoteLine line;
    line.runs = InlineReader(text, true).read();
    // Blanks can still open the line when markup before them read as nothing ("[ x]()").
    dropLeadingBlanks(line.runs);
    line.format = format;
    return line;
}

QList<NoteRun> readBack(const QString &markup)
{
    QList<NoteRun> read = InlineReader(markup, true).read();
    mergeRuns(read);
    return read;
}

constexpr bool NoteAttributes::*kEmphasis[] = {&NoteAttributes::italic, &NoteAttributes::bold, &NoteAttributes::strike};

// The runs with one emphasis given up where the line did not read back as written, or none when
// the read-back text cannot be lined up with the written one (markers that did not pair read
// back as extra characters and are skipped). Italic goes first, then bold, then strike, one per
// call, and only on the stretches that did not read back; a stretch with blanks at its edges
// first gives it up on those blanks only (a marker cannot open or close next to a blank). lost
// tells whether anything was given up.
std::optional<QList<NoteRun>> keepingWhatCameBack(const QList<NoteRun> &runs, const QList<NoteRun> &read, bool *lost)
{
    QString text;
    QList<NoteAttributes> wanted;
    for (const NoteRun &run : runs) {
        text += run.text;
        wanted.insert(wanted.size(), run.text.size(), run.attributes);
    }
    QList<NoteAttributes> found;
    found.reserve(text.size());
    for (const NoteRun &run : read) {
        for (const QChar c : run.text) {
            if (found.size() < text.size() && c == text[found.size()])
                found.append(run.attributes);
        }
    }
    if (found.size() != text.size())
        return std::nullopt;
    // A character is damaged where any emphasis did not read back as written.
    QList<bool> damaged(text.size(), false);
    for (qsizetype i = 0; i < text.size(); ++i) {
        for (bool NoteAttributes::*field : kEmphasis)
            damaged[i] = damaged[i] || wanted[i].*field != found[i].*field;
    }
    *lost = false;
    for (bool NoteAttributes::*field : kEmphasis) {
        for (qsizetype start = 0; start < text.size();) {
            if (!damaged[start] || !(wanted[start].*field)) {
                ++start;
                continue;
            }
            qsizetype end = start;
            while (end < text.size() && damaged[end] && wanted[end].*field)
                ++end;
            qsizetype from = start;
            qsizetype to = end;
            while (from < to && text[from].isSpace())
                ++from;
            while (to > from && text[to - 1].isSpace())
                --to;
            const bool edgeBlanks = from > start || to < end;
            for (qsizetype i = start; i < end; ++i) {
                if (!edgeBlanks || i < from || i >= to)
                    wanted[i].*field = false;
            }
            *lost = true;
            start = end;
        }
        // One emphasis per round, italic first: giving it up may be enough for the others.
        if (*lost)
            break;
    }
    QList<NoteRun> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!out.isEmpty() && out.last().attributes == wanted[i])
            out.last().text += text[i];
        else
            out.append({QString(text[i]), wanted[i]});
    }
    return out;
}

QString writeInline(QList<NoteRun> runs, bool paragraph, const NoteMarkdownStyle &style)
{
    prepareInlineRuns(runs);
    QString markup = inlineMarkup(runs, paragraph, style);
    QList<NoteRun> read = readBack(markup);
    // Markdown cannot put every emphasis everywhere: a marker between a punctuation mark and a
    // letter, or before a blank, neither opens nor closes, and markers that meet merge into one
    // run. Where a stretch does not read back, that stretch alone gives up the emphasis that
    // did not come back, and the line is written again; every other stretch keeps its formats.
    // Written this way, the line reads back the same on every later save.
    for (int round = 0; round < 8 && read != runs; ++round) {
        bool lost = false;
        std::optional<QList<NoteRun>> kept = keepingWhatCameBack(runs, read, &lost);
        if (!kept || !lost)
            break;
        prepareInlineRuns(*kept);
        runs = std::move(*kept);
        markup = inlineMarkup(runs, paragraph, style);
        read = readBack(markup);
    }
    if (read == runs)
        return markup;
    // What is still off (markers pairing across stretches) gives up italic, then bold, then
    // strike on the whole line; its text, links, code and underline stay.
    for (bool NoteAttributes::*field : kEmphasis) {
        for (NoteRun &run : runs)
            run.attributes.*field = false;
        mergeRuns(runs);
        const QString plainer = inlineMarkup(runs, paragraph, style);
        if (readBack(plainer) == runs)
            return plainer;
    }
    return markup;
}

} // namespace

const QRegularExpression &noteImageLinePattern()
{
    static const QRegularExpression pattern = ecmaRegex(u"^[ \\t]*!\\[([^\\]\\n]*)\\]\\(([^)\\s]+)\\)[ \\t]*$", true);
    return pattern;
}

QString noteImageAlt(const QRegularExpressionMatch &imageLine)
{
    return imageLine.captured(1).remove(u'[');
}

QString noteImageMarkdown(const NoteEmbed &image)
{
    QString alt = image.alt;
    alt.remove(u'[').remove(u']');
    return QStringLiteral("![") + alt + QStringLiteral("](") + image.source + u')';
}

QString writeNoteMarkdown(const NoteDocument &document)
{
    return writeNoteMarkdown(document, NoteMarkdownStyle());
}

QString writeNoteMarkdown(const NoteDocument &document, const NoteMarkdownStyle &style)
{
    const QList<NoteLine> lines = document.lines();
    QString out;
    qsizetype i = 0;
    while (i < lines.size()) {
        const NoteLine &line = lines[i];
        const NoteAttributes &format = line.format;
        if (line.embed) {
            out += embedMarkdown(*line.embed) + QStringLiteral("\n\n");
            ++i;
        } else if (format.codeBlock) {
            qsizetype end = i;
            while (end < lines.size() && lines[end].format.codeBlock && !lines[end].embed)
                ++end;
            const QString fence = codeFence(lines, i, end);
            out += fence + u'\n';
            for (; i < end; ++i)
                out += lines[i].text() + u'\n';
            out += fence + QStringLiteral("\n\n");
        } else if (format.list != NoteList::None) {
            QList<int> numbers(kMaxIndent + 1, 0);
            for (; i < lines.size() && lines[i].format.list != NoteList::None && !lines[i].embed
                 && !lines[i].format.codeBlock;
                 ++i) {
                const NoteAttributes &item = lines[i].format;
                const int level = std::clamp(item.indent, 0, kMaxIndent);
                for (int deeper = level + 1; deeper <= kMaxIndent; ++deeper)
                    numbers[deeper] = 0;
                numbers[level] = item.list == NoteList::Ordered ? numbers[level] + 1 : 0;
                out += QString(level * 2, u' ') + listMarker(item.list, numbers[level], style)
                    + writeInline(lines[i].runs, false, style) + u'\n';
            }
            out += u'\n';
        } else if (format.quote) {
            for (; i < lines.size() && lines[i].format.quote && lines[i].format.list == NoteList::None
                 && !lines[i].format.codeBlock && !lines[i].embed;
                 ++i)
                out += QStringLiteral("> ") + writeInline(lines[i].runs, false, style) + u'\n';
            out += u'\n';
        } else if (format.heading > 0) {
            out += QString(std::min(format.heading, 6), u'#') + u' ' + writeInline(line.runs, false, style)
                + QStringLiteral("\n\n");
            ++i;
        } else {
            out += writeInline(line.runs, true, style) + QStringLiteral("\n\n");
            ++i;
        }
    }
    // Only the block separators are cut off the end: white space ending the last line is text
    // the reader keeps, and dropping it here would change the note on every save.
    qsizetype end = out.size();
    while (end > 0 && out[end - 1] == u'\n')
        --end;
    out.truncate(end);
    return out;
}

NoteDocument readNoteMarkdown(const QString &markdown)
{
    return readNoteMarkdown(markdown, nullptr);
}

NoteDocument readNoteMarkdown(const QString &markdown, QList<NoteSourceLines> *sources)
{
    static const QRegularExpression fenceOpen(QStringLiteral("^( {0,3})(`{3,}|~{3,})(.*)$"));
    static const QRegularExpression rule(
        QStringLiteral("^ {0,3}(?:(?:-[ \\t]*){3,}|(?:\\*[ \\t]*){3,}|(?:_[ \\t]*){3,})$"));
    static const QRegularExpression heading(QStringLiteral("^ {0,3}(#{1,6})(?:[ \\t]+|$)(.*)$"));
    static const QRegularExpression quote(QStringLiteral("^ {0,3}>[ \\t]?(.*)$"));
    static const QRegularExpression checklist(QStringLiteral("^([ \\t]*)[-*+][ \\t]+\\[([ xX])\\](?:[ \\t]+|$)(.*)$"));
    static const QRegularExpression bullet(QStringLiteral("^([ \\t]*)[-*+](?:[ \\t]+|$)(.*)$"));
    static const QRegularExpression ordered(QStringLiteral("^([ \\t]*)\\d{1,9}[.)](?:[ \\t]+|$)(.*)$"));

    // Lone surrogates would stop every pattern from matching.
    QString text = ecmaMatchable(markdown);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList sourceLines = text.split(u'\n');

    QList<NoteLine> lines;
    qsizetype blankRun = 0;
    for (qsizetype i = 0; i < sourceLines.size(); ++i) {
        const QString &source = sourceLines[i];
        if (source.trimmed().isEmpty()) {
            ++blankRun;
            continue;
        }
        // Every block is followed by one empty line; each further pair of empty lines is an
        // empty paragraph that the writer kept.
        const qsizetype extra = std::max<qsizetype>(0, lines.isEmpty() ? blankRun : blankRun - 1);
        for (qsizetype e = 0; e < extra / 2; ++e)
            lines.append(NoteLine());
        blankRun = 0;
        // The empty paragraphs stand for blank lines; every line appended below comes from the
        // source lines from here to where the loop's index stops.
        const qsizetype start = i;
        const qsizetype emptiesEnd = lines.size();
        const auto noteSources = qScopeGuard([&] {
            if (!sources)
                return;
            while (sources->size() < emptiesEnd)
                sources->append(NoteSourceLines {});
            const bool closed = i < sourceLines.size();
            while (sources->size() < lines.size())
                sources->append(NoteSourceLines {start, std::min(i, sourceLines.size() - 1), closed});
        });

        if (const auto fence = fenceOpen.match(source);
            fence.hasMatch() && !(fence.captured(2).front() == u'`' && fence.captured(3).contains(u'`'))) {
            const QString marker = fence.captured(2);
            const qsizetype fenceIndent = fence.capturedLength(1);
            const QRegularExpression close(QStringLiteral("^ {0,3}")
                + QRegularExpression::escape(QString(marker.front())) + QStringLiteral("{")
                + QString::number(marker.size()) + QStringLiteral(",}[ \\t]*$"));
            NoteAttributes code;
            code.codeBlock = true;
            for (++i; i < sourceLines.size() && !close.match(sourceLines[i]).hasMatch(); ++i) {
                QString content = sourceLines[i];
                qsizetype strip = 0;
                while (strip < fenceIndent && strip < content.size() && content[strip] == u' ')
                    ++strip;
                NoteLine line;
                if (strip < content.size())
                    line.runs.append({content.mid(strip), {}});
                line.format = code;
                lines.append(std::move(line));
            }
            continue;
        }
        if (const auto image = noteImageLinePattern().match(source); image.hasMatch()) {
            NoteLine line;
            line.embed = NoteEmbed::image(noteImageAlt(image), image.captured(2));
            lines.append(std::move(line));
            continue;
        }
        if (rule.match(source).hasMatch()) {
            NoteLine line;
            line.embed = NoteEmbed::divider();
            lines.append(std::move(line));
            continue;
        }
        NoteAttributes format;
        QString content;
        if (const auto m = heading.match(source); m.hasMatch()) {
            format.heading = int(m.capturedLength(1));
            content = m.captured(2);
        } else if (const auto m = quote.match(source); m.hasMatch()) {
            format.quote = true;
            content = m.captured(1);
        } else if (const auto m = checklist.match(source); m.hasMatch()) {
            format.list = m.captured(2) == u" " ? NoteList::Unchecked : NoteList::Checked;
            format.indent = indentLevel(m.captured(1));
            content = m.captured(3);
        } else if (const auto m = bullet.match(source); m.hasMatch()) {
            format.list = NoteList::Bullet;
            format.indent = indentLevel(m.captured(1));
            content = m.captured(2);
        } else if (const auto m = ordered.match(source); m.hasMatch()) {
            format.list = NoteList::Ordered;
            format.indent = indentLevel(m.captured(1));
            content = m.captured(2);
        } else {
            content = source;
        }
        qsizetype lead = 0;
        while (lead < content.size() && content[lead].isSpace())
            ++lead;
        lines.append(textLine(QStringView(content).mid(lead), format));
    }
    // Empty lines before a block that holds nothing (a fence never closed) would end the note;
    // the writer never ends a note with empty lines, so neither does the reader.
    while (!lines.isEmpty() && lines.last() == NoteLine())
        lines.removeLast();
    if (sources)
        sources->resize(lines.size());
    return NoteDocument::fromLines(lines);
}

} // namespace kirt

namespace kirt {

NoteMarkdownStyle noteMarkdownStyleOf(QStringView markdown, const NoteMarkdownStyle &fallback)
{
    static const QRegularExpression checkItem(QStringLiteral("^[ \\t]*([-*+])[ \\t]+\\[([ xX])\\]"));
    static const QRegularExpression bulletItem(QStringLiteral("^[ \\t]*([-*+])(?:[ \\t]+|$)"));
    static const QRegularExpression numberItem(QStringLiteral("^[ \\t]*\\d{1,9}([.)])(?:[ \\t]+|$)"));
    // An emphasis marker that opens at the start of a word, unescaped: "_x", "*x", "__x", "**x".
    static const QRegularExpression opener(QStringLiteral("(?<![\\\\*_\\p{L}\\p{N}])(\\*\\*|__|\\*|_)(?=[^\\s*_])"));
    NoteMarkdownStyle style = fallback;
    bool bullet = false, check = false, checked = false, number = false, italic = false, bold = false;
    for (const QStringView line : markdown.split(u'\n')) {
        if (const auto m = checkItem.match(line); m.hasMatch()) {
            if (!check)
                style.checkBullet = m.capturedView(1).front();
            check = true;
            if (!checked && m.capturedView(2) != u" ") {
                style.checked = m.capturedView(2).front();
                checked = true;
            }
        } else if (const auto m = bulletItem.match(line); m.hasMatch() && !bullet) {
            style.bullet = m.capturedView(1).front();
            bullet = true;
        } else if (const auto m = numberItem.match(line); m.hasMatch() && !number) {
            style.numberEnd = m.capturedView(1).front();
            number = true;
        }
        if (line.startsWith(QStringLiteral("```")) || line.startsWith(QStringLiteral("    ")))
            continue;
        for (auto it = opener.globalMatch(line); it.hasNext() && !(italic && bold);) {
            const QStringView marker = it.next().capturedView(1);
            if (marker.size() == 2 && !bold) {
                style.bold = marker.front();
                bold = true;
            } else if (marker.size() == 1 && !italic) {
                style.italic = marker.front();
                italic = true;
            }
        }
    }
    return style;
}

} // namespace kirt
