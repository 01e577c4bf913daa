#pragma once

#include "globals/app_messenger.h"
#include "globals/app_state.h"

#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// The state and the messenger can be built with their default arguments, and for such types
// the QML engine would construct an instance of its own instead of asking their `create`. These
// foreign registrations make every engine read the one process-wide object.
struct AppStateForQml {
    Q_GADGET
    QML_FOREIGN(kirt::AppState)
    QML_NAMED_ELEMENT(AppState)
    QML_SINGLETON
public:
    static AppState *create(QQmlEngine *engine, QJSEngine *js) { return AppState::create(engine, js); }
};

struct AppMessengerForQml {
    Q_GADGET
    QML_FOREIGN(kirt::AppMessenger)
    QML_NAMED_ELEMENT(AppMessenger)
    QML_SINGLETON
public:
    static AppMessenger *create(QQmlEngine *engine, QJSEngine *js) { return AppMessenger::create(engine, js); }
};

} // namespace kirt
