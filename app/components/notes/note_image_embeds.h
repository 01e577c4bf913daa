#pragma once

#include "models/node.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTextDocument;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The storage path of a "kirt-file://" source when it may be loaded: well formed (no empty, "."
// or ".." segment) and under one of the user's workspaces, its first segment. None otherwise,
// also for a source of another scheme.
std::optional<QString> noteImageStoragePath(const QString &source, const QStringList &workspaceIds);
// Whether the source names a stored image at all, loadable or not.
bool isStoredNoteImage(const QString &source);
// The temporary file node that the preview of a stored image shows; it never joins the state.
Node noteImagePreviewNode(const QString &storagePath, const QString &alt, const QDateTime &now);
// Whether a web image may be fetched: https with a host.
bool isLoadableWebImage(const QString &source);

// How an image of a note draws: the loaded picture scaled down to fit, or the placeholder while
// it loads, or the broken-image box.
QImage fitNoteImage(const QImage &image, int maxWidth, int maxHeight);
// A web image as the note shows it: rounded corners of 8 that clip it, inside a one-pixel border.
QImage frameNoteWebImage(const QImage &image, const QColor &border);
QImage noteImageBox(const QString &glyph, const QColor &border, const QColor &icon, qreal devicePixelRatio);

// The pictures of a note's image embeds, kept as the document's image resources under each
// embed's source. A stored image comes through a signed address of the app's storage, a web
// image over https without cookies or credentials; whatever cannot be loaded shows the
// broken-image box, and the document is laid out anew when a picture arrives.
class NoteImageEmbeds : public QObject {
    Q_OBJECT
public:
    static constexpr int maxHeight = 360;

    NoteImageEmbeds(QTextDocument *document, AppState *state, QObject *parent = nullptr);
    ~NoteImageEmbeds() override;

    // Puts the placeholder under the source at once and starts loading it; a known source is
    // left as it is.
    void prepare(const QString &source);
    void setMaxWidth(int width);
    // "loading", "ready" or "broken"; "" for a source never prepared.
    QString stateOf(const QString &source) const;
    // Draws every box again in the current theme's colours.
    void refreshLook();

signals:
    void imageStateChanged(const QString &source);

private:
    QCoro::Task<void> loadStored(QString source, QString path);
    QCoro::Task<void> loadWeb(QString source);
    void show(const QString &source, const QImage &image, const QString &state);
    void showBox(const QString &source, const QString &state);
    void redrawEmbeds(const QString &source);
    QUrl resourceName(const QString &source) const;

    QPointer<QTextDocument> _document;
    QPointer<AppState> _state;
    std::unique_ptr<QNetworkAccessManager> _web;
    QHash<QString, QString> _states;
    QHash<QString, QImage> _pictures;
    int _maxWidth = 800;
};

} // namespace kirt
