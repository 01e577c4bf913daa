#include "desktop_colour_scheme.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceGroup = u"org.freedesktop.appearance"_s;
const QString colourSchemeKey = u"color-scheme"_s;

// "Read" wraps the value in one variant more than the signal does; both are taken apart.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

DesktopColourScheme::DesktopColourScheme(const QDBusConnection &bus, QObject *parent) :
    QObject(parent), _bus(bus)
{
    if (!_bus.isConnected())
        return;
    // The bus finds the slot's parameters by their types' names, and a type's name is known only
    // once the type is registered: unregistered, the connection silently fails and no change
    // of the wish ever arrives.
    qRegisterMetaType<QDBusVariant>();
    _bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
        SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Asked without waiting: the start does not stand still for the portal.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    read << appearanceGroup << colourSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isValid())
            take(reply.argumentAt(0));
    });
}

void DesktopColourScheme::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colourSchemeKey)
        take(value.variant());
}

void DesktopColourScheme::take(const QVariant &value)
{
    const QVariant scheme = unwrapped(value);
    bool isNumber = false;
    const uint number = scheme.toUInt(&isNumber);
    const ColourPreference preference = colourPreferenceFromPortal(isNumber ? number : 0);
    if (preference == _preference)
        return;
    _preference = preference;
    emit changed(preference);
}

} // namespace kirt
