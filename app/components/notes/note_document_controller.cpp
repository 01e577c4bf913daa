/*
 * Edits a QTextDocument as a note that is read from Markdown and written back as Markdown. Callers
 * report the caret or selection through setSelection; the queries and toggles work on it, and
 * edits that move the caret announce the new place with selectRequested. Typed characters are
 * offered to autoFormatBefore first: true means the edit is done and the character must not be
 * inserted again. A format chosen at a bare caret waits in _pending until text arrives there, then
 * onContentsChange notes the range and onContentsChanged formats it. Line margins are stored in
 * the block formats, while fonts and colours come from a highlighter.
 */
#include "note_document_controller.h"

#include "components/notes/note_markdown_blocks.h"
#include "functions/note_markdown.h"
#include "functions/note_markdown_codec.h"
#include "functions/note_text_document.h"
#include "models/note_document.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// Serves as the upper limit for list levels and for the indent of plain lines.
constexpr int kMaxListIndent = 9;
// QTextDocument stores an inline image as this one character, so an image takes up one position in
// the text.
constexpr QChar kObjectChar = QChar(0xFFFC);

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The presence of the property decides, not its value, so a line only stops being code when the
// property is cleared.
bool isCodeBlock(const QTextBlock &block)
{
    return block.blockFormat().hasProperty(QTextFormat::BlockCodeFence);
}

// A missing property reads as 0, so lines that never had a quote level count as unquoted.
bool isQuote(const QTextBlock &block)
{
    return block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) > 0;
}

// The box is a marker on the line, not a kind of list, so one list can hold both checklist items
// and ordinary ones.
bool isChecklist(const QTextBlock &block)
{
    const auto marker = block.blockFormat().marker();
    return block.textList() && marker != QTextBlockFormat::MarkerType::NoMarker;
}

// Qt numbers its list styles downwards from -1 for a disc to -4 for decimal, with letters and
// Roman numerals below that. "At most ListDecimal" therefore takes in the counted styles and
// leaves out disc, circle and square.
bool isNumbered(const QTextBlock &block)
{
    return block.textList() && !isChecklist(block) && block.textList()->format().style() <= QTextListFormat::ListDecimal;
}

bool isBullet(const QTextBlock &block)
{
    return block.textList() && !isChecklist(block) && !isNumbered(block);
}

bool lineHas(const QTextBlock &block, NoteLineKind kind)
{
    switch (kind) {
    case NoteLineKind::Quote: return isQuote(block);
    case NoteLineKind::Bullet: return isBullet(block);
    case NoteLineKind::Numbered: return isNumbered(block);
    case NoteLineKind::Checklist: return isChecklist(block);
    }
    return false;
}

// Bold begins at DemiBold, so a weight of 600 counts as bold although charChange writes Bold.
bool charHas(const QTextCharFormat &format, NoteInline kind)
{
    switch (kind) {
    case NoteInline::Bold: return format.fontWeight() >= QFont::DemiBold;
    case NoteInline::Italic: return format.fontItalic();
    case NoteInline::Underline: return format.fontUnderline();
    case NoteInline::Strike: return format.fontStrikeOut();
    case NoteInline::Code: return format.fontFixedPitch();
    }
    return false;
}

// Holds just the one property, so merging it leaves the other formats of the text alone. Switching
// off writes an explicit value, such as weight Normal, because a merge cannot remove a property.
QTextCharFormat charChange(NoteInline kind, bool on)
{
    QTextCharFormat change;
    switch (kind) {
    case NoteInline::Bold: change.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case NoteInline::Italic: change.setFontItalic(on); break;
    case NoteInline::Underline: change.setFontUnderline(on); break;
    case NoteInline::Strike: change.setFontStrikeOut(on); break;
    case NoteInline::Code: change.setFontFixedPitch(on); break;
    }
    return change;
}

// Space above and below each kind of line, in pixels, and the proportional line height.
struct Spacing {
    qreal top;
    qreal bottom;
    int lineHeight;
    // Room at the start for the quote's bar or inside the code block's tint.
    qreal left = 0;
};

// The first kind that fits wins: image, heading 1 to 3, code, quote, plain line. A block's length
// counts its closing separator, so a length of 2 means exactly one character. Headings below level
// 3 fall through to the later cases. Code and quote lines look at their neighbours, so a change to
// one line can change the spacing of the lines next to it.
Spacing spacingOf(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    // A line that holds an image: 8 above and below, and no proportional height, which would
    // stretch the line by the picture's own height.
    if (block.length() == 2 && block.text().at(0) == kObjectChar)
        return {8, 8, 100};
    switch (format.headingLevel()) {
    case 1: return {14, 4, 130};
    case 2: return {12, 4, 130};
    case 3: return {10, 4, 130};
    default: break;
    }
    if (isCodeBlock(block)) {
        // The first and last lines of a fenced run carry the block's outer space.
        const bool first = !block.previous().isValid() || !isCodeBlock(block.previous());
        const bool last = !block.next().isValid() || !isCodeBlock(block.next());
        // Three code lines get tops of 8, 2, 2 and bottoms of 2, 2, 12; a single code line gets 8
        // and 12.
        return {first ? 6.0 + 2 : 2.0, last ? 10.0 + 2 : 2.0, 145, 12};
    }
    if (isQuote(block)) {
        const bool first = !block.previous().isValid() || !isQuote(block.previous());
        const bool last = !block.next().isValid() || !isQuote(block.next());
        // Two quoted lines get tops of 12 and 6 and bottoms of 6 and 16.
        return {first ? 6.0 + 6 : 6.0, last ? 10.0 + 6 : 6.0, 155, 14};
    }
    return {2, 6, 155};
}

// Anchored at both ends, so the word as a whole must be an address, with at least one more
// character after the prefix. Kept static so that the pattern is built once and not for each typed
// space.
const QRegularExpression &webAddressPattern()
{
    static const QRegularExpression pattern(u"^(?:https?://|www\\.)\\S+$"_s, QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

// The note look over the document's own formats: headings grow and turn bold, code takes the
// code font on a tint, links take the link colour and a line. The layer lives in the text
// layout only, so it never changes what the document stores.
class NoteLookHighlighter : public QSyntaxHighlighter {
public:
    explicit NoteLookHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) { }

    // Sizes and colours in the whole document derive from the look, so each block is styled again.
    void setLook(const NoteLook &look)
    {
        _look = look;
        rehighlight();
    }

protected:
    void highlightBlock(const QString &) override
    {
        const QTextBlock block = currentBlock();
        // A font set in points reports a pixel size of -1; 15 stands in for it.
        const qreal s = _look.base.pixelSize() > 0 ? _look.base.pixelSize() : 15;
        const int heading = block.blockFormat().headingLevel();
        const bool code = isCodeBlock(block);
        QTextCharFormat lineFormat;
        qreal size = s;
        if (heading > 0) {
            // At a base of 15 the levels come to 26, 21 and 18 pixels, and deeper ones to 17. The
            // unrounded size is kept for inline code in the heading, which at level 1 takes 0.9 *
            // 25.5, rounded to 23.
            size = s * (heading == 1 ? 1.7 : heading == 2 ? 1.4 : heading == 3 ? 1.2 : 1.1);
            lineFormat.setProperty(QTextFormat::FontPixelSize, qRound(size));
            lineFormat.setFontWeight(QFont::Bold);
        }
        if (code) {
            lineFormat.setFontFamilies({u"JetBrains Mono"_s});
            lineFormat.setProperty(QTextFormat::FontPixelSize, qRound(0.9 * s));
            lineFormat.setForeground(_look.text);
        }
        if (lineFormat.propertyCount() > 0)
            setFormat(0, block.length(), lineFormat);
        // A code line has one look throughout, so its fragments need no pass of their own.
        if (code)
            return;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat own = fragment.charFormat();
            if (own.isImageFormat())
                continue;
            // setFormat replaces what was set for the range before, so the fragment starts from
            // the line's look. From an empty format, code or a link inside a heading would lose
            // the heading's weight and size.
            QTextCharFormat look = lineFormat;
            bool changed = false;
            if (own.fontFixedPitch()) {
                look.setFontFamilies({u"JetBrains Mono"_s});
                look.setProperty(QTextFormat::FontPixelSize, qRound(0.9 * size));
                look.setForeground(_look.text);
                look.setBackground(withAlpha(_look.text, 0.07));
                changed = true;
            }
            // Comes after the code case so that a link in code takes the link colour but keeps the
            // code font and tint.
            if (own.isAnchor()) {
                look.setForeground(_look.link);
                look.setFontUnderline(true);
                changed = true;
            }
            // setFormat counts from the start of the block, while fragments report positions in
            // the document.
            if (changed)
                setFormat(fragment.position() - block.position(), fragment.length(), look);
        }
    }

private:
    NoteLook _look;
};

NoteDocumentController::NoteDocumentController(QTextDocument *document, const QString &markdown, QObject *parent)
    : QObject(parent), _document(document)
{
    // The opening content is no step the user can undo: switching undo off and on again
    // clears the history that the fill would leave.
    _document->setUndoRedoEnabled(false);
    QList<NoteSourceLines> sources;
    fillTextDocument(*_document, noteDocumentFromMarkdown(markdown, &sources));
    applyBlockSpacing(0, _document->blockCount());
    _document->setUndoRedoEnabled(true);
    _highlighter = new NoteLookHighlighter(_document);
    // A document reports where it changed (contentsChange) only once it has a layout; the
    // format waiting at a collapsed cursor depends on that report, so the layout is made now
    // rather than whenever a view first asks for it.
    _document->documentLayout();
    _markdownBlocks = std::make_unique<NoteMarkdownBlocks>(_document);
    // What the user wrote stays as written where the user does not change it.
    _markdownBlocks->seed(markdown, sources);
    // Connected after the fill, so the opening content is not reported as an edit. Slots run in
    // the order they were connected: onContentsChanged applies a waiting format before
    // contentChanged goes out, so listeners that ask for the Markdown then see the formatted text.
    connect(_document, &QTextDocument::contentsChange, this, &NoteDocumentController::onContentsChange);
    connect(_document, &QTextDocument::contentsChanged, this, &NoteDocumentController::onContentsChanged);
    connect(_document, &QTextDocument::contentsChanged, this, &NoteDocumentController::contentChanged);
}

NoteDocumentController::~NoteDocumentController()
{
    // The signals are cut first, so that removing the highlighter below cannot call into an object
    // that is being destroyed.
    if (_document)
        disconnect(_document, nullptr, this, nullptr);
    // The highlighter is the document's child: it goes with a document that is gone already,
    // and otherwise leaves the document that outlives this controller.
    delete _highlighter.data();
}

std::unique_ptr<NoteDocumentController> createNoteDocumentController(QTextDocument *document, const QString &markdown)
{
    return std::make_unique<NoteDocumentController>(document, markdown);
}

QString NoteDocumentController::markdown() const
{
    return _markdownBlocks->markdown();
}

// Each block adds its text and one newline for its separator, which makes an index into the result
// equal to a document position. Lines "ab" and "c" give "ab\nc\n", with c at 3 in both. An image
// stays in as its single object character.
QString NoteDocumentController::plainText() const
{
    QString text;
    for (QTextBlock block = _document->begin(); block.isValid(); block = block.next())
        text += block.text() + u'\n';
    return text;
}

// Counts the separator that ends the last block, so an empty document has length 1 and the last
// caret position is length() - 1.
int NoteDocumentController::length() const
{
    return _document->characterCount();
}

// Positions outside the document are clamped. The waiting format survives only while the caret is
// collapsed at its place: bold chosen at 5 is kept if 5 is reported again and dropped at 6 or when
// a range is selected.
void NoteDocumentController::setSelection(int base, int extent)
{
    const int last = std::max(0, length() - 1);
    _base = std::clamp(base, 0, last);
    _extent = std::clamp(extent, 0, last);
    if (_pending && (_base != _extent || _extent != _pending->position))
        _pending.reset();
}

QString NoteDocumentController::selectedText() const
{
    const QString text = plainText();
    const int start = selectionStart();
    const int end = selectionEnd();
    // The text may have become shorter since the selection was set; an outdated range gives an
    // empty string.
    if (start < 0 || end > text.size())
        return {};
    return text.mid(start, end - start);
}

QTextCursor NoteDocumentController::selectionCursor() const
{
    QTextCursor cursor(_document);
    cursor.setPosition(selectionStart());
    cursor.setPosition(selectionEnd(), QTextCursor::KeepAnchor);
    return cursor;
}

// At a bare caret a waiting format answers first, otherwise the format the cursor has there. For a
// range, the answer is true only when each piece of text in it has the format. Images are skipped,
// so a range without text gives false.
bool NoteDocumentController::hasInline(NoteInline kind) const
{
    if (_pending && _pending->kind == kind && _extent == _pending->position)
        return _pending->on;
    const int start = selectionStart();
    const int end = selectionEnd();
    if (start == end) {
        QTextCursor cursor(_document);
        cursor.setPosition(start);
        return charHas(cursor.charFormat(), kind);
    }
    bool any = false;
    for (QTextBlock block = _document->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position();
            const int to = from + fragment.length();
            // Fragments that merely touch the range do not count: for a selection from 2 to 6, one
            // covering 0 to 2 is skipped.
            if (to <= start || from >= end || fragment.text() == QString(kObjectChar))
                continue;
            if (!charHas(fragment.charFormat(), kind))
                return false;
            any = true;
        }
    }
    return any;
}

int NoteDocumentController::headingLevel() const
{
    // -1 means that no line has been looked at yet, since 0 is the level of a plain line. Lines
    // with different levels report 0.
    int level = -1;
    for (QTextBlock block = _document->findBlock(selectionStart()); block.isValid(); block = block.next()) {
        const int own = block.blockFormat().headingLevel();
        if (level >= 0 && own != level)
            return 0;
        level = own;
        if (block.contains(selectionEnd()) || block.position() > selectionEnd())
            break;
    }
    return std::max(level, 0);
}

// True only when each line touched by the selection is of this kind, so toggling a mixed selection
// turns the kind on for the lines that lack it.
bool NoteDocumentController::hasLine(NoteLineKind kind) const
{
    for (QTextBlock block = _document->findBlock(selectionStart()); block.isValid(); block = block.next()) {
        if (!lineHas(block, kind))
            return false;
        if (block.contains(selectionEnd()) || block.position() > selectionEnd())
            break;
    }
    return true;
}

void NoteDocumentController::toggleInline(NoteInline kind)
{
    const bool on = !hasInline(kind);
    // At a bare caret there is nothing to format yet, so the choice is remembered with its
    // position and the document stays as it is.
    if (selectionStart() == selectionEnd()) {
        _pending = Pending {_extent, kind, on};
        return;
    }
    QTextCursor cursor = selectionCursor();
    cursor.mergeCharFormat(charChange(kind, on));
}

// Runs the change on each line the selection touches, with the cursor collapsed at that line's
// start so that no other line is affected. The shared edit block makes the changes and the new
// spacing a single undo step.
void NoteDocumentController::setLineFormat(const std::function<void(QTextCursor &, const QTextBlock &)> &change)
{
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    const QTextBlock first = _document->findBlock(selectionStart());
    const QTextBlock last = _document->findBlock(selectionEnd());
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        change(cursor, block);
        if (block == last)
            break;
    }
    // The range goes beyond the changed lines because a neighbouring code or quote line may have
    // become the first or last of its run.
    applyBlockSpacing(std::max(0, first.blockNumber() - 1), last.blockNumber() + 2);
    cursor.endEditBlock();
}

void NoteDocumentController::toggleHeading(int level)
{
    // Values other than 1 and 2 are taken as 3. Asking for the level the selection already has
    // goes back to 0, a plain line.
    const int wanted = level == 1 ? 1 : level == 2 ? 2 : 3;
    const int next = headingLevel() == wanted ? 0 : wanted;
    setLineFormat([next](QTextCursor &cursor, const QTextBlock &) {
        QTextBlockFormat format;
        format.setHeadingLevel(next);
        cursor.mergeBlockFormat(format);
    });
}

void NoteDocumentController::toggleLine(NoteLineKind kind)
{
    const bool on = !hasLine(kind);
    if (kind == NoteLineKind::Quote) {
        setLineFormat([on](QTextCursor &cursor, const QTextBlock &block) {
            QTextBlockFormat format = block.blockFormat();
            if (on) {
                format.setProperty(QTextFormat::BlockQuoteLevel, 1);
            } else {
                // Clearing a property needs the whole format set anew; a merge would leave the
                // quote level in place.
                format.clearProperty(QTextFormat::BlockQuoteLevel);
            }
            cursor.setBlockFormat(format);
        });
        return;
    }
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    const QTextBlock first = _document->findBlock(selectionStart());
    const QTextBlock last = _document->findBlock(selectionEnd());
    if (!on) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            // QTextList::remove adds the list's indent to the line's own. The format is therefore
            // read after the removal and its indent set to 0; a format read earlier would also
            // still name the old list.
            if (QTextList *list = block.textList())
                list->remove(block);
            cursor.setPosition(block.position());
            QTextBlockFormat format = block.blockFormat();
            format.setMarker(QTextBlockFormat::MarkerType::NoMarker);
            format.setIndent(0);
            cursor.setBlockFormat(format);
            if (block == last)
                break;
        }
    } else {
        // The selection runs from the start of the first line to the start of the last, which is
        // enough for the list and marker to reach each line between them and makes one common
        // list.
        cursor.setPosition(first.position());
        cursor.setPosition(last.position(), QTextCursor::KeepAnchor);
        QTextListFormat listFormat;
        listFormat.setStyle(kind == NoteLineKind::Numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        listFormat.setIndent(1);
        cursor.createList(listFormat);
        // Set for bullets and numbers too: a box left over from a checklist would make isChecklist
        // win over the new kind.
        QTextBlockFormat marker;
        marker.setMarker(kind == NoteLineKind::Checklist ? QTextBlockFormat::MarkerType::Unchecked
                                                         : QTextBlockFormat::MarkerType::NoMarker);
        cursor.mergeBlockFormat(marker);
    }
    cursor.endEditBlock();
}

// A list's level belongs to the list and is shared by its items, so a list item changes level by
// moving to another list. Plain lines carry their indent themselves. Levels run from 1 to 9 in
// lists and from 0 to 9 elsewhere.
void NoteDocumentController::indent(int delta)
{
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    const QTextBlock last = _document->findBlock(selectionEnd());
    for (QTextBlock block = _document->findBlock(selectionStart()); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        if (QTextList *list = block.textList()) {
            QTextListFormat format = list->format();
            const int level = std::clamp(format.indent() + delta, 1, kMaxListIndent);
            // At the limit, such as stepping out from level 1, the item stays in its list
            // untouched.
            if (level != format.indent()) {
                const QTextBlockFormat own = block.blockFormat();
                // With two numbered items moved from level 1 to 2 and no level 2 list above, the
                // first creates a list and the second then finds it on the line above and joins,
                // so they count 1 and 2.
                list->remove(block);
                format.setIndent(level);
                // A line joins the list of the line above when that one has its new level and
                // kind, so a numbered run keeps counting.
                const QTextBlock above = block.previous();
                QTextList *join = above.isValid() ? above.textList() : nullptr;
                if (join && join->format().indent() == level && join->format().style() == format.style())
                    join->add(block);
                else
                    cursor.createList(format);
                // The marker is put back after the move, so a checklist item keeps its box and its
                // tick.
                QTextBlockFormat marker;
                marker.setMarker(own.marker());
                cursor.mergeBlockFormat(marker);
            }
        } else {
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(std::clamp(format.indent() + delta, 0, kMaxListIndent));
            cursor.setBlockFormat(format);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

// Replaces the selection, or inserts at a bare caret. The link builds on the cursor's format, so
// one put into bold text is bold as well. The caret ends behind the link text.
void NoteDocumentController::insertLink(const QString &text, const QString &url)
{
    const int start = std::max(0, selectionStart());
    QTextCursor cursor = selectionCursor();
    cursor.setPosition(start);
    cursor.setPosition(selectionEnd(), QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    format.setAnchor(true);
    format.setAnchorHref(url);
    cursor.insertText(text, format);
    const int after = start + int(text.size());
    _base = _extent = after;
    _pending.reset();
    emit selectRequested(after, after);
}

// Puts the image on a line of its own. An offset outside the document means the end. With the
// offset between "ab" and "cd" in "abcd", the first split gives "ab" and "cd", the second puts an
// empty line between them, and the cursor steps back to it.
void NoteDocumentController::insertImage(int offset, const QString &source, const QString &alt)
{
    const int len = length();
    if (offset < 0 || offset >= len)
        offset = len - 1;
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    cursor.setPosition(offset);
    const QTextBlockFormat plain;
    if (!cursor.atBlockStart())
        cursor.insertBlock(plain, QTextCharFormat());
    if (!cursor.block().text().isEmpty()) {
        cursor.insertBlock(plain, QTextCharFormat());
        cursor.movePosition(QTextCursor::PreviousBlock);
    }
    // Otherwise an empty list item would keep its bullet or number beside the image.
    if (QTextList *list = cursor.block().textList())
        list->remove(cursor.block());
    cursor.setBlockFormat(plain);
    QTextImageFormat image;
    image.setName(source);
    image.setProperty(QTextFormat::ImageAltText, alt);
    cursor.insertImage(image);
    // An image on the last line gets an empty line after it, so there is a place to write on.
    if (!cursor.block().next().isValid())
        cursor.insertBlock(plain, QTextCharFormat());
    // When a line was added after the image the cursor already stands on it, so two back is the
    // line before the image. Negative numbers are raised to 0 by applyBlockSpacing.
    applyBlockSpacing(cursor.block().blockNumber() - 2, cursor.block().blockNumber() + 1);
    cursor.endEditBlock();
}

void NoteDocumentController::insertPlainText(const QString &text)
{
    QTextCursor cursor = selectionCursor();
    QTextCharFormat format = cursor.charFormat();
    // Text must not take over the format of an image next to the caret.
    if (format.isImageFormat())
        format = QTextCharFormat();
    QString cleaned = text;
    // The pair is replaced before the single carriage return, or one Windows line end would become
    // two breaks. Object characters are dropped because they stand for images in this document.
    cleaned.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').remove(kObjectChar);
    cursor.insertText(cleaned, format);
    _base = _extent = cursor.position();
    emit selectRequested(_base, _extent);
}

// Called with the character about to be typed, which is not in the document yet. A true result
// means the text, the format and the caret are dealt with; false leaves the character to the
// normal input. Selections and code lines are left alone.
bool NoteDocumentController::autoFormatBefore(QChar typed)
{
    if (_base != _extent)
        return false;
    const int position = _extent;
    const QTextBlock block = _document->findBlock(position);
    if (!block.isValid() || isCodeBlock(block))
        return false;
    // Only the text left of the caret is compared, and it must be the whole prefix, so a "#" in
    // the middle of a line stays a character.
    const QString before = block.text().left(position - block.position());

    if (typed == u'*')
        return closeInlineMarker(block, position);

    if (typed == u' ' && block.blockFormat().headingLevel() == 0) {
        const bool listed = block.textList() != nullptr;
        QTextCursor cursor(_document);
        cursor.beginEditBlock();
        cursor.setPosition(block.position());
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        bool taken = true;
        const auto clearPrefix = [&] { cursor.removeSelectedText(); };
        // The caret goes to the line start, where it belongs once the prefix is gone; if no prefix
        // fits, the last branch puts it back.
        _base = _extent = block.position();
        const bool checkbox = before == u"[]" || before == u"[ ]" || before == u"[x]" || before == u"[X]";
        // "##" followed by a space gives a level 2 heading: the prefix is removed, its length is
        // the level, and the space is not inserted.
        if (before == u"#" || before == u"##" || before == u"###") {
            clearPrefix();
            leaveLists(cursor, block);
            QTextBlockFormat format;
            format.setHeadingLevel(int(before.size()));
            cursor.mergeBlockFormat(format);
        } else if (checkbox) {
            // A box typed at the start of a list item makes it a checklist item of that list.
            clearPrefix();
            if (!listed) {
                QTextListFormat list;
                list.setStyle(QTextListFormat::ListDisc);
                list.setIndent(1);
                cursor.createList(list);
            }
            QTextBlockFormat marker;
            marker.setMarker(before.contains(u'x', Qt::CaseInsensitive) ? QTextBlockFormat::MarkerType::Checked
                                                                        : QTextBlockFormat::MarkerType::Unchecked);
            cursor.mergeBlockFormat(marker);
        } else if (!listed && (before == u"-" || before == u"*" || before == u"1.")) {
            clearPrefix();
            QTextListFormat list;
            list.setStyle(before == u"1." ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            list.setIndent(1);
            cursor.createList(list);
        } else if (before == u">") {
            // leaveLists clears an existing quote level as well, so the level is merged in after
            // it.
            clearPrefix();
            leaveLists(cursor, block);
            QTextBlockFormat format;
            format.setProperty(QTextFormat::BlockQuoteLevel, 1);
            cursor.mergeBlockFormat(format);
        } else if (!listed && before == u"```") {
            clearPrefix();
            QTextBlockFormat format;
            format.setProperty(QTextFormat::BlockCodeFence, QString(QChar(u'`')));
            format.setNonBreakableLines(true);
            cursor.mergeBlockFormat(format);
        } else {
            // Nothing was changed, and the method goes on, since the same space may also complete
            // a web address.
            taken = false;
            _base = _extent = position;
        }
        if (taken)
            applyBlockSpacing(std::max(0, block.blockNumber() - 1), block.blockNumber() + 2);
        cursor.endEditBlock();
        if (taken) {
            emit selectRequested(_base, _extent);
            return true;
        }
    }

    if (typed == u'\n' && (block.textList() || isQuote(block)))
        return breakListLine(block, position);

    // A line break at the end of a heading starts a plain line, not another heading.
    if (typed == u'\n' && block.blockFormat().headingLevel() > 0 && position == block.position() + block.length() - 1) {
        // The new line takes a copy of the heading's format with the level set to 0 and an empty
        // character format; the heading itself is not touched.
        QTextCursor cursor(_document);
        cursor.beginEditBlock();
        cursor.setPosition(position);
        QTextBlockFormat plain = block.blockFormat();
        plain.setHeadingLevel(0);
        cursor.insertBlock(plain, QTextCharFormat());
        applyBlockSpacing(cursor.block().blockNumber(), cursor.block().blockNumber());
        cursor.endEditBlock();
        _base = _extent = cursor.position();
        emit selectRequested(_base, _extent);
        return true;
    }

    if (typed != u' ' && typed != u'\n')
        return false;
    // Steps back to the last white space: for "see it" the index goes from 6 to 4 and the word is
    // "it".
    qsizetype wordStart = before.size();
    while (wordStart > 0 && !before.at(wordStart - 1).isSpace())
        --wordStart;
    const QString word = before.mid(wordStart);
    // The character before the caret is tested for a link, so a word that ends in one keeps its
    // present target.
    if (word.isEmpty() || !webAddressPattern().match(word).hasMatch() || !linkAt(position - 1).isEmpty())
        return false;
    // Only the target gets a scheme; the text in the note stays as typed.
    const QString url = word.startsWith(u"www."_s, Qt::CaseInsensitive) ? u"https://"_s + word : word;
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    cursor.setPosition(block.position() + int(wordStart));
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(url);
    cursor.mergeCharFormat(link);
    cursor.setPosition(position);
    // The cursor takes its format from the character before it, which is now part of the link.
    // With the anchor taken out, the typed space or new line is no link but keeps formats such as
    // bold.
    QTextCharFormat after = cursor.charFormat();
    after.setAnchor(false);
    after.clearProperty(QTextFormat::AnchorHref);
    if (typed == u'\n')
        cursor.insertBlock(cursor.blockFormat(), after);
    else
        cursor.insertText(u" "_s, after);
    cursor.endEditBlock();
    _base = _extent = cursor.position();
    emit selectRequested(_base, _extent);
    return true;
}

// Makes the line plain in its structure: out of its list, without box, indent or quote level. The
// cursor ends collapsed at the line's start, ready for callers to merge a new format there.
void NoteDocumentController::leaveLists(QTextCursor &cursor, const QTextBlock &block)
{
    if (QTextList *list = block.textList())
        list->remove(block);
    QTextBlockFormat format = block.blockFormat();
    format.setMarker(QTextBlockFormat::MarkerType::NoMarker);
    format.setIndent(0);
    format.clearProperty(QTextFormat::BlockQuoteLevel);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
}

// Handles Enter in a list item or quoted line. An empty line gives up its format, one level at a
// time for nested items, and gets no new line. A line with text is split at the caret, and the
// second part carries on with the same format.
bool NoteDocumentController::breakListLine(const QTextBlock &block, int position)
{
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    if (block.text().trimmed().isEmpty()) {
        // An empty item ends its list: a nested one steps out one level first.
        QTextList *list = block.textList();
        if (list && list->format().indent() > 1) {
            // indent() opens an edit block of its own and works on the current selection, which is
            // set to this line for the call and restored after it.
            cursor.endEditBlock();
            const int base = _base;
            const int extent = _extent;
            _base = _extent = block.position();
            indent(-1);
            _base = base;
            _extent = extent;
            return true;
        }
        leaveLists(cursor, block);
        applyBlockSpacing(std::max(0, block.blockNumber() - 1), block.blockNumber() + 1);
        cursor.endEditBlock();
        _base = _extent = block.position();
        emit selectRequested(_base, _extent);
        return true;
    }
    // The next item continues the list; a checklist's next item is still to do.
    cursor.setPosition(position);
    // The copied format also names the list, so the inserted line becomes its next item without a
    // call to add it.
    QTextBlockFormat next = block.blockFormat();
    if (next.marker() == QTextBlockFormat::MarkerType::Checked)
        next.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    // Enter at the end of a link must not carry the link into the next line.
    QTextCharFormat typing = cursor.charFormat();
    typing.setAnchor(false);
    typing.clearProperty(QTextFormat::AnchorHref);
    cursor.insertBlock(next, typing);
    applyBlockSpacing(cursor.block().blockNumber() - 1, cursor.block().blockNumber() + 1);
    cursor.endEditBlock();
    _base = _extent = cursor.position();
    emit selectRequested(_base, _extent);
    return true;
}

// Acts only with a bare caret at the very start of a list item or quoted line, and then drops the
// line's format but none of its text. False tells the caller that nothing was done.
bool NoteDocumentController::removeLineFormatBefore()
{
    if (_base != _extent || !_document)
        return false;
    const QTextBlock block = _document->findBlock(_extent);
    if (!block.isValid() || _extent != block.position() || (!block.textList() && !isQuote(block)))
        return false;
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    leaveLists(cursor, block);
    applyBlockSpacing(std::max(0, block.blockNumber() - 1), block.blockNumber() + 1);
    cursor.endEditBlock();
    emit selectRequested(_base, _extent);
    return true;
}

bool NoteDocumentController::closeInlineMarker(const QTextBlock &block, int position)
{
    if (isCodeBlock(block) || _base != _extent)
        return false;
    // "**word*" before the caret closes bold with this star, "*word" italic; the stars must
    // stand at the start of a word and hug the words, as Markdown has them.
    static const QRegularExpression bold(uR"((?<![*\\])\*\*([^*\s](?:[^*]*[^*\s])?)\*$)"_s);
    static const QRegularExpression italic(uR"((?<![*\\\p{L}\p{N}])\*([^*\s](?:[^*]*[^*\s])?)$)"_s);
    // For "**bold*" and one more star, the match starts at 0 and captures 4 letters. The star
    // before the caret goes first, then the opening two, and positions 0 to 4 turn bold with the
    // caret at 4.
    const QString before = block.text().left(position - block.position());
    NoteInline kind = NoteInline::Bold;
    QRegularExpressionMatch match = bold.match(before);
    qsizetype opening = 2;
    qsizetype closing = 1;
    if (!match.hasMatch()) {
        match = italic.match(before);
        kind = NoteInline::Italic;
        // The closing star of italic is the one being typed, so there is none in the document to
        // remove.
        opening = 1;
        closing = 0;
    }
    if (!match.hasMatch() || before.contains(kObjectChar))
        return false;
    const int start = block.position() + int(match.capturedStart(0));
    const int words = int(match.capturedLength(1));
    QTextCursor cursor(_document);
    cursor.beginEditBlock();
    // Removed from the back to the front: taking the opening stars out first would shift the
    // position of the closing one.
    cursor.setPosition(position - int(closing));
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(start);
    cursor.setPosition(start + int(opening), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(start);
    cursor.setPosition(start + words, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(charChange(kind, true));
    cursor.endEditBlock();
    // The same position goes into the caret and the waiting format, so a setSelection that reports
    // this caret back keeps the format.
    _base = _extent = start + words;
    // What is typed next is plain again.
    _pending = Pending {_extent, kind, false};
    emit selectRequested(_base, _extent);
    return true;
}

// Looks at the character that begins at the position. At a caret right behind a link that is the
// next character, so autoFormatBefore asks for the position before it.
QString NoteDocumentController::linkAt(int position) const
{
    const QTextBlock block = _document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat().isAnchor() ? fragment.charFormat().anchorHref() : QString();
    }
    return {};
}

std::optional<NoteDocumentController::Image> NoteDocumentController::imageAt(int position) const
{
    const QTextBlock block = _document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Both conditions are needed: the position must lie in the fragment, and the fragment must
        // be an image and not text.
        if (fragment.contains(position) && fragment.charFormat().isImageFormat()) {
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            return Image {image.name(), image.stringProperty(QTextFormat::ImageAltText)};
        }
    }
    return std::nullopt;
}

void NoteDocumentController::setLook(const NoteLook &look)
{
    _look = look;
    if (_highlighter)
        _highlighter->setLook(look);
}

// Both ends are inclusive; a negative start is raised to 0 and the loop stops at the last block,
// so callers may pass numbers beyond either end.
void NoteDocumentController::applyBlockSpacing(int from, int to)
{
    QTextCursor cursor(_document);
    QTextBlock block = _document->findBlockByNumber(std::max(0, from));
    for (; block.isValid() && block.blockNumber() <= to; block = block.next()) {
        const Spacing spacing = spacingOf(block);
        QTextBlockFormat format = block.blockFormat();
        // The editor draws a rule in the look's faint colour itself; the layout's own line, in
        // a fixed palette colour, is kept at no width. The property still marks the rule.
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
            && format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).rawValue() != 0) {
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::FixedLength, 0));
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        // Lines that already have their spacing are not written again, as even an equal format
        // would count as an edit of the document.
        if (format.topMargin() == spacing.top && format.bottomMargin() == spacing.bottom
            && format.lineHeight() == spacing.lineHeight && format.leftMargin() == spacing.left)
            continue;
        format.setLeftMargin(spacing.left);
        format.setTopMargin(spacing.top);
        format.setBottomMargin(spacing.bottom);
        format.setLineHeight(spacing.lineHeight, QTextBlockFormat::ProportionalHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

// Turns a waiting format into a range once text arrives at its position. Pure deletions and
// changes elsewhere leave it waiting. Bold chosen at 5 and one letter typed there give the range 5
// to 6; letters typed after it take over the format of the one before.
void NoteDocumentController::onContentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    if (_applying || !_pending || added <= 0 || position != _pending->position)
        return;
    // The document may not be edited while it reports a change; the format follows once the
    // edit has finished.
    _typedRange = TypedRange {position, added, _pending->kind, _pending->on};
    _pending.reset();
}

void NoteDocumentController::onContentsChanged()
{
    if (!_typedRange || _applying)
        return;
    const TypedRange typed = *_typedRange;
    // The range is cleared and _applying set before the merge, because the merge makes the
    // document send both change signals again and this method would otherwise be entered anew with
    // the same range.
    _typedRange.reset();
    _applying = true;
    QTextCursor cursor(_document);
    cursor.setPosition(typed.position);
    // Capped at the last caret position, since the reported length can include the separator that
    // ends the document.
    cursor.setPosition(std::min(typed.position + typed.length, length() - 1), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(charChange(typed.kind, typed.on));
    _applying = false;
}

} // namespace kirt
