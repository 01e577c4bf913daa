#pragma once

#include "models/daily_band_entry.h"
#include "models/day_log_entry.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class DailyBandStore;
class DeviceStore;
struct UploadGate;
class SupabaseDailyBandPlanStore;

// What the daily plan asks of the application state; each reads the state when called.
struct DailyBandCallbacks {
    std::function<void()> notify;
    // Logs a failed step; with a user key the user sees its text.
    std::function<void(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)>
        reportError;
    std::function<std::optional<QString>()> workspaceId;
    // "u_<user id>_", or "u_anon_" while nobody is signed in.
    std::function<QString()> userPrefix;
    // The day rows of this user's plan or review uploads ("saveDailyBandPlan",
    // "saveDayReview") still waiting in the replay queue; none when nothing waits.
    std::function<QList<QJsonObject>(const QString &kind)> pendingRows;
};

// The user's day plans: for each day the planned tasks and breaks, the meetings released for
// planning and ticked off, the day log and the review. Every change goes into memory at once,
// then to the device and, with a workspace active, to the day's backend row. The uploads run
// one after another in the order the changes were made, each with its day as memory holds it
// when its turn comes, so no upload of a day overtakes a newer one. The plan shows today or
// up to three days ahead.
class DailyBandController : public QObject {
    Q_OBJECT
public:
    static constexpr int maxDayOffset = 3;

    // The stores outlive the controller.
    DailyBandController(SupabaseDailyBandPlanStore &planStore, DailyBandStore &store, DailyBandCallbacks callbacks,
        QObject *parent = nullptr);
    ~DailyBandController() override;

    // --- Reading
    // Today plus the day offset.
    QDate dailyBandDay() const;
    int dayOffset() const { return _dayOffset; }
    QList<DailyBandEntry> dailyBandEntries();
    QList<DailyBandEntry> dailyBandEntriesOf(const QDate &day);
    QSet<QString> dailyBandReleasedKeys();
    QSet<QString> dailyBandCheckedKeys();
    QList<DayLogEntry> dayLogOf(const QDate &day);
    std::optional<QString> dayNoteOf(const QDate &day) const;
    std::optional<QDateTime> dayReviewedAt(const QDate &day) const;

    // --- Changing the shown day's plan
    // Places a task, or a new break ("break:new:" and its minutes, 15 when they do not read),
    // on the shown day: before beforeId, at atMin when it is pinned, else at the end.
    void planOnDailyBand(const QString &id, std::optional<qint64> atMin = std::nullopt,
        std::optional<QString> beforeId = std::nullopt, qint64 notBeforeMin = 0);
    void removeFromDailyBand(const QString &id);
    void setDailyBandBreakPinned(const QString &id, bool pinned, qint64 atMin);
    // Done at the break's end when it was pinned and that end has passed, else now.
    void setDailyBandBreakDone(const QString &id, bool done);
    void setDailyBandReleased(const QStringList &keys, bool add);
    void setDailyBandChecked(const QStringList &keys, bool add);
    // Clamped to 0..3.
    void setDailyBandOffset(int days);

    // --- Review of a day
    // Complete once the review has been uploaded (or could not be).
    QCoro::Task<void> setDayNote(QDate day, QString text);
    QCoro::Task<void> setDayReviewed(QDate day, bool reviewed);
    // Takes the task off the day (today or later) and marks it parked in the day's log.
    void parkFromReview(const QDate &day, const QString &id);
    // Puts the task at the end of the next day (today at the earliest), counts the carry-over
    // there and marks it moved on the reviewed day.
    void carryOverFromReview(const QDate &day, const QString &id);
    // Merges the backend's row of the day. True when merged or when the backend has none; false
    // without a workspace, after a switch meanwhile, or on failure.
    QCoro::Task<bool> loadReviewDay(QDate day);

    // --- Loading
    // Merges the workspace's rows from yesterday on, and uploads the days from today to three
    // days ahead that only this device holds.
    QCoro::Task<void> loadDailyBandFromServer();

    // Uploads queued or running.
    bool uploadsPending() const { return _uploadsIssued != _uploadsDone; }

private:
    struct DayKeys {
        QString prefix;
        QString workspace; // the workspace id, or "none"
        QString stamp;
        QString plan;
        QString released;
        QString checked;
        QString log;
    };
    enum class Upload { Plan, Review };

    static QDate today();
    QString dayPrefix() const;
    DayKeys keysOf(const QDate &day, const std::optional<QString> &workspaceId) const;
    DayKeys keysOf(const QDate &day) const;
    static DeviceStore *device();
    QList<DailyBandEntry> entriesOf(const DayKeys &keys);
    QSet<QString> releasedOf(const DayKeys &keys);
    QSet<QString> checkedOf(const DayKeys &keys);
    QList<DayLogEntry> logOf(const DayKeys &keys);
    static qint64 logMinuteOf(const QDate &day);

    void storePlan(const QDate &day, const QList<DailyBandEntry> &entries);
    void storeLog(const QDate &day, const QList<DayLogEntry> &log);
    void storeMeetingSet(bool released, const QStringList &keys, bool add);
    void purgeDevice(const QString &prefix);
    void leaveDay(const QDate &day, const QString &id, bool moved);
    void takePendingRows(const QString &prefix, const QString &workspaceId, const QDate &from, const QDate &until);
    void queueUpload(const QDate &day);
    QCoro::Task<void> upload(Upload kind, QString prefix, QString workspaceId, QDate day);
    QCoro::Task<void> sendPlan(QString workspaceId, QDate day);
    // Uploads the day's review, which loads leave alone in memory until it has gone out.
    QCoro::Task<void> sendReviewChange(QString key, QString prefix, QString workspaceId, QDate day);
    QCoro::Task<void> sendReview(QString workspaceId, QDate day);
    void report(const QString &where, const QString &error, const std::optional<QString> &userKey = std::nullopt);

    SupabaseDailyBandPlanStore &_planStore;
    DailyBandStore &_store;
    DailyBandCallbacks _callbacks;
    int _dayOffset = 0;
    qint64 _uploadsIssued = 0;
    qint64 _uploadsDone = 0;
    // Opened when the last upload issued has ended; the next one waits for it.
    std::shared_ptr<UploadGate> _lastUpload;
};

} // namespace kirt
