/*
 * Opens the note dialog for one note id. The checks return null for a missing item, window, id,
 * state, note or QML engine, then the dialog component goes to the shared focus observer, which
 * opens it over the window's content item. NoteWindows hands the same call to QML.
 */
#include "note_windows.h"

#include "globals/app_state.h"
#include "globals/modal_focus.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt {

QObject *openFormattedNoteModal(QQuickItem *context, const QString &noteId)
{
    if (!context || !context->window() || noteId.isEmpty())
        return nullptr;
    const AppState *state = AppState::of();
    if (!state || !state->findNodeById(noteId))
        return nullptr;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        return nullptr;
    // The component lives on the stack, so the pointer given to open() is valid only during that
    // call.
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Kirt/components/notes/FormattedNoteModal.qml"_s));
    if (component.isError()) {
        qWarning().noquote() << "Could not load the note window" << component.errorString();
        return nullptr;
    }
    return ModalFocusObserver::instance()->open(&component, context->window()->contentItem(), {{u"noteId"_s, noteId}});
}

NoteWindows::NoteWindows(QObject *parent)
    : QObject(parent)
{
}

QObject *NoteWindows::openNote(QQuickItem *context, const QString &noteId)
{
    return openFormattedNoteModal(context, noteId);
}

} // namespace kirt
