#pragma once

#include "models/compact_optional.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

class JsonRowView;
class JsonTextWriter;
class OrderedJson;
struct NodeChanges;

// An item on the board: task, goal, note, link or file item, with its schedule, effort,
// priority and the timestamps the attention score reads. An immutable value; every change
// makes a new node through copyWith.
struct Node {
    QString id;
    QString title;
    CompactOptional<QString> body;
    QString kind;
    CompactOptional<QString> filePath;
    CompactOptional<QString> fileName;
    CompactOptional<QString> fileMime;
    std::optional<qint64> fileSize;
    QStringList facets;
    qint64 stars = 0;
    QString status = QStringLiteral("open");
    CompactOptional<QDateTime> deferDate;
    qint64 deferCount = 0;
    CompactOptional<QDateTime> dueDate;
    CompactOptional<QDateTime> deadline;
    CompactOptional<QString> deadlineTime;
    std::optional<qint64> estimateMin;
    std::optional<qint64> nextStepEstimate;
    std::optional<qint64> totalEstimate;
    CompactOptional<QString> laneOverride;
    bool hold = false;
    bool hardStart = false;
    CompactOptional<QString> parentId;
    CompactOptional<QString> groupId;
    CompactOptional<QString> goalId;
    std::optional<qint64> reminderDays;
    CompactOptional<QString> projectId;
    CompactOptional<QString> project;
    QStringList tagIds;
    CompactOptional<QString> area;
    CompactOptional<QString> areaId;
    CompactOptional<QString> meetingId;
    CompactOptional<QString> workspaceId;
    CompactOptional<QString> path;
    double sortOrder = 0;
    CompactOptional<double> dbScore;
    CompactOptional<QString> dbLane;
    CompactOptional<double> percentile;
    CompactOptional<double> minScore;
    CompactOptional<double> maxScore;
    CompactOptional<QString> recurrenceFreq;
    qint64 recurrenceInterval = 1;
    QString recurrenceAnchor = QStringLiteral("due_date");
    CompactOptional<QDateTime> recurrenceUntil;
    CompactOptional<QString> seriesId;
    CompactOptional<QDateTime> goalStart;
    CompactOptional<QDateTime> goalEnd;
    CompactOptional<QString> goalMode;
    CompactOptional<double> goalCurrent;
    CompactOptional<double> goalTarget;
    CompactOptional<QString> goalUnit;
    QDateTime createdAt;
    QDateTime updatedAt;
    QDateTime touchedAt;
    CompactOptional<QDateTime> completedAt;
    CompactOptional<QDateTime> startedAt;
    std::optional<qint64> workedMin;
    CompactOptional<QDateTime> lastWorkedAt;
    std::optional<qint64> estimateOriginalMin;

    // Reads a row of "nodes". Throws RowTypeError on a missing id or title or a value of the
    // wrong kind; dates that cannot be parsed read as none (or now, for the three stamps).
    static Node fromJson(const QJsonObject &row);
    // The same reader over a row of a parsed JSON text (models/json_row_view.h).
    static Node fromJsonRow(const JsonRowView &row);
    // Reads a JSON array of "nodes" rows, as one page of the backend holds them, without a
    // document of Qt values in between. Throws JsonShapeError for text that is not a list of
    // objects, and RowTypeError as fromJson.
    static QList<Node> listFromJsonText(QByteArrayView text);
    // The row to upsert into "nodes".
    QJsonObject toJson() const;
    // The same row with its keys in the write order, for files and stored texts.
    OrderedJson toOrderedJson() const;
    // The text of toOrderedJson() as it stands at that depth of a document written with that
    // indent, written straight into a large document without the ordered object in between.
    void appendJsonText(JsonTextWriter &out, int indent, int depth) const;
    // Every key toJson can write, in write order.
    static const QStringList &rowKeys();

    Node copyWith(const NodeChanges &changes) const;

    // The first facet, or the kind when there are no facets.
    QString primaryFacet() const { return facets.isEmpty() ? kind : facets.first(); }
    // The kind a row is written with: the primary facet in lower case when it is "goal", "note",
    // "link" or "file", else "task".
    QString rowKind() const;
    QString goalModeOrDefault() const;
    bool isTaskOrGoal() const;
    bool isNote() const;
    bool isGoal() const;
    bool isFileItem() const;
    bool isRecurring() const { return recurrenceFreq && !recurrenceFreq->isEmpty(); }
    bool isInProgress() const { return startedAt.has_value() && status == u"open"; }
    // Every statistic counts a node as a task by its kind or by any of its facets, so a goal
    // that also carries the task facet counts.
    bool countsAsTask() const { return kind == u"task" || facets.contains(u"task"); }

    friend bool operator==(const Node &, const Node &) = default;
};

// The values and clear flags of Node::copyWith. A clear flag wins over a value given for the
// same field in the same call.
struct NodeChanges {
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> kind;
    std::optional<QStringList> facets;
    std::optional<qint64> stars;
    std::optional<QString> status;
    std::optional<QDateTime> deferDate;
    std::optional<qint64> deferCount;
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> deadline;
    std::optional<qint64> estimateMin;
    std::optional<bool> hold;
    std::optional<bool> hardStart;
    std::optional<QString> parentId;
    std::optional<QString> groupId;
    std::optional<QString> goalId;
    std::optional<qint64> reminderDays;
    std::optional<QString> projectId;
    std::optional<QString> project;
    std::optional<QStringList> tagIds;
    std::optional<QString> area;
    std::optional<QString> workspaceId;
    std::optional<double> sortOrder;
    std::optional<double> dbScore;
    std::optional<QString> dbLane;
    std::optional<QString> recurrenceFreq;
    std::optional<qint64> recurrenceInterval;
    std::optional<QString> recurrenceAnchor;
    std::optional<QDateTime> recurrenceUntil;
    std::optional<QDateTime> goalStart;
    std::optional<QDateTime> goalEnd;
    std::optional<QString> goalMode;
    std::optional<double> goalCurrent;
    std::optional<double> goalTarget;
    std::optional<QString> goalUnit;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> touchedAt;
    std::optional<QDateTime> completedAt;
    std::optional<QDateTime> startedAt;
    std::optional<qint64> workedMin;
    std::optional<QDateTime> lastWorkedAt;
    std::optional<qint64> estimateOriginalMin;

    bool unsetBody = false;
    bool unsetCompletedAt = false;
    bool unsetDbLane = false;
    bool unsetDbScore = false;
    bool unsetDeadline = false;
    bool unsetDueDate = false;
    bool unsetEstimateMin = false;
    bool unsetGoalCurrent = false;
    bool unsetGoalEnd = false;
    bool unsetGoalId = false;
    bool unsetGoalStart = false;
    bool unsetGoalTarget = false;
    bool unsetGoalUnit = false;
    bool unsetGroupId = false;
    bool unsetNextStepEstimate = false;
    bool unsetParentId = false;
    bool unsetProject = false;
    bool unsetProjectId = false;
    bool unsetRecurrenceFreq = false;
    bool unsetRecurrenceUntil = false;
    bool unsetReminderDays = false;
    bool unsetStartedAt = false;
    bool unsetTotalEstimate = false;
};

// Nodes passed by address, so that rules over thousands of nodes read them without copying:
// a node is large, and copying a whole board costs more than the rule itself. The nodes must
// outlive the list.
using NodeRefs = QList<const Node *>;

// The date-only text (YYYY-MM-DD) of the local calendar day, or none.
std::optional<QString> formatDateOnly(const std::optional<QDateTime> &moment);

} // namespace kirt

// Every member moves by copying its bytes (Qt's strings, lists and date-times, and the compact
// optionals of them, hold no pointer into themselves), so a list of ten thousand nodes grows and
// shifts with one block copy instead of moving each node field by field.
Q_DECLARE_TYPEINFO(kirt::Node, Q_RELOCATABLE_TYPE);
