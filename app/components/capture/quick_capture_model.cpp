/*
 * Keeps the state behind a one-line capture window and turns the line into nodes. Typed or
 * rewritten text goes through reparse, which reads it against the board's projects, open goals and
 * tags and refreshes the suggestion lists; the values shown are that parse combined with the
 * chips' choices. A chip choice goes through override, which takes competing shorthand out of the
 * line first. submitNow and switchToFormNow both wait in resolveTags for new tags, then compose a
 * node and hand it out by signal. They share _busy and _closed, so one line is not processed twice
 * and a closed window hands out nothing.
 */
#include "quick_capture_model.h"

#include "app_translations.h"
#include "components/create/create_form_rules.h"
#include "components/dialogs/completion_asker.h"
#include "functions/date_utils.h"
#include "functions/facets.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/row_codec.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QDebug>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Goes through UTF-32 because an icon's code point may lie above U+FFFF, where it needs two
// QChars: U+1F600 becomes a surrogate pair, which a single QChar could not hold.
QString glyph(int codePoint)
{
    const char32_t point = char32_t(codePoint);
    return QString::fromUcs4(&point, 1);
}

// The suggestion of that id among the shown ones, if any.
template<typename T> const T *withId(const QList<T> &items, const QString &id)
{
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const T &item) { return item.id == id; });
    // The pointer reaches into the list itself, so it holds only until reparse assigns new
    // matches.
    return found == items.cend() ? nullptr : &*found;
}

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

QString uiText(const QString &key)
{
    return AppTranslations::t(key, isGerman());
}

// override asks this to decide whether the line has to be rewritten or only a choice stored.
bool hasTokenOfKind(const QuickCaptureResult &parsed, const QString &kind)
{
    return std::any_of(parsed.tokens.cbegin(), parsed.tokens.cend(),
        [&](const QuickCaptureToken &token) { return token.kind == kind; });
}

} // namespace

QuickCaptureModel::QuickCaptureModel(QObject *parent) :
    QObject(parent)
{
    // Colours, labels and the barrier's opacity are worked out when read, so a theme or language
    // change needs a notification but no new parse.
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &QuickCaptureModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &QuickCaptureModel::changed);
    setState(AppState::of());
}

QuickCaptureModel::~QuickCaptureModel() = default;

// Moves the model to another board and reads the present line against it at once. Null is allowed:
// state() then falls back to the app's own board.
void QuickCaptureModel::setState(AppState *state)
{
    // Drops the old board's connections to this model; otherwise its changes would go on
    // triggering reparse after the switch.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    // New projects, tags or goals can change what the line means.
    if (_state)
        connect(_state, &AppState::changed, this, &QuickCaptureModel::reparse);
    reparse();
}

// _state is a QPointer, so it also turns null when the given board is destroyed, and the app's
// board takes over from then on.
AppState &QuickCaptureModel::state() const
{
    return _state ? *_state : *AppState::of();
}

// An empty object means no draft. Only a RowTypeError from reading the row is caught; it is logged
// and the window starts as if nothing had been handed over.
void QuickCaptureModel::start(const QJsonObject &draft)
{
    std::optional<Node> handed;
    try {
        if (!draft.isEmpty())
            handed = Node::fromJson(draft);
    } catch (const RowTypeError &error) {
        // A draft that does not read opens an empty window rather than none.
        qWarning().noquote() << "The handed draft could not be read:" << error.what();
    }
    start(handed);
}

// Resets the choices first, then lays the board's project filter and finally the draft over them,
// so later sources win. The line comes last because its parse announces the finished state.
void QuickCaptureModel::start(const std::optional<Node> &draft)
{
    _choices = {};
    _count = 0;
    _showDetails = false;
    _showSyntax = false;
    QString line;
    // A filter whose project can no longer be found is passed over, leaving the capture without a
    // project.
    if (const std::optional<QString> filter = state().projectFilter()) {
        if (const std::optional<Project> project = state().getProjectById(*filter))
            _choices.projectId = project->id;
    }
    if (draft) {
        _choices.draft = draft;
        // The blank at the end lets typing go on with a new word: "Plan trip" becomes "Plan trip
        // ".
        line = draft->title.isEmpty() ? QString() : draft->title + u' ';
        _choices.asGoal = draft->kind == u"goal";
        // Assigned even when the draft has no project, so a draft without one clears what the
        // board's filter had just set.
        _choices.projectId = draft->projectId;
        _choices.goalId = draft->goalId;
        _choices.tagIds = draft->tagIds;
        _choices.stars = int(draft->stars);
        // An empty effort is copied as empty, which keeps a draft without effort from picking up
        // the effort a fresh set of choices starts with.
        _choices.estimateMin = draft->estimateMin;
        _choices.dueDate = draft->dueDate;
        _choices.details = draft->body.value_or(QString());
        _showDetails = !_choices.details.trimmed().isEmpty();
        emit detailsReplaced(_choices.details);
    }
    replaceText(line);
}

// The path for text coming from the input. It does not emit inputReplaced, so the input is not
// told to move its caret while someone types, and an unchanged text ends here, which stops an echo
// between input and model.
void QuickCaptureModel::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    emit textChanged();
    reparse();
}

// The path for text the model writes itself. It reparses and emits inputReplaced even when the
// text is the same, because callers change choices just before and count on the changed signal
// from reparse to announce them.
void QuickCaptureModel::replaceText(const QString &text)
{
    const bool differs = text != _text;
    _text = text;
    if (differs)
        emit textChanged();
    reparse();
    emit inputReplaced(text);
}

void QuickCaptureModel::setDetails(const QString &text)
{
    if (text == _choices.details)
        return;
    _choices.details = text;
    emit changed();
}

void QuickCaptureModel::setWindowWidth(double width)
{
    if (width == _width)
        return;
    _width = width;
    emit changed();
}

void QuickCaptureModel::setWindowHeight(double height)
{
    if (height == _height)
        return;
    _height = height;
    emit changed();
}

// Computed afresh for each card property, so there is no stored layout to go stale when the size,
// the shorthand table or the theme changes.
QuickCaptureLayout QuickCaptureModel::layout() const
{
    return quickCaptureLayout(_width, _height, _showSyntax, ThemeTokens::instance()->isDarkMode());
}

// Refreshes the parse and the three suggestion lists together. The lists hold copies of the
// matching items, at most maxSuggestions of each.
void QuickCaptureModel::reparse()
{
    const AppState &app = state();
    // Fetched once and used for both the parse and the goal matches, so the two work from the same
    // goals.
    const QList<Node> goals = app.openGoals();
    _parsed = parseQuickCapture(_text, app.projects(), goals, app.tags());
    constexpr qsizetype few = maxSuggestions;
    // Without a query the list is emptied, so suggestions from the previous keystroke do not
    // linger; tags and goals follow the same rule.
    _projectMatches = _parsed.projectQuery ? matchQuickCaptureProjects(*_parsed.projectQuery, app.projects(), few)
                                           : QList<Project>();
    _tagMatches = _parsed.tagQuery ? matchQuickCaptureTags(*_parsed.tagQuery, app.tags(), few) : QList<Tag>();
    _goalMatches = _parsed.goalQuery ? matchQuickCaptureGoals(*_parsed.goalQuery, goals, few) : QList<Node>();
    // Emitted last, so whoever reads the properties in response finds a parse and suggestions that
    // belong together.
    emit changed();
}

QString QuickCaptureModel::kindIcon() const
{
    return glyph(facetIcon(kind()));
}

QColor QuickCaptureModel::kindIconColor() const
{
    return isGoal() ? state().getFacetColor(u"goal"_s) : state().textMutedColor();
}

QColor QuickCaptureModel::kindTint() const
{
    return state().getFacetColor(kind());
}

// No effort arrives here as 0 and shows the chip's plain name, while 120 minutes show as "2 h".
QString QuickCaptureModel::effortLabel() const
{
    const int minutes = estimateMin();
    return minutes >= 1 ? formatMinutes(minutes) : uiText(u"create_node_effort"_s);
}

QString QuickCaptureModel::dateLabel() const
{
    const std::optional<QDateTime> date = values().dueDate;
    return date ? formatRelativeDateLabel(*date, isGerman(), clockNow()) : uiText(u"quick_capture_date"_s);
}

// The entry with 0 minutes stands for no effort. estimateMin also gives 0 when there is none, so
// that entry is then marked current; an effort outside the choices, say 50, marks no entry.
QVariantList QuickCaptureModel::effortMenu() const
{
    const int current = estimateMin();
    QVariantList entries;
    for (const int minutes : quickCaptureEffortChoices()) {
        entries.append(QVariantMap {
            {u"value"_s, minutes},
            {u"label"_s, minutes > 0 ? formatMinutes(minutes) : uiText(u"detail_effort_none"_s)},
            {u"current"_s, minutes == current},
            {u"muted"_s, minutes == 0},
        });
    }
    return entries;
}

// The values are the words pickDateNow understands.
QVariantList QuickCaptureModel::dateMenu() const
{
    const bool german = isGerman();
    QVariantList entries;
    auto add = [&](const QString &value, const QString &label, bool muted) {
        entries.append(QVariantMap {{u"value"_s, value}, {u"label"_s, label}, {u"muted"_s, muted}});
    };
    add(u"today"_s, AppTranslations::t(u"today"_s, german), false);
    add(u"tomorrow"_s, AppTranslations::t(u"tomorrow"_s, german), false);
    add(u"next_week"_s, AppTranslations::t(u"quick_capture_next_week"_s, german), false);
    add(u"pick"_s, AppTranslations::t(u"quick_capture_pick_date"_s, german), false);
    // hasDate also counts a date typed in the line, so the entry that clears it is offered for
    // typed dates too.
    if (hasDate())
        add(u"none"_s, AppTranslations::t(u"quick_capture_no_date"_s, german), true);
    return entries;
}

QVariantList QuickCaptureModel::projectSuggestions() const
{
    QVariantList list;
    for (const Project &project : _projectMatches) {
        list.append(QVariantMap {
            {u"id"_s, project.id}, {u"name"_s, project.name}, {u"color"_s, state().getProjectColor(project.id)}});
    }
    return list;
}

QVariantList QuickCaptureModel::tagSuggestions() const
{
    QVariantList list;
    for (const Tag &tag : _tagMatches) {
        list.append(QVariantMap {{u"id"_s, tag.id}, {u"name"_s, tag.name}, {u"icon"_s, KirtIcons::tagIcon(tag.icon)}});
    }
    return list;
}

QVariantList QuickCaptureModel::goalSuggestions() const
{
    QVariantList list;
    for (const Node &goal : _goalMatches)
        list.append(QVariantMap {{u"id"_s, goal.id}, {u"name"_s, goal.title}});
    return list;
}

void QuickCaptureModel::completeSuggestion(QChar prefix, const QString &name)
{
    // The finished line is built before replaceText runs. Its reparse replaces the list that name
    // may refer into, so name must not be read after this call.
    replaceText(completeQuickCaptureLine(_text, prefix, name));
    emit focusInputRequested();
}

// The id is looked up among the matches now held, so one that has dropped out since the list was
// drawn does nothing. The tag and goal versions work alike.
void QuickCaptureModel::pickProjectSuggestion(const QString &id)
{
    if (const Project *project = withId(_projectMatches, id))
        completeSuggestion(u'/', project->name);
}

void QuickCaptureModel::pickTagSuggestion(const QString &id)
{
    if (const Tag *tag = withId(_tagMatches, id))
        completeSuggestion(u'#', tag->name);
}

void QuickCaptureModel::pickGoalSuggestion(const QString &id)
{
    if (const Node *goal = withId(_goalMatches, id))
        completeSuggestion(u'+', goal->title);
}

bool QuickCaptureModel::pickFirstSuggestion()
{
    if (!_projectMatches.isEmpty())
        pickProjectSuggestion(_projectMatches.first().id);
    else if (!_tagMatches.isEmpty())
        pickTagSuggestion(_tagMatches.first().id);
    else if (!_goalMatches.isEmpty())
        pickGoalSuggestion(_goalMatches.first().id);
    else
        return false;
    return true;
}

// Typed shorthand outranks a choice, so a choice alone would have no visible effect while its word
// stands in the line. With "Call Anna /Work", choosing another project first reduces the line to
// "Call Anna " and then counts.
void QuickCaptureModel::override(const QString &kind, const std::function<void()> &apply)
{
    if (hasTokenOfKind(_parsed, kind)) {
        const AppState &app = state();
        const QString stripped = stripQuickCaptureKind(_text, app.projects(), kind, app.openGoals(), app.tags());
        // Applied before replaceText, so the one changed signal sent by its reparse covers the new
        // line and the new choice together.
        apply();
        // When the shorthand was all there was, the line becomes empty rather than a lone blank.
        replaceText(stripped.isEmpty() ? QString() : stripped + u' ');
    } else {
        apply();
        emit changed();
    }
    emit focusInputRequested();
}

void QuickCaptureModel::toggleKind()
{
    // The kind shown is inverted, not the stored choice. With "goal: Plan the year" the choice is
    // still false though a goal shows; flipping it would give a goal again once the prefix is
    // stripped.
    const bool shownGoal = isGoal();
    override(u"goal"_s, [&] { _choices.asGoal = !shownGoal; });
}

void QuickCaptureModel::chooseProject(const QString &projectId)
{
    override(u"project"_s, [&] {
        _choices.projectId = projectId.isEmpty() ? std::nullopt : std::optional<QString>(projectId);
    });
}

void QuickCaptureModel::chooseGoal(const QString &goalId)
{
    // "goalLink" is the "+" word that links to a goal; "goal" is the prefix that makes the capture
    // itself a goal, and it stays in the line here.
    override(u"goalLink"_s, [&] { _choices.goalId = goalId.isEmpty() ? std::nullopt : std::optional<QString>(goalId); });
}

void QuickCaptureModel::chooseEffort(int minutes)
{
    override(u"effort"_s, [&] {
        _choices.estimateMin = minutes > 0 ? std::optional<qint64>(minutes) : std::nullopt;
    });
}

void QuickCaptureModel::chooseStars(int stars)
{
    override(u"stars"_s, [&] { _choices.stars = std::clamp(stars, 0, 3); });
}

void QuickCaptureModel::pickDate(const QString &choice)
{
    QCoro::connect(pickDateNow(choice), this, [] {});
}

// The choice is taken by value because the coroutine can outlive the caller's string while the
// picker is open.
QCoro::Task<void> QuickCaptureModel::pickDateNow(QString choice)
{
    std::optional<QDateTime> date;
    if (choice == u"pick") {
        CompletionAsker *asker = _asker ? _asker : CompletionAsker::current();
        if (!asker) {
            emit focusInputRequested();
            co_return;
        }
        const QDate today = localDateOf(clockNow());
        // The picker opens on the date chosen by chip or draft. A date that is only typed in the
        // line is not looked at, so it then opens on today.
        const QDate start = _choices.dueDate ? localDateOf(*_choices.dueDate) : today;
        const WorkOnPickRange range {today.addDays(-365), start, today.addDays(730), QString()};
        const QPointer<QuickCaptureModel> self(this);
        const std::optional<QDate> picked = co_await asker->pickDate(range);
        // The model may have been destroyed while the picker was open, so this check has to come
        // before a member is touched.
        if (!self)
            co_return;
        // A cancelled picker leaves both the line and the stored date as they were.
        if (!picked || gone()) {
            emit focusInputRequested();
            co_return;
        }
        date = localMidnight(*picked);
    } else {
        // "none" gives no date, which override then stores as an empty choice.
        date = quickCaptureDateChoice(choice, clockNow());
    }
    override(u"date"_s, [&] { _choices.dueDate = date; });
}

void QuickCaptureModel::submit(bool closeAfter)
{
    QCoro::connect(submitNow(closeAfter), this, [] {});
}

// Collects the choices' tags, then the tags named in the line, then the newly made ones, each id
// once. The parse is taken by value, and after the first wait only local variables are used, so
// the model may disappear meanwhile; callers check for that themselves.
QCoro::Task<QStringList> QuickCaptureModel::resolveTags(QuickCaptureResult parsed)
{
    QStringList list = _choices.tagIds;
    for (const QString &id : std::as_const(parsed.tagIds)) {
        if (!list.contains(id))
            list.append(id);
    }
    const QPointer<AppState> app(&state());
    for (const QString &name : std::as_const(parsed.newTagNames)) {
        if (!app)
            break;
        const std::optional<Tag> tag = co_await app->createTag(name);
        // A tag that could not be made is left out and the capture goes on without it.
        if (tag && !list.contains(tag->id))
            list.append(tag->id);
    }
    co_return list;
}

Node QuickCaptureModel::compose(
    const QuickCaptureResult &parsed, const QString &id, const QStringList &tagIds, const QString &title) const
{
    // Taken from the combined values, so a project typed in the line counts as well as a chosen
    // one. If the id is not found, the name stays empty.
    const std::optional<QString> projectId = quickCaptureValues(parsed, _choices).projectId;
    std::optional<QString> projectName;
    if (projectId) {
        if (const std::optional<Project> project = state().getProjectById(*projectId))
            projectName = project->name;
    }
    return composeQuickCapture(parsed, _choices, id, tagIds, title, projectName, clockNow());
}

QCoro::Task<void> QuickCaptureModel::submitNow(bool closeAfter)
{
    // One line never becomes two tasks: a second Enter while the first capture waits for its
    // new tags is ignored.
    if (_busy || _closed)
        co_return;
    // Copied because the input stays editable during the wait; the node gets the line as it stood
    // at Enter.
    const QuickCaptureResult parsed = _parsed;
    const QString title = parsed.title.trimmed();
    if (title.isEmpty()) {
        if (closeAfter || _count > 0)
            close();
        else
            emit focusInputRequested();
        co_return;
    }
    // The count keeps ids apart when captures fall in the same millisecond: "node-<ms>-0", then
    // "node-<ms>-1".
    const QString id = quickCaptureNodeId(clockNow(), _count);
    const QPointer<QuickCaptureModel> self(this);
    const QPointer<AppState> app(&state());
    // User and workspace are noted now and compared after the wait, since either may change while
    // tags are being made.
    const QString user = app->_currentUserIdOrEmpty();
    const std::optional<QString> workspace = app->activeWorkspaceId();
    _busy = true;
    emit changed();
    const QStringList tagIds = co_await resolveTags(parsed);
    if (!self)
        co_return;
    // Cleared before the checks below, so giving up on this capture does not block the next Enter.
    _busy = false;
    // Closed meanwhile, or the board is another's now: the capture is dropped, and the line
    // stays in the input of a window still open.
    if (_closed || !app || app->_currentUserIdOrEmpty() != user || app->activeWorkspaceId() != workspace) {
        emit changed();
        co_return;
    }
    const Node node = compose(parsed, id, tagIds, title);
    emit created(node.toJson());
    if (closeAfter) {
        close();
        co_return;
    }
    ++_count;
    // Must follow compose, which still needs the draft in the choices. Clearing them here keeps
    // the draft's schedule out of the next capture; project and goal link are taken back from the
    // node, so typed ones carry over too.
    _choices = {};
    _choices.projectId = node.projectId;
    _choices.goalId = node.goalId;
    _showDetails = false;
    emit detailsReplaced(QString());
    // Its reparse emits changed, which also announces the new count and the folded details field.
    replaceText(QString());
    emit focusInputRequested();
}

void QuickCaptureModel::switchToForm()
{
    QCoro::connect(switchToFormNow(), this, [] {});
}

// Unlike submitNow, this accepts an empty title and leaves the count and choices alone. Sharing
// _busy with it keeps one line from being both captured and handed over.
QCoro::Task<void> QuickCaptureModel::switchToFormNow()
{
    if (_busy || _closed)
        co_return;
    const QuickCaptureResult parsed = _parsed;
    const QPointer<QuickCaptureModel> self(this);
    _busy = true;
    emit changed();
    const QStringList tagIds = co_await resolveTags(parsed);
    if (!self)
        co_return;
    _busy = false;
    emit changed();
    // A window closed during the wait hands nothing over: the form would open out of nowhere.
    if (_closed)
        co_return;
    const Node draft = compose(parsed, QString::fromLatin1(createDraftId), tagIds, parsed.title.trimmed());
    emit switchToFormRequested(draft.toJson());
}

void QuickCaptureModel::showDetailsField()
{
    // The field is announced as shown before the focus is requested, so there is something to take
    // the focus.
    _showDetails = true;
    emit changed();
    emit focusDetailsRequested();
}

void QuickCaptureModel::toggleSyntax()
{
    // Once something was captured the count stands where the link was.
    if (_count > 0)
        return;
    _showSyntax = !_showSyntax;
    emit changed();
}

// Only the first call emits; nothing sets _closed back, so a closed model takes no further
// captures.
void QuickCaptureModel::close()
{
    if (_closed)
        return;
    _closed = true;
    emit closeRequested();
}

// Sets the flag without emitting closeRequested, as the window is already closed. A coroutine
// waiting for tags or for a date sees the flag when it resumes.
void QuickCaptureModel::windowClosed()
{
    _closed = true;
}

} // namespace kirt
