#pragma once

#include "functions/inline_markdown.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// Underline tags around the ordered range from..to: a pair inserted at an empty range with the
// caret between them; removed when the range holds them or is directly surrounded by them;
// else wrapped around the range, which stays selected.
MarkdownEdit toggleUnderlineTags(const QString &text, qsizetype from, qsizetype to);

// The format action a key press runs in the description editor ("bold", "italic", "underline",
// "link"), or "" for none: B, I, U and K with Ctrl alone or Cmd alone.
QString descriptionShortcutAction(int key, Qt::KeyboardModifiers modifiers);

// The state of a description field: whether it reads or edits, the text it edits and the
// selection in it, the format and link actions, the return to reading after the focus has been
// gone for a while, and the sizes and colours its views take. The field never stores anything:
// every change goes out through `edited`, and its host decides what to keep.
class RichDescriptionFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Options given by the host.
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    // What the text belongs to (a node's id): a new key starts the field afresh with the
    // current value, even while its editor has the focus.
    Q_PROPERTY(QString sourceKey READ sourceKey WRITE setSourceKey NOTIFY changed)
    Q_PROPERTY(int minLines READ minLines WRITE setMinLines NOTIFY changed)
    // 0 for no limit.
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY changed)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY changed)
    Q_PROPERTY(bool expands READ expands WRITE setExpands NOTIFY changed)
    Q_PROPERTY(bool allowExpand READ allowExpand WRITE setAllowExpand NOTIFY changed)
    Q_PROPERTY(bool startEditing READ startEditing WRITE setStartEditing NOTIFY changed)
    Q_PROPERTY(bool framed READ framed WRITE setFramed NOTIFY changed)
    // State.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY changed)
    Q_PROPERTY(bool editorFocused READ editorFocused WRITE setEditorFocused NOTIFY changed)
    Q_PROPERTY(bool blank READ blank NOTIFY changed)
    Q_PROPERTY(bool showExpandButton READ showExpandButton NOTIFY changed)
    // Sizes, in pixels; -1 for none.
    Q_PROPERTY(double readingMinHeight READ readingMinHeight NOTIFY changed)
    Q_PROPERTY(double readingMaxHeight READ readingMaxHeight NOTIFY changed)
    Q_PROPERTY(bool scrollsInside READ scrollsInside NOTIFY changed)
    Q_PROPERTY(double editorMinHeight READ editorMinHeight NOTIFY changed)
    Q_PROPERTY(double editorMaxHeight READ editorMaxHeight NOTIFY changed)
    Q_PROPERTY(double readingPadding READ readingPadding NOTIFY changed)
    Q_PROPERTY(double readingRadius READ readingRadius NOTIFY changed)
    // Factors on the body text style for the text and for the hint, one point smaller.
    Q_PROPERTY(double fontScale READ fontScale NOTIFY changed)
    Q_PROPERTY(double hintScale READ hintScale NOTIFY changed)
    // Colours of the current theme.
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)

public:
    explicit RichDescriptionFieldModel(QObject *parent = nullptr);
    ~RichDescriptionFieldModel() override;

    QString value() const { return _value; }
    void setValue(const QString &value);
    QString sourceKey() const { return _sourceKey; }
    void setSourceKey(const QString &key);
    int minLines() const { return _minLines; }
    void setMinLines(int lines);
    int maxLines() const { return _maxLines; }
    void setMaxLines(int lines);
    double fontSize() const { return _fontSize; }
    void setFontSize(double size);
    bool expands() const { return _expands; }
    void setExpands(bool expands);
    bool allowExpand() const { return _allowExpand; }
    void setAllowExpand(bool allow);
    bool startEditing() const { return _startEditing; }
    void setStartEditing(bool start);
    bool framed() const { return _framed; }
    void setFramed(bool framed);

    QString text() const { return _text; }
    bool editing() const { return _editing; }
    bool dialogOpen() const { return _dialogOpen; }
    bool editorFocused() const { return _editorFocused; }
    // Every gain or loss of the editor's focus; a loss that lasts 250 ms ends editing.
    void setEditorFocused(bool focused);
    bool blank() const { return _text.trimmed().isEmpty(); }
    bool showExpandButton() const { return _allowExpand && !blank(); }
    // The selection as the actions read it: the end of the text before the editor has had one.
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;

    double minHeight() const;
    // None (-1) without a line limit or when the field fills its parent.
    double maxHeight() const;
    double readingMinHeight() const { return _framed ? minHeight() : 0; }
    double readingMaxHeight() const { return maxHeight(); }
    bool scrollsInside() const { return _expands || maxHeight() >= 0; }
    double editorMinHeight() const { return _expands ? 0 : minHeight(); }
    double editorMaxHeight() const { return maxHeight(); }
    double readingPadding() const { return _framed ? 12 : 8; }
    double readingRadius() const { return _framed ? 12 : 8; }
    // The height of a box whose content wants `contentHeight`, padding included, within the
    // smallest and largest height of the mode.
    Q_INVOKABLE double readingHeightFor(double contentHeight) const;
    Q_INVOKABLE double editorHeightFor(double contentHeight) const;
    // Lets the editor's scroll area `view` mark the end of what is in sight only while the text
    // scrolls inside it. Qt's text editor builds scene nodes for a long text only within its
    // nearest such bound; an area as tall as the text, which the page around it scrolls, would
    // have every keystroke rebuild and redraw the whole text, and lets that page bound it instead.
    Q_INVOKABLE void boundEditorView(QQuickItem *view) const;
    double fontScale() const;
    double hintScale() const;

    QColor textColor() const;
    QColor mutedColor() const;
    QColor borderColor() const;
    QColor fillColor() const;
    QColor accentColor() const;

    // The views are in place: the editor takes the text, and the focus when the field starts
    // in editing.
    Q_INVOKABLE void viewReady();
    // A tap on the reading view.
    Q_INVOKABLE void beginEditing();
    // Leaves editing and takes the focus from the editor.
    Q_INVOKABLE void finishEditing();
    Q_INVOKABLE void toggleBold();
    Q_INVOKABLE void toggleItalic();
    Q_INVOKABLE void toggleUnderline();
    // Asks for a link over the window of `context` and puts it in place of the selection.
    Q_INVOKABLE void insertLink(QQuickItem *context);
    QCoro::Task<void> insertLinkNow(QQuickItem *context);
    // Opens the text in the larger dialog over the window of `context`.
    Q_INVOKABLE void openExpanded(QQuickItem *context);
    QCoro::Task<void> openExpandedNow(QQuickItem *context);
    // Runs the format action of a key press in the editor; whether it was one.
    Q_INVOKABLE bool handleShortcut(int key, int modifiers, QQuickItem *context);

    // The editor's text after the user changed it.
    Q_INVOKABLE void editorTextEdited(const QString &text);
    // The editor's selection; taken only while the editor has the focus.
    Q_INVOKABLE void editorSelectionChanged(int start, int end);
    // A change in the larger dialog's field: this field follows it.
    Q_INVOKABLE void expandedTextEdited(const QString &text);

signals:
    void valueChanged();
    void changed();
    // The whole text after every change; the host decides what to store.
    void edited(const QString &text);
    // The editor is to show this text with this selection.
    void textReplaced(const QString &text, int selectionStart, int selectionEnd);
    // The editor is to take the keyboard focus, with this selection.
    void focusEditorRequested(int selectionStart, int selectionEnd);
    // The editor is to give the focus up.
    void focusDropRequested();

private:
    void _apply(const MarkdownEdit &edit);
    void _toggleInline(const QString &marker);
    void _setDialogOpen(bool open);
    void _requestFocus();

    QString _value;
    bool _hasValue = false;
    QString _sourceKey;
    bool _hasSourceKey = false;
    int _minLines = 5;
    int _maxLines = 0;
    double _fontSize = 13;
    bool _expands = false;
    bool _allowExpand = true;
    bool _startEditing = false;
    bool _framed = false;

    QString _text;
    qsizetype _selStart = -1;
    qsizetype _selEnd = -1;
    bool _editing = false;
    bool _dialogOpen = false;
    bool _editorFocused = false;
    int _focusGeneration = 0;
    // Whether anything has moved the field out of the mode it started in.
    bool _touched = false;
};

} // namespace kirt
