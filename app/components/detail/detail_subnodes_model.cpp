/*
 * Turns the children of one node into the flat rows a list view shows, and carries out what is
 * done to a row. Each refresh of the base class reaches nodeRead, which rebuilds three caches in
 * turn: the children, the block list and the row maps. The actions look a child up in the first
 * cache by id and hand the change to the AppState, leaving the caches alone. New rows appear with
 * the next refresh, which the state's changed signal sets off.
 */
#include "detail_subnodes_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_prompts.h"
#include "components/files/node_file_actions.h"
#include "functions/date_utils.h"
#include "functions/facets.h"
#include "functions/ranking.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/row_codec.h"

#include <QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Nobody awaits this coroutine, so its frame can outlive the call that began it. The id is
// therefore taken by value, and both objects come as QPointers, which turn null when the object is
// destroyed.
QCoro::Task<void> detachedToggleDone(QPointer<AppState> state, QString nodeId, QPointer<QObject> view)
{
    // The parent question after the last open child only comes while the section still shows.
    if (!state || !view)
        co_return;
    const CallerView caller(view.data());
    CompletionAsker *const dialogHost = nullptr;
    co_await toggleDoneWithPrompt(*state, nodeId, dialogHost, caller);
}

QCoro::Task<void> detachedDelete(QPointer<AppState> state, QString nodeId)
{
    if (state)
        co_await state->deleteNode(std::move(nodeId));
}

QCoro::Task<void> detachedLayout(QPointer<AppState> state, QList<SubnodeBlock> blocks)
{
    if (state)
        co_await state->setSubnodeLayout(std::move(blocks));
}

QCoro::Task<void> detachedAdd(QPointer<AppState> state, Node node)
{
    if (state)
        co_await state->addNode(std::move(node), {.selectAfterAdd = false});
}

} // namespace

// The base class already passes both signals on as changed, but that alone would hand out the
// cached _rows with their old texts and colours. Going through refresh runs rowValues again first.
DetailSubnodesModel::DetailSubnodesModel(QObject *parent) :
    NodeEditorModel(parent)
{
    // The rows hold texts and colours: a new language or theme builds them again.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &NodeEditorModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &NodeEditorModel::refresh);
}

QList<Node> DetailSubnodesModel::childrenFromState() const
{
    if (!node())
        return {};
    const AppState &app = state();
    QList<Node> children = app.getChildNodes(node()->id);
    if (!node()->isGoal())
        return children;
    // A goal's tasks by attention, critical work first; ties keep the list's order.
    QList<std::pair<double, qsizetype>> keys;
    keys.reserve(children.size());
    for (qsizetype i = 0; i < children.size(); ++i) {
        const ContainerScoreInfo info = app.getContainerScoreInfo(children[i]);
        // With 1000 added, a critical child scoring 12 gets the key 1012 and stands above a plain
        // one scoring 90. The index goes along so that sorting moves small pairs instead of whole
        // nodes.
        keys.append({info.score + (info.isCritical ? 1000 : 0), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Node> ordered;
    ordered.reserve(children.size());
    for (const auto &key : std::as_const(keys))
        ordered.append(children[key.second]);
    return ordered;
}

// Runs inside refresh before changed is emitted, so listeners find the new rows. The order
// matters: the list is built from _children, and rowValues reads _list. The flag is ignored
// because the children may differ even when the same node was read again.
void DetailSubnodesModel::nodeRead(bool)
{
    _children = childrenFromState();
    _list = buildSubnodeList(_children, grouped());
    _rows = rowValues();
}

QVariantList DetailSubnodesModel::rowValues() const
{
    QVariantList rows;
    rows.reserve(_list.rows.size());
    const AppState &app = state();
    const bool dark = isDark();
    const bool german = isGerman();
    for (qsizetype i = 0; i < _list.rows.size(); ++i) {
        const SubnodeListRow &row = _list.rows[i];
        QVariantMap value;
        value.insert(u"first"_s, i == 0);
        value.insert(u"groupId"_s, row.groupId);
        // A row without a node is a group header and carries only first, groupId, key, header and
        // title. An empty groupId gets the label for ungrouped subnodes.
        if (!row.node) {
            value.insert(u"key"_s, QString(u"group-"_s + row.groupId));
            value.insert(u"header"_s, true);
            value.insert(u"title"_s, row.groupId.isEmpty() ? AppTranslations::t(u"ungrouped_subnodes"_s, german)
                                                            : app.getGroupTitle(row.groupId));
            rows.append(value);
            continue;
        }
        const Node &child = *row.node;
        const SubnodeKind kind = subnodeKind(child);
        const QString kindIcon(QChar(facetIcon(kind.primary)));
        // The prefixes keep the keys of headers and subnodes apart even if a group and a node
        // share an id.
        value.insert(u"key"_s, QString(u"subnode-"_s + child.id));
        value.insert(u"header"_s, false);
        value.insert(u"nodeId"_s, child.id);
        value.insert(u"title"_s, child.title);
        // Done wins over paused: a child that is both would be marked done, while its fill and
        // border below still follow paused.
        value.insert(u"mark"_s, !kind.checkable() ? QString() : kind.done ? u"done"_s : kind.paused ? u"paused"_s : u"open"_s);
        value.insert(u"kindIcon"_s, kindIcon);
        value.insert(u"kindColor"_s, app.getFacetColor(kind.primary));
        value.insert(u"trailingKindIcon"_s, kind.goal || kind.note || kind.link);
        value.insert(u"done"_s, kind.done);
        value.insert(u"paused"_s, kind.paused);
        value.insert(u"note"_s, kind.note);
        value.insert(u"link"_s, kind.link);
        value.insert(u"file"_s, kind.file);
        value.insert(u"zoomable"_s, kind.zoomable());
        value.insert(u"effort"_s, child.estimateMin.value_or(0) > 0 ? formatMinutes(*child.estimateMin) : QString());
        if (kind.paused) {
            value.insert(u"fill"_s, dark ? QColor(0x12, 0x14, 0x1F, 153) : QColor(0xF1, 0xF1, 0xEC, 191));
            value.insert(u"border"_s, dark ? QColor(0x4A, 0x55, 0x57) : QColor(0xC9, 0xD1, 0xD1));
        } else {
            value.insert(u"fill"_s, dark ? QColor(0x1B, 0x22, 0x23) : QColor(Qt::white));
            value.insert(u"border"_s, dark ? QColor(0x28, 0x31, 0x33) : QColor(0xE4, 0xE6, 0xE3));
        }
        rows.append(value);
    }
    return rows;
}

bool DetailSubnodesModel::uploading() const
{
    return state().uploadingFile();
}

QColor DetailSubnodesModel::mutedColor() const
{
    return isDark() ? QColor(0x93, 0xA0, 0xA1) : QColor(0x5E, 0x69, 0x6B);
}

QString DetailSubnodesModel::facetGlyph(const QString &facet) const
{
    return QString(QChar(facetIcon(facet)));
}

// The pointer leads into _children, which the next nodeRead replaces, so it must not be used after
// a call that may refresh the model. Null means the id is not among the children last read.
const Node *DetailSubnodesModel::child(const QString &nodeId) const
{
    for (const Node &candidate : _children) {
        if (candidate.id == nodeId)
            return &candidate;
    }
    return nullptr;
}

void DetailSubnodesModel::dropRow(int from, int gap)
{
    if (!reorderEnabled())
        return;
    const QList<SubnodeBlock> moved = moveInSubnodeList(_list.blocks, from, subnodeDropIndex(from, gap));
    // A drop where the row already stood is no change and no undo step.
    if (moved == _list.blocks)
        return;
    detachedLayout(&state(), moved);
}

void DetailSubnodesModel::toggleDone(const QString &nodeId)
{
    const Node *found = child(nodeId);
    if (found && subnodeKind(*found).checkable())
        detachedToggleDone(&state(), nodeId, this);
}

void DetailSubnodesModel::removeSubnode(const QString &nodeId)
{
    const Node *found = child(nodeId);
    if (!found)
        return;
    // Below a goal the children are linked tasks, so only the link is taken away and the task
    // itself stays.
    if (isGoal()) {
        NodeChanges changes;
        changes.unsetGoalId = true;
        changes.updatedAt = now();
        state().updateNode(found->copyWith(changes));
        return;
    }
    detachedDelete(&state(), nodeId);
}

void DetailSubnodesModel::activate(const QString &nodeId)
{
    const Node *found = child(nodeId);
    if (!found)
        return;
    const SubnodeKind kind = subnodeKind(*found);
    if (kind.link)
        openLink(nodeId);
    else if (kind.file)
        openFile(nodeId);
    else if (!kind.note)
        state().selectNode(*found);
}

void DetailSubnodesModel::openFile(const QString &nodeId)
{
    const Node *found = child(nodeId);
    if (!found)
        return;
    FileActionContext context = FileActionContext::app();
    context.state = &state();
    QCoro::connect(openNodeFile(context, *found), &state(), [] {});
}

void DetailSubnodesModel::openLink(const QString &nodeId)
{
    const Node *found = child(nodeId);
    if (!found)
        return;
    FileActionContext context = FileActionContext::app();
    context.state = &state();
    openNodeLink(context, *found);
}

// No parent is set here, so the row has to carry its own parentId. A row that fromJson rejects
// with a RowTypeError is logged and dropped, and nothing is added.
void DetailSubnodesModel::addCreated(const QJsonObject &row)
{
    Node created;
    try {
        created = Node::fromJson(row);
    } catch (const RowTypeError &error) {
        qWarning().noquote() << "The created node could not be read:" << error.what();
        return;
    }
    detachedAdd(&state(), std::move(created));
}

void DetailSubnodesModel::attachFile()
{
    if (!node() || isGoal() || uploading())
        return;
    FileActionContext context = FileActionContext::app();
    context.state = &state();
    QCoro::connect(attachFileToNodeWithFeedback(context, node()->id), &state(), [] {});
}

} // namespace kirt
