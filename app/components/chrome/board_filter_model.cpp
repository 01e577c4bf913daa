/*
 * Turns the app state's projects or tags, and the filter ids chosen among them, into what a filter
 * button and its menu show, and hands clicks back to the state. The getters work from the current
 * state when they are asked; only the menu's keys and rows are stored. Signals from the state and
 * the texts, and changes to the inputs, run through refresh(), which drops the stored rows before
 * it notifies. A click only writes to the state, so the button follows once the state reports its
 * change.
 */
#include "board_filter_model.h"

#include "board_filter_rules.h"
#include "chrome_texts.h"

#include "functions/node_tree.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/text_lookup.h"

#include <QVariantMap>

namespace kirt {

namespace {

// Both are private use code points, so they show an icon only in the font that defines them.
const QString projectIcon = QStringLiteral("\ue4c6");
const QString tagIcon = QStringLiteral("\ue17f");

} // namespace

BoardFilterModel::BoardFilterModel(QObject *parent)
    : QObject(parent)
{
    // The getters copy nothing from the state except the stored menu, so one connection without
    // details is enough to bring everything up to date.
    connect(AppState::of(), &AppState::changed, this, &BoardFilterModel::refresh);
    // The stored rows hold finished texts, not keys, so changed texts need the same refresh as
    // changed data.
    connect(TextLookup::instance(), &TextLookup::changed, this, &BoardFilterModel::refresh);
}

// Any text but "tag" acts as the project filter, because isProject() tests for "tag" alone. An
// equal value returns early, so it neither drops the stored rows nor notifies.
void BoardFilterModel::setKind(const QString &kind)
{
    if (kind == _kind)
        return;
    _kind = kind;
    refresh();
}

void BoardFilterModel::setDayPlan(bool on)
{
    if (on == _dayPlan)
        return;
    _dayPlan = on;
    refresh();
}

// Picks one of four sets by kind and day plan. Ids of deleted items may still be in it;
// chosenInOrder() is the filtered form.
QSet<QString> BoardFilterModel::chosenSet() const
{
    const AppState &state = *AppState::of();
    if (isProject())
        return _dayPlan ? state.dayPlanProjectFilters() : state.projectFilters();
    return _dayPlan ? state.dayPlanTagFilters() : state.tagFilters();
}

// A QSet has no fixed order, so the ids are sorted to give equal sets equal lists. This is the
// order of the id texts, not of the menu.
QStringList BoardFilterModel::chosen() const
{
    QStringList ids = chosenSet().values();
    ids.sort();
    return ids;
}

// Opening fills the menu keys and closing empties them again, both through refresh().
void BoardFilterModel::setMenuOpen(bool open)
{
    if (open == _menuOpen)
        return;
    _menuOpen = open;
    refresh();
}

QStringList BoardFilterModel::chosenInOrder() const
{
    const AppState *state = AppState::of();
    return chosenInList(isProject() ? FilterKind::Project : FilterKind::Tag, state->projects(), state->tags(), chosenSet());
}

// The names come from ids that are still in the list, so a deleted project adds nothing. One name
// is shown as it is; with two, the text gets the count 2 instead.
QString BoardFilterModel::label() const
{
    const AppState *state = AppState::of();
    QStringList names;
    for (const QString &id : chosenInOrder()) {
        if (isProject())
            names << state->getProjectById(id).value_or(Project {}).name;
        else
            names << state->getTagById(id).value_or(Tag {}).name;
    }
    const int listSize = int(isProject() ? state->projects().size() : state->tags().size());
    const FilterButtonText text = filterButtonText(isProject() ? FilterKind::Project : FilterKind::Tag, listSize, names);
    if (!text.nameText.isEmpty())
        return text.nameText;
    return chromeText(text.key, {{QStringLiteral("count"), text.count}});
}

// Passes no names, because the tooltip key depends on the list size alone.
QString BoardFilterModel::tooltip() const
{
    const AppState *state = AppState::of();
    const int listSize = int(isProject() ? state->projects().size() : state->tags().size());
    return chromeText(filterButtonText(isProject() ? FilterKind::Project : FilterKind::Tag, listSize, {}).tooltipKey);
}

// A set that holds only ids of deleted items gives false here, although chosen() still lists them.
bool BoardFilterModel::hasChoice() const
{
    return !chosenInOrder().isEmpty();
}

QVariantList BoardFilterModel::dotColors() const
{
    QVariantList colors;
    if (!isProject())
        return colors;
    // mid() copes with shorter lists, so one or two choices give one or two colours; of five, the
    // first three in list order are taken.
    for (const QString &id : chosenInOrder().mid(0, 3))
        colors << AppState::of()->getProjectColor(id);
    return colors;
}

int BoardFilterModel::menuWidth() const
{
    // The project menu is between 240 and 320 wide; the tag menu keeps the usual width.
    return isProject() ? 280 : 220;
}

// A tag's own icon is shown only when exactly one existing tag is chosen; none or several give the
// generic one.
QString BoardFilterModel::leadingIcon() const
{
    if (isProject())
        return projectIcon;
    const QStringList ids = chosenInOrder();
    if (ids.size() != 1)
        return tagIcon;
    return KirtIcons::tagIcon(AppState::of()->getTagById(ids.first()).value_or(Tag {}).icon);
}

// The stored rows go first, so a listener to either signal that asks for them gets newly built
// ones. Keys look like "row:p1" or "all:"; both dividers give "divider:", so a key is not unique
// and its position counts.
void BoardFilterModel::refresh()
{
    _menuEntries.reset();
    QStringList keys;
    if (_menuOpen) {
        for (const FilterMenuEntry &entry : filterMenuEntries(listIds()))
            keys << entry.type + u':' + entry.id;
    }
    if (keys != _menuKeys) {
        _menuKeys = keys;
        emit menuKeysChanged();
    }
    emit changed();
}

QStringList BoardFilterModel::listIds() const
{
    const AppState *state = AppState::of();
    QStringList ids;
    if (isProject()) {
        for (const Project &project : state->projects())
            ids << project.id;
    } else {
        for (const Tag &tag : state->tags())
            ids << tag.id;
    }
    return ids;
}

// A closed menu stores an empty list as well, which is why opening has to pass through refresh()
// before rows can appear.
QVariantList BoardFilterModel::menuEntries() const
{
    // Every row reads the list, so it is built once per change.
    if (!_menuEntries)
        _menuEntries = buildMenuEntries();
    return *_menuEntries;
}

// Rows come from the same filterMenuEntries(listIds()) call as the keys, so position i in one list
// matches position i in the other. A divider meets no branch and carries only its type and an
// empty id.
QVariantList BoardFilterModel::buildMenuEntries() const
{
    QVariantList entries;
    if (!_menuOpen)
        return entries;
    const AppState *state = AppState::of();
    const QStringList ids = listIds();
    const FilterKind kind = isProject() ? FilterKind::Project : FilterKind::Tag;
    const QSet<QString> chosen = chosenSet();
    QHash<QString, int> tagCounts;
    // One pass over the tree counts for all tags at once; project counts are instead worked out
    // row by row below.
    if (!isProject())
        tagCounts = tagRootCounts(NodeTree(state->nodes()));
    for (const FilterMenuEntry &entry : filterMenuEntries(ids)) {
        QVariantMap row {{QStringLiteral("type"), entry.type}, {QStringLiteral("id"), entry.id}};
        if (entry.type == u"all") {
            row[QStringLiteral("text")] = chromeText(filterButtonText(kind, int(ids.size()), {}).key);
            row[QStringLiteral("icon")] = isProject() ? projectIcon : tagIcon;
            row[QStringLiteral("value")] = QStringLiteral("all");
            row[QStringLiteral("textColor")] = state->textPrimaryColor();
        } else if (entry.type == u"empty") {
            // The size 0 selects the "none yet" tooltip key, which serves here as the row's text.
            row[QStringLiteral("text")] = chromeText(filterButtonText(kind, 0, {}).tooltipKey);
        } else if (entry.type == u"manage") {
            row[QStringLiteral("text")] = chromeText(isProject() ? QStringLiteral("home_project_filter_switcher_manage_projects")
                                                                 : QStringLiteral("tag_manage"));
            row[QStringLiteral("icon")] = QStringLiteral("\ue154");
            row[QStringLiteral("value")] = QStringLiteral("__manage__");
            row[QStringLiteral("textColor")] = state->textMutedColor();
        } else if (entry.type == u"row") {
            // Rows get no "value" of their own; the id set above is what choose() expects for
            // them.
            row[QStringLiteral("checked")] = chosen.contains(entry.id);
            if (isProject()) {
                const std::optional<Project> project = state->getProjectById(entry.id);
                row[QStringLiteral("text")] = project ? project->name : entry.id;
                row[QStringLiteral("color")] = state->getProjectColor(entry.id);
                row[QStringLiteral("count")] = projectRootCount(state->nodes(), entry.id);
            } else {
                const std::optional<Tag> tag = state->getTagById(entry.id);
                row[QStringLiteral("text")] = tag ? tag->name : entry.id;
                row[QStringLiteral("color")] = state->primaryAccentColor();
                row[QStringLiteral("icon")] = KirtIcons::tagIcon(tag ? tag->icon : QStringLiteral("hash"));
                // Tags without an open root task or goal are not in the hash, and value() gives 0
                // for them.
                row[QStringLiteral("count")] = tagCounts.value(entry.id);
            }
        }
        entries << row;
    }
    return entries;
}

// Does not refresh by itself; the new check mark comes with the state's changed signal.
void BoardFilterModel::toggle(const QString &id)
{
    AppState &state = *AppState::of();
    if (isProject())
        _dayPlan ? state.toggleDayPlanProjectFilter(id) : state.toggleProjectFilter(id);
    else
        _dayPlan ? state.toggleDayPlanTagFilter(id) : state.toggleTagFilter(id);
}

void BoardFilterModel::clear()
{
    AppState &state = *AppState::of();
    if (isProject())
        state.setProjectFilter();
    else
        state.clearTagFilter();
}

// The two reserved words are matched first. Anything else is taken as an id and is not checked
// against the list.
void BoardFilterModel::choose(const QString &value)
{
    if (value == u"__manage__")
        emit openSettings(filterSettingsKey(isProject() ? FilterKind::Project : FilterKind::Tag));
    else if (value == u"all")
        clear();
    else
        toggle(value);
}

} // namespace kirt
