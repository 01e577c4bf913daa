#pragma once

#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// What the detail panel derives from one node: which controls, sections and chips it shows.
// Pure functions over values, so every rule can be checked without a window or a backend.

// The kinds that shape the panel. A node can carry several facets, so more than one flag may
// hold (a goal with the note facet shows the goal card and the notes button).
struct DetailKind {
    bool note = false;
    bool link = false;
    bool fileItem = false;
    bool goal = false;
    bool task = false;

    friend bool operator==(const DetailKind &, const DetailKind &) = default;
};
DetailKind detailKind(const Node &node);

// Which parts of the panel appear. In a compact window (isCompactLayout) the panel fills the
// window and shows a back control instead of the close button; otherwise it is a side column
// of this width.
inline constexpr int detailPanelWidth = 440;

struct DetailLayout {
    bool backControl = false;
    bool closeButton = false;
    bool openInNotes = false;
    bool openFile = false;
    bool openInBrowser = false;
    bool addressRow = false;
    bool goalSection = false;
    bool descriptionSection = false;
    bool fileCard = false;
    // Files dropped on the panel are attached to tasks only.
    bool acceptsFileDrop = false;

    friend bool operator==(const DetailLayout &, const DetailLayout &) = default;
};
DetailLayout detailLayout(const Node &node, bool compact);

// The header's leading control: the completion circle of a task or goal, else the kind icon.
enum class LeadingControl { Open, InProgress, Done, KindIcon };

struct DetailHeaderState {
    bool checkable = false;
    bool done = false;
    bool paused = false;
    // Task titles are read as a quick capture on commit; other titles are taken literally.
    bool taskTitleMode = false;
    LeadingControl leading = LeadingControl::KindIcon;
    bool pauseToggle = false;
    bool progressChips = false;

    friend bool operator==(const DetailHeaderState &, const DetailHeaderState &) = default;
};
DetailHeaderState detailHeaderState(const Node &node);

// The score as the chip shows it: rounded to a whole number, halves away from zero.
qint64 displayedScore(double score);

// The effort value: "next / total" when both are set and differ, else whichever is set.
QString detailEffortText(std::optional<qint64> nextStep, qint64 total);

// The address that "open in browser" opens: the trimmed body, else the trimmed title, with
// "https://" in front unless it names http or https; none when both are blank.
std::optional<QString> browserAddress(const Node &node);

// The node with its body set from the edited text: trimmed, and removed when blank.
Node withEditedBody(const Node &node, const QString &text, const QDateTime &now);

// A word of an edited task title that commit would read as a marker, by its place in the text
// and its token kind ("tag", "project", "stars", ...).
struct TitleTokenSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QString kind;

    friend bool operator==(const TitleTokenSpan &, const TitleTokenSpan &) = default;
};
QList<TitleTokenSpan> titleTokenSpans(const QString &oldTitle, const QString &text, const QList<Project> &projects,
    const QList<Node> &openGoals, const QList<Tag> &tags);

// What the title commit needs of the application state.
struct TitleCommitContext {
    QList<Project> projects;
    QList<Node> openGoals;
    QList<Tag> tags;
    // The node with that id, or null.
    std::function<const Node *(const QString &)> findNode;
    // Whether some ancestor of the node is linked to a goal (a goal link below it is dropped).
    std::function<bool(const Node &)> hasGoalLinkedAncestor;
    // The tag of that name (compared without case), created when missing; none for a blank name.
    std::function<QCoro::Task<std::optional<Tag>>(QString)> createTag;
};

struct TitleCommit {
    Node saved;
    // The goal the task is to be linked to once it is saved.
    std::optional<Node> goalToLink;
};

// A title edit as the header commits it. Blank or unchanged text commits nothing. A task title
// is read as a quick capture in which the words of the old title stay text; its tokens set
// properties and never clear one. Every other title is saved literally.
QCoro::Task<std::optional<TitleCommit>> commitEditedTitle(
    Node node, QString text, QDateTime now, TitleCommitContext context);

} // namespace kirt
