/*
 * Presents one synced calendar event and runs its conversion into a task. setEventId finds the
 * event in the application state, setEvent copies it, and the getters derive texts, colours and
 * icons from that copy. The button's path goes from activate to convert, which waits for the
 * application state to create the task and then reports the outcome in a snack bar. _creating
 * marks the time of that wait: it blocks a second start and blanks the button's icon.
 */
#include "synced_event_detail_model.h"

#include "mail_window_rules.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/file_dialogs.h"
#include "models/calendar_event_item.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QColor googleBrand(0x42, 0x85, 0xF4);
const QColor microsoftBrand(0x00, 0xA4, 0xEF);

const QString linkedGlyph = QString(QChar(0xe226));  // circle-check
const QString convertGlyph = QString(QChar(0xe23f)); // list-plus

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

QString textOf(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

SyncedEventDetailModel::SyncedEventDetailModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SyncedEventDetailModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SyncedEventDetailModel::changed);
    // Button colours are read from the application state, so its changes must refresh the bindings
    // too. The event copy is not touched by this.
    if (_state)
        connect(_state, &AppState::changed, this, &SyncedEventDetailModel::changed);
}

SyncedEventDetailModel::~SyncedEventDetailModel() = default;

QString SyncedEventDetailModel::eventId() const
{
    return _event ? _event->id : QString();
}

void SyncedEventDetailModel::setEventId(const QString &id)
{
    if (!_state || id == eventId())
        return;
    // Microsoft 365 events are searched first and so win over a Google event with the same id. An
    // unknown id keeps the present event and emits nothing.
    QList<CalendarEventItem> events = state().calendarState().m365Events;
    events += state().googleCalendarEvents();
    for (const CalendarEventItem &event : events) {
        if (event.id == id) {
            setEvent(event);
            return;
        }
    }
}

void SyncedEventDetailModel::setEvent(const CalendarEventItem &event)
{
    _event = std::make_unique<CalendarEventItem>(event);
    emit changed();
}

bool SyncedEventDetailModel::isGoogle() const
{
    // Any other source, and having no event at all, gives false, so the colour and labels that ask
    // this then take their Microsoft variant.
    return _event && _event->source == u"google"_s;
}

QColor SyncedEventDetailModel::brandColor() const
{
    return isGoogle() ? googleBrand : microsoftBrand;
}

QString SyncedEventDetailModel::title() const
{
    if (!_event)
        return QString();
    // A missing and an empty subject are treated alike: both give a general title named after the
    // source. subject() returns the empty text instead.
    if (_event->subject && !_event->subject->isEmpty())
        return *_event->subject;
    return AppTranslations::t(isGoogle() ? u"app_state_google_event"_s : u"m365_meeting_detail_microsoft_365_event"_s, isGerman());
}

QString SyncedEventDetailModel::sourceLine() const
{
    return AppTranslations::t(isGoogle() ? u"google_calendar"_s : u"m365_calendar"_s, isGerman());
}

QString SyncedEventDetailModel::timeText() const
{
    if (!_event)
        return QString();
    // An all-day event shows its start date without clock times; showDuration is false for it as
    // well.
    if (_event->isAllDay)
        return AppTranslations::t(u"m365_meeting_detail_all_day"_s, isGerman(), {{u"st"_s, formatDayMonthYear(_event->startsAt)}});
    return formatDayMonthYear(_event->startsAt) + u" \u2022 "_s + formatTimeHm(_event->startsAt) + u" - "_s
        + formatTimeHm(_event->endsAt);
}

bool SyncedEventDetailModel::showDuration() const
{
    return _event && !_event->isAllDay;
}

QString SyncedEventDetailModel::durationText() const
{
    if (!_event)
        return QString();
    return AppTranslations::t(
        u"duration_minutes"_s, isGerman(), {{u"count"_s, wholeMinutesBetween(_event->startsAt, _event->endsAt)}});
}

QString SyncedEventDetailModel::location() const
{
    return _event ? textOf(_event->location) : QString();
}

QString SyncedEventDetailModel::organizerLine() const
{
    // textOf turns a missing address into an empty one, so passing this check also means the
    // optional holds a value and can be dereferenced below.
    if (!_event || textOf(_event->organizerEmail).isEmpty())
        return QString();
    return AppTranslations::t(u"meeting_organizer"_s, isGerman(), {{u"email"_s, *_event->organizerEmail}});
}

bool SyncedEventDetailModel::recurring() const
{
    return _event && _event->isRecurring;
}

QString SyncedEventDetailModel::source() const
{
    return _event ? _event->source : QString();
}

QString SyncedEventDetailModel::sourceUid() const
{
    return _event ? _event->sourceUid : QString();
}

QString SyncedEventDetailModel::subject() const
{
    return _event ? textOf(_event->subject) : QString();
}

bool SyncedEventDetailModel::hasWebLink() const
{
    return _event && !textOf(_event->webLink).isEmpty();
}

QString SyncedEventDetailModel::openLabel() const
{
    return AppTranslations::t(isGoogle() ? u"google_meeting_detail_open"_s : u"m365_meeting_detail_open_outlook"_s, isGerman());
}

bool SyncedEventDetailModel::linkedTask() const
{
    return _event && !textOf(_event->taskId).isEmpty();
}

QString SyncedEventDetailModel::buttonLabel() const
{
    return AppTranslations::t(linkedTask() ? u"m365_meeting_detail_task_linked"_s : u"m365_meeting_detail_convert_task"_s, isGerman());
}

QColor SyncedEventDetailModel::buttonColor() const
{
    // Without an application state there is no success colour to ask for, so the theme's primary
    // colour serves linked and unlinked events alike.
    if (!_state)
        return ThemeTokens::instance()->primary();
    return linkedTask() ? state().successColor() : state().primaryColor();
}

QString SyncedEventDetailModel::buttonIcon() const
{
    if (_creating)
        return QString();
    return linkedTask() ? linkedGlyph : convertGlyph;
}

void SyncedEventDetailModel::openWebLink()
{
    if (hasWebLink())
        openWithDesktop(*_event->webLink);
}

void SyncedEventDetailModel::activate()
{
    if (!_event || _creating)
        return;
    if (linkedTask()) {
        AppMessenger::instance().showSnackBar(
            AppTranslations::t(u"m365_meeting_detail_event_already_linked_as"_s, isGerman()), ThemeTokens::instance()->primary());
        return;
    }
    // The coroutine starts at once and sets _creating before its first wait, so a second click
    // meets the guard above. Its result is dropped because convert shows the outcome itself.
    QCoro::connect(convert(), this, [](bool) {});
}

QCoro::Task<bool> SyncedEventDetailModel::convert()
{
    // Repeats the guard of activate because convert is public and can be called directly.
    if (!_event || !_state || _creating)
        co_return false;
    // The copy lives in the coroutine's frame. setEvent may replace _event during the wait, and a
    // reference into the old event would then dangle.
    const QString id = _event->id;
    _creating = true;
    emit changed();
    // The model can be destroyed during the wait, so self has to be tested afterwards before any
    // member is touched.
    QPointer<SyncedEventDetailModel> self(this);
    std::optional<QString> taskId;
    try {
        taskId = co_await state().createTaskFromM365Event(id);
    } catch (...) {
        // The application state has reported the failure already.
    }
    if (!self)
        co_return false;
    // Reset for success and failure alike, so that a failed conversion can be started again. An
    // exception leaves taskId empty and takes the same path as an empty answer.
    _creating = false;
    emit changed();
    if (!taskId) {
        AppMessenger::instance().showSnackBar(
            AppTranslations::t(u"m365_meeting_detail_error_creating_task"_s, isGerman()), state().dangerColor());
        co_return false;
    }
    AppMessenger::instance().showSnackBar(
        AppTranslations::t(u"m365_meeting_detail_successfully_converted_task"_s, isGerman()), state().successColor());
    emit closeRequested();
    co_return true;
}

} // namespace kirt
