/*
 * Supplies the top bar's workspace button and its menu with data read from the app state on
 * demand. The menu rows are the one thing cached: a change in the state or the texts runs refresh,
 * which rebuilds them and then tells the view to read the other properties again. A menu choice
 * comes back through choose, which either asks for the settings or starts a switch as a coroutine.
 * Its outcome is seen through the state's own change signal, not through a result handed back
 * here.
 */
#include "workspace_switcher_model.h"

#include "account_menu_rules.h"
#include "chrome_texts.h"

#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/workspace_controller.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace kirt {

namespace {
bool dark()
{
    return AppState::of()->isDarkMode();
}
} // namespace

WorkspaceSwitcherModel::WorkspaceSwitcherModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &WorkspaceSwitcherModel::refresh);
    // Some names and labels come from the text lookup, so a change there has to refresh the view
    // just as a state change does.
    connect(TextLookup::instance(), &TextLookup::changed, this, &WorkspaceSwitcherModel::refresh);
    // Fills the rows once at the start; until a first signal arrives they would otherwise stay
    // empty.
    refresh();
}

bool WorkspaceSwitcherModel::visible() const
{
    return !AppState::of()->workspaceController().workspaces().isEmpty();
}

QString WorkspaceSwitcherModel::currentId() const
{
    AppState &state = *AppState::of();
    // An id that is set but empty counts as no id and falls through to the controller's active
    // workspace.
    if (state.activeWorkspaceId() && !state.activeWorkspaceId()->isEmpty())
        return *state.activeWorkspaceId();
    const std::optional<Workspace> active = state.workspaceController().activeWorkspace();
    return active ? active->id : QString();
}

QString WorkspaceSwitcherModel::name() const
{
    const std::optional<Workspace> active = AppState::of()->workspaceController().activeWorkspace();
    if (!active || active->name.trimmed().isEmpty())
        return chromeText(QStringLiteral("workspace_switcher_workspace"));
    return active->name;
}

QColor WorkspaceSwitcherModel::markColor() const
{
    AppState &state = *AppState::of();
    const QString id = currentId();
    // An id that matches no listed workspace, such as an empty one, ends at the accent colour
    // below.
    for (const Workspace &workspace : state.workspaceController().workspaces())
        if (workspace.id == id)
            return workspaceColorOr(workspace.color, state.primaryAccentColor());
    return state.primaryAccentColor();
}

bool WorkspaceSwitcherModel::switching() const
{
    return AppState::of()->isSwitchingWorkspace();
}

QString WorkspaceSwitcherModel::tooltip() const
{
    return chromeText(QStringLiteral("workspace_switcher_switch_workspace"));
}

QString WorkspaceSwitcherModel::manageLabel() const
{
    return chromeText(QStringLiteral("workspace_switcher_manage_workspaces"));
}

QVariantList WorkspaceSwitcherModel::buildEntries() const
{
    AppState &state = *AppState::of();
    WorkspaceController &workspaces = state.workspaceController();
    QVariantList list;
    for (const WorkspaceMenuEntry &entry : workspaceMenuEntries(
             workspaces.workspaces(), currentId(), workspaces.personalWorkspaceId(), state.primaryAccentColor()))
        list << QVariantMap {{QStringLiteral("id"), entry.id},       {QStringLiteral("name"), entry.name},
                             {QStringLiteral("color"), entry.color}, {QStringLiteral("personal"), entry.personal},
                             {QStringLiteral("current"), entry.current}};
    return list;
}

QColor WorkspaceSwitcherModel::nameColor() const
{
    return dark() ? QColor(0xF7, 0xF7, 0xF4) : QColor(0x1B, 0x23, 0x25);
}

QColor WorkspaceSwitcherModel::mutedColor() const
{
    return dark() ? QColor(0x93, 0xA0, 0xA1) : QColor(0x5E, 0x69, 0x6B);
}

QColor WorkspaceSwitcherModel::menuBorderColor() const
{
    return dark() ? QColor(0x28, 0x31, 0x33) : QColor(0xC9, 0xD1, 0xD1);
}

QColor WorkspaceSwitcherModel::menuBackgroundColor() const
{
    return dark() ? QColor(0x13, 0x15, 0x1F) : QColor(Qt::white);
}

void WorkspaceSwitcherModel::choose(const QString &value)
{
    emit changed();
    switch (workspaceChoiceOf(value, currentId(), switching())) {
    case WorkspaceChoice::OpenSettings:
        emit openSettings(QStringLiteral("workspaces"));
        return;
    case WorkspaceChoice::Switch:
        // The coroutine keeps running after choose has returned. The model is given as context, so
        // the empty continuation is dropped if the model is gone by then.
        QCoro::connect(switchTo(value), this, [] {});
        return;
    case WorkspaceChoice::Nothing:
        return;
    }
}

// The id is taken by value because the coroutine outlives the caller's reference. The body uses no
// member of the model, only the app state.
QCoro::Task<void> WorkspaceSwitcherModel::switchTo(QString id)
{
    try {
        co_await AppState::of()->switchWorkspace(id);
    } catch (const std::exception &error) {
        AppState::of()->_reportError(QStringLiteral("switching workspace"), error);
    }
}

void WorkspaceSwitcherModel::refresh()
{
    QVariantList entries = buildEntries();
    if (entries != _entries) {
        _entries = std::move(entries);
        emit entriesChanged();
    }
    // Sent even when the rows are unchanged: the other properties are computed on reading, so
    // there is no old value to compare.
    emit changed();
}

} // namespace kirt
