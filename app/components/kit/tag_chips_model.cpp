/*
 * Turns a list of tag ids into name and icon pairs for the chips and hands on what the tag picker
 * returns. Both setters and the state's change signal lead to rebuild(), the one place that emits
 * changed(). A pick leaves the stored ids alone: the chips change once new ids come in through
 * setTagIds().
 */
#include "tag_chips_model.h"

#include "components/dialogs/tag_picker_model.h"
#include "globals/app_state.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

TagChipsModel::TagChipsModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &TagChipsModel::rebuild);
}

void TagChipsModel::setNodeId(const QString &id)
{
    if (id == _nodeId)
        return;
    _nodeId = id;
    rebuild();
}

void TagChipsModel::setTagIds(const QStringList &ids)
{
    if (ids == _tagIds)
        return;
    _tagIds = ids;
    rebuild();
}

void TagChipsModel::rebuild()
{
    Node node;
    node.tagIds = _tagIds;
    _tags.clear();
    for (const Tag &tag : AppState::of()->tagsOf(node))
        _tags.append(QVariantMap {{u"name"_s, tag.name}, {u"icon"_s, tag.icon}});
    emit changed();
}

void TagChipsModel::open(QQuickItem *context)
{
    Node node;
    // Copies the held node, so the picker starts from the state's tags rather than from `_tagIds`.
    if (const Node *held = AppState::of()->findNodeById(_nodeId)) {
        node = *held;
    } else {
        node.id = _nodeId;
        node.tagIds = _tagIds;
    }
    // The picker may call back after this model is gone; the guarded pointer is null by then and
    // the change is dropped.
    const QPointer<TagChipsModel> self(this);
    showTagPicker(context, node, [self](const Node &changed) {
        if (self)
            emit self->picked(changed.tagIds);
    });
}

} // namespace kirt
