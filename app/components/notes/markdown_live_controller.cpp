/*
 * Keeps one Markdown highlighter on a field's text document and feeds it colours and sizes.
 * setDocument unwraps the Qt Quick document and attach builds the highlighter with the current
 * palette. Later theme or size changes go through restyle, which updates that highlighter in
 * place.
 */
#include "markdown_live_controller.h"

#include "globals/app_state.h"
#include "globals/theme_tokens.h"

#include <QQuickTextDocument>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Markers are dimmed to this share of their colour.
constexpr double markerOpacity = 0.6;

} // namespace

MarkdownLiveController::MarkdownLiveController(QObject *parent) :
    QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &MarkdownLiveController::restyle);
}

MarkdownLiveController::~MarkdownLiveController()
{
    delete _highlighter;
}

void MarkdownLiveController::setDocument(QQuickTextDocument *document)
{
    if (document == _document)
        return;
    _document = document;
    attach(_document ? _document->textDocument() : nullptr);
    emit documentChanged();
}

void MarkdownLiveController::attach(QTextDocument *document)
{
    // Deleting is harmless when the old document has already taken its highlighter along, because
    // the QPointer is null then.
    delete _highlighter;
    if (document)
        _highlighter = new MarkdownLiveHighlighter(document, palette(), ThemeTokens::instance()->textScale());
}

void MarkdownLiveController::setFontSize(double size)
{
    // Zero and negative sizes are ignored and the last usable size stays.
    if (size <= 0 || size == _fontSize)
        return;
    _fontSize = size;
    emit fontSizeChanged();
    restyle();
}

MarkdownLivePalette MarkdownLiveController::palette() const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    MarkdownLivePalette palette;
    palette.text = theme.theme().text;
    // The theme's secondary text is the colour that sits beside the main text on a surface.
    QColor variant = theme.theme().secondaryText.isValid() ? theme.theme().secondaryText : theme.theme().text;
    // The share multiplies the colour's own alpha: 0.5 becomes 0.3, not 0.6.
    variant.setAlphaF(float(variant.alphaF() * markerOpacity));
    palette.muted = variant;
    palette.note = AppState::of()->getFacetColor(u"note"_s);
    palette.accent = theme.primaryAccent();
    palette.baseFontSize = _fontSize;
    return palette;
}

void MarkdownLiveController::restyle()
{
    if (_highlighter)
        _highlighter->setPalette(palette(), ThemeTokens::instance()->textScale());
}

} // namespace kirt
