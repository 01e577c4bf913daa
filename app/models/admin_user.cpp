/*
 * Turns one account row of the admin console into an AdminUser through the adminvalue readers.
 * Nearly every field falls back to a default, while the two node counts throw on a wrong kind.
 */
#include "models/admin_user.h"

#include "models/admin_values.h"

namespace kirt {

AdminUser AdminUser::fromJson(const QJsonObject &json)
{
    using namespace adminvalue;
    AdminUser u;
    u.id = text(json, QStringLiteral("id"));
    u.email = text(json, QStringLiteral("email"));
    u.name = text(json, QStringLiteral("name")).trimmed();
    u.createdAt = textDate(json, QStringLiteral("created_at"));
    u.lastSignInAt = textDate(json, QStringLiteral("last_sign_in_at"));
    u.lastActiveAt = textDate(json, QStringLiteral("last_active_at"));
    // An account without a recorded activity shows its last sign-in instead, so lastSignInAt must
    // be read first.
    if (!u.lastActiveAt)
        u.lastActiveAt = u.lastSignInAt;
    const QJsonValue confirmedAt = json.value(QStringLiteral("email_confirmed_at"));
    // Any value but null in email_confirmed_at confirms the address; it need not be a readable
    // date.
    u.emailConfirmed
        = flag(json, QStringLiteral("is_email_confirmed")) || (!confirmedAt.isUndefined() && !confirmedAt.isNull());
    u.totalNodes = strictCount(json, QStringLiteral("total_nodes"));
    u.nodesChanged24h = strictCount(json, QStringLiteral("nodes_changed_24h"));
    u.lastNodeChange = textDate(json, QStringLiteral("last_node_change"));
    u.isGuest = flag(json, QStringLiteral("is_guest"));
    u.deleteAt = textDate(json, QStringLiteral("delete_at"));
    const QJsonValue updateMails = json.value(QStringLiteral("update_mails"));
    // Anything but a boolean leaves the choice unset, which differs from false.
    if (updateMails.isBool())
        u.updateMails = updateMails.toBool();
    u.updateMailsAt = textDate(json, QStringLiteral("update_mails_at"));
    return u;
}

} // namespace kirt
