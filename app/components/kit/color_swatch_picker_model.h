#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kirt {

// The colours a project, tag or workspace can take, as stored ("#" and upper-case digits).
const QStringList &swatchPalette();

struct ColorSwatch {
    // The text handed back on a tap, as listed.
    QString hex;
    QColor color;
    bool selected = false;

    friend bool operator==(const ColorSwatch &, const ColorSwatch &) = default;
};

// The leading colour (when given) first, then the palette without it; letter case never counts.
// The swatch whose text equals the selected one is marked.
QList<ColorSwatch> colorSwatches(const QString &selected, const std::optional<QString> &leading);
// The same over a palette of the caller's own.
QList<ColorSwatch> colorSwatches(
    const QString &selected, const std::optional<QString> &leading, const QStringList &palette);

// The swatches of UiColorSwatchPicker.
class ColorSwatchPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY changed)
    // The colours offered; empty for the shared palette.
    Q_PROPERTY(QStringList palette READ palette WRITE setPalette NOTIFY changed)
    // Empty for none.
    Q_PROPERTY(QString leading READ leading WRITE setLeading NOTIFY changed)
    // Each: hex, color, selected.
    Q_PROPERTY(QVariantList swatches READ swatches NOTIFY changed)
    // The colour of the check mark and the selected border.
    Q_PROPERTY(QColor markColor READ markColor CONSTANT)

public:
    explicit ColorSwatchPickerModel(QObject *parent = nullptr);

    QString selected() const { return _selected; }
    void setSelected(const QString &selected);
    QStringList palette() const { return _palette; }
    void setPalette(const QStringList &palette);
    QString leading() const { return _leading; }
    void setLeading(const QString &leading);
    QVariantList swatches() const;
    QColor markColor() const { return Qt::white; }

signals:
    void changed();

private:
    QString _selected;
    QString _leading;
    QStringList _palette;
};

} // namespace kirt
