/*
 * Turns one meeting into the strings, colour and flags a detail window binds to. setMeetingId
 * looks an id up in the application state and hands the match to setMeeting, which keeps a private
 * copy. The getters compute their values from that copy on each call and fall back to empty or
 * default values while there is none. The properties share one changed signal, so a new meeting, a
 * theme change or a language change makes QML read them all again.
 */
#include "meeting_detail_model.h"

#include "mail_window_rules.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/calendar_account.h"
#include "models/meeting.h"

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

} // namespace

MeetingDetailModel::MeetingDetailModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &MeetingDetailModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &MeetingDetailModel::changed);
}

MeetingDetailModel::~MeetingDetailModel() = default;

QString MeetingDetailModel::meetingId() const
{
    return _meeting ? _meeting->id : QString();
}

void MeetingDetailModel::setMeetingId(const QString &id)
{
    if (!_state || id == meetingId())
        return;
    // The calendar's meetings come first, so they win when the same id is also in the
    // application's own list. An id found in neither keeps the meeting shown before and emits
    // nothing.
    QList<Meeting> meetings = _state->calendarState().meetings;
    meetings += _state->meetings();
    for (const Meeting &meeting : meetings) {
        if (meeting.id == id) {
            setMeeting(meeting);
            return;
        }
    }
}

void MeetingDetailModel::setMeeting(const Meeting &meeting)
{
    _meeting = std::make_unique<Meeting>(meeting);
    emit changed();
}

QColor MeetingDetailModel::color() const
{
    return hexToColor(_meeting ? _meeting->color : std::nullopt);
}

QString MeetingDetailModel::title() const
{
    return _meeting ? _meeting->title : QString();
}

QString MeetingDetailModel::accountName() const
{
    // An account id that matches no known account falls through to the translated general label,
    // just as a meeting without an account id does.
    if (_meeting && _meeting->calendarAccountId && _state) {
        for (const CalendarAccount &account : _state->calendarState().accounts) {
            if (account.id == _meeting->calendarAccountId)
                return account.name;
        }
    }
    return AppTranslations::t(u"meeting_detail_calendar"_s, isGerman());
}

bool MeetingDetailModel::tentative() const
{
    return _meeting && _meeting->isTentative;
}

QString MeetingDetailModel::timeText() const
{
    if (!_meeting)
        return QString();
    return formatTimeHm(_meeting->startTime) + u" - "_s + formatTimeHm(_meeting->endTime);
}

QString MeetingDetailModel::durationText() const
{
    if (!_meeting)
        return QString();
    return AppTranslations::t(
        u"duration_minutes"_s, isGerman(), {{u"count"_s, wholeMinutesBetween(_meeting->startTime, _meeting->endTime)}});
}

QString MeetingDetailModel::location() const
{
    return _meeting ? _meeting->location.value_or(QString()) : QString();
}

QString MeetingDetailModel::description() const
{
    return _meeting ? _meeting->description.value_or(QString()) : QString();
}

} // namespace kirt
