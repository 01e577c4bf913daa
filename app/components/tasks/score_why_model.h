#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppState;

// The explanation of one node's score, taken when the dialog opens and kept as it was then.
class ScoreWhyModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // One map per reason: text, pointsText ("+12", or empty for none).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
public:
    explicit ScoreWhyModel(QObject *parent = nullptr);

    void setState(AppState *state) { _state = state; }

    QVariantList rows() const { return _rows; }
    QString totalText() const { return _totalText; }

    // Reads the node's summary from the state now; an unknown id leaves nothing to show.
    Q_INVOKABLE void capture(const QString &nodeId);

signals:
    void changed();

private:
    AppState *_state = nullptr;
    QVariantList _rows;
    QString _totalText;
};

} // namespace kirt
