/*
 * Runs the dialogs behind completing, part-completing and postponing a node, removing a parent's
 * effort and picking a work-on date. A flow works on its own copy of the node, awaits the user's
 * choice from a CompletionAsker and hands the outcome to AppState. The asker is the one passed in,
 * else the registered one; without either no question is asked, and steps that hang on an answer
 * are skipped. State and view may be destroyed while a flow waits, so it tests a QPointer, and in
 * places the CallerView, before going on.
 */
#include "completion_prompts.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// From this many earlier postponements on, postponing asks whether the task still matters.
constexpr qint64 relevanceThreshold = 4;
constexpr qint64 pickDaysBack = 365;
constexpr qint64 pickDaysAhead = 730;

const QString iconCompleted = QString(QChar(0xe226));
const QString iconQuestion = QString(QChar(0xe082));
const QString iconEffort = QString(QChar(0xe1e0));

// Returns a reference to the one stored pointer, so that setting and clearing can assign through
// it. The asker is not owned and has to be unregistered before it is destroyed.
CompletionAsker *&currentAsker()
{
    static CompletionAsker *asker = nullptr;
    return asker;
}

CompletionAsker *askerOr(CompletionAsker *given)
{
    return given ? given : CompletionAsker::current();
}

QString text(const AppState &state, const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, state.isGerman(), params);
}

QDate today()
{
    return Clock::current().now().date();
}

// Postpones by `days` or to `customDate`, after the relevance question for a task postponed
// that often; deletes it when the user says it is no longer relevant.
QCoro::Task<void> postponeAfterRelevanceCheck(AppState &state, Node node, qint64 days,
    std::optional<QDateTime> customDate, CompletionAsker *asker)
{
    // Postponing and deleting both go through this reference after a wait; the QPointer turns null
    // when the state is destroyed, so it is what gets tested.
    const QPointer<AppState> self(&state);
    if (node.deferCount >= relevanceThreshold) {
        const std::optional<bool> keep = co_await showPostponeRelevanceDialog(state, asker);
        if (!self || !keep)
            co_return;
        // An empty answer has already left above, so a false here is a real choice to delete.
        if (!*keep) {
            co_await state.deleteNode(node.id);
            co_return;
        }
    }
    co_await state.postponeNode(node, days, customDate);
}

} // namespace

CompletionAsker::~CompletionAsker() = default;

CompletionAsker *CompletionAsker::current()
{
    return currentAsker();
}

void CompletionAsker::setCurrent(CompletionAsker *asker)
{
    currentAsker() = asker;
}

// Clears only its own registration: after A and then B were set, clearing A leaves B in place, so
// a host that closes late does not cut off its successor.
void CompletionAsker::clearCurrent(CompletionAsker *asker)
{
    if (currentAsker() == asker)
        currentAsker() = nullptr;
}

QCoro::Task<void> toggleDoneWithPrompt(AppState &state, QString nodeId)
{
    const CallerView noCaller;
    co_await toggleDoneWithPrompt(state, nodeId, nullptr, noCaller);
}

QCoro::Task<void> toggleDoneWithPrompt(AppState &state, QString nodeId, CompletionAsker *asker, CallerView caller)
{
    const QPointer<AppState> self(&state);
    const Node *found = state.findNodeById(nodeId);
    if (!found)
        co_return;
    const Node node = *found;
    if (node.status == u"done") {
        co_await state.reopenNode(node.id);
        co_return;
    }
    // Completing comes before any question, so a closed view, a missing asker or a dismissed
    // dialog leaves this node done and only its parent open.
    const std::optional<QJsonObject> reply = co_await state.completeNode(node.id, true);
    if (!self || !reply || !caller.alive())
        co_return;
    // A missing field reads as undefined, which differs from true just as false does, so only an
    // explicit true leads to the question.
    if (reply->value(u"parent_now_complete"_s) != QJsonValue(true))
        co_return;
    const QString parentId = reply->value(u"parent_id"_s).toString().trimmed();
    if (parentId.isEmpty())
        co_return;
    const Node *parentFound = state.findNodeById(parentId);
    if (!parentFound)
        co_return;
    const Node parent = *parentFound;

    CompletionAsker *shown = askerOr(asker);
    if (!shown)
        co_return;
    YesNoQuestion question;
    question.icon = iconCompleted;
    question.iconColor = state.primaryAccentColor();
    question.title = text(state, u"prompt_complete_parent_title"_s);
    question.body = text(state, u"prompt_complete_parent_desc"_s, {{u"title"_s, parent.title}});
    question.noLabel = text(state, u"prompt_complete_parent_keep"_s);
    question.yesLabel = text(state, u"prompt_complete_parent_confirm"_s);
    const std::optional<bool> answer = co_await shown->ask(std::move(question));
    // Comparing with true turns away both "no" and a dismissed dialog; testing the optional alone
    // would let a "no" through.
    if (!self || answer != true || !caller.alive())
        co_return;
    // The parent runs through the same flow, so with c under p under g, two yes answers complete p
    // and then g, where the climb ends for lack of a parent.
    co_await toggleDoneWithPrompt(state, parent.id, asker, caller);
}

QCoro::Task<void> showPartialDoneDialog(AppState &state, QString nodeId, CompletionAsker *asker)
{
    const QPointer<AppState> self(&state);
    const Node *found = state.findNodeById(nodeId);
    CompletionAsker *shown = askerOr(asker);
    if (!found || !found->isTaskOrGoal() || found->status != u"open" || !shown)
        co_return;
    const Node node = *found;
    const std::optional<PartialDoneResult> result = co_await shown->askPartialDone(node);
    if (!self || !result)
        co_return;
    co_await state.logWorkSession(node, result->workedMin, result->nextDate, result->note, result->remainingMin);
}

QCoro::Task<std::optional<bool>> showPostponeRelevanceDialog(AppState &state, CompletionAsker *asker)
{
    CompletionAsker *shown = askerOr(asker);
    // An empty result reads as a dismissal to the caller, so a task over the threshold stays
    // untouched when nobody can be asked.
    if (!shown)
        co_return std::nullopt;
    YesNoQuestion question;
    question.icon = iconQuestion;
    question.iconColor = state.warningColor();
    question.title = text(state, u"postpone_relevance_title"_s);
    question.body = text(state, u"postpone_relevance_desc"_s);
    // Here "no" is the destructive button: false makes postponeAfterRelevanceCheck delete the
    // node.
    question.noLabel = text(state, u"postpone_relevance_delete"_s);
    question.yesLabel = text(state, u"postpone_relevance_keep"_s);
    question.noIsDanger = true;
    co_return co_await shown->ask(std::move(question));
}

QCoro::Task<void> showPostponeDialog(AppState &state, QString nodeId, CompletionAsker *asker, CallerView caller)
{
    const QPointer<AppState> self(&state);
    const Node *found = state.findNodeById(nodeId);
    CompletionAsker *shown = askerOr(asker);
    if (!found || !shown)
        co_return;
    const Node node = *found;
    const std::optional<PostponeChoice> choice = co_await shown->askPostpone(node);
    if (!self || !choice)
        co_return;
    if (*choice != PostponeChoice::PickDate) {
        const int days = *choice == PostponeChoice::OneDay ? 1 : 2;
        co_await postponeAfterRelevanceCheck(state, node, days, std::nullopt, asker);
        co_return;
    }

    const QDate day = today();
    // Past the deadline no day can be picked: the state refuses the postponement with its
    // notice, which tells the user to move the deadline first.
    if (node.deadline && localDateOf(*node.deadline) < day) {
        // Goes to the state directly, past the relevance question, so a task that cannot move is
        // not offered for deletion. Only calendar days were compared: a deadline earlier today
        // still opens the picker.
        const QDateTime dayStart = localMidnight(day);
        co_await state.postponeNode(node, 1, dayStart);
        co_return;
    }
    // The day after the work-on date is only a proposal. For work due ten days ago it is nine days
    // ago, and the range then pulls it up to today; without a work-on date it is tomorrow.
    const QDate from = localDateOf(node.dueDate.value_or(Clock::current().now())).addDays(1);
    const std::optional<QDateTime> deadline = node.deadline;
    const std::optional<QDateTime> picked = co_await pickWorkOnDate(deadline, state.isGerman(), from, day, asker);
    if (!self || !picked || !caller.alive())
        co_return;
    co_await postponeAfterRelevanceCheck(state, node, 1, picked, asker);
}

QCoro::Task<void> deferWithRelevanceCheck(AppState &state, QString nodeId, CompletionAsker *asker)
{
    const Node *found = state.findNodeById(nodeId);
    if (!found)
        co_return;
    co_await postponeAfterRelevanceCheck(state, *found, 1, std::nullopt, asker);
}

QCoro::Task<bool> maybePromptRemoveParentDuration(AppState &state, qint64 childEffort, Node parent,
    std::optional<QString> currentSubtaskId, CompletionAsker *asker)
{
    const QPointer<AppState> self(&state);
    // Zero or less counts as no effort. Past this test the parent has a value, which the
    // dereference in the question text relies on.
    if (childEffort <= 0 || parent.estimateMin.value_or(0) <= 0)
        co_return false;
    for (const Node &node : state.nodes()) {
        // The subtask being edited does not count against itself. Without an id nothing is left
        // out, as an empty optional differs from every id.
        if (node.parentId == parent.id && node.id != currentSubtaskId && node.estimateMin.value_or(0) > 0)
            co_return false;
    }
    CompletionAsker *shown = askerOr(asker);
    if (!shown)
        co_return false;
    const QString title = parent.title.trimmed().isEmpty() ? text(state, u"zoom_parent_task_fallback"_s) : parent.title;
    YesNoQuestion question;
    question.icon = iconEffort;
    question.iconColor = state.primaryAccentColor();
    question.title = text(state, u"prompt_remove_parent_duration_title"_s);
    question.body = text(state, u"prompt_remove_parent_duration_desc"_s,
        {{u"parent_title"_s, title}, {u"duration"_s, formatMinutes(*parent.estimateMin)}});
    question.noLabel = text(state, u"prompt_remove_parent_duration_keep"_s);
    question.yesLabel = text(state, u"prompt_remove_parent_duration_remove"_s);
    const std::optional<bool> answer = co_await shown->ask(std::move(question));
    if (!self || answer != true)
        co_return false;
    // The parent as it is now: the question may have been open while it changed.
    const Node *current = state.findNodeById(parent.id);
    Node cleared = current ? *current : parent;
    cleared.estimateMin.reset();
    cleared.updatedAt = Clock::current().now();
    state.updateNode(cleared);
    co_return true;
}

std::optional<WorkOnPickRange> workOnPickRange(const std::optional<QDateTime> &deadline, bool isGerman,
    const std::optional<QDate> &current, const std::optional<QDate> &earliest, const QDate &today)
{
    WorkOnPickRange range;
    range.first = earliest.value_or(today.addDays(-pickDaysBack));
    range.last = deadline ? localDateOf(*deadline) : today.addDays(pickDaysAhead);
    // With a given earliest day a reversed range means no day at all. The default year back is
    // softer and gives way: a deadline 400 days ago lies before day -365, so first and last both
    // become day -400.
    if (range.last < range.first) {
        if (earliest)
            return std::nullopt;
        range.first = range.last;
    }
    // std::clamp needs first to be no later than last, which the step above ensures. A current day
    // 10 ahead with a deadline 3 ahead starts on day 3.
    range.start = std::clamp(current.value_or(today), range.first, range.last);
    range.help = deadline ? AppTranslations::t(u"work_on_picker_help_deadline"_s, isGerman,
                                {{u"date"_s, formatDayMonthYear(*deadline)}})
                          : AppTranslations::t(u"control_date_picker_help"_s, isGerman);
    return range;
}

QCoro::Task<std::optional<QDateTime>> pickWorkOnDate(std::optional<QDateTime> deadline, bool isGerman,
    std::optional<QDate> current, std::optional<QDate> earliest, CompletionAsker *asker)
{
    const std::optional<WorkOnPickRange> range = workOnPickRange(deadline, isGerman, current, earliest, today());
    CompletionAsker *shown = askerOr(asker);
    if (!range || !shown)
        co_return std::nullopt;
    const std::optional<QDate> picked = co_await shown->pickDate(*range);
    if (!picked)
        co_return std::nullopt;
    co_return localMidnight(*picked);
}

} // namespace kirt
