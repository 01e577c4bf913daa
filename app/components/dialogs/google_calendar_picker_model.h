#pragma once

#include "models/google_calendar_info.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The calendars of one Google connection the user picks for syncing. The list is fetched once,
// when the dialog opens; the ticks start from the connection's stored calendar ids.
class GoogleCalendarPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by openGoogleCalendarPicker")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // Each: id, name, color, primary; in the server's order. Set once, when the list is in, so
    // the rows (and the keyboard focus on them) stay while boxes are ticked.
    Q_PROPERTY(QVariantList calendars READ calendars NOTIFY listChanged)
    // The ticked calendars' ids, listed or not.
    Q_PROPERTY(QStringList tickedIds READ tickedIds NOTIFY changed)
    Q_PROPERTY(bool showList READ showList NOTIFY changed)
    Q_PROPERTY(bool noneSelected READ noneSelected NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool showSave READ showSave NOTIFY changed)
public:
    GoogleCalendarPickerModel(AppState *state, const QString &connectionId, QObject *parent = nullptr);

    QString connectionId() const { return _connectionId; }
    QString title() const;
    bool loading() const { return _loading; }
    bool failed() const { return _failed; }
    QVariantList calendars() const;
    QStringList tickedIds() const;
    const QList<GoogleCalendarInfo> &calendarList() const { return _calendars; }
    const QSet<QString> &selection() const { return _selected; }
    bool showList() const { return !_loading && !_failed; }
    // Shown under a loaded list while nothing at all is selected.
    bool noneSelected() const { return showList() && _selected.isEmpty(); }
    bool canSave() const { return showList() && !_selected.isEmpty(); }
    // After a failure only cancelling is left.
    bool showSave() const { return !_failed; }

    // Fetches the list once; a second call does nothing. Completes when the list is in, or at
    // once when the model went away meanwhile.
    QCoro::Task<void> load();
    Q_INVOKABLE void toggle(const QString &calendarId, bool ticked);
    // The ids to store: the listed calendars that are ticked, in list order. Ticked ids that
    // are not listed are dropped.
    QStringList chosenIds() const;
    // Closes the dialog, then stores the chosen ids through the application state (started,
    // not waited for). Does nothing while saving is not allowed.
    Q_INVOKABLE void save();

signals:
    void changed();
    void listChanged();
    void closeRequested();

private:
    QPointer<AppState> _state;
    QString _connectionId;
    QString _displayName;
    QList<GoogleCalendarInfo> _calendars;
    QSet<QString> _selected;
    bool _loading = true;
    bool _failed = false;
    bool _started = false;
};

// The colour of a listed calendar's symbol: its own, else Google's blue.
QColor googleCalendarSymbolColor(const GoogleCalendarInfo &calendar);

// Opens the picker for the connection over the window of `context` and starts loading its
// list once the dialog is up. Completes when the dialog has closed.
QCoro::Task<void> openGoogleCalendarPicker(QQuickItem *context, QString connectionId);

} // namespace kirt
