#pragma once

#include "functions/qr_modules.h"

#include <QQuickPaintedItem>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

// The modules of a text's QR code as black squares, without anti-aliasing; each square reaches
// half a pixel into its neighbours so that no seam shows between them.
class UiQrCodePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Rows (and columns) of the code; 0 when the text is empty or fits no version.
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)
public:
    explicit UiQrCodePainter(QQuickItem *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);
    int moduleCount() const { return int(_modules.size()); }

    void paint(QPainter *painter) override;
    int paintCount() const { return _paintCount; }

    // Paints the modules into a square of side `side` from the top left corner.
    static void paintModules(QPainter &painter, double side, const QrModules &modules);

signals:
    void textChanged();

private:
    QString _text;
    QrModules _modules;
    int _paintCount = 0;
};

} // namespace kirt
