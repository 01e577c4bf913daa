#pragma once

#include <functional>

class QObject;
class QQuickItem;

namespace kirt {

// Calls `fn` once, on the GUI thread, after the view's window has drawn a frame with the view in
// it; never once `context` is gone. A view made by a loader may get its window only after it is
// complete: then the frame after that counts. Without a view `fn` runs on the next turn of the
// event loop.
void afterFirstFrame(QQuickItem *view, QObject *context, std::function<void()> fn);

} // namespace kirt
