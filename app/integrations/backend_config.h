#pragma once

#include <QString>
#include <QUrl>

#include <stdexcept>

namespace kirt {

// The backend address is unusable: not an absolute http(s) address, or plain HTTP to a host
// that is not this machine.
class BackendConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The backend a build talks to: its base address and the anonymous client key sent with every
// request. Both are build settings (CMake cache variables KIRT_BACKEND_URL and
// KIRT_BACKEND_ANON_KEY); a local build points at kirt-backend on loopback.
struct BackendConfig {
    QUrl baseUrl;
    QString anonKey;

    // The settings this build was made with.
    static BackendConfig fromBuild();
};

// Throws BackendConfigError unless the address is https, or http to a loopback host
// (127.0.0.0/8, ::1, "localhost"): tokens never travel in the clear over a network.
void checkBackendAddress(const QUrl &url);
bool isLoopbackHost(const QString &host);

} // namespace kirt
