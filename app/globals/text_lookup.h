#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// The text lookup as the views call it: `Tr.t(key, Tr.isGerman)` in a binding. Passing the
// language flag makes every binding depend on it, so a language change or a new set of
// overrides (which notifies the same signal) re-evaluates every text on screen.
class TextLookup : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tr)
    QML_SINGLETON

    Q_PROPERTY(bool isGerman READ isGerman WRITE setGerman NOTIFY changed)

public:
    static TextLookup *instance();
    static TextLookup *create(QQmlEngine *, QJSEngine *);

    bool isGerman() const { return _german; }
    void setGerman(bool german);
    // Tells the views that the overrides under the lookup changed.
    void notifyOverridesChanged();

    // Placeholder values come as a JavaScript object; they are filled in the order written.
    Q_INVOKABLE QString t(const QString &key, bool isGerman, const QJSValue &params = {}) const;

signals:
    void changed();

private:
    explicit TextLookup(QObject *parent = nullptr);

    bool _german = true;
};

} // namespace kirt
