/*
 * Resolves a node's project fields against the app state and keeps the result, so that the getters
 * only read stored values. refresh() is the one place that fills them, and it runs when the state
 * is set or changes and when an id or name changes. A change of language only emits changed,
 * because label() looks its text up on each read.
 */
#include "components/kit/project_chip_model.h"

#include "components/kit/kit_rules.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "app_translations.h"

#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

ProjectChipModel::ProjectChipModel(QObject *parent)
    : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &ProjectChipModel::changed);
    setState(AppState::of());
}

void ProjectChipModel::setState(AppState *state)
{
    // Without this, a state set earlier would go on triggering refresh() after its replacement.
    disconnect(_connection);
    _state = state;
    if (_state)
        _connection = connect(_state, &AppState::changed, this, &ProjectChipModel::refresh);
    refresh();
}

AppState &ProjectChipModel::state() const
{
    // The QPointer turns null when its state is destroyed, and the process's own state then steps
    // in.
    return _state ? *_state : *AppState::of();
}

void ProjectChipModel::setProjectId(const QString &id)
{
    if (id == _projectId)
        return;
    _projectId = id;
    emit inputsChanged();
    refresh();
}

void ProjectChipModel::setProjectName(const QString &name)
{
    if (name == _projectName)
        return;
    _projectName = name;
    emit inputsChanged();
    refresh();
}

void ProjectChipModel::refresh()
{
    const AppState &s = state();
    // The id wins; the stored name is tried only when the id is empty or finds nothing.
    std::optional<Project> project = _projectId.isEmpty() ? std::nullopt : s.getProjectById(_projectId);
    if (!project && !_projectName.isEmpty())
        project = s.getProjectById(_projectName);
    _currentId = project ? project->id : QString();
    _currentName = project ? project->name : QString();
    _currentColor = project ? s.getProjectColor(project->id) : QColor();
    _entries.clear();
    // True even when the fields match no known project, a case in which hasProject() is false.
    const bool nodeHasProject = !_projectId.isEmpty() || !_projectName.isEmpty();
    for (const ProjectMenuEntry &entry : projectMenuEntries(s.projects(), project, nodeHasProject))
        _entries << QVariantMap {{u"kind"_s, entry.kind},
                                 {u"value"_s, entry.value},
                                 {u"name"_s, entry.name},
                                 {u"color"_s, entry.kind == u"project" ? s.getProjectColor(entry.value) : QColor()},
                                 {u"current"_s, entry.current}};
    emit changed();
}

QString ProjectChipModel::label() const
{
    return hasProject() ? _currentName
                        : AppTranslations::t(u"detail_no_project"_s, TextLookup::instance()->isGerman());
}

QColor ProjectChipModel::color() const
{
    return _currentColor;
}

bool ProjectChipModel::choose(const QString &value)
{
    if (value == projectMenuManage) {
        state().requestSettings(u"projects"_s);
        return false;
    }
    return true;
}

} // namespace kirt
