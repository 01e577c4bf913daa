/*
 * Checks rows of the app's text table against hand-written key lists and pins a few finished
 * texts. The two list tests hand their keys to expectBothLanguages, which looks each one up in the
 * table, requires non-blank German and English and compares the placeholder sets that
 * placeholders() extracts from both. The last test goes through AppTranslations::t instead, so it
 * also covers how values are filled in and which quotation marks a language uses. The lists are
 * not derived from the views, so a key that a view starts to use is covered here after it has been
 * added by hand.
 */
#include "app_translations.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kirt;

// Every text that the account screens (sign-in, two-factor, the consent screen, calendar
// connections, guest mode) and the first-run, help and home frame look up exists in both
// languages with the same placeholders: a missing row shows its bare key to the user.

namespace {

// Collects the names between braces as a set, so order and repetition do not count: "{st} to
// {end}" and "{end}, {st}, {st}" both give {st, end}. A translation may therefore move a
// placeholder or use it twice without failing the comparison.
QSet<QString> placeholders(const QString &text)
{
    // The name may hold letters and underscores but no digits, and the capture leaves out the
    // braces. The backslashes are doubled for the C++ literal; the regular expression needs them
    // because a bare brace can start a quantifier.
    static const QRegularExpression name(u"\\{([a-zA-Z_]+)\\}"_s);
    QSet<QString> found;
    // The loop has no step of its own because next() both returns the match and advances the
    // iterator.
    for (auto it = name.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(1));
    return found;
}

// Returns void because ASSERT_NE leaves the function with a plain return. That return ends just
// this helper, not the calling test; both callers have nothing after the call, so a missing key
// ends their check at that point.
void expectBothLanguages(const QList<const char *> &keys)
{
    for (const char *raw : keys) {
        const QString key = QString::fromLatin1(raw);
        // The entry pointer is read after this statement, so it relies on the table outliving the
        // call to translations().
        const TextEntry *entry = AppTranslations::translations().find(key);
        // A missing key has to stop here, since the next lines read through the pointer. Keys
        // later in the list are then not checked in that run, so several missing rows show up one
        // run at a time.
        ASSERT_NE(entry, nullptr) << raw << " is not in the text table";
        // Trimming makes a cell that holds nothing but blanks count as empty. From here on EXPECT
        // is used, so one bad row is reported and the loop goes on to the next key.
        EXPECT_FALSE(entry->de.trimmed().isEmpty()) << raw;
        EXPECT_FALSE(entry->en.trimmed().isEmpty()) << raw;
        EXPECT_EQ(placeholders(entry->de), placeholders(entry->en)) << raw;
    }
}

TEST(AccountTexts, EveryRowExistsInBothLanguages)
{
    // The order of this list has no effect, because each key is looked up by itself. A key listed
    // twice would merely be checked twice.
    expectBothLanguages({
    "app_state_administrator_needs_consent_app", "app_state_connected_microsoft_365",
    "app_state_connection_failed", "app_state_google_event", "app_state_login_session_expired_try",
    "app_state_unknown_error", "auth_back_sign", "auth_confirm_mail_resend", "auth_confirm_mail_sent",
    "auth_confirm_password", "auth_continue_with_google", "auth_create_account",
    "auth_create_account_btn", "auth_create_new_secure_password", "auth_enter_email_address",
    "auth_enter_email_password", "auth_enter_email_receive_password", "auth_error_email_not_confirmed",
    "auth_error_email_taken", "auth_error_generic_detail", "auth_error_guest_limit",
    "auth_error_invalid_credentials", "auth_error_invalid_email", "auth_error_link_expired",
    "auth_error_offline", "auth_error_rate_limited", "auth_error_same_password",
    "auth_error_session_expired", "auth_error_signup_disabled", "auth_error_user_not_found",
    "auth_error_weak_password", "auth_forgot_password", "auth_google_cancelled", "auth_google_expired",
    "auth_google_failed", "auth_google_unavailable", "auth_legal_intro", "auth_or", "auth_password",
    "auth_password_must_at_least", "auth_password_reset_link_sent",
    "auth_password_updated_successfully_now", "auth_registration_successful_log",
    "auth_repeat_password_required", "auth_reset_password", "auth_save_new_password",
    "auth_send_reset_link", "auth_set_new_password", "auth_sign", "auth_sign_up",
    "auth_try_without_account", "auth_update_mails_checkbox", "auth_update_mails_hint",
    "auth_welcome_back", "cancel", "field_email", "google_calendar", "google_connect_admin_policy",
    "google_connect_cancelled", "google_connect_failed", "google_connect_scope_missing",
    "google_connect_session_expired", "google_connected", "google_meeting_detail_open",
    "google_picker_hint", "google_picker_load_failed", "google_picker_none_selected",
    "google_picker_primary", "google_picker_title", "guest_account_body", "guest_account_email_label",
    "guest_account_send", "guest_account_sent", "guest_account_title", "guest_banner_body",
    "guest_banner_create_account", "guest_banner_title", "guest_calendar_body", "guest_menu_hint",
    "guest_menu_name", "guest_password_body", "guest_password_title", "guest_prompt_body",
    "guest_settings_body", "guest_sign_out_body", "guest_sign_out_cancel", "guest_sign_out_confirm",
    "guest_sign_out_title", "guest_start_failed", "guest_start_loading", "guest_start_retry",
    "guest_start_to_sign_in", "legal_imprint", "legal_privacy", "legal_terms", "m365_calendar",
    "m365_connect_failed", "m365_connected", "m365_meeting_detail_all_day",
    "m365_meeting_detail_convert_task", "m365_meeting_detail_error_creating_task",
    "m365_meeting_detail_event_already_linked_as", "m365_meeting_detail_microsoft_365_event",
    "m365_meeting_detail_open_outlook", "m365_meeting_detail_successfully_converted_task",
    "m365_meeting_detail_task_linked", "mfa_card_desc_off", "mfa_card_desc_on", "mfa_card_disable",
    "mfa_card_enable", "mfa_card_status_off", "mfa_card_status_on", "mfa_card_title",
    "mfa_challenge_body", "mfa_challenge_lost", "mfa_challenge_recovery_note", "mfa_challenge_submit",
    "mfa_challenge_title", "mfa_disable_body", "mfa_disable_done", "mfa_disable_title",
    "mfa_error_code_needed", "mfa_error_unavailable", "mfa_error_wrong_code", "mfa_setup_confirm",
    "mfa_setup_copy_key", "mfa_setup_done", "mfa_setup_key_copied", "mfa_setup_manual_key",
    "mfa_setup_other_sessions", "mfa_setup_step_code", "mfa_setup_step_scan",
    "oauth_connect_wrong_account", "oauth_consent_account", "oauth_consent_allow",
    "oauth_consent_can_write", "oauth_consent_can_write_hint", "oauth_consent_deny",
    "oauth_consent_dest_known", "oauth_consent_dest_label", "oauth_consent_dest_local",
    "oauth_consent_dest_unknown", "oauth_consent_failed", "oauth_consent_guest",
    "oauth_consent_invalid", "oauth_consent_reads", "oauth_consent_revoke_note", "oauth_consent_title",
    "oauth_consent_to_board", "oauth_consent_unnamed_client", "save",
    "settings_account_enter_new_password", "settings_account_new_password",
    "settings_account_passwords_match",
    });
}

TEST(HomeFrameTexts, EveryRowExistsInBothLanguages)
{
    // Same checks as for the account screens, kept as a test of its own so that a missing account
    // row does not stop these keys from being checked.
    expectBothLanguages({
    "banner_update_mails_body", "banner_update_mails_no", "banner_update_mails_title",
    "banner_update_mails_yes", "board", "board_created_hidden_by_filter", "create_new_node",
    "daily_band_title", "demo_banner_body", "demo_banner_delete", "demo_banner_keep",
    "demo_banner_title", "demo_deferred_body", "demo_deferred_title", "demo_hardstart_body",
    "demo_hardstart_title", "demo_hold_body", "demo_hold_title", "demo_overdue_body",
    "demo_overdue_title", "demo_today_body", "demo_today_title", "desktop_update_body_available",
    "desktop_update_body_required", "desktop_update_download", "desktop_update_later",
    "desktop_update_title_available", "desktop_update_title_required", "done", "facet_note",
    "fenzo_grid_canvas_empty", "fenzo_grid_canvas_ready_create_first", "fenzo_grid_loading_dashboard",
    "fenzo_grid_no_matches", "fenzo_grid_no_matches_hint", "fenzo_grid_nodes_workspace_syncing",
    "help_docs_back", "help_docs_desc", "help_docs_open", "help_docs_open_browser", "help_docs_reload",
    "help_docs_title", "help_section_title", "help_subtitle", "help_support_copied",
    "help_support_copy_email", "help_support_desc", "help_support_email_copied",
    "help_support_email_desc", "help_support_email_title", "help_support_title",
    "help_support_web_desc", "help_support_web_title", "help_title", "home_board_compact",
    "home_board_compact_off", "home_board_compact_on", "home_capacity_outline_off",
    "home_capacity_outline_on", "home_hide_completed", "home_in_progress_filter_off",
    "home_in_progress_filter_on", "home_main_section_switcher_notes_studio",
    "home_project_filter_switcher_all_projects", "home_project_filter_switcher_manage_projects",
    "home_show_completed", "home_user_menu_account", "home_user_menu_help", "home_user_menu_settings",
    "home_user_menu_sign_out", "in_progress_filter_clear", "in_progress_filter_empty_hint",
    "in_progress_filter_empty_title", "insights_title", "nav_collapse", "nav_expand", "nav_more",
    "notes_studio_notes_document_studio", "onboarding_avatar_add", "onboarding_avatar_failed",
    "onboarding_back", "onboarding_caldav", "onboarding_caldav_sub", "onboarding_calendar_body",
    "onboarding_calendar_done", "onboarding_calendar_footnote", "onboarding_calendar_title",
    "onboarding_demo", "onboarding_demo_sub", "onboarding_empty", "onboarding_empty_sub",
    "onboarding_google", "onboarding_google_sub", "onboarding_import", "onboarding_import_sub",
    "onboarding_m365", "onboarding_m365_sub", "onboarding_name_label", "onboarding_next",
    "onboarding_preview_example", "onboarding_preview_fits", "onboarding_preview_fits_not",
    "onboarding_preview_free", "onboarding_skip", "onboarding_start_body", "onboarding_start_title",
    "onboarding_welcome_body", "onboarding_welcome_title", "pro_usage_projects", "pro_usage_workspaces",
    "progress_in_progress", "project_filter_label_empty", "project_none_yet", "search_hint",
    "search_hint_list", "today", "view_mode_canvas", "view_mode_list", "web_view_open_in_browser",
    });
}

TEST(AccountTexts, QuotedRowsKeepTheirWordingAndMarks)
{
    // The second argument selects German when true. The quotation marks belong to the row and not
    // to the value: the name goes in as plain Helper and comes out as „Helper“ here and as
    // "Helper" in English.
    EXPECT_EQ(AppTranslations::t(u"oauth_consent_title"_s, true, {{u"name"_s, u"Helper"_s}}),
        u"„Helper“ möchte sich mit deinem Kirt-Konto verbinden"_s);
    EXPECT_EQ(AppTranslations::t(u"oauth_consent_title"_s, false, {{u"name"_s, u"Helper"_s}}),
        u"\"Helper\" wants to connect to your Kirt account"_s);
    // The value is inserted as it is passed: the reason request_failed appears unchanged in the
    // sentence and is not looked up as a text of its own.
    EXPECT_EQ(AppTranslations::t(u"google_connect_failed"_s, false, {{u"reason"_s, u"request_failed"_s}}),
        u"Connecting Google failed: request_failed"_s);
    // The name in the parameter has to equal the one in the row, here st, for the date to land
    // between the parentheses.
    EXPECT_EQ(AppTranslations::t(u"m365_meeting_detail_all_day"_s, true, {{u"st"_s, u"3.7.2025"_s}}),
        u"Ganztägig (3.7.2025)"_s);
    // Without parameters the row is returned as it stands, which suits a text that has no
    // placeholder.
    EXPECT_EQ(AppTranslations::t(u"mfa_card_status_on"_s, true), u"Ein"_s);
    EXPECT_EQ(AppTranslations::t(u"guest_account_sent"_s, false, {{u"email"_s, u"a@b.example"_s}}),
        u"We sent a link to a@b.example. Open it in this browser, then choose your password."_s);
}

} // namespace
