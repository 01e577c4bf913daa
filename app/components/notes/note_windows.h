#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;

namespace kirt {

// Opens the note editor window for the note of that id over the whole window of `context`,
// through the one dialog host; it saves to the application state and closes itself. Returns the
// window at once (null when it could not open or no such note is held).
QObject *openFormattedNoteModal(QQuickItem *context, const QString &noteId);

// The same for views.
class NoteWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit NoteWindows(QObject *parent = nullptr);

    Q_INVOKABLE QObject *openNote(QQuickItem *context, const QString &noteId);
};

} // namespace kirt
