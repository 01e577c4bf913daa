/*
 * Gives QML a status kind to write and the look that follows from it to read. One changed signal
 * serves all the properties, since a new kind can alter colour, glyph and progress together. Only
 * the kind is held here.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kirt {

// The colour and icon of EmailAccountStatusBox for its kind.
class AccountStatusBoxModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QString glyph READ glyph NOTIFY changed)
    Q_PROPERTY(bool progress READ progress NOTIFY changed)
public:
    explicit AccountStatusBoxModel(QObject *parent = nullptr);

    QString kind() const { return _kind; }
    void setKind(const QString &kind);
    QColor color() const;
    QString glyph() const;
    bool progress() const;

signals:
    void changed();

private:
    QString _kind;
};

} // namespace kirt
