// Requests per second of a small read (one user's workspaces) through the real server program
// on loopback, with 1, 4, 8 and 16 clients at once, each on its own keep-alive connection and
// thread. The counters also report the server's resident memory at the end of the run.

#include "testing/backend_fixture.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

using kirt::testing::residentKib;

namespace {

constexpr int requestsPerClient = 2000;

// Sends the request count times on one connection, reading each answer whole; false on any
// failure or any answer but 200.
bool runClient(quint16 port, const QByteArray &request, int count)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    QByteArray answer;
    char buffer[16384];
    for (int i = 0; ok && i < count; ++i) {
        ok = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size();
        answer.clear();
        while (ok) {
            const qsizetype headEnd = answer.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                const qsizetype at = answer.indexOf("Content-Length: ");
                const qint64 length = answer.mid(at + 16, answer.indexOf('\r', at) - at - 16).toLongLong();
                if (answer.size() >= headEnd + 4 + length)
                    break;
            }
            const ssize_t read = ::recv(fd, buffer, sizeof buffer, 0);
            ok = read > 0;
            if (ok)
                answer.append(buffer, read);
        }
        ok = ok && answer.startsWith("HTTP/1.1 200");
    }
    ::close(fd);
    return ok;
}

void BM_SimpleSelectClients(benchmark::State &state)
{
    const int clients = int(state.range(0));
    kirt::testing::LocalBackend backend;
    if (!backend.start()) {
        state.SkipWithError("the backend did not start");
        return;
    }
    const kirt::testing::BackendUser user = backend.createUser();
    backend.personalWorkspace(user);
    const QByteArray request = "GET /rest/v1/workspaces?select=id,name HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: "
        + backend.anonKey().toLatin1() + "\r\nAuthorization: Bearer " + user.accessToken.toLatin1() + "\r\n\r\n";
    // Warms the server's statement cache and its threads' connections.
    if (!runClient(backend.port(), request, 100)) {
        state.SkipWithError("the warm-up failed");
        return;
    }
    std::atomic<int> failures {0};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&] {
                if (!runClient(backend.port(), request, requestsPerClient))
                    ++failures;
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    }
    if (failures > 0)
        state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations() * clients * requestsPerClient);
    state.counters["resident_MiB"] = double(residentKib(backend.processId())) / 1024.0;
}
BENCHMARK(BM_SimpleSelectClients)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
