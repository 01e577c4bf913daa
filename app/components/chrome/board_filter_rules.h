#pragma once

#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kirt {

class NodeTree;

// The board's project and tag filters as their buttons show them. Chosen ids count only while
// their project or tag still exists, so a deleted project's id alone reads as no choice.
enum class FilterKind { Project, Tag };

// The chosen ids that name an item of the list, in list order.
QStringList chosenInList(FilterKind kind, const QList<Project> &projects, const QList<Tag> &tags,
                         const QSet<QString> &chosen);

struct FilterButtonText {
    // A translation key with an optional {count}, or the item's own name when nameText is set.
    QString key;
    int count = 0;
    QString nameText;
    QString tooltipKey;

    friend bool operator==(const FilterButtonText &, const FilterButtonText &) = default;
};

FilterButtonText filterButtonText(FilterKind kind, int listSize, const QStringList &chosenNames);

// The open root items a project's menu row counts: notes, links and files included.
int projectRootCount(const QList<Node> &nodes, const QString &projectId);
// The open root tasks and goals whose tree carries the tag, by tag id, for every tag at once.
QHash<QString, int> tagRootCounts(const NodeTree &tree);

// One entry of a filter menu, top to bottom.
struct FilterMenuEntry {
    // "all", "empty", "divider", "row" or "manage".
    QString type;
    QString id;

    friend bool operator==(const FilterMenuEntry &, const FilterMenuEntry &) = default;
};

QList<FilterMenuEntry> filterMenuEntries(const QStringList &listIds);

// The settings section a filter's manage entry opens.
QString filterSettingsKey(FilterKind kind);

} // namespace kirt
