#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <QSyntaxHighlighter>

#include <optional>

class QTextCharFormat;
class QTextDocument;

namespace kirt {

// The colours and size a Markdown text is styled with while it is typed.
struct MarkdownLivePalette {
    QColor text;
    // Already at the opacity markers are drawn with.
    QColor muted;
    QColor note;
    QColor accent;
    double baseFontSize = 15;
};

// How one position of the text looks. Sizes are logical pixels before the UI scale.
struct MarkdownLiveStyle {
    QColor color;
    double fontSize = 15;
    int weight = 400;
    bool italic = false;
    // A line under or through the text, in the colour given.
    std::optional<QColor> underline;
    std::optional<QColor> strikeThrough;
    // Empty for the field's own family.
    QString family;
    double lineHeight = 1.55;

    friend bool operator==(const MarkdownLiveStyle &, const MarkdownLiveStyle &) = default;
};

// Consecutive positions (UTF-16 code units) in one style.
struct MarkdownLiveRun {
    qsizetype start = 0;
    qsizetype length = 0;
    MarkdownLiveStyle style;

    friend bool operator==(const MarkdownLiveRun &, const MarkdownLiveRun &) = default;
};

// The whole text as the field draws it: a root in the base style over runs of styled text.
struct MarkdownLiveSpans {
    MarkdownLiveStyle base;
    // In order and covering the text; one empty run in the base style for an empty text.
    QList<MarkdownLiveRun> runs;
};

// The base style of a palette: plain text at the base size.
MarkdownLiveStyle markdownLiveBaseStyle(const MarkdownLivePalette &palette);

// Styles one line (without its line break) and moves the code-fence flag past it. Lines are
// independent but for that flag: no inline mark crosses a line break.
QList<MarkdownLiveRun> styleMarkdownLine(QStringView line, bool &insideFence, const MarkdownLivePalette &palette);

// Styles a whole text: markers dimmed, headings grown, list, task and quote markers and code in
// the note colour, done tasks struck through, links and image texts in the accent colour.
MarkdownLiveSpans buildMarkdownLiveSpans(const QString &text, const MarkdownLivePalette &palette);

// The character format that draws a style, sizes multiplied by the UI scale.
QTextCharFormat markdownLiveFormat(const MarkdownLiveStyle &style, double uiScale);

// Draws a document's Markdown in the styles above, block by block: a block is a line, and the
// block state carries whether it ends inside a code fence, so a change restyles only the lines
// it touches (and the ones below while the fence flag changes).
class MarkdownLiveHighlighter : public QSyntaxHighlighter {
public:
    MarkdownLiveHighlighter(QTextDocument *document, const MarkdownLivePalette &palette, double uiScale);

    // Restyles the whole document when the palette or the scale differ.
    void setPalette(const MarkdownLivePalette &palette, double uiScale);

protected:
    void highlightBlock(const QString &text) override;

private:
    MarkdownLivePalette _palette;
    double _uiScale;
};

} // namespace kirt
