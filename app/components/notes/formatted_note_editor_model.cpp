/*
 * Links a QML text document to a Markdown note: a controller edits the rich text, an embed helper
 * supplies the pictures, and the model passes bodies, commands and looks between them and the
 * view. A body enters through setMarkdown and leaves through edited; _lastMarkdown, the
 * controller's latest output, tells the two directions apart. Editing commands do nothing until
 * attachController has run for a document. Uploads go through the application state, and
 * refreshDecorations turns block positions into rectangles to draw behind the text. A word-count
 * model and a drop zone for images sit beside the editor.
 */
#include "formatted_note_editor_model.h"

#include "note_document_controller.h"
#include "note_image_embeds.h"

#include "app_translations.h"
#include "components/dialogs/dialog_launch.h"
#include "components/files/node_file_actions.h"
#include "font_manager.h"
#include "functions/file_types.h"
#include "functions/inline_markdown.h"
#include "functions/note_markdown.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/theme_tokens.h"
#include "integrations/file_dialogs.h"
#include "models/note_document.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <cmath>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// Marks a picture kept by the application. Uploads put it before the stored path, and activate
// cuts it off again to get the path back.
const QString storedScheme = u"kirt-file://"_s;
const QString httpsPrefix = u"https://"_s;
// 10 * 1024 * 1024 bytes. The drop check uses "greater than", so a file of exactly this size is
// still accepted.
constexpr qint64 kImageMaxBytes = 10485760;
constexpr int uploadErrorMs = 5000;
constexpr int dropErrorMs = 4000;

// "1 word", else the plural.
QString wordsText(const QString &markdown, bool german)
{
    const qsizetype words = countMarkdownWords(markdown);
    if (words == 1)
        return AppTranslations::t(u"note_word_count_one"_s, german);
    return AppTranslations::t(u"note_word_count"_s, german, {{u"count"_s, QString::number(words)}});
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

std::optional<NoteLinkRequest> noteLinkRequest(const QString &text, const QString &url)
{
    const QString address = url.trimmed();
    if (address.isEmpty() || address == httpsPrefix)
        return std::nullopt;
    const QString shown = text.trimmed();
    return NoteLinkRequest {shown.isEmpty() ? address : shown, address};
}

bool isFollowableNoteLink(const QString &url)
{
    // Strict mode rejects malformed addresses instead of repairing them. An address without a
    // scheme parses with an empty one and is refused below, as are file and script schemes.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

QString noteImageErrorText(const QString &key, bool isGerman)
{
    // This is the one key that is given a value to fill in, the size limit; other keys are
    // translated as they stand.
    if (key == u"file_too_large")
        return AppTranslations::t(key, isGerman, {{u"limit"_s, formatFileSize(kImageMaxBytes)}});
    return AppTranslations::t(key, isGerman);
}

FormattedNoteEditorModel::FormattedNoteEditorModel(QObject *parent) : QObject(parent)
{
    if (ThemeTokens *theme = ThemeTokens::instance())
        connect(theme, &ThemeTokens::changed, this, &FormattedNoteEditorModel::applyLook);
    // Called with null so that the global application state is connected from the start; a later
    // setState replaces that connection.
    setState(nullptr);
    // The code font of the document; the look is laid out anew once it is there.
    const QPointer<FormattedNoteEditorModel> self(this);
    QCoro::connect(FontManager::ensureFontLoaded(u"JetBrains Mono"_s), this, [self] {
        if (self)
            self->applyLook();
    });
}

FormattedNoteEditorModel::~FormattedNoteEditorModel()
{
    _images.reset();
    _controller.reset();
}

void FormattedNoteEditorModel::setState(AppState *state)
{
    // The old connection has to go first, or the former state would keep triggering lookChanged
    // beside the new one.
    disconnect(_stateConnection);
    _state = state;
    AppState *shown = state ? state : AppState::of();
    if (shown)
        _stateConnection = connect(shown, &AppState::changed, this, &FormattedNoteEditorModel::lookChanged);
}

AppState &FormattedNoteEditorModel::state() const
{
    // Returns a reference, so either an assigned state or the global one must exist whenever this
    // is called.
    return _state ? *_state : *AppState::of();
}

bool FormattedNoteEditorModel::isGerman() const
{
    return state().isGerman();
}

void FormattedNoteEditorModel::setMarkdown(const QString &markdown)
{
    if (markdown == _markdown)
        return;
    _markdown = markdown;
    emit markdownChanged();
    // The body the editor reported itself keeps the document, its cursor and its history;
    // any other body (another note, an edit made elsewhere) starts afresh.
    if (_textDocument && markdown != _lastMarkdown)
        attachController();
}

void FormattedNoteEditorModel::setNoteId(const QString &id)
{
    if (id == _noteId)
        return;
    _noteId = id;
    emit noteIdChanged();
}

void FormattedNoteEditorModel::setShowWidthToggle(bool shown)
{
    if (shown == _showWidthToggle)
        return;
    _showWidthToggle = shown;
    emit lookChanged();
}

void FormattedNoteEditorModel::setTextDocument(QQuickTextDocument *document)
{
    if (document == _textDocument)
        return;
    _textDocument = document;
    emit textDocumentChanged();
    // The body may have been set before the document. attachController reads _markdown, so either
    // order of the two setters ends with the same content.
    if (_textDocument)
        attachController();
}

void FormattedNoteEditorModel::attachController()
{
    // Needs a non-null _textDocument, which both callers check. The old helpers are released
    // before new ones are built, since they belong to the previous content.
    QTextDocument *document = _textDocument->textDocument();
    _images.reset();
    _controller.reset();
    _images = std::make_unique<NoteImageEmbeds>(document, &state());
    // Every picture has its resource before the first layout asks for it.
    for (const NoteLine &line : noteDocumentFromMarkdown(_markdown).lines())
        if (line.embed && line.embed->isImage())
            _images->prepare(line.embed->source);
    _controller = createNoteDocumentController(document, _markdown);
    // Connected after the controller was created from the Markdown, so whatever it signals while
    // building the document is not taken for an edit by the user.
    connect(_controller.get(), &NoteDocumentController::contentChanged, this, &FormattedNoteEditorModel::onControllerChanged);
    connect(_controller.get(), &NoteDocumentController::selectRequested, this, [this](int base, int extent) {
        emit selectRequested(base, extent);
    });
    // Taken from the controller and not from _markdown, because its output may be written
    // differently from the input. Comparing against the input would then report an edit that
    // nobody made.
    _lastMarkdown = _controller->markdown();
    applyLook();
    emit selectRequested(0, 0);
    emit contentChanged();
    refreshDecorations();
}

void FormattedNoteEditorModel::onControllerChanged()
{
    // Runs before the comparison because blocks can move or change their format while the Markdown
    // stays the same.
    refreshDecorations();
    const QString now = _controller->markdown();
    if (now == _lastMarkdown)
        return;
    // Must be stored before edited is emitted. A listener may hand the text straight back to
    // setMarkdown, which would otherwise see a foreign body and rebuild the document, losing the
    // cursor and history.
    _lastMarkdown = now;
    emit contentChanged();
    emit edited(now);
}

void FormattedNoteEditorModel::applyLook()
{
    // Emitted even without a controller, since the colours and icons bound in the view do not
    // depend on one.
    emit lookChanged();
    if (!_controller)
        return;
    const ThemeTokens *theme = ThemeTokens::instance();
    NoteLook look;
    look.base = theme ? theme->bodyLarge() : QFont();
    look.text = theme ? theme->textPrimary() : QColor(Qt::black);
    look.link = accentColor();
    look.quote = noteColor();
    _controller->setLook(look);
    if (_images)
        _images->refreshLook();
    // Measured last, because a new font or resized pictures can move the blocks the rectangles are
    // taken from.
    refreshDecorations();
}

QString FormattedNoteEditorModel::wordCountText() const
{
    return wordsText(_lastMarkdown, isGerman());
}

bool FormattedNoteEditorModel::fullWidth() const
{
    return state().notesFullWidth();
}

QString FormattedNoteEditorModel::widthTooltipKey() const
{
    return fullWidth() ? u"note_tool_readable_width"_s : u"note_tool_full_width"_s;
}

QString FormattedNoteEditorModel::widthIcon() const
{
    // fold-horizontal while wide, unfold-horizontal while at reading width
    return QString(QChar(fullWidth() ? 0xE43B : 0xE43D));
}

QColor FormattedNoteEditorModel::widthIconColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return fullWidth() ? noteColor() : (theme ? theme->textPrimary() : QColor());
}

QColor FormattedNoteEditorModel::noteColor() const
{
    return state().noteColor();
}

QColor FormattedNoteEditorModel::accentColor() const
{
    return state().primaryAccentColor();
}

QColor FormattedNoteEditorModel::surfaceFill() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    if (!theme)
        return {};
    // In dark mode the card colour is made 35 percent brighter and then mostly transparent, so
    // what lies behind shows through; in light mode it is used unchanged.
    return theme->isDarkMode() ? withAlpha(theme->card().lighter(135), 0.35) : theme->card();
}

void FormattedNoteEditorModel::setViewSelection(int start, int end, int cursor)
{
    // The view gives an ordered range plus the cursor, the controller wants the fixed end and the
    // moving end. For start 3, end 8 and cursor 3 the base is 8 and the extent 3; with the cursor
    // at 8 the base is 3.
    if (_controller)
        _controller->setSelection(cursor == start ? end : start, cursor);
}

NoteStatusLineModel::NoteStatusLineModel(QObject *parent) : QObject(parent)
{
    // The language of the text comes from the application state, so its changes must renew the
    // count line although the count stays the same.
    if (AppState *state = AppState::of())
        connect(state, &AppState::changed, this, &NoteStatusLineModel::changed);
}

void NoteStatusLineModel::setMarkdown(const QString &markdown)
{
    if (markdown == _markdown)
        return;
    _markdown = markdown;
    emit changed();
}

QString NoteStatusLineModel::wordCountText() const
{
    const AppState *state = AppState::of();
    const bool german = state && state->isGerman();
    return wordsText(_markdown, german);
}

void FormattedNoteEditorModel::toggle(const QString &format)
{
    if (!_controller)
        return;
    static const QHash<QString, NoteInline> inlines {{u"bold"_s, NoteInline::Bold}, {u"italic"_s, NoteInline::Italic},
        {u"underline"_s, NoteInline::Underline}, {u"strike"_s, NoteInline::Strike}, {u"code"_s, NoteInline::Code}};
    static const QHash<QString, NoteLineKind> lines {{u"quote"_s, NoteLineKind::Quote},
        {u"bullets"_s, NoteLineKind::Bullet}, {u"numbered"_s, NoteLineKind::Numbered},
        {u"checklist"_s, NoteLineKind::Checklist}};
    // Inline formats and line kinds use separate names, so one lookup decides which controller
    // call applies. An unknown name changes nothing but still returns the focus to the text.
    if (inlines.contains(format))
        _controller->toggleInline(inlines.value(format));
    else if (lines.contains(format))
        _controller->toggleLine(lines.value(format));
    emit focusRequested();
}

void FormattedNoteEditorModel::setHeading(int level)
{
    if (!_controller)
        return;
    _controller->toggleHeading(level);
    emit focusRequested();
}

void FormattedNoteEditorModel::toggleFullWidth()
{
    state().setNotesFullWidth(!state().notesFullWidth());
}

// Returns true when the key was dealt with here and false when it was not. The branches depend on
// their order: command shortcuts are settled first, and the outdent test comes before the plain
// Tab test so that Shift+Tab never indents.
bool FormattedNoteEditorModel::handleKey(int key, int modifiers, const QString &text)
{
    if (!_controller)
        return false;
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // Control and Meta count alike, so the shortcuts work with either key on every platform.
    const bool command = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = mods & Qt::ShiftModifier;
    if (command && !shift) {
        switch (key) {
        case Qt::Key_B: _controller->toggleInline(NoteInline::Bold); return true;
        case Qt::Key_I: _controller->toggleInline(NoteInline::Italic); return true;
        case Qt::Key_U: _controller->toggleInline(NoteInline::Underline); return true;
        case Qt::Key_K: emit linkDialogRequested(); return true;
        case Qt::Key_C:
        case Qt::Key_X: {
            // Copying hands on plain text only: the formats stay in the note.
            const QString selected = _controller->selectedText().remove(QChar(0xFFFC));
            // U+FFFC is the character Qt puts in the text for an embedded object such as a
            // picture. If the selection held nothing else, the key is still consumed, the
            // clipboard keeps its content and a cut removes nothing.
            if (selected.isEmpty())
                return true;
            QGuiApplication::clipboard()->setText(selected);
            if (key == Qt::Key_X)
                _controller->insertPlainText(QString());
            return true;
        }
        case Qt::Key_V: {
            // Reads the plain text alone, so formats from other programs do not enter the note. A
            // clipboard without text leaves the selection as it is.
            const QString pasted = QGuiApplication::clipboard()->text();
            if (!pasted.isEmpty())
                _controller->insertPlainText(pasted);
            return true;
        }
        default: return false;
        }
    }
    if (command && shift && key == Qt::Key_E) {
        _controller->toggleLine(NoteLineKind::Checklist);
        return true;
    }
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier; both move outwards.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift)) {
        _controller->indent(-1);
        return true;
    }
    if (key == Qt::Key_Tab && !command) {
        const QTextDocument *document = _controller->document();
        // Two positions lie on different lines when they fall into different blocks. Tab indents
        // in that case or when the selection starts in a list; elsewhere it types a tab character,
        // which replaces a selection within the line.
        const bool spansLines = document->findBlock(_controller->selectionStart()) != document->findBlock(_controller->selectionEnd());
        if (spansLines || document->findBlock(_controller->selectionStart()).textList()) {
            _controller->indent(1);
            return true;
        }
        _controller->insertPlainText(u"\t"_s);
        return true;
    }
    // From here on the controller decides: its answer says whether typing this character completed
    // a format or the key is still unhandled.
    if (!command && key == Qt::Key_Space)
        return _controller->autoFormatBefore(u' ');
    if (!command && !shift && key == Qt::Key_Backspace)
        return _controller->removeLineFormatBefore();
    // Tested by the typed text and without regard to Shift, because the key that yields an
    // asterisk differs between keyboard layouts.
    if (!command && text == u"*")
        return _controller->autoFormatBefore(u'*');
    // Shift with Return is left out, so it does not trigger the automatic formats.
    if (!command && !shift && (key == Qt::Key_Return || key == Qt::Key_Enter))
        return _controller->autoFormatBefore(u'\n');
    return false;
}

void FormattedNoteEditorModel::activate(int position, bool withModifier)
{
    if (!_controller)
        return;
    // A picture is looked for first and opens without a modifier, while a text link needs one so
    // that a plain click can place the cursor. Since this branch returns, a link around a picture
    // is not followed.
    if (const auto image = _controller->imageAt(position)) {
        if (isStoredNoteImage(image->source)) {
            if (_images && _images->stateOf(image->source) == u"broken")
                return;
            const QString path = image->source.mid(storedScheme.size());
            QCoro::connect(showFilePreview(noteImagePreviewNode(path, image->alt, QDateTime::currentDateTime())), this, [] {});
        } else {
            launchLink(image->source);
        }
        return;
    }
    if (withModifier) {
        const QString link = _controller->linkAt(position);
        if (!link.isEmpty())
            launchLink(link);
    }
}

bool FormattedNoteEditorModel::isLinkAt(int position) const
{
    return _controller && !_controller->linkAt(position).isEmpty();
}

void FormattedNoteEditorModel::launchLink(const QString &url)
{
    // The desktop opener would read an address without a scheme as a web address; a link in a
    // note opens only when it names its safe scheme itself.
    if (isFollowableNoteLink(url))
        openWithDesktop(url);
}

void FormattedNoteEditorModel::showLinkDialog(QQuickItem *context)
{
    QCoro::connect(askForLink(context), this, [] {});
}

QCoro::Task<void> FormattedNoteEditorModel::askForLink(QQuickItem *context)
{
    // The editor may be gone by the time the dialog closes, so self is tested after the wait
    // before anything is inserted.
    const QPointer<FormattedNoteEditorModel> self(this);
    if (!_controller)
        co_return;
    QVariantMap properties;
    properties.insert(u"linkText"_s, _controller->selectedText());
    properties.insert(u"answersFields"_s, true);
    QObject *dialog = openDialogView(context, u"MarkdownLinkDialog"_s, properties);
    // Owned by the coroutine's frame, so it outlasts the wait and its result can still be read
    // afterwards.
    const auto closing = std::make_unique<DialogClosing>(dialog);
    co_await closing->wait();
    if (!self)
        co_return;
    // A result that is not a JSON object parses to an empty one. Its address is then empty,
    // noteLinkRequest refuses it and the note stays unchanged.
    const QJsonObject fields = QJsonDocument::fromJson(closing->result().toString().toUtf8()).object();
    insertLink(fields.value(u"text"_s).toString(), fields.value(u"url"_s).toString());
}

void FormattedNoteEditorModel::insertLink(const QString &text, const QString &url)
{
    const std::optional<NoteLinkRequest> link = noteLinkRequest(text, url);
    if (!link || !_controller)
        return;
    _controller->insertLink(link->text, link->url);
    emit focusRequested();
}

void FormattedNoteEditorModel::setUploading(bool uploading)
{
    if (uploading == _uploading)
        return;
    _uploading = uploading;
    emit uploadingChanged();
}

void FormattedNoteEditorModel::showError(const QString &key, int durationMs)
{
    const ThemeTokens *theme = ThemeTokens::instance();
    const QColor danger = theme ? theme->danger() : QColor(Qt::red);
    AppMessenger::instance().showSnackBar(noteImageErrorText(key, isGerman()), danger, KirtIcons::tagIcon(u"triangle_alert"_s), durationMs);
}

void FormattedNoteEditorModel::uploadImage()
{
    // One upload at a time: the positions remembered for inserting belong to a single run. Without
    // a note id there is nothing to attach the picture to.
    if (_uploading || _noteId.isEmpty() || !_controller)
        return;
    QCoro::connect(runUpload(), this, [] {});
}

QCoro::Task<void> FormattedNoteEditorModel::runUpload()
{
    const QPointer<FormattedNoteEditorModel> self(this);
    // Remembered before the wait, so the picture lands where the cursor stood when the upload was
    // asked for. uploadImage has already made sure that the controller exists.
    const int cursor = _controller->selectionBase();
    setUploading(true);
    const auto onUploaded = [self, cursor](const QString &path, const QString &fileName) {
        if (!self || !self->_controller)
            return;
        const QString source = storedScheme + path;
        if (self->_images)
            self->_images->prepare(source);
        self->_controller->insertImage(cursor, source, fileName);
    };
    const QString noteId = _noteId;
    AppState::NoteImageStored done = onUploaded;
    const std::optional<QString> error = co_await state().uploadNoteImage(noteId, std::move(done));
    if (!self)
        co_return;
    setUploading(false);
    if (error)
        showError(*error, uploadErrorMs);
}

// The list is taken by value because the coroutine suspends while walking it; a reference to the
// caller's list could dangle. Unsuitable files are skipped and the rest still upload. One message
// is shown at the end, for the last error: a text file followed by an oversized picture and a good
// one uploads the third and reports the size.
QCoro::Task<void> FormattedNoteEditorModel::dropImages(QList<DroppedFile> files)
{
    const QPointer<FormattedNoteEditorModel> self(this);
    if (_uploading || _noteId.isEmpty() || !_controller)
        co_return;
    setUploading(true);
    const QString noteId = _noteId;
    // Held as a guarded pointer because the application state, like the editor, may disappear
    // during any of the waits.
    const QPointer<AppState> state(&this->state());
    QString lastError;
    for (DroppedFile &file : files) {
        if (!isPreviewableImage(file.name)) {
            lastError = u"note_image_type_not_allowed"_s;
            continue;
        }
        if (file.size > kImageMaxBytes) {
            lastError = u"file_too_large"_s;
            continue;
        }
        // Tested anew for each file, since the waits for the previous one may have outlived the
        // editor or its state.
        if (!self || !self->_controller || !state)
            break;
        // Read again for each file, because inserting the previous picture can have moved the
        // cursor.
        const int cursor = _controller->selectionBase();
        const auto onUploaded = [self, cursor](const QString &path, const QString &fileName) {
            if (!self || !self->_controller)
                return;
            const QString source = storedScheme + path;
            if (self->_images)
                self->_images->prepare(source);
            self->_controller->insertImage(cursor, source, fileName);
        };
        try {
            PickedAttachment read = co_await file.read();
            // The editor is not tested here: the upload needs just the state and the copied note
            // id, and onUploaded checks the editor before it inserts.
            if (!state)
                break;
            AppState::NoteImageStored done = onUploaded;
            const std::optional<QString> error = co_await state->uploadPickedNoteImage(noteId, std::move(read), std::move(done));
            if (error)
                lastError = *error;
        } catch (...) {
            // A failed read or upload counts against this file alone; the loop goes on with the
            // next.
            lastError = u"file_upload_failed"_s;
        }
    }
    if (!self)
        co_return;
    setUploading(false);
    if (!lastError.isEmpty())
        showError(lastError, dropErrorMs);
}

void FormattedNoteEditorModel::setAvailableWidth(int width)
{
    // A view that has no size yet reports zero, which would shrink the pictures to nothing, so
    // such widths are ignored.
    if (_images && width > 0)
        _images->setMaxWidth(width);
}

// Walks the blocks once and joins neighbours of the same kind into one run, so a quote of several
// lines gets one continuous background. A change of kind or the end of the document closes a run,
// and ordinary text lies between runs without a rectangle.
void FormattedNoteEditorModel::refreshDecorations()
{
    QVariantList decorations;
    if (_controller) {
        QTextDocument *document = _controller->document();
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        QString runKind;
        QRectF run;
        const ThemeTokens *theme = ThemeTokens::instance();
        const QColor text = theme ? theme->textPrimary() : QColor(Qt::black);
        const QColor quote = noteColor();
        // A block's bounding rectangle holds its lines only; the tint reaches past them by the
        // room inside a run, the part of the first and last lines' margins that is not space
        // between runs.
        const auto inner = [](const QString &kind) { return kind == u"quote" ? 6.0 : 2.0; };
        const auto flush = [&] {
            if (!runKind.isEmpty()) {
                const bool isQuote = runKind == u"quote";
                const qreal room = inner(runKind);
                // A quote run with top 100 and height 40 gives y 94 and height 52; a code run of
                // the same size gives 98 and 44.
                decorations << QVariantMap {{u"kind"_s, runKind}, {u"y"_s, run.top() - room},
                    {u"height"_s, run.height() + 2 * room},
                    {u"fill"_s, isQuote ? withAlpha(quote, 0.10) : withAlpha(text, 0.07)},
                    {u"bar"_s, isQuote ? quote : QColor(Qt::transparent)}, {u"barWidth"_s, isQuote ? 3 : 0},
                    {u"radius"_s, isQuote ? 0 : 8}};
            }
            runKind.clear();
        };
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            QString kind;
            // Code is tested first, so a fenced block inside a quote is tinted as code.
            if (format.hasProperty(QTextFormat::BlockCodeFence))
                kind = u"code"_s;
            else if (format.intProperty(QTextFormat::BlockQuoteLevel) > 0)
                kind = u"quote"_s;
            if (kind != runKind)
                flush();
            if (kind.isEmpty()) {
                // A rule is drawn here in the look's colour; the document's own line is hidden.
                if (block.text().isEmpty() && format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
                    // Rounding down keeps the one-pixel line on a whole pixel: a block with top 20
                    // and height 25 has its centre at 32.5 and the line at 32.
                    const QRectF rect = layout->blockBoundingRect(block);
                    decorations << QVariantMap {{u"kind"_s, u"rule"_s}, {u"y"_s, std::floor(rect.center().y())},
                        {u"height"_s, 1}, {u"fill"_s, withAlpha(text, 0.18)}, {u"bar"_s, QColor(Qt::transparent)},
                        {u"barWidth"_s, 0}, {u"radius"_s, 0}};
                }
                continue;
            }
            const QRectF rect = layout->blockBoundingRect(block);
            if (runKind.isEmpty()) {
                runKind = kind;
                run = rect;
            } else {
                run = run.united(rect);
            }
        }
        // Closes a run that reaches the last block, where no further change of kind would do it.
        flush();
    }
    // This runs after every controller change, so an equal result is dropped and the view does not
    // rebuild its rectangles for each key.
    if (decorations == _decorations)
        return;
    _decorations = decorations;
    emit decorationsChanged();
}

NoteImageDropZone::NoteImageDropZone(QQuickItem *parent) : FileDropZone(parent)
{
    target()->onFiles = [this](QList<DroppedFile> files) {
        // The editor is the context of the upload, so the continuation is tied to its lifetime and
        // not to that of the drop zone.
        if (_editor && acceptsFiles())
            QCoro::connect(_editor->dropImages(std::move(files)), _editor.data(), [] {});
    };
}

void NoteImageDropZone::setEditor(FormattedNoteEditorModel *editor)
{
    if (editor == _editor)
        return;
    _editor = editor;
    emit editorChanged();
}

} // namespace kirt
