#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

// What the goal progress bar shows: the filled share and its colour, the elapsed-time marker
// and its tooltip when the goal has a time window, and the percentage beside the bar.
class GoalProgressBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    // A number, or undefined when the goal has no time window.
    Q_PROPERTY(QVariant elapsed READ elapsed WRITE setElapsed NOTIFY changed)
    Q_PROPERTY(bool behind READ behind WRITE setBehind NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool german READ german WRITE setGerman NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool hasMarker READ hasMarker NOTIFY changed)
    Q_PROPERTY(double elapsedFraction READ elapsedFraction NOTIFY changed)
    Q_PROPERTY(QColor barColor READ barColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor NOTIFY changed)
    Q_PROPERTY(QColor markerColor READ markerColor NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QColor percentColor READ percentColor NOTIFY changed)
    // Empty without a marker.
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
public:
    explicit GoalProgressBarModel(QObject *parent = nullptr);

    double progress() const { return _progress; }
    void setProgress(double progress);
    QVariant elapsed() const { return _elapsed ? QVariant(*_elapsed) : QVariant(); }
    void setElapsed(const QVariant &elapsed);
    bool behind() const { return _behind; }
    void setBehind(bool behind);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    bool german() const { return _german; }
    void setGerman(bool german);

    double fraction() const;
    bool hasMarker() const { return _elapsed.has_value(); }
    double elapsedFraction() const;
    bool complete() const { return fraction() >= 1; }
    QColor barColor() const;
    QColor trackColor() const;
    QColor markerColor() const;
    QString percentText() const;
    QColor percentColor() const;
    QString tooltip() const;

signals:
    void changed();

private:
    double _progress = 0;
    std::optional<double> _elapsed;
    bool _behind = false;
    bool _dark = false;
    bool _german = true;
};

} // namespace kirt
