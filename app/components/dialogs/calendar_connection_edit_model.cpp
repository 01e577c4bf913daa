/*
 * Lets the user rename and recolour a connected Microsoft 365 or Google calendar in a dialog. The
 * two entry functions read the connection from the application state, turn it into starting values
 * and open the dialog around a fresh model. The model holds the edits in memory; saving asks the
 * dialog to close and then calls the save function, which starts the matching operation on the
 * state. The entry functions finish once the dialog has closed, without waiting for that
 * operation.
 */
#include "calendar_connection_edit_model.h"

#include "dialog_launch.h"

#include "functions/calendar_name.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

#include <memory>
#include <optional>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

const QString m365BrandColor = u"#00A4EF"_s;
const QString googleBrandColor = u"#4285F4"_s;

// Blank text counts as missing, so a stored value of nothing but spaces gives the fallback; other
// text comes back untrimmed.
QString textOr(const std::optional<QString> &text, const QString &fallback)
{
    return text && !text->trimmed().isEmpty() ? *text : fallback;
}

} // namespace

CalendarConnectionEditValues m365CalendarEditValues(const M365Connection &connection)
{
    return {connection.name.value_or(QString()), textOr(connection.accountEmail, u"Microsoft 365"_s),
        textOr(connection.color, m365BrandColor), m365BrandColor};
}

CalendarConnectionEditValues googleCalendarEditValues(const GoogleConnection &connection)
{
    return {connection.name.value_or(QString()), connection.displayName(), textOr(connection.color, googleBrandColor),
        googleBrandColor};
}

CalendarConnectionEditModel::CalendarConnectionEditModel(
    const CalendarConnectionEditValues &values, SaveFunction save, QObject *parent)
    : QObject(parent)
    , _values(values)
    , _save(std::move(save))
    , _name(values.initialName.left(maxCalendarNameLength))
    , _color(values.initialColor)
{
}

void CalendarConnectionEditModel::setName(const QString &name)
{
    // Compared after cutting, so typing past the limit leaves the name as it is and sends no
    // signal.
    const QString cut = name.left(maxCalendarNameLength);
    if (cut == _name)
        return;
    _name = cut;
    emit changed();
}

int CalendarConnectionEditModel::maxNameLength() const
{
    return int(maxCalendarNameLength);
}

void CalendarConnectionEditModel::chooseColor(const QString &color)
{
    if (color == _color)
        return;
    _color = color;
    emit changed();
}

void CalendarConnectionEditModel::save()
{
    // The dialog and this model go once it closes: the values are copied first.
    const SaveFunction save = _save;
    const QString name = _name;
    const QString color = _color;
    emit closeRequested();
    // An empty function is allowed; the dialog then closes without storing anything.
    if (save)
        save(name, color);
}

QCoro::Task<void> openCalendarConnectionEditDialog(
    QQuickItem *context, CalendarConnectionEditValues values, CalendarConnectionEditModel::SaveFunction save)
{
    // Made without a parent because the dialog it will belong to needs it as a property first.
    // Once the dialog exists it owns the model and deletes it with itself; if opening fails, the
    // model is deleted here.
    auto *model = new CalendarConnectionEditModel(values, std::move(save));
    QVariantMap properties;
    properties.insert(u"model"_s, QVariant::fromValue<QObject *>(model));
    QObject *dialog = openDialogView(context, u"CalendarConnectionEditDialog"_s, properties);
    if (dialog)
        model->setParent(dialog);
    else
        delete model;
    const auto closing = std::make_unique<DialogClosing>(dialog);
    co_await closing->wait();
}

QCoro::Task<void> openM365CalendarEditDialog(QQuickItem *context)
{
    // A guarded pointer, because the dialog can stay open for long and the save function has to
    // notice when the state has gone by then.
    const QPointer<AppState> state(AppState::of());
    if (!state || !state->calendarState().m365Connection)
        co_return;
    const CalendarConnectionEditValues values = m365CalendarEditValues(*state->calendarState().m365Connection);
    // The operation applies the change at once and puts the old values back when the write
    // fails; the dialog does not wait for it.
    const auto save = [state](const QString &name, const QString &color) {
        if (state)
            QCoro::connect(state->setM365Details(name, color), state.data(), [] {});
    };
    QCoro::Task<void> dialog = openCalendarConnectionEditDialog(context, values, save);
    co_await std::move(dialog);
}

QCoro::Task<void> openGoogleCalendarEditDialog(QQuickItem *context, QString connectionId)
{
    const QPointer<AppState> state(AppState::of());
    const std::optional<GoogleConnection> connection = state ? state->googleConnectionById(connectionId) : std::nullopt;
    if (!connection)
        co_return;
    const CalendarConnectionEditValues values = googleCalendarEditValues(*connection);
    // The id is copied into the function, so the save names the same connection the dialog was
    // opened for.
    const auto save = [state, connectionId](const QString &name, const QString &color) {
        if (state)
            QCoro::connect(state->setGoogleDetails(connectionId, name, color), state.data(), [] {});
    };
    QCoro::Task<void> dialog = openCalendarConnectionEditDialog(context, values, save);
    co_await std::move(dialog);
}

} // namespace kirt
