#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace kirt {

class AppState;

// The glow card: the number of colour stops, the stop whose colour the swatches change, the
// gradient preview, the swatches and the curated combinations. The chosen stop is the card's
// own and is never stored; every other value is read from the state and changed through it.
class SettingsGlowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int selectedStop READ selectedStop NOTIFY changed)
    // "{count} tones"; empty without glow.
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    Q_PROPERTY(QVariantList countValues READ countValues CONSTANT)
    Q_PROPERTY(QStringList countLabels READ countLabels NOTIFY changed)
    // Four stops of the preview's gradient, left to right.
    Q_PROPERTY(QVariantList previewPositions READ previewPositions NOTIFY changed)
    Q_PROPERTY(QVariantList previewColors READ previewColors NOTIFY changed)
    // Each: stop, label, color, selected.
    Q_PROPERTY(QVariantList stopTiles READ stopTiles NOTIFY changed)
    Q_PROPERTY(QStringList swatches READ swatches CONSTANT)
    // The swatch that equals the chosen stop's effective colour; empty for none.
    Q_PROPERTY(QString markedSwatch READ markedSwatch NOTIFY changed)
    // Each: name, colors (list), selected.
    Q_PROPERTY(QVariantList combinations READ combinations NOTIFY changed)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY changed)

public:
    explicit SettingsGlowModel(QObject *parent = nullptr);

    const QVariantMap &texts() const { return _texts; }
    int count() const;
    int selectedStop() const { return _selectedStop; }
    QString badge() const;
    QVariantList countValues() const;
    QStringList countLabels() const;
    QVariantList previewPositions() const;
    QVariantList previewColors() const;
    QVariantList stopTiles() const;
    QStringList swatches() const;
    QString markedSwatch() const;
    QVariantList combinations() const;
    QColor selectedFill() const;

    Q_INVOKABLE void pickCount(int count);
    Q_INVOKABLE void pickStop(int stop);
    Q_INVOKABLE void pickSwatch(const QString &hex);
    Q_INVOKABLE void pickCombination(int index);

signals:
    void changed();

private:
    void refresh();
    bool german() const;
    std::array<QColor, 3> effective() const;

    QPointer<AppState> _state;
    QVariantMap _texts;
    int _selectedStop = 1;
};

} // namespace kirt
