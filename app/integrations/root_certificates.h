#pragma once

#include <QList>

class QSslCertificate;

namespace kirt {

// The public roots the app carries so that its TLS connections also reach servers whose chains
// end in them on systems whose own store lacks them (older Windows installations).

// The carried roots, read from the app's resources.
QList<QSslCertificate> bundledRootCertificates();
// Adds the carried roots to the process's default TLS configuration, keeping every root it
// trusts already. Roots that cannot be read are skipped; never fails, and a second call adds
// nothing twice.
void trustBundledRootCertificates();

} // namespace kirt
