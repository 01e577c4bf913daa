#pragma once

namespace kirt::backend {

class BackendContext;

// The admin RPCs: "admin_list_admins", "admin_set_admin", "admin_product_funnel",
// "admin_set_windows_release" and "admin_set_mac_release". Each checks the admin right first.
void registerAdminRpcs(BackendContext &ctx);

} // namespace kirt::backend
