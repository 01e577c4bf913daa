#pragma once

#include <QJSEngine>

namespace kirt {

// Hands a process-wide object to a QML engine as that engine's singleton instance without
// giving the engine its ownership: every engine (the app's and each test's) shares the one
// object, which lives for the whole run.
template<typename T> T *sharedWithQml(T *object)
{
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

} // namespace kirt
