#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// One priority star, painted: filled, or outlined, in one colour. Its box is `size` square
// unless the view sizes it otherwise; a box that is not square is drawn by its shorter side.
// It repaints only when its colour or fill changes (and when its box does).
class StarGlyph : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiStarGlyph)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY filledChanged)
    // How often the star has been painted: what the repaint rule is tested by.
    Q_PROPERTY(int paints READ paints NOTIFY painted)

public:
    explicit StarGlyph(QQuickItem *parent = nullptr);

    double size() const { return _size; }
    void setSize(double size);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    bool filled() const { return _filled; }
    void setFilled(bool filled);
    int paints() const { return _paints; }

    void paint(QPainter *painter) override;

signals:
    void sizeChanged();
    void colorChanged();
    void filledChanged();
    void painted();

private:
    double _size = 12;
    QColor _color = Qt::black;
    bool _filled = true;
    int _paints = 0;
};

} // namespace kirt
