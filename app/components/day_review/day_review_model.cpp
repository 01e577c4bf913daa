/*
 * Works out which day the review card shows and turns that day's data in the application state
 * into texts, colours and row maps. shownDay() picks the day from the chosen day, the dismissed
 * flag and the due offset, and the texts and rows follow from it. They are computed on every read,
 * so a view stays current only through the changed signal, which is passed on from the state, the
 * theme and the text lookup and raised by every choice of day. Steps between days also raise a
 * counter, which a pending load compares before it moves the card.
 */
#include "day_review_model.h"

#include "day_review_note_model.h"

#include "app_translations.h"
#include "functions/daily_band.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Glyphs of the icon font.
const QString reviewIcon = QString(QChar(0xe304));      // calendar-clock
const QString doneIcon = QString(QChar(0xe226));        // circle-check
const QString besidesIcon = QString(QChar(0xe1b4));     // zap
const QString openIcon = QString(QChar(0xe076));        // circle
const QString rescheduledIcon = QString(QChar(0xe2be)); // calendar-x
const QString carryIcon = QString(QChar(0xe5ff));       // calendar-arrow-up
const QString parkIcon = QString(QChar(0xe041));        // archive
const QString tickIcon = QString(QChar(0xe06c));        // check

// From this many carries the count turns into a warning.
constexpr qint64 carriedWarningFrom = 3;

// The kind has to be one that act() compares against; any other runs no action there.
QVariantMap actionOf(const QString &kind, const QString &label, const QString &icon)
{
    return {{u"kind"_s, kind}, {u"label"_s, label}, {u"icon"_s, icon}};
}

} // namespace

// Keeps the steps in the order given. A step at minute 555 with one added and one removed reads
// "09:15 +1 −1", and no steps give an empty string, which timelineLine() uses to drop the whole
// line.
QString dayReviewTimelineText(const QList<DayReviewStep> &steps, bool isGerman)
{
    QStringList parts;
    for (const DayReviewStep &step : steps) {
        // Minute 0 means planned ahead of the day, so midnight itself never appears as a clock
        // time.
        QString part = step.minute > 0 ? dailyBandClock(step.minute) : AppTranslations::t(u"day_review_before_day"_s, isGerman);
        if (step.added >= 1)
            part += u" +"_s + QString::number(step.added);
        if (step.removed >= 1)
            part += u" \u2212"_s + QString::number(step.removed);
        parts.append(part);
    }
    return parts.join(u" \u00b7 "_s);
}

// The order of the checks sets the priority: a task that was carried over and then finished reads
// as done, not as moved.
std::optional<QString> dayReviewOpenStateKey(const Node &node, const DayLogEntry &entry)
{
    if (node.status == u"done"_s)
        return u"day_review_state_done"_s;
    if (entry.moved)
        return u"day_review_state_moved"_s;
    if (entry.parked)
        return u"day_review_state_parked"_s;
    return std::nullopt;
}

DayReviewModel::DayReviewModel(QObject *parent)
    : QObject(parent)
{
    // The state can be swapped later, while the theme and text connections below are made once and
    // last as long as the model.
    setState(AppState::of());
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &DayReviewModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &DayReviewModel::changed);
}

DayReviewModel::~DayReviewModel() = default;

// Accepts null: a chosen day then still shows, but with empty content. The chosen day and the
// dismissed flag survive the swap.
void DayReviewModel::setState(AppState *state)
{
    // Drops every connection from the old state to this model, or its changes would go on
    // refreshing the card.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &DayReviewModel::changed);
    emit changed();
}

// Only valid while a state is set, since the reference comes from a pointer that turns null when
// the state is destroyed.
AppState &DayReviewModel::state() const
{
    return *_state;
}

void DayReviewModel::setNoteModel(DayReviewNoteModel *note)
{
    if (note == _noteModel)
        return;
    _noteModel = note;
    emit noteModelChanged();
}

QDate DayReviewModel::today() const
{
    return localDateOf(clockNow());
}

// A chosen day wins even over the dismissed flag, which only holds back the due day. The due value
// is an offset in days from today, so -1 on 5 March gives 4 March.
std::optional<QDate> DayReviewModel::shownDay() const
{
    if (_chosenDay)
        return _chosenDay;
    if (_dismissed || !_state)
        return std::nullopt;
    const std::optional<int> due = _state->dayReviewDue();
    if (!due)
        return std::nullopt;
    return today().addDays(*due);
}

// False without a shown day, which also keeps nextEnabled() false then.
bool DayReviewModel::past() const
{
    const std::optional<QDate> shown = shownDay();
    return shown && *shown < today();
}

bool DayReviewModel::_german() const
{
    // The views' language flag, so that the card's lines and its own texts always agree.
    return TextLookup::instance()->isGerman();
}

QString DayReviewModel::title() const
{
    const std::optional<QDate> shown = shownDay();
    if (!shown)
        return {};
    // Whole days back from today: 4 March seen on 5 March gives 1, the "yesterday" title.
    const qint64 back = shown->daysTo(today());
    if (back == 0)
        return AppTranslations::t(u"day_review_title"_s, _german());
    if (back == 1)
        return AppTranslations::t(u"day_review_yesterday"_s, _german());
    return formatDateLabel(localMidnight(*shown), _german());
}

QColor DayReviewModel::nextColor() const
{
    return nextEnabled() ? ThemeTokens::instance()->textMuted() : ThemeTokens::instance()->divider();
}

QColor DayReviewModel::actionIconColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return theme->isGrayscale() ? theme->textPrimary() : theme->primary();
}

bool DayReviewModel::closed() const
{
    const std::optional<QDate> shown = shownDay();
    return shown && _state && _state->dayReviewedAt(*shown).has_value();
}

// Asks the state again on each call, so a caller that needs several values keeps one copy. Without
// a day or a state it returns a default review.
DayReview DayReviewModel::_review() const
{
    const std::optional<QDate> shown = shownDay();
    if (!shown || !_state)
        return {};
    return _state->dayReviewOf(*shown);
}

bool DayReviewModel::empty() const
{
    return _review().isEmpty();
}

QString DayReviewModel::minutesLine() const
{
    const DayReview review = _review();
    if (review.isEmpty())
        return {};
    return AppTranslations::t(u"day_review_minutes"_s, _german(),
        {{u"planned"_s, formatMinutes(review.plannedMinutes)}, {u"done"_s, formatMinutes(review.doneMinutes)}});
}

QString DayReviewModel::timelineLine() const
{
    const DayReview review = _review();
    if (review.isEmpty())
        return {};
    const QString text = dayReviewTimelineText(review.timeline, _german());
    // A review can hold finished tasks and still have no planning steps, so the text needs its own
    // check.
    if (text.isEmpty())
        return {};
    return AppTranslations::t(u"day_review_timeline"_s, _german()) + u": "_s + text;
}

// Fills every key, even with empty values, so that all four lists have rows of the same shape. A
// count of 2 gives a text in the muted colour, 3 gives it in the warning colour, and 0 gives no
// text.
QVariantMap DayReviewModel::_row(const Node &node, const QString &icon, qint64 carried) const
{
    QVariantMap row {{u"id"_s, node.id}, {u"title"_s, node.title}, {u"icon"_s, icon}, {u"carried"_s, carried},
        {u"carriedWarning"_s, carried >= carriedWarningFrom},
        {u"carriedColor"_s, carried >= carriedWarningFrom ? ThemeTokens::instance()->warning() : ThemeTokens::instance()->textMuted()},
        {u"stateText"_s, QString()},
        {u"actions"_s, QVariantList()}};
    if (carried > 0)
        row.insert(u"carriedText"_s,
            AppTranslations::t(u"day_review_carried"_s, _german(), {{u"count"_s, QString::number(carried)}}));
    else
        row.insert(u"carriedText"_s, QString());
    return row;
}

QVariantList DayReviewModel::donePlannedRows() const
{
    const std::optional<QDate> shown = shownDay();
    if (!shown || !_state)
        return {};
    const QList<DayLogEntry> log = _state->dayLogOf(*shown);
    QVariantList rows;
    for (const Node &node : _review().donePlanned) {
        // The review's nodes carry no count, so it is looked up in the day's log by id; a task
        // without an entry counts as never carried.
        const std::optional<DayLogEntry> entry = dayLogEntryOf(log, node.id);
        rows.append(_row(node, doneIcon, entry ? entry->carried : 0));
    }
    return rows;
}

QVariantList DayReviewModel::doneBesidesRows() const
{
    QVariantList rows;
    for (const Node &node : _review().doneUnplanned)
        rows.append(_row(node, besidesIcon, 0));
    return rows;
}

QVariantList DayReviewModel::openRows() const
{
    const std::optional<QDate> shown = shownDay();
    if (!shown)
        return {};
    const bool german = _german();
    QVariantList rows;
    for (const DayReviewOpen &item : _review().open) {
        QVariantMap row = _row(item.node, openIcon, item.logEntry.carried);
        const std::optional<QString> stateKey = dayReviewOpenStateKey(item.node, item.logEntry);
        // A row gets either a state text or actions, never both, so a task already dealt with
        // offers no buttons.
        if (stateKey) {
            row.insert(u"stateText"_s, AppTranslations::t(*stateKey, german));
        } else {
            const QString carryKey = *shown == today() ? u"day_review_action_tomorrow"_s : u"day_review_action_today"_s;
            row.insert(u"actions"_s,
                QVariantList {actionOf(u"carry"_s, AppTranslations::t(carryKey, german), carryIcon),
                    actionOf(u"park"_s, AppTranslations::t(u"day_review_action_backlog"_s, german), parkIcon),
                    actionOf(u"done"_s, AppTranslations::t(u"day_review_action_done"_s, german), tickIcon)});
        }
        rows.append(row);
    }
    return rows;
}

QVariantList DayReviewModel::rescheduledRows() const
{
    QVariantList rows;
    for (const Node &node : _review().dropped)
        rows.append(_row(node, rescheduledIcon, 0));
    return rows;
}

QString DayReviewModel::rescheduledTitle() const
{
    const qint64 count = _review().dropped.size();
    if (count == 0)
        return {};
    return AppTranslations::t(u"day_review_removed"_s, _german(), {{u"count"_s, QString::number(count)}});
}

// Signals even when the day stays the same, because hide() may change only the dismissed flag.
// Callers set that flag first, so listeners already read the final state.
void DayReviewModel::_choose(std::optional<QDate> day)
{
    _chosenDay = day;
    emit changed();
}

void DayReviewModel::openToday()
{
    ++_step;
    _dismissed = false;
    _choose(today());
}

void DayReviewModel::previousDay()
{
    const std::optional<QDate> shown = shownDay();
    if (!shown || !_state)
        return;
    // The card moves only after the load, so two quick calls on 5 March both aim at 4 March; the
    // first is then outdated and the card goes back one day, not two.
    const quint64 step = ++_step;
    QCoro::connect(_stepTo(shown->addDays(-1), step), this, [] {});
}

QCoro::Task<void> DayReviewModel::_stepTo(QDate target, quint64 step)
{
    // The model can be destroyed while the load is suspended, so the guard is tested before any
    // member is read.
    const QPointer<DayReviewModel> self(this);
    QCoro::Task<bool> loading = _state->loadReviewDay(target);
    const bool loaded = co_await std::move(loading);
    if (!self || !loaded || self->_step != step)
        co_return;
    self->_choose(target);
}

void DayReviewModel::nextDay()
{
    const std::optional<QDate> shown = shownDay();
    if (!shown || !nextEnabled())
        return;
    ++_step;
    _choose(shown->addDays(1));
}

// Both fields are needed: clearing the choice alone would bring the due day back, and the flag
// alone loses to a chosen day.
void DayReviewModel::hide()
{
    ++_step;
    _dismissed = true;
    _choose(std::nullopt);
}

void DayReviewModel::closeDay()
{
    const std::optional<QDate> shown = shownDay();
    if (!shown || !_state)
        return;
    // A note still being typed belongs to the day before it is closed.
    if (_noteModel)
        _noteModel->save();
    // The state is the context here, not this model, so the connection does not depend on the card
    // staying alive.
    QCoro::connect(_state->setDayReviewed(*shown, true), _state.data(), [] {});
    hide();
}

void DayReviewModel::reopen()
{
    const std::optional<QDate> shown = shownDay();
    if (!shown || !_state)
        return;
    // The card stays on this day even when it was only shown because it was due.
    _chosenDay = shown;
    QCoro::connect(_state->setDayReviewed(*shown, false), _state.data(), [] {});
}

void DayReviewModel::act(const QString &kind, const QString &nodeId)
{
    const std::optional<QDate> shown = shownDay();
    if (!shown || !_state)
        return;
    // The actions stay on the reviewed day even when the due day moves underneath.
    _chosenDay = shown;
    if (kind == u"carry"_s)
        _state->carryOverFromReview(*shown, nodeId);
    else if (kind == u"park"_s)
        _state->parkFromReview(*shown, nodeId);
    else if (kind == u"done"_s)
        QCoro::connect(_state->toggleDone(nodeId), _state.data(), [] {});
}

} // namespace kirt
