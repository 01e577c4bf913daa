#pragma once

#include "models/calendar_event_item.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;

namespace kirt {

struct CalendarSeriesRule;

// The line under a recurring synced meeting that offers its series rule: what the rule does
// now, and the button that sets it up or edits it. Follows the application state.
class CalendarSeriesRuleRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The meeting's source ("m365" or "google"), its series uid and its subject.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QString sourceUid READ sourceUid WRITE setSourceUid NOTIFY changed)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(bool hasRule READ hasRule NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
public:
    explicit CalendarSeriesRuleRowModel(QObject *parent = nullptr);

    QString source() const { return _event.source; }
    void setSource(const QString &source);
    QString sourceUid() const { return _event.sourceUid; }
    void setSourceUid(const QString &uid);
    QString subject() const { return _event.subject.value_or(QString()); }
    void setSubject(const QString &subject);
    void setEvent(const CalendarEventItem &event);

    bool hasRule() const;
    bool active() const;
    QString text() const;
    QString buttonLabel() const;
    // The rule the dialog opens with: the stored one, else a new rule for this series.
    CalendarSeriesRule dialogRule() const;
    QString seriesName() const;

    // Opens the series-rule dialog over the window of `context`.
    Q_INVOKABLE void openDialog(QQuickItem *context);

signals:
    void changed();

private:
    CalendarEventItem _event;
};

} // namespace kirt
