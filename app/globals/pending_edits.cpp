/*
 * Creates the relay on first use and parents it to the application.
 */
#include "pending_edits.h"

#include <QCoreApplication>

namespace kirt {

PendingEdits *PendingEdits::instance()
{
    static PendingEdits *relay = new PendingEdits(QCoreApplication::instance());
    return relay;
}

} // namespace kirt
