/*
 * Turns a list of workspaces into one Markdown text: a title with the time, then for each
 * workspace its tasks as nested checklists grouped by project, then its notes, links and files
 * grouped by area. The builder at the end drives one writer, whose output string grows line by
 * line. For each workspace the writer first indexes comments and children by trimmed id, then
 * settles which tasks are roots, and only then writes, since the recursive task writer reads those
 * indexes. The indexes hold pointers into the workspace passed in, so it must stay alive and
 * unchanged meanwhile.
 */
#include "functions/export_file.h"

#include "app_translations.h"
#include "functions/export_values.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace kirt {

namespace {

using exportvalue::text;

const QString kLineMark = QStringLiteral(" \u23CE ");

// One line of a text that may span several: line ends become a visible mark.
QString singleLine(const QString &value)
{
    // The pair has to go first: if a lone \r were replaced before it, "\r\n" would end up as two
    // marks.
    QString out = value;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QStringLiteral("\n"), kLineMark);
    return out.trimmed();
}

QString formatDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

// Decides which half of a workspace a node lands in: a goal, like any other kind not named here,
// counts as a task and gets a checkbox.
bool isNoteLike(const Node &node)
{
    const QString kind = node.rowKind();
    return kind == u"note" || kind == u"link" || kind == u"file";
}

// Tests for empty only, so callers trim first; otherwise a title of mere blanks would keep its
// place.
QString orLabel(const QString &value, const QString &label)
{
    return value.isEmpty() ? label : value;
}

class MarkdownWriter {
public:
    explicit MarkdownWriter(bool isGerman) :
        _german(isGerman),
        _workOn(label("export_md_work_on")),
        _deadline(label("export_md_deadline")),
        _paused(label("export_md_paused")),
        _untitledItem(label("export_md_untitled_item"))
    { }

    QString label(const char *key) const { return AppTranslations::t(QString::fromLatin1(key), _german); }
    void line(const QString &text = {})
    {
        _out += text;
        _out += u'\n';
    }
    void workspace(const ExportWorkspace &ws);
    QString result() const { return _out; }

private:
    void taskTree(const Node &task, int depth);
    QString metaSuffix(const Node &task) const;

    // Must stay declared before the labels: members are initialised in declaration order, and
    // label() reads this one while the constructor fills them.
    bool _german;
    // The labels that items repeat, looked up once.
    QString _workOn;
    QString _deadline;
    QString _paused;
    QString _untitledItem;
    QString _out;
    QHash<QString, QList<const NodeComment *>> _comments;
    QHash<QString, QList<const Node *>> _children;
    // Keyed by node, not by id: two tasks sharing an id are both written, but the children of that
    // id appear only below the first.
    QSet<const Node *> _written;
};

// Joins the parts that are present and leaves no empty brackets: two stars and an estimate of 30,
// with nothing else set, give " (★★ · 30 min)". A missing, zero or negative estimate is left out.
QString MarkdownWriter::metaSuffix(const Node &task) const
{
    QStringList parts;
    if (task.stars > 0)
        parts.append(QString(task.stars, QChar(0x2605)));
    if (const QString workOn = exportvalue::day(task.dueDate); !workOn.isEmpty())
        parts.append(_workOn + u' ' + workOn);
    if (const QString deadline = exportvalue::day(task.deadline); !deadline.isEmpty()) {
        QString part = _deadline + u' ' + deadline;
        // The time counts only as an addition to a deadline day; without the day it is not shown.
        if (const QString time = text(task.deadlineTime); !time.isEmpty())
            part += u' ' + time;
        parts.append(part);
    }
    if (task.estimateMin.value_or(0) > 0)
        parts.append(QString::number(*task.estimateMin) + QStringLiteral(" min"));
    if (const QString recurrence = exportvalue::recurrence(task); !recurrence.isEmpty())
        parts.append(recurrence);
    if (task.hold)
        parts.append(_paused);
    if (parts.isEmpty())
        return {};
    return QStringLiteral(" (") + parts.join(QStringLiteral(" \u00B7 ")) + u')';
}

void MarkdownWriter::taskTree(const Node &task, int depth)
{
    // Parents that form a cycle lead back to a task already written.
    if (_written.contains(&task))
        return;
    // Marked before the descent, because a cycle would otherwise recurse without end.
    _written.insert(&task);
    const QString indent(depth * 2, u' ');
    const bool done = exportvalue::status(task) == u"done";
    const QString title = singleLine(orLabel(task.title.trimmed(), _untitledItem));
    line(indent + QStringLiteral("- ") + (done ? QStringLiteral("[x]") : QStringLiteral("[ ]")) + u' ' + title
        + metaSuffix(task));
    if (const QString body = text(task.body); !body.isEmpty()) {
        // The mark serves as a common separator for all kinds of line end: "a\r\n\r\nb" splits
        // into "a", "" and "b". The two extra blanks keep each piece inside its list item.
        for (const QString &piece : singleLine(body).split(kLineMark))
            line(indent + QStringLiteral("  ") + piece);
    }
    const QString id = task.id.trimmed();
    for (const NodeComment *comment : _comments.value(id)) {
        const QString author = text(comment->authorName);
        line(indent + QStringLiteral("  - ")
            + (author.isEmpty() ? QString() : QStringLiteral("**") + author + QStringLiteral(":** "))
            + singleLine(comment->content.trimmed()));
    }
    // At depth 1 the indent is two blanks, which lines the child up with its parent's text and so
    // nests it in Markdown. A blank id finds nothing here, as blank keys are never stored.
    for (const Node *child : _children.value(id))
        taskTree(*child, depth + 1);
}

void MarkdownWriter::workspace(const ExportWorkspace &ws)
{
    // Needs a blank line before it, or Markdown would read the dashes as underlining the text
    // above as a heading. That is why each branch below, and the builder's header, ends with an
    // empty line.
    line(QStringLiteral("---"));
    line();
    line(QStringLiteral("## ") + orLabel(ws.name.trimmed(), label("export_md_untitled_workspace")));
    line();

    _comments.clear();
    for (const NodeComment &comment : ws.comments) {
        const QString nodeId = comment.nodeId.trimmed();
        if (!nodeId.isEmpty())
            _comments[nodeId].append(&comment);
    }
    QHash<QString, QString> projectNames;
    for (const Project &project : ws.projects)
        projectNames.insert(project.id.trimmed(), orLabel(project.name.trimmed(), label("export_md_untitled_project")));

    QList<const Node *> tasks;
    QList<const Node *> noteLike;
    for (const Node &node : ws.items)
        (isNoteLike(node) ? noteLike : tasks).append(&node);

    // Collected in full before parents are looked at, since a child may come before its parent. A
    // parent that is missing or is a note is not in the set, so its child becomes a root.
    QSet<QString> taskIds;
    taskIds.reserve(tasks.size());
    for (const Node *task : std::as_const(tasks))
        taskIds.insert(task->id.trimmed());
    _children.clear();
    QList<const Node *> roots;
    for (const Node *task : std::as_const(tasks)) {
        const QString parent = text(task->parentId);
        if (!parent.isEmpty() && taskIds.contains(parent))
            _children[parent].append(task);
        else
            roots.append(task);
    }
    // Tasks whose parents form a cycle hang below no root: of each cycle, the member that comes
    // first in the workspace is written as a root, with the rest of the cycle and what hangs
    // from it below.
    QHash<QString, const Node *> taskById;
    QHash<const Node *, qsizetype> order;
    taskById.reserve(tasks.size());
    order.reserve(tasks.size());
    for (const Node *task : std::as_const(tasks)) {
        taskById.insert(task->id.trimmed(), task);
        order.insert(task, order.size());
    }
    QSet<const Node *> reached;
    reached.reserve(tasks.size());
    // Marks a task and all that hangs below it. The check for reached tasks also ends the walk
    // when it runs into a cycle.
    const auto reach = [&](const Node *top) {
        QList<const Node *> pending {top};
        while (!pending.isEmpty()) {
            const Node *node = pending.takeLast();
            if (reached.contains(node))
                continue;
            reached.insert(node);
            pending.append(_children.value(node->id.trimmed()));
        }
    };
    for (const Node *root : std::as_const(roots))
        reach(root);
    for (const Node *task : std::as_const(tasks)) {
        if (reached.contains(task))
            continue;
        // Climb the parents until one repeats: from there on the climb runs round the cycle.
        QList<const Node *> climb;
        QSet<const Node *> climbed;
        // The climb cannot run into null: an unreached task is no root, so its parent id belongs
        // to a task, and that parent is unreached too, or the walk down from it would have come
        // here.
        const Node *at = task;
        while (!climbed.contains(at)) {
            climb.append(at);
            climbed.insert(at);
            at = taskById.value(text(at->parentId));
        }
        const Node *first = at;
        // Skips the tasks that merely lead into the cycle. With the order X, A, B, where X and A
        // have parent B and B has parent A, the climb is X, B, A and back to B; the loop compares
        // B and A and picks A, not X.
        for (qsizetype i = climb.indexOf(at); i < climb.size(); ++i) {
            if (order.value(climb[i]) < order.value(first))
                first = climb[i];
        }
        roots.append(first);
        reach(first);
    }
    _written.clear();
    _written.reserve(tasks.size());

    // True only for a workspace without tasks, as each cycle has added a root by now.
    if (roots.isEmpty()) {
        line(u'_' + label("export_md_no_tasks") + u'_');
        line();
    } else {
        // QMap orders the names by UTF-16 code units, as the groups are listed.
        QMap<QString, QList<const Node *>> groups;
        const QString noProject = label("export_md_no_project");
        // Only the root's project counts; subtasks follow their parent whatever project they name.
        // Projects with equal names share one group, and an unknown project id falls under the
        // label for none.
        for (const Node *root : std::as_const(roots))
            groups[projectNames.value(text(root->projectId), noProject)].append(root);
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            line(QStringLiteral("### ") + it.key());
            line();
            for (const Node *root : it.value())
                taskTree(*root, 0);
            line();
        }
    }

    if (noteLike.isEmpty())
        return;
    line(QStringLiteral("### ") + label("export_md_notes"));
    line();
    QMap<QString, QList<const Node *>> folders;
    const QString generalNotes = label("export_md_general_notes");
    for (const Node *item : std::as_const(noteLike))
        folders[orLabel(text(item->area), generalNotes)].append(item);
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        line(QStringLiteral("#### ") + it.key());
        line();
        for (const Node *item : it.value()) {
            line(QStringLiteral("##### ") + singleLine(orLabel(item->title.trimmed(), _untitledItem)));
            line();
            // Written with its own line breaks, unlike a task's body, because it stands below a
            // heading and needs no list indent.
            if (const QString body = text(item->body); !body.isEmpty()) {
                line(body);
                line();
            }
        }
    }
}

} // namespace

QString buildKirtExportMarkdown(const QDateTime &now, bool isGerman, const QList<ExportWorkspace> &workspaces)
{
    MarkdownWriter writer(isGerman);
    writer.line(QStringLiteral("# ") + writer.label("export_md_title"));
    writer.line();
    writer.line(writer.label("export_md_generated") + QStringLiteral(": ") + formatDateTime(now));
    writer.line();
    for (const ExportWorkspace &ws : workspaces)
        writer.workspace(ws);
    return writer.result();
}

} // namespace kirt
