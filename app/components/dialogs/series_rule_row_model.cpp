/*
 * Shows what the series rule of one calendar event does now and opens the dialog that edits it.
 * The rule is not cached: hasRule, active, text and dialogRule each look it up in AppState with
 * _event as the key. The source and uid setters fill that key piece by piece, and one changed
 * signal covers every property.
 */
#include "series_rule_row_model.h"

#include "series_rule_dialog_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "models/calendar_series_rule.h"

#include <QCoroTask>
#include <QQuickItem>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

QString rowText(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, TextLookup::instance()->isGerman(), params);
}

} // namespace

CalendarSeriesRuleRowModel::CalendarSeriesRuleRowModel(QObject *parent)
    : QObject(parent)
{
    // The getters read AppState at call time, so passing its signal on is what makes the view ask
    // again after a rule changes.
    connect(AppState::of(), &AppState::changed, this, &CalendarSeriesRuleRowModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &CalendarSeriesRuleRowModel::changed);
}

void CalendarSeriesRuleRowModel::setSource(const QString &source)
{
    if (source == _event.source)
        return;
    _event.source = source;
    emit changed();
}

void CalendarSeriesRuleRowModel::setSourceUid(const QString &uid)
{
    if (uid == _event.sourceUid)
        return;
    _event.sourceUid = uid;
    emit changed();
}

void CalendarSeriesRuleRowModel::setSubject(const QString &subject)
{
    // A missing subject compares equal to an empty one, so setting "" on an event without a
    // subject leaves it unset and emits nothing.
    if (subject == _event.subject.value_or(QString()))
        return;
    _event.subject = subject;
    emit changed();
}

void CalendarSeriesRuleRowModel::setEvent(const CalendarEventItem &event)
{
    // Replaces the whole event, including fields the single setters don't reach, and signals
    // without comparing.
    _event = event;
    emit changed();
}

bool CalendarSeriesRuleRowModel::hasRule() const
{
    return AppState::of()->seriesRuleFor(_event).has_value();
}

bool CalendarSeriesRuleRowModel::active() const
{
    const std::optional<CalendarSeriesRule> rule = AppState::of()->seriesRuleFor(_event);
    return rule && rule->enabled;
}

QString CalendarSeriesRuleRowModel::text() const
{
    const std::optional<CalendarSeriesRule> rule = AppState::of()->seriesRuleFor(_event);
    if (!rule)
        return rowText(u"calendar_series_rule_row_off"_s);
    if (!rule->enabled)
        return rowText(u"calendar_series_rule_row_paused"_s);
    // Zero and one lead day have sentences of their own; any other number goes into the general
    // one, so 3 lead days pass count = 3.
    if (rule->leadDays == 0)
        return rowText(u"calendar_series_rule_row_on_same_day"_s);
    if (rule->leadDays == 1)
        return rowText(u"calendar_series_rule_row_on_one"_s);
    return rowText(u"calendar_series_rule_row_on"_s, {{u"count"_s, rule->leadDays}});
}

QString CalendarSeriesRuleRowModel::buttonLabel() const
{
    return hasRule() ? rowText(u"calendar_series_rule_edit"_s) : rowText(u"calendar_series_rule_set_up"_s);
}

QString CalendarSeriesRuleRowModel::seriesName() const
{
    return _event.subject.value_or(QString()).trimmed();
}

CalendarSeriesRule CalendarSeriesRuleRowModel::dialogRule() const
{
    AppState &state = *AppState::of();
    if (const std::optional<CalendarSeriesRule> rule = state.seriesRuleFor(_event))
        return *rule;
    CalendarSeriesRule rule;
    rule.source = _event.source;
    rule.sourceUid = _event.sourceUid;
    // Without an active workspace the new rule carries an empty workspace id.
    rule.workspaceId = state.activeWorkspaceId().value_or(QString());
    rule.estimateMin = 30;
    rule.dueOffsetMin = 0;
    rule.leadDays = 3;
    rule.enabled = true;
    const QString name = seriesName();
    // A subject of only spaces trims to nothing, and the label then stays as a new rule has it.
    if (!name.isEmpty())
        rule.seriesLabel = name;
    return rule;
}

void CalendarSeriesRuleRowModel::openDialog(QQuickItem *context)
{
    // The dialog gets its own copy of the rule, so edits there don't touch this row. Nothing is
    // left to do when it closes, hence the empty callback.
    QCoro::connect(openCalendarSeriesRuleDialog(context, dialogRule(), seriesName()), this, [] {});
}

} // namespace kirt
