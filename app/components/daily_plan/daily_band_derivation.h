#pragma once

#include "functions/daily_band_blocks.h"
#include "functions/daily_band_layout.h"
#include "models/daily_band_entry.h"
#include "models/meeting.h"
#include "models/node.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

class AppState;

// What the daily plan shows of one day, worked out in one pass from a still picture of the
// application state: the rows of the band, the figures of the day overview, the header's
// greeting and notice, the pool's lines and the suggestions for an empty day. Nothing here
// writes; the views only show the result.

// The state the derivation reads. The look-ups answer from the state's own indexes; the node
// addresses they give stay valid while the state keeps its node list.
struct DailyBandSnapshot {
    // Days ahead of today (0..3); the shown day is today at 0.
    int offset = 0;
    QDate day;
    QDateTime now;
    bool german = true;
    QList<DailyBandEntry> entries;
    QSet<QString> releasedKeys;
    QSet<QString> checkedKeys;
    // The meetings that count as busy time.
    QList<Meeting> meetings;
    bool countTentative = false;
    qint64 workStartMin = 480;
    qint64 workEndMin = 1020;
    double pace = 1.0;
    QString userName;
    bool inProgressOnly = false;
    QSet<QString> projectFilters;
    QSet<QString> tagFilters;
    // The node list in board order.
    QList<Node> nodes;

    std::function<const Node *(const QString &id)> findNode;
    // Open descendants at every depth, children in board order before their own descendants.
    std::function<QList<const Node *>(const QString &id)> openDescendants;
    // Direct children in board order.
    std::function<QList<const Node *>(const QString &id)> children;
    std::function<bool(const Node &)> inProgressInTree;
    std::function<QSet<QString>(const Node &)> tagIdsInTree;
    // The container's score and whether it is critical.
    std::function<std::pair<double, bool>(const Node &)> containerScore;
    // The name of the project the node belongs to, empty without one.
    std::function<QString(const Node &)> projectName;
};

// The state's picture at `now`, with the look-ups bound to the state.
DailyBandSnapshot dailyBandSnapshotOf(AppState &state, const QDateTime &now);

// The pool's view settings, kept by the daily plan section for as long as it lives.
struct DailyBandViewSettings {
    // "score", "effort" or "deadline".
    QString sortKey = QStringLiteral("score");
    bool sortDescending = false;
    // Unset reads as on; the first suggestions switch it off once (settleFitsFilter).
    std::optional<bool> fitsOnly;
    QSet<QString> expandedIds;
    QString poolQuery;
    bool showPast = true;
};

// One row of the band, of the rest below it, or of the so-far rows.
struct DailyBandRowData {
    enum class Kind {
        SoFarToggle,
        PastMeeting,
        PastBreak,
        DoneTask,
        WorkedTask,
        Now,
        Start,
        Block,
        Break,
        Air,
        Released,
        Task,
        End,
    };

    Kind kind = Kind::Air;
    // Keeps the row's view state while the rows around it change.
    QString key;
    // Texts shown as they stand: the toggle's count line, the session line, the now, start and
    // end labels.
    QString text;
    // The time column ("HH:MM"), empty for none.
    QString time;
    // The toggle: the so-far rows are open.
    bool open = false;
    int count = 0;

    // Block, air, released and band task or break rows.
    std::optional<DailyBandItem> item;
    // Past meeting rows.
    std::optional<DailyBandBlock> block;

    // Break rows: the break's id; task rows: the node.
    QString id;
    std::optional<Node> node;
    qint64 minutes = 0;
    qint64 breakMinutes = 0;
    std::optional<qint64> startMin;
    bool pinned = false;
    bool done = false;
    bool today = false;

    // Task rows.
    double pace = 1.0;
    QString projectName;
    QString detail;
    qint64 paceDelta = 0;
    QString paceTooltip;
    bool isNext = false;
    bool isNow = false;
    bool continued = false;
    bool continues = false;
};

// The inputs of the day overview, whole minutes.
struct DailyBandFigures {
    qint64 windowMinutes = 0;
    qint64 meetingMinutes = 0;
    qint64 taskMinutes = 0;
    qint64 airMinutes = 0;
    qint64 overMinutes = 0;
    qint64 unusedMinutes = 0;
};

struct DailyBandPoolLine {
    Node node;
    // Not paced.
    qint64 minutes = 0;
    qint64 score = 0;
    int depth = 0;
    bool hasUnplannedChildren = false;
    bool expanded = false;
    bool planned = false;
};

struct DailyBandSuggestion {
    Node node;
    // Not paced, for display.
    qint64 minutes = 0;
};

struct DailyBandDerivation {
    bool isToday = false;
    qint64 nowMin = 0;
    QList<DailyBandRowData> soFarRows;
    QList<DailyBandRowData> rows;
    QList<DailyBandRowData> restRows;
    DailyBandFigures figures;
    bool afterHours = false;
    QString notice;
    QString greeting;
    // The break lengths by id, 15 for none, within 5..240.
    QHash<QString, qint64> breakMinutes;
    DailyBandLayout layout;

    QList<DailyBandPoolLine> poolLines;
    QList<DailyBandSuggestion> suggestions;
    // The fits filter as this build applied it.
    bool fitsOnly = true;
    // This build picked the first suggestions while the fits filter was unset.
    bool switchFitsOff = false;
};

DailyBandDerivation deriveDailyBand(const DailyBandSnapshot &snapshot, const DailyBandViewSettings &settings);

// The one write of a build, made after it: the first suggestions switch the unset fits filter
// off for the life of the view.
void settleFitsFilter(DailyBandViewSettings &settings, const DailyBandDerivation &derived);

} // namespace kirt
