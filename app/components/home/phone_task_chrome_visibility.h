#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// Whether a bar of the compact layout shows: with hiding on it gives way while a node is
// selected, whose detail panel then takes the whole screen.
class PhoneTaskChromeVisibilityModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hiding READ hiding WRITE setHiding NOTIFY changed)
    Q_PROPERTY(bool childVisible READ childVisible NOTIFY changed)
public:
    // On the process's state.
    explicit PhoneTaskChromeVisibilityModel(QObject *parent = nullptr);
    PhoneTaskChromeVisibilityModel(AppState *state, QObject *parent = nullptr);

    bool hiding() const { return _hiding; }
    void setHiding(bool hiding);
    bool childVisible() const;

signals:
    void changed();

private:
    QPointer<AppState> _state;
    bool _hiding = false;
};

} // namespace kirt
