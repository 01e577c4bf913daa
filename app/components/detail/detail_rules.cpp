/*
 * Turns a node into what the detail panel shows and turns header and body edits into changed
 * copies of it. detailKind feeds detailLayout, while detailHeaderState decides whether a title is
 * read as markers or taken literally, a choice commitEditedTitle relies on. titleTokenSpans and
 * the commit read the text through the same parseEditedTitle. Nothing here saves a node: the edits
 * return copies for the caller to store, and only the title commit may suspend, while a tag is
 * being created.
 */
#include "detail_rules.h"

#include "functions/date_utils.h"
#include "functions/quick_capture.h"

#include <QCoroTask>
#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

// Note and link hold by facet or by kind, so flags can overlap: kind "task" with the facets task
// and link sets both task and link. Goal and task exclude each other, as isTaskOrGoal covers both.
DetailKind detailKind(const Node &node)
{
    DetailKind kind;
    kind.note = node.facets.contains(u"note"_s) || node.kind == u"note";
    kind.link = node.facets.contains(u"link"_s) || node.kind == u"link";
    kind.fileItem = node.isFileItem();
    kind.goal = node.isGoal();
    kind.task = node.isTaskOrGoal() && !kind.goal;
    return kind;
}

DetailLayout detailLayout(const Node &node, bool compact)
{
    const DetailKind kind = detailKind(node);
    DetailLayout layout;
    layout.backControl = compact;
    layout.closeButton = !compact;
    layout.openInNotes = kind.note;
    layout.openFile = kind.fileItem;
    layout.openInBrowser = kind.link;
    layout.addressRow = kind.link;
    layout.goalSection = kind.goal;
    // A link's body is its address, shown in the address row.
    layout.descriptionSection = !kind.link && !kind.fileItem;
    // For a node that is both link and file, the address row replaces the card, yet openFile above
    // still holds.
    layout.fileCard = !kind.link && kind.fileItem;
    layout.acceptsFileDrop = kind.task && !kind.note && !kind.link && !kind.fileItem;
    return layout;
}

DetailHeaderState detailHeaderState(const Node &node)
{
    DetailHeaderState state;
    const QString primary = node.primaryFacet();
    // Looks at the primary facet, unlike detailKind, which accepts the link facet anywhere. A task
    // with link as a secondary facet therefore keeps its circle unless another condition rules it
    // out.
    state.checkable = !node.isNote() && primary != u"link" && node.kind != u"link" && !node.isFileItem();
    state.done = node.status == u"done";
    state.paused = node.hold && !state.done;
    state.taskTitleMode = primary == u"task";
    // The order matters: a finished node that was once started must show Done, not InProgress.
    if (!state.checkable)
        state.leading = LeadingControl::KindIcon;
    else if (state.done)
        state.leading = LeadingControl::Done;
    else if (node.isInProgress())
        state.leading = LeadingControl::InProgress;
    else
        state.leading = LeadingControl::Open;
    state.pauseToggle = state.checkable && !state.done;
    state.progressChips = state.checkable && !state.done;
    return state;
}

// The score must be finite and fit into qint64, as converting any other double is undefined.
qint64 displayedScore(double score)
{
    // std::round rounds halves away from zero, as the chip must.
    return static_cast<qint64>(std::round(score));
}

QString detailEffortText(std::optional<qint64> nextStep, qint64 total)
{
    // A missing next step becomes 0, and values below 1 count as not set from here on.
    const qint64 next = nextStep.value_or(0);
    if (next >= 1 && total >= 1 && next != total)
        return formatMinutes(next) + u" /"_s + formatMinutes(total);
    if (next >= 1)
        return formatMinutes(next);
    if (total >= 1)
        return formatMinutes(total);
    return {};
}

std::optional<QString> browserAddress(const Node &node)
{
    QString address = node.body.value_or(QString()).trimmed();
    if (address.isEmpty())
        address = node.title.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // Without a scheme QUrl would read example.org/page as a relative path, so the prefix has to
    // be there before the validity check.
    if (!address.startsWith(u"http://"_s) && !address.startsWith(u"https://"_s))
        address.prepend(u"https://"_s);
    // Strict mode rejects malformed text instead of repairing it, so such an address gives none as
    // well.
    if (!QUrl(address, QUrl::StrictMode).isValid())
        return std::nullopt;
    return address;
}

Node withEditedBody(const Node &node, const QString &text, const QDateTime &now)
{
    const QString trimmed = text.trimmed();
    NodeChanges changes;
    // An unset field in NodeChanges means "keep", so removing the body needs its own flag.
    if (trimmed.isEmpty())
        changes.unsetBody = true;
    else
        changes.body = trimmed;
    changes.updatedAt = now;
    changes.touchedAt = now;
    return node.copyWith(changes);
}

QList<TitleTokenSpan> titleTokenSpans(const QString &oldTitle, const QString &text, const QList<Project> &projects,
    const QList<Node> &openGoals, const QList<Tag> &tags)
{
    const QuickCaptureResult parsed = parseEditedTitle(oldTitle, text, projects, openGoals, tags);
    QList<TitleTokenSpan> spans;
    qsizetype from = 0;
    // The tokens follow the words in order, so each is found after the one before.
    for (const QuickCaptureToken &token : parsed.tokens) {
        // A token whose text is not found literally is skipped without moving the search position.
        const qsizetype at = text.indexOf(token.text, from);
        if (at < 0)
            continue;
        // Moves on even for tokens that get no span. In "Fix #home wifi #home" the first #home,
        // kept as text, is passed this way, so the second is found at 15, not 4.
        from = at + token.text.size();
        if (token.kind != u"text" && token.kind != u"goal")
            spans.append({at, token.text.size(), token.kind});
    }
    return spans;
}

// The parameters are taken by value because the coroutine may suspend while a tag is created;
// references could outlive what they refer to.
QCoro::Task<std::optional<TitleCommit>> commitEditedTitle(
    Node node, QString text, QDateTime now, TitleCommitContext context)
{
    const QString committed = text.trimmed();
    if (committed.isEmpty() || committed == node.title)
        co_return std::nullopt;

    if (!detailHeaderState(node).taskTitleMode) {
        NodeChanges changes;
        changes.title = committed;
        changes.updatedAt = now;
        changes.touchedAt = now;
        co_return TitleCommit {node.copyWith(changes), std::nullopt};
    }

    const QuickCaptureResult parsed =
        parseEditedTitle(node.title, committed, context.projects, context.openGoals, context.tags);

    // Starts from the node's own tags, since the list written back below replaces the old one.
    QStringList tagIds = node.tagIds;
    for (const QString &id : parsed.tagIds) {
        if (!tagIds.contains(id))
            tagIds.append(id);
    }
    // Every tag exists before the node that carries it is saved; a name that gives no tag
    // is left out.
    for (const QString &name : parsed.newTagNames) {
        if (!context.createTag)
            break;
        // Awaited as a statement of its own: the compiler mishandles co_await inside a
        // conditional expression.
        QCoro::Task<std::optional<Tag>> creating = context.createTag(name);
        const std::optional<Tag> tag = co_await std::move(creating);
        // createTag may hand back a tag that already exists, so the id is checked again.
        if (tag && !tagIds.contains(tag->id))
            tagIds.append(tag->id);
    }

    std::optional<Node> goalToLink;
    if (parsed.goalId && context.findNode) {
        // Looked up after the last co_await, so the pointer is not held across a suspension; the
        // goal is then copied into the result.
        const Node *goal = context.findNode(*parsed.goalId);
        const bool alreadyLinked = goal && node.goalId == goal->id;
        const bool ancestorLinked = context.hasGoalLinkedAncestor && context.hasGoalLinkedAncestor(node);
        if (goal && !alreadyLinked && !ancestorLinked)
            goalToLink = *goal;
    }

    NodeChanges changes;
    const QString title = parsed.title.trimmed();
    // Text made only of markers, such as "!!! /Garden", leaves no words, and the old title stays.
    changes.title = title.isEmpty() ? node.title : title;
    if (parsed.projectId) {
        changes.projectId = parsed.projectId;
        for (const Project &project : context.projects) {
            if (project.id == *parsed.projectId)
                changes.project = project.name;
        }
    }
    if (parsed.stars)
        changes.stars = *parsed.stars;
    // A value the text did not give stays unset here, which leaves the node's own.
    changes.estimateMin = parsed.estimateMin;
    changes.dueDate = parsed.dueDate;
    changes.deadline = parsed.deadline;
    changes.tagIds = tagIds;
    if (goalToLink)
        changes.goalId = goalToLink->id;
    changes.updatedAt = now;
    changes.touchedAt = now;
    co_return TitleCommit {node.copyWith(changes), goalToLink};
}

} // namespace kirt
