/*
 * Turns a stored file's node into what a card, a preview and a thumbnail show, and resolves the
 * signed address its bytes load from. The values derived from the node come at once; the address
 * comes from the file service's cache or from a coroutine whose answer is accepted only while the
 * same node or path is still shown. The address and a failure flag are the changing part of the
 * preview, so views follow the signals emitted after a change to them. Both models fall back to
 * the process's own state when none was set.
 */
#include "file_item_model.h"

#include "node_file_actions.h"

#include "app_translations.h"
#include "functions/file_types.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/theme_tokens.h"
#include "integrations/node_file_service.h"

#include <QCoroTask>
#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double darkCardAlpha = 0.35;
const QColor grayscaleDarkActionText(0x1B, 0x23, 0x25);

// Only code points up to 0xFFFF fit, because a single UTF-16 unit is built.
QString glyph(int codePoint)
{
    return QString(QChar(char16_t(codePoint)));
}

ThemeTokens *theme()
{
    return ThemeTokens::instance();
}

bool darkTheme()
{
    return theme() && theme()->isDarkMode();
}

} // namespace

FileItemValues fileItemValues(const Node &node)
{
    FileItemValues values;
    const QString fileName = node.fileName.value_or(QString());
    // Trimming only decides whether the name counts as blank; the name itself is used untrimmed.
    values.displayName = fileName.trimmed().isEmpty() ? node.title : fileName;
    const QString extension = fileExtensionOf(values.displayName).toUpper();
    // A missing size and a size of 0 both leave the size text empty, so "scan.JPG" with size 0
    // reads just "JPG".
    const qint64 size = node.fileSize.value_or(0);
    const QString sizeText = size > 0 ? formatFileSize(size) : QString();
    if (!extension.isEmpty() && !sizeText.isEmpty())
        values.metaLine = extension + u" · "_s + sizeText;
    else
        values.metaLine = extension.isEmpty() ? sizeText : extension;
    values.typeIcon = glyph(attachmentIcon(values.displayName));
    values.image = isPreviewableImage(values.displayName);
    values.pdf = isPreviewablePdf(values.displayName);
    values.previewable = hasFilePreview(values.displayName);
    return values;
}

QString filePreviewBody(bool failed, const std::optional<QUrl> &address, const FileItemValues &values)
{
    if (failed)
        return u"failed"_s;
    if (!address)
        return u"loading"_s;
    if (values.image)
        return u"image"_s;
    // An empty address is known but gives the PDF view nothing to load, so it ends as "other".
    if (values.pdf && !address->isEmpty())
        return u"pdf"_s;
    return u"other"_s;
}

FileItemModel::FileItemModel(QObject *parent) : QObject(parent)
{
    if (ThemeTokens *tokens = theme())
        connect(tokens, &ThemeTokens::changed, this, &FileItemModel::changed);
}

FileItemModel::~FileItemModel() = default;

void FileItemModel::setState(AppState *state)
{
    // Disconnecting also makes the handle test false, which lets refresh() below connect to the
    // new state.
    if (_stateConnection)
        disconnect(_stateConnection);
    _state = state;
    refresh();
}

AppState &FileItemModel::state() const
{
    return _state ? *_state : *AppState::of();
}

void FileItemModel::setNodeId(const QString &id)
{
    // After setNode() even the same id has to go on, so that the item is read from the state
    // again.
    if (id == _nodeId && !_fixedNode)
        return;
    _nodeId = id;
    _fixedNode = false;
    _address.reset();
    _failed = false;
    refresh();
    emit addressChanged();
}

void FileItemModel::setNode(const Node &node)
{
    _fixedNode = true;
    _nodeId = node.id;
    _node = node;
    _values = fileItemValues(node);
    _address.reset();
    _failed = false;
    emit changed();
    emit addressChanged();
}

void FileItemModel::refresh()
{
    if (!_stateConnection)
        _stateConnection = connect(&state(), &AppState::changed, this, &FileItemModel::refresh);
    if (_fixedNode)
        return;
    // The node is copied, so the model keeps nothing that points into the state; an unknown id
    // clears the values.
    const Node *found = state().findNodeById(_nodeId);
    _node = found ? std::optional<Node>(*found) : std::nullopt;
    _values = _node ? fileItemValues(*_node) : FileItemValues {};
    emit changed();
}

bool FileItemModel::isGerman() const
{
    return state().isGerman();
}

bool FileItemModel::showThumbnail() const
{
    return _values.image && !storagePath().trimmed().isEmpty();
}

QString FileItemModel::storagePath() const
{
    return _node ? _node->filePath.value_or(QString()) : QString();
}

QString FileItemModel::actionLabel() const
{
    return AppTranslations::t(_values.previewable ? u"file_preview"_s : u"file_open"_s, isGerman());
}

QString FileItemModel::actionIcon() const
{
    return KirtIcons::tagIcon(_values.previewable ? u"eye"_s : u"external_link"_s);
}

QColor FileItemModel::actionTextColor() const
{
    const bool grayscale = state().appearance().themePreset() == u"grayscale";
    return grayscale && darkTheme() ? grayscaleDarkActionText : QColor(Qt::white);
}

QColor FileItemModel::facetColor() const
{
    return state().getFacetColor(u"file"_s);
}

QColor FileItemModel::cardFill() const
{
    if (!theme())
        return {};
    QColor fill = theme()->card();
    if (darkTheme())
        fill.setAlphaF(darkCardAlpha);
    return fill;
}

QString FileItemModel::body() const
{
    return filePreviewBody(_failed, _address, _values);
}

QString FileItemModel::noticeIcon() const
{
    return _failed ? KirtIcons::tagIcon(u"image_off"_s) : _values.typeIcon;
}

QString FileItemModel::noticeText() const
{
    return AppTranslations::t(body() == u"loading" ? u"file_preview_loading"_s : u"file_preview_failed"_s, isGerman());
}

void FileItemModel::loadAddress()
{
    // A failure is remembered too, so a later call asks again only after a new id or node was set.
    if (_address || _failed || _loading)
        return;
    const QString path = storagePath().trimmed();
    if (const std::optional<QUrl> cached = state().files().cachedSignedUrl(path)) {
        _address = cached;
        emit addressChanged();
        return;
    }
    // Set before the call because the task starts at once: with a blank path it never suspends and
    // clears the flag before returning here.
    _loading = true;
    QCoro::connect(resolveAddress(), this, [] {});
}

QCoro::Task<void> FileItemModel::resolveAddress()
{
    // The model may be destroyed during the await, so self is tested before any member is read.
    const QPointer<FileItemModel> self(this);
    const QString asked = nodeId();
    const QString path = storagePath().trimmed();
    std::optional<QUrl> answer;
    if (!path.isEmpty())
        answer = co_await state().files().signedUrl(path);
    if (!self || nodeId() != asked)
        co_return;
    _loading = false;
    // Only addresses of the storage client's kind are loaded or handed on.
    if (answer && !isOpenableFileAddress(*answer))
        answer.reset();
    _address = answer;
    _failed = !answer;
    emit addressChanged();
}

void FileItemModel::markFailed()
{
    if (_failed)
        return;
    // The address is kept, so openInNewTab() can still use it while body() already says "failed".
    _failed = true;
    emit addressChanged();
}

void FileItemModel::open()
{
    if (!_node)
        return;
    FileActionContext context = FileActionContext::app();
    context.state = &state();
    QCoro::connect(openNodeFile(context, *_node), &state(), [] {});
}

void FileItemModel::openInNewTab()
{
    if (!_address || !_address->isValid() || !isOpenableFileAddress(*_address))
        return;
    QDesktopServices::openUrl(*_address);
}

FileThumbnailModel::FileThumbnailModel(QObject *parent) : QObject(parent) { }

void FileThumbnailModel::setState(AppState *state)
{
    // Takes effect with the next setPath(); an address already held is not asked for again.
    _state = state;
}

AppState &FileThumbnailModel::state() const
{
    return _state ? *_state : *AppState::of();
}

void FileThumbnailModel::setPath(const QString &path)
{
    if (path == _path)
        return;
    // The path is stored before resolve() starts, since the answer is compared with it.
    _path = path;
    _failed = false;
    _address = state().files().cachedSignedUrl(path);
    emit pathChanged();
    emit changed();
    // A blank path is no failure: nothing is asked and the plain image icon stays.
    if (!_address && !path.trimmed().isEmpty())
        QCoro::connect(resolve(path), this, [] {});
}

// By value: the reference given to setPath() may be gone when the answer arrives.
QCoro::Task<void> FileThumbnailModel::resolve(QString path)
{
    const QPointer<FileThumbnailModel> self(this);
    std::optional<QUrl> answer = co_await state().files().signedUrl(path);
    if (!self || _path != path)
        co_return;
    if (answer && !isOpenableFileAddress(*answer))
        answer.reset();
    _address = answer;
    _failed = !answer;
    emit changed();
}

QString FileThumbnailModel::placeholderIcon() const
{
    return KirtIcons::tagIcon(_failed ? u"image_off"_s : u"image"_s);
}

void FileThumbnailModel::markFailed()
{
    if (_failed)
        return;
    _failed = true;
    emit changed();
}

} // namespace kirt
