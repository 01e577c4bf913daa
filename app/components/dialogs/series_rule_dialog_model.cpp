/*
 * Edits a calendar series rule in a dialog: the constructor splits the rule into editable fields,
 * the setters change those, and collect folds them back into a copy of the untouched original.
 * Choice lists and labels are built on each read, so a language change needs only the changed
 * signal. The open function wires saving and deleting to AppState, ties the model's lifetime to
 * the dialog and waits for the dialog to close. Both actions ask to close first and run their
 * callback afterwards.
 */
#include "series_rule_dialog_model.h"

#include "dialog_launch.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "models/series_rule_offset.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

#include <algorithm>
#include <memory>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// 30 days of 24 * 60 minutes; it limits the typed amount as well as the final offset in either
// direction.
constexpr qint64 maxOffsetMin = 43200;
constexpr qint64 defaultEstimate = 30;
constexpr qint64 defaultLeadDays = 3;

bool german()
{
    return TextLookup::instance()->isGerman();
}

QString text(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, german(), params);
}

QList<qint64> withCurrent(QList<qint64> steps, qint64 current)
{
    // Keeps a stored value that is no standard step selectable: 50 yields 15, 30, 45, 50, 60 and
    // so on, while 45 adds no duplicate.
    if (!steps.contains(current)) {
        steps.append(current);
        std::sort(steps.begin(), steps.end());
    }
    return steps;
}

QVariantMap choice(const QVariant &value, const QString &label)
{
    return QVariantMap {{u"value"_s, value}, {u"label"_s, label}};
}

bool isEmptyChoice(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// The amount as a whole number of at most a month of minutes (more is clamped anyway); its sign
// is the before choice's, and anything that does not read is 0.
qint64 readAmount(const QString &typed)
{
    QString digits = typed.trimmed();
    // One leading sign is dropped, the Unicode minus included, so "-15" and "15" both read as 15.
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+' || digits.front() == QChar(0x2212)))
        digits.remove(0, 1);
    bool ok = false;
    const qint64 amount = digits.toLongLong(&ok);
    // Text such as "1.5" or a number too large for 64 bits fails to parse, and "--5" still leaves
    // -5 after one sign is removed; all of them give 0.
    if (!ok || amount < 0)
        return 0;
    // Capped before the unit applies, so a huge number of days cannot grow further; collect limits
    // the result again.
    return std::min(amount, maxOffsetMin);
}

} // namespace

QList<qint64> seriesRuleEstimateSteps(qint64 current)
{
    return withCurrent({15, 30, 45, 60, 90, 120, 180, 240}, current);
}

QList<qint64> seriesRuleLeadDaySteps(qint64 current)
{
    return withCurrent({0, 1, 2, 3, 5, 7, 14, 30}, current);
}

CalendarSeriesRuleDialogModel::CalendarSeriesRuleDialogModel(const CalendarSeriesRule &rule, const QString &seriesName,
    const QList<Project> &projects, SaveFunction save, DeleteFunction remove, QObject *parent)
    : QObject(parent)
    , _rule(rule)
    , _seriesName(seriesName)
    , _projects(projects)
    , _save(std::move(save))
    , _remove(std::move(remove))
    , _title(rule.title.value_or(QString()))
    , _body(rule.body.value_or(QString()))
    , _enabled(rule.enabled)
    , _estimate(rule.estimateMin)
    , _leadDays(rule.leadDays)
    , _projectId(rule.projectId)
{
    // The signed minutes become an amount, a unit and a direction, which the dialog edits
    // separately and collect joins again.
    const SeriesRuleOffset offset = SeriesRuleOffset::fromMinutes(rule.dueOffsetMin);
    _amountText = QString::number(offset.amount);
    _unit = offset.unit;
    _before = offset.negative;
    connect(TextLookup::instance(), &TextLookup::changed, this, &CalendarSeriesRuleDialogModel::changed);
}

QString CalendarSeriesRuleDialogModel::intro() const
{
    return text(u"calendar_series_rule_intro"_s, {{u"series"_s, _seriesName}});
}

void CalendarSeriesRuleDialogModel::setTitle(const QString &title)
{
    if (title == _title)
        return;
    _title = title;
    emit changed();
}

void CalendarSeriesRuleDialogModel::setBody(const QString &body)
{
    if (body == _body)
        return;
    _body = body;
    emit changed();
}

void CalendarSeriesRuleDialogModel::setAmountText(const QString &amountText)
{
    if (amountText == _amountText)
        return;
    _amountText = amountText;
    emit changed();
}

void CalendarSeriesRuleDialogModel::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    emit changed();
}

QVariantList CalendarSeriesRuleDialogModel::estimateChoices() const
{
    QVariantList list;
    for (const qint64 minutes : seriesRuleEstimateSteps(_estimate))
        list.append(choice(minutes, formatMinutes(minutes)));
    return list;
}

QVariantList CalendarSeriesRuleDialogModel::leadChoices() const
{
    QVariantList list;
    for (const qint64 days : seriesRuleLeadDaySteps(_leadDays)) {
        // Zero and one have texts of their own, as the counted text suits only the other values.
        const QString label = days == 0 ? text(u"calendar_series_rule_lead_same_day"_s)
            : days == 1                 ? text(u"calendar_series_rule_lead_one"_s)
                                        : text(u"calendar_series_rule_lead_days"_s, {{u"count"_s, days}});
        list.append(choice(days, label));
    }
    return list;
}

QVariantList CalendarSeriesRuleDialogModel::unitChoices() const
{
    QVariantList list;
    // The unit is also the end of its text key, so a further unit needs a matching translation.
    for (const QString &unit : {u"min"_s, u"h"_s, u"d"_s})
        list.append(choice(unit, text(u"calendar_series_rule_unit_"_s + unit)));
    return list;
}

QVariantList CalendarSeriesRuleDialogModel::beforeChoices() const
{
    return {choice(true, text(u"calendar_series_rule_before"_s)), choice(false, text(u"calendar_series_rule_after"_s))};
}

QVariantList CalendarSeriesRuleDialogModel::projectChoices() const
{
    // The first choice stands for no project and carries an empty text as its value.
    QVariantList list {choice(QString(), text(u"detail_no_project"_s))};
    for (const Project &project : _projects)
        list.append(choice(project.id, project.name));
    return list;
}

QString CalendarSeriesRuleDialogModel::shownProjectId() const
{
    // A project that is not among the offered ones shows as none, yet _projectId keeps it, so
    // saving without a new choice preserves the assignment.
    if (!_projectId)
        return {};
    for (const Project &project : _projects) {
        if (project.id == *_projectId)
            return project.id;
    }
    return {};
}

void CalendarSeriesRuleDialogModel::chooseEstimate(const QVariant &minutes)
{
    // An empty choice falls back to the default of 30 minutes instead of turning into 0.
    _estimate = isEmptyChoice(minutes) ? defaultEstimate : minutes.toLongLong();
    emit changed();
}

void CalendarSeriesRuleDialogModel::chooseLeadDays(const QVariant &days)
{
    _leadDays = isEmptyChoice(days) ? defaultLeadDays : days.toLongLong();
    emit changed();
}

void CalendarSeriesRuleDialogModel::chooseUnit(const QVariant &unit)
{
    _unit = isEmptyChoice(unit) ? u"min"_s : unit.toString();
    emit changed();
}

void CalendarSeriesRuleDialogModel::chooseBefore(const QVariant &before)
{
    // An empty choice means after, the same as false.
    _before = !isEmptyChoice(before) && before.toBool();
    emit changed();
}

void CalendarSeriesRuleDialogModel::chooseProject(const QVariant &projectId)
{
    if (isEmptyChoice(projectId))
        _projectId.reset();
    else
        _projectId = projectId.toString();
    emit changed();
}

CalendarSeriesRule CalendarSeriesRuleDialogModel::collect() const
{
    SeriesRuleOffset offset;
    offset.amount = readAmount(_amountText);
    offset.unit = _unit;
    offset.negative = _before;
    CalendarSeriesRuleChanges changes;
    changes.title = _title.trimmed();
    changes.estimateMin = _estimate;
    // An empty id is tested here too, because the no-project choice may have been stored as empty
    // text instead of resetting the optional.
    if (_projectId && !_projectId->isEmpty())
        changes.projectId = *_projectId;
    else
        changes.clearProject = true;
    // Trimming only decides whether there is a body; the text itself is kept with its outer spaces
    // and line breaks. Either the value or its clear flag is set, not both.
    if (!_body.trimmed().isEmpty())
        changes.body = _body;
    else
        changes.clearBody = true;
    // The amount was capped without regard to its unit, so the total needs its own limit: 40 days
    // before is -57600 minutes and becomes -43200.
    changes.dueOffsetMin = std::clamp(offset.toMinutes(), -maxOffsetMin, maxOffsetMin);
    changes.leadDays = _leadDays;
    return _rule.copyWith(_enabled, changes);
}

void CalendarSeriesRuleDialogModel::save()
{
    // The edited rule and the callback are copied before closing is requested, since the dialog
    // owns this model and may take it down; after the signal only locals are used.
    const CalendarSeriesRule edited = collect();
    const SaveFunction save = _save;
    emit closeRequested();
    if (save)
        save(edited);
}

void CalendarSeriesRuleDialogModel::remove()
{
    // Copied for the same reason as in save: the member may be gone once the signal returns.
    const DeleteFunction remove = _remove;
    emit closeRequested();
    if (remove)
        remove();
}

QCoro::Task<void> openCalendarSeriesRuleDialog(QQuickItem *context, CalendarSeriesRule rule, QString seriesName)
{
    QPointer<AppState> state(AppState::of());
    QList<Project> projects;
    // Projects are offered only if the rule belongs to the active workspace; otherwise the list
    // holds just the no-project choice.
    if (state->activeWorkspaceId() && rule.workspaceId == *state->activeWorkspaceId())
        projects = state->projects();
    // The callback holds a guarded pointer, so a save arriving after the state is gone does
    // nothing.
    const auto save = [state](const CalendarSeriesRule &edited) {
        if (state)
            QCoro::connect(state->saveSeriesRule(edited), state.data(), [](bool) {});
    };
    CalendarSeriesRuleDialogModel::DeleteFunction remove;
    // A rule without an id has nothing stored to delete, so the callback stays empty.
    if (rule.id && !rule.id->isEmpty()) {
        remove = [state, id = *rule.id] {
            if (state)
                QCoro::connect(state->deleteSeriesRule(id), state.data(), [] {});
        };
    }
    auto *model = new CalendarSeriesRuleDialogModel(rule, seriesName, projects, save, remove);
    QVariantMap properties;
    properties.insert(u"model"_s, QVariant::fromValue<QObject *>(model));
    QObject *dialog = openDialogView(context, u"CalendarSeriesRuleDialog"_s, properties);
    // The model is created without a parent; the dialog takes ownership if it opened, otherwise it
    // is deleted here.
    if (dialog)
        model->setParent(dialog);
    else
        delete model;
    const auto closing = std::make_unique<DialogClosing>(dialog);
    // Suspends the task, so whoever awaits it continues after the dialog's closing.
    co_await closing->wait();
}

} // namespace kirt
