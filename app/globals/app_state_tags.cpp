/*
 * Creates, renames and deletes the state's tags. Each change is made in memory first, then
 * announced and saved through _saveTags(), and sent to the board store only when a workspace is
 * active. A failed send is reported, but the local change stays and the caller gets the same
 * result as on success. The lists are copied, changed and assigned back whole.
 */
#include "globals/app_state.h"

#include "integrations/supabase_board_store.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

// The sort is stable, so names that differ only in case keep their earlier order.
QList<Tag> AppState::_sortedTags(QList<Tag> tags)
{
    std::stable_sort(tags.begin(), tags.end(),
        [](const Tag &a, const Tag &b) { return a.name.toLower() < b.name.toLower(); });
    return tags;
}

// The strings are taken by value because the coroutine can be suspended after the caller's own are
// gone.
QCoro::Task<std::optional<Tag>> AppState::createTag(QString name, QString icon)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    // The lookup ignores case, so asking for "work" when "Work" exists returns that tag, and the
    // icon passed in is not used.
    if (std::optional<Tag> existing = getTagByName(trimmed))
        co_return existing;

    // Ids are made from the time; several tags made within one microsecond (one title naming
    // two new tags) still get one each.
    qint64 stamp = Clock::current().epochMicros();
    while (getTagById(u"tag-"_s + QString::number(stamp)))
        ++stamp;
    Tag tag;
    tag.id = u"tag-"_s + QString::number(stamp);
    tag.name = trimmed;
    // A tag never shows without an icon.
    const QString chosenIcon = icon.trimmed();
    if (!chosenIcon.isEmpty())
        tag.icon = chosenIcon;

    QList<Tag> tags = _tags;
    tags.append(tag);
    _tags = _sortedTags(std::move(tags));
    _notify();
    _saveTags();
    if (!_activeWorkspaceId)
        co_return tag;

    QJsonObject row = tag.toJson();
    row.insert(u"workspace_id"_s, *_activeWorkspaceId);
    // The state may be destroyed while the request is under way. The pointer is checked after the
    // wait, before any member is used again.
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->upsertTag(row);
    } catch (...) {
        if (self)
            _reportError(u"saving tag to Supabase"_s, std::current_exception(), u"app_state_error_save_tag"_s);
    }
    co_return tag;
}

QCoro::Task<bool> AppState::updateTag(Tag tag)
{
    const QString name = tag.name.trimmed();
    const auto at = std::find_if(_tags.cbegin(), _tags.cend(), [&](const Tag &t) { return t.id == tag.id; });
    if (at == _tags.cend() || name.isEmpty())
        co_return false;
    const QString wanted = name.toLower();
    for (const Tag &other : std::as_const(_tags)) {
        // The tag itself is skipped, so changing only the case of its name, "work" to "Work", is
        // allowed, while taking another tag's name is refused.
        if (other.id != tag.id && other.name.trimmed().toLower() == wanted)
            co_return false;
    }
    tag.name = name;
    QList<Tag> tags = _tags;
    // The position comes from an iterator into _tags, so it has to be worked out before _tags is
    // assigned anew.
    tags[at - _tags.cbegin()] = tag;
    _tags = _sortedTags(std::move(tags));
    _notify();
    _saveTags();
    if (!_activeWorkspaceId)
        co_return true;
    QJsonObject row = tag.toJson();
    row.insert(u"workspace_id"_s, *_activeWorkspaceId);
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->upsertTag(row);
    } catch (...) {
        if (self)
            _reportError(u"saving tag to Supabase"_s, std::current_exception(), u"app_state_error_update_tag"_s);
    }
    co_return true;
}

QCoro::Task<void> AppState::deleteTag(QString id)
{
    QList<Tag> tags = _tags;
    tags.removeIf([&](const Tag &tag) { return tag.id == id; });
    _tags = std::move(tags);
    // A filter left on a deleted tag would go on asking for an id that no tag has.
    if (_tagFilters.contains(id)) {
        QSet<QString> filters = _tagFilters;
        filters.remove(id);
        _tagFilters = std::move(filters);
    }
    // Memory only: the rows keep the id, which shows nothing once no tag has it.
    const bool carried = std::any_of(_nodeList.cbegin(), _nodeList.cend(), [&](const Node &node) { return node.tagIds.contains(id); });
    // The node list is copied and replaced only if a node really carries the tag.
    if (carried) {
        QList<Node> nodes = _nodeList;
        for (Node &node : nodes)
            node.tagIds.removeAll(id);
        _nodes(std::move(nodes));
    }
    _invalidateRanking();
    _notify();
    _saveTags();
    if (!_activeWorkspaceId)
        co_return;
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->deleteTag(id);
    } catch (...) {
        if (self)
            _reportError(u"deleting tag from Supabase"_s, std::current_exception(), u"app_state_error_delete_tag"_s);
    }
}

} // namespace kirt
