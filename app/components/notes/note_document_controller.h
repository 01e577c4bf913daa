#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace kirt {

class NoteLookHighlighter;
class NoteMarkdownBlocks;

// The inline formats the toolbar and the shortcuts toggle.
enum class NoteInline { Bold, Italic, Underline, Strike, Code };
// The line formats the toolbar toggles.
enum class NoteLineKind { Quote, Bullet, Numbered, Checklist };

// The colours and the base text style of the note look.
struct NoteLook {
    QFont base;
    QColor text;
    QColor link;
    QColor quote;
};

// The editing operations of a note's document, the ones a rich-text editor offers its host: the
// selection, formatting it with an attribute or the attribute's unset form, replacing a range by
// text or an image embed, the automatic formats of typed line prefixes and addresses, and the
// indentation keys. It works on the QTextDocument that the view edits and never clears it, so
// the view's undo history holds every step.
class NoteDocumentController : public QObject {
    Q_OBJECT
public:
    // Fills the document with the Markdown's note document; the cursor starts at offset 0.
    NoteDocumentController(QTextDocument *document, const QString &markdown, QObject *parent = nullptr);
    ~NoteDocumentController() override;

    QTextDocument *document() const { return _document; }
    // The whole document in its stored form.
    QString markdown() const;
    // The document's plain text: one line break after every line, embeds as U+FFFC.
    QString plainText() const;
    int length() const;

    // The selection as the view has it: where it started (the base) and where the cursor is.
    void setSelection(int base, int extent);
    int selectionBase() const { return _base; }
    int selectionStart() const { return std::min(_base, _extent); }
    int selectionEnd() const { return std::max(_base, _extent); }
    QString selectedText() const;

    // Whether the whole selection (or the text before a collapsed cursor) carries the format.
    bool hasInline(NoteInline kind) const;
    // The heading level that every selected line has, 0 when they differ or have none.
    int headingLevel() const;
    bool hasLine(NoteLineKind kind) const;

    // Removes the format where the selection carries it everywhere, else sets it. A collapsed
    // cursor formats what is typed next at that place.
    void toggleInline(NoteInline kind);
    // 1, 2 or any other value for level 3; the level the lines have already makes them plain.
    void toggleHeading(int level);
    void toggleLine(NoteLineKind kind);
    // Tab and Shift+Tab: list lines nest one level deeper or shallower, other lines indent.
    void indent(int delta);

    // Replaces the selection by the text as a link to the address and puts the cursor after it.
    void insertLink(const QString &text, const QString &url);
    // Puts an image on a line of its own at the offset, clamped to the end of the last line;
    // the selection is left alone.
    void insertImage(int offset, const QString &source, const QString &alt);
    // Typed text at the cursor, replacing the selection, without formats from the clipboard.
    void insertPlainText(const QString &text);

    // Called before a typed space or line break reaches the document. A line prefix ("#",
    // "##", "###", "-", "*", "1.", "[]", ">", "```") right before the cursor at a line's start
    // becomes the line's format and the space is taken; a web address before the cursor becomes
    // a link and the space or line break follows it unlinked. True when the key was taken.
    //
    // A line break on a list item continues the list with an unchecked item, and on an empty
    // item (or empty quote line) ends the list, a nested item stepping out one level first. A
    // typed "*" that closes "**word*" or "*word" makes the word bold or italic, as the toolbar
    // would, and takes the markers away.
    bool autoFormatBefore(QChar typed);
    // Backspace with the caret at the start of a list item or a quote line: the line becomes a
    // plain paragraph. True when the key was taken.
    bool removeLineFormatBefore();

    // The link address at a position, "" for none.
    QString linkAt(int position) const;
    // The image embed at a position: its source and alternative text.
    struct Image {
        QString source;
        QString alt;
    };
    std::optional<Image> imageAt(int position) const;

    // The note look: the base text style, heading sizes, code font, link and quote colours, and
    // the spacing of each kind of line. Applied as a layer over the document's own formats, so
    // it never reaches the stored text.
    void setLook(const NoteLook &look);

signals:
    // The view should show this selection (the cursor after an inserted link, say).
    void selectRequested(int base, int extent);
    // The content or the formats changed (cursor moves excepted).
    void contentChanged();

private:
    QTextCursor selectionCursor() const;
    void leaveLists(QTextCursor &cursor, const QTextBlock &block);
    bool breakListLine(const QTextBlock &block, int position);
    bool closeInlineMarker(const QTextBlock &block, int position);
    void setLineFormat(const std::function<void(QTextCursor &, const QTextBlock &)> &change);
    void applyBlockSpacing(int from, int to);
    void onContentsChange(int position, int removed, int added);
    void onContentsChanged();

    QPointer<QTextDocument> _document;
    // Owned by the document, which deletes it with itself.
    QPointer<NoteLookHighlighter> _highlighter;
    // The document's Markdown, kept block by block between conversions.
    std::unique_ptr<NoteMarkdownBlocks> _markdownBlocks;
    NoteLook _look;
    int _base = 0;
    int _extent = 0;
    // An inline format asked for at a collapsed cursor: applied to what is typed there next.
    struct Pending {
        int position = 0;
        NoteInline kind = NoteInline::Bold;
        bool on = false;
    };
    std::optional<Pending> _pending;
    // Text just typed where a pending format waits for it.
    struct TypedRange {
        int position = 0;
        int length = 0;
        NoteInline kind = NoteInline::Bold;
        bool on = false;
    };
    std::optional<TypedRange> _typedRange;
    bool _applying = false;
};

// A controller for the note's body, over the document that the view edits.
std::unique_ptr<NoteDocumentController> createNoteDocumentController(QTextDocument *document, const QString &markdown);

} // namespace kirt
