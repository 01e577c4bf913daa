/*
 * Turns the dashboard's guests into ready-to-show rows, with dates, badge and remaining time
 * already worded in the current language. A new dashboard, a text change or a theme change leads
 * to the same full rebuild, which ends in the one changed signal the properties share. Rows are
 * never patched in place, so they don't mix old and new wording or colours.
 */
#include "admin_guest_table_model.h"

#include "admin_dashboard_model.h"
#include "admin_user_table_values.h"

#include "functions/date_utils.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/admin_user.h"
#include "support/clock.h"

namespace kirt {

using namespace Qt::StringLiterals;

AdminGuestTableModel::AdminGuestTableModel(QObject *parent)
    : QObject(parent)
{
    connect(TextLookup::instance(), &TextLookup::changed, this, &AdminGuestTableModel::_rebuild);
    connect(ThemeTokens::instance(), &ThemeTokens::changed, this, &AdminGuestTableModel::_rebuild);
}

void AdminGuestTableModel::setDashboard(AdminDashboardModel *dashboard)
{
    if (!followDashboard(this, _dashboard, dashboard, &AdminGuestTableModel::_rebuild))
        return;
    _rebuild();
}

double AdminGuestTableModel::chipTint() const
{
    // Read live from the theme; views hear of a switch because the theme's signal runs _rebuild,
    // which emits changed.
    return ThemeTokens::instance()->isDarkMode() ? 0.20 : 0.10;
}

void AdminGuestTableModel::_rebuild()
{
    _rows.clear();
    if (_dashboard) {
        const bool german = TextLookup::instance()->isGerman();
        const ThemeTokens *theme = ThemeTokens::instance();
        // One moment for every row of this build.
        const QDateTime now = Clock::current().now();
        for (const AdminUser &guest : _dashboard->guests()) {
            QVariantMap row {{u"id"_s, guest.id}, {u"name"_s, adminGuestName(guest.id, german)},
                {u"createdText"_s, adminStamp(guest.createdAt, german)},
                {u"lastActiveText"_s, adminStamp(guest.lastActiveAt, german)},
                {u"totalNodes"_s, QString::number(guest.totalNodes)},
                {u"changedBadge"_s,
                    guest.nodesChanged24h > 0 ? u"+"_s + QString::number(guest.nodesChanged24h) : QString()},
                {u"hasDeleteAt"_s, guest.deleteAt.has_value()}};
            // These three keys exist only for a guest with a deletion time, so a reader checks
            // hasDeleteAt first.
            if (guest.deleteAt) {
                row.insert(u"remaining"_s, adminGuestRemainingLabel(*guest.deleteAt, now, german));
                row.insert(u"remainingColor"_s,
                    adminGuestDueSoon(*guest.deleteAt, now) ? theme->warning() : theme->textPrimary());
                row.insert(u"deleteAtText"_s, adminStamp(guest.deleteAt, german));
            }
            _rows.append(row);
        }
    }
    // Sent without a dashboard too, so that views drop the old rows.
    emit changed();
}

} // namespace kirt
