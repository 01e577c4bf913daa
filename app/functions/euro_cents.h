#pragma once

#include <QString>

namespace kirt {

// An amount of integer cents as euro text: "1.234,56 €" in German, "€1,234.56" in English.
QString formatEuroCents(qint64 cents, bool german);

} // namespace kirt
