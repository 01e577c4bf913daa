#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// The texts of the desktop update notice and its download: optional when a newer version is
// out, required when this one is older than the oldest the server still works with.
class DesktopUpdateDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool required READ required WRITE setRequired NOTIFY changed)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY changed)
    Q_PROPERTY(QString latest READ latest WRITE setLatest NOTIFY changed)
    Q_PROPERTY(QString minimum READ minimum WRITE setMinimum NOTIFY changed)
    Q_PROPERTY(QString downloadUrl READ downloadUrl WRITE setDownloadUrl NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
public:
    explicit DesktopUpdateDialogModel(QObject *parent = nullptr);

    bool required() const { return _required; }
    void setRequired(bool required);
    QString current() const { return _current; }
    void setCurrent(const QString &version);
    QString latest() const { return _latest; }
    void setLatest(const QString &version);
    QString minimum() const { return _minimum; }
    void setMinimum(const QString &version);
    QString downloadUrl() const { return _downloadUrl; }
    void setDownloadUrl(const QString &address);

    QString title() const;
    QString body() const;

    // Opens the download address in the browser; the notice stays.
    Q_INVOKABLE bool download() const;

signals:
    void changed();

private:
    void set(QString &field, const QString &value);

    bool _required = false;
    QString _current;
    QString _latest;
    QString _minimum;
    QString _downloadUrl;
};

} // namespace kirt
