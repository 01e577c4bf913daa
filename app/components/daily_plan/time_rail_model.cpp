/*
 * Feeds the time rail's view from the shared application state. refresh copies what the rail needs
 * into members, builds the meeting blocks, summary and badges from them and ends in layOut, which
 * turns the blocks into band geometry. The getters and the hit tests for tooltips and taps read
 * these cached members. User actions go the other way: they change AppState, whose changed signal
 * leads back to refresh. Adding a meeting as a task is a free coroutine, so it can outlive the
 * rail that started it.
 */
#include "time_rail_model.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/layout_utils.h"
#include "functions/throughput.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/calendar_state.h"
#include "globals/theme_tokens.h"
#include "models/calendar_account.h"
#include "models/google_connection.h"
#include "support/clock.h"

#include <QCoroTask>

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The now marker and the free time move on without any change of the state.
constexpr std::chrono::seconds kTick {30};
constexpr int kTaskAddedMs = 3000;

} // namespace

// Language and theme are followed as well as the state, because the texts depend on the one and
// the label height on the text scale of the other. The closing refresh fills the members, so the
// getters are valid before the first signal arrives.
TimeRailModel::TimeRailModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &TimeRailModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &TimeRailModel::refresh);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &TimeRailModel::refresh);
    _tick = Clock::current().periodic(kTick, this, [this] { refresh(); });
    refresh();
}

TimeRailModel::~TimeRailModel() = default;

// Compares the layout before and after the new width, so compactChanged fires only on a switch.
// With the limit of 720, going from 1280 to 900 emits just changed, and going on to 700 emits
// both. The band is not laid out here, since the window's width is not among its inputs.
void TimeRailModel::setWindowWidth(double width)
{
    if (width == _windowWidth)
        return;
    const bool wasCompact = compact();
    _windowWidth = width;
    if (compact() != wasCompact)
        emit compactChanged();
    emit changed();
}

// Only the geometry depends on this width, so the state is not read again. The layout is renewed
// before changed is emitted, so that listeners find the new one.
void TimeRailModel::setBandWidth(double width)
{
    if (width == _bandWidth)
        return;
    _bandWidth = width;
    layOut();
    emit changed();
}

bool TimeRailModel::compact() const
{
    return isCompactLayout(_windowWidth);
}

QString TimeRailModel::dateLabel() const
{
    return railDateLabel(_day, compact(), _german);
}

QVariantList TimeRailModel::badges() const
{
    QVariantList list;
    for (const RailSourceBadge &badge : _badges)
        list.append(QVariantMap {{u"label"_s, badge.label}, {u"color"_s, badge.color}, {u"tooltip"_s, badge.tooltip}});
    return list;
}

QString TimeRailModel::syncTooltip() const
{
    return AppTranslations::t(u"time_rail_sync_calendars"_s, _german);
}

QString TimeRailModel::rangeTooltip() const
{
    return AppTranslations::t(u"time_rail_range_title"_s, _german);
}

QString TimeRailModel::previousTooltip() const
{
    return AppTranslations::t(u"day_review_prev"_s, _german);
}

QString TimeRailModel::nextTooltip() const
{
    return AppTranslations::t(u"day_review_next"_s, _german);
}

// The order matters: spanHours needs the start and end hour, the blocks need the day and the span,
// and layOut needs the blocks and the label height. changed comes last, when the members agree
// with each other.
void TimeRailModel::refresh()
{
    AppState &state = *AppState::of();
    const QDateTime now = Clock::current().now();
    _german = TextLookup::instance()->isGerman();
    _day = localDateOf(state.railDay());
    _startHour = state.railStartHour();
    _endHour = state.railEndHour();
    _workStartHour = state.workStartHour();
    _workEndHour = state.workEndHour();
    // Minutes since midnight, so 09:30 gives 570. On a day other than today it stays empty, and
    // the layout gets no current time.
    _nowMinute = _day == now.date() ? std::optional<qint64>(now.time().hour() * 60 + now.time().minute()) : std::nullopt;
    _labelHeight = railLabelHeight(ThemeTokens::instance()->textScale());
    _syncing = state.calendarState().isSyncingAll;

    _dayMeetings = meetingsOfRailDay(state.meetings(), _day);
    _blocks = buildRailBlocks(_dayMeetings, localMidnight(_day), _startHour, qint64(spanHours()) * 60);

    const ThroughputSummary &throughput = state.throughput();
    // The pace stays empty until the feature is on, enough days of data exist and there was free
    // time to measure against. It is rounded to a whole percent, because cutting off would turn
    // 1.15 × 100, slightly below 115 in floating point, into 114.
    std::optional<int> pace;
    if (state.throughputEnabled() && throughput.dataDays >= ThroughputSummary::minDataDays
        && throughput.freeMinutes > 0)
        pace = int(std::lround(state.workPace() * 100));
    _summary = railSummary(state.totalFreeMinutesToday(), state.todayMeetingsMinutes(), _dayMeetings.size(), pace,
        _german);

    // A connected account gets a badge only while its events are shown in the calendar.
    QList<GoogleConnection> google;
    for (const GoogleConnection &connection : state.googleConnections()) {
        if (state.isGoogleShownInCalendar(connection.id))
            google.append(connection);
    }
    _badges = railSourceBadges(
        state.calendarAccounts(), state.calendarState().m365Connection, state.isM365ShownInCalendar(), google);
    layOut();
    emit changed();
}

// railHeight is derived from _blocks and _labelHeight, so both have to be current before this
// runs.
void TimeRailModel::layOut()
{
    RailBandInputs inputs;
    inputs.width = _bandWidth;
    inputs.availableHeight = railHeight();
    inputs.labelHeight = _labelHeight;
    inputs.startHour = _startHour;
    inputs.spanHours = spanHours();
    inputs.workStartHour = _workStartHour;
    inputs.workEndHour = _workEndHour;
    inputs.nowMinuteOfDay = _nowMinute;
    RailBandLayout layout = layoutRailBand(_blocks, inputs);
    // The painter repaints only when what it draws has changed.
    if (layout == _layout)
        return;
    _layout = std::move(layout);
    emit bandChanged();
}

QString TimeRailModel::tooltipAt(double x, double y) const
{
    // The hit is an index into the layout's blocks, and that block's own index leads to the
    // meeting in _blocks. The two lists fit together because refresh lays out again right after
    // replacing _blocks, before it emits changed. A meeting wins over the work hours it lies on.
    const qsizetype hit = _layout.blockAt(QPointF(x, y));
    if (hit >= 0) {
        const RailBandLayout::Block &block = _layout.blocks[hit];
        return railMeetingTooltip(_blocks[block.index].meeting, !block.bar, _german);
    }
    if (_layout.workTint && _layout.workTint->contains(QPointF(x, y)))
        return AppTranslations::t(u"time_rail_work_hours_indicator"_s, _german,
            {{u"start"_s, _workStartHour}, {u"end"_s, _workEndHour}});
    return {};
}

// The request holds its own copy of the meeting, so it stays valid when a listener causes a
// refresh that replaces _blocks.
bool TimeRailModel::tapAt(double x, double y)
{
    const qsizetype hit = _layout.blockAt(QPointF(x, y));
    if (hit < 0)
        return false;
    const Meeting meeting = _blocks[_layout.blocks[hit].index].meeting;
    AppState &state = *AppState::of();
    QVariantMap request {{u"meeting"_s, QVariant::fromValue(meeting)}, {u"meetingId"_s, meeting.id}};
    const std::optional<CalendarEventItem> event
        = syncedEventForMeeting(meeting, state.calendarState().m365Events, state.googleCalendarEvents());
    if (event)
        request.insert(u"event"_s, QVariant::fromValue(*event));
    emit meetingDetailsRequested(request);
    return true;
}

// Leaves _day alone; it follows when the state's change runs refresh.
void TimeRailModel::previousDay()
{
    AppState::of()->prevDay();
}

void TimeRailModel::nextDay()
{
    AppState::of()->nextDay();
}

void TimeRailModel::backToToday()
{
    AppState::of()->resetToToday();
}

void TimeRailModel::syncCalendars()
{
    AppState &state = *AppState::of();
    // Asks the state itself, since _syncing is only as recent as the last refresh.
    if (state.calendarState().isSyncingAll)
        return;
    QCoro::connect(state.syncAllCalendars(false), &state, [] {});
}

// A value that holds no Meeting is ignored. The task is tied to AppState and not to this model, so
// closing the rail does not affect it.
void TimeRailModel::addMeetingAsTask(const QVariant &meeting)
{
    if (!meeting.canConvert<Meeting>())
        return;
    QCoro::connect(addMeetingTask(meeting.value<Meeting>()), AppState::of(), [] {});
}

// The meeting is taken by value because the coroutine still needs its title after the wait, when a
// caller's object could be gone.
QCoro::Task<void> addMeetingTask(Meeting meeting)
{
    AppState *state = AppState::of();
    // Taken before the write starts, so the message shows even when the rail is gone.
    const QPointer<AppMessenger> messenger = &AppMessenger::instance();
    const bool german = state->isGerman();
    const bool hasWorkspace = state->activeWorkspaceId().has_value();
    AddNodeOptions options;
    options.selectAfterAdd = false;
    options.spotlight = true;
    // Lets a failed store reach the catch below; otherwise the code would carry on to the success
    // message.
    options.rethrowOnError = true;
    Node node = meetingTaskNode(meeting, Clock::current().now(), german);
    // A failed store has been reported by the state, which is all the user should see.
    try {
        co_await state->addNode(std::move(node), options);
    } catch (...) {
        co_return;
    }
    // Without an active workspace the task is still added, but no board message appears. The
    // messenger is checked again because it can be destroyed during the wait, which empties the
    // QPointer.
    if (!hasWorkspace || !messenger)
        co_return;
    const QString text
        = AppTranslations::t(u"email_detail_task_added_canvas"_s, german, {{u"title"_s, meeting.title}});
    messenger->showSnackBar(text, ThemeTokens::instance()->success(), QString(), kTaskAddedMs);
}

} // namespace kirt
