#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kirt {

// Descriptions, announcements and other short texts carry a small Markdown subset. These
// rules read it for display, make one-line previews, and perform the edits of the Markdown
// description field. Offsets and lengths count UTF-16 code units, as text fields do.

// A run of visible characters with one look.
struct FormattedSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool code = false;
    // The trimmed address when the run is the text of a link that may be opened.
    std::optional<QString> link;

    friend bool operator==(const FormattedSpan &, const FormattedSpan &) = default;
};

// One line of formatted text; an empty line has no spans.
struct FormattedLine {
    QList<FormattedSpan> spans;
    int headingLevel = 0;
    bool bullet = false;
    bool quote = false;
    // The digits of a numbered item as written.
    std::optional<QString> number;

    friend bool operator==(const FormattedLine &, const FormattedLine &) = default;
};

// The text after an edit and the selection in it (equal ends for a caret).
struct MarkdownEdit {
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;

    friend bool operator==(const MarkdownEdit &, const MarkdownEdit &) = default;
};

QList<FormattedLine> parseFormattedText(const QString &text);
QList<FormattedSpan> parseInlineFormatting(const QString &line);
// One line per non-empty formatted line, bullets and numbers kept as "• " and "N. ".
QString plainTextPreview(const QString &text);

// The address completed with a scheme: mail addresses get "mailto:", everything else that has
// no http, https or mailto scheme gets "https://".
QString normalizeLinkUrl(const QString &address);
// The address that may be handed to the system to open: the normalised address when it parses
// as an http or https address with a host, or as a mailto address; none otherwise.
std::optional<QUrl> openableLinkUrl(const QString &address);

// A negative start means the end of the text, a negative end the same as the start.
MarkdownEdit insertSnippet(
    const QString &text, qsizetype selectionStart, qsizetype selectionEnd, const QString &snippet);
MarkdownEdit toggleInlineFormat(
    const QString &text, qsizetype selectionStart, qsizetype selectionEnd, const QString &marker);

// The plain words of a Markdown text on one line, for note cards.
QString markdownToPlainText(const QString &markdown);
qsizetype countMarkdownWords(const QString &markdown);

} // namespace kirt
