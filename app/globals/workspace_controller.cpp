/*
 * Keeps the user's workspaces in memory and carries changes of them to the device and the backend.
 * A load merges the backend rows with per-user settings or device values, then picks an active
 * workspace if the current id is not among them. The settings setters change the record first,
 * then the device, then start a background push that reads the record again when it sends.
 * Coroutines hold a QPointer to the controller and test it after waiting, before they touch
 * members. The active id itself lives behind the callbacks, not here.
 */
#include "globals/workspace_controller.h"

#include "functions/date_utils.h"
#include "functions/workspace_settings.h"
#include "integrations/supabase_workspace_store.h"
#include "support/device_store.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Whole hours of one day. The end is the hour at which the range stops, so 8 to 18 spans ten
// hours.
struct HourRange {
    int start;
    int end;
};

// Start within 0..23, end within 1..24, and the end always after the start.
HourRange clampedHours(int start, int end)
{
    // Start is at most 23, so the repair below cannot push the end past 24. For example, 22 and 5
    // become 22 to 23, and 30 and 30 become 23 to 24.
    HourRange range {std::clamp(start, 0, 23), std::clamp(end, 1, 24)};
    if (range.start >= range.end)
        range.end = range.start + 1;
    return range;
}

// Walks the week instead of the input, which sorts the days, drops duplicates and ignores numbers
// outside 1 to 7: {7, 3, 3, 9} becomes {3, 7}. An empty result means that no valid day was given.
QList<int> normalisedDays(const QList<int> &days)
{
    QList<int> normalised;
    for (int day = 1; day <= 7; ++day) {
        if (days.contains(day))
            normalised.append(day);
    }
    return normalised;
}

// The device keeps work days as a list of texts; loadWorkspaces reads them back through
// parseWorkDays.
QStringList dayTexts(const QList<int> &days)
{
    QStringList texts;
    for (int day : days)
        texts.append(QString::number(day));
    return texts;
}

// Lets the setters go on without a device store: they test for null, report the failure and still
// change memory and push.
DeviceStore *prefsOrNull()
{
    return hasSharedPrefs() ? &sharedPrefs() : nullptr;
}

} // namespace

// The store is kept by reference, so it must outlive the controller.
WorkspaceController::WorkspaceController(
    SupabaseWorkspaceStore &store, WorkspaceControllerCallbacks callbacks, QObject *parent) :
    QObject(parent), _store(store), _callbacks(std::move(callbacks))
{
}

WorkspaceController::~WorkspaceController() = default;

// The id sits in the middle of the key, so ws-2 gives "workspace_ws-2_work_start_hour". Changing
// the text of this or the keys below would leave values already on devices unread.
QString WorkspaceController::workStartHourKey(const QString &id)
{
    return u"workspace_"_s + id + u"_work_start_hour"_s;
}

QString WorkspaceController::workEndHourKey(const QString &id)
{
    return u"workspace_"_s + id + u"_work_end_hour"_s;
}

QString WorkspaceController::railStartHourKey(const QString &id)
{
    return u"workspace_"_s + id + u"_rail_start_hour"_s;
}

QString WorkspaceController::railEndHourKey(const QString &id)
{
    return u"workspace_"_s + id + u"_rail_end_hour"_s;
}

QString WorkspaceController::workDaysKey(const QString &id)
{
    return u"workspace_"_s + id + u"_work_days"_s;
}

void WorkspaceController::reportError(const QString &where, const std::exception_ptr &error)
{
    if (_callbacks.reportError)
        _callbacks.reportError(where, error);
}

// Answers a copy, which stays valid when the list is replaced. The fallback to the first workspace
// serves reading; the setters below go by the active id itself and do nothing when it is unset.
std::optional<Workspace> WorkspaceController::activeWorkspace() const
{
    const std::optional<QString> activeId = _callbacks.activeWorkspaceId();
    if (activeId) {
        for (const Workspace &workspace : _workspaces) {
            if (workspace.id == *activeId)
                return workspace;
        }
    }
    if (!_workspaces.isEmpty())
        return _workspaces.first();
    return std::nullopt;
}

// The user-wide hours count only while no workspace is loaded, because activeWorkspace falls back
// to the first one otherwise. Without the callback too, the day runs from 8 to 18.
int WorkspaceController::workStartHour() const
{
    if (const auto active = activeWorkspace())
        return int(active->workStartHour);
    return _callbacks.preferredWorkStartHour ? _callbacks.preferredWorkStartHour() : 8;
}

int WorkspaceController::workEndHour() const
{
    if (const auto active = activeWorkspace())
        return int(active->workEndHour);
    return _callbacks.preferredWorkEndHour ? _callbacks.preferredWorkEndHour() : 18;
}

// With no workspace loaded the rail covers the whole day, 0 to 24.
int WorkspaceController::railStartHour() const
{
    const auto active = activeWorkspace();
    return active ? int(active->railStartHour) : 0;
}

int WorkspaceController::railEndHour() const
{
    const auto active = activeWorkspace();
    return active ? int(active->railEndHour) : 24;
}

QList<int> WorkspaceController::workDays() const
{
    const auto active = activeWorkspace();
    return active ? active->workDays : QList<int> {1, 2, 3, 4, 5, 6, 7};
}

std::optional<QString> WorkspaceController::readStoredWorkspaceId() const
{
    DeviceStore *prefs = prefsOrNull();
    return prefs ? prefs->getString(activeWorkspaceKey) : std::nullopt;
}

void WorkspaceController::storeActiveWorkspaceId()
{
    DeviceStore *prefs = prefsOrNull();
    if (!prefs) {
        reportError(u"storeActiveWorkspaceId"_s, std::make_exception_ptr(DeviceStoreUnavailable()));
        return;
    }
    // No active id removes the key, so that an earlier workspace's id does not stay behind.
    const std::optional<QString> id = _callbacks.activeWorkspaceId();
    if (id)
        prefs->setString(activeWorkspaceKey, *id);
    else
        prefs->remove(activeWorkspaceKey);
}

QCoro::Task<void> WorkspaceController::loadWorkspaces()
{
    const QPointer<WorkspaceController> self(this);
    // Taken before the first wait and compared after each read. If it was 4 and a switch makes it
    // 5 during the first read, the second read is not started. Without the callback, only the
    // controller's destruction drops the answer.
    const qint64 generation = _callbacks.loadGeneration ? _callbacks.loadGeneration() : 0;
    // After a sign-out or a newer load the answer belongs to nobody.
    const auto dropped = [&] { return !self || (_callbacks.loadGeneration && _callbacks.loadGeneration() != generation); };
    try {
        const QJsonArray rows = co_await _store.loadWorkspaces();
        if (dropped())
            co_return;
        const std::optional<QMap<QString, QJsonObject>> settings = co_await _store.loadWorkspaceUserSettings();
        if (dropped())
            co_return;
        DeviceStore &prefs = sharedPrefs();

        QList<Workspace> loaded;
        QSet<QString> toPush;
        for (const QJsonValue &row : rows) {
            Workspace workspace = Workspace::fromJson(row.toObject());
            // A reference into the record, so it keeps naming the same field when the record is
            // reassigned below.
            const QString &id = workspace.id;
            // A backend row wins over the device. Without a row the device values are laid over
            // the record, and they are marked for a push only if the settings were read at all:
            // after a failed read a row may exist that the push would overwrite.
            if (settings && settings->contains(id)) {
                workspace = workspaceWithUserSettings(workspace, settings->value(id));
            } else {
                WorkspaceChanges changes;
                changes.workStartHour = prefs.getInt(workStartHourKey(id));
                changes.workEndHour = prefs.getInt(workEndHourKey(id));
                changes.railStartHour = prefs.getInt(railStartHourKey(id));
                changes.railEndHour = prefs.getInt(railEndHourKey(id));
                changes.workDays = parseWorkDays(prefs.getStringList(workDaysKey(id)));
                workspace = workspace.copyWith(changes);
                // An end hour alone never came from this device's own editing of the
                // workspace (the start hour is written with it), so it is not worth a push.
                if (settings
                    && (prefs.containsKey(workStartHourKey(id)) || prefs.containsKey(railStartHourKey(id))
                        || prefs.containsKey(workDaysKey(id))))
                    toPush.insert(id);
            }
            loaded.append(workspace);
        }
        _workspaces = loaded;

        // Runs after the new list is in place, because a push takes its values from that list.
        // Workspaces that had a row are copied to the device instead, where they can stand in
        // later if the row cannot be read.
        for (const Workspace &workspace : std::as_const(_workspaces)) {
            if (toPush.contains(workspace.id)) {
                _pushWorkspaceSettings(workspace.id);
            } else if (settings && settings->contains(workspace.id)) {
                prefs.setInt(workStartHourKey(workspace.id), workspace.workStartHour);
                prefs.setInt(workEndHourKey(workspace.id), workspace.workEndHour);
                prefs.setInt(railStartHourKey(workspace.id), workspace.railStartHour);
                prefs.setInt(railEndHourKey(workspace.id), workspace.railEndHour);
                prefs.setStringList(workDaysKey(workspace.id), dayTexts(workspace.workDays));
            }
        }

        // An empty answer keeps the personal id known so far, which then serves as the active id
        // below.
        if (!_workspaces.isEmpty())
            _personalWorkspaceId = _workspaces.first().id;
        const std::optional<QString> activeId = _callbacks.activeWorkspaceId();
        const bool activeLoaded = activeId && std::any_of(_workspaces.cbegin(), _workspaces.cend(), [&](const Workspace &w) {
            return w.id == *activeId;
        });
        // An active id that is among the loaded workspaces is left alone. Otherwise the first one
        // takes over in the state; the id stored on the device is not written here.
        if (!activeLoaded)
            _callbacks.setActiveWorkspaceId(_workspaces.isEmpty() ? _personalWorkspaceId : std::optional(_workspaces.first().id));
    } catch (...) {
        if (self)
            reportError(u"loading workspaces"_s, std::current_exception());
    }
}

void WorkspaceController::_pushWorkspaceSettings(const QString &id)
{
    // One mark is enough for several changes made during a send, because the repeat reads the
    // newest values. Three quick edits cause at most two sends, not four.
    if (_pushing.contains(id)) {
        _pushAgain.insert(id);
        return;
    }
    // Must come before the call: a QCoro task starts running at once, and the send removes this
    // entry when it ends.
    _pushing.insert(id);
    // Runs on by itself; the setters never wait for it.
    _sendWorkspaceSettings(id);
}

// Takes the id by value, since the coroutine outlives the caller's string.
QCoro::Task<void> WorkspaceController::_sendWorkspaceSettings(QString id)
{
    const QPointer<WorkspaceController> self(this);
    bool again = true;
    while (again) {
        // Looked up afresh on each round, so a repeat sends the current values and no iterator is
        // held across the wait. A workspace that has left the list ends the loop without a
        // request.
        const auto it = std::find_if(_workspaces.cbegin(), _workspaces.cend(), [&](const Workspace &w) { return w.id == id; });
        if (it == _workspaces.cend())
            break;
        WorkspaceHours hours;
        hours.workStartHour = int(it->workStartHour);
        hours.workEndHour = int(it->workEndHour);
        hours.railStartHour = int(it->railStartHour);
        hours.railEndHour = int(it->railEndHour);
        hours.workDays = it->workDays;
        bool saved = false;
        try {
            saved = co_await _store.saveWorkspaceUserSettings(id, hours);
        } catch (...) {
            // The store answers false for its own failures; anything else counts the same.
        }
        if (!self)
            co_return;
        // A refused write is reported but not tried again by itself; another round runs only if a
        // change came in meanwhile.
        if (!saved)
            reportError(u"saving workspace settings to Supabase"_s,
                std::make_exception_ptr(std::runtime_error("workspace_user_settings refused the write")));
        again = _pushAgain.remove(id);
    }
    // Nothing waits between the last look at _pushAgain and this removal, so a change cannot slip
    // in between and be lost: it either repeats the loop or starts a new send.
    _pushing.remove(id);
    _pushAgain.remove(id);
    if (_pushing.isEmpty())
        emit pushesSettled();
}

QCoro::Task<std::optional<Workspace>> WorkspaceController::createWorkspace(QString name, QString color)
{
    const QPointer<WorkspaceController> self(this);
    try {
        const std::optional<QJsonObject> row = co_await _store.createWorkspace(name, color);
        // A store answer of none ends quietly, without a message to the user; exceptions take the
        // path below.
        if (!self || !row)
            co_return std::nullopt;
        const Workspace created = Workspace::fromJson(*row);
        QList<Workspace> next = _workspaces;
        next.append(created);
        _workspaces = next;
        // Announces the new list before the switch, so that the workspace is already there when
        // the switch looks for it.
        _callbacks.notify();
        if (_callbacks.switchWorkspace)
            co_await _callbacks.switchWorkspace(created.id);
        co_return created;
    } catch (...) {
        if (self) {
            reportError(u"creating workspace"_s, std::current_exception());
            _callbacks.setLastError(u"app_state_could_create_workspace"_s);
            _callbacks.notify();
        }
    }
    co_return std::nullopt;
}

// Keeps the order of the list, which matters because the first entry is the fallback active
// workspace. An unknown id changes nothing.
void WorkspaceController::replaceWorkspace(const Workspace &workspace)
{
    QList<Workspace> next = _workspaces;
    for (Workspace &entry : next) {
        if (entry.id == workspace.id)
            entry = workspace;
    }
    _workspaces = next;
}

QCoro::Task<void> WorkspaceController::updateWorkspace(Workspace workspace)
{
    const bool known = std::any_of(
        _workspaces.cbegin(), _workspaces.cend(), [&](const Workspace &w) { return w.id == workspace.id; });
    if (!known)
        co_return;
    // Shown at once, before the save. The whole record is replaced, hours and work days included,
    // so the caller should start from the current one.
    replaceWorkspace(workspace);
    _callbacks.notify();
    const QPointer<WorkspaceController> self(this);
    try {
        const QJsonObject row = workspace.toJson();
        co_await _store.updateWorkspace(row);
    } catch (...) {
        if (self) {
            reportError(u"updating workspace"_s, std::current_exception());
            _callbacks.setLastError(u"app_state_could_save_workspace"_s);
            _callbacks.notify();
        }
    }
}

QCoro::Task<void> WorkspaceController::deleteWorkspace(QString id)
{
    // While no personal id is known, the first workspace is protected in its place.
    const QString personal
        = _personalWorkspaceId.value_or(_workspaces.isEmpty() ? QString() : _workspaces.first().id);
    if (id == personal || _workspaces.size() < 2) {
        _callbacks.setLastError(u"app_state_personal_workspace_cannot_deleted"_s);
        _callbacks.notify();
        co_return;
    }
    const bool wasActive = _callbacks.activeWorkspaceId() == id;
    QList<Workspace> remaining;
    for (const Workspace &workspace : std::as_const(_workspaces)) {
        if (workspace.id != id)
            remaining.append(workspace);
    }
    std::optional<QString> target;
    if (!remaining.isEmpty())
        target = remaining.first().id;
    else if (_personalWorkspaceId && *_personalWorkspaceId != id)
        target = _personalWorkspaceId;

    const QPointer<WorkspaceController> self(this);
    try {
        // Unlike an update, a delete changes the list only after the store call has succeeded, so
        // a failure leaves the workspace visible.
        co_await _store.deleteWorkspace(id);
        if (!self)
            co_return;
        _workspaces = remaining;
        if (!remaining.isEmpty())
            _personalWorkspaceId = remaining.first().id;
        // Deleting a workspace that was not active needs no switch, just fresh accounts and links.
        // The controller may be gone after that reload, hence the second test before notifying.
        if (!wasActive || !target) {
            if (_callbacks.reloadAccountsAndLinks)
                co_await _callbacks.reloadAccountsAndLinks();
            if (self)
                _callbacks.notify();
        } else if (_callbacks.switchAfterDelete) {
            co_await _callbacks.switchAfterDelete(*target);
        }
    } catch (...) {
        if (self) {
            reportError(u"deleting workspace"_s, std::current_exception());
            _callbacks.setLastError(u"app_state_could_delete_workspace"_s);
            _callbacks.notify();
        }
    }
}

// Starts from the days in force. Switching off the last remaining day yields an empty list, which
// setWorkspaceWorkDays refuses, so at least one work day stays.
void WorkspaceController::toggleWorkDay(int weekday)
{
    QList<int> days = workDays();
    if (days.contains(weekday))
        days.removeAll(weekday);
    else
        days.append(weekday);
    setWorkspaceWorkDays(days);
}

void WorkspaceController::setWorkspaceWorkDays(const QList<int> &days)
{
    const QList<int> normalised = normalisedDays(days);
    const std::optional<QString> id = _callbacks.activeWorkspaceId();
    if (normalised.isEmpty() || !id)
        return;
    const auto it = std::find_if(_workspaces.cbegin(), _workspaces.cend(), [&](const Workspace &w) { return w.id == *id; });
    if (it == _workspaces.cend())
        return;
    WorkspaceChanges changes;
    changes.workDays = normalised;
    replaceWorkspace(it->copyWith(changes));
    // Dropped after the record has changed and before the notification, so that listeners
    // recompute with the new days.
    if (_callbacks.dropCapacityCaches)
        _callbacks.dropCapacityCaches();
    _callbacks.notify();
    if (DeviceStore *prefs = prefsOrNull())
        prefs->setStringList(workDaysKey(*id), dayTexts(normalised));
    else
        reportError(u"saving workspace work days to prefs"_s, std::make_exception_ptr(DeviceStoreUnavailable()));
    _pushWorkspaceSettings(*id);
}

// Expects hours that clampedHours has been over already and does not notify; both callers do that
// afterwards.
void WorkspaceController::applyActiveHours(int startHour, int endHour, bool rail)
{
    const std::optional<QString> id = _callbacks.activeWorkspaceId();
    if (!id)
        return;
    for (const Workspace &workspace : std::as_const(_workspaces)) {
        if (workspace.id != *id)
            continue;
        WorkspaceChanges changes;
        (rail ? changes.railStartHour : changes.workStartHour) = startHour;
        (rail ? changes.railEndHour : changes.workEndHour) = endHour;
        replaceWorkspace(workspace.copyWith(changes));
        // The loop must end here, because replaceWorkspace has just swapped the list that the loop
        // variable refers to.
        break;
    }
    if (DeviceStore *prefs = prefsOrNull()) {
        prefs->setInt(rail ? railStartHourKey(*id) : workStartHourKey(*id), startHour);
        prefs->setInt(rail ? railEndHourKey(*id) : workEndHourKey(*id), endHour);
    } else {
        reportError(rail ? u"saving workspace rail range to prefs"_s : u"saving workspace work hours to prefs"_s,
            std::make_exception_ptr(DeviceStoreUnavailable()));
    }
    _pushWorkspaceSettings(*id);
}

void WorkspaceController::setWorkspaceWorkHours(int startHour, int endHour)
{
    const HourRange range = clampedHours(startHour, endHour);
    // The third value is the length in minutes: 8 to 18 gives 600. These user-wide hours are set
    // even when no workspace is active.
    if (_callbacks.setPreferredWorkHours)
        _callbacks.setPreferredWorkHours(range.start, range.end, (range.end - range.start) * 60);
    applyActiveHours(range.start, range.end, false);
    _callbacks.notify();
    if (_callbacks.savePreferences)
        _callbacks.savePreferences();
}

// The other end is kept unless the range would be empty: with an end of 18, a start of 20 gives 20
// to 21.
void WorkspaceController::setWorkStartHour(int startHour)
{
    setWorkspaceWorkHours(startHour, workEndHour());
}

// Here the start wins: with a start of 8, an end of 6 becomes 9.
void WorkspaceController::setWorkEndHour(int endHour)
{
    setWorkspaceWorkHours(workStartHour(), endHour);
}

// Changes the time rail alone; the user-wide work hours and the saved preferences stay as they
// are.
void WorkspaceController::setWorkspaceRailRange(int startHour, int endHour)
{
    const HourRange range = clampedHours(startHour, endHour);
    applyActiveHours(range.start, range.end, true);
    _callbacks.notify();
}

} // namespace kirt
