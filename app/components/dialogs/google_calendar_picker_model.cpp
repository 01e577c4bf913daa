/*
 * Backs the dialog in which a user ticks the calendars of one Google connection to sync. The
 * opening function creates the model, hands it to the dialog and queues one load, which fetches
 * the list and derives the ticks from the stored ids. Ticks then change through toggle, and save
 * turns them into ids for the application state after asking the dialog to close. The model can be
 * destroyed during the fetch or by that closing, so both paths work from guarded pointers and
 * local copies.
 */
#include "google_calendar_picker_model.h"

#include "dialog_launch.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "models/google_connection.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <memory>
#include <optional>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// Google's own blue, for a calendar that brings no colour.
const QColor googleBlue {0x42, 0x85, 0xF4};

// The calendar every account has; what a connection without stored ids syncs.
const QString primaryCalendarId = u"primary"_s;

} // namespace

QColor googleCalendarSymbolColor(const GoogleCalendarInfo &calendar)
{
    return hexToColor(calendar.color, googleBlue);
}

GoogleCalendarPickerModel::GoogleCalendarPickerModel(AppState *state, const QString &connectionId, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _connectionId(connectionId)
{
    // Without a state or a matching connection the name stays empty, and the title falls back to
    // "Google".
    if (_state) {
        if (const std::optional<GoogleConnection> connection = _state->googleConnectionById(_connectionId))
            _displayName = connection->displayName();
    }
    // The title is translated on each read, so a language switch has to announce it again.
    connect(TextLookup::instance(), &TextLookup::changed, this, &GoogleCalendarPickerModel::changed);
}

QString GoogleCalendarPickerModel::title() const
{
    const QString email = _displayName.isEmpty() ? u"Google"_s : _displayName;
    return AppTranslations::t(u"google_picker_title"_s, TextLookup::instance()->isGerman(), {{u"email"_s, email}});
}

QVariantList GoogleCalendarPickerModel::calendars() const
{
    QVariantList list;
    for (const GoogleCalendarInfo &calendar : _calendars) {
        list << QVariantMap {{u"id"_s, calendar.id}, {u"name"_s, calendar.name},
            {u"color"_s, googleCalendarSymbolColor(calendar)}, {u"primary"_s, calendar.primary}};
    }
    return list;
}

QStringList GoogleCalendarPickerModel::tickedIds() const
{
    // A QSet has no fixed order; sorting gives equal selections equal lists.
    QStringList ids(_selected.cbegin(), _selected.cend());
    ids.sort();
    return ids;
}

QCoro::Task<void> GoogleCalendarPickerModel::load()
{
    if (_started || !_state)
        co_return;
    _started = true;
    // These live in the coroutine frame: after the wait no member may be touched until the guard
    // shows that the model still exists.
    const QPointer<GoogleCalendarPickerModel> self(this);
    const QPointer<AppState> state(_state);
    const QString userId = state->_currentUserIdOrEmpty();
    const std::optional<GoogleConnection> connection = state->googleConnectionById(_connectionId);
    QCoro::Task<std::optional<QList<GoogleCalendarInfo>>> listing = state->listGoogleCalendars(_connectionId);
    const std::optional<QList<GoogleCalendarInfo>> listed = co_await std::move(listing);
    if (!self || !state)
        co_return;
    // Another user signed in meanwhile: this list is not theirs to pick from.
    const bool sameUser = state->_currentUserIdOrEmpty() == userId;
    _loading = false;
    _failed = !listed || !sameUser;
    _calendars = listed && sameUser ? *listed : QList<GoogleCalendarInfo>();
    QStringList stored;
    if (connection)
        stored = connection->calendarIds;
    // The ticks are set after a failure too, but canSave stays false then because it needs a shown
    // list.
    if (stored.isEmpty())
        stored = {primaryCalendarId};
    _selected = QSet<QString>(stored.cbegin(), stored.cend());
    // The calendars property notifies through listChanged alone and the others through changed, so
    // both signals are needed.
    emit listChanged();
    emit changed();
}

void GoogleCalendarPickerModel::toggle(const QString &calendarId, bool ticked)
{
    if (ticked == _selected.contains(calendarId))
        return;
    if (ticked)
        _selected.insert(calendarId);
    else
        _selected.remove(calendarId);
    emit changed();
}

QStringList GoogleCalendarPickerModel::chosenIds() const
{
    QStringList ids;
    // Walking the list instead of the set keeps the list's order; a listing of a, b, a with both
    // ticked gives a, b.
    for (const GoogleCalendarInfo &calendar : _calendars) {
        if (_selected.contains(calendar.id) && !ids.contains(calendar.id))
            ids << calendar.id;
    }
    return ids;
}

void GoogleCalendarPickerModel::save()
{
    if (!canSave())
        return;
    // The dialog and this model go once it closes: everything the save needs is copied first.
    const QPointer<AppState> state(_state);
    const QString connectionId = _connectionId;
    const QStringList ids = chosenIds();
    emit closeRequested();
    if (state)
        QCoro::connect(state->setGoogleCalendars(connectionId, ids), state.data(), [] {});
}

QCoro::Task<void> openGoogleCalendarPicker(QQuickItem *context, QString connectionId)
{
    auto *model = new GoogleCalendarPickerModel(AppState::of(), connectionId);
    QVariantMap properties;
    properties.insert(u"model"_s, QVariant::fromValue<QObject *>(model));
    QObject *dialog = openDialogView(context, u"GoogleCalendarPickerDialog"_s, properties);
    // The dialog owns the model from here on; if none opened, nothing else would free it.
    if (dialog)
        model->setParent(dialog);
    else
        delete model;
    const auto closing = std::make_unique<DialogClosing>(dialog);
    if (dialog) {
        // Loading starts once the dialog has had its first frame, so the spinner shows at once.
        const QPointer<GoogleCalendarPickerModel> guard(model);
        QTimer::singleShot(0, model, [guard] {
            if (guard)
                QCoro::connect(guard->load(), guard.data(), [] {});
        });
    }
    co_await closing->wait();
}

} // namespace kirt
