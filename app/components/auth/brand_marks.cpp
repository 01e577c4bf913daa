/*
 * Produces a square mark and a word-mark in a chosen colour and shows each through a painted Qt
 * Quick item. Both start from a picture file if one can be read and are otherwise drawn with
 * QPainter. The mark is recoloured pixel by pixel so that its white survives, while the word-mark
 * is flooded with one colour through its transparency. When painting, an item asks its window for
 * the device pixel ratio, builds an image with that many real pixels and draws it at its logical
 * size. A changed colour schedules a new paint.
 */
#include "brand_marks.h"

#include "globals/theme_tokens.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The drawn word-mark's own colour; the views paint it over in the primary colour.
const QColor logoInk(u"#0284C7"_s);
// The drawn word-mark is this many heights wide.
constexpr qreal logoAspect = 73.8 / 36.0;

// Gives the first path that loads. If none does, the result is a null image, which callers test
// with isNull() to switch to the drawn form.
QImage readPicture(const QStringList &paths)
{
    for (const QString &path : paths) {
        QImage picture(path);
        if (!picture.isNull())
            return picture;
    }
    return {};
}

// The embedded resource is tried first; the second, relative path is resolved against the
// process's working directory.
QImage logoPicture() { return readPicture({u":/assets/logo.png"_s, u"logo.png"_s}); }

} // namespace

QImage tintMark(const QImage &source, const QColor &primary)
{
    // Straight rather than premultiplied ARGB, so the red value read below is not already scaled
    // by alpha, and each pixel is one QRgb.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const double r = primary.redF();
    const double g = primary.greenF();
    const double b = primary.blueF();
    // Blends from the primary's part at red 0 to full white at red 255. With a part of 0.2, red 0
    // gives 51, red 128 gives 102.4 + 51, rounded to 153, and red 255 gives 255.
    const auto channel = [](int red, double part) { return qBound(0, qRound(red * (1.0 - part) + 255.0 * part), 255); };
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int red = qRed(line[x]);
            line[x] = qRgba(channel(red, r), channel(red, g), channel(red, b), qAlpha(line[x]));
        }
    }
    return image;
}

QImage paintedLogo(qreal height, qreal devicePixelRatio)
{
    // Everything below is laid out in logical units; the image holds the device pixels. Height 36
    // at ratio 2 gives a box of 73.8 by 36 and an image of 148 by 72.
    const QSizeF box(logoAspect * height, height);
    QImage image((box * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage has undefined contents, and logoImage later relies on the alpha left here.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The word in the app's font, sized by the mark's height, with the swoosh beneath it: a
    // stroke across the letters made the "i" read as an "l".
    QFont font(ThemeTokens::instance()->fontFamily());
    // At least 1, because QFont does not accept a pixel size of zero. Height 36 gives 21.6,
    // rounded to 22.
    font.setPixelSize(qMax(1, qRound(0.6 * height)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(logoInk);
    const QFontMetricsF metrics(font);
    const qreal baseline = 0.68 * height;
    const qreal wordWidth = metrics.horizontalAdvance(u"Kirt"_s);
    painter.drawText(QPointF((box.width() - wordWidth) / 2, baseline), u"Kirt"_s);
    // At height 36 the baseline is at 24.48. The swoosh starts at 30.24, dips to about 32 and ends
    // at 28.08, so with its stroke of 2.88 it stays below the baseline and inside the box.
    QPainterPath swoosh(QPointF(0.06 * box.width(), 0.84 * height));
    swoosh.quadTo(QPointF(0.5 * box.width(), 0.98 * height), QPointF(0.94 * box.width(), 0.78 * height));
    painter.setPen(QPen(logoInk, 0.08 * height, Qt::SolidLine, Qt::RoundCap));
    // Without a brush just the stroke is drawn; with one, drawPath would also fill the area under
    // the curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(swoosh);
    return image;
}

QImage logoImage(qreal height, const QColor &color, qreal devicePixelRatio)
{
    QImage image;
    const QImage picture = logoPicture();
    if (!picture.isNull()) {
        // The width follows the picture's proportions: 200 by 50 at height 36 and ratio 2 gives
        // 144 by 36 units, or 288 by 72 pixels.
        const QSize target = (QSizeF(picture.width() * height / picture.height(), height) * devicePixelRatio).toSize();
        image = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Set after scaling, so that the fill below works in logical units for both kinds of
        // image.
        image.setDevicePixelRatio(devicePixelRatio);
    } else {
        image = paintedLogo(height, devicePixelRatio);
    }
    QPainter painter(&image);
    // SourceIn takes the colour from the fill and multiplies it by the alpha already in the image,
    // so the original ink disappears and soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(image.size()) / devicePixelRatio), color);
    return image;
}

KirtMarkItem::KirtMarkItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void KirtMarkItem::setColor(const QColor &color)
{
    // Setting the same colour again neither signals nor repaints.
    if (_color == color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

QImage KirtMarkItem::sourceMark()
{
    QImage picture = readPicture({u":/assets/logo_mark.png"_s});
    if (!picture.isNull())
        return picture;
    // A black square with the white swoosh of the word-mark and its initial: the tint turns
    // the square into the primary colour.
    constexpr int edge = 256;
    QImage drawn(edge, edge, QImage::Format_ARGB32);
    drawn.fill(Qt::black);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(150);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The rectangle is shifted 18 pixels down, which centres the letter at 146 instead of 128.
    painter.drawText(QRectF(0, 18, edge, edge), Qt::AlignCenter, u"K"_s);
    QPainterPath swoosh(QPointF(0.18 * edge, 0.80 * edge));
    swoosh.quadTo(QPointF(0.50 * edge, 0.62 * edge), QPointF(0.84 * edge, 0.20 * edge));
    painter.setPen(QPen(Qt::white, 0.06 * edge, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(swoosh);
    return drawn;
}

void KirtMarkItem::paint(QPainter *painter)
{
    // Read or drawn once, at the first paint, and shared by all marks. It holds no item's colour,
    // so the tint is applied on each paint.
    static const QImage source = sourceMark();
    const QRectF box = boundingRect();
    const qreal edge = qMin(box.width(), box.height());
    if (edge <= 0)
        return;
    // The largest square centred in the item: a 60 by 40 item gets a 40-unit square starting at x
    // = 10.
    const QRectF square(box.center() - QPointF(edge, edge) / 2, QSizeF(edge, edge));
    // Scaled to cover the square, then tinted.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(edge, edge) * ratio).toSize();
    // Expanding makes the shorter side fit and lets the longer one stick out; the copy below cuts
    // the excess evenly. A 300 by 200 picture for 80 by 80 pixels becomes 120 by 80 and loses 20
    // on each side.
    const QImage cover = source.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage tinted = tintMark(cover.copy((cover.width() - pixels.width()) / 2,
                                        (cover.height() - pixels.height()) / 2, pixels.width(), pixels.height()),
        _color);
    QPainterPath clip;
    clip.addRoundedRect(square, 0.22 * edge, 0.22 * edge);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(square, tinted);
}

KirtLogoItem::KirtLogoItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The natural width is computed from the height, so a height change has to announce it too, or
    // bindings to it would keep the old value.
    connect(this, &QQuickItem::heightChanged, this, &KirtLogoItem::naturalWidthChanged);
}

void KirtLogoItem::setColor(const QColor &color)
{
    if (_color == color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

qreal KirtLogoItem::naturalWidth() const
{
    // The picture is kept for the life of the process, which leaves the height as the one input
    // that varies.
    static const QImage picture = logoPicture();
    if (!picture.isNull())
        return picture.width() * height() / picture.height();
    return logoAspect * height();
}

void KirtLogoItem::paint(QPainter *painter)
{
    if (height() <= 0)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The image's width comes from the height alone and is not fitted to the item, so the item
    // needs its natural width to show the whole word.
    const QImage image = logoImage(height(), _color, ratio);
    painter->drawImage(QPointF(0, 0), image);
}

} // namespace kirt
