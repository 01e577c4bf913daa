#pragma once

#include "host_rules.h"

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

namespace kirt {

// The desktop's light or dark wish, from the desktop portal's "color-scheme" setting: read once
// without waiting at start, then followed as it changes. Without a portal there is no wish.
class DesktopColourScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColourScheme(const QDBusConnection &bus, QObject *parent = nullptr);

    ColourPreference preference() const { return _preference; }

signals:
    void changed(ColourPreference preference);

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void take(const QVariant &value);

    QDBusConnection _bus;
    ColourPreference _preference = ColourPreference::None;
};

} // namespace kirt
