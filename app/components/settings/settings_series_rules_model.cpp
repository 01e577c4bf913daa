/*
 * Turns the calendar series rules held by the state into translated rows for a settings card and
 * sends edits back. A change of state brings in a new list, and the rows are built from it
 * whenever they are read, so a change of language needs only a signal. Switching or editing a row
 * goes through the state or a dialog and comes back as a state change.
 */
#include "settings_series_rules_model.h"

#include "app_translations.h"
#include "components/dialogs/series_rule_dialog_model.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"

#include <QCoroTask>
#include <QQuickItem>

namespace kirt {

using namespace Qt::StringLiterals;

QString seriesRuleRowTitle(const CalendarSeriesRule &rule, bool german)
{
    const QString label = rule.seriesLabel.value_or(QString()).trimmed();
    return label.isEmpty() ? AppTranslations::t(u"settings_series_rules_untitled"_s, german) : label;
}

QString seriesRuleRowDetail(const CalendarSeriesRule &rule, bool german)
{
    const QString source = AppTranslations::t(rule.source == u"google"_s ? u"settings_series_rules_source_google"_s
                                                                          : u"settings_series_rules_source_m365"_s,
        german);
    // Tasks due to show up on the day itself have a sentence of their own; a lead of 1 or 3 days
    // goes through the plural text with that number.
    if (rule.leadDays == 0)
        return AppTranslations::t(u"settings_series_rules_detail_same_day"_s, german, {{u"source"_s, source}});
    return AppTranslations::plural(u"settings_series_rules_detail"_s, rule.leadDays, german, {{u"source"_s, source}});
}

SettingsSeriesRulesModel::SettingsSeriesRulesModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsSeriesRulesModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsSeriesRulesModel::changed);
    refresh();
}

bool SettingsSeriesRulesModel::german() const
{
    return TextLookup::instance()->isGerman();
}

void SettingsSeriesRulesModel::refresh()
{
    // The state notifies on every change of anything; the rows are made anew (and a switch
    // loses its keyboard focus) only when the rules did change.
    const QList<CalendarSeriesRule> rules = _state ? _state->calendarState().seriesRules : QList<CalendarSeriesRule>();
    if (rules == _rules)
        return;
    _rules = rules;
    emit changed();
}

QVariantList SettingsSeriesRulesModel::rows() const
{
    const bool isGerman = german();
    QVariantList rows;
    for (const CalendarSeriesRule &rule : _rules) {
        rows << QVariantMap {{u"title"_s, seriesRuleRowTitle(rule, isGerman)},
            {u"detail"_s, seriesRuleRowDetail(rule, isGerman)}, {u"enabled"_s, rule.enabled}};
    }
    return rows;
}

void SettingsSeriesRulesModel::setEnabled(int row, bool enabled)
{
    if (!_state || row < 0 || row >= _rules.size())
        return;
    const CalendarSeriesRule changed = _rules.at(row).copyWith(enabled);
    AppState *state = _state;
    // The state is the context here, so the card may close while the save runs. The result is
    // dropped: after a failed save the held rules are unchanged and the switch keeps its old
    // position.
    QCoro::connect(state->saveSeriesRule(changed), state, [](bool) {});
}

void SettingsSeriesRulesModel::edit(QQuickItem *context, int row)
{
    if (row < 0 || row >= _rules.size())
        return;
    // A copy, since a refresh may replace the list while the dialog is open.
    const CalendarSeriesRule rule = _rules.at(row);
    QCoro::connect(openCalendarSeriesRuleDialog(context, rule, seriesRuleRowTitle(rule, german())), this, [] {});
}

} // namespace kirt
