#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// Whether the signed-in user is a guest of the demo.
bool isGuestOf(const AppState *state);

// Whether the signed-in user is a guest of the demo, following the session as it changes. The
// guest banner and the guest settings card show only while it holds.
class GuestSessionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool guest READ guest NOTIFY changed)
public:
    explicit GuestSessionModel(QObject *parent = nullptr);
    explicit GuestSessionModel(AppState *state, QObject *parent = nullptr);

    bool guest() const { return _guest; }

signals:
    void changed();

private:
    void refresh();

    QPointer<AppState> _state;
    bool _guest = false;
};

} // namespace kirt
