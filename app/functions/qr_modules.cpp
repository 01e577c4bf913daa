#include "functions/qr_modules.h"

#include <qrencode.h>

#include <memory>

namespace kirt {

QrModules qrModules(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the encoder pick the smallest version that holds the data.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(
            int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    const int side = code->width;
    QrModules rows(side);
    for (int r = 0; r < side; ++r) {
        QList<bool> &row = rows[r];
        row.resize(side);
        // The lowest bit of each byte tells whether the module is dark; the others describe
        // which part of the symbol it belongs to.
        for (int c = 0; c < side; ++c)
            row[c] = code->data[r * side + c] & 1;
    }
    return rows;
}

} // namespace kirt
