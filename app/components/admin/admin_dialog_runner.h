#pragma once

#include <QVariantMap>

class QQmlComponent;
class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// Opens one of the console's dialogs, made from `dialog` with `properties`, over the whole
// window of `context` through the one dialog host, and answers whether it closed with a `result`
// of true. Any other ending (false, no result, torn down by a sign-out or the window closing,
// no window to show it in) answers false.
QCoro::Task<bool> runAdminDialog(QQuickItem *context, QQmlComponent *dialog, QVariantMap properties);

} // namespace kirt
