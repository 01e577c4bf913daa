#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// Colour rules of the home chrome that the views ask for by value.
class ChromeColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ChromeColors *create(QQmlEngine *, QJSEngine *);

    // Icon and label colour of a coloured button: the page colour on light fills, else white.
    Q_INVOKABLE static QColor foregroundOn(const QColor &fill);

private:
    explicit ChromeColors(QObject *parent = nullptr);
};

} // namespace kirt
