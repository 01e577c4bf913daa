#pragma once

#include "models/calendar_series_rule.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;

namespace kirt {

class AppState;

// The title a series rule's row shows: its series label, trimmed, else "untitled".
QString seriesRuleRowTitle(const CalendarSeriesRule &rule, bool german);
// "Google · 3 days ahead": where the meetings come from (anything but Google reads as
// Microsoft 365) and how early their tasks show up.
QString seriesRuleRowDetail(const CalendarSeriesRule &rule, bool german);

// The series rules card: every rule of the user in the state's order, switched and edited
// from here. Keeps no copy of a rule's state: a switch shows its new position once the state
// has stored the rule.
class SettingsSeriesRulesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each: title, detail, enabled.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
public:
    explicit SettingsSeriesRulesModel(QObject *parent = nullptr);

    QVariantList rows() const;
    bool empty() const { return _rules.isEmpty(); }

    // Saves a copy of the row's rule with only the enabled flag changed (started, not waited
    // for); a row that is no longer listed does nothing.
    Q_INVOKABLE void setEnabled(int row, bool enabled);
    // Opens the series-rule dialog for the row's rule, titled as the row.
    Q_INVOKABLE void edit(QQuickItem *context, int row);

signals:
    void changed();

private:
    void refresh();
    bool german() const;

    QPointer<AppState> _state;
    // The rules the rows were built from, so a row's index always names the rule it shows.
    QList<CalendarSeriesRule> _rules;
};

} // namespace kirt
