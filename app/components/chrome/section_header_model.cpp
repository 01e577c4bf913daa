/*
 * Prepares the section header's filter facets and toggle buttons as lists of maps, and carries out
 * clicks on them. refresh() gathers the state into BoardHeaderFacts, lets the rule functions
 * choose the toggles and replaces the cached lists when their content differs. It runs at
 * construction, when AppState or TextLookup changes, and when the board view mode or the completed
 * flag is set. In the other direction, activate() turns a clicked id into a call on AppState or a
 * signal.
 */
#include "section_header_model.h"

#include "chrome_texts.h"
#include "section_header_rules.h"
#include "top_bar_rules.h"

#include "globals/app_state.h"
#include "globals/text_lookup.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>

namespace kirt {

namespace {

// Rules deliver text keys, and this resolves them into finished text. The result is fixed in the
// language of the moment, which is why a TextLookup change has to rebuild the lists. The map's key
// names are what readers of the lists depend on.
QVariantMap toggleMap(const HeaderToggle &toggle)
{
    TextParams params;
    for (const auto &[name, value] : toggle.tooltipParams)
        params.append({name, value});
    return {{QStringLiteral("id"), toggle.id},
            {QStringLiteral("icon"), toggle.icon},
            {QStringLiteral("label"), chromeText(toggle.labelKey)},
            {QStringLiteral("active"), toggle.active},
            {QStringLiteral("count"), toggle.count},
            {QStringLiteral("tooltip"), chromeText(toggle.tooltipKey, params)},
            {QStringLiteral("showSwitch"), toggle.showSwitch}};
}

} // namespace

SectionHeaderModel::SectionHeaderModel(QObject *parent)
    : QObject(parent)
{
    connect(AppState::of(), &AppState::changed, this, &SectionHeaderModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SectionHeaderModel::refresh);
    // No signal has arrived yet at this point, so the first lists are built directly.
    refresh();
}

void SectionHeaderModel::refresh()
{
    // One snapshot serves both toggle groups, so left and right cannot disagree about the state.
    const BoardHeaderFacts now = facts();
    QVariantList facets = buildFacets();
    QVariantList left;
    for (const HeaderToggle &toggle : leftExtraToggles(now))
        left << toggleMap(toggle);
    QVariantList right;
    // The kirt:: prefix selects the rules' free function rather than a class member of the same
    // name.
    for (const HeaderToggle &toggle : kirt::rightToggles(now))
        right << toggleMap(toggle);
    // The lists are compared by content because a QML view handed a new list as its model
    // recreates its items. AppState changes that leave the header alike thus stop here. All three
    // are replaced before the signal, so listeners see a matching set.
    if (facets != _facets || left != _leftToggles || right != _rightToggles) {
        _facets = std::move(facets);
        _leftToggles = std::move(left);
        _rightToggles = std::move(right);
        emit listsChanged();
    }
    // Sent even when the lists are equal, since values such as showTimeRail() are read live and
    // have no cached copy to compare.
    emit changed();
}

void SectionHeaderModel::setBoardViewMode(const QString &mode)
{
    if (mode == _boardViewMode)
        return;
    _boardViewMode = mode;
    refresh();
}

void SectionHeaderModel::setShowCompleted(bool on)
{
    if (on == _showCompleted)
        return;
    _showCompleted = on;
    // The flag is one of the facts the toggles are built from, so the lists need rebuilding, not
    // just a notification.
    refresh();
}

void SectionHeaderModel::setWindowWidth(double width)
{
    if (width == _windowWidth)
        return;
    // Taken before the width is replaced, so the two forms can be compared. Only entering or
    // leaving the compact form is announced; a step between the other forms is silent. The lists
    // do not depend on the width and are left alone.
    const bool wasCompact = compactLayout();
    _windowWidth = width;
    if (compactLayout() != wasCompact)
        emit changed();
}

bool SectionHeaderModel::compactLayout() const
{
    return topBarLayoutFor(_windowWidth) == TopBarLayout::Compact;
}

bool SectionHeaderModel::showTimeRail() const
{
    return AppState::of()->enableCalendar();
}

BoardHeaderFacts SectionHeaderModel::facts() const
{
    const AppState &state = *AppState::of();
    BoardHeaderFacts facts;
    facts.listMode = listMode();
    facts.showCompleted = _showCompleted;
    facts.inProgressOnly = state.inProgressOnly();
    facts.inProgressRootCount = state.inProgressRootCount();
    facts.boardCompact = state.isBoardCompact();
    facts.completedCount = state.completedTaskCount();
    facts.capacityFeature = state.capacityFeatureEnabled();
    facts.capacityOutlineShown = state.showTodayCapacityOutline();
    // The figures are only read while the toggle shows.
    if (facts.capacityFeature && !facts.listMode) {
        facts.todayFittingNodes = state.todayFittingTasksCount();
        facts.todayFittingTasks = facts.todayFittingNodes;
        // The conversion to int drops any fraction, so 45.9 would become 45 rather than 46.
        facts.freeMinutesToday = int(state.totalFreeMinutesToday());
    }
    return facts;
}

QVariantList SectionHeaderModel::buildFacets() const
{
    const AppState &state = *AppState::of();
    QVariantList list;
    // The first string of each entry is the facet's value: it is compared with facetFilter() for
    // the selection and is the id activate() accepts, so the three places must use the same words.
    // A filter matching none of them leaves every segment unselected.
    const QList<std::tuple<QString, QString, QString, QColor>> segments {
        {QStringLiteral("all"), QStringLiteral("filter_all"), QStringLiteral("\ue529"), state.primaryAccentColor()},
        {QStringLiteral("task"), QStringLiteral("filter_task"), QStringLiteral("\ue16a"), state.getFacetColor(QStringLiteral("task"))},
        {QStringLiteral("goal"), QStringLiteral("filter_goal"), QStringLiteral("\ue0d1"), state.getFacetColor(QStringLiteral("goal"))},
    };
    for (const auto &[value, key, icon, color] : segments)
        list << QVariantMap {{QStringLiteral("value"), value},
                             {QStringLiteral("label"), chromeText(key)},
                             {QStringLiteral("icon"), icon},
                             {QStringLiteral("color"), color},
                             {QStringLiteral("selected"), value == state.facetFilter()}};
    return list;
}

QVariantMap SectionHeaderModel::progressToggle() const
{
    // Built from fresh facts on each call, independent of the cached left and right lists.
    return toggleMap(inProgressToggle(facts()));
}

void SectionHeaderModel::activate(const QString &id)
{
    AppState &state = *AppState::of();
    // Toggles and facets share one set of ids, so a new one must not reuse a word from the other
    // group. On/off toggles invert the state as it is now, not the "active" value the view was
    // given. An unknown id does nothing.
    if (id == u"progress")
        state.setInProgressOnly(!state.inProgressOnly());
    else if (id == u"compact")
        QCoro::connect(setBoardCompact(!state.isBoardCompact()), this, [] {});
    else if (id == u"today")
        state.toggleTodayCapacityOutline();
    else if (id == u"completed")
        emit toggleCompleted();
    else if (id == u"all" || id == u"task" || id == u"goal")
        state.setFacetFilter(id);
}

QCoro::Task<void> SectionHeaderModel::setBoardCompact(bool on)
{
    // activate() does not wait for this task and gives it an empty callback, so a failed save is
    // reported from here.
    try {
        co_await AppState::of()->setBoardCompact(on);
    } catch (const std::exception &error) {
        AppState::of()->_reportError(QStringLiteral("saving compact tiles"), error);
    }
}

} // namespace kirt
