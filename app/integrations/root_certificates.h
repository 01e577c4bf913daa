#pragma once

#include <QList>

class QSslCertificate;
class QUrl;

namespace kirt {

// The public roots the app carries so that its TLS connections also reach servers whose chains
// end in them on systems whose own store lacks them (older Windows installations).

// The carried roots, read from the app's resources.
QList<QSslCertificate> bundledRootCertificates();
// Adds the carried roots to the process's default TLS configuration, keeping every root it
// trusts already. Roots that cannot be read are skipped; never fails, and a second call adds
// nothing twice. Reading the system's roots takes a good part of a start, so the start only
// begins it in the background (startReadingRootCertificates) and the first TLS connection
// finishes it (trustRootCertificatesFor).
void trustBundledRootCertificates();
// Starts reading the system's and the carried roots on a worker thread; returns at once.
void startReadingRootCertificates();
// Waits for a read that startReadingRootCertificates began, if it still runs. Called before the
// app ends: the read runs inside the TLS library, which the ending process takes down.
void finishReadingRootCertificates();
// Before a request to `url`: a TLS address gets the roots in place (waiting for the background
// read when it is still running); any other address is left alone.
void trustRootCertificatesFor(const QUrl &url);
// Whether the roots are in the default TLS configuration yet.
bool rootCertificatesTrusted();

} // namespace kirt
