/*
 * Decides which chosen ids still count, what a filter button says, which entries its menu has and
 * what number stands beside them. The functions keep no state and work only on their arguments.
 * They return translation keys and entry types rather than finished texts, which leaves
 * translating to the caller.
 */
#include "board_filter_rules.h"

#include "functions/node_tree.h"

namespace kirt {

// Walking the list instead of the set gives the list's order and drops ids without an item.
QStringList chosenInList(FilterKind kind, const QList<Project> &projects, const QList<Tag> &tags,
                         const QSet<QString> &chosen)
{
    QStringList ids;
    if (kind == FilterKind::Project) {
        for (const Project &project : projects)
            if (chosen.contains(project.id))
                ids << project.id;
    } else {
        for (const Tag &tag : tags)
            if (chosen.contains(tag.id))
                ids << tag.id;
    }
    return ids;
}

// The tooltip depends on the list size only, while chosen names outrank the size for the label.
// Three projects with A and B chosen give the "n projects" key with count 2.
FilterButtonText filterButtonText(FilterKind kind, int listSize, const QStringList &chosenNames)
{
    const bool project = kind == FilterKind::Project;
    FilterButtonText text;
    text.tooltipKey = listSize > 0 ? (project ? QStringLiteral("project_filter_tooltip") : QStringLiteral("tag_filter_tooltip"))
                                   : (project ? QStringLiteral("project_none_yet") : QStringLiteral("tag_none_yet"));
    if (chosenNames.size() == 1) {
        text.nameText = chosenNames.first();
    } else if (chosenNames.size() > 1) {
        text.key = project ? QStringLiteral("project_filter_n_projects") : QStringLiteral("tag_filter_n_tags");
        text.count = int(chosenNames.size());
    } else if (listSize > 0) {
        text.key = project ? QStringLiteral("home_project_filter_switcher_all_projects") : QStringLiteral("tag_filter_all");
    } else {
        text.key = project ? QStringLiteral("project_filter_label_empty") : QStringLiteral("tag_filter_label_empty");
    }
    return text;
}

int projectRootCount(const QList<Node> &nodes, const QString &projectId)
{
    int count = 0;
    for (const Node &node : nodes) {
        // Items with a parent are skipped, so subtasks do not raise their project's number.
        if (node.parentId || node.status != u"open")
            continue;
        // Either field may name the project; a node matching in both still counts once.
        if (node.projectId == projectId || node.project == projectId)
            ++count;
    }
    return count;
}

QHash<QString, int> tagRootCounts(const NodeTree &tree)
{
    QHash<QString, int> counts;
    for (const Node *root : tree.roots()) {
        if (root->status != u"open" || !root->isTaskOrGoal())
            continue;
        // A missing tag starts at 0 in operator[], so its first root makes it 1.
        for (const QString &tagId : tree.tagIdsInTree(*root))
            ++counts[tagId];
    }
    return counts;
}

// Two ids give six entries: all, divider, two rows, divider, manage. An empty list has no
// dividers.
QList<FilterMenuEntry> filterMenuEntries(const QStringList &listIds)
{
    if (listIds.isEmpty())
        return {{QStringLiteral("empty"), {}}, {QStringLiteral("manage"), {}}};
    QList<FilterMenuEntry> entries {{QStringLiteral("all"), {}}, {QStringLiteral("divider"), {}}};
    for (const QString &id : listIds)
        entries.append({QStringLiteral("row"), id});
    entries.append({QStringLiteral("divider"), {}});
    entries.append({QStringLiteral("manage"), {}});
    return entries;
}

QString filterSettingsKey(FilterKind kind)
{
    return kind == FilterKind::Project ? QStringLiteral("projects") : QStringLiteral("tags");
}

} // namespace kirt
