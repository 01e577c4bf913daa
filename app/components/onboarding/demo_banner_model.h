#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// The strip above the board while example tasks of the first run are still there: keep them as
// ordinary tasks or delete the ones that are left. It holds nothing itself; it goes away with
// the state's next change.
class DemoBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active NOTIFY changed)
public:
    explicit DemoBannerModel(QObject *parent = nullptr);
    explicit DemoBannerModel(AppState *state, QObject *parent = nullptr);

    bool active() const { return _active; }

    // Each starts its operation and returns at once.
    Q_INVOKABLE void keep();
    Q_INVOKABLE void clear();

signals:
    void changed();

private:
    void refresh();

    QPointer<AppState> _state;
    bool _active = false;
};

} // namespace kirt
