/*
 * Computes the module grid once per text change and keeps it, so that a repaint only fills squares
 * from the stored rows.
 */
#include "ui_qr_code_painter.h"

#include <QPainter>

#include <algorithm>

namespace kirt {

UiQrCodePainter::UiQrCodePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Scanners want hard module edges.
    setAntialiasing(false);
}

void UiQrCodePainter::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    _modules = qrModules(text);
    update();
    emit textChanged();
}

void UiQrCodePainter::paintModules(QPainter &painter, double side, const QrModules &modules)
{
    const qsizetype n = modules.size();
    if (n == 0)
        return;
    // The cell size may be fractional: 100 pixels over 21 modules gives about 4.76.
    const double cell = side / double(n);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (qsizetype i = 0; i < n; ++i) {
        const QList<bool> &row = modules[i];
        // Only set modules are filled; the others leave the background as it is, so a light ground
        // must come from elsewhere.
        for (qsizetype j = 0; j < row.size(); ++j)
            if (row[j])
                painter.fillRect(QRectF(j * cell, i * cell, cell + 0.5, cell + 0.5), Qt::black);
    }
}

void UiQrCodePainter::paint(QPainter *painter)
{
    ++_paintCount;
    paintModules(*painter, std::min(width(), height()), _modules);
}

} // namespace kirt
