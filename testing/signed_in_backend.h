#pragma once

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/sync_coordinator.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace kirt::testing {

// The local backend with one fresh signed-in user, the app's backend client on it and a sync
// coordinator over that client. Every fixture runs a server of its own (node ids are unique
// across users, so tests could not reuse them otherwise). After sign-in the test clock runs the guard's
// retry delays; the session's renewal stays on the real clock.
class SignedInBackend {
public:
    LocalBackend &server() { return _server; }

    SignedInBackend() : SignedInBackend(QJsonObject()) { }
    // serverConfig: settings of the server on top of the fixture's (see LocalBackend).
    explicit SignedInBackend(const QJsonObject &serverConfig) :
        _server(serverConfig),
        _started(_server.start()),
        prefs(_dir.filePath(QStringLiteral("prefs.json"))),
        client(BackendClient::Options {{QUrl(_server.baseUrl()), _server.anonKey()}})
    {
        if (!_started)
            ADD_FAILURE() << "the local backend did not start";
        setSharedPrefs(&prefs);
        user = server().createUser();
        runTask(client.signInWithPassword(user.email, user.password));
        workspace = _server.rpc(QStringLiteral("ensure_personal_workspace"), {}, user.accessToken).json().toString();
        sync = std::make_unique<SyncCoordinator>(&client);
        sync->setUserId(user.id);
        clock.emplace(QDateTime::currentDateTime());
        QObject::connect(&client, &BackendClient::requestSent, &client,
            [this](const HttpRequest &request) { requests.append(request); });
    }
    ~SignedInBackend()
    {
        runOutShortWaits();
        sync.reset();
        setSharedPrefs(nullptr);
    }

    // Timers further away than this are not reached by run(): a sign-in during a test arms the
    // session's renewal on the test clock, and firing it would renew the session mid-test.
    static constexpr std::chrono::seconds longestSkippedWait {60};

    // Runs a task to its end, moving the test clock on whenever only its timers are left.
    template<typename T> T run(QCoro::Task<T> task)
    {
        QEventLoop loop;
        detail::Outcome<T> outcome;
        auto settling = detail::settle(std::move(task), &outcome, &loop);
        while (!outcome.done) {
            const auto next = clock->timeToNextTimer();
            if (next && *next <= longestSkippedWait)
                clock->advance(SyncCoordinator::retryDelay);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*outcome.value);
    }

    // Runs the event loop until the condition holds, moving the test clock over short waits (a
    // second try of a request, the pauses of a workspace switch). The real-time limit only ends
    // a test that hangs; a loaded machine never decides the outcome. Answers the condition.
    bool waitUntil(const std::function<bool()> &done)
    {
        // done() is asked once per turn and its last answer kept: a condition that takes what
        // it looks at (requests, say) answers true only once.
        QElapsedTimer waited;
        waited.start();
        bool finished = done();
        while (!finished && waited.elapsed() < 30000) {
            const auto due = clock->timeToNextTimer();
            if (due && *due <= std::chrono::seconds(1))
                clock->advance(*due);
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            finished = done();
        }
        return finished;
    }

    // The code of the auth error the task fails with; empty when it succeeds.
    template<typename T> QString authErrorCode(QCoro::Task<T> task)
    {
        try {
            run(std::move(task));
        } catch (const AuthError &error) {
            return error.code();
        }
        return {};
    }

    // The requests sent since the last call, of one method to one table path.
    QList<HttpRequest> takeRequests(const QByteArray &method, const QString &path)
    {
        QList<HttpRequest> matching;
        for (const HttpRequest &request : std::as_const(requests)) {
            if (request.method == method && request.path == path)
                matching.append(request);
        }
        requests.clear();
        return matching;
    }

    // A second client of the same backend, signed in as a new administrator.
    std::unique_ptr<BackendClient> signInAdmin()
    {
        const BackendUser admin = server().createUser({}, {{QStringLiteral("admin"), true}});
        auto adminClient
            = std::make_unique<BackendClient>(BackendClient::Options {{QUrl(_server.baseUrl()), _server.anonKey()}});
        run(adminClient->signInWithPassword(admin.email, admin.password));
        return adminClient;
    }

    // Writes rows straight through the server, as another device would have.
    void seed(const QString &table, const QJsonArray &rows)
    {
        for (qsizetype from = 0; from < rows.size(); from += 1000) {
            QJsonArray chunk;
            for (qsizetype i = from; i < std::min<qsizetype>(from + 1000, rows.size()); ++i)
                chunk.append(rows.at(i));
            const BackendReply reply = server().post(QStringLiteral("/rest/v1/") + table, chunk, user.accessToken);
            if (reply.status != 201)
                ADD_FAILURE() << "seeding " << table.toStdString() << " failed: " << reply.body.toStdString();
        }
    }
    QJsonArray rows(const QString &query)
    {
        return server().get(QStringLiteral("/rest/v1/") + query, user.accessToken).array();
    }

private:
    // A failed read is tried again after a short wait on the test clock. A test that ends
    // during such a wait would leave the read and its callers waiting for good, since the clock
    // goes with the fixture: the waits are run out here, each further attempt against the
    // backend as the test left it.
    void runOutShortWaits()
    {
        constexpr std::chrono::seconds shortWait {2};
        constexpr int quietTurns = 4;
        QElapsedTimer waited;
        waited.start();
        bool advanced = false;
        int quiet = 0;
        while (waited.elapsed() < 10000) {
            const auto due = clock->timeToNextTimer();
            if (due && *due <= shortWait) {
                clock->advance(*due);
                advanced = true;
                quiet = 0;
            } else if (!advanced || ++quiet > quietTurns) {
                return;
            } else {
                // An attempt's answer may arm the next wait.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
    }

    LocalBackend _server;
    bool _started = false;
    QTemporaryDir _dir;

public:
    DeviceStore prefs;
    BackendClient client;
    BackendUser user;
    QString workspace;
    std::unique_ptr<SyncCoordinator> sync;
    std::optional<TestClock> clock;
    QList<HttpRequest> requests;
};

} // namespace kirt::testing
