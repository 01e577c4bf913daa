/*
 * Measures how long the admin dashboard's "metrics" request takes against a filled database. The
 * fixture builds a backend in a temporary directory, registers its handlers, fills the tables in
 * one transaction and opens a session for an admin. The request then goes straight to the
 * dispatcher inside the process, with no network socket in the measured path. Before timing
 * starts, one answer is compared with the known size of the fixture, so an error reply cannot pass
 * for a fast result.
 */
#include "accounts.h"
#include "backend_context.h"
#include "dispatch.h"
#include "registrations.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace kirt::backend;

namespace {

// The check in BM_AdminMetrics derives its totals from these: 1000 + 1 admin = 1001 users and 1000
// * 100 = 100000 nodes. Guests are left out of the expected user count.
constexpr int users = 1000;
constexpr int guests = 200;
constexpr int nodesPerUser = 100;

// A server with 1,000 accounts, 200 guests beside them and 100,000 nodes spread over the
// accounts' workspaces and the last 90 days, and an admin's token to ask it with.
struct Fixture {
    // Declared before ctx, so it is destroyed after it: the context goes first, then the directory
    // with its files.
    QTemporaryDir dir;
    std::unique_ptr<BackendContext> ctx;
    QString token;

    Fixture()
    {
        // The per-token request limit would throttle the measuring loop.
        QFile config(dir.filePath(u"config.json"_s));
        // The file has to exist before the context is built, because the context is given its
        // name.
        if (!config.open(QIODevice::WriteOnly)
            || config.write(R"({"rate.rest_per_second": 0, "auth.password_hash_cost": "minimal"})") < 0)
            throw std::runtime_error("cannot write the benchmark's configuration");
        config.close();
        ctx = std::make_unique<BackendContext>(ServerOptions {dir.path(), config.fileName(), false});
        registerAll(*ctx);
        ctx->setBaseUrl(u"http://127.0.0.1:1"_s);
        Database &db = ctx->db();
        // One commit covers more than 100,000 inserts instead of one commit per statement.
        Transaction transaction(db);
        NewUser admin;
        admin.email = u"admin@example.com"_s;
        admin.password = u"benchmark-password"_s;
        admin.confirmed = true;
        const QString adminId = createUser(*ctx, admin);
        grantAdmin(*ctx, adminId, {});
        const qint64 now = ctx->clock().nowMicros();
        const auto stamp = [now](qint64 minutesAgo) {
            // Qt formats milliseconds, so the literal 000 pads the fraction to the six digits of a
            // microsecond stamp.
            return QDateTime::fromMSecsSinceEpoch((now / 1000) - minutesAgo * 60000, Qt::UTC)
                .toString(u"yyyy-MM-ddTHH:mm:ss.zzz000Z"_s);
        };
        for (int u = 0; u < users + guests; ++u) {
            const QString id = u"user-%1"_s.arg(u);
            const bool guest = u >= users;
            // Sign-ups spread over 365 days and last activity over 40: user 400 signed up 35 days
            // ago and was last active today.
            db.exec(u"INSERT INTO users (id, email, is_anonymous, created_at, updated_at, last_active_at) "
                    u"VALUES (?, ?, ?, ?, ?, ?)"_s,
                {id, guest ? QVariant() : QVariant(u"user%1@example.com"_s.arg(u)), guest ? 1 : 0,
                    stamp(qint64(u % 365) * 24 * 60), stamp(0), stamp(qint64(u % 40) * 24 * 60)});
            if (guest)
                continue;
            const QString workspace = u"ws-%1"_s.arg(u);
            db.exec(u"INSERT INTO workspaces (id, name, color, created_at, work_start_hour, work_end_hour, "
                    u"rail_start_hour, rail_end_hour) VALUES (?, 'Personal', '#0E6470', ?, 8, 18, 0, 24)"_s,
                {workspace, stamp(0)});
            db.exec(u"INSERT INTO workspace_members (workspace_id, user_id, role, created_at) VALUES (?, ?, "
                    u"'owner', ?)"_s,
                {workspace, id, stamp(0)});
            for (int n = 0; n < nodesPerUser; ++n) {
                // Runs from 0 to 99999 without gaps, which keeps the node ids unique.
                const int index = u * nodesPerUser + n;
                // Ages are in hours: node 1000 was created 1000 hours ago and updated 1000 % 720 =
                // 280 hours ago. As 720 divides 2160, no node is updated before it was created.
                db.exec(u"INSERT INTO nodes (id, title, kind, stars, defer_count, recurrence_interval, hold, "
                        u"hard_start, tag_ids, sort_order, created_at, updated_at, touched_at, "
                        u"recurrence_anchor, workspace_id) VALUES (?, 'Task', 'task', 0, 0, 1, 0, 0, '[]', 0, ?, ?, "
                        u"?, 'due_date', ?)"_s,
                    {u"node-%1"_s.arg(index), stamp(qint64(index % (90 * 24)) * 60),
                        stamp(qint64(index % (30 * 24)) * 60), stamp(0), workspace});
            }
        }
        transaction.commit();
        token = startSession(*ctx, adminId, u"aal1"_s, {u"password"_s}).value(u"access_token"_s).toString();
    }

    HttpResponse metrics()
    {
        HttpRequest request;
        request.method = "POST";
        request.path = u"/functions/v1/admin-dashboard"_s;
        request.headers.insert("apikey", ctx->anonKey().toLatin1());
        request.headers.insert("authorization", "Bearer " + token.toLatin1());
        request.headers.insert("content-type", "application/json");
        request.body = R"({"action":"metrics"})";
        request.remote = QHostAddress::LocalHost;
        return dispatchRequest(*ctx, request);
    }
};

void BM_AdminMetrics(benchmark::State &state)
{
    Fixture fixture;
    // This first call also stays outside the timed loop.
    const HttpResponse first = fixture.metrics();
    const QJsonObject figures = QJsonDocument::fromJson(first.body).object().value(u"metrics"_s).toObject();
    if (first.status != 200 || figures.value(u"total_users"_s).toInteger() != users + 1
        || figures.value(u"total_nodes"_s).toInteger() != users * nodesPerUser) {
        state.SkipWithError("the metrics do not count the fixture as expected");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.metrics());
    state.counters["users"] = double(figures.value(u"total_users"_s).toInteger());
    state.counters["nodes"] = double(figures.value(u"total_nodes"_s).toInteger());
}
BENCHMARK(BM_AdminMetrics)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
