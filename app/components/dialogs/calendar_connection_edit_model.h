#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

struct GoogleConnection;
struct M365Connection;

// What the edit dialog of a Google or Microsoft 365 calendar starts from.
struct CalendarConnectionEditValues {
    // The custom name, empty when the calendar has none.
    QString initialName;
    // What the calendar is called without a custom name; the name field's hint.
    QString fallbackLabel;
    QString initialColor;
    // The service's own colour, always the first swatch, so a custom colour can be undone.
    QString brandColor;

    friend bool operator==(const CalendarConnectionEditValues &, const CalendarConnectionEditValues &) = default;
};

CalendarConnectionEditValues m365CalendarEditValues(const M365Connection &connection);
CalendarConnectionEditValues googleCalendarEditValues(const GoogleConnection &connection);

// The name and badge colour of one connected calendar while its dialog is open. Nothing is
// stored until Save, which hands on the name as typed: the state's operations trim and cut it.
class CalendarConnectionEditModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by openCalendarConnectionEditDialog")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString fallbackLabel READ fallbackLabel CONSTANT)
    Q_PROPERTY(QString color READ color NOTIFY changed)
    Q_PROPERTY(QString brandColor READ brandColor CONSTANT)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT)
public:
    using SaveFunction = std::function<void(const QString &name, const QString &color)>;

    CalendarConnectionEditModel(const CalendarConnectionEditValues &values, SaveFunction save, QObject *parent = nullptr);

    QString name() const { return _name; }
    // Longer text is cut to the field's limit, as the field itself does with a paste.
    void setName(const QString &name);
    QString fallbackLabel() const { return _values.fallbackLabel; }
    QString color() const { return _color; }
    QString brandColor() const { return _values.brandColor; }
    int maxNameLength() const;

    Q_INVOKABLE void chooseColor(const QString &color);
    // Closes the dialog, then hands the name and colour to the save function.
    Q_INVOKABLE void save();

signals:
    void changed();
    void closeRequested();

private:
    CalendarConnectionEditValues _values;
    SaveFunction _save;
    QString _name;
    QString _color;
};

// Opens the edit dialog over the window of `context`; `save` runs after it has closed by Save.
// Completes when the dialog has closed.
QCoro::Task<void> openCalendarConnectionEditDialog(
    QQuickItem *context, CalendarConnectionEditValues values, CalendarConnectionEditModel::SaveFunction save);
// The dialog for the Microsoft 365 calendar, saving through the application state; nothing
// without a connection.
QCoro::Task<void> openM365CalendarEditDialog(QQuickItem *context);
// The dialog for one Google connection; nothing for an unknown id.
QCoro::Task<void> openGoogleCalendarEditDialog(QQuickItem *context, QString connectionId);

} // namespace kirt
