/*
 * Holds the text, selection and reading or editing mode of a Markdown description field, while a
 * view does the drawing and typing. The host's value comes in through setValue; what the user
 * types or formats goes out through edited. The model pushes text into the view with textReplaced
 * and asks for the caret with focusEditorRequested. Losing the focus returns the field to reading
 * after a short wait, unless a dialog is open. Link and expanded dialogs run as coroutines that
 * check whether the model still lives once they resume.
 */
#include "rich_description_field_model.h"

#include "components/dialogs/dialog_launch.h"
#include "components/dialogs/markdown_link_dialog.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

constexpr auto focusLossWait = 250ms;
constexpr double lineHeightFactor = 1.5;
constexpr double boxPadding = 24;
// The body text style that the views scale from.
constexpr double bodyStyleSize = 14;
constexpr double fillOpacityDark = 0.35;
const QString underlineOpen = u"<u>"_s;
const QString underlineClose = u"</u>"_s;

QCoro::Task<void> detachedInsertLink(QPointer<RichDescriptionFieldModel> model, QPointer<QQuickItem> context)
{
    if (model)
        co_await model->insertLinkNow(context.data());
}

QCoro::Task<void> detachedOpenExpanded(QPointer<RichDescriptionFieldModel> model, QPointer<QQuickItem> context)
{
    if (model)
        co_await model->openExpandedNow(context.data());
}

} // namespace

// Works on a range with from no greater than to, and returns the new text with the selection to
// show. It tries four cases in turn: no selection, tags inside the selection, tags just outside
// it, and no tags at all.
MarkdownEdit toggleUnderlineTags(const QString &text, qsizetype from, qsizetype to)
{
    const qsizetype open = underlineOpen.size();
    const qsizetype close = underlineClose.size();
    if (from == to) {
        QString changed = text;
        // With the caret at 1 in "ab" this gives "a<u></u>b" and puts the caret at 4, between the
        // tags, so that typing goes on underlined.
        changed.insert(from, underlineOpen + underlineClose);
        return {changed, from + open, from + open};
    }
    const QString selected = text.mid(from, to - from);
    if (selected.size() >= open + close && selected.startsWith(underlineOpen) && selected.endsWith(underlineClose)) {
        const QString inside = selected.mid(open, selected.size() - open - close);
        QString changed = text;
        changed.replace(from, to - from, inside);
        return {changed, from, from + inside.size()};
    }
    // In "<u>hi</u>" with 3 to 5 selected, the tags sit right around the selection. The size
    // checks come first so that neither comparison reaches past the ends of the text.
    if (from >= open && text.size() >= to + close && QStringView(text).mid(from - open, open) == underlineOpen
        && QStringView(text).mid(to, close) == underlineClose) {
        QString changed = text;
        // The closing tag goes first because it lies further back; removing the opening one first
        // would shift the position in to. The example ends as "hi" with 0 to 2 selected.
        changed.remove(to, close);
        changed.remove(from - open, open);
        return {changed, from - open, to - open};
    }
    QString changed = text;
    changed.replace(from, to - from, underlineOpen + selected + underlineClose);
    // Selecting "hi" alone gives "<u>hi</u>" with 3 to 5 selected, which is the case above, so a
    // second toggle takes the tags off again.
    return {changed, from + open, from + open + selected.size()};
}

QString descriptionShortcutAction(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where a key sits, not what the user held.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // Exactly one of the two modifiers must be held: Ctrl+B is bold, while Ctrl+Shift+B yields an
    // empty action and is left to others.
    if (held != Qt::ControlModifier && held != Qt::MetaModifier)
        return {};
    switch (key) {
    case Qt::Key_B: return u"bold"_s;
    case Qt::Key_I: return u"italic"_s;
    case Qt::Key_U: return u"underline"_s;
    case Qt::Key_K: return u"link"_s;
    default: return {};
    }
}

RichDescriptionFieldModel::RichDescriptionFieldModel(QObject *parent) :
    QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &RichDescriptionFieldModel::changed);
}

RichDescriptionFieldModel::~RichDescriptionFieldModel() = default;

void RichDescriptionFieldModel::setValue(const QString &value)
{
    // The first value is taken without comparing, so that even an empty one counts as received and
    // reaches the view.
    if (!_hasValue) {
        _hasValue = true;
        _value = value;
        _text = value;
        emit valueChanged();
        emit textReplaced(_text, int(_text.size()), int(_text.size()));
        emit changed();
        return;
    }
    if (value == _value)
        return;
    _value = value;
    emit valueChanged();
    // While the user types, what the host hands back (its trimmed copy, say) never overwrites
    // the editor; the next differing value after the focus has gone does.
    if (_editorFocused || _text == value)
        return;
    _text = value;
    // A negative position means that no selection is known; selectionStart and selectionEnd then
    // answer with the end of the text.
    _selStart = -1;
    _selEnd = -1;
    emit textReplaced(_text, int(_text.size()), int(_text.size()));
    emit changed();
}

// The host may set key and value in either order. If the value comes first while the user types,
// setValue only stores it and the text is taken over here; if it comes later, the cleared focus
// flag lets setValue replace the text.
void RichDescriptionFieldModel::setSourceKey(const QString &key)
{
    if (!_hasSourceKey) {
        _hasSourceKey = true;
        _sourceKey = key;
        return;
    }
    if (key == _sourceKey)
        return;
    // Another node's text: whatever was typed has already gone to the host, so the field starts
    // over with the value it has now, and a pending return to reading goes stale.
    _sourceKey = key;
    ++_focusGeneration;
    // Cleared before the view really gives up the focus, so its later report of the loss finds
    // nothing changed and starts no wait.
    _editorFocused = false;
    _editing = _startEditing;
    _text = _value;
    _selStart = -1;
    _selEnd = -1;
    emit textReplaced(_text, int(_text.size()), int(_text.size()));
    emit focusDropRequested();
    emit changed();
}

void RichDescriptionFieldModel::setMinLines(int lines)
{
    if (lines == _minLines)
        return;
    _minLines = lines;
    emit changed();
}

void RichDescriptionFieldModel::setMaxLines(int lines)
{
    if (lines == _maxLines)
        return;
    _maxLines = lines;
    emit changed();
}

void RichDescriptionFieldModel::setFontSize(double size)
{
    if (size == _fontSize || size <= 0)
        return;
    _fontSize = size;
    emit changed();
}

void RichDescriptionFieldModel::setExpands(bool expands)
{
    if (expands == _expands)
        return;
    _expands = expands;
    emit changed();
}

void RichDescriptionFieldModel::setAllowExpand(bool allow)
{
    if (allow == _allowExpand)
        return;
    _allowExpand = allow;
    emit changed();
}

void RichDescriptionFieldModel::setStartEditing(bool start)
{
    if (start == _startEditing)
        return;
    _startEditing = start;
    // The option only sets the mode the field begins in.
    if (!_touched)
        _editing = start;
    emit changed();
}

void RichDescriptionFieldModel::setFramed(bool framed)
{
    if (framed == _framed)
        return;
    _framed = framed;
    emit changed();
}

void RichDescriptionFieldModel::setEditorFocused(bool focused)
{
    if (focused == _editorFocused)
        return;
    _editorFocused = focused;
    // Gaining focus raises the number as well. If focus is lost at generation 5 and comes back 100
    // ms later as 6, the wait that ends at 250 ms still holds 5 and does nothing.
    const int generation = ++_focusGeneration;
    emit changed();
    // An open dialog takes the focus away by itself, which must not end the editing it was opened
    // from.
    if (focused || !_editing || _dialogOpen)
        return;
    // Never cancelled: a focus change meanwhile moves the generation on, and the wait then does
    // nothing. Focus that leaves and comes back at once keeps the editor open.
    Clock::current().singleShot(focusLossWait, this, [this, generation] {
        if (generation != _focusGeneration || _editorFocused || !_editing || _dialogOpen)
            return;
        _touched = true;
        _editing = false;
        emit changed();
    });
}

// The stored position can lie beyond a text that has since become shorter, so it is cut to the
// current length.
qsizetype RichDescriptionFieldModel::selectionStart() const
{
    return _selStart < 0 ? _text.size() : std::min(_selStart, _text.size());
}

qsizetype RichDescriptionFieldModel::selectionEnd() const
{
    return _selEnd < 0 ? selectionStart() : std::min(_selEnd, _text.size());
}

// For 3 lines at size 14 and a text scale of 1 this is 3 * 14 * 1.5 + 24 = 87.
double RichDescriptionFieldModel::minHeight() const
{
    return _minLines * _fontSize * lineHeightFactor * ThemeTokens::instance()->textScale() + boxPadding;
}

double RichDescriptionFieldModel::maxHeight() const
{
    // -1 stands for no upper limit; the height methods below test for it before capping.
    if (_maxLines <= 0 || _expands)
        return -1;
    return _maxLines * _fontSize * lineHeightFactor * ThemeTokens::instance()->textScale() + boxPadding;
}

double RichDescriptionFieldModel::readingHeightFor(double contentHeight) const
{
    const double upper = maxHeight();
    const double capped = upper >= 0 ? std::min(contentHeight, upper) : contentHeight;
    // The minimum is applied last and so wins over the cap. With a minimum of 87 and a maximum of
    // 200, content of 300 gives 200 and content of 20 gives 87.
    return std::max(readingMinHeight(), capped);
}

double RichDescriptionFieldModel::editorHeightFor(double contentHeight) const
{
    const double upper = editorMaxHeight();
    const double capped = upper >= 0 ? std::min(contentHeight, upper) : contentHeight;
    return std::max(editorMinHeight(), capped);
}

void RichDescriptionFieldModel::boundEditorView(QQuickItem *view) const
{
    if (view)
        view->setFlag(QQuickItem::ItemIsViewport, scrollsInside());
}

double RichDescriptionFieldModel::fontScale() const
{
    return _fontSize / bodyStyleSize;
}

double RichDescriptionFieldModel::hintScale() const
{
    // Hints are one step smaller than the text, but never below size 1: size 14 gives 13 / 14,
    // about 0.93.
    return std::max(1.0, _fontSize - 1) / bodyStyleSize;
}

QColor RichDescriptionFieldModel::textColor() const
{
    return ThemeTokens::instance()->theme().text;
}

QColor RichDescriptionFieldModel::mutedColor() const
{
    // The theme's secondary text stands where a colour scheme has its on-surface variant.
    const AppTheme &theme = ThemeTokens::instance()->theme();
    return theme.secondaryText.isValid() ? theme.secondaryText : theme.text;
}

QColor RichDescriptionFieldModel::borderColor() const
{
    return ThemeTokens::instance()->theme().outline;
}

QColor RichDescriptionFieldModel::fillColor() const
{
    const AppTheme &theme = ThemeTokens::instance()->theme();
    QColor fill = theme.surface;
    if (theme.dark)
        fill.setAlphaF(float(fillOpacityDark));
    return fill;
}

QColor RichDescriptionFieldModel::accentColor() const
{
    return ThemeTokens::instance()->primaryAccent();
}

// Text sent before the view was listening is lost to it, so the view gets the current text once
// more here, and the focus if the field begins in editing.
void RichDescriptionFieldModel::viewReady()
{
    emit textReplaced(_text, int(_text.size()), int(_text.size()));
    if (_editing)
        _requestFocus();
}

void RichDescriptionFieldModel::beginEditing()
{
    _touched = true;
    _editing = true;
    emit changed();
    _requestFocus();
}

// Switches to reading at once. The loss of focus that follows finds _editing already false and
// starts no wait.
void RichDescriptionFieldModel::finishEditing()
{
    _touched = true;
    _editing = false;
    emit changed();
    emit focusDropRequested();
}

void RichDescriptionFieldModel::toggleBold()
{
    _toggleInline(u"**"_s);
}

void RichDescriptionFieldModel::toggleItalic()
{
    _toggleInline(u"*"_s);
}

void RichDescriptionFieldModel::toggleUnderline()
{
    // A selection dragged backwards can have its start behind its end, and toggleUnderlineTags
    // needs them in order.
    const qsizetype from = std::min(selectionStart(), selectionEnd());
    const qsizetype to = std::max(selectionStart(), selectionEnd());
    _apply(toggleUnderlineTags(_text, from, to));
}

void RichDescriptionFieldModel::_toggleInline(const QString &marker)
{
    _apply(toggleInlineFormat(_text, selectionStart(), selectionEnd(), marker));
}

void RichDescriptionFieldModel::_apply(const MarkdownEdit &edit)
{
    _touched = true;
    _editing = true;
    // The text is stored before textReplaced goes out. When the view reports the replaced text
    // back, editorTextEdited finds it equal and does not send edited a second time.
    _text = edit.text;
    const qsizetype length = _text.size();
    _selStart = std::clamp<qsizetype>(edit.selectionStart, 0, length);
    _selEnd = std::clamp<qsizetype>(edit.selectionEnd, 0, length);
    emit textReplaced(_text, int(_selStart), int(_selEnd));
    emit changed();
    emit edited(_text);
    if (!_editorFocused)
        _requestFocus();
}

void RichDescriptionFieldModel::_requestFocus()
{
    emit focusEditorRequested(int(selectionStart()), int(selectionEnd()));
}

void RichDescriptionFieldModel::_setDialogOpen(bool open)
{
    if (open == _dialogOpen)
        return;
    _dialogOpen = open;
    emit changed();
}

void RichDescriptionFieldModel::insertLink(QQuickItem *context)
{
    detachedInsertLink(this, context);
}

QCoro::Task<void> RichDescriptionFieldModel::insertLinkNow(QQuickItem *context)
{
    const QPointer<RichDescriptionFieldModel> self(this);
    const qsizetype from = std::min(selectionStart(), selectionEnd());
    const qsizetype to = std::max(selectionStart(), selectionEnd());
    // Range and selected text are read before the dialog opens, since the field's own selection
    // may change while it is shown.
    const QString selected = _text.mid(from, to - from);
    _setDialogOpen(true);
    const std::optional<QString> link = co_await showMarkdownLinkDialog(context, selected);
    // The model can be destroyed while the dialog is open, so no member may be touched after the
    // wait before this check.
    if (!self)
        co_return;
    _setDialogOpen(false);
    if (!link) {
        _requestFocus();
        co_return;
    }
    // The text may have followed the host meanwhile: the range is kept inside it.
    const qsizetype length = _text.size();
    _apply(insertSnippet(_text, std::min(from, length), std::min(to, length), *link));
}

void RichDescriptionFieldModel::openExpanded(QQuickItem *context)
{
    detachedOpenExpanded(this, context);
}

QCoro::Task<void> RichDescriptionFieldModel::openExpandedNow(QQuickItem *context)
{
    const QPointer<RichDescriptionFieldModel> self(this);
    _setDialogOpen(true);
    QVariantMap properties;
    // The dialog gets the model itself as owner, along with the text as it stands now, including
    // typing the host has not handed back yet.
    properties.insert(u"owner"_s, QVariant::fromValue<QObject *>(this));
    properties.insert(u"value"_s, _text);
    QObject *dialog = openDialogView(context, u"DescriptionExpandedDialog"_s, properties);
    const auto closing = std::make_unique<DialogClosing>(dialog);
    co_await closing->wait();
    if (!self)
        co_return;
    _setDialogOpen(false);
}

bool RichDescriptionFieldModel::handleShortcut(int key, int modifiers, QQuickItem *context)
{
    const QString action = descriptionShortcutAction(key, Qt::KeyboardModifiers(modifiers));
    if (action == u"bold")
        toggleBold();
    else if (action == u"italic")
        toggleItalic();
    else if (action == u"underline")
        toggleUnderline();
    else if (action == u"link")
        insertLink(context);
    // True tells the caller that the key was a shortcut. For a link it is returned without waiting
    // for the dialog's answer.
    return !action.isEmpty();
}

void RichDescriptionFieldModel::editorTextEdited(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    emit changed();
    emit edited(_text);
}

void RichDescriptionFieldModel::editorSelectionChanged(int start, int end)
{
    // Reports from an editor without focus are dropped, so the last selection survives a click on
    // a format button and the format still lands on it.
    if (!_editorFocused)
        return;
    _selStart = start;
    _selEnd = end;
}

void RichDescriptionFieldModel::expandedTextEdited(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    _selStart = -1;
    _selEnd = -1;
    // Unlike in editorTextEdited, this text was typed in another editor, so the field's own view
    // has to be given it, with the caret at the end.
    emit textReplaced(_text, int(_text.size()), int(_text.size()));
    emit changed();
    emit edited(_text);
}

} // namespace kirt
