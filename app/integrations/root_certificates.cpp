#include "integrations/root_certificates.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>

using namespace Qt::StringLiterals;

namespace kirt {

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
    try {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // Setting the list turns off Qt's loading of the system's roots on demand, so the
        // system's roots are put into it first: the carried ones come on top, never instead.
        QList<QSslCertificate> trusted = configuration.caCertificates();
        QSet<QSslCertificate> known(trusted.begin(), trusted.end());
        const auto add = [&](const QList<QSslCertificate> &certificates) {
            for (const QSslCertificate &certificate : certificates) {
                if (!certificate.isNull() && !known.contains(certificate)) {
                    known.insert(certificate);
                    trusted.append(certificate);
                }
            }
        };
        const qsizetype before = trusted.size();
        add(QSslConfiguration::systemCaCertificates());
        add(bundledRootCertificates());
        if (trusted.size() == before)
            return;
        configuration.setCaCertificates(trusted);
        QSslConfiguration::setDefaultConfiguration(configuration);
    } catch (...) {
        // Start-up goes on without the carried roots.
    }
}

} // namespace kirt
