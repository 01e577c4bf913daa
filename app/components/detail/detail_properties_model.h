#pragma once

#include "node_editor_model.h"

#include <QColor>
#include <QVariantList>

namespace QCoro {
template<typename T> class Task;
}

class QQuickItem;

namespace kirt {

// The property rows of a node and their inline editors: work on (with hard start, postpone and
// the postponed count), deadline, reminder, effort with its menu, repeat and the series hint.
// Values, texts and colours are derived here; every edit is a whole copy of the node handed to
// the host.
class DetailPropertiesModel : public NodeEditorModel {
    Q_OBJECT
    QML_ELEMENT
    // Off in the create form: it has no postpone button.
    Q_PROPERTY(bool postponeOffered READ postponeOffered WRITE setPostponeOffered NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    // Work on
    Q_PROPERTY(QString workOnValue READ workOnValue NOTIFY changed)
    Q_PROPERTY(bool hasWorkOnDate READ hasWorkOnDate NOTIFY changed)
    Q_PROPERTY(QString workOnChipText READ workOnChipText NOTIFY changed)
    Q_PROPERTY(QColor workOnChipColor READ workOnChipColor NOTIFY changed)
    Q_PROPERTY(QColor workOnChipFill READ workOnChipFill NOTIFY changed)
    Q_PROPERTY(QColor workOnChipBorder READ workOnChipBorder NOTIFY changed)
    Q_PROPERTY(bool hardStart READ hardStart NOTIFY changed)
    Q_PROPERTY(QColor hardStartColor READ hardStartColor NOTIFY changed)
    Q_PROPERTY(QString hardStartTooltip READ hardStartTooltip NOTIFY changed)
    Q_PROPERTY(bool showPostpone READ showPostpone NOTIFY changed)
    Q_PROPERTY(QColor postponeFill READ postponeFill NOTIFY changed)
    Q_PROPERTY(QString deferredText READ deferredText NOTIFY changed)
    // Deadline
    Q_PROPERTY(QString deadlineValue READ deadlineValue NOTIFY changed)
    Q_PROPERTY(bool deadlineOverdue READ deadlineOverdue NOTIFY changed)
    Q_PROPERTY(QColor deadlineColor READ deadlineColor NOTIFY changed)
    // Reminder
    Q_PROPERTY(bool showReminderRow READ showReminderRow NOTIFY changed)
    Q_PROPERTY(QString reminderValue READ reminderValue NOTIFY changed)
    Q_PROPERTY(QVariantList reminderPills READ reminderPills NOTIFY changed)
    Q_PROPERTY(bool showReminderHint READ showReminderHint NOTIFY changed)
    // Effort
    Q_PROPERTY(QString effortValue READ effortValue NOTIFY changed)
    Q_PROPERTY(bool effortExplained READ effortExplained NOTIFY changed)
    Q_PROPERTY(QVariantList effortPresetEntries READ effortPresetEntries NOTIFY changed)
    Q_PROPERTY(QString effortCustomInitial READ effortCustomInitial NOTIFY changed)
    Q_PROPERTY(bool effortNoneShown READ effortNoneShown NOTIFY changed)
    // Repeat
    Q_PROPERTY(QString repeatValue READ repeatValue NOTIFY changed)
    Q_PROPERTY(bool recurring READ recurring NOTIFY changed)
    Q_PROPERTY(bool parentRepeats READ parentRepeats NOTIFY changed)
    Q_PROPERTY(QColor noticeFill READ noticeFill NOTIFY changed)
    Q_PROPERTY(QVariantList frequencyPills READ frequencyPills NOTIFY changed)
    Q_PROPERTY(QString intervalText READ intervalText NOTIFY changed)
    Q_PROPERTY(QString recurrenceText READ recurrenceText NOTIFY changed)
    Q_PROPERTY(bool afterCompletion READ afterCompletion NOTIFY changed)
    Q_PROPERTY(QString untilText READ untilText NOTIFY changed)
    Q_PROPERTY(bool hasUntil READ hasUntil NOTIFY changed)
    Q_PROPERTY(QColor outlineColor READ outlineColor NOTIFY changed)
    // Series hint
    Q_PROPERTY(bool seriesHintShown READ seriesHintShown NOTIFY changed)
    Q_PROPERTY(QString seriesHintText READ seriesHintText NOTIFY changed)

public:
    explicit DetailPropertiesModel(QObject *parent = nullptr);

    bool postponeOffered() const { return _postponeOffered; }
    void setPostponeOffered(bool offered);
    QColor mutedColor() const;
    QColor textColor() const;

    QString workOnValue() const;
    bool hasWorkOnDate() const;
    QString workOnChipText() const;
    QColor workOnChipColor() const;
    QColor workOnChipFill() const;
    QColor workOnChipBorder() const;
    bool hardStart() const;
    QColor hardStartColor() const;
    QString hardStartTooltip() const;
    bool showPostpone() const;
    QColor postponeFill() const;
    QString deferredText() const;

    QString deadlineValue() const;
    bool deadlineOverdue() const;
    QColor deadlineColor() const;

    bool showReminderRow() const;
    QString reminderValue() const;
    QVariantList reminderPills() const;
    bool showReminderHint() const;

    QString effortValue() const;
    bool effortExplained() const;
    QVariantList effortPresetEntries() const;
    QString effortCustomInitial() const;
    bool effortNoneShown() const;

    QString repeatValue() const;
    bool recurring() const;
    bool parentRepeats() const;
    QColor noticeFill() const;
    QVariantList frequencyPills() const;
    QString intervalText() const;
    QString recurrenceText() const;
    bool afterCompletion() const;
    QString untilText() const;
    bool hasUntil() const;
    QColor outlineColor() const;

    bool seriesHintShown() const;
    QString seriesHintText() const;

    // Work on. The row's tap picks a date first when there is none; `workOnDatePicked` then
    // tells the host to open the editor.
    QCoro::Task<bool> pickWorkOnDateNow();
    Q_INVOKABLE void pickWorkOnDate();
    Q_INVOKABLE void clearWorkOnDate();
    Q_INVOKABLE void setHardStart(bool on);
    Q_INVOKABLE void postpone();
    // Deadline.
    QCoro::Task<void> pickDeadlineNow();
    Q_INVOKABLE void pickDeadline();
    Q_INVOKABLE void clearDeadline();
    // Reminder: the pill at that place of the choices.
    Q_INVOKABLE void chooseReminder(int index);
    // Effort: a menu result (0 for none) and the custom entry's text (false when not taken).
    QCoro::Task<void> applyEffortNow(qint64 minutes);
    Q_INVOKABLE void applyEffort(int minutes);
    Q_INVOKABLE int customEffort(const QString &text) const;
    Q_INVOKABLE void clearEffort();
    // Repeat.
    Q_INVOKABLE void chooseFrequency(const QString &freq);
    Q_INVOKABLE void stepInterval(int step);
    Q_INVOKABLE void chooseAnchor(const QString &anchor);
    QCoro::Task<void> pickRecurrenceEndNow();
    Q_INVOKABLE void pickRecurrenceEnd();
    Q_INVOKABLE void clearRecurrenceEnd();
    Q_INVOKABLE void editSeriesRule(QQuickItem *context);

signals:
    void workOnDatePicked();

private:
    QString tr(const QString &key) const;

    bool _postponeOffered = true;
};

} // namespace kirt
