/*
 * Backs the general settings page by turning the shared AppState into texts, lists and indices,
 * and by sending the user's choices back to it. It keeps no copy of the settings: getters read the
 * state at each call, and only the looked-up texts are stored. A change in the state runs
 * refresh(), which rebuilds those texts and emits changed. The state may be absent, in which case
 * getters give defaults and setters do nothing. List positions and hours are converted here, so
 * the labels and the index methods have to stay in step.
 */
#include "settings_general_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "integrations/supabase_service.h"
#include "models/workspace.h"

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// The hours a list falls back to when the current one is not among its rows.
constexpr int defaultStartHour = 8;
// Together with the start hour, this is also the window reported when there is no state.
constexpr int defaultEndHour = 18;

// Every text of the page, looked up in the state's language, so that a language other than
// German reads as English.
const QStringList textKeys {
    u"settings_general_language"_s,
    u"settings_work_hours_work_hours_daily_capacity"_s,
    u"settings_work_hours_start_time"_s,
    u"settings_work_hours_end_time"_s,
    u"settings_work_hours_highlight_daily_capacity_outline"_s,
    u"settings_work_days_label"_s,
    u"settings_email_notify_title"_s,
    u"settings_email_notify_desc"_s,
    u"settings_email_notify_reminders"_s,
    u"settings_email_notify_reminders_desc"_s,
    u"settings_email_notify_overdue"_s,
    u"settings_email_notify_overdue_desc"_s,
    u"settings_email_notify_hour"_s,
    u"settings_update_mails_title"_s,
    u"settings_update_mails_label"_s,
    u"settings_update_mails_desc"_s,
};

// Pads on the left, so 8 becomes "08" and 17 stays as it is.
QString twoDigits(int hour)
{
    return QString::number(hour).rightJustified(2, u'0');
}

} // namespace

const QList<int> &SettingsGeneralModel::notifyHourChoices()
{
    static const QList<int> hours {5, 6, 7, 8, 9, 12, 17, 20};
    return hours;
}

// pickPreset() takes a position in this list, so its order has to be the same in both languages.
// Only the full-day label is looked up.
QList<SettingsGeneralModel::Preset> SettingsGeneralModel::presetWindows(bool german)
{
    return {{u"8:00 – 17:00 (9h)"_s, 8, 17},
        {u"9:00 – 17:00 (8h)"_s, 9, 17},
        {u"8:00 – 18:00 (10h)"_s, 8, 18},
        {AppTranslations::t(u"settings_work_hours_full_day_preset"_s, german), 0, 24}};
}

QString SettingsGeneralModel::workHourLabel(int hour)
{
    return twoDigits(hour) + u":00 Uhr"_s;
}

SettingsGeneralModel::SettingsGeneralModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    // The refresh below runs even without a state, so the texts are filled from the start.
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsGeneralModel::refresh);
    refresh();
}

bool SettingsGeneralModel::german() const
{
    return _state && _state->isGerman();
}

// Runs on each change of the state, not only of the language, because changed also tells the page
// to read the other values again.
void SettingsGeneralModel::refresh()
{
    QVariantMap texts;
    for (const QString &key : textKeys)
        texts.insert(key, AppTranslations::t(key, german()));
    _texts = texts;
    emit changed();
}

QVariantList SettingsGeneralModel::languageTiles() const
{
    const bool isGerman = german();
    return {QVariantMap {{u"code"_s, u"DE"_s}, {u"name"_s, u"Deutsch"_s}, {u"second"_s, u"German"_s},
                {u"value"_s, u"de"_s}, {u"selected"_s, isGerman}},
        QVariantMap {{u"code"_s, u"EN"_s}, {u"name"_s, u"English"_s}, {u"second"_s, u"Englisch"_s},
            {u"value"_s, u"en"_s}, {u"selected"_s, !isGerman}}};
}

bool SettingsGeneralModel::showUpdateMailsCard() const
{
    return !SupabaseService::isGuestSession();
}

QString SettingsGeneralModel::workspacePill() const
{
    QString name;
    if (_state) {
        if (const std::optional<Workspace> workspace = _state->activeWorkspace())
            name = workspace->name;
    }
    if (name.isEmpty())
        name = u"Workspace"_s;
    return AppTranslations::t(u"settings_work_hours_workspace_label"_s, german(), {{u"name"_s, name}});
}

// Row and hour are the same number here, 0 to 23.
QStringList SettingsGeneralModel::startHourLabels() const
{
    QStringList labels;
    for (int hour = 0; hour <= 23; ++hour)
        labels << workHourLabel(hour);
    return labels;
}

// Starts at 1 and runs to 24, so each hour sits one row lower than its number: 17 is row 16.
QStringList SettingsGeneralModel::endHourLabels() const
{
    QStringList labels;
    for (int hour = 1; hour <= 24; ++hour)
        labels << workHourLabel(hour);
    return labels;
}

int SettingsGeneralModel::currentStart() const
{
    return _state ? _state->workStartHour() : defaultStartHour;
}

int SettingsGeneralModel::currentEnd() const
{
    return _state ? _state->workEndHour() : defaultEndHour;
}

// An hour outside 0 to 23 selects the row of the default, 8.
int SettingsGeneralModel::startIndex() const
{
    const int start = currentStart();
    return start >= 0 && start <= 23 ? start : defaultStartHour;
}

int SettingsGeneralModel::endIndex() const
{
    const int end = currentEnd();
    // The range is checked on the hour and one is taken off afterwards: 24 gives row 23, and an
    // invalid 30 becomes 18 and gives row 17.
    return (end >= 1 && end <= 24 ? end : defaultEndHour) - 1;
}

QVariantList SettingsGeneralModel::presets() const
{
    const int start = currentStart();
    const int end = currentEnd();
    QVariantList list;
    // Compared with the stored hours themselves, so a window such as 7 to 15 leaves all presets
    // unselected.
    for (const Preset &preset : presetWindows(german()))
        list << QVariantMap {{u"label"_s, preset.label}, {u"start"_s, preset.start}, {u"end"_s, preset.end},
            {u"selected"_s, preset.start == start && preset.end == end}};
    return list;
}

QVariantList SettingsGeneralModel::workDays() const
{
    // Without a state all seven days count as on.
    const QList<int> days = _state ? _state->workDays() : QList<int> {1, 2, 3, 4, 5, 6, 7};
    QVariantList list;
    for (int day = 1; day <= 7; ++day)
        list << QVariantMap {{u"day"_s, day},
            {u"label"_s, AppTranslations::t(u"date_weekday_short_"_s + QString::number(day), german())},
            {u"on"_s, days.contains(day)}};
    return list;
}

QColor SettingsGeneralModel::dayOnFill() const
{
    if (!_state)
        return {};
    QColor fill = _state->primaryColor();
    // Only the opacity differs between the themes; the dark one gets twice as much.
    fill.setAlphaF(_state->isDarkMode() ? 0.24f : 0.12f);
    return fill;
}

bool SettingsGeneralModel::outlineOn() const
{
    return _state && _state->capacityFeatureEnabled();
}

bool SettingsGeneralModel::emailTaskReminders() const
{
    return _state && _state->emailTaskReminders();
}

bool SettingsGeneralModel::emailOverdueDigest() const
{
    return _state && _state->emailOverdueDigest();
}

QVariantList SettingsGeneralModel::notifyHours() const
{
    // -1 is not among the choices, so nothing is selected without a state. A stored hour that is
    // not offered, such as 10, has the same effect.
    const int stored = _state ? _state->emailNotifyHour() : -1;
    QVariantList list;
    for (const int hour : notifyHourChoices())
        list << QVariantMap {
            {u"hour"_s, hour}, {u"label"_s, QString(twoDigits(hour) + u":00"_s)}, {u"selected"_s, hour == stored}};
    return list;
}

bool SettingsGeneralModel::updateMailsOn() const
{
    // A choice that has not been made yet reads as off.
    return _state && _state->updateMails().value_or(false);
}

QColor SettingsGeneralModel::selectedFill() const
{
    return _state ? _state->selectedFillColor() : QColor();
}

void SettingsGeneralModel::pickLanguage(const QString &code)
{
    // Nothing is updated here; the page follows once the state reports its change.
    if (_state)
        _state->setLanguage(code);
}

void SettingsGeneralModel::pickStartIndex(int index)
{
    if (_state && index >= 0 && index <= 23)
        _state->setWorkStartHour(index);
}

void SettingsGeneralModel::pickEndIndex(int index)
{
    // Undoes the shift of endHourLabels(): row 16 stores 17, and row 23 stores 24.
    if (_state && index >= 0 && index <= 23)
        _state->setWorkEndHour(index + 1);
}

void SettingsGeneralModel::pickPreset(int index)
{
    const QList<Preset> windows = presetWindows(german());
    // Start and end go over in one call, so they are not stored one after the other.
    if (_state && index >= 0 && index < windows.size())
        _state->setWorkHours(windows[index].start, windows[index].end);
}

void SettingsGeneralModel::toggleDay(int day)
{
    if (_state)
        _state->toggleWorkDay(day);
}

void SettingsGeneralModel::setOutline(bool on)
{
    if (_state)
        _state->setShowTodayCapacityOutline(on);
}

void SettingsGeneralModel::setEmailTaskReminders(bool on)
{
    if (_state)
        _state->setEmailTaskReminders(on);
}

void SettingsGeneralModel::setEmailOverdueDigest(bool on)
{
    if (_state)
        _state->setEmailOverdueDigest(on);
}

void SettingsGeneralModel::pickNotifyHour(int hour)
{
    // Takes the hour itself and not a position in the list, unlike the work-hour pickers.
    if (_state)
        _state->setEmailNotifyHour(hour);
}

void SettingsGeneralModel::setUpdateMails(bool on)
{
    if (_state)
        _state->setUpdateMails(on);
}

} // namespace kirt
