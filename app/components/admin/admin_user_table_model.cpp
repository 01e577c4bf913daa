/*
 * Turns the dashboard's state into finished table rows and sends the operator's changes back to
 * it. _rebuild reads users, search, sort order, selection and mails from the dashboard, fills the
 * cached members and emits changed, the notify signal of every property here. The toggle, search
 * and sort methods leave those members alone and only call into the dashboard, so the table
 * catches up through a later _rebuild. The filter, selection and formatting rules come from the
 * free functions of admin_user_table_values; the code here adds texts, colours and icons.
 */
#include "admin_user_table_model.h"

#include "admin_dashboard_model.h"
#include "admin_user_table_values.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/admin_user.h"

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

bool isGerman()
{
    return TextLookup::instance()->isGerman();
}

bool isDark()
{
    return ThemeTokens::instance()->isDarkMode();
}

// The key goes out with each header entry and is compared with the dashboard's current sort
// column; the label is a translation key, not shown text. Plain char16_t pointers keep the table
// constexpr, and headers() turns them into QString when it runs.
struct Column {
    const char16_t *key;
    const char16_t *label;
};
constexpr Column kColumns[] = {{u"name", u"admin_user_name_email"}, {u"status", u"admin_user_email_status"},
    {u"created", u"admin_user_created"}, {u"last_active", u"admin_user_last_active"}, {u"items", u"admin_user_items"}};

// The result is also the end of a translation key in rowOf: an unset choice gives
// admin_update_mails_unknown, true gives admin_update_mails_yes. Renaming a state therefore needs
// the matching translation keys renamed too.
QString updateMailsState(const AdminUser &user)
{
    if (!user.updateMails)
        return u"unknown"_s;
    return *user.updateMails ? u"yes"_s : u"no"_s;
}

QColor updateMailsColor(const AdminUser &user)
{
    const ThemeTokens *theme = ThemeTokens::instance();
    if (!user.updateMails)
        return theme->textMuted();
    return *user.updateMails ? theme->success() : theme->danger();
}

QString updateMailsIcon(const AdminUser &user)
{
    if (!user.updateMails)
        return u"\ue082"_s; // circle_help
    return *user.updateMails ? u"\ue224"_s : u"\ue05a"_s; // bell_ring, bell_off
}

// The map's keys are the names by which a view reads a row, so a changed key breaks that view
// without a compile error here. Texts and colours are stored as finished values, which is why a
// language or theme change needs new rows.
QVariantMap rowOf(const AdminUser &user, const AdminDashboardModel &dashboard, const QString &operatorEmail,
                  const AdminMailFigures &mail, bool german)
{
    const ThemeTokens *theme = ThemeTokens::instance();
    const bool self = adminIsSelf(user, operatorEmail);
    const bool admin = dashboard.adminIds().contains(user.id);
    const QString lastActive = adminStamp(user.lastActiveAt, german);
    const QString updateKey = u"admin_update_mails_"_s + updateMailsState(user);
    const QString lastMailDate = mail.lastAt ? formatDayMonthYear(*mail.lastAt) : QString();
    return {
        {u"id"_s, user.id},
        {u"displayName"_s, adminDisplayName(user)},
        {u"email"_s, user.email},
        // The address stands under a name, never twice.
        {u"showEmailLine"_s, !user.name.isEmpty()},
        {u"avatarLetter"_s, adminAvatarLetter(user)},
        {u"isSelf"_s, self},
        {u"isAdmin"_s, admin},
        {u"selected"_s, dashboard.selectedIds().contains(user.id)},
        {u"confirmed"_s, user.emailConfirmed},
        {u"statusText"_s,
            AppTranslations::t(user.emailConfirmed ? u"admin_email_confirmed"_s : u"admin_email_unconfirmed"_s, german)},
        {u"statusColor"_s, user.emailConfirmed ? theme->success() : theme->warning()},
        {u"statusIcon"_s, user.emailConfirmed ? u"\ue226"_s : u"\ue077"_s}, // circle_check, circle_alert
        {u"updateMailsState"_s, updateMailsState(user)},
        {u"updateMailsText"_s, AppTranslations::t(updateKey, german)},
        {u"updateMailsColor"_s, updateMailsColor(user)},
        {u"updateMailsIcon"_s, updateMailsIcon(user)},
        {u"updateMailsTooltip"_s, user.updateMailsAt
                ? AppTranslations::t(u"admin_update_mails_since"_s, german,
                      {{u"date"_s, formatDayMonthYear(*user.updateMailsAt)}})
                : QString()},
        {u"createdText"_s, adminStamp(user.createdAt, german)},
        {u"lastActiveText"_s, lastActive},
        {u"lastSignInTooltip"_s, AppTranslations::t(u"admin_last_sign_in_tooltip"_s, german,
                                     {{u"date"_s, adminStamp(user.lastSignInAt, german)}})},
        {u"totalNodes"_s, QString::number(user.totalNodes)},
        {u"changedBadge"_s, user.nodesChanged24h > 0 ? u"+"_s + QString::number(user.nodesChanged24h) : QString()},
        {u"itemsTooltip"_s, AppTranslations::plural(u"admin_user_items_tooltip"_s, user.nodesChanged24h, german)},
        {u"itemChangeText"_s, user.lastNodeChange
                ? AppTranslations::t(u"admin_last_item_change"_s, german,
                      {{u"date"_s, adminStamp(user.lastNodeChange, german)}})
                : AppTranslations::t(u"admin_no_item_change"_s, german)},
        {u"mailCount"_s, mail.count},
        {u"mailTooltip"_s, mail.count < 1 ? AppTranslations::t(u"admin_mail_write"_s, german)
                                          : AppTranslations::plural(u"admin_mail_write_sent"_s, mail.count, german,
                                                {{u"date"_s, lastMailDate}, {u"subject"_s, mail.lastSubject}})},
        {u"showResend"_s, !user.emailConfirmed},
        {u"showRole"_s, !self},
        {u"showDelete"_s, !self},
        {u"roleTooltip"_s, AppTranslations::t(admin ? u"admin_role_remove"_s : u"admin_role_grant"_s, german)},
        {u"roleColor"_s, admin ? theme->primaryAccent() : theme->textMuted()},
        {u"roleIcon"_s, admin ? u"\ue1ff"_s : u"\ue158"_s}, // shield_check, shield
    };
}

} // namespace

AdminUserTableModel::AdminUserTableModel(QObject *parent)
    : QObject(parent)
{
    // Rows hold translated texts and theme colours, so both shared instances trigger a full
    // rebuild. The tints are computed on reading, but the changed signal at the end of _rebuild is
    // what makes bindings read them again.
    connect(TextLookup::instance(), &TextLookup::changed, this, &AdminUserTableModel::_rebuild);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &AdminUserTableModel::_rebuild);
}

void AdminUserTableModel::setDashboard(AdminDashboardModel *dashboard)
{
    if (!followDashboard(this, _dashboard, dashboard, &AdminUserTableModel::_rebuild))
        return;
    _rebuild();
}

void AdminUserTableModel::_rebuild()
{
    // Everything derived is reset first. When the dashboard is null or already destroyed, which
    // leaves the QPointer null, the table ends up empty with an unticked header box instead of
    // showing old accounts.
    _rows.clear();
    _visibleIds.clear();
    _selectedForMail.clear();
    _headerCheckState = 0;
    if (_dashboard) {
        const AdminDashboardModel &dashboard = *_dashboard;
        const bool german = isGerman();
        const QList<AdminUser> visible = adminVisibleUsers(
            dashboard.users(), dashboard.search(), dashboard.sortColumn(), dashboard.sortAscending());
        // Gathered once for all rows; an account without delivered mails gets a default entry from
        // value() below, with count 0.
        const QHash<QString, AdminMailFigures> figures = adminMailFigures(dashboard.mails());
        const QString operatorEmail = dashboard.operatorEmail();
        _rows.reserve(visible.size());
        for (const AdminUser &user : visible) {
            _visibleIds.append(user.id);
            _rows.append(rowOf(user, dashboard, operatorEmail, figures.value(user.id), german));
        }
        // Taken from all users rather than the visible ones: with one account selected but hidden
        // by the search, selectedCount is 1 while the header box, which looks at visible rows
        // only, is unticked.
        for (const AdminUser &user : adminSelectedForMail(dashboard.users(), dashboard.selectedIds()))
            _selectedForMail.append(user.id);
        switch (adminHeaderCheckState(visible, dashboard.selectedIds())) {
        case AdminCheckState::Unticked: _headerCheckState = Qt::Unchecked; break;
        case AdminCheckState::Mixed: _headerCheckState = Qt::PartiallyChecked; break;
        case AdminCheckState::Ticked: _headerCheckState = Qt::Checked; break;
        }
    }
    // Emitted last, so a reader that reacts at once finds rows, selection and header box belonging
    // together. It also fires without a dashboard, so views clear.
    emit changed();
}

QString AdminUserTableModel::mailSelectedLabel() const
{
    return AppTranslations::plural(u"admin_mail_write_selected"_s, _selectedForMail.size(), isGerman());
}

QVariantList AdminUserTableModel::headers() const
{
    const bool german = isGerman();
    const QString current = _dashboard ? _dashboard->sortColumn() : QString();
    const bool ascending = _dashboard ? _dashboard->sortAscending() : true;
    QVariantList headers;
    // The direction belongs to the whole table, so each entry carries the same value; it describes
    // the order only for the entry marked active.
    for (const Column &column : kColumns) {
        const QString key = QString::fromUtf16(column.key);
        headers.append(QVariantMap {{u"key"_s, key},
            {u"label"_s, AppTranslations::t(QString::fromUtf16(column.label), german)},
            {u"active"_s, key == current}, {u"ascending"_s, ascending}});
    }
    return headers;
}

double AdminUserTableModel::selectedTint() const
{
    return isDark() ? 0.08 : 0.05;
}

double AdminUserTableModel::avatarTint() const
{
    return isDark() ? 0.25 : 0.15;
}

double AdminUserTableModel::chipTint() const
{
    return isDark() ? 0.20 : 0.10;
}

void AdminUserTableModel::toggleHeader()
{
    if (!_dashboard || _visibleIds.isEmpty())
        return;
    // The sort key is empty because only membership matters for the toggle. The box state comes
    // from the last rebuild: with two accounts visible and one of them selected it is Mixed, so
    // the press selects both.
    const QList<AdminUser> visible = adminVisibleUsers(_dashboard->users(), _dashboard->search(), {}, true);
    const auto state = _headerCheckState == Qt::Checked ? AdminCheckState::Ticked
        : _headerCheckState == Qt::PartiallyChecked     ? AdminCheckState::Mixed
                                                        : AdminCheckState::Unticked;
    const QSet<QString> selected = adminToggleVisible(visible, _dashboard->selectedIds(), state);
    // A QSet has no defined order, so this list's order is arbitrary; selectedForMail still
    // follows the table because _rebuild walks the users instead.
    _dashboard->setSelectedIds(QStringList(selected.begin(), selected.end()));
}

void AdminUserTableModel::toggleRow(const QString &id)
{
    if (!_dashboard)
        return;
    const QSet<QString> selected = adminToggleOne(_dashboard->selectedIds(), id);
    _dashboard->setSelectedIds(QStringList(selected.begin(), selected.end()));
}

void AdminUserTableModel::clearSelection()
{
    if (_dashboard)
        _dashboard->setSelectedIds({});
}

void AdminUserTableModel::setSearch(const QString &text)
{
    if (_dashboard)
        _dashboard->setSearch(text);
}

void AdminUserTableModel::sort(const QString &key)
{
    if (_dashboard)
        _dashboard->sortBy(key);
}

} // namespace kirt
