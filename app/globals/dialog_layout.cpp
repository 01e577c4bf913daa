/*
 * Computes where a dialog's buttons go and how tall a dialog may become. The free function
 * placeActionRow tries one line, with the leading button at the left and the actions at the right,
 * and otherwise stacks the leading button above the actions. DialogLayout passes QML values
 * through it and returns a flat list.
 */
#include "globals/dialog_layout.h"

#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>

namespace kirt {
namespace {

constexpr double dialogMargin = 32;

// A group of buttons side by side when it fits, else one per line; all right-aligned.
// Returns the group's height; rectangles are appended relative to the group's top.
double placeGroup(double width, const QList<QSizeF> &sizes, double spacing, double top, QList<QRectF> &out)
{
    // Without this, the spacing term would count -1 gaps.
    if (sizes.isEmpty())
        return 0;
    double total = 0, tallest = 0;
    for (const QSizeF &s : sizes) {
        total += s.width();
        tallest = std::max(tallest, s.height());
    }
    total += spacing * double(sizes.size() - 1);
    if (total <= width) {
        // For width 300, buttons of 80 and 100 and spacing 8, total is 188: they start at 112 and
        // 200, and the last ends at 300.
        double x = width - total;
        for (const QSizeF &s : sizes) {
            out << QRectF(x, top + (tallest - s.height()) / 2, s.width(), s.height());
            x += s.width() + spacing;
        }
        return tallest;
    }
    double y = top;
    for (const QSizeF &s : sizes) {
        out << QRectF(width - s.width(), y, s.width(), s.height());
        y += s.height() + spacing;
    }
    // Takes off the spacing added after the last button, and top, which the rectangles include but
    // the height must not.
    return y - spacing - top;
}

double groupWidth(const QList<QSizeF> &sizes, double spacing)
{
    double total = 0;
    for (const QSizeF &s : sizes)
        total += s.width();
    return sizes.isEmpty() ? 0 : total + spacing * double(sizes.size() - 1);
}

} // namespace

double draggableDialogMaxHeight(double windowHeight)
{
    // A window of 800 gives 768; at 300 or below the limit is a fixed 520.
    return windowHeight > 300 ? windowHeight - dialogMargin : 520;
}

ActionRowPlacement placeActionRow(double width, const std::optional<QSizeF> &leading,
                                  const QList<QSizeF> &actions, double spacing)
{
    ActionRowPlacement placement;
    const double group = groupWidth(actions, spacing);
    const double lead = leading ? leading->width() : 0;
    // The gap counts only when both sides exist: 100 + 8 + 188 = 296 fits into 300.
    const bool oneLine = lead + (leading && !actions.isEmpty() ? spacing : 0) + group <= width;
    if (oneLine) {
        double tallest = leading ? leading->height() : 0;
        for (const QSizeF &s : actions)
            tallest = std::max(tallest, s.height());
        if (leading)
            placement.rects << QRectF(0, (tallest - leading->height()) / 2, leading->width(), leading->height());
        placeGroup(width, actions, spacing, 0, placement.rects);
        // placeGroup centred the actions on their own tallest, so a taller leading button needs
        // this second pass: beside one of 40, an action of 30 moves to top 5.
        for (qsizetype i = leading ? 1 : 0; i < placement.rects.size(); ++i)
            placement.rects[i].moveTop((tallest - placement.rects[i].height()) / 2);
        placement.height = tallest;
        return placement;
    }
    double y = 0;
    if (leading) {
        placement.rects << QRectF(std::max(0.0, width - leading->width()), 0, leading->width(), leading->height());
        y = leading->height() + (actions.isEmpty() ? 0 : spacing);
    }
    // The actions are measured again on their own and may still share one line below the leading
    // button.
    y += placeGroup(width, actions, spacing, y, placement.rects);
    placement.height = y;
    return placement;
}

DialogLayout::DialogLayout(QObject *parent)
    : QObject(parent)
{
}

DialogLayout *DialogLayout::create(QQmlEngine *, QJSEngine *) { return new DialogLayout; }

QVariantList DialogLayout::placeActionRow(double width, const QVariant &leading, const QVariantList &actions) const
{
    std::optional<QSizeF> lead;
    if (leading.canConvert<QSizeF>() && leading.isValid() && !leading.isNull())
        lead = leading.toSizeF();
    QList<QSizeF> sizes;
    for (const QVariant &a : actions)
        sizes << a.toSizeF();
    const ActionRowPlacement placement = kirt::placeActionRow(width, lead, sizes);
    QVariantList out;
    for (const QRectF &r : placement.rects)
        out << r;
    // The height comes last, after the leading rectangle, if there is one, and the actions in
    // order, so callers must split it off.
    out << placement.height;
    return out;
}

} // namespace kirt
