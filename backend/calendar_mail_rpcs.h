#pragma once

namespace kirt::backend {

class BackendContext;

// "set_account_secret", "apply_my_calendar_series_rules" and "create_task_from_event", and
// what goes with a deleted calendar or mail account (its secret, links, meetings and messages).
void registerCalendarMailRpcs(BackendContext &ctx);

} // namespace kirt::backend
