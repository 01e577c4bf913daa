#pragma once

#include "models/calendar_series_rule.h"
#include "models/project.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>

class QQuickItem;
namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// The series-rule dialog's state: filled once from the rule when the dialog opens, never
// re-read from it. The choice lists always hold the current value, so a rule stored with an
// estimate or lead days outside the usual steps shows its own value in order.
class CalendarSeriesRuleDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by openCalendarSeriesRuleDialog")
    Q_PROPERTY(QString seriesName READ seriesName CONSTANT)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(int estimate READ estimate NOTIFY changed)
    Q_PROPERTY(int leadDays READ leadDays NOTIFY changed)
    Q_PROPERTY(QString unit READ unit NOTIFY changed)
    Q_PROPERTY(bool before READ before NOTIFY changed)
    Q_PROPERTY(QString projectId READ projectId NOTIFY changed)
    // Each a list of {value, label}, in the order shown.
    Q_PROPERTY(QVariantList estimateChoices READ estimateChoices NOTIFY changed)
    Q_PROPERTY(QVariantList leadChoices READ leadChoices NOTIFY changed)
    Q_PROPERTY(QVariantList unitChoices READ unitChoices NOTIFY changed)
    Q_PROPERTY(QVariantList beforeChoices READ beforeChoices NOTIFY changed)
    Q_PROPERTY(QVariantList projectChoices READ projectChoices NOTIFY changed)
    // The value the project choice shows: the project id when it is offered, else "".
    Q_PROPERTY(QString shownProjectId READ shownProjectId NOTIFY changed)
    Q_PROPERTY(bool showProjects READ showProjects CONSTANT)
    Q_PROPERTY(bool showDelete READ showDelete CONSTANT)
public:
    using SaveFunction = std::function<void(const CalendarSeriesRule &)>;
    using DeleteFunction = std::function<void()>;

    CalendarSeriesRuleDialogModel(const CalendarSeriesRule &rule, const QString &seriesName,
        const QList<Project> &projects, SaveFunction save, DeleteFunction remove = {}, QObject *parent = nullptr);

    QString seriesName() const { return _seriesName; }
    QString intro() const;
    QString title() const { return _title; }
    void setTitle(const QString &title);
    QString body() const { return _body; }
    void setBody(const QString &body);
    QString amountText() const { return _amountText; }
    void setAmountText(const QString &text);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    int estimate() const { return int(_estimate); }
    int leadDays() const { return int(_leadDays); }
    QString unit() const { return _unit; }
    bool before() const { return _before; }
    QString projectId() const { return _projectId.value_or(QString()); }
    QVariantList estimateChoices() const;
    QVariantList leadChoices() const;
    QVariantList unitChoices() const;
    QVariantList beforeChoices() const;
    QVariantList projectChoices() const;
    QString shownProjectId() const;
    bool showProjects() const { return !_projects.isEmpty(); }
    bool showDelete() const { return bool(_remove); }

    // A choice that comes back empty (an undefined or null value) falls back to 30 minutes,
    // 3 days, "min" and after the start; a project is taken as it comes ("" for none).
    Q_INVOKABLE void chooseEstimate(const QVariant &minutes);
    Q_INVOKABLE void chooseLeadDays(const QVariant &days);
    Q_INVOKABLE void chooseUnit(const QVariant &unit);
    Q_INVOKABLE void chooseBefore(const QVariant &before);
    Q_INVOKABLE void chooseProject(const QVariant &projectId);

    // The edited rule: the given rule with the dialog's values, the due offset clamped to 30
    // days either way.
    CalendarSeriesRule collect() const;
    // Save and delete run once the dialog has asked to close.
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

signals:
    void changed();
    void closeRequested();

private:
    CalendarSeriesRule _rule;
    QString _seriesName;
    QList<Project> _projects;
    SaveFunction _save;
    DeleteFunction _remove;
    QString _title;
    QString _body;
    QString _amountText;
    bool _enabled = true;
    qint64 _estimate = 30;
    qint64 _leadDays = 3;
    QString _unit;
    bool _before = false;
    std::optional<QString> _projectId;
};

// The estimates and lead days the dialog offers, each list holding `current` in ascending order.
QList<qint64> seriesRuleEstimateSteps(qint64 current);
QList<qint64> seriesRuleLeadDaySteps(qint64 current);

// Opens the dialog for the rule; saving and deleting go to the application state, started and
// not waited for. Projects are offered only for a rule of the active workspace, and deleting
// only for a stored rule. Completes when the dialog has closed.
QCoro::Task<void> openCalendarSeriesRuleDialog(QQuickItem *context, CalendarSeriesRule rule, QString seriesName);

} // namespace kirt
