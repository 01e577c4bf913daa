#pragma once

#include "integrations/file_drop.h"
#include "integrations/window_file_drops.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;
class NoteDocumentController;
class NoteImageEmbeds;

// The link the dialog's fields ask for: the trimmed address, and the trimmed text or the
// address when the text is empty. None when no address was typed (empty, or the "https://" the
// field starts with); any other address is taken as it stands.
struct NoteLinkRequest {
    QString text;
    QString url;
};
std::optional<NoteLinkRequest> noteLinkRequest(const QString &text, const QString &url);

// Whether a followed link or a tapped web image may go to the desktop: only an address that
// itself names http, https or mailto. Anything else (file:, a settings page, an address without
// a scheme) is not opened, and says nothing.
bool isFollowableNoteLink(const QString &url);

// The text of an upload's error key for the snack bar.
QString noteImageErrorText(const QString &key, bool isGerman);

// The state of a note's formatted editor: the document the view edits with its controller, the
// Markdown it last reported, formatting from the toolbar and the keys, the link dialog, and
// image upload and drops.
class FormattedNoteEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteIdChanged)
    Q_PROPERTY(bool showWidthToggle READ showWidthToggle WRITE setShowWidthToggle NOTIFY lookChanged)
    Q_PROPERTY(QQuickTextDocument *textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(QString lastMarkdown READ lastMarkdown NOTIFY contentChanged)
    Q_PROPERTY(bool blank READ blank NOTIFY contentChanged)
    Q_PROPERTY(QString wordCountText READ wordCountText NOTIFY contentChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool imageButtonShown READ imageButtonShown NOTIFY noteIdChanged)
    Q_PROPERTY(bool widthToggleShown READ showWidthToggle NOTIFY lookChanged)
    Q_PROPERTY(bool fullWidth READ fullWidth NOTIFY lookChanged)
    Q_PROPERTY(QString widthTooltipKey READ widthTooltipKey NOTIFY lookChanged)
    Q_PROPERTY(QString widthIcon READ widthIcon NOTIFY lookChanged)
    Q_PROPERTY(QColor widthIconColor READ widthIconColor NOTIFY lookChanged)
    Q_PROPERTY(QColor noteColor READ noteColor NOTIFY lookChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY lookChanged)
    Q_PROPERTY(QColor surfaceFill READ surfaceFill NOTIFY lookChanged)
    // A picture of each line's decoration (quote bars and tints, code tints) in document
    // coordinates: a list of maps with x, y, width, height, kind ("quote" or "code").
    Q_PROPERTY(QVariantList decorations READ decorations NOTIFY decorationsChanged)
public:
    explicit FormattedNoteEditorModel(QObject *parent = nullptr);
    ~FormattedNoteEditorModel() override;

    // The state the editor reads and uploads through; the process's own unless set.
    void setState(AppState *state);
    AppState &state() const;

    QString markdown() const { return _markdown; }
    void setMarkdown(const QString &markdown);
    QString noteId() const { return _noteId; }
    void setNoteId(const QString &id);
    bool showWidthToggle() const { return _showWidthToggle; }
    void setShowWidthToggle(bool shown);
    QQuickTextDocument *textDocument() const { return _textDocument; }
    void setTextDocument(QQuickTextDocument *document);

    QString lastMarkdown() const { return _lastMarkdown; }
    bool blank() const { return _lastMarkdown.trimmed().isEmpty(); }
    QString wordCountText() const;
    bool uploading() const { return _uploading; }
    bool imageButtonShown() const { return !_noteId.isEmpty(); }
    bool fullWidth() const;
    QString widthTooltipKey() const;
    QString widthIcon() const;
    QColor widthIconColor() const;
    QColor noteColor() const;
    QColor accentColor() const;
    QColor surfaceFill() const;
    QVariantList decorations() const { return _decorations; }

    NoteDocumentController *controller() const { return _controller.get(); }
    NoteImageEmbeds *images() const { return _images.get(); }

    // The view's selection and where its cursor is.
    Q_INVOKABLE void setViewSelection(int start, int end, int cursor);
    // "bold", "italic", "underline", "strike", "code", "quote", "bullets", "numbered",
    // "checklist"; the document view gets the focus back afterwards.
    Q_INVOKABLE void toggle(const QString &format);
    Q_INVOKABLE void setHeading(int level);
    Q_INVOKABLE void toggleFullWidth();
    // The keys the editor handles itself before the text field sees them; true when taken.
    Q_INVOKABLE bool handleKey(int key, int modifiers, const QString &text);
    // A tap in the document: a link is followed with Ctrl held, an image opens its preview.
    Q_INVOKABLE void activate(int position, bool withModifier);
    // The link under a position, for the pointer's shape.
    Q_INVOKABLE bool isLinkAt(int position) const;

    Q_INVOKABLE void showLinkDialog(QQuickItem *context);
    QCoro::Task<void> askForLink(QQuickItem *context);
    void insertLink(const QString &text, const QString &url);
    Q_INVOKABLE void uploadImage();
    QCoro::Task<void> runUpload();
    QCoro::Task<void> dropImages(QList<DroppedFile> files);
    // Hands a followed link to the desktop: only http, https and mailto addresses open.
    static void launchLink(const QString &url);
    Q_INVOKABLE void setAvailableWidth(int width);
    // Recomputes the line decorations from the layout.
    Q_INVOKABLE void refreshDecorations();

signals:
    void markdownChanged();
    void noteIdChanged();
    void textDocumentChanged();
    void contentChanged();
    void uploadingChanged();
    void lookChanged();
    void decorationsChanged();
    // The whole new Markdown after a change of content.
    void edited(const QString &markdown);
    // The view shows this selection and takes the focus.
    void selectRequested(int base, int extent);
    void focusRequested();
    // Opening the link dialog from the keyboard: the view passes itself as the context.
    void linkDialogRequested();

private:
    void attachController();
    void onControllerChanged();
    void applyLook();
    void setUploading(bool uploading);
    void showError(const QString &key, int durationMs);
    bool isGerman() const;

    QPointer<AppState> _state;
    QMetaObject::Connection _stateConnection;
    QString _markdown;
    QString _noteId;
    bool _showWidthToggle = false;
    QPointer<QQuickTextDocument> _textDocument;
    std::unique_ptr<NoteDocumentController> _controller;
    std::unique_ptr<NoteImageEmbeds> _images;
    QString _lastMarkdown;
    bool _uploading = false;
    QVariantList _decorations;
};

// The status line's word count of a note's Markdown, in the language of the state.
class NoteStatusLineModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY changed)
    Q_PROPERTY(QString wordCountText READ wordCountText NOTIFY changed)
public:
    explicit NoteStatusLineModel(QObject *parent = nullptr);
    QString markdown() const { return _markdown; }
    void setMarkdown(const QString &markdown);
    QString wordCountText() const;

signals:
    void changed();

private:
    QString _markdown;
};

// The editor's area that takes dropped image files; it takes none while the note has no id.
class NoteImageDropZone : public FileDropZone {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FormattedNoteEditorModel *editor READ editor WRITE setEditor NOTIFY editorChanged)
public:
    explicit NoteImageDropZone(QQuickItem *parent = nullptr);
    FormattedNoteEditorModel *editor() const { return _editor; }
    void setEditor(FormattedNoteEditorModel *editor);

signals:
    void editorChanged();

private:
    QPointer<FormattedNoteEditorModel> _editor;
};

} // namespace kirt
