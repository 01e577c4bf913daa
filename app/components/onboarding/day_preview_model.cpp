/*
 * Turns the given width into positioned blocks for QML, worked out again on each read from the
 * proportions in dayPreviewBlocks.
 */
#include "day_preview_model.h"

#include "onboarding_dialog_model.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {

void DayPreviewModel::setWidth(double width)
{
    if (width == _width)
        return;
    _width = width;
    emit changed();
}

QVariantList DayPreviewModel::blocks() const
{
    QVariantList list;
    double x = 0;
    for (const DayPreviewBlock &block : dayPreviewBlocks(_width, gap)) {
        list.append(QVariantMap {{u"x"_s, x}, {u"width"_s, block.width}, {u"free"_s, block.free}});
        // At width 500 the first block is 40 wide, so the second starts at 44.
        x += block.width + gap;
    }
    return list;
}

} // namespace kirt
