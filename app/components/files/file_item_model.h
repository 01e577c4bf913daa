#pragma once

#include "models/node.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// What the card and the preview of a file item show of it, from the node alone: no download.
struct FileItemValues {
    // The file name when it is not blank, else the title.
    QString displayName;
    // "PDF · 2 KB", "PDF", "2 KB" or "".
    QString metaLine;
    QString typeIcon;
    // An image or a PDF: shown in the app's preview.
    bool previewable = false;
    bool image = false;
    bool pdf = false;
};
FileItemValues fileItemValues(const Node &node);

// What the preview's body shows: "failed", "image", "pdf", "other" or "loading".
QString filePreviewBody(bool failed, const std::optional<QUrl> &address, const FileItemValues &values);

// The view model of a file item's card and preview: the item's name, type and size, the action
// button, and, for the preview, the signed address of the stored file, asked once per view.
class FileItemModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString metaLine READ metaLine NOTIFY changed)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY changed)
    Q_PROPERTY(bool previewable READ previewable NOTIFY changed)
    Q_PROPERTY(bool showThumbnail READ showThumbnail NOTIFY changed)
    Q_PROPERTY(QString storagePath READ storagePath NOTIFY changed)
    // The path the card's thumbnail shows: the storage path of an image, else "".
    Q_PROPERTY(QString thumbnailPath READ thumbnailPath NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(QString actionIcon READ actionIcon NOTIFY changed)
    Q_PROPERTY(QColor actionTextColor READ actionTextColor NOTIFY changed)
    Q_PROPERTY(QColor facetColor READ facetColor NOTIFY changed)
    Q_PROPERTY(QColor cardFill READ cardFill NOTIFY changed)
    // The preview
    Q_PROPERTY(QUrl address READ address NOTIFY addressChanged)
    Q_PROPERTY(bool addressKnown READ addressKnown NOTIFY addressChanged)
    Q_PROPERTY(QString body READ body NOTIFY addressChanged)
    Q_PROPERTY(QString noticeIcon READ noticeIcon NOTIFY addressChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY addressChanged)
public:
    explicit FileItemModel(QObject *parent = nullptr);
    ~FileItemModel() override;

    // The state the item is read from and opened through; the process's own unless set.
    void setState(AppState *state);
    AppState &state() const;

    QString nodeId() const { return _node ? _node->id : _nodeId; }
    void setNodeId(const QString &id);
    // Shows this node as it is, without reading it from the state (the preview of one node).
    void setNode(const Node &node);
    const std::optional<Node> &node() const { return _node; }

    QString displayName() const { return _values.displayName; }
    QString metaLine() const { return _values.metaLine; }
    QString typeIcon() const { return _values.typeIcon; }
    bool previewable() const { return _values.previewable; }
    bool showThumbnail() const;
    QString storagePath() const;
    QString thumbnailPath() const { return showThumbnail() ? storagePath() : QString(); }
    QString actionLabel() const;
    QString actionIcon() const;
    QColor actionTextColor() const;
    QColor facetColor() const;
    QColor cardFill() const;

    QUrl address() const { return _address.value_or(QUrl()); }
    bool addressKnown() const { return _address.has_value(); }
    QString body() const;
    QString noticeIcon() const;
    QString noticeText() const;

    // Takes the cached signed address, or asks for one; once per shown node.
    Q_INVOKABLE void loadAddress();
    QCoro::Task<void> resolveAddress();
    // The image could not be shown from the address.
    Q_INVOKABLE void markFailed();
    // The card's button and the thumbnail: preview or open outside.
    Q_INVOKABLE void open();
    // Hands the known address to the browser; nothing while it is unknown.
    Q_INVOKABLE void openInNewTab();

signals:
    void changed();
    void addressChanged();

private:
    void refresh();
    bool isGerman() const;

    QPointer<AppState> _state;
    QMetaObject::Connection _stateConnection;
    QString _nodeId;
    std::optional<Node> _node;
    bool _fixedNode = false;
    FileItemValues _values;
    std::optional<QUrl> _address;
    bool _failed = false;
    bool _loading = false;
};

// The signed address of one stored image for a thumbnail: cached, else asked for, and asked
// anew when the path changes; an answer for an earlier path is dropped.
class FileThumbnailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QUrl address READ address NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString placeholderIcon READ placeholderIcon NOTIFY changed)
public:
    explicit FileThumbnailModel(QObject *parent = nullptr);

    void setState(AppState *state);
    QString path() const { return _path; }
    void setPath(const QString &path);
    QUrl address() const { return _address.value_or(QUrl()); }
    bool failed() const { return _failed; }
    QString placeholderIcon() const;
    // The image at the address could not be loaded.
    Q_INVOKABLE void markFailed();

    QCoro::Task<void> resolve(QString path);

signals:
    void pathChanged();
    void changed();

private:
    AppState &state() const;

    QPointer<AppState> _state;
    QString _path;
    std::optional<QUrl> _address;
    bool _failed = false;
};

} // namespace kirt
