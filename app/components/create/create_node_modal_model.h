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
    // The card's size as it is shown, and the place of its top-left corner that follows.
    Q_PROPERTY(double shownWidth READ shownWidth WRITE setShownWidth NOTIFY changed)
    Q_PROPERTY(double shownHeight READ shownHeight WRITE setShownHeight NOTIFY changed)
    Q_PROPERTY(double cardX READ cardX NOTIFY changed)
    Q_PROPERTY(double cardY READ cardY NOTIFY changed)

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

    double shownWidth() const { return _shownWidth; }
    void setShownWidth(double width);
    double shownHeight() const { return _shownHeight; }
    void setShownHeight(double height);
    double cardX() const;
    double cardY() const;

    // The top bar was dragged by that much.
    Q_INVOKABLE void drag(double dx, double dy);

signals:
    void changed();

private:
    double _width = 0;
    double _height = 0;
    bool _switchMode = false;
    QPointF _offset;
    double _shownWidth = 0;
    double _shownHeight = 0;
};

} // namespace kirt
