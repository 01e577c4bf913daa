/*
 * Loads the admin console's data through replaceable loader functions and keeps it beside the
 * page's own state: tab, search, sort and selection. start, reload, a finished sync and a
 * confirmed dialog lead to loadData, which gathers the parts and writes them in one go. Each load
 * takes a number from _generation and applies its results only while that number is the newest.
 * Changes to what the page shows go out through the single signal changed. The model may be gone
 * when a co_await returns, so the coroutines test a QPointer to it before touching members.
 */
#include "admin_dashboard_model.h"

#include "admin_dialog_runner.h"
#include "admin_overview_values.h"

#include "app_translations.h"
#include "functions/admin_user_sort.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/admin_service.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTimer>

#include <exception>
#include <memory>

namespace kirt {

using namespace Qt::StringLiterals;

// Designated initialisers must follow the order in which the header declares the fields, so a
// field moved there has to move here too.
AdminDashboardLoaders AdminDashboardLoaders::service()
{
    return {.mailLog = &AdminService::fetchMailLog,
        .adminIds = &AdminService::fetchAdminIds,
        .metrics = &AdminService::fetchMetrics,
        .users = &AdminService::fetchUsers,
        .revenue = &AdminService::fetchRevenue,
        .announcements = &AdminService::fetchAnnouncements,
        .appVersion = &AdminService::fetchAppVersion,
        .syncPaddle = &AdminService::syncPaddle};
}

namespace {

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

// One part of a load: its value when the loader answered, none when it failed, with the
// failure's text added to the load's errors in the order the failures came.
template<typename T>
QCoro::Task<std::optional<T>> loadPart(std::function<QCoro::Task<T>()> loader, std::shared_ptr<QStringList> errors)
{
    // Both parameters are taken by value, so they live in the coroutine's frame while it waits. T
    // may itself be an optional: a mail log answered as nullopt gives a filled outer value around
    // an empty inner one, which stays distinct from a failure.
    std::optional<T> value;
    try {
        // The call stands inside the try, so a loader that throws before handing out its task also
        // counts as a failed part.
        QCoro::Task<T> loading = loader();
        value = co_await std::move(loading);
    } catch (const std::exception &failure) {
        errors->append(AppTranslations::errorKey(failure));
    }
    co_return value;
}

// A message of its own kind, neither success nor failure: the inverse of the page.
QColor plainSnackBarColor()
{
    return ThemeTokens::instance()->textPrimary();
}

} // namespace

AdminDashboardModel::AdminDashboardModel(QObject *parent)
    : QObject(parent)
    , _loaders(AdminDashboardLoaders::service())
{
    // Labels, cards and the version chip are built in the current language when read, so a
    // language change must make the page read them again.
    connect(TextLookup::instance(), &TextLookup::changed, this, &AdminDashboardModel::changed);
    setState(AppState::of());
}

AdminDashboardModel::~AdminDashboardModel() = default;

void AdminDashboardModel::setState(AppState *state)
{
    if (_state)
        disconnect(_state, nullptr, this, nullptr);
    _state = state;
    if (_state)
        connect(_state, &AppState::changed, this, &AdminDashboardModel::_onStateChanged);
    // Sets the baseline _onStateChanged compares with; swapping the state starts no load by
    // itself.
    _wasAdmin = isAdmin();
    emit changed();
}

void AdminDashboardModel::setLoaders(AdminDashboardLoaders loaders)
{
    // A load already running keeps the copy it took, so the new loaders serve from the next load
    // on.
    _loaders = std::move(loaders);
}

QString AdminDashboardModel::_userId() const
{
    // Empty without a state or once it is destroyed. loadData compares this value before and after
    // its waits to notice a changed account.
    return _state ? _state->_currentUserIdOrEmpty() : QString();
}

bool AdminDashboardModel::isAdmin() const
{
    return _state && _state->isAdmin();
}

void AdminDashboardModel::_onStateChanged()
{
    const bool admin = isAdmin();
    // The right confirmed after the console opened: its first load follows now.
    if (admin && !_wasAdmin && _started && !_loadedOnce)
        reload();
    // Updated only after the check above, which needs the earlier value to recognise a right that
    // has just arrived.
    if (admin != _wasAdmin) {
        _wasAdmin = admin;
        emit changed();
    }
}

bool AdminDashboardModel::showSpinner() const
{
    // Depends on the metrics, not on _loadedOnce: until some have arrived, each further load shows
    // the spinner again. The texts tab doesn't wait for the load.
    return _tab != u"texts"_s && _loading && !_metrics;
}

void AdminDashboardModel::setTab(const QString &tab)
{
    if (!tabKeys().contains(tab) || tab == _tab)
        return;
    _tab = tab;
    emit changed();
}

QStringList AdminDashboardModel::tabKeys()
{
    return {u"overview"_s, u"revenue"_s, u"users"_s, u"announcements"_s, u"texts"_s};
}

QString AdminDashboardModel::versionChipText() const
{
    return adminVersionChipText(_appVersion, isGerman());
}

QVariantMap AdminDashboardModel::accountsCard() const
{
    return adminAccountsCard(_metrics, isGerman()).toVariant();
}

QVariantMap AdminDashboardModel::itemsCard() const
{
    return adminItemsCard(_metrics, isGerman()).toVariant();
}

QVariantMap AdminDashboardModel::securityCard() const
{
    return adminSecurityCard(_metrics, isGerman()).toVariant();
}

QStringList AdminDashboardModel::segmentLabels() const
{
    const bool german = isGerman();
    return {AppTranslations::t(u"admin_users_accounts"_s, german, {{u"count"_s, qint64(_users.size())}}),
        AppTranslations::t(u"admin_users_guests"_s, german, {{u"count"_s, qint64(_guests.size())}})};
}

void AdminDashboardModel::setSearch(const QString &search)
{
    if (search == _search)
        return;
    _search = search;
    emit changed();
}

QStringList AdminDashboardModel::selectedIdList() const
{
    // A QSet has no fixed order; sorting gives the page the same list for the same selection.
    QStringList ids(_selectedIds.begin(), _selectedIds.end());
    ids.sort();
    return ids;
}

void AdminDashboardModel::setSelectedIds(const QStringList &ids)
{
    // Compared as sets, so order and duplicates don't matter: b, a, a equals a, b and emits
    // nothing.
    const QSet<QString> selected(ids.begin(), ids.end());
    if (selected == _selectedIds)
        return;
    _selectedIds = selected;
    emit changed();
}

void AdminDashboardModel::start()
{
    if (_started)
        return;
    // Set for a non-administrator too, whose reload does nothing, so that _onStateChanged can make
    // up the first load if the right arrives later.
    _started = true;
    // After the first frame of the console, which shows its progress meanwhile.
    QTimer::singleShot(0, this, &AdminDashboardModel::reload);
}

void AdminDashboardModel::reload()
{
    if (!isAdmin())
        return;
    QCoro::connect(loadData(), this, [] {});
}

void AdminDashboardModel::syncPayments()
{
    if (!isAdmin() || _syncing)
        return;
    QCoro::connect(syncPaymentsTask(), this, [] {});
}

QCoro::Task<void> AdminDashboardModel::syncPaymentsTask()
{
    const QPointer<AdminDashboardModel> self(this);
    // The language as the sync began; its message appears even when the console was left.
    const bool german = isGerman();
    // Set before the first wait, so a second tap is already turned away in syncPayments.
    _syncing = true;
    emit changed();
    std::function<QCoro::Task<QJsonObject>()> loader = _loaders.syncPaddle;
    // Loaders handed in without a sync of their own fall back to the service's.
    if (!loader)
        loader = &AdminService::syncPaddle;
    try {
        QCoro::Task<QJsonObject> syncing = loader();
        const QJsonObject reply = co_await std::move(syncing);
        const QJsonValue payments = reply.value(u"payments"_s);
        // A reply without a count of payments is no success to report.
        if (!payments.isUndefined() && !payments.isNull() && !payments.isDouble())
            throw AdminError(u"admin_sync_paddle_failed_reply"_s);
        // A missing or null count passes the check above and becomes 0; a value of another type,
        // such as the text "3", has thrown by now.
        const qint64 count = qint64(payments.toDouble(0));
        const QString adjustmentsError = reply.value(u"adjustments_error"_s).toString();
        const bool noRefunds = !adjustmentsError.isEmpty();
        AppMessenger::instance().showSnackBar(
            AppTranslations::plural(noRefunds ? u"admin_revenue_sync_done_no_refunds"_s : u"admin_revenue_sync_done"_s,
                count, german),
            plainSnackBarColor(), QString(), noRefunds ? 10000 : 4000);
        if (self) {
            // Awaited, so syncing stays true until the fresh data is in. A part that fails in this
            // load ends up in _error, not in the catch below.
            QCoro::Task<void> loading = self->loadData();
            co_await std::move(loading);
        }
    } catch (const std::exception &failure) {
        AppMessenger::instance().showSnackBar(AppTranslations::errorKey(failure), ThemeTokens::instance()->danger());
    }
    if (self) {
        self->_syncing = false;
        emit self->changed();
    }
}

void AdminDashboardModel::chooseSegment(int index)
{
    const bool guests = index == 1;
    if (guests == _showGuests)
        return;
    _showGuests = guests;
    emit changed();
}

void AdminDashboardModel::sortBy(const QString &column)
{
    // Only column and direction are stored; the lists keep their loaded order. From "name",
    // choosing "items" gives descending, "items" again ascending.
    if (column == _sortColumn) {
        _sortAscending = !_sortAscending;
    } else {
        _sortColumn = column;
        _sortAscending = adminUserSortStartsAscending(column);
    }
    emit changed();
}

QCoro::Task<void> AdminDashboardModel::loadData()
{
    if (!isAdmin())
        co_return;
    const QPointer<AdminDashboardModel> self(this);
    const quint64 generation = ++_generation;
    const QString userId = _userId();
    _loadedOnce = true;
    _loading = true;
    _error.reset();
    emit changed();

    // The loads run side by side; each one's value is kept apart until all have ended.
    const auto errors = std::make_shared<QStringList>();
    const AdminDashboardLoaders loaders = _loaders;
    // A task runs at once up to its first wait, so these seven calls are all under way before the
    // first co_await below. Errors therefore line up by time of failure, not by the order of
    // awaiting.
    QCoro::Task<std::optional<std::optional<QList<AdminMail>>>> mailLogLoad = loadPart(loaders.mailLog, errors);
    QCoro::Task<std::optional<QSet<QString>>> adminIdsLoad = loadPart(loaders.adminIds, errors);
    QCoro::Task<std::optional<std::optional<AdminDashboardMetrics>>> metricsLoad = loadPart(loaders.metrics, errors);
    QCoro::Task<std::optional<QList<AdminUser>>> usersLoad = loadPart(loaders.users, errors);
    QCoro::Task<std::optional<AdminRevenueSummary>> revenueLoad = loadPart(loaders.revenue, errors);
    QCoro::Task<std::optional<QList<AppAnnouncement>>> announcementsLoad = loadPart(loaders.announcements, errors);
    QCoro::Task<std::optional<QString>> appVersionLoad = loadPart(loaders.appVersion, errors);
    const std::optional<std::optional<QList<AdminMail>>> mailLog = co_await std::move(mailLogLoad);
    const std::optional<QSet<QString>> adminIds = co_await std::move(adminIdsLoad);
    const std::optional<std::optional<AdminDashboardMetrics>> metrics = co_await std::move(metricsLoad);
    const std::optional<QList<AdminUser>> users = co_await std::move(usersLoad);
    const std::optional<AdminRevenueSummary> revenue = co_await std::move(revenueLoad);
    const std::optional<QList<AppAnnouncement>> announcements = co_await std::move(announcementsLoad);
    const std::optional<QString> appVersion = co_await std::move(appVersionLoad);

    // A newer load owns the console now; its answer is the one to show.
    if (!self || self->_generation != generation)
        co_return;
    AdminDashboardModel &model = *self;
    // Cleared only by the newest load and before the account check, so an overtaken load leaves
    // the flag to its successor and a changed account doesn't leave the console loading.
    model._loading = false;
    // Another account signed in meanwhile: what was loaded is not its console.
    if (model._userId() != userId) {
        emit model.changed();
        co_return;
    }
    // A part that failed keeps what the console showed before.
    if (mailLog) {
        // Three cases: a failure skips this block, an answer of nullopt marks the log unavailable
        // and empties the list, and a list, even an empty one, marks it available.
        model._mailLogAvailable = mailLog->has_value();
        model._mails = mailLog->value_or(QList<AdminMail> {});
    }
    if (adminIds)
        model._adminIds = *adminIds;
    if (metrics)
        model._metrics = *metrics;
    if (users) {
        model._users.clear();
        model._guests.clear();
        for (const AdminUser &account : *users)
            (account.isGuest ? model._guests : model._users).append(account);
    }
    if (revenue)
        model._revenue = *revenue;
    if (announcements)
        model._announcements = *announcements;
    if (appVersion)
        model._appVersion = *appVersion;
    // Only accounts can stay selected. With a, b and c selected, a load that returns a as a guest
    // and c as an account leaves just c.
    QSet<QString> accountIds;
    for (const AdminUser &account : std::as_const(model._users))
        accountIds.insert(account.id);
    model._selectedIds.intersect(accountIds);
    if (!errors->isEmpty())
        model._error = errors->first();
    emit model.changed();
}

void AdminDashboardModel::runDialog(QQuickItem *context, QQmlComponent *dialog, const QVariantMap &properties,
                                    const QString &successKey)
{
    QCoro::connect(runDialogTask(context, dialog, properties, successKey), this, [](bool) {});
}

QCoro::Task<bool> AdminDashboardModel::runDialogTask(QQuickItem *context, QQmlComponent *dialog,
                                                     QVariantMap properties, QString successKey)
{
    const QPointer<AdminDashboardModel> self(this);
    // The language as the dialog opened; the message appears even when the console was left.
    const bool german = isGerman();
    QCoro::Task<bool> running = runAdminDialog(context, dialog, std::move(properties));
    const bool confirmed = co_await std::move(running);
    if (!confirmed)
        co_return false;
    AppMessenger::instance().showSnackBar(AppTranslations::t(successKey, german), plainSnackBarColor());
    // Started but not awaited: the dialog's answer goes back without waiting for the fresh data.
    if (self)
        self->reload();
    co_return true;
}

} // namespace kirt
