/*
 * Turns the app state's projects into display rows and runs the single dialog that adds, edits or
 * deletes one of them. Each state change rebuilds rows and title, and the view is told of them
 * when they differ. The dialog keeps its kind, a project id, a colour and a delete count; name and
 * description are looked up in the state by that id whenever they are read. Saving and deleting
 * close the dialog first, then hand the work to the state without waiting, so the rows follow once
 * the state reports a change.
 */
#include "settings_projects_model.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "models/node.h"
#include "models/project.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QDateTime>

namespace kirt {

using namespace Qt::StringLiterals;

bool nodeBelongsToProject(const Node &node, const Project &project)
{
    return node.projectId == project.id || node.project == project.id;
}

// Total counts a matching node whatever its status: three matching nodes with two "open" give open
// 2 and total 3.
ProjectNodeCounts projectNodeCounts(const Project &project, const QList<Node> &nodes)
{
    ProjectNodeCounts counts;
    for (const Node &node : nodes) {
        if (!nodeBelongsToProject(node, project))
            continue;
        ++counts.total;
        if (node.status == u"open")
            ++counts.open;
    }
    return counts;
}

std::optional<Project> projectFromDialog(const std::optional<Project> &existing, const QString &name,
    const QString &color, const QString &description, const QDateTime &now)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return std::nullopt;
    const QString trimmedDescription = description.trimmed();
    if (existing) {
        ProjectChanges changes;
        changes.name = trimmedName;
        changes.color = color;
        // Removal is passed as its own flag, which keeps a blanked description distinct from one
        // that is not being changed.
        if (trimmedDescription.isEmpty())
            changes.clearDescription = true;
        else
            changes.description = trimmedDescription;
        return existing->copyWith(changes);
    }
    Project project;
    // A `now` 1.5 seconds after the epoch gives "proj-1500".
    project.id = u"proj-"_s + QString::number(now.toMSecsSinceEpoch());
    project.name = trimmedName;
    project.color = color;
    if (!trimmedDescription.isEmpty())
        project.description = trimmedDescription;
    return project;
}

QString projectDeleteText(const QString &name, int nodeCount, bool german)
{
    QString text = AppTranslations::t(u"settings_projects_delete_confirm"_s, german, {{u"name"_s, name}});
    if (nodeCount > 0)
        text += AppTranslations::plural(u"settings_projects_delete_keeps_tasks"_s, nodeCount, german);
    return text;
}

SettingsProjectsModel::SettingsProjectsModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    // The state can be absent; the model then shows no rows and takes its accent from the theme.
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsProjectsModel::refresh);
    refresh();
}

bool SettingsProjectsModel::german() const
{
    return _state && _state->isGerman();
}

QColor SettingsProjectsModel::accent() const
{
    return _state ? _state->primaryAccentColor() : ThemeTokens::instance()->primaryAccent();
}

void SettingsProjectsModel::refresh()
{
    QVariantList rows;
    const QList<Project> projects = _state ? _state->projects() : QList<Project>();
    for (const Project &project : projects) {
        // `_state` needs no check here, because without a state the list is empty and the loop
        // body never runs.
        const ProjectNodeCounts counts = projectNodeCounts(project, _state->nodes());
        rows << QVariantMap {{u"id"_s, project.id}, {u"name"_s, project.name},
            {u"color"_s, hexToColor(project.color, accent())},
            {u"counts"_s, AppTranslations::t(u"settings_projects_open_total"_s, german(),
                              {{u"open_count"_s, counts.open}, {u"task_count"_s, counts.total}})},
            {u"description"_s, project.description.value_or(QString())},
            {u"hasDescription"_s, !project.description.value_or(QString()).isEmpty()}};
    }
    const QString title = AppTranslations::t(u"settings_projects_projects"_s, german(), {{u"count"_s, projects.size()}});
    // Only a real change reaches the view: a row rebuilt under an open rename would end it.
    if (rows != _rows || title != _title) {
        _rows = rows;
        _title = title;
        emit changed();
    }
    // Sent even when the rows are equal, since the dialog's texts, name and fallback colour are
    // read live from the state and no old copy exists to compare with.
    emit dialogChanged();
}

// Searches the state afresh on each call and returns a copy. The add dialog has an empty id, so it
// gets none, as does a project that has since been removed.
std::optional<Project> SettingsProjectsModel::dialogProject() const
{
    if (!_state || _dialogId.isEmpty())
        return std::nullopt;
    for (const Project &project : _state->projects()) {
        if (project.id == _dialogId)
            return project;
    }
    return std::nullopt;
}

QString SettingsProjectsModel::dialogTitle() const
{
    if (_dialog == u"delete")
        return AppTranslations::t(u"settings_projects_delete_project"_s, german());
    // Every kind other than "delete" and "edit", including no dialog at all, gets the create
    // wording.
    return AppTranslations::t(
        _dialog == u"edit" ? u"settings_projects_edit_project"_s : u"settings_projects_create_new_project"_s, german());
}

QString SettingsProjectsModel::dialogPrimary() const
{
    if (_dialog == u"delete")
        return AppTranslations::t(u"detail_comments_delete"_s, german());
    return AppTranslations::t(_dialog == u"edit" ? u"save"_s : u"create_node_create"_s, german());
}

QString SettingsProjectsModel::dialogName() const
{
    const std::optional<Project> project = dialogProject();
    return project ? project->name : QString();
}

QString SettingsProjectsModel::dialogDescription() const
{
    const std::optional<Project> project = dialogProject();
    return project ? project->description.value_or(QString()) : QString();
}

QColor SettingsProjectsModel::dialogColorValue() const
{
    return hexToColor(_dialogColor, accent());
}

QString SettingsProjectsModel::deleteText() const
{
    return projectDeleteText(dialogName(), _deleteCount, german());
}

void SettingsProjectsModel::openAdd()
{
    _dialog = u"add"_s;
    _dialogId.clear();
    _dialogColor = newProjectColor;
    emit dialogChanged();
}

void SettingsProjectsModel::openEdit(const QString &id)
{
    // The id has to be set before the lookup, which reads it. An unknown id is cleared again
    // before the kind is set, so it opens nothing.
    _dialogId = id;
    const std::optional<Project> project = dialogProject();
    if (!project) {
        _dialogId.clear();
        return;
    }
    _dialog = u"edit"_s;
    _dialogColor = project->color.value_or(QString());
    // An unset and an empty colour both end up here, and saving then stores the default colour in
    // the project.
    if (_dialogColor.isEmpty())
        _dialogColor = newProjectColor;
    emit dialogChanged();
}

void SettingsProjectsModel::openDelete(const QString &id)
{
    _dialogId = id;
    const std::optional<Project> project = dialogProject();
    if (!project) {
        _dialogId.clear();
        return;
    }
    _dialog = u"delete"_s;
    // The count is fixed at this moment, while the name in the question stays live.
    _deleteCount = projectNodeCounts(*project, _state->nodes()).total;
    emit dialogChanged();
}

void SettingsProjectsModel::closeDialog()
{
    if (_dialog.isEmpty())
        return;
    // The colour may stay behind, because opening add or edit sets it again.
    _dialog.clear();
    _dialogId.clear();
    _deleteCount = 0;
    emit dialogChanged();
}

void SettingsProjectsModel::pickColor(const QString &hex)
{
    _dialogColor = hex;
    emit dialogChanged();
}

void SettingsProjectsModel::save(const QString &name, const QString &description)
{
    if (!_state || (_dialog != u"add" && _dialog != u"edit"))
        return;
    // Remembered now because closing the dialog clears its kind before the choice between update
    // and add.
    const bool editing = _dialog == u"edit";
    const std::optional<Project> existing = dialogProject();
    // A project deleted elsewhere while its dialog was open is not brought back.
    if (editing && !existing) {
        closeDialog();
        return;
    }
    const std::optional<Project> project
        = projectFromDialog(existing, name, _dialogColor, description, Clock::current().now());
    if (!project)
        return;
    closeDialog();
    // The state, not this model, is the context of the empty callback, so the callback is not tied
    // to the model's lifetime.
    if (editing)
        QCoro::connect(_state->updateProject(*project), _state.data(), [] {});
    else
        QCoro::connect(_state->addProject(*project), _state.data(), [] {});
}

void SettingsProjectsModel::confirmDelete()
{
    if (!_state || _dialog != u"delete")
        return;
    // Copied first, since closing clears `_dialogId`. A second call then finds no delete dialog
    // and returns.
    const QString id = _dialogId;
    closeDialog();
    QCoro::connect(_state->deleteProject(id), _state.data(), [] {});
}

} // namespace kirt
