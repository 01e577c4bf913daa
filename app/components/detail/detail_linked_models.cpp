#include "detail_linked_models.h"

#include "app_translations.h"
#include "components/kit/kit_rules.h"
#include "functions/edge_relations.h"
#include "functions/facets.h"
#include "globals/app_state.h"

#include <QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Each runs on after the view that started it has gone: the state applies it at once and
// writes it in the background.
QCoro::Task<void> detachedAddComment(QPointer<AppState> state, QString text, QString nodeId)
{
    if (state)
        co_await state->addNodeComment(std::move(text), std::move(nodeId));
}

QCoro::Task<void> detachedUpdateComment(QPointer<AppState> state, QString id, QString text)
{
    if (state)
        co_await state->updateNodeComment(std::move(id), std::move(text));
}

QCoro::Task<void> detachedDeleteComment(QPointer<AppState> state, QString id)
{
    if (state)
        co_await state->deleteNodeComment(std::move(id));
}

QCoro::Task<void> detachedCommentOrder(QPointer<AppState> state, bool newestFirst)
{
    if (state)
        co_await state->setCommentsNewestFirst(newestFirst);
}

QCoro::Task<void> detachedAddEdge(QPointer<AppState> state, Edge edge)
{
    if (state)
        co_await state->addEdge(std::move(edge));
}

QCoro::Task<void> detachedRemoveEdge(QPointer<AppState> state, Edge edge)
{
    if (state)
        co_await state->removeEdge(std::move(edge));
}

} // namespace

DetailCommentsModel::DetailCommentsModel(QObject *parent) :
    NodeEditorModel(parent)
{
}

void DetailCommentsModel::setShowHeader(bool on)
{
    if (on == _showHeader)
        return;
    _showHeader = on;
    emit changed();
}

bool DetailCommentsModel::newestFirst() const
{
    return state().commentsNewestFirst();
}

void DetailCommentsModel::nodeRead(bool otherNode)
{
    _comments = node() ? state().getCommentsForNode(node()->id) : QList<NodeComment>();
    if (newestFirst())
        std::reverse(_comments.begin(), _comments.end());
    if (otherNode && (!_draft.isEmpty() || !_editText.isEmpty() || !_editingId.isEmpty())) {
        _draft.clear();
        _editText.clear();
        _editingId.clear();
        emit inputsChanged();
    }
}

QVariantList DetailCommentsModel::comments() const
{
    QVariantList values;
    values.reserve(_comments.size());
    const bool german = isGerman();
    const QDateTime moment = now();
    for (const NodeComment &comment : _comments) {
        const bool named = comment.authorName && !comment.authorName->isEmpty();
        values.append(QVariantMap {
            {u"id"_s, comment.id},
            {u"author"_s, named ? *comment.authorName : AppTranslations::t(u"detail_comments_user"_s, german)},
            {u"initial"_s, commentInitial(comment.authorName)},
            {u"stamp"_s, commentStamp(comment.createdAt, moment, german)},
            {u"edited"_s, commentEdited(comment)},
            {u"content"_s, comment.content},
            {u"editing"_s, comment.id == _editingId},
        });
    }
    return values;
}

void DetailCommentsModel::setDraft(const QString &text)
{
    if (text == _draft)
        return;
    _draft = text;
    emit inputsChanged();
}

void DetailCommentsModel::setEditText(const QString &text)
{
    if (text == _editText)
        return;
    _editText = text;
    emit inputsChanged();
}

void DetailCommentsModel::submit()
{
    const QString text = _draft.trimmed();
    if (text.isEmpty() || !node())
        return;
    detachedAddComment(&state(), text, node()->id);
    _draft.clear();
    emit inputsChanged();
}

void DetailCommentsModel::startEdit(const QString &commentId)
{
    const auto found = std::find_if(_comments.cbegin(), _comments.cend(),
        [&](const NodeComment &comment) { return comment.id == commentId; });
    if (found == _comments.cend())
        return;
    _editingId = commentId;
    _editText = found->content;
    emit inputsChanged();
    emit changed();
}

void DetailCommentsModel::cancelEdit()
{
    _editingId.clear();
    _editText.clear();
    emit inputsChanged();
    emit changed();
}

bool DetailCommentsModel::saveEdit()
{
    const QString text = _editText.trimmed();
    if (text.isEmpty() || _editingId.isEmpty())
        return false;
    detachedUpdateComment(&state(), _editingId, text);
    cancelEdit();
    return true;
}

void DetailCommentsModel::remove(const QString &commentId)
{
    if (commentId == _editingId)
        cancelEdit();
    detachedDeleteComment(&state(), commentId);
}

void DetailCommentsModel::reverseOrder()
{
    detachedCommentOrder(&state(), !newestFirst());
}

DetailConnectionsModel::DetailConnectionsModel(QObject *parent) :
    NodeEditorModel(parent)
{
}

void DetailConnectionsModel::nodeRead(bool)
{
    if (!node()) {
        _rows.clear();
        _edgeCount = 0;
        return;
    }
    const AppState &app = state();
    const QList<Edge> edges = app.getEdgesForNode(node()->id);
    _edgeCount = edges.size();
    _rows = connectionRows(node()->id, edges, [&app](const QString &id) { return app.findNodeById(id); });
}

QVariantList DetailConnectionsModel::rows() const
{
    QVariantList values;
    values.reserve(_rows.size());
    const AppState &app = state();
    const bool german = isGerman();
    UiKitRules kit;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        const ConnectionRow &row = _rows[i];
        const QString facet = row.other.primaryFacet().toLower();
        values.append(QVariantMap {
            {u"index"_s, int(i)},
            {u"otherId"_s, row.other.id},
            {u"title"_s, row.other.title},
            {u"facetIcon"_s, QString(QChar(facetIcon(facet)))},
            {u"facetColor"_s, app.getFacetColor(facet)},
            {u"done"_s, row.other.status == u"done"},
            {u"relation"_s, row.relation},
            {u"relationLabel"_s, AppTranslations::t(u"relation_"_s + row.relation, german)},
            {u"relationHint"_s, AppTranslations::t(u"relation_"_s + row.relation + u"_hint"_s, german)},
            {u"relationIcon"_s, kit.relationIcon(row.relation)},
        });
    }
    return values;
}

QStringList DetailConnectionsModel::candidateIds() const
{
    QStringList ids;
    if (!node())
        return ids;
    const AppState &app = state();
    for (const Node &candidate : connectionCandidates(node()->id, app.nodes(), app.getEdgesForNode(node()->id)))
        ids.append(candidate.id);
    return ids;
}

void DetailConnectionsModel::connectTo(const QString &otherId, const QString &relation)
{
    if (!node() || otherId.isEmpty() || otherId == node()->id)
        return;
    detachedAddEdge(&state(), buildRelationEdge(node()->id, otherId, relation));
}

void DetailConnectionsModel::removeRow(int index)
{
    if (index < 0 || index >= _rows.size())
        return;
    detachedRemoveEdge(&state(), _rows[index].edge);
}

void DetailConnectionsModel::selectOther(int index)
{
    if (index < 0 || index >= _rows.size())
        return;
    state().selectNode(_rows[index].other);
}

} // namespace kirt
