/*
 * Colours the markers in a title by attaching a syntax highlighter to the text document behind a
 * QML text field. The owner holds the document, the state, the old title and the active switch;
 * the formatter reads them through its back pointer each time Qt asks it to format a block.
 * Changing the switch, the old title or the state therefore has to end in rehighlight.
 */
#include "detail_title_highlighter.h"

#include "detail_rules.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"

#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

using namespace Qt::StringLiterals;

namespace kirt {

class TitleTokenFormatter : public QSyntaxHighlighter {
public:
    TitleTokenFormatter(DetailTitleHighlighter *owner, QTextDocument *document) :
        QSyntaxHighlighter(document), _owner(owner)
    {
    }

protected:
    // Qt calls this per text block after clearing the block's formats, so returning early leaves
    // plain text; that is how switching off removes the colours. The spans are measured in this
    // block's text, just as setFormat expects.
    void highlightBlock(const QString &text) override
    {
        if (!_owner->_active || !_owner->_state)
            return;
        const AppState &state = *_owner->_state;
        QList<Node> openGoals;
        for (const Node &node : state.nodes()) {
            if (node.isGoal() && node.status == u"open")
                openGoals.append(node);
        }
        const ThemeTokens &theme = *ThemeTokens::instance();
        for (const TitleTokenSpan &span :
            titleTokenSpans(_owner->_oldTitle, text, state.projects(), openGoals, state.tags())) {
            QTextCharFormat format;
            if (span.kind == u"stars")
                format.setForeground(theme.warning());
            else if (span.kind == u"goalLink")
                format.setForeground(state.getFacetColor(u"goal"_s));
            else if (span.kind == u"deadline")
                format.setForeground(theme.danger());
            else
                format.setForeground(theme.primaryAccent());
            setFormat(int(span.start), int(span.length), format);
        }
    }

private:
    DetailTitleHighlighter *_owner;
};

DetailTitleHighlighter::DetailTitleHighlighter(QObject *parent) :
    QObject(parent), _state(AppState::of())
{
}

DetailTitleHighlighter::~DetailTitleHighlighter()
{
    delete _formatter;
}

void DetailTitleHighlighter::setDocument(QQuickTextDocument *document)
{
    if (document == _document)
        return;
    // The old formatter has to go before the new document is taken, or it would keep colouring the
    // old one. If the document was destroyed first, it took the formatter along and the QPointer
    // is null, which delete accepts.
    delete _formatter;
    _document = document;
    if (_document && _document->textDocument())
        _formatter = new TitleTokenFormatter(this, _document->textDocument());
    emit documentChanged();
}

void DetailTitleHighlighter::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    emit activeChanged();
    rehighlight();
}

void DetailTitleHighlighter::setOldTitle(const QString &title)
{
    if (title == _oldTitle)
        return;
    _oldTitle = title;
    emit oldTitleChanged();
    rehighlight();
}

void DetailTitleHighlighter::setState(AppState *state)
{
    _state = state;
    rehighlight();
}

void DetailTitleHighlighter::rehighlight()
{
    // The cast holds because setDocument stores nothing but a TitleTokenFormatter here.
    if (_formatter)
        static_cast<TitleTokenFormatter *>(_formatter.data())->rehighlight();
}

} // namespace kirt
