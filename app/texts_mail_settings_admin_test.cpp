/*
 * Holds the key lists of four text areas and checks them against the table from two sides. The
 * parameterised AreaTexts tests first read an area's own file by itself and compare its keys and
 * their order with the list, then look the same keys up in the table that AppTranslations serves.
 * The later tests cover keys joined from a prefix and a value, error codes that carry a detail,
 * and exact sentences after filling. Lists, counts and families are kept by hand, so adding,
 * removing or moving a row means changing them together with the file.
 */
#include "app_translations.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <span>
#include <utility>

using namespace kirt;

// The texts of mail and calendar, of the settings screen with its preferences and integrations,
// and of the admin console: every key of each area in the order of the table, the key families
// that views compose at run time, and the texts whose exact wording callers rely on.

namespace {

// Decodes as UTF-8 because many expected texts hold umlauts, dashes and typographic quotation
// marks; read as Latin-1 they would turn into wrong characters and no comparison would match.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Lets a test write its values as {{"count", 3}, {"name", s("Web")}}. Text values go through s()
// first, so the QVariant holds a QString decoded as UTF-8, while numbers are passed as they are.
// An empty list gives empty parameters.
TextParams params(std::initializer_list<std::pair<const char *, QVariant>> entries)
{
    TextParams out;
    // Entries are appended in the order given and a repeated name is not merged, so a caller
    // should give each name once.
    for (const auto &[name, value] : entries)
        out.append({s(name), value});
    return out;
}

// Reduces a text to the set of names in its braces. Two translations agree when they use the same
// names, whatever the order or number of uses, which leaves each language free to build its own
// sentence. A text without placeholders gives an empty set, and two empty sets are equal.
QSet<QString> placeholders(const QString &text)
{
    // A name starts with a letter or an underscore and may hold digits after that, so {m365_host}
    // counts and {1} does not. Being static, the pattern is compiled once, on the first call,
    // although the function runs twice for each key.
    static const QRegularExpression pattern(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QSet<QString> found;
    // globalMatch walks all matches from left to right, and the set drops a name that comes up
    // again.
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

// Builds the expected side of a placeholder comparison from plain names, written without braces
// because placeholders() strips them too.
QSet<QString> names(std::initializer_list<const char *> list)
{
    QSet<QString> out;
    for (const char *name : list)
        out.insert(s(name));
    return out;
}

// Every key of each area, in table order.
// clang-format off
const char *const mailCalendarKeys[] = {
    // CalDAV account form.
    "calendar_account_1_username_apple_id", "calendar_account_calendar_name",
    "calendar_account_apple_icloud_instructions", "calendar_account_calendar_badge_color",
    "calendar_account_connect_calendar_account", "calendar_account_credentials_encrypted_safely_aes",
    "calendar_account_e_g_work_calendar", "calendar_account_edit_calendar_account",
    "calendar_account_new_password_optional", "calendar_account_password_app_token",
    "calendar_account_server_url_caldav", "calendar_account_sync_caldav_calendar_daily",
    "calendar_account_test_connection", "calendar_account_username_email", "calendar_account_example_server",
    "calendar_account_example_username", "account_form_show_password", "account_form_hide_password",
    // Calendar edit dialog.
    "calendar_edit_title", "calendar_edit_name", "calendar_edit_name_helper",
    // Series automation.
    "calendar_series_rule_title", "calendar_series_rule_intro", "calendar_series_rule_enabled",
    "calendar_series_rule_task_title", "calendar_series_rule_due", "calendar_series_rule_unit_min",
    "calendar_series_rule_unit_h", "calendar_series_rule_unit_d", "calendar_series_rule_before",
    "calendar_series_rule_after", "calendar_series_rule_due_hint", "calendar_series_rule_lead",
    "calendar_series_rule_lead_same_day", "calendar_series_rule_lead_one", "calendar_series_rule_lead_days",
    "calendar_series_rule_effort", "calendar_series_rule_body", "calendar_series_rule_body_hint",
    "calendar_series_rule_delete", "calendar_series_rule_row_off", "calendar_series_rule_row_on",
    "calendar_series_rule_row_on_one", "calendar_series_rule_row_on_same_day", "calendar_series_rule_row_paused",
    "calendar_series_rule_set_up", "calendar_series_rule_edit", "calendar_series_rule_error_save",
    "calendar_series_rule_task_hint", "calendar_series_rule_error_delete",
    // Connection codes.
    "conn_error", "conn_failed_caldav", "conn_missing_credentials", "conn_password_for_changed_test",
    "conn_missing_server_credentials", "conn_missing_url_credentials", "conn_ok", "conn_service_unavailable",
    "conn_not_signed_in", "conn_missing_account_id", "conn_email_account_not_found", "conn_calendar_account_not_found",
    "conn_server_not_allowed", "conn_test_rate_limited", "conn_auth_failed_401", "conn_http_status",
    "conn_fetch_emails_failed", "conn_tls_certificate_mismatch", "conn_tls_certificate_invalid",
    "conn_starttls_unsupported", "conn_proxy_unreachable", "conn_ok_port_switched", "conn_unknown_action",
    "conn_edge_function_error",
    // Mail account form.
    "email_account_1_2fa_enabled_create", "email_account_1_username_apple_id", "email_account_account_badge_color",
    "email_account_account_name", "email_account_apple_icloud_mail", "email_account_connect_email_account",
    "email_account_e_g_work_mail", "email_account_edit_email_account", "email_account_email_address",
    "email_account_google_gmail_setup", "email_account_imap_server_host", "email_account_microsoft_365_exchange",
    "email_account_password_app_password", "email_account_save_sync", "email_account_saving", "email_account_syncing",
    "email_account_syncing_hint", "email_account_synced", "email_account_sync_failed", "email_account_server_m365_host",
    "email_account_username", "email_account_example_address", "email_account_example_host", "email_port_143_hint",
    // Mail detail pane.
    "email_detail_convert_canvas_task", "email_detail_convert_note", "email_detail_create_note",
    "email_detail_create_task_canvas", "email_detail_email_already_active_task", "email_detail_email_already_note",
    "email_detail_email_selected", "email_detail_est", "email_detail_folder", "email_detail_immediately_creates_note",
    "email_detail_immediately_creates_prioritized_task", "email_detail_note_added", "email_detail_note_linked",
    "email_detail_open_canvas", "email_detail_open_note", "email_detail_star", "email_detail_task_added_canvas",
    "email_detail_task_linked_canvas", "email_detail_to",
    // Inbox.
    "email_inbox_email_inbox", "email_inbox_list_all_inboxes", "email_inbox_list_canvas",
    "email_inbox_list_emails_found", "email_inbox_list_search_emails", "email_inbox_manage_email_accounts",
    "email_inbox_sync", "email_inbox_syncing", "inbox_tooltip",
    // Conversion of mails.
    "email_convert_sender", "email_convert_received", "email_convert_account", "email_convert_task_title",
    "email_convert_note_title", "email_convert_links_header", "email_convert_attachments_header",
    "email_convert_attachment_type_blocked", "email_convert_attachment_too_large", "email_convert_extras_loading",
    "email_convert_attachments_partial", "email_attachment_fetch_failed", "mail_gone", "mail_attachment_gone",
    // Meetings.
    "meeting_tentative_badge", "meeting_detail_add_as_fenzo_task", "meeting_detail_calendar",
    "meeting_detail_description", "meeting_organizer",
    // Account visibility and availability.
    "account_visible_in", "account_visible_last_workspace", "account_use_for_availability",
    "account_use_for_availability_hint",
};

// The order is part of the check: it has to follow the rows of 04_settings.tsv from top to bottom,
// across the groups marked here. Forms chosen by a number are separate rows, such as
// settings_tags_delete_body with its _one and _none variants, and need an entry each. A few
// account keys, settings_account_new_password among them, are also listed by the account screen
// tests, so renaming one touches both lists.
const char *const settingsKeys[] = {
    // Settings frame.
    "settings_tags_tab", "menu_dark_mode", "menu_light_mode", "settings_feedback", "settings_account_profile",
    "settings_calendars", "settings_design_colors", "settings_email_accounts", "settings_features", "settings_nav_sms",
    "settings_nav_assistants", "settings_general", "settings_general_features_design_projects", "settings_integrations",
    "settings_group_app", "settings_group_account",
    // Account page.
    "settings_account_account_details_saved_successfully", "settings_account_all_data_permanently_irreversibly",
    "settings_account_confirm_new_password", "settings_account_delete_account_permanently",
    "settings_account_e_g_alex_smith", "settings_account_edit_account_details", "settings_account_email",
    "settings_account_email_address_cannot_empty", "settings_account_email_address_registered",
    "settings_account_enter_new_password", "settings_account_error_avatar_not_image", "settings_account_deleted_notice",
    "settings_account_error_delete", "settings_account_error_error_removing_avatar",
    "settings_account_error_error_saving_changes", "settings_account_error_error_sending_reset_email",
    "settings_account_error_error_updating_password", "settings_account_error_error_uploading_avatar",
    "settings_account_full_name", "settings_account_name_set", "settings_account_new_password",
    "settings_account_new_password_must_at", "settings_account_password_reset_link_sent",
    "settings_account_password_successfully_updated", "settings_account_passwords_match",
    "settings_account_permanently_delete_account", "settings_account_permanently_wipes_account_all",
    "settings_account_remove_image", "settings_account_save_changes", "settings_account_saving",
    "settings_account_security_password", "settings_account_send_reset_link_email", "settings_account_sending",
    "settings_account_set_new_password_at", "settings_account_update_password", "settings_account_set_password",
    "settings_account_set_password_hint", "settings_account_signed_in_with_google", "settings_account_no_password_yet",
    "settings_account_email_locked", "settings_account_updating", "settings_account_upload_image",
    "settings_account_uploading", "settings_account_user_profile_avatar",
    "settings_account_warning_action_cannot_undone", "settings_account_yes_delete_account_permanently",
    // Export card and the Markdown file.
    "export_md_deadline", "export_md_general_notes", "export_md_generated", "export_md_no_project",
    "export_md_no_tasks", "export_md_notes", "export_md_paused", "export_md_title", "export_md_untitled_item",
    "export_md_untitled_project", "export_md_untitled_workspace", "export_md_work_on", "settings_export_all_workspaces",
    "settings_export_csv_description", "settings_export_csv_title", "settings_export_current_workspace",
    "settings_export_cancelled", "settings_export_error", "settings_export_json_description",
    "settings_export_json_title", "settings_export_markdown_description", "settings_export_markdown_title",
    "settings_export_no_credentials", "settings_export_running", "settings_export_saved_to", "settings_export_scope",
    "settings_export_success", "settings_export_title",
    // Import card.
    "import_title", "import_description", "import_formats", "import_pick_file", "import_running", "import_done",
    "import_done_skipped", "import_error_empty", "import_error_format", "import_error_no_title",
    "import_error_too_large", "import_error_write",
    // Workspaces.
    "workspace_accounts_title", "workspace_accounts_count", "workspace_accounts_empty", "workspace_accounts_inbox",
    "workspace_accounts_calendar", "workspace_accounts_dialog_title", "workspace_accounts_dialog_hint",
    "workspace_accounts_dialog_confirm", "settings_workspaces_add_workspace", "settings_workspaces_count",
    "settings_workspaces_create_new_workspace", "settings_workspaces_delete_workspace",
    "settings_workspaces_e_g_work_personal", "settings_workspaces_edit_workspace",
    "settings_workspaces_every_task_note_project", "settings_workspaces_name", "settings_workspaces_personal_workspace",
    "settings_workspaces_personal_workspace_cannot_deleted", "settings_workspaces_switch",
    "settings_workspaces_type_name_confirm", "workspace_switcher_manage_workspaces",
    "workspace_switcher_switch_workspace", "workspace_switcher_workspace",
    // Projects.
    "settings_projects_brief_description_or_goal", "settings_projects_click_new_project_create",
    "settings_projects_color", "settings_projects_create_new_project", "settings_projects_delete_confirm",
    "settings_projects_delete_keeps_tasks", "settings_projects_delete_keeps_tasks_one", "settings_projects_delete_project",
    "settings_projects_description_optional", "settings_projects_e_g_website_relaunch",
    "settings_projects_edit_project", "settings_projects_new_project", "settings_projects_open_total",
    "settings_projects_project_name", "settings_projects_projects", "settings_projects_projects_created_yet",
    // Tags.
    "settings_tags_count", "settings_tags_explainer", "settings_tags_new_hint", "settings_tags_new",
    "settings_tags_name_taken", "settings_tags_delete", "settings_tags_delete_title", "settings_tags_delete_body",
    "settings_tags_delete_body_one", "settings_tags_delete_body_none", "settings_tags_pick_icon", "settings_tags_usage",
    "settings_tags_usage_one",
};

// Follows the rows of 05_integrations.tsv. The prefix does not tell which group or file a key
// belongs to: shortcut_err_key stands among the general settings, and assistants_, feedback_ and
// chat_bubble_ keys share the file with settings_ ones. A suffix can also be all that separates
// two rows, as with settings_calendars_disconnect and settings_calendars_disconnect_2, so a key
// that looks like a duplicate may not be one.
const char *const integrationKeys[] = {
    // General page.
    "settings_email_notify_title", "settings_email_notify_desc", "settings_email_notify_reminders",
    "settings_email_notify_reminders_desc", "settings_email_notify_overdue", "settings_email_notify_overdue_desc",
    "settings_email_notify_hour", "settings_update_mails_title", "settings_update_mails_label",
    "settings_update_mails_desc", "settings_shortcut_title", "settings_shortcut_desc",
    "settings_shortcut_quick_capture", "settings_shortcut_change", "settings_shortcut_reset",
    "settings_shortcut_recording", "settings_shortcut_recording_hint", "shortcut_err_key", "shortcut_err_app",
    "shortcut_err_browser", "settings_ranking_deadline", "settings_ranking_hint", "settings_ranking_hold",
    "settings_ranking_postpone", "settings_ranking_reset", "settings_ranking_reset_done", "settings_ranking_title",
    "settings_ranking_workon", "settings_general_language", "settings_general_language_hint",
    "settings_work_hours_end_time", "settings_work_hours_fitting_tasks",
    "settings_work_hours_highlight_daily_capacity_outline", "settings_work_hours_remaining_daily_capacity",
    "settings_work_hours_set_daily_working_hours", "settings_work_hours_start_time",
    "settings_work_hours_upcoming_meetings", "settings_work_hours_work_hours_daily_capacity",
    "settings_work_hours_work_window", "settings_work_days_label", "settings_work_hours_workspace_label",
    "settings_work_hours_full_day_preset",
    // Features page.
    "settings_day_review_title", "settings_day_review_desc", "settings_day_review_switch", "settings_day_review_time",
    "settings_features_chat_bubble", "settings_features_chat_bubble_desc",
    "settings_features_calculates_remaining_work_time", "settings_features_calendar_timeline",
    "settings_features_customize_fenzo_workflow_toggle", "settings_features_daily_capacity_focus_outline",
    "settings_features_desc", "settings_features_email_integration", "settings_features_module_management",
    "settings_features_shows_email_inbox_header", "settings_features_syncs_caldav_events_shows",
    "settings_features_inbound_sms", "settings_features_inbound_sms_desc", "settings_features_inbound_shortcut_desc",
    "settings_nav_title", "settings_nav_desc", "settings_nav_col_start", "settings_nav_col_shown", "settings_nav_move",
    // Design page.
    "design_reset_appearance", "settings_background_style_background_style",
    "settings_background_style_balanced_dark_light", "settings_background_style_cool_slate_tone",
    "settings_background_style_default", "settings_background_style_oled_black",
    "settings_background_style_pure_pitch_black", "settings_background_style_slate_grey",
    "settings_background_style_subtle_seed_tint", "settings_tile_tint_title", "settings_tile_tint_desc",
    "settings_vivid_colors_title", "settings_vivid_colors_desc", "settings_background_style_tinted_harmony",
    "settings_font_classic", "settings_font_default_sans", "settings_font_friendly", "settings_font_geometric",
    "settings_font_monospace_code", "settings_font_select_preferred_font_all", "settings_font_serif_editorial",
    "settings_font_tech_minimal", "settings_font_typography_font", "settings_glow_background_colors",
    "settings_glow_color", "settings_glow_count_1_color", "settings_glow_count_2_colors",
    "settings_glow_count_3_colors", "settings_glow_count_off_flat", "settings_glow_curated_color_combinations",
    "settings_glow_end", "settings_glow_gradient_preview", "settings_glow_middle",
    "settings_glow_preset_aurora_trio_3_tones", "settings_glow_preset_cyberpunk_violet_rose_2_tones",
    "settings_glow_preset_emerald_cyan_2_tones", "settings_glow_preset_mono_amber", "settings_glow_preset_mono_ocean",
    "settings_glow_preset_mono_violet", "settings_glow_preset_ocean_cyan_2_tones",
    "settings_glow_preset_sunset_gradient_3_tones", "settings_glow_select_tone_configure", "settings_glow_start",
    "settings_glow_tone_count", "settings_glow_tone_count_one", "settings_scale_compact", "settings_scale_default", "settings_scale_large",
    "settings_scale_max", "settings_scale_title", "settings_theme_palette_color_settings",
    "settings_theme_palette_focus_mode", "settings_theme_palette_minimalist_monochrome_greyscale",
    "settings_theme_palette_mode_light_dark", "settings_theme_palette_select_seed_color",
    "settings_theme_palette_switch_between_light_dark", "settings_theme_palette_zero_color_distraction_grayscale",
    // Calendars page.
    "settings_series_rules_title", "settings_series_rules_desc", "settings_series_rules_empty",
    "settings_series_rules_untitled", "settings_series_rules_source_google", "settings_series_rules_source_m365",
    "settings_series_rules_detail", "settings_series_rules_detail_one", "settings_series_rules_detail_same_day",
    "settings_calendars_tentative_title", "settings_calendars_tentative_desc", "settings_calendars_tentative_on",
    "settings_calendars_tentative_off", "settings_calendars_google", "settings_google_choose_calendars",
    "settings_google_sync", "settings_google_reconnect", "settings_google_disconnect_title",
    "settings_google_disconnect_body", "settings_google_disconnected", "settings_calendars_caldav_calendar",
    "settings_calendars_calendar_connected_yet", "settings_calendars_calendar_integration",
    "settings_calendars_choose_calendar_type_connect", "settings_calendars_connected_calendars",
    "settings_calendars_credentials_encrypted_secured_aes", "settings_calendars_delete",
    "settings_calendars_disconnect", "settings_calendars_disconnect_2", "settings_calendars_disconnect_calendar",
    "settings_calendars_disconnect_microsoft_365", "settings_calendars_disconnect_microsoft_365_imported",
    "settings_calendars_h_ago", "settings_calendars_just_now", "settings_calendars_last_sync",
    "settings_calendars_m_ago", "settings_calendars_microsoft_365", "settings_calendars_microsoft_365_disconnected",
    "settings_calendars_never", "settings_calendars_remove_calendar_account_imported", "settings_calendars_sync_all",
    "settings_calendars_sync_calendar", "settings_calendars_sync_error", "settings_calendars_sync_microsoft_365",
    "settings_calendars_syncing",
    // Mail page.
    "settings_email_add_account", "settings_email_click_add_account_connect", "settings_email_connected_email_accounts",
    "settings_email_disconnect_email_account", "settings_email_disconnect_email_account_2",
    "settings_email_email_account_connected_yet", "settings_email_email_integration",
    "settings_email_passwords_tokens_secured_aes", "settings_email_sync_all", "settings_email_sync_mailbox",
    "settings_email_m365_connect", "settings_email_imap_account", "settings_email_m365_reconnect",
    "settings_email_m365_reauth_hint", "settings_email_m365_fetch",
    // Assistants page.
    "assistants_intro", "assistants_address_label", "assistants_copy", "assistants_copied", "assistants_connected",
    "assistants_none", "assistants_line", "assistants_disconnect", "assistants_save_failed",
    "assistants_disconnect_failed",
    // Feedback card and chat bubble.
    "feedback_title", "feedback_intro", "feedback_give", "feedback_give_hint", "feedback_roadmap",
    "feedback_roadmap_hint", "feedback_updates", "feedback_updates_hint", "feedback_messages", "feedback_messages_hint",
    "chat_bubble_tooltip", "feedback_note",
};

// Follows the rows of 12_admin.tsv, which ends with maintenance_ and announcement_ keys that lack
// the admin_ prefix. Several groups here are also families that views compose from a prefix and a
// value. A new console tab, for example, needs its admin_tab_ row in the file, an entry at the
// same position here, a higher count in the areas table and a new value in the admin_tab_ family.
const char *const adminKeys[] = {
    // Console frame and tabs.
    "admin_dashboard", "admin_refresh", "admin_access_restricted", "admin_tab_overview", "admin_tab_revenue",
    "admin_tab_users", "admin_tab_announcements", "admin_tab_texts",
    // Overview tab.
    "admin_metrics", "admin_total_users", "admin_total_items", "admin_security_events_title",
    "admin_security_event_row", "admin_security_events_hint", "admin_active_users", "admin_items_added_changed",
    "admin_items_changed_short", "admin_period_24h", "admin_period_7d", "admin_period_30d", "admin_trends_title",
    "admin_trends_subtitle", "admin_range_30d", "admin_range_90d", "admin_range_all", "admin_series_registered",
    "admin_series_active", "admin_series_item_activity", "admin_series_item_split", "admin_series_today_users",
    "admin_series_today_items", "admin_series_empty", "admin_series_footnote", "admin_users_trend", "admin_items_trend",
    "admin_funnel_title", "admin_funnel_subtitle", "admin_funnel_unavailable", "admin_funnel_value",
    "admin_funnel_accounts", "admin_funnel_onboarding_done", "admin_funnel_calendar_connected",
    "admin_funnel_first_task", "admin_funnel_import_done", "admin_funnel_active_week_2",
    // Users tab: account and demo-user lists.
    "admin_user_name_email", "admin_last_item_change", "admin_no_item_change", "admin_user_list", "admin_search_users",
    "admin_no_users_found", "admin_user_created", "admin_user_last_active", "admin_last_sign_in_tooltip",
    "admin_user_items", "admin_user_items_tooltip", "admin_user_actions", "admin_you", "admin_never_active",
    "admin_user_email_status", "admin_email_confirmed", "admin_email_unconfirmed", "admin_update_mails_yes",
    "admin_update_mails_no", "admin_update_mails_unknown", "admin_update_mails_since", "admin_users_accounts",
    "admin_users_guests", "admin_guest_list", "admin_guest_list_hint", "admin_guest_column", "admin_guest_name",
    "admin_guest_deleted_at", "admin_guest_delete_due", "admin_guest_delete_in_hours", "admin_guest_delete_in_days",
    "admin_guest_delete_now", "admin_no_guests", "admin_role_badge",
    // Account actions and their dialogs.
    "admin_add_user", "admin_user_email", "admin_delete_user", "admin_delete_confirm_title",
    "admin_delete_confirm_message", "admin_create_user_title", "admin_create_user_password",
    "admin_create_user_missing", "admin_create_user_short_password", "admin_user_created_success",
    "admin_user_deleted_success", "admin_resend_confirmation", "admin_resend_confirmation_title",
    "admin_resend_confirmation_message", "admin_resend_confirmation_success", "admin_role_grant", "admin_role_remove",
    "admin_role_grant_message", "admin_role_remove_message", "admin_role_saved",
    // User detail dialog.
    "admin_detail_section_mails", "admin_close", "admin_detail_provider", "admin_detail_theme_dark",
    "admin_detail_theme_light", "admin_detail_created_at", "admin_detail_last_active", "admin_detail_last_sign_in",
    "admin_detail_deleted_at", "admin_detail_section_usage", "admin_detail_section_kinds",
    "admin_detail_section_features", "admin_detail_section_activity", "admin_detail_items", "admin_detail_tasks_open",
    "admin_detail_tasks_done", "admin_detail_done_recent", "admin_detail_created_recent", "admin_detail_in_30d",
    "admin_detail_projects", "admin_detail_workspaces", "admin_detail_comments", "admin_detail_files",
    "admin_detail_kind_task", "admin_detail_kind_goal", "admin_detail_kind_note", "admin_detail_kind_link",
    "admin_detail_subtasks", "admin_detail_recurring", "admin_detail_feature_notes", "admin_detail_feature_calendar",
    "admin_detail_feature_email", "admin_detail_m365", "admin_detail_google", "admin_detail_caldav",
    "admin_detail_imap", "admin_detail_reminders", "admin_detail_deadlines", "admin_detail_digest",
    "admin_detail_mails_sent", "admin_detail_hints", "admin_detail_series_created", "admin_detail_series_changed",
    "admin_detail_series_completed",
    // Mail to users.
    "admin_mail_write", "admin_mail_write_selected", "admin_mail_clear", "admin_mail_title",
    "admin_mail_recipient_count", "admin_mail_subject", "admin_mail_subject_hint", "admin_mail_body",
    "admin_mail_body_hint", "admin_mail_name_hint", "admin_mail_send", "admin_mail_close", "admin_mail_missing",
    "admin_mail_too_many", "admin_mail_partial_failure", "admin_mail_sent_success", "admin_mail_write_sent",
    "admin_mail_duplicate", "admin_mail_duplicate_skip", "admin_mail_duplicate_all", "admin_mail_log_title",
    "admin_mail_log_subtitle", "admin_mail_log_empty", "admin_mail_log_unavailable", "admin_mail_log_recipients",
    "admin_mail_log_failed", "admin_mail_log_sent_to", "admin_mail_log_failed_for", "admin_texts_search",
    "admin_texts_filter_all", "admin_texts_filter_changed", "admin_texts_filter_screen", "admin_texts_export",
    "admin_texts_exported", "admin_texts_export_empty", "admin_texts_edit_mode", "admin_texts_edit_mode_hint",
    "admin_texts_intro", "admin_texts_empty", "admin_texts_original", "admin_texts_reset", "admin_texts_status_changed",
    "admin_texts_status_conflict", "admin_texts_status_orphan", "admin_texts_conflict_hint",
    "admin_texts_placeholder_error", "admin_texts_placeholder_none", "admin_texts_empty_error", "admin_texts_delete",
    "admin_texts_save_failed", "admin_texts_screen_title", "admin_texts_screen_button",
    // App versions.
    "admin_version_unset", "admin_version_edit", "admin_version_title", "admin_mac_release_header",
    "admin_mac_release_hint", "admin_mac_latest_label", "admin_mac_min_label", "admin_mac_url_label",
    "admin_mac_bad_version", "admin_win_release_header", "admin_win_release_hint", "admin_win_bad_version",
    "admin_mac_bad_url", "admin_version_hint", "admin_version_saved",
    // Revenue tab.
    "admin_revenue_mrr", "admin_revenue_subs_split", "admin_revenue_mrr_hint", "admin_revenue_arr",
    "admin_revenue_arr_formula", "admin_revenue_arr_hint", "admin_revenue_total", "admin_revenue_last_30d",
    "admin_revenue_total_hint", "admin_revenue_net", "admin_revenue_mrr_net", "admin_revenue_arr_net",
    "admin_revenue_gross_caption", "admin_revenue_net_split", "admin_revenue_net_caption",
    "admin_revenue_sync_done_no_refunds", "admin_revenue_source_actual", "admin_revenue_source_derived",
    "admin_revenue_sync", "admin_revenue_sync_done", "admin_revenue_month_tip", "admin_revenue_footnote_actual",
    "admin_revenue_customers", "admin_revenue_customers_split", "admin_revenue_ending", "admin_revenue_that_day",
    "admin_revenue_over_time", "admin_revenue_per_month", "admin_revenue_empty", "admin_revenue_footnote",
    "admin_revenue_sync_done_one", "admin_revenue_sync_done_no_refunds_one", "admin_revenue_customers_split_one",
    // Announcements tab: maintenance mode and announcements.
    "admin_maintenance", "admin_maintenance_on", "admin_maintenance_off", "admin_maintenance_hint",
    "admin_maintenance_edit", "admin_maintenance_switch", "admin_maintenance_switch_hint",
    "admin_maintenance_bad_image", "admin_maintenance_saved", "admin_announcements", "admin_announcements_hint",
    "admin_announcements_empty", "admin_announcement_new", "admin_announcement_edit", "admin_announcement_preview",
    "admin_announcement_delete", "admin_announcement_delete_message", "admin_announcement_deleted",
    "admin_announcement_saved", "admin_announcement_live", "admin_announcement_draft", "admin_announcement_never_live",
    "admin_announcement_meta", "admin_announcement_title", "admin_announcement_body", "admin_announcement_body_hint",
    "admin_announcement_image", "admin_announcement_upload", "admin_announcement_image_too_large",
    "admin_announcement_image_broken", "admin_announcement_link_url", "admin_announcement_link_label",
    "admin_announcement_english", "admin_announcement_title_en", "admin_announcement_body_en",
    "admin_announcement_link_label_en", "admin_announcement_active", "admin_announcement_active_hint",
    "admin_announcement_active_hint_live", "admin_announcement_republish", "admin_announcement_missing_title",
    // Maintenance screen, maintenance strip and announcement dialog.
    "maintenance_default_title", "maintenance_default_message", "maintenance_retry", "maintenance_admin_sign_in",
    "maintenance_admin_strip", "announcement_learn_more", "announcement_got_it", "announcement_close",
};
// clang-format on

struct TextArea {
    // Becomes the last part of the generated test name, so it must be unique among the areas and
    // made of characters that GoogleTest accepts in a name: letters and digits, without blanks or
    // hyphens.
    const char *name;
    // Name of the file below :/texts/ in the Qt resources, without the path.
    const char *file;
    // A view of one of the key arrays above, not a copy. The arrays have static storage, so the
    // view stays valid while GoogleTest copies the TextArea around. The span takes its length from
    // the array.
    std::span<const char *const> keys;
    // The expected number of keys, written by hand beside the list. Comparing list and file cannot
    // notice a row that was dropped from both, since they still agree; this number no longer fits
    // then.
    qsizetype count;
};

// One entry for each tested area. The number has to be raised or lowered with the list: a mail and
// calendar area with one more key needs 150 instead of 149, otherwise its file test stops before
// it opens the file.
const TextArea areas[] = {
    {"MailAndCalendar", "02_mail_calendar.tsv", mailCalendarKeys, 149},
    {"SettingsAccountAndData", "04_settings.tsv", settingsKeys, 154},
    {"PreferencesAppearanceAndIntegrations", "05_integrations.tsv", integrationKeys, 204},
    {"AdminConsole", "12_admin.tsv", adminKeys, 292},
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of TextArea. It makes a failing test print the area's name as its parameter instead of the raw
// bytes of the struct.
void PrintTo(const TextArea &area, std::ostream *out)
{
    *out << area.name;
}

// Needs no set-up of its own; it ties the TEST_P bodies below to TextArea, and GetParam() gives
// them the area of the current run. With four areas and two bodies, eight tests result.
class AreaTexts : public ::testing::TestWithParam<TextArea> { };

// Keys that some file of the table defines twice; the reader keeps the first and reports the rest.
QSet<QString> duplicateKeys()
{
    // Takes the key from the end of a message: one that ends in "duplicate key save" gives save.
    // This depends on the wording of the reader's problem messages, so the wording and the pattern
    // have to change together. A key holds no blanks, which is why \S+ up to the end of the
    // message is enough.
    static const QRegularExpression duplicate(QStringLiteral("duplicate key (\\S+)$"));
    QSet<QString> keys;
    // The problem list can hold messages of other kinds. Those do not match and are passed over
    // here; the file test is the one that demands an empty list.
    for (const QString &problem : AppTranslations::translations().problems()) {
        const auto match = duplicate.match(problem);
        if (match.hasMatch())
            keys.insert(match.captured(1));
    }
    return keys;
}

} // namespace

// Compares one file with its list in both directions: a row without an entry, an entry without a
// row and two swapped rows all make the lists differ. It reads the file into a table of its own,
// because the table AppTranslations serves also holds the other areas and could not show which
// file a key came from.
TEST_P(AreaTexts, FileHoldsExactlyTheAreasKeysInOrder)
{
    const TextArea &area = GetParam();
    // Checked first, as a wrong number means that list and count were not changed together. The
    // cast turns the unsigned span size into the signed type of count, so the comparison does not
    // mix signs.
    ASSERT_EQ(qsizetype(area.keys.size()), area.count);
    QFile file(QStringLiteral(":/texts/") + s(area.file));
    // Stops if the resource is not there. Going on would compare the list with an empty table and
    // report every key as missing, which hides the real cause.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << area.file;
    // A fresh table, so neither its keys nor its problems can come from another file. The text is
    // decoded as UTF-8 before it is handed over.
    TextTable rows;
    rows.addRows(s(area.file), QString::fromUtf8(file.readAll()));
    // A row the reader complains about fails here with the reader's own messages, one to a line.
    // Without this check a repeated key could pass, since the first row is kept and the key list
    // would still match.
    EXPECT_TRUE(rows.problems().isEmpty()) << rows.problems().join(u'\n').toStdString();
    QStringList expected;
    for (const char *key : area.keys)
        expected << s(key);
    // Compares position by position. For the mail area the result has to start with
    // calendar_account_1_username_apple_id and end with account_use_for_availability_hint, with
    // all 149 keys in between in the listed order.
    EXPECT_EQ(rows.keys(), expected);
}

// Looks the area's keys up in the table the app itself uses and checks what stands in each row:
// text in both languages, the same placeholders and the quotation marks of that language. It does
// not open the file, so it can fail for reasons the file test cannot see, such as a row that never
// reaches this table.
TEST_P(AreaTexts, EveryKeyReadsInBothLanguagesWithTheSamePlaceholders)
{
    const TextTable &table = AppTranslations::translations();
    // Collected once before the loop, because building it runs a pattern over all problem
    // messages.
    const QSet<QString> duplicates = duplicateKeys();
    // Starts below the first valid index, so a key at index 0 still counts as greater.
    qsizetype previous = -1;
    for (const char *name : GetParam().keys) {
        const QString key = s(name);
        // Adds the key to the output of the failures below, some of which stream just the text or
        // nothing at all.
        SCOPED_TRACE(name);
        const TextEntry *entry = table.find(key);
        // A missing row ends the test for this area, because the pointer is read right after it;
        // the other areas are tests of their own and still run. The remaining checks in the loop
        // do not stop it, so a row with several faults reports them together.
        ASSERT_NE(entry, nullptr);
        // The lookup alone cannot show a second definition, since the first row is kept and found
        // as usual. The reader's messages are the one place where the rejected row is still
        // visible.
        EXPECT_FALSE(duplicates.contains(key)) << "defined twice";
        EXPECT_FALSE(entry->de.trimmed().isEmpty());
        EXPECT_FALSE(entry->en.trimmed().isEmpty());
        // This says that both languages agree, not which names are right: if both lost {count},
        // the check would still hold. For composed keys the family test compares with a fixed set
        // as well.
        EXPECT_EQ(placeholders(entry->de), placeholders(entry->en));
        // German quotes with „…“, English with straight double quotes.
        EXPECT_FALSE(entry->de.contains(u'"')) << entry->de.toStdString();
        // The mark “ closes a quotation in German but opens one in typographic English, so the
        // English text may not contain it in either role. Text with straight quotes in English and
        // none in German passes both checks.
        EXPECT_FALSE(entry->en.contains(u'„') || entry->en.contains(u'“')) << entry->en.toStdString();
        // Within an area the table keeps the order in which the keys are listed.
        const qsizetype index = table.keys().indexOf(key);
        // The positions have to rise but need not be consecutive, as rows of other areas may lie
        // between them. For indexes 10, 11, 40 the test passes; for 10, 40, 11 it fails at the
        // third key. A key listed twice fails too, since its index is not greater than itself.
        EXPECT_GT(index, previous);
        previous = index;
    }
}

// Runs both AreaTexts bodies for each entry of areas. Without this instantiation they would have
// no parameter to run with. The lambda replaces the default numbering with the area's name, which
// gives names like Texts/AreaTexts.FileHoldsExactlyTheAreasKeysInOrder/AdminConsole and allows a
// single area to be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Texts, AreaTexts, ::testing::ValuesIn(areas),
    [](const ::testing::TestParamInfo<TextArea> &info) { return std::string(info.param.name); });

namespace {

// A family of keys that a view builds from a prefix and a value; every value has its row, and
// every row of the family carries the same placeholders.
struct KeyFamily {
    // Ends with the underscore, because the value is appended directly: "admin_period_" and "24h"
    // give admin_period_24h.
    const char *prefix;
    std::vector<const char *> values;
    // The exact names that every row of the family carries, without braces. An empty list means
    // that the rows may not contain a placeholder at all.
    std::vector<const char *> placeholders;
};

// A prefix may appear more than once, because the placeholders apply to a whole entry: conn_ rows
// that show a {detail} stand apart from those without. conn_auth_failed_401 is in neither entry,
// since it carries {apple_account_site} instead, and is covered by the provider test below. A
// value that a view starts to append needs to be added here, or the row behind it is not checked
// as part of its family.
const KeyFamily families[] = {
    {"admin_tab_", {"overview", "revenue", "users", "announcements", "texts"}, {}},
    {"admin_period_", {"24h", "7d", "30d"}, {}},
    {"admin_range_", {"30d", "90d", "all"}, {}},
    {"admin_funnel_",
        {"accounts", "onboarding_done", "calendar_connected", "first_task", "import_done", "active_week_2"}, {}},
    {"admin_detail_kind_", {"task", "goal", "note", "link"}, {}},
    {"admin_texts_filter_", {"screen", "all", "changed"}, {"count"}},
    {"admin_texts_status_", {"changed", "orphan", "conflict"}, {}},
    {"admin_mac_release_", {"header", "hint"}, {}},
    {"admin_win_release_", {"header", "hint"}, {}},
    {"calendar_series_rule_unit_", {"min", "h", "d"}, {}},
    {"settings_series_rules_source_", {"google", "m365"}, {}},
    // Connection results and errors, the app's own and those the mail and calendar proxies return.
    {"conn_",
        {"ok", "error", "failed_caldav", "missing_credentials", "missing_url_credentials", "missing_server_credentials",
            "password_for_changed_test", "service_unavailable", "ok_port_switched", "proxy_unreachable",
            "fetch_emails_failed", "not_signed_in", "missing_account_id", "email_account_not_found",
            "calendar_account_not_found", "server_not_allowed", "test_rate_limited", "starttls_unsupported"},
        {}},
    {"conn_",
        {"http_status", "tls_certificate_mismatch", "tls_certificate_invalid", "unknown_action", "edge_function_error"},
        {"detail"}},
};

} // namespace

// Joins each prefix with each of its values and requires the row. Such keys do not appear in full
// where a view builds them, so a search for the full key finds no use there and a row could be
// removed as unused; this test and the area lists are what would notice.
TEST(AreaTextFamilies, EveryComposedKeyHasItsRow)
{
    const TextTable &table = AppTranslations::translations();
    for (const KeyFamily &family : families) {
        // Built once for the family, since all its values are held to the same set.
        QSet<QString> expected;
        for (const char *name : family.placeholders)
            expected.insert(s(name));
        for (const char *value : family.values) {
            const QString key = s(family.prefix) + s(value);
            // The key exists only as a joined string here, so the trace is what names it when the
            // lookup or a comparison fails.
            SCOPED_TRACE(key.toStdString());
            const TextEntry *entry = table.find(key);
            ASSERT_NE(entry, nullptr);
            // Compares with the family's fixed set and not with the other language.
            // admin_texts_filter_all must contain {count} and nothing else in German and in
            // English, so losing it in both at once is caught here.
            EXPECT_EQ(placeholders(entry->de), expected);
            EXPECT_EQ(placeholders(entry->en), expected);
        }
    }
}

// The counterpart to the families: these keys are meant to be absent. For a console failure the
// absence matters, because errorText shows the bare code as long as no row exists for it; a row
// with such a name would replace the code on the screen.
TEST(AreaTextFamilies, ValuesThatShowNothingHaveNoRow)
{
    const TextTable &table = AppTranslations::translations();
    // A text row without a badge never looks its status up.
    EXPECT_FALSE(table.contains(QStringLiteral("admin_texts_status_none")));
    // Like none, this status shows no badge, so the admin_texts_status_ family leaves it out as
    // well.
    EXPECT_FALSE(table.contains(QStringLiteral("admin_texts_status_redundant")));
    // A console failure without a message from the backend shows its own code, "admin_<action>_failed_<status>".
    static const QRegularExpression failureCode(QStringLiteral("^admin_\\w+_failed_\\d+$"));
    // Goes through the whole table and not just the admin area, so a row of this shape is found in
    // whatever file it stands. The number at the end is what marks a code:
    // admin_list_users_failed_500 matches, while the ordinary rows admin_mail_log_failed and
    // admin_mail_log_failed_for do not.
    for (const QString &key : table.keys())
        EXPECT_FALSE(failureCode.match(key).hasMatch()) << key.toStdString();
    // No row and no bar, so errorText hands the code back unchanged. The German flag makes no
    // difference to a code that has no translation.
    EXPECT_EQ(AppTranslations::errorText(QStringLiteral("admin_list_users_failed_500"), true),
        QStringLiteral("admin_list_users_failed_500"));
}

// Covers codes of the form key|detail, which errorText splits before the lookup. It pins the steps
// in turn: a detail that is filled in, a detail that itself contains a bar, a code without a
// detail, and a code that has no row and comes back whole, including its bar and detail.
TEST(ConnectionTexts, DetailFillsTheCodesText)
{
    // The part before the bar is the key and the part after it fills {detail}. So imap.example.org
    // ends up in the middle of the sentence, and neither the bar nor the code is shown.
    EXPECT_EQ(AppTranslations::errorText(QStringLiteral("conn_tls_certificate_mismatch|imap.example.org"), false),
        s("The mail server's certificate does not match this address. It is valid for imap.example.org. Enter that "
          "name as the server."));
    // The detail is language-neutral: the same host name goes into the German sentence untouched.
    EXPECT_EQ(AppTranslations::errorText(QStringLiteral("conn_tls_certificate_mismatch|imap.example.org"), true),
        s("Das Zertifikat des Mailservers passt nicht zu dieser Adresse. Es gilt für imap.example.org. Bitte diesen "
          "Namen als Server eintragen."));
    // Only the first bar splits; the rest belongs to the detail.
    EXPECT_EQ(AppTranslations::errorText(QStringLiteral("conn_unknown_action|purge|all"), false),
        s("Unknown action: purge|all"));
    // A stored error without a detail is looked up whole.
    EXPECT_EQ(AppTranslations::errorText(QStringLiteral("conn_proxy_unreachable"), true),
        s("Der Mail-Dienst hat nicht geantwortet. Bitte später erneut versuchen."));
    // A test answer without a detail fills the placeholder with nothing.
    EXPECT_EQ(AppTranslations::t(QStringLiteral("conn_http_status"), true, params({{"detail", s("")}})),
        s("Der Server antwortete mit HTTP-Status . URL und Zugangsdaten prüfen."));
    EXPECT_EQ(AppTranslations::t(QStringLiteral("conn_http_status"), false, params({{"detail", s("")}})),
        s("The server responded with HTTP status . Check the URL and credentials."));
    // A code the table lacks is shown as it came.
    EXPECT_EQ(AppTranslations::errorText(QStringLiteral("conn_brand_new_code|x"), true),
        QStringLiteral("conn_brand_new_code|x"));
}

// A failed first sync is told in two steps. errorText turns the stored code into a sentence, and
// that sentence becomes the {detail} of a second text. Both steps have to use the same language
// flag, otherwise one message would mix German and English.
TEST(ConnectionTexts, SyncFailureNestsTheTranslatedSyncError)
{
    const QString english = AppTranslations::errorText(QStringLiteral("conn_http_status|503"), false);
    // The inner sentence is "The server responded with HTTP status 503. Check the URL and
    // credentials." It follows the colon as it is. The outer row adds no full stop after {detail},
    // because the inner sentence brings its own.
    EXPECT_EQ(AppTranslations::t(QStringLiteral("email_account_sync_failed"), false, params({{"detail", english}})),
        s("Account saved, but could not sync the mailbox: The server responded with HTTP status 503. Check the URL "
          "and credentials."));
    // Here the inner detail sits inside parentheses, which belong to the inner row; the raw word
    // self-signed passes through both steps unchanged.
    const QString german = AppTranslations::errorText(QStringLiteral("conn_tls_certificate_invalid|self-signed"), true);
    EXPECT_EQ(AppTranslations::t(QStringLiteral("email_account_sync_failed"), true, params({{"detail", german}})),
        s("Konto gespeichert, aber das Postfach konnte nicht synchronisiert werden: Das Zertifikat des Mailservers "
          "wurde abgelehnt (self-signed). Den richtigen Servernamen beim Anbieter erfragen."));
}

// Set-up instructions name web sites and mail servers, and these have to come in through
// placeholders. The first part reads the rows unfilled, to see which placeholders they have and
// that no address is written into the text. The second part fills or reads two of them and
// compares the wording.
TEST(ProviderSetupTexts, AddressesAreLeftToTheirSettings)
{
    struct ProviderRow {
        const char *key;
        // Compared exactly, so an additional placeholder fails as well as a missing one.
        QSet<QString> placeholders;
        // The number of lines in the text; a value above 1 also means that the lines are numbered
        // steps.
        int lines;
        // Whether the text has to name port 993, the standard port for IMAP over TLS. False
        // demands that the number is absent.
        bool imapPort;
    };
    const ProviderRow rows[] = {
        {"calendar_account_1_username_apple_id", names({"apple_account_site", "icloud_caldav_server"}), 3, false},
        {"email_account_1_2fa_enabled_create", names({"google_app_password_site", "google_imap_host"}), 3, true},
        {"email_account_1_username_apple_id", names({"apple_account_site", "icloud_imap_host"}), 3, true},
        {"email_account_server_m365_host", names({"m365_imap_host"}), 1, true},
        {"conn_auth_failed_401", names({"apple_account_site"}), 1, false},
    };
    static const QRegularExpression address(QStringLiteral("https?:|www\\.|\\w\\.(com|net|org|de)\\b"));
    for (const ProviderRow &row : rows) {
        SCOPED_TRACE(row.key);
        for (const bool german : {true, false}) {
            // Called without values on purpose for this check: a placeholder that gets no value
            // stays visible in the result, so the next line can read the names back out of it.
            const QString text = AppTranslations::t(s(row.key), german);
            // Holds both languages to the same fixed set, so this covers agreement between them
            // too.
            EXPECT_EQ(placeholders(text), row.placeholders);
            EXPECT_FALSE(address.match(text).hasMatch()) << text.toStdString();
            const QStringList lines = text.split(u'\n');
            // Fatal because the loop below indexes lines up to row.lines; with fewer lines it
            // would read past the end of the list.
            ASSERT_EQ(lines.size(), row.lines);
            // A single line is plain text without a number in front, so the step check does not
            // apply to it.
            if (row.lines > 1) {
                // Steps count from 1 while the index starts at 0: the line at index 0 has to begin
                // with "1. ", the one at index 2 with "3. ".
                for (int i = 0; i < row.lines; ++i)
                    EXPECT_TRUE(lines[i].startsWith(QString::number(i + 1) + QStringLiteral(". ")));
            }
            // Compares two truth values, so it fails in both directions: if an IMAP text stops
            // naming the port, and if the calendar text or the login error starts to.
            EXPECT_EQ(text.contains(QStringLiteral("993")), row.imapPort);
        }
    }
    // The short values A and B show which placeholder stands where: the account site belongs in
    // the password step and the CalDAV server in the last one. Swapped placeholders would pass the
    // set comparison above but not this one.
    EXPECT_EQ(AppTranslations::t(QStringLiteral("calendar_account_1_username_apple_id"), false,
                  params({{"apple_account_site", s("A")}, {"icloud_caldav_server", s("B")}})),
        s("1. Username: your Apple ID\n2. Password: app password from A\n3. Server: B"));
    EXPECT_EQ(AppTranslations::t(QStringLiteral("calendar_account_1_username_apple_id"), true,
                  params({{"apple_account_site", s("A")}, {"icloud_caldav_server", s("B")}})),
        s("1. Benutzername: die Apple-ID\n2. Passwort: App-Passwort von A\n3. Server: B"));
    // Only the beginning is compared, because the rest holds {apple_account_site}, which gets no
    // value here. The blank at the end of the expected part requires that another sentence
    // follows.
    EXPECT_TRUE(AppTranslations::t(QStringLiteral("conn_auth_failed_401"), true)
                    .startsWith(s("Anmeldung fehlgeschlagen (401). Benutzername und App-Passwort prüfen. ")));
    EXPECT_TRUE(AppTranslations::t(QStringLiteral("conn_auth_failed_401"), false)
                    .startsWith(s("Authentication failed (401). Check the username and app password. ")));
}

namespace {

// One expected sentence: a key, a language, the values to fill in and the finished text. An empty
// {} for the values means that the row is read as it stands, so its placeholders, if it has any,
// must appear in the expected text.
struct TextCase {
    const char *key;
    bool german;
    TextParams values;
    // UTF-8 source text, converted with s() when it is compared.
    const char *expected;
};

// Builds the cases when it is called, as a new vector. The same key may appear several times, once
// for each language or value worth pinning, and the order has no meaning. Where forms differ by
// number the views choose the key; t does not choose, so the cases name the _one, _same_day and
// _none rows directly.
std::vector<TextCase> filledTexts()
{
    // Shorthand for the common case of a single {count}. It does not choose a plural form:
    // count(0) with settings_tags_usage gives "0 Elemente", and count(1) with
    // admin_guest_delete_in_hours gives "in 1 h", where the abbreviation serves for one as well as
    // for many.
    const auto count = [](qint64 n) { return params({{"count", n}}); };
    return {
        // Rows chosen by a count: other numbers, exactly one, none.
        {"calendar_series_rule_lead_days", false, count(3), "3 days ahead"},
        {"calendar_series_rule_lead_one", true, {}, "1 Tag vorher"},
        {"calendar_series_rule_lead_same_day", false, {}, "On the day"},
        {"calendar_series_rule_row_on", true, count(2), "Automatik aktiv: Aufgaben erscheinen 2 Tage vorher."},
        {"calendar_series_rule_row_on_one", false, {}, "Automation on: tasks appear 1 day ahead."},
        {"calendar_series_rule_row_on_same_day", false, {}, "Automation on: tasks appear on the day."},
        {"settings_series_rules_detail", false, params({{"source", s("Google")}, {"count", 4}}),
            "Google · 4 days ahead"},
        {"settings_series_rules_detail_one", true, params({{"source", s("Microsoft 365")}}),
            "Microsoft 365 · 1 Tag vorher"},
        {"settings_series_rules_detail_same_day", false, params({{"source", s("Google")}}), "Google · on the day"},
        {"settings_tags_usage", true, count(0), "0 Elemente"},
        {"settings_tags_usage_one", false, {}, "1 item"},
        {"settings_tags_delete_body", true, count(5), "Das Tag verschwindet von 5 Elementen. Die Elemente bleiben."},
        {"settings_tags_delete_body_one", false, {}, "The tag is removed from one item. The item stays."},
        {"settings_tags_delete_body_none", true, {}, "Kein Element trägt dieses Tag."},
        {"admin_guest_delete_in_hours", true, count(47), "in 47 Std."},
        {"admin_guest_delete_in_hours", false, count(1), "in 1 h"},
        {"admin_guest_delete_in_days", true, count(2), "in 2 Tagen"},
        // The last sync.
        {"settings_calendars_m_ago", true, params({{"in_minutes", 59}}), "Vor 59 Min."},
        {"settings_calendars_m_ago", false, params({{"in_minutes", 59}}), "59m ago"},
        {"settings_calendars_h_ago", false, params({{"in_hours", 23}}), "23h ago"},
        // Percent signs: a blank before them in German only.
        {"admin_funnel_value", true, params({{"count", 12}, {"percent", 40}}), "12 · 40 %"},
        {"admin_funnel_value", false, params({{"count", 12}, {"percent", 40}}), "12 · 40%"},
        {"settings_scale_compact", true, {}, "85 % (kompakt)"},
        {"settings_scale_compact", false, {}, "85% (compact)"},
        {"settings_scale_max", false, {}, "130% (max)"},
        // Placeholders that are meant to stay visible.
        {"admin_mail_body_hint", true, {}, "Hallo {name},"},
        {"admin_mail_body_hint", false, {}, "Hi {name},"},
        {"admin_mail_name_hint", false, {},
            "{name} becomes the recipient's name, or nothing if there is none. Replies go to your address."},
        {"admin_texts_placeholder_error", true, params({{"expected", s("{count}, {date}")}}),
            "Platzhalter müssen bleiben: {count}, {date}"},
        {"admin_texts_original", false, params({{"text", s("Yesterday {time_str}")}}), "In code: Yesterday {time_str}"},
        // Quotation marks of each language.
        {"admin_announcement_delete_message", true, params({{"title", s("Sommer")}}),
            "„Sommer“ wirklich löschen? Wer sie noch nicht gesehen hat, bekommt sie nicht mehr angezeigt."},
        {"admin_announcement_delete_message", false, params({{"title", s("Summer")}}),
            "Delete \"Summer\"? Anyone who has not seen it yet will no longer get it."},
        {"workspace_accounts_dialog_title", true, params({{"name", s("Arbeit")}}),
            "Welche Konten in „Arbeit“ anzeigen?"},
        {"email_detail_task_added_canvas", false, params({{"title", s("Invoice")}}), "\"Invoice\" is on your board"},
        // Mail conversion.
        {"email_convert_sender", false, params({{"name", s("Ada")}, {"address", s("ada@example.org")}}),
            "**Sender:** Ada (ada@example.org)"},
        {"email_convert_received", true, params({{"date", s("7.3.2026 09:05")}}), "**Empfangen:** 7.3.2026 09:05"},
        {"email_convert_attachments_partial", false,
            params({{"taken", 2}, {"total", 3}, {"reason", s("Larger than 10 MB")}}),
            "2 of 3 attachments added. Larger than 10 MB"},
        // The theme entry names the mode it switches to.
        {"menu_light_mode", true, {}, "Heller Modus"},
        {"menu_light_mode", false, {}, "Light mode"},
        // Words written into the Markdown export.
        {"export_md_deadline", true, {}, "Frist"},
        {"export_md_work_on", true, {}, "Plan"},
        {"export_md_paused", true, {}, "pausiert"},
        {"export_md_generated", true, {}, "Erstellt"},
        {"export_md_deadline", false, {}, "due"},
        {"export_md_work_on", false, {}, "plan"},
        {"export_md_paused", false, {}, "paused"},
        {"export_md_generated", false, {}, "Generated"},
        {"settings_export_saved_to", false, params({{"path", s("/home/ada/kirt.json")}}),
            "Saved to: /home/ada/kirt.json"},
        {"settings_projects_open_total", true, params({{"open_count", 2}, {"task_count", 9}}), "2 offen · 9 gesamt"},
        {"assistants_line", false, params({{"host", s("–")}, {"date", s("7.3.2026")}}), "– · since 7.3.2026"},
    };
}

} // namespace

// Runs through the cases with EXPECT, so one changed wording does not hide the others.
TEST(AreaTextValues, FilledTextsReadExactly)
{
    for (const TextCase &c : filledTexts()) {
        // Many keys occur in both languages, so the key alone would not identify a case; the trace
        // reads, for example, "menu_light_mode de".
        SCOPED_TRACE(std::string(c.key) + (c.german ? " de" : " en"));
        EXPECT_EQ(AppTranslations::t(s(c.key), c.german, c.values), s(c.expected));
    }
}

// Two rows are shown as one question, joined without anything in between. The blank line that
// separates them therefore has to be part of the rows themselves; a table edit that trims line
// breaks at the start or end of a text would run the two sentences together.
TEST(AreaTextValues, ProjectDeletionAddsTheTaskCountAfterABlankLine)
{
    const QString question
        = AppTranslations::t(QStringLiteral("settings_projects_delete_confirm"), true, params({{"name", s("Web")}}));
    // Uses the row for several tasks, with 3 as the example. A single task has a row of its own,
    // settings_projects_delete_keeps_tasks_one, and is not covered here.
    const QString keeps
        = AppTranslations::t(QStringLiteral("settings_projects_delete_keeps_tasks"), true, params({{"count", 3}}));
    // Written as a plain concatenation: the expected text has its two line breaks exactly where
    // the question ends and the task count begins.
    EXPECT_EQ(question + keeps,
        s("Projekt „Web“ löschen?\n\n3 zugewiesene Aufgaben bleiben erhalten, verlieren aber das Projekt."));
}

// The formats come as one text with line breaks, and its shape is what counts here: four lines,
// with Kirt first. The wording of the other three lines is left open, so they can be edited freely
// as long as none is added or removed.
TEST(AreaTextValues, ImportFormatsListFourLines)
{
    for (const bool german : {true, false}) {
        const QStringList lines = AppTranslations::t(QStringLiteral("import_formats"), german).split(u'\n');
        // Has to hold before a line is read by index. It also ends the test, so a wrong number of
        // lines in German leaves the English text unchecked in that run.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Kirt")));
    }
}

// Equal texts in both columns would normally look like a forgotten translation; for the rows
// listed here they are intended. Editing just one column of such a row fails the test. As these
// keys also pass the area checks, their text can contain neither straight double quotes, which
// German forbids, nor „ and “, which English forbids.
TEST(AreaTextValues, SomeRowsReadTheSameInBothLanguages)
{
    const char *const sameInBoth[] = {
        "email_account_apple_icloud_mail",
        "email_account_microsoft_365_exchange",
        "calendar_series_rule_body",
        "admin_security_event_row",
        "admin_revenue_arr_formula",
        "admin_users_guests",
        "admin_detail_kind_link",
        "admin_detail_m365",
        "admin_detail_caldav",
        "admin_role_badge",
        "admin_announcement_body",
        "admin_announcement_link_url",
        "admin_funnel_import_done",
        "settings_group_app",
        "settings_tags_count",
        "settings_export_csv_title",
        "settings_export_json_title",
        "settings_export_markdown_title",
        "settings_work_hours_full_day_preset",
        "settings_series_rules_source_google",
        "settings_series_rules_source_m365",
    };
    for (const char *key : sameInBoth) {
        const TextEntry *entry = AppTranslations::translations().find(s(key));
        // Streams the key, since there is no trace in this loop, and stops before the missing
        // entry is read.
        ASSERT_NE(entry, nullptr) << key;
        // Compares the raw rows with their placeholders unfilled, so a difference in a placeholder
        // name counts as a difference too.
        EXPECT_EQ(entry->de, entry->en) << key;
    }
    // One language is enough here, as the loop has just shown that the two columns are equal. The
    // text has an en dash with a blank on each side, not a hyphen.
    EXPECT_EQ(
        AppTranslations::t(QStringLiteral("settings_work_hours_full_day_preset"), false), s("0:00 – 24:00 (24h)"));
    // Shows that an equal row is still filled as usual: {count} becomes 4, and the capitals are
    // part of the row itself.
    EXPECT_EQ(AppTranslations::t(QStringLiteral("settings_tags_count"), true, params({{"count", 4}})), s("TAGS (4)"));
}
