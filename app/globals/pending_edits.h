#pragma once

#include <QObject>

namespace kirt {

// Tells the views that hold an edit of their own back (a debounce of their own) that the
// application state is about to send its waiting node edits at once, before a sign-out or a
// workspace switch: they hand their edit over now, so that it goes out with the others.
class PendingEdits : public QObject {
    Q_OBJECT
public:
    static PendingEdits *instance();

signals:
    // `state` is the application state that flushes.
    void flushing(QObject *state);

private:
    using QObject::QObject;
};

} // namespace kirt
