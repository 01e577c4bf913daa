/*
 * Accepts each family that is not blank unchanged, surrounding spaces included, and completes load
 * requests without doing any work.
 */
#include "globals/font_access.h"

#include <QCoroTask>

namespace kirt {

FontAccess::~FontAccess() = default;

QString PassThroughFonts::resolve(const QString &family) const
{
    return family.trimmed().isEmpty() ? QStringLiteral("Onest") : family;
}

QCoro::Task<void> PassThroughFonts::ensureFontLoaded(QString)
{
    co_return;
}

} // namespace kirt
