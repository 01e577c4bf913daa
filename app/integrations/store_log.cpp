/*
 * Turns a caught exception into one line of text and writes it to the debug output.
 */
#include "integrations/store_log.h"

#include "integrations/backend_errors.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace kirt {

QString failureText(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the type behind the pointer is found; the pointer must hold an
        // exception.
        std::rethrow_exception(error);
    } catch (const BackendError &e) {
        return u"%1 (%2) %3"_s.arg(e.code()).arg(e.status()).arg(e.message());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_s;
    }
}

void logStoreFailure(const QString &prefix, const std::exception_ptr &error)
{
    qDebug().noquote() << prefix + failureText(error);
}

} // namespace kirt
