/*
 * Keeps the tag picker's rows in step with the search text, the node's tags and the application
 * state. tagPickerRows does the filtering for both rebuild, which turns the result into row maps
 * for the view, and submit, which decides what Enter does. Changes to the node's tags go through
 * toggle, which builds an updated node, passes it to the callback given to start and then
 * rebuilds. Creating a tag and picking icons are coroutines, so the model may be gone when they
 * resume. start has to run before toggles can reach a caller.
 */
#include "tag_picker_model.h"

#include "dialog_launch.h"
#include "tag_icon_picker_host_model.h"

#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "app_translations.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// Has to match the initial value of _newIcon in the header, since createNow goes back to this icon
// after each new tag.
const QString defaultIcon = u"hash"_s;

// How a row looks: the create row in the accent colour, a tag on the node on the selected fill,
// any other tag muted.
QVariantMap rowLook(bool isCreate, bool selected)
{
    // Colours are copied into the row here, so a theme change shows only after a rebuild; the
    // constructor connects the theme's signal for that.
    const ThemeTokens &theme = *ThemeTokens::instance();
    const QColor clear = QColor(0, 0, 0, 0);
    if (isCreate)
        return {{u"color"_s, theme.primaryAccent()}, {u"iconColor"_s, theme.primaryAccent()}, {u"fill"_s, clear}, {u"weight"_s, 600}};
    if (selected)
        return {{u"color"_s, theme.textPrimary()}, {u"iconColor"_s, theme.textPrimary()}, {u"fill"_s, theme.selectedFill()}, {u"weight"_s, 600}};
    return {{u"color"_s, theme.textMuted()}, {u"iconColor"_s, theme.textMuted()}, {u"fill"_s, clear}, {u"weight"_s, 500}};
}

QVariantMap row(const QString &id, const QString &label, const QString &glyph, bool selected, bool isCreate)
{
    QVariantMap out = rowLook(isCreate, selected);
    out.insert(u"id"_s, id);
    out.insert(u"label"_s, label);
    out.insert(u"glyph"_s, glyph);
    out.insert(u"selected"_s, selected);
    out.insert(u"isCreate"_s, isCreate);
    return out;
}

} // namespace

TagPickerRows tagPickerRows(const AppState &state, const QString &search)
{
    TagPickerRows out;
    out.query = search.trimmed();
    // Both sides are lowercased and the text is trimmed first, so " UR " finds "urgent". An empty
    // needle lists every tag.
    const QString needle = out.query.toLower();
    for (const Tag &tag : state.tags()) {
        if (needle.isEmpty() || tag.name.toLower().contains(needle))
            out.visible.append(tag);
    }
    out.canCreate = !out.query.isEmpty() && !state.getTagByName(out.query);
    // With no tags yet, typing a name brings up the create row in place of the note.
    out.showEmpty = state.tags().isEmpty() && !out.canCreate;
    return out;
}

// Works on its own copy of the list. From {a, b}, toggling a gives {b}, and toggling it again
// gives {b, a}: a tag put back moves to the end. Repeated ids are all removed together.
QStringList toggledTagIds(QStringList ids, const QString &id)
{
    if (ids.contains(id))
        ids.removeAll(id);
    else
        ids.append(id);
    return ids;
}

TagPickerModel::TagPickerModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &TagPickerModel::rebuild);
    connect(TextLookup::instance(), &TextLookup::changed, this, &TagPickerModel::rebuild);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &TagPickerModel::rebuild);
    rebuild();
}

void TagPickerModel::start(const Node &node, std::function<void(const Node &)> onChanged)
{
    _node = node;
    // Decided once per start: a draft that enters the state later is still treated as a draft
    // here.
    _stored = AppState::of()->findNodeById(node.id) != nullptr;
    _onChanged = std::move(onChanged);
    _ids = node.tagIds;
    rebuild();
}

// If a stored node has since left the state, this falls back to the last copy held in _node, so
// callers get a node either way.
Node TagPickerModel::current() const
{
    if (_stored) {
        if (const Node *held = AppState::of()->findNodeById(_node.id))
            return *held;
    }
    return _node;
}

QStringList TagPickerModel::selectedIds() const
{
    return _stored ? current().tagIds : _ids;
}

void TagPickerModel::setSearch(const QString &search)
{
    if (search == _search)
        return;
    _search = search;
    rebuild();
}

void TagPickerModel::rebuild()
{
    const AppState &state = *AppState::of();
    const TagPickerRows rows = tagPickerRows(state, _search);
    const QStringList selected = selectedIds();
    const bool german = TextLookup::instance()->isGerman();
    // The rows are rebuilt from nothing and changed is emitted only after the flags are set too,
    // so a reader never sees new rows beside old flags.
    _rows.clear();
    if (rows.canCreate) {
        // The create row has an empty id, which toggle ignores; making the tag goes through create
        // instead.
        _rows.append(row(QString(), AppTranslations::t(u"tag_picker_create"_s, german, {{u"name"_s, rows.query}}),
            KirtIcons::tagIcon(_newIcon), false, true));
    }
    for (const Tag &tag : rows.visible) {
        _rows.append(row(tag.id, tag.name, KirtIcons::tagIcon(tag.icon), selected.contains(tag.id), false));
    }
    _canCreate = rows.canCreate;
    _showEmpty = rows.showEmpty;
    emit changed();
}

void TagPickerModel::toggle(const QString &tagId)
{
    if (tagId.isEmpty())
        return;
    const Node base = current();
    // A stored node changes from its tags as they are now; a draft from the ones it carries.
    const QStringList list = toggledTagIds(_stored ? base.tagIds : _ids, tagId);
    // The draft's next toggle starts from this list, so it must be stored before the rebuild reads
    // it for the marks.
    _ids = list;
    NodeChanges changes;
    // The change carries the full tag list, not just the toggled id.
    changes.tagIds = list;
    changes.updatedAt = Clock::current().now();
    _node = base.copyWith(changes);
    // The marks follow the node once the callback has handed it on (a stored node is shown as
    // the state holds it).
    const QPointer<TagPickerModel> self(this);
    if (_onChanged)
        _onChanged(_node);
    // The callback may have led to this model being destroyed, so members are touched again only
    // if it still exists.
    if (self)
        rebuild();
}

TagPickerEnter tagPickerEnter(const TagPickerRows &rows)
{
    if (rows.canCreate && rows.visible.isEmpty())
        return TagPickerEnter::Create;
    // With a blank search nothing can be created and every tag is listed, so when there is exactly
    // one tag Enter toggles it.
    if (!rows.canCreate && rows.visible.size() == 1)
        return TagPickerEnter::Toggle;
    return TagPickerEnter::Nothing;
}

void TagPickerModel::submit()
{
    // Computed anew because _rows holds only display maps, while the decision needs the tags
    // themselves.
    const TagPickerRows rows = tagPickerRows(*AppState::of(), _search);
    switch (tagPickerEnter(rows)) {
    case TagPickerEnter::Create:
        create();
        break;
    case TagPickerEnter::Toggle:
        toggle(rows.visible.first().id);
        break;
    case TagPickerEnter::Nothing:
        break;
    }
}

void TagPickerModel::create()
{
    // Starts the coroutine without waiting. The model is only the context of the empty callback;
    // its destruction does not stop the coroutine, which is why createNow checks for itself.
    QCoro::connect(createNow(), this, [] {});
}

void TagPickerModel::pickNewIcon()
{
    QCoro::connect(pickNewIconNow(), this, [] {});
}

void TagPickerModel::changeIcon(const QString &tagId)
{
    QCoro::connect(changeIconNow(tagId), this, [] {});
}

QCoro::Task<void> TagPickerModel::createNow()
{
    const QPointer<TagPickerModel> self(this);
    // The name and icon are taken before the wait, so typing or picking another icon meanwhile
    // doesn't alter the tag being made.
    const QString name = _search;
    const QString icon = _newIcon;
    const std::optional<Tag> tag = co_await AppState::of()->createTag(name, icon);
    // A blank name gives no tag and the text stays; a dialog closed meanwhile does nothing.
    if (!self || !tag)
        co_return;
    // Cleared before the rows are rebuilt below, so the full list comes back instead of one
    // filtered by the old text.
    _search.clear();
    _newIcon = defaultIcon;
    emit searchCleared();
    // Toggling a tag the node already has would take it off, so in that case only the rows are
    // refreshed.
    if (selectedIds().contains(tag->id))
        rebuild();
    else
        toggle(tag->id);
}

QCoro::Task<void> TagPickerModel::pickNewIconNow()
{
    const QPointer<TagPickerModel> self(this);
    const QString start = _newIcon;
    const std::optional<QString> picked = co_await showTagIconPicker(start);
    // No pick covers both a closed icon dialog and no dialog host on screen; the chosen icon then
    // stays.
    if (!self || !picked)
        co_return;
    _newIcon = *picked;
    rebuild();
}

// Uses no members, so it needs no check that the model still exists. The id is taken by value
// because it is read again after the wait.
QCoro::Task<void> TagPickerModel::changeIconNow(QString tagId)
{
    const std::optional<Tag> before = AppState::of()->getTagById(tagId);
    if (!before)
        co_return;
    const QString start = before->icon;
    const std::optional<QString> picked = co_await showTagIconPicker(start);
    if (!picked)
        co_return;
    // The tag as it is now: renamed meanwhile, it keeps the new name; deleted, nothing changes.
    const std::optional<Tag> now = AppState::of()->getTagById(tagId);
    if (!now)
        co_return;
    TagChanges changes;
    // Only the icon is set in the changes, applied to the tag just looked up rather than to the
    // copy from before the pick.
    changes.icon = *picked;
    const Tag changed = now->copyWith(changes);
    co_await AppState::of()->updateTag(changed);
}

void TagPickerModel::manage()
{
    AppState::of()->requestSettings(u"tags"_s);
    emit closeRequested();
}

QObject *showTagPicker(QQuickItem *context, const Node &node, std::function<void(const Node &)> onChanged)
{
    QObject *dialog = openDialogView(context, u"TagPickerDialog"_s);
    if (!dialog)
        return nullptr;
    // The model already exists with its unmarked rows by now; start gives it the node and the
    // callback. If the dialog's model property holds another type, the dialog is still returned
    // but onChanged is never called.
    if (auto *model = dialog->property("model").value<TagPickerModel *>())
        model->start(node, std::move(onChanged));
    return dialog;
}

} // namespace kirt
