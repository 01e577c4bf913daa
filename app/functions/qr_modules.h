#pragma once

#include <QList>
#include <QString>

namespace kirt {

// The dark (true) and light modules of a QR symbol, row by row, without the quiet zone.
using QrModules = QList<QList<bool>>;

// The QR symbol of the text's UTF-8 bytes in byte mode at error-correction level M, in the
// smallest version that holds them; empty for an empty text or one too long for any version.
QrModules qrModules(const QString &text);

} // namespace kirt
