#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// Everything the design page shows apart from the glow card: mode and accent colour, vivid
// colours, tile tint, font, background style, UI scale and the reset row. It keeps no copy of a
// preference: each value is read from the state when the state changes, and every tap calls one
// state setter, the chosen tile too (it stores and saves again).
class SettingsDesignModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool grayscale READ grayscale NOTIFY changed)
    Q_PROPERTY(QStringList accentSwatches READ accentSwatches CONSTANT)
    // The swatch shown as chosen, "#RRGGBB"; empty in the greyscale preset.
    Q_PROPERTY(QString selectedAccent READ selectedAccent NOTIFY changed)
    Q_PROPERTY(QColor headerDotColor READ headerDotColor NOTIFY changed)
    Q_PROPERTY(QColor grayscaleBadgeColor READ grayscaleBadgeColor NOTIFY changed)
    // The primary colour of the font, background and scale cards: neutral in the greyscale preset.
    Q_PROPERTY(QColor cardPrimary READ cardPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryAccent READ primaryAccent NOTIFY changed)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY changed)
    Q_PROPERTY(QColor accentFill READ accentFill NOTIFY changed)
    Q_PROPERTY(QColor neutralFill READ neutralFill NOTIFY changed)
    Q_PROPERTY(QColor tileFill READ tileFill NOTIFY changed)
    Q_PROPERTY(bool vividColors READ vividColors NOTIFY changed)
    Q_PROPERTY(bool tileTint READ tileTint NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    // Each: family, category, sample, selected.
    Q_PROPERTY(QVariantList fontTiles READ fontTiles NOTIFY changed)
    // Each: id, title, description, selected.
    Q_PROPERTY(QVariantList backgroundTiles READ backgroundTiles NOTIFY changed)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY changed)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(double sliderFrom READ sliderFrom CONSTANT)
    Q_PROPERTY(double sliderTo READ sliderTo CONSTANT)
    Q_PROPERTY(double sliderStep READ sliderStep CONSTANT)
    Q_PROPERTY(double sliderTrackAlpha READ sliderTrackAlpha NOTIFY changed)
    // Each: label, value, selected.
    Q_PROPERTY(QVariantList scaleChips READ scaleChips NOTIFY changed)
    Q_PROPERTY(QString resetTitle READ resetTitle NOTIFY changed)
    Q_PROPERTY(bool resetting READ resetting NOTIFY changed)

public:
    explicit SettingsDesignModel(QObject *parent = nullptr);

    const QVariantMap &texts() const { return _texts; }
    bool dark() const;
    bool grayscale() const;
    QStringList accentSwatches() const;
    QString selectedAccent() const;
    QColor headerDotColor() const;
    QColor grayscaleBadgeColor() const;
    QColor cardPrimary() const;
    QColor primaryAccent() const;
    QColor selectedFill() const;
    QColor accentFill() const;
    QColor neutralFill() const;
    QColor tileFill() const;
    bool vividColors() const;
    bool tileTint() const;
    QString fontFamily() const;
    QVariantList fontTiles() const;
    QVariantList backgroundTiles() const;
    QString scaleText() const;
    double sliderValue() const;
    double sliderFrom() const;
    double sliderTo() const;
    double sliderStep() const;
    double sliderTrackAlpha() const;
    QVariantList scaleChips() const;
    QString resetTitle() const;
    bool resetting() const { return _resetting; }

    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void pickAccent(const QString &hex);
    Q_INVOKABLE void pickGrayscale();
    Q_INVOKABLE void setVivid(bool on);
    Q_INVOKABLE void setTileTint(bool on);
    Q_INVOKABLE void pickFont(const QString &family);
    Q_INVOKABLE void pickBackground(const QString &id);
    // A value of the slider while it moves: the nearest stop is applied and saved at once.
    Q_INVOKABLE void moveScale(double value);
    Q_INVOKABLE void pickScaleChip(int index);
    // Restores the default appearance, then says so while the page is still there.
    Q_INVOKABLE void reset();

signals:
    void changed();

private:
    void refresh();
    bool german() const;
    QCoro::Task<void> _reset();

    QPointer<AppState> _state;
    QVariantMap _texts;
    bool _resetting = false;
};

} // namespace kirt
