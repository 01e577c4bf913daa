#pragma once

#include <QObject>
#include <QPointF>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// The create window's card: its size and place for the window's size and look, and how far the
// user has dragged it. A new window starts undragged.
class CreateNodeModalModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY changed)
    Q_PROPERTY(bool switchMode READ switchMode WRITE setSwitchMode NOTIFY changed)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
    Q_PROPERTY(double maxCardHeight READ maxCardHeight NOTIFY changed)
    Q_PROPERTY(double topInset READ topInset NOTIFY changed)
    Q_PROPERTY(bool hangsAtTop READ hangsAtTop NOTIFY changed)
    Q_PROPERTY(double backdropOpacity READ backdropOpacity NOTIFY changed)
    Q_PROPERTY(QPointF offset READ offset NOTIFY changed)

public:
    explicit CreateNodeModalModel(QObject *parent = nullptr);

    double windowWidth() const { return _width; }
    void setWindowWidth(double width);
    double windowHeight() const { return _height; }
    void setWindowHeight(double height);
    bool switchMode() const { return _switchMode; }
    void setSwitchMode(bool on);

    double cardWidth() const;
    double maxCardHeight() const;
    double topInset() const;
    bool hangsAtTop() const { return _switchMode; }
    double backdropOpacity() const;
    QPointF offset() const { return _offset; }

    // The top bar was dragged by that much.
    Q_INVOKABLE void drag(double dx, double dy);
    // The card's top-left corner for a card of that size.
    Q_INVOKABLE QPointF cardPosition(double width, double height) const;

signals:
    void changed();

private:
    double _width = 0;
    double _height = 0;
    bool _switchMode = false;
    QPointF _offset;
};

} // namespace kirt
