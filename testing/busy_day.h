#pragma once

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "models/meeting.h"
#include "models/node.h"
#include "support/device_store.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A busy day for the day plan's benchmarks: a board of ten thousand tasks, a day full of
// meetings and a plan laid in, on a signed-out state of its own.
namespace kirt::testing {

// Top-level tasks, each tenth with five subtasks, most with estimates, some with deadlines and
// stars so that the scores differ.
inline QList<Node> busyBoard(int count, const QDateTime &now)
{
    QList<Node> nodes;
    nodes.reserve(count);
    int parent = 0;
    while (nodes.size() < count) {
        Node root;
        root.id = QStringLiteral("task-%1").arg(parent);
        root.title = QStringLiteral("Task %1").arg(parent);
        root.kind = QStringLiteral("task");
        root.facets = {root.kind};
        root.createdAt = now.addDays(-(parent % 60));
        root.updatedAt = root.createdAt;
        root.touchedAt = root.createdAt;
        root.stars = parent % 4;
        if (parent % 7 == 0)
            root.deadline = now.addDays(parent % 30 - 5);
        if (parent % 3 != 0)
            root.estimateMin = 10 + parent % 50;
        nodes.append(root);
        if (parent % 10 == 0) {
            for (int child = 0; child < 5 && nodes.size() < count; ++child) {
                Node sub = root;
                sub.id = root.id + QStringLiteral("-sub-%1").arg(child);
                sub.parentId = root.id;
                sub.deadline.reset();
                sub.estimateMin = 5 + child * 5;
                nodes.append(sub);
            }
        }
        ++parent;
    }
    return nodes;
}

// `count` meetings of 10 to 20 minutes from 08:00, one every `everyMinutes`.
inline QList<Meeting> busyMeetings(const QDate &day, int count, int everyMinutes)
{
    QList<Meeting> meetings;
    for (int i = 0; i < count; ++i) {
        Meeting meeting;
        meeting.id = QStringLiteral("cal-%1").arg(i);
        meeting.title = QStringLiteral("Meeting %1").arg(i);
        meeting.startTime = QDateTime(day, QTime(0, 0)).addSecs((480 + i * everyMinutes) * 60);
        meeting.endTime = meeting.startTime.addSecs((10 + i % 3 * 5) * 60);
        meetings.append(meeting);
    }
    return meetings;
}

// The plan of a busy day: `entries` entries, every `breakEvery`th (from `firstBreak`) a
// 15-minute break, the others the tasks "task-0", "task-<taskStep>", and so on.
struct BusyPlan {
    int entries = 40;
    int breakEvery = 10;
    int firstBreak = 4;
    int taskStep = 13;
};

// A signed-out state on a device store of its own (no workspace, so nothing is uploaded),
// with the board of ten thousand nodes, today's plan and today's meetings.
struct BusyDay {
    BusyDay(const BusyPlan &plan, int meetingCount, int meetingEveryMinutes)
    {
        setSharedPrefs(&prefs);
        state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
        state->_nodes(busyBoard(10000, QDateTime::currentDateTime()));
        for (int i = 0; i < plan.entries; ++i) {
            if (i % plan.breakEvery == plan.firstBreak)
                state->planOnDailyBand(QStringLiteral("break:new:15"));
            else
                state->planOnDailyBand(QStringLiteral("task-%1").arg(i * plan.taskStep));
        }
        meetings = busyMeetings(state->dailyBandDay(), meetingCount, meetingEveryMinutes);
    }
    ~BusyDay()
    {
        state.reset();
        setSharedPrefs(nullptr);
    }
    BusyDay(const BusyDay &) = delete;
    BusyDay &operator=(const BusyDay &) = delete;

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(QStringLiteral("prefs.json"))};
    AppMessenger messenger;
    std::unique_ptr<AppState> state;
    QList<Meeting> meetings;
};

} // namespace kirt::testing
