#pragma once

#include "integrations/backend_client.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

namespace kirt::testing {

// Row i of a large generated board in the workspace: every tenth a goal, four in five below
// the node i / 5, with stars, estimates, work-on dates and a tag spread over the board.
inline QJsonObject boardNodeRow(int i, const QString &workspace)
{
    using namespace Qt::StringLiterals;
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0), QTimeZone::utc());
    QJsonObject row {{u"id"_s, u"node-%1"_s.arg(i)}, {u"title"_s, u"Task number %1"_s.arg(i)},
        {u"body"_s, u"Some notes about task %1"_s.arg(i)}, {u"kind"_s, i % 10 == 0 ? u"goal"_s : u"task"_s},
        {u"status"_s, u"open"_s}, {u"stars"_s, i % 4}, {u"estimate_min"_s, 15 + i % 120},
        {u"due_date"_s, base.addDays(i % 60).toString(Qt::ISODateWithMs)},
        {u"tag_ids"_s, QJsonArray {u"tag-%1"_s.arg(i % 7)}}, {u"sort_order"_s, double(i)},
        {u"created_at"_s, base.addSecs(i * 60).toString(Qt::ISODateWithMs)}, {u"workspace_id"_s, workspace}};
    if (i % 5)
        row.insert(u"parent_id"_s, u"node-%1"_s.arg(i / 5));
    return row;
}

// Stores a generated board of `size` nodes in the workspace, in requests of 1000 rows.
inline void seedBoard(LocalBackend &server, const QString &accessToken, const QString &workspace, int size)
{
    for (int from = 0; from < size; from += 1000) {
        QJsonArray rows;
        for (int i = from; i < std::min(from + 1000, size); ++i)
            rows.append(boardNodeRow(i, workspace));
        server.post(QStringLiteral("/rest/v1/nodes"), rows, accessToken);
    }
}

// A new user of the server, signed in through the client, with a generated board of `size`
// nodes in their personal workspace.
struct SignedInBoard {
    BackendUser user;
    QString workspace;
};

inline SignedInBoard signInWithSeededBoard(LocalBackend &server, BackendClient &client, int size)
{
    SignedInBoard board {server.createUser(), {}};
    runTask(client.signInWithPassword(board.user.email, board.user.password));
    board.workspace = runTask(client.rpc(QStringLiteral("ensure_personal_workspace"))).toString();
    seedBoard(server, board.user.accessToken, board.workspace, size);
    return board;
}

} // namespace kirt::testing
