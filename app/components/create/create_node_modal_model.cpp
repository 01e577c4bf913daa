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
    return createModalLayout(_width, _height, _switchMode, ThemeTokens::instance()->isDarkMode()).backdropOpacity;
}

void CreateNodeModalModel::drag(double dx, double dy)
{
    _offset += QPointF(dx, dy);
    emit changed();
}

QPointF CreateNodeModalModel::cardPosition(double width, double height) const
{
    const double x = (_width - width) / 2;
    const double y = _switchMode ? topInset() : (_height - height) / 2;
    return QPointF(x, y) + _offset;
}

} // namespace kirt
