#pragma once

#include "completion_asker.h"
#include "components/kit/date_picker_model.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

struct Node;

// The choices of the partial-done dialog: minutes worked, the effort left, the day to continue
// on and a note. It starts afresh for every node: 30 minutes, effort unchanged, no date.
class PartialDoneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nodeTitle READ nodeTitle NOTIFY changed)
    Q_PROPERTY(QString remainingHeader READ remainingHeader NOTIFY changed)
    Q_PROPERTY(QVariantList workedChoices READ workedChoices NOTIFY changed)
    Q_PROPERTY(QVariantList remainingChoices READ remainingChoices NOTIFY changed)
    Q_PROPERTY(int worked READ worked NOTIFY changed)
    // -1 while the effort stays unchanged.
    Q_PROPERTY(int remaining READ remaining NOTIFY changed)
    // Which next-day chip is chosen: "none", "tomorrow", "week" or "custom".
    Q_PROPERTY(QString nextChoice READ nextChoice NOTIFY changed)
    Q_PROPERTY(QString pickLabel READ pickLabel NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(int noteMaxLength READ noteMaxLength CONSTANT)
public:
    static constexpr int noteLimit = 500;

    explicit PartialDoneModel(QObject *parent = nullptr);

    void start(const Node &node, bool isGerman, const QDate &today);

    QString nodeTitle() const { return _title; }
    QString remainingHeader() const;
    QVariantList workedChoices() const;
    QVariantList remainingChoices() const;
    int worked() const { return int(_worked); }
    int remaining() const { return _remaining ? int(*_remaining) : -1; }
    QString nextChoice() const;
    QString pickLabel() const;
    QString note() const { return _note; }
    void setNote(const QString &note);
    int noteMaxLength() const { return noteLimit; }
    std::optional<QDate> nextDate() const { return _nextDate; }

    Q_INVOKABLE void setWorked(int minutes);
    Q_INVOKABLE void setRemaining(int minutes);
    // No date for 0, else today plus that many days; forgets a day picked in the calendar.
    Q_INVOKABLE void setInDays(int days);
    // Readies the picker for the next day; false when the deadline leaves no day to offer.
    Q_INVOKABLE bool preparePicker(kirt::DatePickerModel *picker) const;
    // Takes the picker's chosen day as the next day.
    Q_INVOKABLE void takePickedDate(kirt::DatePickerModel *picker);

    PartialDoneResult result() const;

signals:
    void changed();

private:
    bool isInDays(qint64 days) const;

    QString _title;
    std::optional<QDateTime> _deadline;
    std::optional<qint64> _estimate;
    bool _german = true;
    QDate _today;
    qint64 _worked = 30;
    std::optional<qint64> _remaining;
    std::optional<QDate> _nextDate;
    bool _customDate = false;
    QString _note;
};

} // namespace kirt
