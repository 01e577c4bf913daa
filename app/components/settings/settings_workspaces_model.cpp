/*
 * Turns the app state's workspaces into ready-made rows for a settings page, and carries the add,
 * edit and delete dialogs from opening to the state call that stores the result. Rows and title
 * are rebuilt when the state or the theme signals a change. The open functions fill one shared set
 * of dialog fields, which the dialog texts read and which save and confirmDelete use up. Closing
 * clears the dialog's kind and id, so both copy what they need before they close. The writes run
 * as coroutines that the caller does not wait for.
 */
#include "settings_workspaces_model.h"

#include "app_translations.h"
#include "components/dialogs/workspace_accounts_dialog.h"
#include "functions/color_utils.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "models/workspace.h"

#include <QCoroTask>
#include <QQuickItem>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// The colour a new workspace starts with: the first swatch.
const QString newWorkspaceColor = u"#0E6470"_s;

// The active badge's tint of the workspace colour, stronger on a dark page.
constexpr double badgeAlphaDark = 0.22;
constexpr double badgeAlphaLight = 0.14;
constexpr double activeBorderWidth = 1.4;

} // namespace

// Position and id are tested independently, so two rows can be protected at once: with three
// workspaces and the personal id at index 2, rows 0 and 2 give true and row 1 gives false. An
// index outside the list gives false.
bool isPersonalWorkspace(const QList<Workspace> &workspaces, qsizetype index, const std::optional<QString> &personalId)
{
    if (index < 0 || index >= workspaces.size())
        return false;
    return (personalId && workspaces.at(index).id == *personalId) || index == 0 || workspaces.size() < 2;
}

// A stored name made of blanks alone can never be confirmed, so an empty field does not pass by
// matching it. For the stored name " Team ", typing "Team" passes and "team" does not.
bool workspaceDeleteConfirmed(const QString &typed, const QString &storedName)
{
    const QString name = storedName.trimmed();
    return !name.isEmpty() && typed.trimmed() == name;
}

SettingsWorkspacesModel::SettingsWorkspacesModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    // The state may be absent: refresh then yields no rows, and german() answers false.
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsWorkspacesModel::refresh);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &SettingsWorkspacesModel::refresh);
    refresh();
}

bool SettingsWorkspacesModel::german() const
{
    return _state && _state->isGerman();
}

void SettingsWorkspacesModel::refresh()
{
    const QList<Workspace> workspaces = _state ? _state->workspaces() : QList<Workspace>();
    const std::optional<QString> personal = _state ? _state->personalWorkspaceId() : std::nullopt;
    const std::optional<QString> active = _state ? _state->activeWorkspaceId() : std::nullopt;
    const bool dark = ThemeTokens::instance()->isDarkMode();
    const QColor neutralBorder = ThemeTokens::instance()->divider();

    QVariantList rows;
    for (qsizetype i = 0; i < workspaces.size(); ++i) {
        const Workspace &workspace = workspaces.at(i);
        // _state needs no check here, because without a state the list is empty and the loop body
        // does not run.
        const QColor color = _state->getWorkspaceColor(workspace.id);
        const bool isActive = active && *active == workspace.id;
        const bool personalRow = isPersonalWorkspace(workspaces, i, personal);
        QColor tint = color;
        // Replaces the alpha only, so the badge keeps the hue of its workspace.
        tint.setAlphaF(dark ? badgeAlphaDark : badgeAlphaLight);
        rows << QVariantMap {{u"id"_s, workspace.id}, {u"name"_s, workspace.name}, {u"color"_s, color},
            {u"personal"_s, personalRow}, {u"active"_s, isActive},
            {u"deleteTooltip"_s, AppTranslations::t(personalRow ? u"settings_workspaces_personal_workspace_cannot_deleted"_s
                                                                : u"detail_comments_delete"_s, german())},
            {u"deleteColor"_s, personalRow ? neutralBorder : ThemeTokens::instance()->danger()},
            {u"badgeFill"_s, tint}, {u"cardBorder"_s, isActive ? color : neutralBorder},
            {u"cardBorderWidth"_s, isActive ? activeBorderWidth : 1.0}};
    }
    const QString title = AppTranslations::t(u"settings_workspaces_count"_s, german(), {{u"count"_s, workspaces.size()}});
    // Only a real change reaches the view: a row rebuilt under an open rename would end it.
    if (rows != _rows || title != _title) {
        _rows = rows;
        _title = title;
        emit changed();
    }
    // Sent even when the rows are unchanged: dialogColorValue depends on the accent colour, which
    // is not among the values compared above.
    emit dialogChanged();
}

QString SettingsWorkspacesModel::dialogTitle() const
{
    // Any kind other than delete and edit, the closed state included, gets the title for creating.
    if (_dialog == u"delete")
        return AppTranslations::t(u"settings_workspaces_delete_workspace"_s, german());
    return AppTranslations::t(_dialog == u"edit" ? u"settings_workspaces_edit_workspace"_s
                                                  : u"settings_workspaces_create_new_workspace"_s, german());
}

QString SettingsWorkspacesModel::dialogPrimary() const
{
    if (_dialog == u"delete")
        return AppTranslations::t(u"completed_tasks_delete_permanently"_s, german());
    return AppTranslations::t(_dialog == u"edit" ? u"save"_s : u"create_node_create"_s, german());
}

QColor SettingsWorkspacesModel::dialogColorValue() const
{
    const QColor accent = _state ? _state->primaryAccentColor() : ThemeTokens::instance()->primaryAccent();
    return hexToColor(_dialogColor, accent);
}

QString SettingsWorkspacesModel::deleteBody() const
{
    return AppTranslations::t(u"settings_workspaces_every_task_note_project"_s, german(), {{u"name"_s, _dialogName}});
}

void SettingsWorkspacesModel::openAdd()
{
    _dialog = u"add"_s;
    _dialogId.clear();
    _dialogName.clear();
    _dialogColor = newWorkspaceColor;
    emit dialogChanged();
}

// The dialog works on copies of the name and colour, so a picked colour stays in _dialogColor
// until save. An unknown id leaves the dialog fields as they were.
void SettingsWorkspacesModel::openEdit(const QString &id)
{
    const std::optional<Workspace> workspace = _state ? _state->getWorkspaceById(id) : std::nullopt;
    if (!workspace)
        return;
    _dialog = u"edit"_s;
    _dialogId = id;
    _dialogName = workspace->name;
    _dialogColor = workspace->color;
    emit dialogChanged();
}

void SettingsWorkspacesModel::openDelete(const QString &id)
{
    if (!_state)
        return;
    const QList<Workspace> workspaces = _state->workspaces();
    for (qsizetype i = 0; i < workspaces.size(); ++i) {
        if (workspaces.at(i).id != id)
            continue;
        // The button is disabled there; a call from elsewhere still finds no question.
        if (isPersonalWorkspace(workspaces, i, _state->personalWorkspaceId()))
            return;
        _dialog = u"delete"_s;
        _dialogId = id;
        // Keeps the name as it is at this moment; deleteEnabled compares the typed text with this
        // copy, not with the state's current name.
        _dialogName = workspaces.at(i).name;
        _dialogColor.clear();
        emit dialogChanged();
        return;
    }
}

// A second close returns early and signals nothing. Name and colour stay set after closing, which
// does no harm because each open function overwrites or clears them.
void SettingsWorkspacesModel::closeDialog()
{
    if (_dialog.isEmpty())
        return;
    _dialog.clear();
    _dialogId.clear();
    emit dialogChanged();
}

void SettingsWorkspacesModel::pickColor(const QString &hex)
{
    _dialogColor = hex;
    emit dialogChanged();
}

void SettingsWorkspacesModel::save(const QString &name, QQuickItem *context)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !_state || (_dialog != u"add" && _dialog != u"edit"))
        return;
    const bool editing = _dialog == u"edit";
    // Copied before closeDialog, which clears _dialogId and signals listeners that can run at
    // once.
    const QString id = _dialogId;
    const QString color = _dialogColor;
    closeDialog();
    if (!editing) {
        QCoro::connect(createAndOfferAccounts(QPointer<QQuickItem>(context), trimmed, color), this, [] {});
        return;
    }
    // Read afresh by id, so the changes are laid over the workspace as it is now rather than as it
    // was when the dialog opened. If it has gone meanwhile, nothing is written, though the dialog
    // is already closed.
    const std::optional<Workspace> existing = _state->getWorkspaceById(id);
    if (!existing)
        return;
    WorkspaceChanges changes;
    changes.name = trimmed;
    changes.color = color;
    QCoro::connect(_state->updateWorkspace(existing->copyWith(changes)), _state.data(), [] {});
}

// The parameters are taken by value because the coroutine goes on after save has returned;
// references to the caller's strings would dangle once it suspends.
QCoro::Task<void> SettingsWorkspacesModel::createAndOfferAccounts(QPointer<QQuickItem> context, QString name, QString color)
{
    // Both guards are locals, so they live in the coroutine frame and can still be read if the
    // model is destroyed during the wait. Going through a member such as _state at that point
    // would touch a dead object.
    const QPointer<SettingsWorkspacesModel> self(this);
    const QPointer<AppState> state = _state;
    const std::optional<Workspace> created = co_await state->createWorkspace(name, color);
    // A failed creation has told its own error; a page closed meanwhile asks nothing more.
    if (!self || !state || !context || !created)
        co_return;
    co_await showWorkspaceAccountsDialog(context, *state, *created);
}

bool SettingsWorkspacesModel::deleteEnabled(const QString &typed) const
{
    return _dialog == u"delete" && workspaceDeleteConfirmed(typed, _dialogName);
}

void SettingsWorkspacesModel::confirmDelete(const QString &typed)
{
    // Checked again here, since a call can arrive without passing through the button's enabled
    // state.
    if (!deleteEnabled(typed) || !_state)
        return;
    const QString id = _dialogId;
    closeDialog();
    QCoro::connect(_state->deleteWorkspace(id), _state.data(), [] {});
}

void SettingsWorkspacesModel::switchTo(const QString &id)
{
    if (_state)
        QCoro::connect(_state->switchWorkspace(id), _state.data(), [] {});
}

} // namespace kirt
