/*
 * Paints blurred rounded rectangles and keeps them for later requests. requestImage() parses an id
 * and passes its values to shadow(), which fills in sides not given, looks in the cache and calls
 * paint() on a miss. The cache and the paint counter belong to the process, not to a provider
 * object, so direct calls of shadow() share pictures with QML. A mutex guards the cache because Qt
 * Quick may request images from several threads.
 */
#include "shadow_image_provider.h"

#include "functions/box_blur.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace kirt {

namespace {

// Shadows come in a handful of kinds (menus, cards, dialogs, bubbles); this bound only guards
// against a stream of odd sizes.
constexpr int maxCached = 128;

QMutex cacheMutex;
QHash<QString, QImage> cache;
// Atomic because paint() runs outside cacheMutex.
std::atomic<int> painted{0};

// One pass of a box blur of `width` (odd) along rows (`step` 1) or columns, treating everything
// outside the picture as empty.
void boxPass(const std::vector<float> &from, std::vector<float> &to, int w, int h, int width, bool rows)
{
    // The sum slides along the line, so the cost per pixel does not grow with the width. With
    // width 5 the reach is 2: pixel 0 sums indices 0 to 2, and for pixel 1 index 3 enters. The
    // divisor stays 5 at the ends too, which is what makes the outside count as empty.
    const int reach = width / 2;
    const int lines = rows ? h : w;
    const int length = rows ? w : h;
    const auto at = [&](int line, int i) { return rows ? line * w + i : i * w + line; };
    const float scale = 1.0F / float(width);
    for (int line = 0; line < lines; ++line) {
        float sum = 0;
        // The bound keeps the first window inside lines shorter than the reach.
        for (int i = 0; i <= std::min(reach, length - 1); ++i)
            sum += from[at(line, i)];
        for (int i = 0; i < length; ++i) {
            to[at(line, i)] = sum * scale;
            const int enter = i + reach + 1;
            const int leave = i - reach;
            if (enter < length)
                sum += from[at(line, enter)];
            if (leave >= 0)
                sum -= from[at(line, leave)];
        }
    }
}

QImage paint(double radius, double blur, const QColor &color, QSize shape)
{
    const int margin = ShadowImageProvider::margin(blur);
    const QSize size = shape + QSize(2 * margin, 2 * margin);
    if (shape.width() <= 0 || shape.height() <= 0 || size.width() > 4096 || size.height() > 4096)
        return {};

    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // The corner is at most half the shorter side: radius 17 on a 34x5 shape becomes 2.5.
        const double r = std::min({radius, shape.width() / 2.0, shape.height() / 2.0});
        painter.drawRoundedRect(QRectF(margin, margin, shape.width(), shape.height()), r, r);
    }

    const int w = size.width();
    const int h = size.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(line[x]) / 255.0F;
    }
    // The same softness as a Gaussian blur of that radius: deviation (radius + 1) / 3.3333.
    if (blur > 0) {
        std::vector<float> scratch(alpha.size());
        for (const int width : gaussianBoxWidths((blur + 1) / 3.3333)) {
            // A box one pixel wide would change nothing.
            if (width <= 1)
                continue;
            // Rows go into scratch and columns come back, so the result is in alpha after each
            // width and the next one builds on it.
            boxPass(alpha, scratch, w, h, width, true);
            boxPass(scratch, alpha, w, h, width, false);
        }
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const float opacity = float(color.alphaF());
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The running sum can drift slightly outside 0..1 through float rounding. The format
            // is premultiplied, so each channel is scaled by the same value: red 200 at 0.5 is
            // stored as 100.
            const float a = std::clamp(alpha[size_t(y) * size_t(w) + size_t(x)], 0.0F, 1.0F) * opacity;
            line[x] = qRgba(int(std::lround(color.red() * a)), int(std::lround(color.green() * a)),
                            int(std::lround(color.blue() * a)), int(std::lround(255 * a)));
        }
    }
    painted.fetch_add(1);
    return image;
}

} // namespace

ShadowImageProvider::ShadowImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

int ShadowImageProvider::margin(double blur)
{
    // A blur of 16 gives 17; a negative one counts as 0 and gives 1.
    return int(std::ceil(std::max(0.0, blur))) + 1;
}

int ShadowImageProvider::border(double radius, double blur)
{
    return 2 * margin(blur) + int(std::ceil(std::max(0.0, radius)));
}

QImage ShadowImageProvider::shadow(double radius, double blur, const QColor &color, QSize shape)
{
    // NaN and infinity must stop here, before margin() and border() convert to int.
    if (!color.isValid() || !std::isfinite(radius) || !std::isfinite(blur) || blur > 200 || radius > 1000)
        return {};
    // A side not given is a nine-patch's side: its corners and straight edges, and a one pixel
    // middle that is stretched. Given one side, the picture stretches along the other only.
    const bool ninePatch = shape.width() <= 0 && shape.height() <= 0;
    // For radius 8 and blur 16 the border is 42 and the margin 17, so the side is 51; with both
    // margins the picture is 85 wide, two borders and one pixel.
    const int side = 2 * (border(radius, blur) - margin(blur)) + 1;
    if (shape.width() <= 0)
        shape.setWidth(side);
    if (shape.height() <= 0)
        shape.setHeight(side);
    // Built after the sides are filled in, so the key holds the size really painted. The colour
    // includes its alpha, so shadows differing only in opacity stay apart.
    const QString key = QString::number(radius) + u'/' + QString::number(blur) + u'/'
                        + color.name(QColor::HexArgb) + u'/' + QString::number(shape.width()) + u'x'
                        + QString::number(shape.height()) + (ninePatch ? QStringLiteral("/9") : QString());
    {
        // Held only for the lookup, so a slow paint does not block other threads. Two threads may
        // then paint the same key, and the later insert replaces the earlier picture.
        const QMutexLocker lock(&cacheMutex);
        const auto found = cache.constFind(key);
        if (found != cache.constEnd())
            return *found;
    }
    QImage image = paint(radius, blur, color, shape);
    if (image.isNull())
        return image;
    const QMutexLocker lock(&cacheMutex);
    // The whole cache goes at once when full. Pictures already handed out stay valid, since QImage
    // shares its data by reference count.
    if (cache.size() >= maxCached)
        cache.clear();
    cache.insert(key, image);
    return image;
}

int ShadowImageProvider::paintCount()
{
    return painted.load();
}

QImage ShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize);
    const QStringList parts = id.split(u'/');
    QImage image;
    if (parts.size() == 3 || parts.size() == 4) {
        bool radiusOk = false;
        bool blurOk = false;
        const double radius = parts[0].toDouble(&radiusOk);
        const double blur = parts[1].toDouble(&blurOk);
        // Eight digits start with the alpha, so 14000000 is black at alpha 0x14, while six digits
        // are opaque. Text that is no colour gives an invalid one, which shadow() refuses.
        const QColor color = QColor::fromString(u'#' + parts[2]);
        QSize shape;
        bool shapeOk = true;
        if (parts.size() == 4) {
            const QStringList sides = parts[3].split(u'x');
            bool widthOk = false;
            bool heightOk = false;
            if (sides.size() == 2)
                shape = QSize(sides[0].toInt(&widthOk), sides[1].toInt(&heightOk));
            // One side may be 0 (stretched along it), not both.
            shapeOk = widthOk && heightOk && shape.width() >= 0 && shape.height() >= 0
                      && (shape.width() > 0 || shape.height() > 0);
        }
        if (radiusOk && blurOk && shapeOk && radius >= 0 && blur >= 0)
            image = shadow(radius, blur, color, shape);
    }
    // A refused id leaves the image null, so the size reported is 0x0.
    if (size)
        *size = image.size();
    return image;
}

} // namespace kirt
