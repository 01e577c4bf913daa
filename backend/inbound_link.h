#pragma once

#include <QString>

#include <optional>

namespace kirt::backend {

class BackendContext;

// The capture channels: "create_inbound_token", "set_inbound_tokens_workspace",
// "set_inbound_phone_workspace" and the edge function "inbound-link", which links a phone
// number by a code sent by SMS (delivered to the outbox in the stand-in).
void registerInboundLink(BackendContext &ctx);

// A typed phone number as stored digits with the country code, or none when it is no number.
std::optional<QString> normalizePhone(const QString &typed);

} // namespace kirt::backend
