/*
 * Draws a day's timeline band, with shading, ticks, meeting blocks, a now marker and hour labels,
 * from geometry that was computed beforehand. A repaint begins in TimeRailPainter::paint, which
 * takes layout, blocks and labels from the model, builds a palette from the theme and passes them
 * to paintTimeRail along with the item's text cache. Titles and labels are laid out through that
 * cache, which marks each entry it hands out. The cache must be swept after the drawing, not
 * before, because the sweep keeps just the marked entries.
 */
#include "time_rail_painter.h"

#include "functions/color_utils.h"
#include "globals/kirt_shadow.h"
#include "globals/theme_tokens.h"
#include "time_rail_model.h"
#include "components/kit/ui_hatch_painter.h"

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVarLengthArray>

#include <cmath>

namespace kirt {

namespace {

constexpr double kBandRadius = 6;
constexpr double kBlockRadius = 4;
constexpr double kHatchSpacing = 5;
constexpr double kLabelSize = 11;
// Titles on the blocks keep their fixed colours: white on the dark band, a dark slate on the
// light one, so they read on any meeting colour's light tint.
const QColor kLightTitle {0x0F, 0x17, 0x2A};

// Replaces the colour's own opacity instead of multiplying it, so a caller that wants a share of
// the existing opacity has to work that out first.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Divides the theme font's size by the text scale and passes the wanted size as a ratio of the
// result. With a text scale of 1.5 and a base of 16.5 pixels the unscaled size is 11, so asking
// for 10 gives 10/11. A font sized in points reports no pixel size, and the ratio is then 1.
QFont sizedLabelFont(double pixels)
{
    const ThemeTokens *theme = ThemeTokens::instance();
    const QFont base = theme->labelSmall();
    const double scale = theme->textScale() > 0 ? theme->textScale() : 1;
    const double unscaled = base.pixelSize() > 0 ? base.pixelSize() / scale : pixels;
    // The theme's label style carries family and UI scale; only its size is brought down.
    return theme->styled(base, {{QStringLiteral("scale"), pixels / unscaled}});
}

// Qt's raster engine hands a fill of more than about a hundred pixel runs to its thread pool;
// for a band a few dozen pixels high, waking and waiting for those threads costs far more than
// the fill. A rectangle over the band's height is filled in strips of whole pixel rows, short
// enough to stay on this thread; as the cuts fall between rows, the pixels are the same.
constexpr int kStripRows = 16;

void fillRectInStrips(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    double top = rect.top();
    const double bottom = rect.bottom();
    while (bottom - top > kStripRows) {
        // Flooring puts every cut on a whole row even when the rectangle starts between rows. From
        // 0.5 to 40 the strips are 0.5 to 16, 16 to 32 and 32 to 40. A cut inside a row would
        // blend that row twice and leave a visible seam.
        const double cut = std::floor(top) + kStripRows;
        painter.fillRect(QRectF(rect.left(), top, rect.width(), cut - top), colour);
        top = cut;
    }
    if (bottom > top)
        painter.fillRect(QRectF(rect.left(), top, rect.width(), bottom - top), colour);
}

// A line that is never wrapped.
constexpr double kUnwrappedLineWidth = 0x01000000;

// Draws a text line where QPainter::drawText with the rectangle and left, vertically centred
// alignment puts it: centred on the line's height, clipped to the rectangle only when it sticks
// out of it.
void drawLineIn(QPainter &painter, const QTextLayout &text, const QRectF &rect)
{
    // RailTextCache::line creates no line for an empty text, and lineAt(0) would have nothing to
    // return.
    if (text.lineCount() == 0)
        return;
    const QTextLine line = text.lineAt(0);
    // The line's exact height: QTextLine::height rounds it up to whole pixels, drawText does not.
    const double height = line.ascent() + line.descent();
    // A line taller than the rectangle gets a negative offset: 14 pixels in a height of 10 start 2
    // above it, which the containment test below then catches.
    const QPointF at(rect.x(), rect.y() + (rect.height() - height) / 2);
    const bool clip = !rect.contains(QRectF(at, QSizeF(line.naturalTextWidth(), height)));
    if (clip) {
        painter.save();
        // Intersecting keeps the band's rounded clip in force while a title is drawn; replacing it
        // would let text run past the band's corners.
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&painter, at);
    if (clip)
        painter.restore();
}

// Paints from the bottom up: shadow, translucent fill, hatching for tentative meetings, outline,
// title. A bar is one flat fill and gets none of these.
void paintBlock(QPainter &painter, const RailBandLayout::Block &drawn, const Meeting &meeting,
    const RailPalette &palette, const QFont &titleFont, RailTextCache &texts)
{
    const QColor colour = hexToColor(meeting.color);
    const bool tentative = meeting.isTentative;
    if (drawn.bar) {
        painter.fillRect(drawn.rect, withAlpha(colour, tentative ? 0.45 : 0.9));
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(drawn.rect, kBlockRadius, kBlockRadius);
    painter.fillPath(shape.translated(palette.shadowOffset), palette.shadow);
    const double fill = tentative ? (palette.dark ? 0.14 : 0.07) : (palette.dark ? 0.32 : 0.18);
    painter.fillPath(shape, withAlpha(colour, fill));
    if (tentative) {
        // The hatching is given only a width and height, so the origin is moved to the block's
        // corner, and the clip keeps the lines inside the rounded shape. The restore undoes clip,
        // shift and pen before the outline is drawn.
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        painter.translate(drawn.rect.topLeft());
        painter.setPen(QPen(withAlpha(colour, palette.dark ? 0.55 : 0.40), 1.2));
        paintHatchLines(painter, drawn.rect.width(), drawn.rect.height(), kHatchSpacing);
        painter.restore();
    }
    painter.setPen(QPen(withAlpha(colour, palette.dark ? 0.75 : 0.60), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QRectF textRect = drawn.rect.adjusted(5, 0, -4, 0);
    // The insets take 9 pixels, so blocks up to 13 wide stay without a title, while one 28 wide
    // leaves 19 for it.
    if (textRect.width() <= 4 || drawn.rect.height() < 9)
        return;
    painter.setPen(palette.title);
    drawLineIn(painter, *texts.line(painter, meeting.title, titleFont, textRect.width()).layout, textRect);
}

} // namespace

RailTextCache::RailTextCache() = default;
RailTextCache::~RailTextCache() = default;

// Has to cover no field that Key's equality ignores, or equal keys could land in different buckets
// and be laid out again.
size_t RailTextCache::KeyHash::operator()(const Key &key) const
{
    return qHashMulti(0, key.text, key.font, key.cutWidth);
}

// Looks the text up and lays it out only on a miss. The returned reference survives later
// insertions, since unordered_map does not move its elements on a rehash, but it ends when
// dropUnused erases the entry.
const RailTextCache::Line &RailTextCache::line(QPainter &painter, const QString &text, const QFont &font,
    std::optional<double> cutWidth)
{
    Key key {text, font, cutWidth.value_or(-1)};
    auto found = _lines.find(key);
    if (found == _lines.end()) {
        const QFontMetricsF metrics(font);
        Line made;
        QString shown = text;
        if (cutWidth) {
            shown = metrics.elidedText(text, Qt::ElideRight, *cutWidth);
            // One line: breaks and tabs read as spaces.
            for (QChar &c : shown) {
                if (c == u'\n' || c == u'\r' || c == u'\t')
                    c = u' ';
            }
        } else {
            // Only uncut texts get an advance. For a cut text it stays 0, and paintBlock does not
            // read it.
            made.advance = metrics.horizontalAdvance(text);
        }
        made.layout = std::make_unique<QTextLayout>(shown, font, painter.device());
        QTextOption option;
        option.setTextDirection(painter.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        made.layout->setTextOption(option);
        // Without this QTextLayout discards most of its shaping data at endLayout and would have
        // to shape the text again on drawing.
        made.layout->setCacheEnabled(true);
        made.layout->beginLayout();
        if (!shown.isEmpty()) {
            QTextLine line = made.layout->createLine();
            line.setLineWidth(kUnwrappedLineWidth);
            line.setPosition(QPointF(0, 0));
        }
        made.layout->endLayout();
        found = _lines.emplace(std::move(key), std::move(made)).first;
    }
    // Set on a hit as well as on a miss, otherwise a text reused from an earlier paint would be
    // swept after this one.
    found->second.used = true;
    return found->second;
}

// Erases the unmarked entries, then clears the marks for the next paint. A second call with no
// paint in between would therefore empty the cache.
void RailTextCache::dropUnused()
{
    std::erase_if(_lines, [](const auto &entry) { return !entry.second.used; });
    for (auto &entry : _lines)
        entry.second.used = false;
}

RailPalette RailPalette::fromTheme()
{
    const ThemeTokens *theme = ThemeTokens::instance();
    RailPalette palette;
    palette.dark = theme->isDarkMode();
    palette.surface = theme->card();
    palette.border = theme->divider();
    palette.shade = withAlpha(theme->textMuted(), palette.dark ? 0.14 : 0.08);
    palette.tick = theme->divider();
    palette.primary = theme->primary();
    palette.danger = theme->danger();
    palette.label = theme->textMuted();
    palette.title = palette.dark ? QColor(Qt::white) : kLightTitle;
    const Shadow raised = KirtShadow::raised(palette.dark);
    palette.shadow = raised.color;
    palette.shadowOffset = raised.offset;
    return palette;
}

// The blocks must be the list the layout was computed from, because each drawn block refers to its
// meeting by index. An empty layout draws nothing at all, not even the hour labels.
void paintTimeRail(QPainter &painter, const RailBandLayout &layout, const QList<RailBlock> &blocks,
    const QStringList &hourLabels, int labelHeight, double railHeight, const RailPalette &palette,
    RailTextCache &texts)
{
    if (layout.empty)
        return;
    const double w = layout.width;
    const double h = layout.height;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath band;
    band.addRoundedRect(QRectF(0, 0, w, h), kBandRadius, kBandRadius);
    painter.save();
    painter.fillPath(band, palette.surface);
    // Stays active until the restore after the now marker. It trims shades and ticks at the
    // rounded corners and cuts off blocks that reach past the right edge.
    painter.setClipPath(band);

    for (const std::optional<QRectF> &shade : {layout.shadeBefore, layout.shadeAfter}) {
        if (shade)
            fillRectInStrips(painter, *shade, palette.shade);
    }
    if (layout.workTint) {
        fillRectInStrips(painter, *layout.workTint, withAlpha(palette.primary, palette.dark ? 0.22 : 0.16));
        const QColor edge = withAlpha(palette.primary, palette.dark ? 0.75 : 0.60);
        fillRectInStrips(painter, QRectF(layout.workTint->left(), 0, 1, h), edge);
        fillRectInStrips(painter, QRectF(layout.workTint->right() - 1, 0, 1, h), edge);
    }
    // Scales the tick colour's own opacity, so a theme colour at 0.5 gives half-hour ticks at 0.3.
    const QColor halfTick = withAlpha(palette.tick, palette.tick.alphaF() * 0.6);
    for (const double x : layout.halfHourTicks)
        fillRectInStrips(painter, QRectF(x, 4, 1, std::max(0.0, h - 8)), halfTick);
    for (const double x : layout.hourTicks)
        fillRectInStrips(painter, QRectF(x, 0, 1, h), palette.tick);

    const QFont titleFont = sizedLabelFont(10);
    const QFont smallTitleFont = sizedLabelFont(9);
    // Blocks are painted in list order, so a later one covers an earlier one;
    // RailBandLayout::blockAt searches from the back to match.
    for (const RailBandLayout::Block &drawn : layout.blocks)
        paintBlock(painter, drawn, blocks[drawn.index].meeting, palette,
            drawn.fontSize < 10 ? smallTitleFont : titleFont, texts);

    // Comes after the blocks so that they cannot hide it. The dot is centred on the line, 0.75
    // being half of 1.5, and its radius of 2.25 makes it touch the band's top edge.
    if (layout.nowX) {
        fillRectInStrips(painter, QRectF(*layout.nowX, 0, 1.5, h), palette.danger);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.danger);
        painter.drawEllipse(QPointF(*layout.nowX + 0.75, 2.25), 2.25, 2.25);
    }
    // The border is stroked along the band's edge, so the clip has to go first or it would cut
    // away the outer half of the line.
    painter.restore();
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(band);

    // The hour labels: the first flush left, the last flush right, equal gaps between.
    if (hourLabels.isEmpty())
        return;
    const QFont labelFont = sizedLabelFont(kLabelSize);
    painter.setPen(palette.label);
    const double top = railHeight - labelHeight;
    const qsizetype count = hourLabels.size();
    // Holds pointers into the cache across both loops, so no entry may be erased until the labels
    // are drawn. A null stands for a blank label, which has no width but still takes its gap.
    QVarLengthArray<const RailTextCache::Line *, 32> lines;
    double total = 0;
    for (const QString &label : hourLabels) {
        lines.append(label.isEmpty() ? nullptr : &texts.line(painter, label, labelFont));
        total += lines.last() ? lines.last()->advance : 0;
    }
    // With a width of 300 and three labels 12 wide the gap is (300 - 36) / 2 = 132, placing them
    // at 0, 144 and 288. A single label has no gap to divide by.
    const double gap = count > 1 ? (w - total) / double(count - 1) : 0;
    double left = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double width = lines[i] ? lines[i]->advance : 0;
        if (lines[i])
            drawLineIn(painter, *lines[i]->layout, QRectF(left, top, width + 1, labelHeight));
        left += width + gap;
    }
}

TimeRailPainter::TimeRailPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, [this] { update(); });
}

// Accepts null, after which the item repaints blank. The old connection is cut first, or the
// former model would go on triggering repaints.
void TimeRailPainter::setModel(TimeRailModel *model)
{
    if (model == _model)
        return;
    disconnect(_bandConnection);
    _model = model;
    if (model)
        _bandConnection = connect(model, &TimeRailModel::bandChanged, this, [this] { update(); });
    update();
    emit modelChanged();
}

void TimeRailPainter::paint(QPainter *painter)
{
    // Counted before the model check, so blank paints are included.
    ++_paintCount;
    if (!_model)
        return;
    paintTimeRail(*painter, _model->bandLayout(), _model->blocks(), _model->hourLabels(), _model->labelHeight(),
        height(), RailPalette::fromTheme(), _texts);
    _texts.dropUnused();
}

} // namespace kirt
