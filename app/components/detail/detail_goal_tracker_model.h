#pragma once

#include "node_editor_model.h"

#include <QColor>
#include <QVariant>

namespace kirt {

struct GoalProgress;

// The goal card: progress, status and days left, the linked-task line, and the window, mode and
// value rows with their editors. The Current, Target and Unit fields are filled from the goal
// only when another goal is shown, so what the user types is never overwritten by a value that
// changed meanwhile (the slider, another device, a reload).
class DetailGoalTrackerModel : public NodeEditorModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // The elapsed share of the window, or undefined without one.
    Q_PROPERTY(QVariant elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(bool behind READ behind NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString daysText READ daysText NOTIFY changed)
    Q_PROPERTY(QColor daysColor READ daysColor NOTIFY changed)
    Q_PROPERTY(bool subtasksMode READ subtasksMode NOTIFY changed)
    Q_PROPERTY(QString subtasksText READ subtasksText NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder NOTIFY changed)
    Q_PROPERTY(QString windowValue READ windowValue NOTIFY changed)
    Q_PROPERTY(QVariant start READ start NOTIFY changed)
    Q_PROPERTY(QVariant end READ end NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString modeValue READ modeValue NOTIFY changed)
    Q_PROPERTY(bool manualMode READ manualMode NOTIFY changed)
    Q_PROPERTY(bool metricMode READ metricMode NOTIFY changed)
    Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
    Q_PROPERTY(int sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(QString openRow READ openRow NOTIFY changed)
    Q_PROPERTY(QString currentText READ currentText NOTIFY fieldsChanged)
    Q_PROPERTY(QString targetText READ targetText NOTIFY fieldsChanged)
    Q_PROPERTY(QString unitText READ unitText NOTIFY fieldsChanged)

public:
    explicit DetailGoalTrackerModel(QObject *parent = nullptr);

    double progress() const;
    QVariant elapsed() const;
    bool behind() const;
    QString statusText() const;
    QColor statusColor() const;
    QString daysText() const;
    QColor daysColor() const;
    bool subtasksMode() const { return mode() == u"subtasks"; }
    QString subtasksText() const;
    QColor mutedColor() const;
    QColor fieldBorder() const;
    QString windowValue() const;
    QVariant start() const;
    QVariant end() const;
    QString mode() const;
    QString modeValue() const;
    bool manualMode() const { return mode() == u"manual"; }
    bool metricMode() const { return mode() == u"metric"; }
    QString valueText() const;
    int sliderValue() const;
    QString percentText() const;
    QString openRow() const { return _openRow; }
    QString currentText() const { return _currentText; }
    QString targetText() const { return _targetText; }
    QString unitText() const { return _unitText; }

    // Opens that row's editor, or closes it when it is the open one.
    Q_INVOKABLE void toggleRow(const QString &row);
    Q_INVOKABLE void closeRow();
    // Each receives a picked day at the start of that day; clearing unsets.
    Q_INVOKABLE void pickStart(const QDateTime &day);
    Q_INVOKABLE void pickEnd(const QDateTime &day);
    Q_INVOKABLE void clearStart();
    Q_INVOKABLE void clearEnd();
    Q_INVOKABLE void chooseMode(const QString &mode);
    // The manual slider; stored as a whole percentage.
    Q_INVOKABLE void moveSlider(double value);
    // Every keystroke of the three fields writes at once.
    Q_INVOKABLE void editCurrent(const QString &text);
    Q_INVOKABLE void editTarget(const QString &text);
    Q_INVOKABLE void editUnit(const QString &text);

signals:
    void fieldsChanged();

protected:
    void nodeRead(bool otherNode) override;

private:
    GoalProgress goalProgress() const;

    QString _openRow;
    QString _currentText;
    QString _targetText;
    QString _unitText;
};

} // namespace kirt
