/*
 * Decides which images a note may load, fetches them and keeps a drawable picture for each source
 * in the text document's resources. prepare() sorts a source into stored or web, puts a box up
 * first and then starts a coroutine that ends in show() with a picture or showBox() with the
 * broken one. Both record the state, replace the resource, lay the affected lines out again and
 * emit imageStateChanged. The state map also marks a source as known, and the picture map holds
 * the unscaled originals, from which refreshLook() redraws without loading anything again.
 */
#include "note_image_embeds.h"

#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/theme_tokens.h"
#include "integrations/node_file_service.h"

#include <QAbstractTextDocumentLayout>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QFont>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

const QString storedScheme = u"kirt-file://"_s;
constexpr int boxWidth = 160;
constexpr int boxHeight = 96;
// A web image larger than this is not drawn: the note shows the broken-image box instead.
constexpr qint64 maxWebImageBytes = 20 * 1024 * 1024;

} // namespace

bool isStoredNoteImage(const QString &source)
{
    return source.startsWith(storedScheme);
}

std::optional<QString> noteImageStoragePath(const QString &source, const QStringList &workspaceIds)
{
    if (!isStoredNoteImage(source))
        return std::nullopt;
    const QString path = source.mid(storedScheme.size());
    const QStringList segments = path.split(u'/');
    if (segments.size() < 2)
        return std::nullopt;
    for (const QString &segment : segments)
        if (segment.isEmpty() || segment == u"." || segment == u"..")
            return std::nullopt;
    if (!workspaceIds.contains(segments.first()))
        return std::nullopt;
    return path;
}

Node noteImagePreviewNode(const QString &storagePath, const QString &alt, const QDateTime &now)
{
    Node node;
    node.id = u"note-image"_s;
    node.title = alt;
    node.kind = u"file"_s;
    node.facets = {u"file"_s};
    node.status = u"open"_s;
    node.filePath = storagePath;
    // Alt text of only spaces counts as none here, so "ws/note/chart-0.png" is then named
    // "chart-0.png", while the title keeps the alt text as given.
    node.fileName = alt.trimmed().isEmpty() ? storagePath.section(u'/', -1) : alt;
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    return node;
}

bool isLoadableWebImage(const QString &source)
{
    const QUrl url(source, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

QImage fitNoteImage(const QImage &image, int maxWidth, int maxHeight)
{
    if (image.isNull())
        return image;
    // The limits are in logical pixels and the image size in device pixels. At a ratio of 2, a
    // 2000x1000 image is 1000x500 logical; under limits of 800x360 the bound is 1600x720 device
    // pixels, and keeping the aspect gives 1440x720, shown as 720x360. An image that already fits
    // is returned as it is, never enlarged.
    const qreal dpr = image.devicePixelRatio();
    const QSizeF logical = QSizeF(image.size()) / dpr;
    if (logical.width() <= maxWidth && logical.height() <= maxHeight)
        return image;
    const QSize bound = QSizeF(std::max(1, maxWidth) * dpr, std::max(1, maxHeight) * dpr).toSize();
    QImage fitted = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(dpr);
    return fitted;
}

QImage frameNoteWebImage(const QImage &image, const QColor &border)
{
    if (image.isNull())
        return image;
    const qreal dpr = image.devicePixelRatio();
    const QSizeF logical = QSizeF(image.size()) / dpr;
    // The copy needs an alpha channel even when the picture has none, because the area outside the
    // rounded corners stays transparent.
    QImage framed(image.size(), QImage::Format_ARGB32_Premultiplied);
    framed.setDevicePixelRatio(dpr);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(QPointF(0, 0), logical), 8, 8);
    painter.setClipPath(corners);
    painter.drawImage(QRectF(QPointF(0, 0), logical), image);
    // The border is drawn unclipped, or the clip path would shave the outer edge of its curves.
    painter.setClipping(false);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the line inside the
    // image: at a width of 720 it runs from 0.5 to 719.5 and covers whole pixels.
    painter.drawRoundedRect(QRectF(0.5, 0.5, logical.width() - 1, logical.height() - 1), 8, 8);
    painter.end();
    return framed;
}

QImage noteImageBox(const QString &glyph, const QColor &border, const QColor &icon, qreal devicePixelRatio)
{
    // Allocated in device pixels and drawn in logical ones: at a ratio of 2 the box has 320x192
    // pixels but still takes 160x96 in the text.
    QImage box(QSize(boxWidth, boxHeight) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    box.setDevicePixelRatio(devicePixelRatio);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, boxWidth - 1, boxHeight - 1), 8, 8);
    QFont font(u"lucide"_s);
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(icon);
    painter.drawText(QRectF(0, 0, boxWidth, boxHeight), Qt::AlignCenter, glyph);
    painter.end();
    return box;
}

NoteImageEmbeds::NoteImageEmbeds(QTextDocument *document, AppState *state, QObject *parent)
    : QObject(parent), _document(document), _state(state)
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the full type to delete it.
NoteImageEmbeds::~NoteImageEmbeds() = default;

void NoteImageEmbeds::setMaxWidth(int width)
{
    // Never narrower than the placeholder box. Pictures already shown keep their size until they
    // are shown again, for instance by refreshLook().
    _maxWidth = std::max(boxWidth, width);
}

QString NoteImageEmbeds::stateOf(const QString &source) const
{
    return _states.value(source);
}

void NoteImageEmbeds::prepare(const QString &source)
{
    // A broken source counts as known as well, so preparing it again does not retry the load.
    if (_states.contains(source) || !_document)
        return;
    if (isStoredNoteImage(source)) {
        QStringList workspaces;
        // Without a state the list stays empty and the path check below fails, so loadStored() is
        // not started with a null state.
        if (_state) {
            for (const Workspace &workspace : _state->workspaces())
                workspaces << workspace.id;
            if (_state->activeWorkspaceId())
                workspaces << *_state->activeWorkspaceId();
        }
        const std::optional<QString> path = noteImageStoragePath(source, workspaces);
        if (!path) {
            showBox(source, u"broken"_s);
            return;
        }
        // The box comes before the load: it records the source as known, so a second prepare()
        // starts no second load, and it cannot overwrite a result that arrives later.
        showBox(source, u"loading"_s);
        QCoro::connect(loadStored(source, *path), this, [] {});
        return;
    }
    if (!isLoadableWebImage(source)) {
        showBox(source, u"broken"_s);
        return;
    }
    showBox(source, u"loading"_s);
    QCoro::connect(loadWeb(source), this, [] {});
}

// The strings are taken by value because the coroutine outlives the call, and references could
// dangle after the first wait.
QCoro::Task<void> NoteImageEmbeds::loadStored(QString source, QString path)
{
    const QPointer<NoteImageEmbeds> self(this);
    QByteArray bytes;
    try {
        bytes = co_await _state->files().download(path);
    } catch (...) {
        // A failed download is treated like undecodable data: empty bytes give a null image, which
        // leads to the broken box.
        bytes.clear();
    }
    // The editor may have closed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        showBox(source, u"broken"_s);
    else
        show(source, image, u"ready"_s);
}

QCoro::Task<void> NoteImageEmbeds::loadWeb(QString source)
{
    const QPointer<NoteImageEmbeds> self(this);
    if (!_web)
        _web = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request {QUrl(source)};
    // A picture in a note is fetched like an anonymous visitor would: no cookies are sent or
    // kept and no stored credentials are offered, and a redirect may not leave https.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = _web->get(request);
    co_await reply;
    if (!self) {
        reply->deleteLater();
        co_return;
    }
    QImage image;
    // The address is checked again because redirects may have changed it. A body of exactly 20 MiB
    // is still decoded; a larger one leaves the image null and shows the broken box.
    if (reply->error() == QNetworkReply::NoError && reply->url().scheme() == u"https" && reply->bytesAvailable() <= maxWebImageBytes)
        image = QImage::fromData(reply->readAll());
    reply->deleteLater();
    if (image.isNull())
        showBox(source, u"broken"_s);
    else
        show(source, image, u"ready"_s);
}

void NoteImageEmbeds::show(const QString &source, const QImage &image, const QString &state)
{
    if (!_document)
        return;
    // The original is kept rather than the fitted copy, so a later, wider limit can scale from
    // full detail.
    _pictures.insert(source, image);
    _states.insert(source, state);
    QImage shown = fitNoteImage(image, _maxWidth, maxHeight);
    if (!isStoredNoteImage(source)) {
        const ThemeTokens *theme = ThemeTokens::instance();
        shown = frameNoteWebImage(shown, theme ? theme->divider() : QColor(Qt::gray));
    }
    // The resource is replaced before the redraw, since the new layout measures whatever is stored
    // under the name.
    _document->addResource(QTextDocument::ImageResource, resourceName(source), shown);
    redrawEmbeds(source);
    emit imageStateChanged(source);
}

void NoteImageEmbeds::showBox(const QString &source, const QString &state)
{
    if (!_document)
        return;
    // With no picture kept, refreshLook() draws this source as a box again.
    _pictures.remove(source);
    _states.insert(source, state);
    const ThemeTokens *theme = ThemeTokens::instance();
    const QColor border = theme ? theme->divider() : QColor(Qt::gray);
    const QColor icon = theme ? theme->textMuted() : QColor(Qt::gray);
    const QString glyph = KirtIcons::tagIcon(state == u"broken" ? u"image_off"_s : u"image"_s);
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    _document->addResource(QTextDocument::ImageResource, resourceName(source), noteImageBox(glyph, border, icon, dpr));
    redrawEmbeds(source);
    emit imageStateChanged(source);
}

void NoteImageEmbeds::redrawEmbeds(const QString &source)
{
    // The layout keeps the size it measured for the old picture until its line is laid out
    // anew, and the text view redraws only the lines it is told of: marking the text dirty
    // reaches the layout alone, so the view hears of each line from the layout's own signal.
    QAbstractTextDocumentLayout *layout = _document->documentLayout();
    for (QTextBlock block = _document->begin(); block.isValid(); block = block.next()) {
        // An inline image occupies one object replacement character in the text, so lines without
        // one are skipped before their fragments are examined.
        if (!block.text().contains(QChar::ObjectReplacementCharacter))
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The image format holds the source as written, so the comparison uses that and not
            // the resolved resource name. The same image used several times is redrawn at each
            // place.
            if (!fragment.charFormat().isImageFormat() || fragment.charFormat().toImageFormat().name() != source)
                continue;
            _document->markContentsDirty(fragment.position(), fragment.length());
            emit layout->updateBlock(block);
        }
    }
}

QUrl NoteImageEmbeds::resourceName(const QString &source) const
{
    // The document looks its resources up relative to its base address, so an empty or
    // relative source must be kept under the same resolved name, or the view would try to
    // load it from there itself.
    return _document->baseUrl().resolved(QUrl(source));
}

void NoteImageEmbeds::refreshLook()
{
    // Works on a copy of the keys, because show() and showBox() insert into the map during the
    // loop. Each source keeps its state, but imageStateChanged is still emitted for it.
    const QStringList sources = _states.keys();
    for (const QString &source : sources) {
        if (_pictures.contains(source))
            show(source, _pictures.value(source), _states.value(source));
        else
            showBox(source, _states.value(source));
    }
}

} // namespace kirt
