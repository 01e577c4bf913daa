/*
 * Feeds a panel of completed tasks from an AppState: rows, labels and empty-list texts are
 * computed anew on each read, and only the search text and the state pointer are stored here.
 * State, theme and search changes all end in the one changed signal, which makes bound properties
 * read again. The row and list actions go to the state or the completion flow and leave the
 * refresh to that signal.
 */
#include "completed_tasks_model.h"

#include "app_translations.h"
#include "components/dialogs/completion_prompts.h"
#include "functions/date_utils.h"
#include "functions/facets.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "models/node.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {

// A match must lie within a single field. A missing body or folder counts as empty, so it cannot
// contain a non-blank search.
bool completedTaskMatches(const Node &node, const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    return node.title.toLower().contains(wanted) || node.body.value_or(QString()).toLower().contains(wanted)
        || node.area.value_or(QString()).toLower().contains(wanted);
}

// Compares calendar days, not elapsed hours: with today as 6 March, 23:50 on 5 March is yesterday,
// while 23:59 on 4 March already gets a date. The day passed in must be a local one, because the
// time is converted to local before comparing. A future day also falls through to the date form.
QString completionDateLabel(const QDateTime &at, const QDate &today, bool isGerman)
{
    const QDateTime local = at.toLocalTime();
    const QString clock = formatTimeHm(local);
    const QDate day = local.date();
    if (day == today)
        return AppTranslations::t(u"completed_tasks_today"_s, isGerman, {{u"time_str"_s, clock}});
    if (day == today.addDays(-1))
        return AppTranslations::t(u"completed_tasks_yesterday"_s, isGerman, {{u"time_str"_s, clock}});
    return QString::number(day.day()) + u". "_s + monthShort(day.month(), isGerman) + u' '
        + QString::number(day.year());
}

CompletedTasksModel::CompletedTasksModel(QObject *parent) : QObject(parent)
{
    setState(AppState::of());
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &CompletedTasksModel::changed);
}

void CompletedTasksModel::setState(AppState *state)
{
    // Dropping the old connections stops the former state from refreshing this model, and keeps a
    // second call with the same state from connecting twice. The theme connection has another
    // sender and stays.
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    connect(_state, &AppState::changed, this, &CompletedTasksModel::changed);
    emit changed();
}

AppState &CompletedTasksModel::state() const
{
    return *_state;
}

void CompletedTasksModel::setSearchQuery(const QString &text)
{
    // Unchanged text is not announced, so a bound field writing its value back causes no further
    // refresh.
    if (text == _searchQuery)
        return;
    _searchQuery = text;
    emit changed();
}

int CompletedTasksModel::totalCount() const
{
    return state().completedTaskCount();
}

QVariantList CompletedTasksModel::rows() const
{
    const AppState &appState = state();
    const bool german = appState.isGerman();
    const QDate today = Clock::current().now().date();
    QVariantList out;
    for (const Node &node : appState.completedTasks()) {
        if (!completedTaskMatches(node, _searchQuery))
            continue;
        const QString facet = node.primaryFacet();
        const QString body = node.body.value_or(QString()).trimmed();
        // A task without a completion time is dated by its last update; with neither, the label
        // stays empty.
        const std::optional<QDateTime> at = node.completedAt ? node.completedAt : node.updatedAt;
        out.append(QVariantMap {
            {u"id"_s, node.id},
            {u"title"_s, node.title},
            {u"body"_s, body},
            {u"facetGlyph"_s, QString(QChar(facetIcon(facet)))},
            {u"facetLabel"_s, appState.tr(u"facet_"_s + facet, facet)},
            {u"folder"_s, node.area.value_or(QString())},
            {u"dateLabel"_s, at ? completionDateLabel(*at, today, german) : QString()},
            {u"holdsOpenWork"_s, appState.completedTaskHoldsOpenWork(node.id)},
        });
    }
    return out;
}

QString CompletedTasksModel::emptyGlyph() const
{
    // search, else list_checks
    return searching() ? u"\ue151"_s : u"\ue1d0"_s;
}

QString CompletedTasksModel::emptyTitle() const
{
    return state().tr(searching() ? u"completed_tasks_results_found"_s : u"completed_tasks_completed_tasks_2"_s);
}

QString CompletedTasksModel::emptyText() const
{
    if (!searching())
        return state().tr(u"completed_tasks_tasks_mark_as_done"_s);
    return AppTranslations::t(
        u"completed_tasks_completed_tasks_matching"_s, state().isGerman(), {{u"search_query"_s, _searchQuery}});
}

QColor CompletedTasksModel::closeTextColor() const
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return theme->isGrayscale() && theme->isDarkMode() ? theme->page() : QColor(Qt::white);
}

void CompletedTasksModel::select(const QString &id)
{
    if (const Node *node = state().findNodeById(id))
        state().selectNode(*node);
}

void CompletedTasksModel::reopen(const QString &id)
{
    // The work finishes asynchronously and its result is dropped, so callers must not expect the
    // rows to have changed on return.
    QCoro::connect(toggleDoneWithPrompt(state(), id), this, [] {});
}

void CompletedTasksModel::remove(const QString &id)
{
    QCoro::connect(state().deleteNode(id), this, [] {});
}

void CompletedTasksModel::reopenAll()
{
    QCoro::connect(state().reopenAllCompletedTasks(), this, [] {});
}

void CompletedTasksModel::clearAll()
{
    QCoro::connect(state().clearAllCompletedTasks(), this, [] {});
}

} // namespace kirt
