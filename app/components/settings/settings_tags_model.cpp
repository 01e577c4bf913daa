/*
 * Shows the state's tags as rows with icon and usage, and creates, renames, re-icons and deletes
 * them. The rows are never edited here: each operation goes to the state, whose change signal
 * leads back to a rebuild of the rows. Steps that wait are coroutines started by plain methods,
 * and they check what they still need once the wait is over. Deleting takes two calls, one that
 * notes the tag and one that acts on the noted id.
 */
#include "settings_tags_model.h"

#include "app_translations.h"
#include "components/dialogs/tag_icon_picker_host_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/theme_tokens.h"
#include "models/tag.h"

#include <QCoroTask>

namespace kirt {

using namespace Qt::StringLiterals;

QString tagUsageText(int count, bool german)
{
    return AppTranslations::plural(u"settings_tags_usage"_s, count, german);
}

QString tagDeleteBody(int count, bool german)
{
    // An unused tag gets a sentence without a number.
    if (count == 0)
        return AppTranslations::t(u"settings_tags_delete_body_none"_s, german);
    return AppTranslations::plural(u"settings_tags_delete_body"_s, count, german);
}

SettingsTagsModel::SettingsTagsModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsTagsModel::refresh);
    refresh();
}

bool SettingsTagsModel::german() const
{
    return _state && _state->isGerman();
}

void SettingsTagsModel::refresh()
{
    QVariantList rows;
    const QList<Tag> tags = _state ? _state->tags() : QList<Tag>();
    for (const Tag &tag : tags) {
        const int count = _state->tagUsageCount(tag.id);
        rows << QVariantMap {{u"id"_s, tag.id}, {u"name"_s, tag.name}, {u"glyph"_s, KirtIcons::tagIcon(tag.icon)},
            {u"usage"_s, tagUsageText(count, german())}, {u"count"_s, count}};
    }
    const QString title = AppTranslations::t(u"settings_tags_count"_s, german(), {{u"count"_s, tags.size()}});
    // Only a real change reaches the view: a row rebuilt under an open rename would end it.
    if (rows != _rows || title != _title) {
        _rows = rows;
        _title = title;
        emit changed();
    }
    // Sent even when the rows are the same, because the dialog's title and body are translated
    // when read and the language may have changed.
    emit dialogChanged();
}

QString SettingsTagsModel::newTagGlyph() const
{
    return KirtIcons::tagIcon(_newTagIcon);
}

QString SettingsTagsModel::deleteTitle() const
{
    return AppTranslations::t(u"settings_tags_delete_title"_s, german(), {{u"name"_s, _dialogName}});
}

QString SettingsTagsModel::deleteBody() const
{
    return tagDeleteBody(_dialogCount, german());
}

void SettingsTagsModel::create(const QString &name)
{
    if (name.trimmed().isEmpty() || !_state)
        return;
    QCoro::connect(createNow(name), this, [] {});
}

// Takes the name by value, as the coroutine goes on after create() has returned and a reference
// could dangle by then. The icon and rename coroutines do the same.
QCoro::Task<void> SettingsTagsModel::createNow(QString name)
{
    const QPointer<SettingsTagsModel> self(this);
    const QPointer<AppState> state = _state;
    const QString icon = _newTagIcon;
    const std::optional<Tag> made = co_await state->createTag(name, icon);
    // Without a new tag the typed name and the chosen icon stay for another try; only success
    // resets both.
    if (!self || !made)
        co_return;
    _newTagIcon = defaultIcon;
    emit inputCleared();
    emit newTagIconChanged();
}

void SettingsTagsModel::pickNewIcon()
{
    QCoro::connect(pickNewIconNow(), this, [] {});
}

QCoro::Task<void> SettingsTagsModel::pickNewIconNow()
{
    const QPointer<SettingsTagsModel> self(this);
    const QString start = _newTagIcon;
    const std::optional<QString> picked = co_await showTagIconPicker(start);
    if (!self || !picked)
        co_return;
    _newTagIcon = *picked;
    emit newTagIconChanged();
}

void SettingsTagsModel::changeIcon(const QString &tagId)
{
    QCoro::connect(changeIconNow(tagId), this, [] {});
}

QCoro::Task<void> SettingsTagsModel::changeIconNow(QString tagId)
{
    // Holds the state but not the model: nothing of the card is used after the picker, so the icon
    // is saved even if the card has closed.
    const QPointer<AppState> state = _state;
    const std::optional<Tag> before = state ? state->getTagById(tagId) : std::nullopt;
    if (!before)
        co_return;
    const QString start = before->icon;
    const std::optional<QString> picked = co_await showTagIconPicker(start);
    if (!picked || !state)
        co_return;
    // The tag as it is now: renamed meanwhile it keeps the new name; deleted, nothing changes.
    const std::optional<Tag> now = state->getTagById(tagId);
    if (!now)
        co_return;
    TagChanges changes;
    changes.icon = *picked;
    const Tag changed = now->copyWith(changes);
    co_await state->updateTag(changed);
}

void SettingsTagsModel::rename(const QString &tagId, const QString &name)
{
    QCoro::connect(renameNow(tagId, name), this, [] {});
}

QCoro::Task<void> SettingsTagsModel::renameNow(QString tagId, QString name)
{
    const QPointer<SettingsTagsModel> self(this);
    const QPointer<AppState> state = _state;
    const std::optional<Tag> tag = state ? state->getTagById(tagId) : std::nullopt;
    if (!tag)
        co_return;
    TagChanges changes;
    changes.name = name;
    const Tag renamed = tag->copyWith(changes);
    const bool saved = co_await state->updateTag(renamed);
    // The refusal is reported only while both card and state exist; the state also supplies the
    // language of the message.
    if (saved || !self || !state)
        co_return;
    const QString text = AppTranslations::t(u"settings_tags_name_taken"_s, state->isGerman(), {{u"name"_s, name}});
    AppMessenger::instance().showSnackBar(text, ThemeTokens::instance()->danger());
}

void SettingsTagsModel::openDelete(const QString &tagId)
{
    const std::optional<Tag> tag = _state ? _state->getTagById(tagId) : std::nullopt;
    if (!tag)
        return;
    _dialog = u"delete"_s;
    _dialogId = tag->id;
    _dialogName = tag->name;
    // Name and count are taken once, on opening, so the question does not change while it is being
    // read.
    _dialogCount = _state->tagUsageCount(tag->id);
    emit dialogChanged();
}

void SettingsTagsModel::closeDialog()
{
    if (_dialog.isEmpty())
        return;
    _dialog.clear();
    // Only the id is cleared; name and count keep their values until the next opening.
    _dialogId.clear();
    emit dialogChanged();
}

void SettingsTagsModel::confirmDelete()
{
    if (!_state || _dialog != u"delete")
        return;
    // Copied first, because closeDialog clears the noted id.
    const QString id = _dialogId;
    closeDialog();
    // Bound to the state, so the deletion does not depend on the card staying open.
    QCoro::connect(_state->deleteTag(id), _state.data(), [] {});
}

} // namespace kirt
