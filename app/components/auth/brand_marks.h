#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// Recolours the square mark by its red channel: black becomes `primary`, white stays white, with
// a linear blend between; alpha is kept.
QImage tintMark(const QImage &source, const QColor &primary);

// The drawn word-mark, used when no logo picture can be read: the product name and a swoosh,
// for a box of the given height.
QImage paintedLogo(qreal height, qreal devicePixelRatio = 1.0);

// The word-mark at `height`: the logo picture fitted inside, or the drawn one, painted entirely
// in `color` with its transparency kept.
QImage logoImage(qreal height, const QColor &color, qreal devicePixelRatio = 1.0);

// The square brand mark in the primary colour, clipped to a rounded square.
class KirtMarkItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit KirtMarkItem(QQuickItem *parent = nullptr);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

    // The mark's own picture, or a drawn one of the same kind when the asset is missing.
    static QImage sourceMark();

signals:
    void colorChanged();

private:
    QColor _color;
};

// The word-mark in the primary colour, as wide as its height asks.
class KirtLogoItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal naturalWidth READ naturalWidth NOTIFY naturalWidthChanged)
public:
    explicit KirtLogoItem(QQuickItem *parent = nullptr);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    qreal naturalWidth() const;
    void paint(QPainter *painter) override;

signals:
    void colorChanged();
    void naturalWidthChanged();

private:
    QColor _color;
};

} // namespace kirt
