/*
 * Turns the create form's inputs into values: a starting draft, a finished node, a draft for quick
 * capture and the window's measurements. A draft begins in newCreateDraft or takeInDraft, is
 * edited by the form, and leaves through buildCreatedNode on submit or draftForQuickCapture on
 * hand-over. The first builds a fresh node and copies chosen fields; the second copies the whole
 * draft and lays the typed fields over it. The time is passed in and nothing is stored between
 * calls.
 */
#include "create_form_rules.h"

#include "functions/date_utils.h"
#include "functions/layout_utils.h"
#include "models/project.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr qint64 newTaskEffortMin = 30;

constexpr double sideMargin = 32;
// At this width or below, the room is the fixed narrowRoomAcross instead of the width less the
// side margins.
constexpr double narrowWindowWidth = 440;
constexpr double narrowRoomAcross = 500;
constexpr double lowWindowHeight = 300;
constexpr double lowWindowMaxCardHeight = 720;
constexpr double bottomMargin = 16;
constexpr double plainTopInset = 16;
constexpr double switchTopShare = 0.16;
constexpr double switchTopMin = 16;
constexpr double switchTopMax = 160;
constexpr double switchCardWidth = 600;
constexpr double plainCardWidth = 500;
constexpr double minCardWidth = 320;

} // namespace

bool isTaskOrGoalKind(const QString &kind)
{
    return kind == u"task" || kind == u"goal";
}

QString draftKind(const Node &draft)
{
    return draft.primaryFacet();
}

Node newCreateDraft(const QString &fixedFacet, const std::optional<Node> &parent, const QDateTime &now)
{
    const QString kind = fixedFacet.isEmpty() ? u"task"_s : fixedFacet;
    Node draft;
    draft.id = QString::fromLatin1(createDraftId);
    draft.kind = kind;
    // Kind and facets are set alike, because draftKind later reads the kind through the primary
    // facet.
    draft.facets = {kind};
    draft.stars = 0;
    draft.status = u"open"_s;
    draft.deferCount = 0;
    if (isTaskOrGoalKind(kind))
        draft.estimateMin = newTaskEffortMin;
    draft.hold = false;
    draft.hardStart = false;
    // Only the project is taken over here. The link to the parent itself is set in
    // buildCreatedNode.
    if (parent) {
        draft.projectId = parent->projectId;
        draft.project = parent->project;
    }
    draft.sortOrder = 0;
    draft.recurrenceInterval = 1;
    draft.recurrenceAnchor = u"due_date"_s;
    draft.createdAt = now;
    draft.updatedAt = now;
    draft.touchedAt = now;
    return draft;
}

Node takeInDraft(const Node &handed)
{
    Node draft = handed;
    draft.id = QString::fromLatin1(createDraftId);
    return draft;
}

std::optional<double> readGoalTarget(const QString &text)
{
    QString cleaned = text.trimmed();
    // Each comma becomes a point, so "2,5" reads as 2.5, while "1,000.5" turns into "1.000.5" and
    // is rejected for its two points.
    cleaned.replace(u',', u'.');
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale reads "2.5" and rejects group separators and words such as "inf".
    const double value = QLocale::c().toDouble(cleaned, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString goalTargetText(double target)
{
    // The shortest form that reads back as the same number: 2.5 stays "2.5" and 10 gives "10",
    // which gets ".0" below. A text with an exponent is left alone, since a fraction after it
    // would not be a number.
    QString text = QString::number(target, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && std::isfinite(target))
        text += u".0"_s;
    return text;
}

Node buildCreatedNode(const Node &draft, const CreateFormFields &fields, const std::optional<Node> &parent,
    const std::optional<Project> &project, const QDateTime &now)
{
    const QString kind = draftKind(draft);
    const bool taskOrGoal = isTaskOrGoalKind(kind);

    Node node;
    // Derived from the given time alone, so the same moment gives the same id.
    node.id = u"node-"_s + QString::number(now.toMSecsSinceEpoch());
    node.title = fields.title.trimmed();
    // A body of nothing but spaces leaves the node without one.
    const QString body = draft.body.value_or(QString()).trimmed();
    if (!body.isEmpty())
        node.body = body;
    node.kind = kind;
    node.facets = {kind};
    node.status = u"open"_s;
    node.deferCount = 0;
    node.hold = false;
    node.sortOrder = 0;
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;

    // A draft may still carry these from a time when it had another kind; for a note or link they
    // stay at the node's defaults.
    if (taskOrGoal) {
        node.stars = draft.stars;
        node.dueDate = draft.dueDate;
        node.deadline = draft.deadline;
        node.estimateMin = draft.estimateMin;
        node.recurrenceFreq = draft.recurrenceFreq;
        node.recurrenceUntil = draft.recurrenceUntil;
        // A hard start has no meaning without a date to start on, so the flag falls when the date
        // is missing; the reminder depends on the deadline in the same way.
        node.hardStart = draft.dueDate.has_value() && draft.hardStart;
        if (draft.deadline)
            node.reminderDays = draft.reminderDays;
    }
    node.recurrenceInterval = draft.recurrenceInterval;
    node.recurrenceAnchor = draft.recurrenceAnchor;

    if (kind == u"goal") {
        node.goalStart = draft.goalStart;
        node.goalEnd = draft.goalEnd;
        node.goalMode = fields.goalMode;
        // Text left in the target and unit fields is dropped in the other modes, so "2,5" typed
        // before a change to "manual" does not reach the node.
        if (fields.goalMode == u"metric") {
            node.goalTarget = readGoalTarget(fields.targetText);
            const QString unit = fields.unitText.trimmed();
            if (!unit.isEmpty())
                node.goalUnit = unit;
        }
    }

    if (parent)
        node.parentId = parent->id;
    node.projectId = draft.projectId;
    // The name comes from the project itself, as the draft's copy may be out of date. Without a
    // project the name stays unset, even if the draft has a project id.
    if (project)
        node.project = project->name;
    node.tagIds = draft.tagIds;
    // A task captured quickly with a goal named in its line keeps that link.
    node.goalId = draft.goalId;
    return node;
}

Node draftForQuickCapture(const Node &draft, const CreateFormFields &fields)
{
    Node handed = draft;
    handed.title = fields.title.trimmed();
    handed.goalMode = fields.goalMode;
    // A blank field keeps the draft's target, but typed text that is no number, such as "lots",
    // clears it.
    if (!fields.targetText.trimmed().isEmpty())
        handed.goalTarget = readGoalTarget(fields.targetText);
    const QString unit = fields.unitText.trimmed();
    if (!unit.isEmpty())
        handed.goalUnit = unit;
    return handed;
}

QString goalWindowText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool isGerman)
{
    if (!start && !end)
        return {};
    const QString from = start ? formatDateLabel(*start, isGerman) : u"…"_s;
    const QString to = end ? formatDateLabel(*end, isGerman) : u"…"_s;
    return from + u" – "_s + to;
}

CreateModalLayout createModalLayout(double width, double height, bool switchMode, bool dark)
{
    CreateModalLayout layout;
    layout.roomAcross = width > narrowWindowWidth ? width - sideMargin : narrowRoomAcross;
    // A window 800 high gives 128, one 2000 high would give 320 and is held at 160, and one 50
    // high would give 8 and is raised to 16.
    layout.topInset = switchMode ? std::clamp(height * switchTopShare, switchTopMin, switchTopMax) : plainTopInset;
    // With height 800 and inset 128 this leaves 800 - 128 - 16 = 656. A window of 300 or less gets
    // the fixed 720, so the subtraction cannot shrink the card to nothing.
    layout.maxCardHeight = height > lowWindowHeight ? height - layout.topInset - bottomMargin : lowWindowMaxCardHeight;
    const double wanted = switchMode ? switchCardWidth : plainCardWidth;
    // The lower bound is applied last and wins over the room. A width of 450 leaves 418, which is
    // less than either wanted width and becomes the card's.
    layout.cardWidth = std::max(minCardWidth, std::min(wanted, layout.roomAcross));
    layout.shownCardWidth = fitDialogWidth(width, layout.cardWidth);
    layout.hangsAtTop = switchMode;
    if (dark)
        layout.backdropOpacity = switchMode ? 0.45 : 0.5;
    else
        layout.backdropOpacity = switchMode ? 0.2 : 0.25;
    return layout;
}

} // namespace kirt
