// Feeds arbitrary UTF-16 text (unpaired surrogates included) to the inline Markdown rules.
// Spans are never empty, visible text never grows, and edits keep their selection inside
// the text they return.
#include "functions/inline_markdown.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkEdit(const kirt::MarkdownEdit &edit)
{
    check(edit.selectionStart >= 0 && edit.selectionStart <= edit.selectionEnd);
    check(edit.selectionEnd <= edit.text.size());
}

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
    check(kirt::plainTextPreview(text).size() <= text.size() + 2 * text.count(u'\n') + 2);
    const QString plain = kirt::markdownToPlainText(text);
    check(plain.size() <= text.size() + 1);
    check(kirt::countMarkdownWords(text) <= plain.size());
    checkEdit(kirt::toggleInlineFormat(text, start, end, QStringLiteral("**")));
    checkEdit(kirt::toggleInlineFormat(text, start, end, QStringLiteral("*")));
    checkEdit(kirt::insertSnippet(text, start, end, QStringLiteral("[a](b)")));
    return 0;
}
