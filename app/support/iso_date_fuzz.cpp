// Feeds arbitrary text to the ISO-8601 reader. A moment it reads must come back as the same
// instant from the UTC text the writers send.
#include "support/iso_date.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto parsed = kirt::parseIsoDateTime(text);
    if (!parsed)
        return 0;
    if (!parsed->isValid())
        std::abort();
    const auto again = kirt::parseIsoDateTime(kirt::formatUtcIso(*parsed));
    if (!again || again->toMSecsSinceEpoch() != parsed->toMSecsSinceEpoch())
        std::abort();
    return 0;
}
