/*
 * Reads one calendar map without throwing on mistyped values: id and name are turned into text
 * where possible, while colour and primary accept only their own kind.
 */
#include "models/google_calendar_info.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Seventeen significant digits keep doubles distinct: 42 gives "42". Null, arrays and objects give
// an empty text.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace

GoogleCalendarInfo GoogleCalendarInfo::fromMap(const QJsonObject &item)
{
    GoogleCalendarInfo info;
    info.id = textOf(item.value(u"id"_s));
    info.name = textOf(item.value(u"name"_s));
    const QJsonValue color = item.value(u"color"_s);
    if (color.isString())
        info.color = color.toString();
    const QJsonValue primary = item.value(u"primary"_s);
    info.primary = primary.isBool() && primary.toBool();
    return info;
}

} // namespace kirt
