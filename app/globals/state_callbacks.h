#pragma once

#include <QColor>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace kirt {

// What a controller may ask of the application state, as function objects. A controller never
// holds the state itself; each callback reads the state's current value when it is called,
// never a value captured when the controller was made.
struct StateCallbacks {
    // Schedules the state's change notification.
    std::function<void()> notify;
    // Logs a failed step; with a user key, shows that key's text to the user.
    std::function<void(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)> reportError;
    // Shows the key's text as the danger snack bar (a blank key shows nothing); no notify.
    std::function<void(const std::optional<QString> &key)> setLastError;
    std::function<bool()> isGerman;
    // Shows the text unchanged as the success snack bar.
    std::function<void(const QString &text)> showInfo;
    // The signed-in user's id, or "".
    std::function<QString()> currentUserId;
    // The device key of one user's setting: the user prefix followed by the key.
    std::function<QString(const QString &key)> userKey;
    std::function<std::optional<QString>()> activeWorkspaceId;
    std::function<qint64()> loadGeneration;
    std::function<std::optional<QString>()> sessionUserId;
    std::function<QColor()> successColor;
    std::function<QColor()> dangerColor;
};

} // namespace kirt
