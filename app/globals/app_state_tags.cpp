#include "globals/app_state.h"

#include "integrations/supabase_board_store.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

QList<Tag> AppState::_sortedTags(QList<Tag> tags)
{
    std::stable_sort(tags.begin(), tags.end(),
        [](const Tag &a, const Tag &b) { return a.name.toLower() < b.name.toLower(); });
    return tags;
}

QCoro::Task<std::optional<Tag>> AppState::createTag(QString name, QString icon)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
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
    const QPointer<AppState> self(this);
    try {
        co_await _boardStore->upsertTag(row);
    } catch (...) {
        if (self)
            _reportError(u"saving tag to Supabase"_s, std::current_exception(), u"app_state_error_save_tag"_s);
    }
    co_return tag;
}

} // namespace kirt
