#pragma once

#include "node_file_actions.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class FileItemModel;

// The preview window of the home page: while it exists it is where file previews open, one at a
// time; a new preview replaces the one on screen, whose caller then goes on.
class FilePreviewHostModel : public QObject, public QQmlParserStatus, public FilePreviewPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(kirt::FileItemModel *file READ file CONSTANT)
public:
    explicit FilePreviewHostModel(QObject *parent = nullptr);
    ~FilePreviewHostModel() override;

    void classBegin() override { }
    void componentComplete() override;

    bool shown() const { return _shown; }
    FileItemModel *file() const { return _file; }

    QCoro::Task<void> presentFilePreview(Node node) override;
    // The window's size in an app window of that size.
    Q_INVOKABLE QSizeF previewSize(qreal windowWidth, qreal windowHeight) const;
    // The close button, a tap beside the window or Escape.
    Q_INVOKABLE void close();

signals:
    void shownChanged();
    void closed();

private:
    FileItemModel *_file;
    bool _shown = false;
};

} // namespace kirt
