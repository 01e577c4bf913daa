/*
 * Derives the texts, colours and flags of a node's property rows and turns the editors' actions
 * into edits. The getters compute their result from the current node, the language, the theme and
 * the clock on each call, so nothing derived is stored here. An edit builds a changed copy of the
 * node with one of the `with...` functions and hands it to `edit`; postponing and the series rule
 * open a dialog instead. The pickers are coroutines: once the user has answered, they check that
 * the model, the answer and the node are still there before they edit.
 */
#include "detail_properties_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_asker.h"
#include "components/dialogs/completion_prompts.h"
#include "components/dialogs/series_rule_dialog_model.h"
#include "detail_property_rules.h"
#include "detail_rules.h"
#include "functions/date_utils.h"
#include "functions/ranking.h"
#include "functions/schedule_labels.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"

#include <QCoroTask>
#include <QQuickItem>

#include <limits>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Light and dark pairs; the getters below choose between them by isDark().
const QColor lightMuted(0x5E, 0x69, 0x6B);
const QColor darkMuted(0x93, 0xA0, 0xA1);
const QColor lightText(0x1B, 0x23, 0x25);
const QColor darkText(0xF7, 0xF7, 0xF4);
const QColor darkNeutralFill(0x1E, 0x24, 0x25);
const QColor lightNeutralFill(0xF1, 0xF1, 0xEC);
const QColor darkNeutralBorder(0x2E, 0x37, 0x39);
const QColor lightNeutralBorder(0xE4, 0xE6, 0xE3);

// The order is that of the pills. Each value is also the tail of a translation key,
// "detail_recurrence_weekly" for "weekly", so a new entry needs a text as well. chooseFrequency
// refuses values that are not listed here.
const QStringList frequencies {u"daily"_s, u"weekly"_s, u"monthly"_s, u"yearly"_s};

const ThemeTokens &theme()
{
    return *ThemeTokens::instance();
}

// The model's own asker goes before the current one. The result can be null when neither is set,
// which is why the two pickers that call it directly check it first.
CompletionAsker *askerOf(const DetailPropertiesModel &model)
{
    return model.asker() ? model.asker() : CompletionAsker::current();
}

// QCoro tasks start at once and run on after the returned Task is dropped, so postpone() needs no
// result. The id comes by value because the coroutine outlives the call, and a reference could
// dangle after the first wait.
QCoro::Task<void> detachedPostpone(QPointer<AppState> state, QString nodeId, CompletionAsker *asker,
    QPointer<QObject> view)
{
    if (!state || !view)
        co_return;
    // Lives in the coroutine's frame, so it stays valid until the dialog's task has ended.
    const CallerView caller(view.data());
    co_await showPostponeDialog(*state, std::move(nodeId), asker, caller);
}

// Rule and label are the coroutine's own copies, so the caller's locals may go while the dialog is
// open. Without a context item nothing opens.
QCoro::Task<void> detachedSeriesRule(QPointer<QQuickItem> context, CalendarSeriesRule rule, QString label)
{
    if (context)
        co_await openCalendarSeriesRuleDialog(context.data(), std::move(rule), std::move(label));
}

// A label of blanks counts as none: "  " is trimmed to an empty text and the translated "untitled"
// text takes its place.
QString seriesLabelOf(const CalendarSeriesRule &rule, bool isGerman)
{
    const QString label = rule.seriesLabel.value_or(QString()).trimmed();
    return label.isEmpty() ? AppTranslations::t(u"settings_series_rules_untitled"_s, isGerman) : label;
}

} // namespace

DetailPropertiesModel::DetailPropertiesModel(QObject *parent) :
    NodeEditorModel(parent)
{
}

// An unchanged value returns before the signal. `changed` is shared by all properties, so emitting
// it makes every binding on the model read its value again.
void DetailPropertiesModel::setPostponeOffered(bool offered)
{
    if (offered == _postponeOffered)
        return;
    _postponeOffered = offered;
    emit changed();
}

// Keys are QStrings and so resolve to this overload, which looks them up in AppTranslations; Qt's
// own tr takes a const char pointer.
QString DetailPropertiesModel::tr(const QString &key) const
{
    return AppTranslations::t(key, isGerman());
}

QColor DetailPropertiesModel::mutedColor() const { return isDark() ? darkMuted : lightMuted; }
QColor DetailPropertiesModel::textColor() const { return isDark() ? darkText : lightText; }

// Empty without a node or a date. With a hard start the same relative label is set into the "fixed
// start" text as its {date} parameter.
QString DetailPropertiesModel::workOnValue() const
{
    if (!node() || !node()->dueDate)
        return {};
    const QString label = formatRelativeDateLabel(*node()->dueDate, isGerman(), now());
    if (node()->hardStart)
        return AppTranslations::t(u"detail_prop_fixed_start"_s, isGerman(), {{u"date"_s, label}});
    return label;
}

bool DetailPropertiesModel::hasWorkOnDate() const { return node() && node()->dueDate; }

// hasWorkOnDate() covers both the node and its date, so neither needs a check before it is
// dereferenced.
QString DetailPropertiesModel::workOnChipText() const
{
    return hasWorkOnDate() ? propertyDateText(*node()->dueDate) : tr(u"create_node_set"_s);
}

QColor DetailPropertiesModel::workOnChipColor() const
{
    return hasWorkOnDate() ? theme().primaryAccent() : mutedColor();
}

// With a date the chip is tinted with the accent, a little stronger in dark mode (0.18 against
// 0.10). workOnChipBorder uses the same colour at 0.45 and 0.40, so the edge stands out from the
// fill.
QColor DetailPropertiesModel::workOnChipFill() const
{
    if (!hasWorkOnDate())
        return isDark() ? darkNeutralFill : lightNeutralFill;
    return theme().alpha(theme().primaryAccent(), isDark() ? 0.18 : 0.10);
}

QColor DetailPropertiesModel::workOnChipBorder() const
{
    if (!hasWorkOnDate())
        return isDark() ? darkNeutralBorder : lightNeutralBorder;
    return theme().alpha(theme().primaryAccent(), isDark() ? 0.45 : 0.40);
}

bool DetailPropertiesModel::hardStart() const { return node() && node()->hardStart; }
QColor DetailPropertiesModel::hardStartColor() const { return hardStart() ? theme().primaryAccent() : mutedColor(); }
QString DetailPropertiesModel::hardStartTooltip() const { return tr(hardStart() ? u"hard_start_on"_s : u"hard_start_off"_s); }
// Needs both the host's offer and a date. postpone() asks this again, so a call without a date
// does nothing.
bool DetailPropertiesModel::showPostpone() const { return _postponeOffered && hasWorkOnDate(); }
QColor DetailPropertiesModel::postponeFill() const { return isDark() ? darkNeutralFill : QColor(Qt::white); }

// Does not look at the work-on date: a node postponed three times keeps its line after the date is
// cleared. A count of zero or less gives no text.
QString DetailPropertiesModel::deferredText() const
{
    if (!node() || node()->deferCount <= 0)
        return {};
    return AppTranslations::t(u"deferred_count"_s, isGerman(), {{u"count"_s, node()->deferCount}});
}

QString DetailPropertiesModel::deadlineValue() const
{
    if (!node() || !node()->deadline)
        return {};
    return formatRelativeDateLabel(*node()->deadline, isGerman(), now());
}

// The `kirt::` is needed: inside the class the plain name finds this method, which hides the free
// function.
bool DetailPropertiesModel::deadlineOverdue() const { return node() && kirt::deadlineOverdue(*node(), now()); }
QColor DetailPropertiesModel::deadlineColor() const { return deadlineOverdue() ? theme().danger() : theme().textPrimary(); }

bool DetailPropertiesModel::showReminderRow() const { return node() && node()->deadline; }

QString DetailPropertiesModel::reminderValue() const
{
    return node() ? reminderLabel(node()->reminderDays, isGerman()) : QString();
}

// The order is that of reminderChoices(), and chooseReminder takes an index into the same list, so
// the two must not drift apart. Optionals are compared whole: no reminder matches the empty choice
// and not 0, which means on the day. A stored 3 matches no choice and leaves all pills unselected.
QVariantList DetailPropertiesModel::reminderPills() const
{
    QVariantList pills;
    const std::optional<qint64> stored = node() ? node()->reminderDays : std::nullopt;
    for (const std::optional<qint64> &choice : reminderChoices())
        pills.append(QVariantMap {{u"label"_s, reminderLabel(choice, isGerman())}, {u"selected"_s, choice == stored}});
    return pills;
}

bool DetailPropertiesModel::showReminderHint() const { return !state().emailTaskReminders(); }

// The estimate of the next step goes first, and the node's own is the fallback. Both may be
// missing; detailEffortText then gets an empty optional beside the total.
QString DetailPropertiesModel::effortValue() const
{
    if (!node())
        return {};
    const ContainerScoreInfo info = state().getContainerScoreInfo(*node());
    const std::optional<qint64> next = info.nextStepEstimate ? info.nextStepEstimate : node()->estimateMin;
    return detailEffortText(next, state().totalEstimateMinutes(*node()));
}

// True for a node that has an effort of its own and at least one child, the case where two sources
// of effort meet.
bool DetailPropertiesModel::effortExplained() const
{
    return node() && node()->estimateMin.value_or(0) > 0 && !state().getChildNodes(node()->id).isEmpty();
}

QVariantList DetailPropertiesModel::effortPresetEntries() const
{
    const qint64 current = node() ? node()->estimateMin.value_or(0) : 0;
    QVariantList entries;
    for (const qint64 minutes : effortPresets())
        entries.append(QVariantMap {
            {u"minutes"_s, minutes}, {u"label"_s, formatMinutes(minutes)}, {u"checked"_s, minutes == current}});
    return entries;
}

// Fills the custom field just for an effort the presets don't offer: 75 gives "75", while the
// preset 60 gives an empty text because its menu entry is checked already. A missing effort counts
// as 0 and gives an empty text too.
QString DetailPropertiesModel::effortCustomInitial() const
{
    const qint64 current = node() ? node()->estimateMin.value_or(0) : 0;
    if (current <= 0 || effortPresets().contains(current))
        return {};
    return QString::number(current);
}

bool DetailPropertiesModel::effortNoneShown() const { return node() && node()->estimateMin.value_or(0) > 0; }

QString DetailPropertiesModel::repeatValue() const { return recurring() ? recurrenceText() : QString(); }
bool DetailPropertiesModel::recurring() const { return node() && node()->isRecurring(); }
bool DetailPropertiesModel::parentRepeats() const { return node() && hasRecurringAncestor(*node(), state().nodes()); }
QColor DetailPropertiesModel::noticeFill() const { return theme().alpha(theme().primaryAccent(), isDark() ? 0.14 : 0.09); }

// The first pill carries an empty value and stands for "one-off"; it is also the selected one when
// there is no node.
QVariantList DetailPropertiesModel::frequencyPills() const
{
    const QString current = node() ? node()->recurrenceFreq.value_or(QString()) : QString();
    QVariantList pills {QVariantMap {
        {u"value"_s, QString()}, {u"label"_s, tr(u"detail_recurrence_one_off"_s)}, {u"selected"_s, current.isEmpty()}}};
    for (const QString &freq : frequencies)
        pills.append(QVariantMap {{u"value"_s, freq}, {u"label"_s, tr(u"detail_recurrence_"_s + freq)},
            {u"selected"_s, current == freq}});
    return pills;
}

QString DetailPropertiesModel::intervalText() const
{
    return node() ? QString::number(shownRecurrenceInterval(*node())) : QString();
}

QString DetailPropertiesModel::recurrenceText() const { return node() ? recurrenceLabel(*node(), isGerman()) : QString(); }
bool DetailPropertiesModel::afterCompletion() const { return node() && node()->recurrenceAnchor == u"completion"; }

QString DetailPropertiesModel::untilText() const
{
    return hasUntil() ? propertyDateText(*node()->recurrenceUntil) : tr(u"detail_recurrence_end"_s);
}

bool DetailPropertiesModel::hasUntil() const { return node() && node()->recurrenceUntil; }
QColor DetailPropertiesModel::outlineColor() const { return isDark() ? QColor(255, 255, 255, 31) : QColor(0, 0, 0, 20); }

bool DetailPropertiesModel::seriesHintShown() const
{
    return node() && state().seriesRuleForTask(node()->id).has_value();
}

// Looks the rule up itself and does not rely on seriesHintShown(), so it gives an empty text for a
// node without a rule.
QString DetailPropertiesModel::seriesHintText() const
{
    if (!node())
        return {};
    const std::optional<CalendarSeriesRule> rule = state().seriesRuleForTask(node()->id);
    if (!rule)
        return {};
    return AppTranslations::t(u"calendar_series_rule_task_hint"_s, isGerman(), {{u"series"_s, seriesLabelOf(*rule, isGerman())}});
}

// Lets the user pick a day, bounded by the deadline, and stores it. The result is true just when a
// date was stored; a cancelled picker or a model or node that has gone gives false.
QCoro::Task<bool> DetailPropertiesModel::pickWorkOnDateNow()
{
    if (!node())
        co_return false;
    // The model can be destroyed while the picker is open, and the coroutine's `this` would not
    // notice. Therefore `self` is tested first after the wait, before node() touches the object.
    const QPointer<DetailPropertiesModel> self(this);
    const std::optional<QDateTime> deadline = node()->deadline;
    std::optional<QDate> current;
    if (node()->dueDate)
        current = localDateOf(*node()->dueDate);
    const bool german = isGerman();
    CompletionAsker *const shown = askerOf(*this);
    const std::optional<QDateTime> picked = co_await kirt::pickWorkOnDate(deadline, german, current, std::nullopt, shown);
    if (!self || !picked || !node())
        co_return false;
    // Starts from the node as it is now, not from one read before the wait, so changes made while
    // the picker was open are kept.
    edit(withWorkOnDate(*node(), *picked, now()));
    // Comes after the edit, so a host that opens the editor on this signal finds the date in
    // place. A cancelled picker has returned before and opens nothing.
    emit workOnDatePicked();
    co_return true;
}

// The form for QML, which has no use for the task. Dropping the Task does not stop the coroutine.
void DetailPropertiesModel::pickWorkOnDate()
{
    pickWorkOnDateNow();
}

void DetailPropertiesModel::clearWorkOnDate()
{
    if (node())
        edit(withoutWorkOnDate(*node(), now()));
}

// Ignored without a date, since there is no day the start could be fixed to.
void DetailPropertiesModel::setHardStart(bool on)
{
    if (hasWorkOnDate())
        edit(withHardStart(*node(), on, now()));
}

// showPostpone() implies a node, so its id can be read without another check.
void DetailPropertiesModel::postpone()
{
    if (showPostpone())
        detachedPostpone(&state(), node()->id, asker(), this);
}

QCoro::Task<void> DetailPropertiesModel::pickDeadlineNow()
{
    CompletionAsker *const shown = askerOf(*this);
    // pickDate is called on the asker directly, so without one there is nothing to wait for.
    if (!node() || !shown)
        co_return;
    const QPointer<DetailPropertiesModel> self(this);
    // Built from the node and today before the wait. Without a deadline it runs from 365 days back
    // to 730 days ahead and opens on today.
    WorkOnPickRange range = deadlinePickRange(node()->deadline, localDateOf(now()));
    const std::optional<QDate> picked = co_await shown->pickDate(std::move(range));
    if (!self || !picked || !node())
        co_return;
    // The picker gives a plain day; it is stored as that day's local midnight.
    edit(withDeadline(*node(), localMidnight(*picked), now()));
}

void DetailPropertiesModel::pickDeadline()
{
    pickDeadlineNow();
}

void DetailPropertiesModel::clearDeadline()
{
    if (node())
        edit(withDeadline(*node(), std::nullopt, now()));
}

// Index 0 is the empty choice and removes the reminder, index 1 stores 0 days. An index outside
// the list is ignored.
void DetailPropertiesModel::chooseReminder(int index)
{
    const QList<std::optional<qint64>> choices = reminderChoices();
    if (node() && index >= 0 && index < choices.size())
        edit(withReminder(*node(), choices.at(index), now()));
}

// Stores an effort. For a subtask with a nonzero effort the question about the parent's own effort
// comes first, and the edit follows whatever the answer was. An effort of 0 skips the question.
QCoro::Task<void> DetailPropertiesModel::applyEffortNow(qint64 minutes)
{
    if (!node())
        co_return;
    const QPointer<DetailPropertiesModel> self(this);
    if (minutes != 0 && node()->parentId) {
        const Node *parent = state().findNodeById(*node()->parentId);
        if (parent) {
            // Copies go into the prompt, because the state's nodes can change while the question
            // is open.
            Node parentCopy = *parent;
            std::optional<QString> subtaskId = node()->id;
            CompletionAsker *const shown = asker();
            co_await maybePromptRemoveParentDuration(state(), minutes, std::move(parentCopy), std::move(subtaskId), shown);
            if (!self || !node())
                co_return;
        }
    }
    edit(withEstimate(*node(), minutes, now()));
}

void DetailPropertiesModel::applyEffort(int minutes)
{
    applyEffortNow(minutes);
}

// 0 stands for text that is not taken. " 75 " gives 75 and "abc" gives 0. The limit is checked
// before the cast, so a number above 2147483647 gives 0 and not a wrapped value.
int DetailPropertiesModel::customEffort(const QString &text) const
{
    const std::optional<qint64> minutes = parseCustomEffort(text);
    return minutes && *minutes <= std::numeric_limits<int>::max() ? int(*minutes) : 0;
}

void DetailPropertiesModel::clearEffort()
{
    if (node())
        edit(withEstimate(*node(), std::nullopt, now()));
}

// An empty value passes as "one-off"; other values must be in `frequencies`. Going back to one-off
// leaves the stored interval and anchor as they are.
void DetailPropertiesModel::chooseFrequency(const QString &freq)
{
    if (node() && (freq.isEmpty() || frequencies.contains(freq)))
        edit(withRecurrenceFreq(*node(), freq, now()));
}

// Each step starts from the node as the last edit left it, so two quick steps of 1 take an
// interval of 1 to 3.
void DetailPropertiesModel::stepInterval(int step)
{
    if (node())
        edit(withRecurrenceStep(*node(), step, now()));
}

void DetailPropertiesModel::chooseAnchor(const QString &anchor)
{
    if (node())
        edit(withRecurrenceAnchor(*node(), anchor, now()));
}

QCoro::Task<void> DetailPropertiesModel::pickRecurrenceEndNow()
{
    CompletionAsker *const shown = askerOf(*this);
    if (!node() || !shown)
        co_return;
    const QPointer<DetailPropertiesModel> self(this);
    // Without an end the picker opens 365 days ahead of today.
    WorkOnPickRange range = recurrenceEndPickRange(node()->recurrenceUntil, localDateOf(now()));
    const std::optional<QDate> picked = co_await shown->pickDate(std::move(range));
    if (!self || !picked || !node())
        co_return;
    edit(withRecurrenceUntil(*node(), localMidnight(*picked), now()));
}

void DetailPropertiesModel::pickRecurrenceEnd()
{
    pickRecurrenceEndNow();
}

void DetailPropertiesModel::clearRecurrenceEnd()
{
    if (node())
        edit(withRecurrenceUntil(*node(), std::nullopt, now()));
}

void DetailPropertiesModel::editSeriesRule(QQuickItem *context)
{
    if (!node())
        return;
    // Holds a copy of the rule, so the label and the dialog work from the same one.
    const std::optional<CalendarSeriesRule> rule = state().seriesRuleForTask(node()->id);
    if (rule)
        detachedSeriesRule(context, *rule, seriesLabelOf(*rule, isGerman()));
}

} // namespace kirt
