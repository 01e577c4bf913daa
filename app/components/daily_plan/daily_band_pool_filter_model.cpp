/*
 * Offers the projects and tags of the application state as filters for the pool and passes choices
 * back to it. The choices live in AppState; here only the open flag, the last menu keys and a
 * cached entry list are kept. Changes of the state, of the language or of the open flag all go
 * through refresh, which drops the cache and reports the change. The keys describe which entries
 * exist, the entries what they show, so a reader can tell a changed structure from changed
 * content.
 */
#include "daily_band_pool_filter_model.h"

#include "app_translations.h"
#include "components/chrome/board_filter_rules.h"
#include "daily_band_pool_rules.h"
#include "functions/node_tree.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/text_lookup.h"
#include "models/project.h"
#include "models/tag.h"

#include <QVariantMap>

namespace kirt {

namespace {

bool german()
{
    return TextLookup::instance()->isGerman();
}

} // namespace

DailyBandPoolFilterModel::DailyBandPoolFilterModel(QObject *parent)
    : QObject(parent)
{
    // toggle and clear emit nothing themselves; their effect comes back through this connection
    // when the state reports a change.
    connect(AppState::of(), &AppState::changed, this, &DailyBandPoolFilterModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &DailyBandPoolFilterModel::refresh);
}

// With neither projects nor tags there is nothing to filter by.
bool DailyBandPoolFilterModel::available() const
{
    const AppState &state = *AppState::of();
    return !state.projects().isEmpty() || !state.tags().isEmpty();
}

// Walks the projects rather than the chosen ids, so the names follow the project order and a
// chosen id without a project is skipped.
QStringList DailyBandPoolFilterModel::chosenProjectNames() const
{
    const AppState &state = *AppState::of();
    const QSet<QString> chosen = state.dayPlanProjectFilters();
    QStringList names;
    for (const Project &project : state.projects()) {
        if (chosen.contains(project.id))
            names.append(project.name);
    }
    return names;
}

// The same approach as for projects, with the order of the tag list.
QStringList DailyBandPoolFilterModel::chosenTagNames() const
{
    const AppState &state = *AppState::of();
    const QSet<QString> chosen = state.dayPlanTagFilters();
    QStringList names;
    for (const Tag &tag : state.tags()) {
        if (chosen.contains(tag.id))
            names.append(tag.name);
    }
    return names;
}

// Counts the names found, not the stored ids: three chosen ids of which one no longer has a
// project or tag count as 2.
int DailyBandPoolFilterModel::count() const
{
    return int(chosenProjectNames().size() + chosenTagNames().size());
}

QString DailyBandPoolFilterModel::label() const
{
    return dailyBandPoolFilterLabel(chosenProjectNames(), chosenTagNames(), german());
}

void DailyBandPoolFilterModel::setMenuOpen(bool open)
{
    if (open == _menuOpen)
        return;
    _menuOpen = open;
    // Opening and closing both change the keys, and the cached entries of the former state must
    // go.
    refresh();
}

// One key per entry, in the order of buildMenuEntries; the two must be changed together. With
// project a and tag x the keys are heading:project, row:project:a, divider:groups, heading:tag,
// row:tag:x, divider:clear and clear.
QStringList DailyBandPoolFilterModel::entryKeys() const
{
    QStringList keys;
    if (!_menuOpen)
        return keys;
    const AppState &state = *AppState::of();
    if (!state.projects().isEmpty()) {
        keys.append(QStringLiteral("heading:project"));
        for (const Project &project : state.projects())
            keys.append(QStringLiteral("row:project:") + project.id);
    }
    // The dividing line is needed only between two groups, so it is absent when either one is
    // empty.
    if (!state.projects().isEmpty() && !state.tags().isEmpty())
        keys.append(QStringLiteral("divider:groups"));
    if (!state.tags().isEmpty()) {
        keys.append(QStringLiteral("heading:tag"));
        for (const Tag &tag : state.tags())
            keys.append(QStringLiteral("row:tag:") + tag.id);
    }
    keys.append(QStringLiteral("divider:clear"));
    keys.append(QStringLiteral("clear"));
    return keys;
}

void DailyBandPoolFilterModel::refresh()
{
    // Dropped before any signal goes out, so a listener that reads menuEntries at once gets fresh
    // entries.
    _menuEntries.reset();
    const QStringList keys = entryKeys();
    // A renamed project or a toggled check leaves the keys as they are and emits only changed; an
    // added, removed or reordered row also emits menuKeysChanged.
    if (keys != _menuKeys) {
        _menuKeys = keys;
        emit menuKeysChanged();
    }
    emit changed();
}

QVariantList DailyBandPoolFilterModel::menuEntries() const
{
    // Every entry of the open menu reads the list, so it is built once per change.
    if (!_menuEntries)
        _menuEntries = buildMenuEntries();
    return *_menuEntries;
}

QVariantList DailyBandPoolFilterModel::buildMenuEntries() const
{
    QVariantList entries;
    if (!_menuOpen)
        return entries;
    const AppState &state = *AppState::of();
    const bool de = german();
    const QSet<QString> projects = state.dayPlanProjectFilters();
    const QSet<QString> tags = state.dayPlanTagFilters();
    const auto heading = [de](const QString &key) {
        return QVariantMap {{QStringLiteral("type"), QStringLiteral("heading")},
            {QStringLiteral("text"), AppTranslations::t(key, de)}};
    };
    const QVariantMap divider {{QStringLiteral("type"), QStringLiteral("divider")}};
    if (!state.projects().isEmpty()) {
        entries.append(heading(QStringLiteral("project_filter_label_empty")));
        for (const Project &project : state.projects()) {
            // Rows of projects and tags carry the same fields, so one delegate can show both; a
            // project has an empty icon.
            entries.append(QVariantMap {{QStringLiteral("type"), QStringLiteral("row")},
                {QStringLiteral("kind"), QStringLiteral("project")}, {QStringLiteral("id"), project.id},
                {QStringLiteral("text"), project.name}, {QStringLiteral("checked"), projects.contains(project.id)},
                {QStringLiteral("color"), state.getProjectColor(project.id)}, {QStringLiteral("icon"), QString()},
                {QStringLiteral("count"), projectRootCount(state.nodes(), project.id)}});
        }
    }
    if (!state.projects().isEmpty() && !state.tags().isEmpty())
        entries.append(divider);
    if (!state.tags().isEmpty()) {
        entries.append(heading(QStringLiteral("tag_filter_label_empty")));
        // Counted once for all tags before the loop, unlike projects, which are counted row by
        // row.
        const QHash<QString, int> counts = tagRootCounts(state._nodeTree());
        for (const Tag &tag : state.tags()) {
            // A tag that is missing from the counts shows 0, the default that QHash::value
            // returns.
            entries.append(QVariantMap {{QStringLiteral("type"), QStringLiteral("row")},
                {QStringLiteral("kind"), QStringLiteral("tag")}, {QStringLiteral("id"), tag.id},
                {QStringLiteral("text"), tag.name}, {QStringLiteral("checked"), tags.contains(tag.id)},
                {QStringLiteral("color"), state.primaryAccentColor()},
                {QStringLiteral("icon"), KirtIcons::tagIcon(tag.icon)}, {QStringLiteral("count"), counts.value(tag.id)}});
        }
    }
    // The clear entry and its divider close the open menu even when no filter is chosen.
    entries.append(divider);
    entries.append(QVariantMap {{QStringLiteral("type"), QStringLiteral("clear")},
        {QStringLiteral("text"), AppTranslations::t(QStringLiteral("daily_band_pool_filter_clear"), de)}});
    return entries;
}

// Takes the kind and id of a row entry; any other kind does nothing.
void DailyBandPoolFilterModel::toggle(const QString &kind, const QString &id)
{
    AppState &state = *AppState::of();
    if (kind == u"project")
        state.toggleDayPlanProjectFilter(id);
    else if (kind == u"tag")
        state.toggleDayPlanTagFilter(id);
}

void DailyBandPoolFilterModel::clear()
{
    AppState::of()->clearDayPlanFilters();
}

} // namespace kirt
