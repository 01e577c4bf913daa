#include "detail_parent_crumb_model.h"

#include "functions/facets.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

QCoro::Task<void> detachedWorkspaceMove(QPointer<AppState> state, QString nodeId, QString workspaceId)
{
    if (state)
        co_await state->moveNodeToWorkspace(std::move(nodeId), std::move(workspaceId));
}

} // namespace

DetailParentCrumbModel::DetailParentCrumbModel(QObject *parent) :
    NodeEditorModel(parent)
{
    // The rows hold texts and colours: a new language or theme builds them again.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &NodeEditorModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &NodeEditorModel::refresh);
}

void DetailParentCrumbModel::nodeRead(bool)
{
    if (!node()) {
        _crumb = {};
        return;
    }
    const AppState &app = state();
    _crumb = detailCrumb(*node(), [&app](const QString &id) { return app.findNodeById(id); }, isGerman());
}

QString DetailParentCrumbModel::labelIcon() const
{
    return _crumb.labelFacet.isEmpty() ? QString() : QString(QChar(facetIcon(_crumb.labelFacet)));
}

QColor DetailParentCrumbModel::labelColor() const
{
    return state().getFacetColor(_crumb.labelFacet);
}

QString DetailParentCrumbModel::parentIcon() const
{
    return _crumb.parentFacet.isEmpty() ? QString() : QString(QChar(facetIcon(_crumb.parentFacet)));
}

QColor DetailParentCrumbModel::parentColor() const
{
    return state().getFacetColor(_crumb.parentFacet);
}

bool DetailParentCrumbModel::canMoveParent() const
{
    return node() && node()->isTaskOrGoal() && !node()->isGoal();
}

QStringList DetailParentCrumbModel::parentCandidateIds() const
{
    QStringList ids;
    if (!canMoveParent())
        return ids;
    for (const Node &candidate : state().parentCandidatesFor(node()->id))
        ids.append(candidate.id);
    return ids;
}

QVariantList DetailParentCrumbModel::workspaceTargets() const
{
    QVariantList targets;
    if (!node())
        return targets;
    AppState &app = state();
    for (const Workspace &workspace : app.moveTargetWorkspaces())
        targets.append(QVariantMap {{u"id"_s, workspace.id}, {u"name"_s, workspace.name},
            {u"color"_s, app.getWorkspaceColor(workspace.id)}});
    return targets;
}

void DetailParentCrumbModel::moveToParent(const QString &parentId)
{
    if (!canMoveParent())
        return;
    const std::optional<QString> target = parentId.isEmpty() ? std::nullopt : std::optional<QString>(parentId);
    state().moveNodeToParent(node()->id, target);
}

void DetailParentCrumbModel::moveToWorkspace(const QString &workspaceId)
{
    if (!node() || workspaceId.isEmpty())
        return;
    detachedWorkspaceMove(&state(), node()->id, workspaceId);
}

} // namespace kirt
