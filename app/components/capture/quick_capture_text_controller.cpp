/*
 * Turns the parser's reading of a capture line into colours in a Qt Quick text document. On a
 * highlight pass the formatter asks its controller for coloredSpans, which parses the block, cuts
 * it into spans and picks a colour for each. Changed settings, theme changes and state changes end
 * in rehighlight, which does nothing while no formatter is attached.
 */
#include "quick_capture_text_controller.h"

#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "support/ecma_regex.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// "goal:" and "ziel:" are five characters.
constexpr qsizetype goalPrefixLength = 5;

} // namespace

// For "goal:Run 5k" the first word is 8 characters long, so the span is {0, 5}, the token index
// moves to 2 and "5k" is read with token 2. For "goal: Run" the first word is just the prefix, so
// it is coloured whole as one token and "Run" takes token 1.
QList<QuickCaptureSpan> quickCaptureSpans(const QString &text, const QuickCaptureResult &result)
{
    QList<QuickCaptureSpan> spans;
    qsizetype token = 0;
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        // Words have to break at the same places as the parser's tokens, otherwise the token index
        // drifts and later words get the wrong kind.
        if (isEcmaSpace(text[at].unicode())) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < size && !isEcmaSpace(text[at].unicode()))
            ++at;
        const qsizetype length = at - start;
        // A word beyond the end of the token list counts as plain text, which also keeps the index
        // in range.
        const QString kind = token < result.tokens.size() ? result.tokens[token].kind : u"text"_s;
        if (kind == u"goal" && length > goalPrefixLength) {
            spans.append({start, goalPrefixLength, kind});
            token += 2;
            continue;
        }
        if (kind != u"text")
            spans.append({start, length, kind});
        ++token;
    }
    return spans;
}

// Keeps a plain pointer to its controller, which is enough because the controller deletes the
// formatter in its own destructor.
class QuickCaptureFormatter : public QSyntaxHighlighter {
public:
    QuickCaptureFormatter(QuickCaptureTextController *owner, QTextDocument *document) :
        QSyntaxHighlighter(document), _owner(owner)
    {
    }

protected:
    // Qt drops the old formats of a block before it applies those of a new pass, so returning
    // early while inactive is what removes the colours. Span positions count from the start of
    // this block's text.
    void highlightBlock(const QString &text) override
    {
        if (!_owner->_active || text.isEmpty())
            return;
        for (const QuickCaptureTextController::ColoredSpan &colored : _owner->coloredSpans(text)) {
            QTextCharFormat format;
            format.setForeground(colored.color);
            setFormat(int(colored.span.start), int(colored.span.length), format);
        }
    }

private:
    QuickCaptureTextController *_owner;
};

QuickCaptureTextController::QuickCaptureTextController(QObject *parent) :
    QObject(parent), _state(AppState::of())
{
    // The colours follow the theme; the words follow the projects, goals and tags.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &QuickCaptureTextController::rehighlight);
    connect(_state, &AppState::changed, this, &QuickCaptureTextController::rehighlight);
}

QuickCaptureTextController::~QuickCaptureTextController()
{
    // The QPointer is null if the document has already taken the formatter with it, and deleting
    // null does nothing.
    delete _formatter;
}

AppState &QuickCaptureTextController::state() const
{
    return _state ? *_state : *AppState::of();
}

void QuickCaptureTextController::setDocument(QQuickTextDocument *document)
{
    if (document == _document)
        return;
    // The old formatter goes before the new one is made, so just one ever calls back into this
    // controller. Deleting it also nulls the QPointer, which then stays null when there is no new
    // document. A new formatter needs no rehighlight here, since Qt queues a first pass when a
    // highlighter is attached.
    delete _formatter;
    _document = document;
    if (_document && _document->textDocument())
        _formatter = new QuickCaptureFormatter(this, _document->textDocument());
    emit documentChanged();
}

void QuickCaptureTextController::setActive(bool active)
{
    if (active == _active)
        return;
    _active = active;
    emit settingsChanged();
    rehighlight();
}

void QuickCaptureTextController::setProtectedWords(const QStringList &words)
{
    if (words == _protectedWords)
        return;
    _protectedWords = words;
    emit settingsChanged();
    rehighlight();
}

void QuickCaptureTextController::setAllowGoalPrefix(bool allow)
{
    if (allow == _allowGoalPrefix)
        return;
    _allowGoalPrefix = allow;
    emit settingsChanged();
    rehighlight();
}

void QuickCaptureTextController::setState(AppState *state)
{
    // Cuts every connection from the old state to this object, so its changes no longer trigger a
    // pass; the theme connection has another sender and stays.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &QuickCaptureTextController::rehighlight);
    rehighlight();
}

void QuickCaptureTextController::configureForTitle(const QString &title)
{
    configureQuickCaptureController(this, quickCaptureWords(title));
}

QuickCaptureResult QuickCaptureTextController::parse(const QString &text) const
{
    const AppState &app = state();
    return parseQuickCapture(text, app.projects(), app.openGoals(), app.tags(), _allowGoalPrefix, _protectedWords);
}

// A project word is coloured by the project the whole line resolved to, not by the word itself, so
// the result must come from the same text as the kind.
QColor QuickCaptureTextController::colorFor(const QString &kind, const QuickCaptureResult &result) const
{
    const ThemeTokens &theme = *ThemeTokens::instance();
    if (kind == u"project")
        return state().getProjectColor(result.projectId.value_or(QString()));
    if (kind == u"goal" || kind == u"goalLink")
        return state().getFacetColor(u"goal"_s);
    if (kind == u"stars")
        return theme.warning();
    if (kind == u"deadline")
        return theme.danger();
    return theme.primaryAccent();
}

QList<QuickCaptureTextController::ColoredSpan> QuickCaptureTextController::coloredSpans(const QString &text) const
{
    QList<ColoredSpan> colored;
    if (text.isEmpty())
        return colored;
    const QuickCaptureResult result = parse(text);
    for (const QuickCaptureSpan &span : quickCaptureSpans(text, result))
        colored.append({span, colorFor(span.kind, result)});
    return colored;
}

void QuickCaptureTextController::rehighlight()
{
    // The header can only hold a QObject because the formatter class is incomplete there. The cast
    // holds because setDocument is the one place that stores a formatter.
    if (_formatter)
        static_cast<QuickCaptureFormatter *>(_formatter.data())->rehighlight();
}

std::unique_ptr<QuickCaptureTextController> createQuickCaptureController()
{
    return std::make_unique<QuickCaptureTextController>();
}

void configureQuickCaptureController(QObject *controller, const QStringList &words)
{
    auto *capture = qobject_cast<QuickCaptureTextController *>(controller);
    if (!capture)
        return;
    capture->setProtectedWords(words);
    capture->setAllowGoalPrefix(false);
}

} // namespace kirt
