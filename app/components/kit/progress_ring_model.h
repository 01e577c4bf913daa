#pragma once

#include <QColor>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// The colours of the small progress ring from its progress and behind flag: success once
// complete (even when behind), warning while behind, else the accent; the label muted unless
// the goal is behind and not complete.
class ProgressRingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(bool behind READ behind WRITE setBehind NOTIFY changed)
    // The progress limited to 0..1.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(QColor ringColor READ ringColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor NOTIFY changed)
    Q_PROPERTY(QColor tickColor READ tickColor NOTIFY changed)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY changed)
public:
    explicit ProgressRingModel(QObject *parent = nullptr);

    double progress() const { return _progress; }
    void setProgress(double progress);
    bool behind() const { return _behind; }
    void setBehind(bool behind);

    double fraction() const;
    bool complete() const { return fraction() >= 1; }
    QColor ringColor() const;
    QColor trackColor() const;
    QColor tickColor() const;
    QColor labelColor() const;

signals:
    void changed();

private:
    double _progress = 0;
    bool _behind = false;
};

} // namespace kirt
