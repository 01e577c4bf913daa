#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

// What the ring is drawn from; the painter repaints only when one of these differs.
struct ProgressRingInputs {
    double progress = 0;
    std::optional<double> pace;
    QColor arcColor;
    QColor trackColor;
    QColor tickColor;
    friend bool operator==(const ProgressRingInputs &, const ProgressRingInputs &) = default;
};

// The small progress ring: a track circle, an arc from 12 o'clock clockwise over the progress,
// and a tick across the ring where the pace stands.
class UiProgressRingPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Already limited to 0..1 by the caller.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY inputsChanged)
    // A number, or undefined for no tick.
    Q_PROPERTY(QVariant pace READ pace WRITE setPace NOTIFY inputsChanged)
    Q_PROPERTY(QColor arcColor READ arcColor WRITE setArcColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor tickColor READ tickColor WRITE setTickColor NOTIFY inputsChanged)
public:
    explicit UiProgressRingPainter(QQuickItem *parent = nullptr);

    double progress() const { return _inputs.progress; }
    void setProgress(double progress);
    QVariant pace() const { return _inputs.pace ? QVariant(*_inputs.pace) : QVariant(); }
    void setPace(const QVariant &pace);
    QColor arcColor() const { return _inputs.arcColor; }
    void setArcColor(const QColor &color);
    QColor trackColor() const { return _inputs.trackColor; }
    void setTrackColor(const QColor &color);
    QColor tickColor() const { return _inputs.tickColor; }
    void setTickColor(const QColor &color);

    void paint(QPainter *painter) override;
    // How often the ring was painted, so that a test sees an unchanged input cost nothing.
    int paintCount() const { return _paintCount; }

    static void paintRing(QPainter &painter, const QSizeF &size, const ProgressRingInputs &inputs);

signals:
    void inputsChanged();

private:
    void take(const ProgressRingInputs &inputs);

    ProgressRingInputs _inputs;
    int _paintCount = 0;
};

} // namespace kirt
