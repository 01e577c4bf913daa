#pragma once

#include "functions/markdown_live_style.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickTextDocument;
class QTextDocument;

namespace kirt {

// Styles the Markdown of a plain multi-line field as it is typed: the text keeps its markers,
// only its look changes. Attach it to the field's document; the colours follow the theme and the
// note colour of the application state.
class MarkdownLiveController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)

public:
    explicit MarkdownLiveController(QObject *parent = nullptr);
    ~MarkdownLiveController() override;

    QQuickTextDocument *document() const { return _document; }
    void setDocument(QQuickTextDocument *document);
    double fontSize() const { return _fontSize; }
    void setFontSize(double size);

    // The palette of the current theme and state at this controller's size.
    MarkdownLivePalette palette() const;
    // Styles a plain text document directly (outside a view).
    void attach(QTextDocument *document);
    void restyle();

signals:
    void documentChanged();
    void fontSizeChanged();

private:
    QPointer<QQuickTextDocument> _document;
    // Owned by the document it styles, which may go first.
    QPointer<MarkdownLiveHighlighter> _highlighter;
    double _fontSize = 15;
};

} // namespace kirt
