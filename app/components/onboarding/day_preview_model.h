#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// The day preview's strip laid out over the width it is given.
class DayPreviewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(double gap MEMBER gap CONSTANT)
    // One entry per block: {"x", "width", "free"}.
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY changed)
public:
    static constexpr double gap = 4;

    using QObject::QObject;

    double width() const { return _width; }
    void setWidth(double width);
    QVariantList blocks() const;

signals:
    void changed();

private:
    double _width = 0;
};

} // namespace kirt
