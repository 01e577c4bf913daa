/*
 * Works out what the home page's top bar and create button display from the section, the board
 * mode, the window width and the shared app state. Derived values are not cached: getters look up
 * the section's rules with topBarSectionOf, or the form with topBarLayoutFor, at the moment they
 * are read. One broad changed signal is therefore enough to bring the views up to date, while the
 * row's measured widths have a narrower signal of their own. Create actions leave as request
 * signals, and a menu choice is also saved through AppState.
 */
#include "home_top_bar_model.h"

#include "chrome_texts.h"
#include "top_bar_rules.h"

#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "globals/workspace_controller.h"

#include <QCoro/QCoroTask>

namespace kirt {

namespace {
// These strings are both the menu values handed back through chooseCreate and the modes passed to
// setLastCreateMode, so changing one also changes what gets stored.
const QString quickMode = QStringLiteral("quick");
const QString formMode = QStringLiteral("form");
const QString zapIcon = QStringLiteral("\ue1b4");
const QString addIcon = QStringLiteral("\ue13d");
} // namespace

HomeTopBarModel::HomeTopBarModel(QObject *parent)
    : QObject(parent)
{
    // The getters read these sources live, so the model only has to pass on that something moved;
    // bindings on changed then read their values again.
    connect(AppState::of(), &AppState::changed, this, &HomeTopBarModel::changed);
    // boardSearchText reads the query from the state, so the query's separate signal has to be
    // forwarded as well.
    connect(AppState::of(), &AppState::searchQueryChanged, this, &HomeTopBarModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &HomeTopBarModel::changed);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &HomeTopBarModel::changed);
    // Whatever changes the search flag or the form changes the group widths too.
    connect(this, &HomeTopBarModel::changed, this, &HomeTopBarModel::rowWidthsChanged);
}

void HomeTopBarModel::setSection(const QString &section)
{
    if (section == _section)
        return;
    _section = section;
    emit changed();
}

void HomeTopBarModel::setBoardMode(const QString &mode)
{
    if (mode == _boardMode)
        return;
    _boardMode = mode;
    emit changed();
}

void HomeTopBarModel::setRowWidth(double width)
{
    // An equal width stops here, so a view that reports the same laid-out size again starts no
    // further round of rowWidths updates. A new one emits rowWidthsChanged alone, leaving the
    // properties bound to changed untouched.
    if (width == _rowWidth)
        return;
    _rowWidth = width;
    emit rowWidthsChanged();
}

void HomeTopBarModel::setActionsWidth(double width)
{
    if (width == _actionsWidth)
        return;
    _actionsWidth = width;
    emit rowWidthsChanged();
}

void HomeTopBarModel::setWidth(double width)
{
    if (width == _width)
        return;
    // Only a change of form reaches the views; the bar lays out within a form itself.
    const bool sameForm = topBarLayoutFor(width) == topBarLayoutFor(_width);
    // The forms are compared before this assignment; afterwards both sides would use the new width
    // and a change of form would go unnoticed.
    _width = width;
    if (!sameForm)
        emit changed();
}

QString HomeTopBarModel::text(const QString &key) const
{
    return chromeText(key);
}

QString HomeTopBarModel::layout() const
{
    return topBarLayoutName(topBarLayoutFor(_width));
}

bool HomeTopBarModel::compact() const
{
    return topBarLayoutFor(_width) == TopBarLayout::Compact;
}

bool HomeTopBarModel::wide() const
{
    return topBarLayoutFor(_width) == TopBarLayout::Wide;
}

QString HomeTopBarModel::title() const
{
    return text(topBarSectionOf(_section, _boardMode).titleKey);
}

QString HomeTopBarModel::sectionIcon() const
{
    return topBarSectionOf(_section, _boardMode).icon;
}

QColor HomeTopBarModel::sectionIconColor() const
{
    // The rules name a colour role rather than a colour, so the value follows the state's current
    // palette. A role other than the two tested, an empty one included, gets the primary accent.
    const QString role = topBarSectionOf(_section, _boardMode).iconColorRole;
    const AppState *state = AppState::of();
    if (role == u"success")
        return state->successColor();
    if (role == u"note")
        return state->noteColor();
    return state->primaryAccentColor();
}

bool HomeTopBarModel::hasWorkspace() const
{
    return !AppState::of()->workspaceController().workspaces().isEmpty();
}

bool HomeTopBarModel::showInbox() const
{
    return AppState::of()->enableEmail();
}

bool HomeTopBarModel::showSearch() const
{
    return topBarSectionOf(_section, _boardMode).search != SearchKind::None;
}

bool HomeTopBarModel::boardSearch() const
{
    return topBarSectionOf(_section, _boardMode).search == SearchKind::Board;
}

QString HomeTopBarModel::searchKey() const
{
    switch (topBarSectionOf(_section, _boardMode).search) {
    case SearchKind::Board:
        return QStringLiteral("search-board");
    case SearchKind::Notes:
        return QStringLiteral("search-notes");
    case SearchKind::None:
        break;
    }
    return {};
}

QString HomeTopBarModel::searchHint() const
{
    const QString key = topBarSectionOf(_section, _boardMode).searchHintKey;
    // Sections without a hint have an empty key, which is answered here instead of being looked up
    // as text.
    return key.isEmpty() ? QString() : text(key);
}

bool HomeTopBarModel::showSearchSlot() const
{
    // Wide gives true in every section, compact gives false even where the section has a search,
    // and the form between them follows showSearch().
    return wide() || (!compact() && showSearch());
}

QString HomeTopBarModel::boardSearchText() const
{
    return AppState::of()->searchQuery();
}

void HomeTopBarModel::editBoardSearch(const QString &text)
{
    AppState::of()->setSearchQuery(text);
}

QVariantMap HomeTopBarModel::widths(double barWidth, double actionsWidth) const
{
    // Two different widths are at work: the form comes from the stored window width, while
    // barWidth and actionsWidth are only divided up within that form. Through rowWidths() both are
    // 0 until the view has reported its measurements.
    const TopBarWidths widths = topBarWidths(topBarLayoutFor(_width), barWidth, actionsWidth, showSearch());
    return {{QStringLiteral("title"), widths.title},
            {QStringLiteral("slot"), widths.slot},
            {QStringLiteral("field"), widths.field},
            {QStringLiteral("actions"), widths.actions}};
}

QString HomeTopBarModel::createMode() const
{
    // Label, icon, tooltip and press all take the mode from here, so they agree on the resolved
    // value instead of each reading the raw stored one.
    return effectiveCreateMode(AppState::of()->lastCreateMode());
}

bool HomeTopBarModel::showCreate() const
{
    return topBarSectionOf(_section, _boardMode).create != CreateKind::None;
}

QString HomeTopBarModel::createLabel() const
{
    switch (topBarSectionOf(_section, _boardMode).create) {
    case CreateKind::NewNote:
        return text(QStringLiteral("notes_studio_new_note"));
    case CreateKind::QuickOrForm:
        return text(createMode() == formMode ? QStringLiteral("create_new_node") : QStringLiteral("quick_capture"));
    case CreateKind::None:
        break;
    }
    return {};
}

QString HomeTopBarModel::createIcon() const
{
    // The mode counts only in sections that offer both actions; a new-note section gets the add
    // icon even while the stored mode is quick.
    const bool quick = topBarSectionOf(_section, _boardMode).create == CreateKind::QuickOrForm && createMode() == quickMode;
    return quick ? zapIcon : addIcon;
}

QColor HomeTopBarModel::createFill() const
{
    const AppState *state = AppState::of();
    return topBarSectionOf(_section, _boardMode).create == CreateKind::NewNote ? state->noteColor() : state->primaryColor();
}

QString HomeTopBarModel::createTooltip() const
{
    // The tooltip describes the quick capture shortcut, so it stays empty for new notes and while
    // the button's current action is the form.
    if (topBarSectionOf(_section, _boardMode).create != CreateKind::QuickOrForm || createMode() != quickMode)
        return {};
    const QuickCaptureLabels labels
        = quickCaptureLabels(AppState::of()->quickCaptureShortcut(), text(QStringLiteral("quick_capture_mod_ctrl")));
    return chromeText(QStringLiteral("quick_capture_tooltip"),
                      {{QStringLiteral("key"), labels.key}, {QStringLiteral("fallback"), labels.fallback}});
}

QStringList HomeTopBarModel::createMenuValues() const
{
    if (topBarSectionOf(_section, _boardMode).create != CreateKind::QuickOrForm)
        return {};
    // The four createMenu lists are parallel: index 0 is quick capture and index 1 the form in
    // each. An entry added or moved here needs the same change in labels, icons and shortcuts.
    return {quickMode, formMode};
}

QStringList HomeTopBarModel::createMenuLabels() const
{
    if (topBarSectionOf(_section, _boardMode).create != CreateKind::QuickOrForm)
        return {};
    return {text(QStringLiteral("quick_capture")), text(QStringLiteral("create_new_node"))};
}

QStringList HomeTopBarModel::createMenuIcons() const
{
    if (topBarSectionOf(_section, _boardMode).create != CreateKind::QuickOrForm)
        return {};
    return {zapIcon, addIcon};
}

QStringList HomeTopBarModel::createMenuShortcuts() const
{
    if (topBarSectionOf(_section, _boardMode).create != CreateKind::QuickOrForm)
        return {};
    const QuickCaptureLabels labels
        = quickCaptureLabels(AppState::of()->quickCaptureShortcut(), text(QStringLiteral("quick_capture_mod_ctrl")));
    // The form has no shortcut, but its empty string keeps this list at two entries, in step with
    // the others.
    return {labels.key, QString()};
}

QString HomeTopBarModel::createSelected() const
{
    return topBarSectionOf(_section, _boardMode).create == CreateKind::QuickOrForm ? createMode() : QString();
}

void HomeTopBarModel::pressCreate()
{
    switch (topBarSectionOf(_section, _boardMode).create) {
    case CreateKind::NewNote:
        emit newNoteRequested();
        return;
    case CreateKind::QuickOrForm:
        // A press runs the current mode without storing anything; only chooseCreate changes what
        // the next press does.
        runCreate(createMode());
        return;
    case CreateKind::None:
        return;
    }
}

void HomeTopBarModel::chooseCreate(const QString &value)
{
    // The new mode is in effect at once; the stored copies follow. The preferences skip the
    // write when the value is the stored one.
    QCoro::connect(rememberCreateMode(value), this, [] {});
    // Runs without waiting for the save to finish, so a slow or failing write does not hold back
    // the action the user picked.
    runCreate(value);
}

// The mode is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the caller returns while the save is still suspended.
QCoro::Task<void> HomeTopBarModel::rememberCreateMode(QString mode)
{
    // The caller attaches only an empty callback, so a failed save has to be caught and reported
    // here.
    try {
        co_await AppState::of()->setLastCreateMode(mode);
    } catch (const std::exception &error) {
        AppState::of()->_reportError(QStringLiteral("saving last create mode"), error);
    }
}

void HomeTopBarModel::runCreate(const QString &mode)
{
    // Any value other than "quick" asks for the form, and that includes values chooseCreate passes
    // on unresolved.
    if (mode == quickMode)
        emit quickCaptureRequested();
    else
        emit createFormRequested();
}

} // namespace kirt
