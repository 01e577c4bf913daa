#include "integrations/root_certificates.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The roots to trust beyond those the default configuration holds already; read once.
QList<QSslCertificate> readRoots()
{
    try {
        QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
        roots += bundledRootCertificates();
        return roots;
    } catch (...) {
        return {};
    }
}

std::mutex rootsMutex;
std::shared_future<QList<QSslCertificate>> pendingRoots;
std::atomic<bool> rootsTrusted = false;

std::shared_future<QList<QSslCertificate>> rootsRead(std::launch how)
{
    const std::lock_guard lock(rootsMutex);
    if (!pendingRoots.valid())
        pendingRoots = std::async(how, &readRoots).share();
    return pendingRoots;
}

} // namespace

QList<QSslCertificate> bundledRootCertificates()
{
    QList<QSslCertificate> roots;
    const QDir folder(u":/root_certificates"_s);
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QSslCertificate &certificate : QSslCertificate::fromData(file.readAll(), QSsl::Pem)) {
            if (!certificate.isNull())
                roots.append(certificate);
        }
    }
    return roots;
}

void trustBundledRootCertificates()
{
    if (rootsTrusted)
        return;
    // Read here unless the background read is on its way already.
    const std::shared_future<QList<QSslCertificate>> read = rootsRead(std::launch::deferred);
    const std::lock_guard lock(rootsMutex);
    if (rootsTrusted)
        return;
    rootsTrusted = true;
    try {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // Setting the list turns off Qt's loading of the system's roots on demand, so the
        // system's roots are put into it first: the carried ones come on top, never instead.
        QList<QSslCertificate> trusted = configuration.caCertificates();
        QSet<QSslCertificate> known(trusted.begin(), trusted.end());
        const qsizetype before = trusted.size();
        for (const QSslCertificate &certificate : read.get()) {
            if (!certificate.isNull() && !known.contains(certificate)) {
                known.insert(certificate);
                trusted.append(certificate);
            }
        }
        if (trusted.size() == before)
            return;
        configuration.setCaCertificates(trusted);
        QSslConfiguration::setDefaultConfiguration(configuration);
    } catch (...) {
        // The app goes on without the carried roots.
    }
}

void startReadingRootCertificates()
{
    if (!rootsTrusted)
        rootsRead(std::launch::async);
}

void finishReadingRootCertificates()
{
    std::shared_future<QList<QSslCertificate>> read;
    {
        const std::lock_guard lock(rootsMutex);
        read = pendingRoots;
    }
    // A read left for the first TLS connection (deferred) has not started and is not run now.
    if (read.valid() && read.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
        read.wait();
}

void trustRootCertificatesFor(const QUrl &url)
{
    if (url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0)
        trustBundledRootCertificates();
}

bool rootCertificatesTrusted()
{
    return rootsTrusted;
}

} // namespace kirt
