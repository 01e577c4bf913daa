#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// The console's layout rules as its views call them.
class AdminLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit AdminLayout(QObject *parent = nullptr) : QObject(parent) { }

    // Whether cards with this much room stand side by side.
    Q_INVOKABLE static bool sideBySide(double width);
    // How strongly a badge's colour tints the square behind its icon.
    Q_INVOKABLE static double badgeTint(bool dark);
    // The fill of the boxes inside the cards (a metric card's detail, a stat tile).
    Q_INVOKABLE static QColor boxFill(bool dark);
};

} // namespace kirt
