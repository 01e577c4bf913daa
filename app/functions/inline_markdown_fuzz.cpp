// Feeds arbitrary UTF-16 text (unpaired surrogates included) to the inline Markdown rules.
// Spans are never empty, visible text never grows, and edits keep their selection inside
// the text they return. On short texts the rules must also agree with their plain regular
// expression form, which the rules scan by hand so that long texts stay linear.
#include "functions/inline_markdown.h"
#include "support/ecma_regex.h"
#include "testing/fuzz_check.h"

#include <QRegularExpression>

using kirt::testing::check;

namespace {

void checkEdit(const kirt::MarkdownEdit &edit)
{
    check(edit.selectionStart >= 0 && edit.selectionStart <= edit.selectionEnd);
    check(edit.selectionEnd <= edit.text.size());
}

// The regular expression form of the inline rules: every pattern over the whole line.
QList<kirt::FormattedSpan> referenceSpans(const QString &text)
{
    struct Style {
        QRegularExpression re;
        qsizetype open;
        qsizetype close;
        int flag;
    };
    static const QList<Style> styles {
        {kirt::ecmaRegex(uR"re(\*\*(?=\S)(.+?)(?<=\S)\*\*)re"), 2, 2, 0},
        {kirt::ecmaRegex(uR"re(__(?=\S)(.+?)(?<=\S)__)re"), 2, 2, 0},
        {kirt::ecmaRegex(uR"re((?<!\*)\*(?!\*|\s)([^*\n]+?)(?<!\s)\*(?!\*))re"), 1, 1, 1},
        {kirt::ecmaRegex(uR"re(<u>(.+?)<\/u>)re"), 3, 4, 2},
        {kirt::ecmaRegex(uR"re(~~(?=\S)(.+?)(?<=\S)~~)re"), 2, 2, 3},
        {kirt::ecmaRegex(uR"re(`[^`\n]+`)re"), 1, 1, 4},
    };
    static const auto link = kirt::ecmaRegex(uR"re((?<!!)\[([^\]\n]*)\]\(([^)\n]*)\))re");
    static const auto image = kirt::ecmaRegex(uR"re(!\[([^\]\n]*)\]\(([^)\n]*)\))re");
    const QString line = kirt::ecmaMatchable(text);
    const qsizetype n = line.size();
    QList<int> flags(n, 0);
    QList<bool> hidden(n, false);
    // Each link's own number: two links side by side stay two spans even with one address.
    QList<int> links(n, -1);
    QStringList addresses;
    const auto hide
        = [&](qsizetype from, qsizetype to) { std::fill(hidden.begin() + from, hidden.begin() + to, true); };
    for (auto it = link.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        hide(m.capturedStart(0), m.capturedStart(1));
        hide(m.capturedEnd(1), m.capturedEnd(0));
        const QString address = kirt::ecmaTrimmed(m.capturedView(2));
        if (!address.isEmpty() && kirt::openableLinkUrl(address)) {
            addresses.append(address);
            for (qsizetype i = m.capturedStart(1); i < m.capturedEnd(1); ++i)
                links[i] = int(addresses.size() - 1);
        }
    }
    for (auto it = image.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        hide(m.capturedStart(0), m.capturedStart(1));
        hide(m.capturedEnd(1), m.capturedEnd(0));
    }
    for (const Style &style : styles) {
        for (auto it = style.re.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const qsizetype s = m.capturedStart(0);
            const qsizetype e = m.capturedEnd(0);
            hide(s, s + style.open);
            hide(e - style.close, e);
            for (qsizetype i = s + style.open; i < e - style.close; ++i)
                flags[i] |= 1 << style.flag;
        }
    }
    QList<kirt::FormattedSpan> spans;
    qsizetype first = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (hidden[i])
            continue;
        if (first >= 0 && (flags[i] != flags[first] || links[i] != links[first]))
            first = -1;
        if (first < 0) {
            first = i;
            kirt::FormattedSpan span;
            span.bold = flags[i] & 1;
            span.italic = flags[i] & 2;
            span.underline = flags[i] & 4;
            span.strikethrough = flags[i] & 8;
            span.code = flags[i] & 16;
            if (links[i] >= 0)
                span.link = addresses[links[i]];
            spans.append(span);
        }
        spans.last().text += line[i];
    }
    return spans;
}

// The regular expression form of the plain text rule.
QString referencePlainText(const QString &markdown)
{
    static const QList<std::pair<QRegularExpression, QString>> steps {
        {kirt::ecmaRegex(uR"re(```[\s\S]*?```)re"), QStringLiteral(" ")},
        {kirt::ecmaRegex(uR"re(!\[([^\]]*)\]\([^)]*\))re"), QStringLiteral("\\1")},
        {kirt::ecmaRegex(uR"re(\[([^\]]*)\]\([^)]*\))re"), QStringLiteral("\\1")},
        {kirt::ecmaRegex(uR"re(^\s{0,3}#{1,6}\s+)re", true), QString()},
        {kirt::ecmaRegex(uR"re(^\s{0,3}>\s?)re", true), QString()},
        {kirt::ecmaRegex(uR"re(^\s*[-*]\s+\[[ xX]\]\s+)re", true), QString()},
        {kirt::ecmaRegex(uR"re(^\s*[-*+]\s+)re", true), QString()},
        {kirt::ecmaRegex(uR"re(^\s*\d+\.\s+)re", true), QString()},
        {kirt::ecmaRegex(uR"re(^\s*\|.*\|\s*$)re", true), QString()},
        {kirt::ecmaRegex(uR"re(<u>|<\/u>|\*\*|__|~~|`)re"), QString()},
        {kirt::ecmaRegex(uR"re((?<![A-Za-z0-9_*])\*(?![\s*]))re"), QString()},
        {kirt::ecmaRegex(uR"re(\s+)re"), QStringLiteral(" ")},
    };
    QString text = kirt::ecmaMatchable(markdown);
    for (const auto &[re, with] : steps)
        text.replace(re, with);
    return kirt::ecmaTrimmed(text);
}

// The reference rescans from every marker: keep it to texts where that stays fast.
constexpr qsizetype kReferenceLimit = 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes pick a selection, the rest is the text.
    const qsizetype start = qsizetype(data[0]) - 8;
    const qsizetype end = qsizetype(data[1]) - 8;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 2), qsizetype((size - 2) / 2));

    qsizetype visible = 0;
    for (const kirt::FormattedLine &line : kirt::parseFormattedText(text)) {
        for (const kirt::FormattedSpan &span : line.spans) {
            check(!span.text.isEmpty());
            check(!span.link || kirt::openableLinkUrl(*span.link).has_value());
            visible += span.text.size();
        }
    }
    check(visible <= text.size());
    if (text.size() <= kReferenceLimit) {
        check(kirt::parseInlineFormatting(text) == referenceSpans(text));
        check(kirt::markdownToPlainText(text) == referencePlainText(text));
    }
    check(kirt::plainTextPreview(text).size() <= text.size() + 2 * text.count(u'\n') + 2);
    const QString plain = kirt::markdownToPlainText(text);
    check(plain.size() <= text.size() + 1);
    check(kirt::countMarkdownWords(text) <= plain.size());
    checkEdit(kirt::toggleInlineFormat(text, start, end, QStringLiteral("**")));
    checkEdit(kirt::toggleInlineFormat(text, start, end, QStringLiteral("*")));
    checkEdit(kirt::insertSnippet(text, start, end, QStringLiteral("[a](b)")));
    return 0;
}
