/*
 * Works out where the create card sits from the window size, the mode, the size the card reports
 * back and the dragged distance. Setters store an input and emit the shared changed() only when
 * the value differs, while drag() adds to the offset and emits at once. Getters compute their
 * result at every read, so no derived value can go stale.
 */
#include "create_node_modal_model.h"

#include "create_form_rules.h"

#include "globals/theme_tokens.h"

namespace kirt {

CreateNodeModalModel::CreateNodeModalModel(QObject *parent) :
    QObject(parent)
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &CreateNodeModalModel::changed);
}

void CreateNodeModalModel::setWindowWidth(double width)
{
    if (width == _width)
        return;
    _width = width;
    emit changed();
}

void CreateNodeModalModel::setWindowHeight(double height)
{
    if (height == _height)
        return;
    _height = height;
    emit changed();
}

void CreateNodeModalModel::setSwitchMode(bool on)
{
    if (on == _switchMode)
        return;
    _switchMode = on;
    emit changed();
}

double CreateNodeModalModel::cardWidth() const
{
    return createModalLayout(_width, _height, _switchMode, false).cardWidth;
}

double CreateNodeModalModel::maxCardHeight() const
{
    return createModalLayout(_width, _height, _switchMode, false).maxCardHeight;
}

double CreateNodeModalModel::topInset() const
{
    return createModalLayout(_width, _height, _switchMode, false).topInset;
}

double CreateNodeModalModel::backdropOpacity() const
{
    // Only this getter passes the real dark flag to the layout, so the constructor must forward
    // theme changes for the opacity to follow.
    return createModalLayout(_width, _height, _switchMode, ThemeTokens::instance()->isDarkMode()).backdropOpacity;
}

void CreateNodeModalModel::drag(double dx, double dy)
{
    _offset += QPointF(dx, dy);
    emit changed();
}

void CreateNodeModalModel::setShownWidth(double width)
{
    if (width == _shownWidth)
        return;
    _shownWidth = width;
    emit changed();
}

void CreateNodeModalModel::setShownHeight(double height)
{
    if (height == _shownHeight)
        return;
    _shownHeight = height;
    emit changed();
}

double CreateNodeModalModel::cardX() const
{
    // Undragged, a 600 wide card in a 1280 wide window gets (1280 - 600) / 2 = 340.
    return (_width - _shownWidth) / 2 + _offset.x();
}

double CreateNodeModalModel::cardY() const
{
    const double top = _switchMode ? topInset() : (_height - _shownHeight) / 2;
    return top + _offset.y();
}

} // namespace kirt
