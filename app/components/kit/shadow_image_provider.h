#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

namespace kirt {

// The pictures behind UiShadow: a blurred rounded rectangle, painted once per corner radius,
// blur and colour and kept for the whole run, so a shadow costs one small texture instead of
// offscreen layers and shaders built at run time.
//
// Ids read "<radius>/<blur>/<colour as 6 or 8 hex digits>" for a nine-patch whose borders are
// `border(radius, blur)` wide, or with "/<width>x<height>" for a shape too narrow or too low for
// one (the blur then reaches across it), painted at that size. A side given as 0 is the
// nine-patch's side, stretched like it: a long, low shape costs a picture of its width and the
// nine-patch's height, not of its whole size. Every picture is the shape's size plus
// `margin(blur)` on every side.
class ShadowImageProvider : public QQuickImageProvider {
public:
    static constexpr auto id = "shadow";

    ShadowImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // How far the blur reaches beyond the shape.
    static int margin(double blur);
    // The width of the nine-patch's borders: the margin, the corner and the blur's reach inside.
    static int border(double radius, double blur);
    // The picture for a shape of `shape` size (a side of 0 or less: the nine-patch's side), or a
    // null image for values it cannot paint.
    static QImage shadow(double radius, double blur, const QColor &color, QSize shape = {});
    // How many pictures were painted so far (the rest came from the cache).
    static int paintCount();
};

} // namespace kirt
