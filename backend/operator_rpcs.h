#pragma once

#include "http_message.h"

#include <QJsonObject>
#include <QString>

namespace kirt::backend {

class BackendContext;

// What the operators publish for every user: the maintenance notice ("admin_set_maintenance"),
// the announcements each user has not yet seen ("next_announcement",
// "mark_announcements_seen") and the identity token of the outside feedback board (edge
// function "userjot").
void registerOperatorRpcs(BackendContext &ctx);

// Adds one announcement as the operators' console would have published it (fixtures).
void insertAnnouncement(BackendContext &ctx, const QJsonObject &announcement);

// The refusal of an operators' RPC to a caller without the admin right (counted as a
// security event).
HttpError adminRequired();
// A text argument of an RPC: null or absent reads as "", anything but a text is refused
// ("invalid_<name without p_>").
QString rpcTextArgument(const QJsonObject &args, const QString &name);

// How many accounts (guests aside) have seen an announcement published at that time.
qint64 announcementSeenCount(BackendContext &ctx, const QString &publishedAt);

} // namespace kirt::backend
