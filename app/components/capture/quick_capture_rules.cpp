/*
 * Merges a parsed capture line with the window's chip choices and builds a node from the result.
 * composeQuickCapture takes its merged fields from quickCaptureValues, so the precedence between
 * line, chips and draft is decided in one place. The other functions stand alone and cover line
 * completion, menu dates, ids and card geometry. The current time comes in as an argument, so
 * equal input gives equal output.
 */
#include "quick_capture_rules.h"

#include "functions/date_utils.h"
#include "support/ecma_regex.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double narrowCardWidth = 600;
constexpr double wideCardWidth = 680;
constexpr double minCardWidth = 320;
constexpr double sideRoom = 32;
constexpr double wideTop = 16;
constexpr double topShare = 0.16;
constexpr double minTop = 16;
constexpr double maxTop = 160;
constexpr double bottomRoom = 16;

} // namespace

QuickCaptureValues quickCaptureValues(const QuickCaptureResult &parsed, const QuickCaptureChoices &choices)
{
    QuickCaptureValues values;
    // Either source can make it a goal, so the chip can't turn a typed goal back into a task.
    values.kind = parsed.isGoal || choices.asGoal ? u"goal"_s : u"task"_s;
    values.projectId = parsed.projectId ? parsed.projectId : choices.projectId;
    if (values.kind == u"task")
        values.goalId = parsed.goalId ? parsed.goalId : choices.goalId;
    values.stars = parsed.stars.value_or(choices.stars);
    // This tests presence, not value: a typed estimate of 0 still beats the chip's 30, and
    // composeQuickCapture then stores no estimate.
    values.estimateMin = parsed.estimateMin ? parsed.estimateMin : choices.estimateMin;
    values.dueDate = parsed.dueDate ? parsed.dueDate : choices.dueDate;
    if (parsed.deadline)
        values.deadline = parsed.deadline;
    else if (choices.draft)
        values.deadline = choices.draft->deadline;
    return values;
}

QString completeQuickCaptureLine(const QString &text, QChar sigil, const QString &name)
{
    qsizetype end = text.size();
    while (end > 0 && isEcmaSpace(text[end - 1].unicode()))
        --end;
    // With "Buy #wo " end is 7 and lastSpace stops at 3, so "Buy " is kept and the name Work gives
    // "Buy #Work ". If no blank is found lastSpace ends at -1 and the whole line is replaced.
    qsizetype lastSpace = end - 1;
    while (lastSpace >= 0 && !isEcmaSpace(text[lastSpace].unicode()))
        --lastSpace;
    // The name must stay one word, because the scan above takes only the last word when the line
    // is completed again.
    QString squeezed;
    for (const QChar c : name) {
        if (!isEcmaSpace(c.unicode()))
            squeezed += c;
    }
    return text.left(lastSpace + 1) + sigil + squeezed + u' ';
}

std::optional<QDateTime> quickCaptureDateChoice(const QString &choice, const QDateTime &now)
{
    const QDate day = localDateOf(now);
    const QDateTime today = localMidnight(day);
    if (choice == u"today")
        return today;
    if (choice == u"tomorrow")
        return addCalendarDays(today, 1);
    // Qt counts Monday as 1 and Sunday as 7, so Wednesday adds 5 days, Sunday 1 and Monday 7.
    if (choice == u"next_week")
        return addCalendarDays(today, 8 - day.dayOfWeek());
    return std::nullopt;
}

Node composeQuickCapture(const QuickCaptureResult &parsed, const QuickCaptureChoices &choices, const QString &id,
    const QStringList &tagIds, const QString &title, const std::optional<QString> &projectName, const QDateTime &now)
{
    const QuickCaptureValues values = quickCaptureValues(parsed, choices);
    const std::optional<Node> &draft = choices.draft;
    const bool goal = values.kind == u"goal";
    Node node;
    node.id = id;
    node.title = title;
    const QString body = choices.details.trimmed();
    if (!body.isEmpty())
        node.body = body;
    node.kind = values.kind;
    node.facets = {values.kind};
    node.stars = values.stars;
    node.status = u"open"_s;
    node.deferCount = 0;
    node.dueDate = values.dueDate;
    node.deadline = values.deadline;
    // "No effort" stores no estimate rather than zero minutes.
    if (values.estimateMin.value_or(0) > 0)
        node.estimateMin = values.estimateMin;
    node.hold = false;
    node.hardStart = draft ? draft->hardStart : false;
    node.goalId = values.goalId;
    if (draft)
        node.reminderDays = draft->reminderDays;
    node.projectId = values.projectId;
    // The name is dropped when no project was chosen, so a node never has a project name without
    // an id.
    node.project = values.projectId ? projectName : std::nullopt;
    node.tagIds = tagIds;
    node.sortOrder = 0;
    if (draft) {
        node.recurrenceFreq = draft->recurrenceFreq;
        node.recurrenceUntil = draft->recurrenceUntil;
        node.recurrenceInterval = draft->recurrenceInterval;
        node.recurrenceAnchor = draft->recurrenceAnchor;
    } else {
        node.recurrenceInterval = 1;
        node.recurrenceAnchor = u"due_date"_s;
    }
    // A draft's goal fields are left behind when the capture ends up as a task.
    if (goal && draft) {
        node.goalStart = draft->goalStart;
        node.goalEnd = draft->goalEnd;
        node.goalMode = draft->goalMode;
        node.goalTarget = draft->goalTarget;
        node.goalUnit = draft->goalUnit;
    }
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    return node;
}

QString quickCaptureNodeId(const QDateTime &now, int count)
{
    // The count keeps ids apart when two captures fall in the same millisecond.
    return u"node-%1-%2"_s.arg(now.toMSecsSinceEpoch()).arg(count);
}

QuickCaptureLayout quickCaptureLayout(double width, double height, bool showSyntax, bool dark)
{
    QuickCaptureLayout layout;
    const double wanted = showSyntax ? wideCardWidth : narrowCardWidth;
    // The minimum is applied last and wins: without the syntax help, width 500 gives 468, while
    // width 300 gives 320 rather than 268.
    layout.cardWidth = std::max(minCardWidth, std::min(wanted, width - sideRoom));
    // A height of 800 gives a top of 128; from 1000 upwards it stays at 160, and at 100 or less at
    // 16.
    layout.top = showSyntax ? wideTop : std::clamp(height * topShare, minTop, maxTop);
    layout.maxCardHeight = height - layout.top - bottomRoom;
    layout.barrierOpacity = dark ? 0.45 : 0.2;
    return layout;
}

const QList<int> &quickCaptureEffortChoices()
{
    // Static storage keeps the returned reference valid after the call.
    static const QList<int> choices {15, 30, 45, 60, 90, 120, 180, 240, 0};
    return choices;
}

} // namespace kirt
