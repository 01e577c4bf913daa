#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// Whether one connected calendar's events take up time: the Microsoft 365 calendar ("m365"),
// a Google connection ("google") or a CalDAV account (any other kind). Keeps nothing of its
// own: the value is read from the state at every change, so an applied flag and a restored one
// both show at once.
class CalendarAvailabilityToggleModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    // The Google connection's or CalDAV account's id; empty for "m365".
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY changed)
    Q_PROPERTY(bool checked READ checked NOTIFY changed)
public:
    explicit CalendarAvailabilityToggleModel(QObject *parent = nullptr);

    QString kind() const { return _kind; }
    void setKind(const QString &kind);
    QString accountId() const { return _accountId; }
    void setAccountId(const QString &id);

    // True when the calendar is not found or keeps no flag: a calendar counts until told not to.
    bool checked() const;
    // Writes the new flag through the state; nothing for a calendar that no longer exists.
    Q_INVOKABLE void toggle(bool value);
    // The label row's tap: the opposite of the current value.
    Q_INVOKABLE void flip();

signals:
    void changed();

private:
    bool exists() const;

    QPointer<AppState> _state;
    QString _kind;
    QString _accountId;
};

} // namespace kirt
