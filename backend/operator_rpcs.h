#pragma once

#include <QJsonObject>

namespace kirt::backend {

class BackendContext;

// What the operators publish for every user: the maintenance notice ("admin_set_maintenance"),
// the announcements each user has not yet seen ("next_announcement",
// "mark_announcements_seen") and the identity token of the outside feedback board (edge
// function "userjot").
void registerOperatorRpcs(BackendContext &ctx);

// Adds one announcement as the operators' console would have published it (fixtures).
void insertAnnouncement(BackendContext &ctx, const QJsonObject &announcement);

// How many accounts (guests aside) have seen an announcement published at that time.
qint64 announcementSeenCount(BackendContext &ctx, const QString &publishedAt);

} // namespace kirt::backend
