/*
 * Changes the projects, note folders and group titles of AppState and answers questions about
 * notes and workspaces. A project or folder change is applied in memory first, announced, saved on
 * the device and only then sent to the backend, so a failed request is reported but not rolled
 * back. Without an active workspace a project change ends quietly after the device save, while a
 * folder change sets an error. Nodes affected by a deleted project or a moved folder are edited
 * through updateNode(). The state can be destroyed while a request is under way, so the coroutines
 * hold a QPointer to it and check that before touching members again.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/supabase_board_store.h"
#include "support/clock.h"
#include "support/device_store.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The device store takes a list of strings, so each project becomes one compact JSON text. The
// order of the list is the order in which the projects are shown.
QStringList encodedEntries(const QList<Project> &projects)
{
    QStringList entries;
    entries.reserve(projects.size());
    for (const Project &project : projects)
        entries.append(QString::fromUtf8(QJsonDocument(project.toJson()).toJson(QJsonDocument::Compact)));
    return entries;
}

QJsonObject projectRow(const Project &project, const QString &workspaceId)
{
    QJsonObject row = project.toJson();
    // The caller decides the workspace; a value already under this key is replaced.
    row.insert(u"workspace_id"_s, workspaceId);
    return row;
}

// A missing text and an empty one both count as not set. A text of spaces counts as set, which
// callers that trim afterwards have to allow for.
bool isSet(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

void AppState::_saveProjects()
{
    // A failed save is reported and goes no further, so the caller still sends its change to the
    // backend.
    try {
        sharedPrefs().setStringList(_listKey(u"user_projects"_s), encodedEntries(_projects));
    } catch (...) {
        _reportError(u"saving projects to prefs"_s, std::current_exception());
    }
}

void AppState::_saveNoteFolders()
{
    try {
        // Folder names are stored as they are, without the JSON wrapping that projects get.
        sharedPrefs().setStringList(_listKey(u"note_folders"_s), _noteFolders);
    } catch (...) {
        _reportError(u"saving note_folders to prefs"_s, std::current_exception());
    }
}

QCoro::Task<void> AppState::addProject(Project project)
{
    QList<Project> projects = _projects;
    projects.append(project);
    _projects = std::move(projects);
    _notify();
    _saveProjects();
    if (!_activeWorkspaceId)
        co_return;
    // Built before the wait, so the row belongs to the workspace that was active when the project
    // was added, even if the user switches while the request runs.
    const QJsonObject row = projectRow(project, *_activeWorkspaceId);
    // Becomes null when the state is destroyed during the wait. Reporting an error then would use
    // a dead object, so the failure is dropped.
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->upsertProject(row);
    } catch (...) {
        if (self)
            _reportError(u"inserting project to Supabase"_s, std::current_exception(), u"app_state_error_save_project"_s);
    }
}

QCoro::Task<void> AppState::updateProject(Project project)
{
    // An id that no project has ends the call before anything is announced, saved or sent.
    const auto at = std::find_if(_projects.cbegin(), _projects.cend(), [&](const Project &p) { return p.id == project.id; });
    if (at == _projects.cend())
        co_return;
    QList<Project> projects = _projects;
    // The project keeps its place in the list. Writing to the copy detaches it from _projects, so
    // the iterator into _projects is still valid here.
    projects[at - _projects.cbegin()] = project;
    _projects = std::move(projects);
    _notify();
    _saveProjects();
    if (!_activeWorkspaceId)
        co_return;
    const QJsonObject row = projectRow(project, *_activeWorkspaceId);
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->upsertProject(row);
    } catch (...) {
        if (self)
            _reportError(u"updating project in Supabase"_s, std::current_exception(), u"app_state_error_update_project"_s);
    }
}

QCoro::Task<void> AppState::deleteProject(QString id)
{
    // Collects the names that stop meaning anything once the project is gone, trimmed and in lower
    // case. Deleting "Gamma" gives {"gamma"}, but if another project is called "gamma" the set
    // ends up empty and nodes with that name keep it.
    QSet<QString> names;
    QList<Project> remaining;
    for (const Project &project : std::as_const(_projects)) {
        if (project.id == id)
            names.insert(project.name.trimmed().toLower());
        else
            remaining.append(project);
    }
    _projects = std::move(remaining);
    // A name another project still carries keeps naming that one.
    for (const Project &project : std::as_const(_projects))
        names.remove(project.name.trimmed().toLower());
    // A project with a blank name would leave an empty entry, and that would match nodes whose
    // project text is only spaces.
    names.remove(QString());
    // A filter on a project that no longer exists could not be switched off by the user, and the
    // ranking was worked out with it, so both are renewed.
    if (_projectFilters.contains(id)) {
        QSet<QString> filters = _projectFilters;
        filters.remove(id);
        _projectFilters = std::move(filters);
        _invalidateRanking();
    }

    // Nodes name their project by id or by its name; either way they lose it, on the backend too.
    QList<Node> holders;
    // The nodes are gathered first and edited afterwards, because updateNode() changes the list
    // this loop walks over.
    for (const Node &node : std::as_const(_nodeList)) {
        // The project text may hold an id instead of a name, so it is compared with the id too.
        // This also works for an id that is not among the projects.
        const bool byId = node.projectId == id || node.project == id;
        const bool byName = isSet(node.project) && names.contains(node.project->trimmed().toLower());
        if (byId || byName)
            holders.append(node);
    }
    for (Node node : std::as_const(holders)) {
        node.projectId.reset();
        node.project.reset();
        node.updatedAt = Clock::current().now();
        updateNode(std::move(node));
    }
    _notify();
    _saveProjects();
    if (!_activeWorkspaceId)
        co_return;
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->deleteProject(id);
    } catch (...) {
        if (self)
            _reportError(u"deleting project from Supabase"_s, std::current_exception(), u"app_state_error_delete_project"_s);
    }
}

QStringList AppState::listedNoteFolders() const
{
    // A set beside the list: ten thousand notes over a few hundred folders would otherwise
    // search the list once a note.
    QStringList folders {generalNotesFolder};
    QSet<QString> listed {generalNotesFolder};
    const auto add = [&](const QString &name) {
        if (!listed.contains(name)) {
            listed.insert(name);
            folders.append(name);
        }
    };
    for (const QString &name : _noteFolders)
        add(name);
    // Folders known only from their notes follow by name: the order of the loaded notes changes
    // from one visit to the next, the folder list must not.
    const qsizetype stored = folders.size();
    for (const Node &node : _nodeList) {
        if (!node.area || node.area->isEmpty())
            continue;
        const QString area = node.area->trimmed();
        if (!area.isEmpty())
            add(area);
    }
    // Names that differ only in case compare as equal at first, and the exact comparison then
    // decides: "Beta" comes before "beta". Without it their order would depend on the order of the
    // nodes.
    std::sort(folders.begin() + stored, folders.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return folders;
}

QList<Node> AppState::allNotes() const
{
    QList<Node> notes;
    for (const Node &node : _nodeList) {
        // Either sign is enough, so a node of another kind with the facet "note" is included.
        if (node.kind == u"note" || node.facets.contains(u"note"_s))
            notes.append(node);
    }
    return notes;
}

int AppState::noteCount() const
{
    return int(std::count_if(_nodeList.cbegin(), _nodeList.cend(), [](const Node &node) { return node.isNote(); }));
}

namespace {

// Moves every node kept in the folder `from` to the folder `to`, one edit after another.
void moveFolderNodes(AppState &state, const QString &from, const QString &to)
{
    // Copies are collected before the first edit, since updateNode() changes the list being read.
    // The folder name must match exactly, and a node without a folder is never moved.
    QList<Node> moving;
    for (const Node &node : state.nodes()) {
        if (node.area == from)
            moving.append(node);
    }
    for (Node node : std::as_const(moving)) {
        node.area = to;
        node.updatedAt = Clock::current().now();
        state.updateNode(std::move(node));
    }
}

} // namespace

QCoro::Task<void> AppState::addNoteFolder(QString name)
{
    const QString trimmed = name.trimmed();
    // The comparison respects case, so "Work" and "work" can exist side by side.
    if (trimmed.isEmpty() || _noteFolders.contains(trimmed))
        co_return;
    _noteFolders.append(trimmed);
    _notify();
    _saveNoteFolders();
    const QPointer<AppState> self(this);
    if (_activeWorkspaceId) {
        try {
            co_await _boardStore->insertArea(*_activeWorkspaceId, trimmed);
        } catch (...) {
            if (self)
                _reportError(u"inserting area to Supabase"_s, std::current_exception(), u"app_state_error_create_folder"_s);
        }
        // A failed insert does not end the method, but a destroyed state must: the lines below use
        // its members.
        if (!self)
            co_return;
    } else {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
    }
    co_await preferences().saveThemePreferences();
    if (self)
        _notify();
}

QCoro::Task<void> AppState::renameNoteFolder(QString currentName, QString newName)
{
    const QString trimmed = newName.trimmed();
    // Taking the name of another folder would merge the two, so it is turned down like a blank or
    // unchanged name.
    if (trimmed.isEmpty() || trimmed == currentName || _noteFolders.contains(trimmed))
        co_return;
    // A folder can be known only from its notes and be missing from this list. Renaming such a
    // "Someday" to "Later" adds "Later" as a stored folder and moves the notes there.
    const qsizetype at = _noteFolders.indexOf(currentName);
    if (at >= 0)
        _noteFolders[at] = trimmed;
    else
        _noteFolders.append(trimmed);
    // The notes follow their folder at once; their rows are written as ordinary edits.
    moveFolderNodes(*this, currentName, trimmed);
    _notify();
    _saveNoteFolders();
    const QPointer<AppState> self(this);
    if (_activeWorkspaceId) {
        try {
            // The new name goes first and the old one second.
            co_await _boardStore->updateArea(trimmed, currentName, *_activeWorkspaceId);
        } catch (...) {
            if (self)
                _reportError(u"updating area in Supabase"_s, std::current_exception(), u"app_state_error_rename_folder"_s);
        }
        if (!self)
            co_return;
    } else {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
    }
    co_await preferences().saveThemePreferences();
    if (self)
        _notify();
}

QCoro::Task<void> AppState::deleteNoteFolder(QString name)
{
    // General Notes takes in the notes of deleted folders, so it has to remain.
    if (name == generalNotesFolder)
        co_return;
    // Does nothing for a folder known only from its notes; those notes are still moved by the next
    // line.
    _noteFolders.removeAll(name);
    moveFolderNodes(*this, name, generalNotesFolder);
    _notify();
    _saveNoteFolders();
    const QPointer<AppState> self(this);
    if (_activeWorkspaceId) {
        try {
            co_await _boardStore->deleteArea(*_activeWorkspaceId, name);
        } catch (...) {
            if (self)
                _reportError(u"deleting area from Supabase"_s, std::current_exception(), u"app_state_error_delete_folder"_s);
        }
        if (!self)
            co_return;
    } else {
        _lastError(u"app_state_no_workspace_not_saved"_s);
        _notify();
    }
    co_await preferences().saveThemePreferences();
    if (self)
        _notify();
}

QString AppState::getGroupTitle(const QString &groupId) const
{
    // A preset title is recognised by the group's id together with its exact stored text. After a
    // rename the text no longer matches and is returned unchanged; typing the preset text again
    // brings the translation back.
    const auto title = _groupTitles.constFind(groupId);
    if (title == _groupTitles.constEnd())
        return AppTranslations::t(u"app_state_group_card"_s, isGerman());
    // The preset groups show their built-in titles in the user's language until renamed.
    if (groupId == u"group-security" && *title == u"Security & BSI Auditing")
        return AppTranslations::t(u"group_security"_s, isGerman());
    if (groupId == u"group-compliance" && *title == u"Compliance & GoBD")
        return AppTranslations::t(u"group_compliance"_s, isGerman());
    return *title;
}

void AppState::setGroupTitle(const QString &groupId, const QString &title)
{
    _groupTitles.insert(groupId, title);
    _saveGroupTitleToPrefs(groupId, title);
    _notify();
    // Started but not awaited, so the method can return before this save has finished.
    preferences().saveThemePreferences();
}

QList<Workspace> AppState::workspaces()
{
    return workspaceController().workspaces();
}

std::optional<Workspace> AppState::activeWorkspace()
{
    const QList<Workspace> &all = workspaceController().workspaces();
    // An active id that is not in the list falls through to the first workspace. Only an empty
    // list gives no workspace at all.
    if (_activeWorkspaceId) {
        if (std::optional<Workspace> active = getWorkspaceById(*_activeWorkspaceId))
            return active;
    }
    return all.isEmpty() ? std::nullopt : std::optional<Workspace>(all.first());
}

std::optional<Workspace> AppState::getWorkspaceById(const QString &id)
{
    for (const Workspace &workspace : workspaceController().workspaces()) {
        if (workspace.id == id)
            return workspace;
    }
    return std::nullopt;
}

QColor AppState::getWorkspaceColor(const QString &id)
{
    const std::optional<Workspace> workspace = getWorkspaceById(id);
    // For an unknown id no colour is passed on, and the accent colour is handed over as the
    // fallback.
    return hexToColor(workspace ? std::optional(workspace->color) : std::nullopt, primaryAccentColor());
}

std::optional<QString> AppState::personalWorkspaceId()
{
    // When no personal workspace is known, the first in the list stands in for it, so the id
    // returned may belong to a shared one.
    if (const std::optional<QString> &personal = workspaceController().personalWorkspaceId())
        return personal;
    const QList<Workspace> &all = workspaceController().workspaces();
    return all.isEmpty() ? std::nullopt : std::optional<QString>(all.first().id);
}

} // namespace kirt
