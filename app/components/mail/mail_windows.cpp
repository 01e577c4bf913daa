/*
 * Loads the mail and meeting windows from QML resources and has ModalFocusObserver open them over
 * the content item of the window that holds the context item. openWindow is the shared last step
 * and gives null when the context, its window, its engine or the QML file fails. Before it,
 * openMeeting finds the meeting and picks one of two window types by comparing it with the synced
 * events.
 */
#include "mail_windows.h"

#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/modal_focus.h"
#include "models/calendar_event_item.h"
#include "models/meeting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

QObject *openWindow(QQuickItem *context, const QString &typeName, const QVariantMap &properties)
{
    if (!context || !context->window())
        return nullptr;
    QQmlEngine *engine = qmlEngine(context);
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Kirt/components/mail/"_s + typeName + u".qml"_s));
    if (component.isError()) {
        qWarning().noquote() << "Could not load the window" << typeName << component.errorString();
        return nullptr;
    }
    return ModalFocusObserver::instance()->open(&component, context->window()->contentItem(), properties);
}

} // namespace

MailWindows::MailWindows(QObject *parent)
    : QObject(parent)
{
}

QObject *MailWindows::openInbox(QQuickItem *context, const QJSValue &manageAccounts)
{
    return openWindow(context, u"EmailInboxModal"_s, {{u"manageAccountsAction"_s, QVariant::fromValue(manageAccounts)}});
}

QObject *MailWindows::openMeeting(QQuickItem *context, const QString &meetingId, const QJSValue &createTask)
{
    AppState *state = AppState::of();
    if (!state)
        return nullptr;
    QList<Meeting> meetings = state->calendarState().meetings;
    meetings += state->meetings();
    // Points into the local list, so the list must not change from here on. The first match wins:
    // a calendar state meeting comes before one from the second list.
    const Meeting *meeting = nullptr;
    for (const Meeting &candidate : meetings) {
        if (candidate.id == meetingId) {
            meeting = &candidate;
            break;
        }
    }
    if (!meeting)
        return nullptr;
    const QString uid = meeting->uid.value_or(QString());
    QList<CalendarEventItem> events = state->calendarState().m365Events;
    events += state->googleCalendarEvents();
    for (const CalendarEventItem &event : events) {
        // Without the check for an empty uid, a meeting that has none would match an event whose
        // sourceUid is empty. The window gets the event's id, which differs from the meeting's
        // after a match by uid.
        if (event.id == meeting->id || (!uid.isEmpty() && event.sourceUid == uid))
            return openWindow(context, u"M365MeetingDetailModal"_s, {{u"eventId"_s, event.id}});
    }
    return openWindow(context, u"MeetingDetailModal"_s,
        {{u"meetingId"_s, meeting->id}, {u"createTaskAction"_s, QVariant::fromValue(createTask)}});
}

} // namespace kirt
