#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// The values of CalendarSeriesRule::copyWith; a clear flag wins over a value given for the
// same field in the same call.
struct CalendarSeriesRuleChanges {
    std::optional<QString> title;
    std::optional<qint64> estimateMin;
    std::optional<QString> projectId;
    bool clearProject = false;
    std::optional<QString> body;
    bool clearBody = false;
    std::optional<qint64> dueOffsetMin;
    std::optional<qint64> leadDays;
};

// The user's rule that turns each occurrence of one recurring synced meeting series into a
// task ("calendar_series_rules").
struct CalendarSeriesRule {
    std::optional<QString> id;               // none or empty before the first save
    QString source = QStringLiteral("m365"); // "m365" or "google"
    QString sourceUid;
    QString workspaceId;
    std::optional<QString> title;
    qint64 estimateMin = 30;
    std::optional<QString> projectId;
    // When empty, the tasks get the event's location and link instead.
    std::optional<QString> body;
    // Minutes from the occurrence's start to the task's due time; negative is before it.
    qint64 dueOffsetMin = 0;
    // Days before the occurrence on which the task shows up; 0 is on the day.
    qint64 leadDays = 3;
    bool enabled = true;
    std::optional<QString> seriesLabel;

    // Reads a row as stored, without clamping. Throws RowTypeError on a value of the wrong
    // kind.
    static CalendarSeriesRule fromJson(const QJsonObject &row);
    // The row to upsert. The numbers are clamped into the ranges the backend accepts (estimate
    // 5..1440, offset 30 days either way, lead days 0..60); blank title and project are null.
    QJsonObject toJson() const;
    // id, source, sourceUid, workspaceId and seriesLabel always stay; enabled is always given.
    CalendarSeriesRule copyWith(bool enabled, const CalendarSeriesRuleChanges &changes = {}) const;

    bool matches(const QString &eventSource, const QString &eventSourceUid) const
    {
        return source == eventSource && sourceUid == eventSourceUid;
    }

    friend bool operator==(const CalendarSeriesRule &, const CalendarSeriesRule &) = default;
};

} // namespace kirt
