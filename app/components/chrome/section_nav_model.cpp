/*
 * Feeds the section rail and the bottom bar by combining the app state's switches with the section
 * and board mode set on the model. Changes of state, texts, section or mode all run the same
 * refresh, which rebuilds the four lists. Activation goes the other way: an entry's id becomes a
 * navigation signal or a direct write to the state.
 */
#include "section_nav_model.h"

#include "chrome_texts.h"
#include "section_nav_rules.h"

#include "globals/account_controller.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"

#include <QVariantMap>

namespace kirt {

namespace {

SectionSwitches switchesOf(AppState &state)
{
    // The values are matched to the fields of SectionSwitches by position. All five are bool, so
    // the compiler would not notice two of them swapped.
    return {state.enableListView(), state.enableDailyBand(), state.enableNotesStudio(), state.enableInsights(),
            state.accountController().isAdmin()};
}

} // namespace

SectionNavModel::SectionNavModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &SectionNavModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SectionNavModel::refresh);
    // The connections cover later changes alone, so the first lists are built here.
    refresh();
}

void SectionNavModel::refresh()
{
    AppState &state = *AppState::of();
    const SectionSwitches switches = switchesOf(state);
    const QVariantList rail = toList(railSectionEntries(state.navOrder(), _section, _boardMode, switches));
    const QVariantList foot = toList(railFootEntries(_section, state.navExpanded(), state.isDarkMode()));
    const QVariantList bottom = toList(bottomNavEntries(state.navOrder(), _section, switches));
    const QVariantList more = toList(bottomNavMoreEntries(state.isDarkMode()));
    // One differing list replaces all four, since their properties share a single signal. The
    // translated labels are part of the comparison, so a new label text counts as a difference
    // even when the ids stay the same.
    if (rail != _railEntries || foot != _footEntries || bottom != _bottomEntries || more != _moreEntries) {
        _railEntries = rail;
        _footEntries = foot;
        _bottomEntries = bottom;
        _moreEntries = more;
        emit entriesChanged();
    }
    // Sent even when the lists are equal, because colours, width and the "more" label are computed
    // on read and have no stored value to compare.
    emit changed();
}

void SectionNavModel::setSection(const QString &section)
{
    if (section == _section)
        return;
    _section = section;
    refresh();
}

void SectionNavModel::setBoardMode(const QString &mode)
{
    if (mode == _boardMode)
        return;
    _boardMode = mode;
    refresh();
}

QVariantList SectionNavModel::toList(const QList<NavEntry> &entries)
{
    QVariantList list;
    for (const NavEntry &entry : entries)
        list << QVariantMap {{QStringLiteral("id"), entry.id},
                             {QStringLiteral("label"), chromeText(entry.labelKey)},
                             {QStringLiteral("icon"), entry.icon},
                             {QStringLiteral("selected"), entry.selected},
                             {QStringLiteral("spaceBelow"), entry.spaceBelow},
                             {QStringLiteral("opensMenu"), entry.id == u"more"}};
    return list;
}

bool SectionNavModel::expanded() const
{
    return AppState::of()->navExpanded();
}

QColor SectionNavModel::idleColor() const
{
    return AppState::of()->isDarkMode() ? QColor(0x93, 0xA0, 0xA1) : QColor(0x5E, 0x69, 0x6B);
}

QColor SectionNavModel::edgeColor() const
{
    return AppState::of()->isDarkMode() ? QColor(0x28, 0x31, 0x33) : QColor(0xE4, 0xE6, 0xE3);
}

QString SectionNavModel::moreLabel() const
{
    return chromeText(QStringLiteral("nav_more"));
}

void SectionNavModel::activate(const QString &id)
{
    // An id outside this chain, such as "more", does nothing here; toList marks that entry with
    // opensMenu instead. The rail's "mode" and the menu's "theme" share one action.
    AppState &state = *AppState::of();
    if (id == u"board")
        emit board();
    else if (id == u"list")
        emit list();
    else if (id == u"band")
        emit dayPlan();
    else if (id == u"notes")
        emit notes();
    else if (id == u"insights")
        emit insights();
    else if (id == u"admin")
        emit admin();
    else if (id == u"help")
        emit help();
    else if (id == u"settings")
        emit openSettings(QStringLiteral("general"));
    else if (id == u"expand")
        state.setNavExpanded(!state.navExpanded());
    else if (id == u"mode" || id == u"theme")
        state.setDarkMode(!state.isDarkMode());
}

} // namespace kirt
