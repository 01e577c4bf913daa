/*
 * Tests the table of German and English interface texts from several sides. Key lists kept here by
 * hand state which keys must exist and in which order, and a count per area guards the lists
 * themselves. Form checks walk the loaded table, while the search for duplicates reads the raw
 * resource files. The other tests call AppTranslations::t and compare the finished wording
 * literally, including texts that are passed as values into other texts. A reworded, moved or
 * renamed row can therefore need a matching change here.
 */
#include "app_translations.h"

#include "functions/translation_overrides.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <vector>

using namespace kirt;

namespace {

// Turns a literal of this source into a QString. Keys, parameter names, parameter values and
// expected texts pass through here, so both sides of a comparison are decoded the same way.
QString s(const char *text)
{
    // The literals hold umlauts, arrows and typographic quotes, so they must be read as UTF-8. An
    // "ö" arrives as two bytes and becomes one character; a Latin-1 conversion would make two
    // characters of it, and the exact comparisons would fail. This file has to stay stored as
    // UTF-8 for the same reason.
    return QString::fromUtf8(text);
}

// Every key of each area of the catalogue, in the order the table keeps them.
const char *const commonKeys[] = {
    "cancel", "connect", "done", "due_date", "no_items_yet", "open", "save", "title", "filter_all", "filter_file",
    "filter_goal", "filter_note", "filter_task", "facet_file", "facet_file_upper", "facet_goal", "facet_goal_upper",
    "facet_note", "facet_note_upper", "facet_task", "facet_task_upper", "duration_15min", "duration_1h",
    "duration_30min", "duration_90min", "duration_minutes", "date_month_long_1", "date_month_long_10",
    "date_month_long_11", "date_month_long_12", "date_month_long_2", "date_month_long_3", "date_month_long_4",
    "date_month_long_5", "date_month_long_6", "date_month_long_7", "date_month_long_8", "date_month_long_9",
    "date_month_short_1", "date_month_short_10", "date_month_short_11", "date_month_short_12", "date_month_short_2",
    "date_month_short_3", "date_month_short_4", "date_month_short_5", "date_month_short_6", "date_month_short_7",
    "date_month_short_8", "date_month_short_9", "date_utils_yesterday", "date_weekday_long_1", "date_weekday_long_2",
    "date_weekday_long_3", "date_weekday_long_4", "date_weekday_long_5", "date_weekday_long_6", "date_weekday_long_7",
    "date_weekday_short_1", "date_weekday_short_2", "date_weekday_short_3", "date_weekday_short_4",
    "date_weekday_short_5", "date_weekday_short_6", "date_weekday_short_7", "stamp_today", "stamp_yesterday", "today",
    "tomorrow", "yesterday", "link_could_not_open", "link_open_error", "redo_tooltip", "undo_tooltip", "hint_dismiss",
    "hint_quick_capture_key", "hint_first_task", "hint_hard_start", "hint_hold", "hint_new_subtask", "hint_postpone",
    "hint_zoom_opened", "hint_work_on", "hint_capacity", "prompt_remove_parent_duration_title",
    "prompt_remove_parent_duration_desc", "prompt_remove_parent_duration_remove",
    "prompt_remove_parent_duration_keep", "prompt_complete_parent_title", "prompt_complete_parent_desc",
    "prompt_complete_parent_keep", "prompt_complete_parent_confirm", "sync_error_detail", "sync_pending_count",
    "sync_offline_tooltip", "sync_queue_drained", "sync_error_permanent", "app_state_administrator_needs_consent_app",
    "app_state_authorization_url_received_from", "app_state_connected_microsoft_365", "app_state_connection_failed",
    "app_state_could_create_next_occurrence", "app_state_could_create_workspace", "app_state_could_delete_workspace",
    "app_state_could_open_microsoft_365", "app_state_could_save_workspace", "app_state_group_card",
    "app_state_login_session_expired_try", "app_state_m365_event", "app_state_microsoft_365_calendar_synced",
    "app_state_calendar_account_added", "app_state_calendar_account_updated", "app_state_emails_synced",
    "app_state_calendars_synced", "app_state_calendars_synced_sources", "app_state_caldav_sync_failed",
    "app_state_error_calendar_details", "app_state_microsoft_365_sync_failed",
    "app_state_personal_workspace_cannot_deleted", "app_state_sign_first", "app_state_sync_failed",
    "app_state_unknown_error", "app_state_google_event", "app_state_google_calendar_synced",
    "app_state_google_sync_failed", "app_state_google_reauth", "app_state_error_google_load",
    "app_state_error_google_auth", "app_state_error_google_disconnect", "app_state_error_google_save",
    "app_state_no_workspace_not_saved", "app_state_no_workspace_selected", "app_state_no_workspace_comment_local",
    "app_state_error_load_board", "app_state_error_workspace_load", "app_state_error_create_item",
    "app_state_error_log_session", "app_state_error_update_item", "app_state_error_move_item",
    "app_state_error_move_offline", "app_state_error_delete_item", "app_state_error_create_connection",
    "app_state_error_delete_connection", "app_state_error_create_folder", "app_state_error_rename_folder",
    "app_state_error_delete_folder", "app_state_error_account_visibility", "app_state_error_add_calendar_account",
    "app_state_error_update_calendar_account", "app_state_error_delete_calendar_account",
    "app_state_error_add_email_account", "app_state_error_update_email_account",
    "app_state_error_delete_email_account", "app_state_error_reopen_task", "app_state_error_clear_completed",
    "app_state_error_update_profile", "app_state_error_save_image_url", "app_state_error_upload_avatar",
    "app_state_error_remove_avatar", "app_state_error_save_project", "app_state_error_update_project",
    "app_state_error_delete_project", "app_state_error_save_tag", "app_state_error_update_tag",
    "app_state_error_delete_tag", "app_state_error_save_comment", "app_state_error_update_comment",
    "app_state_error_delete_comment", "app_state_error_saving_settings", "app_state_error_load_m365",
    "app_state_error_m365_auth_detail", "app_state_error_disconnect_detail", "app_state_error_create_task_detail",
    "app_version_label", "app_version_menu",
};

// A new key goes in at the place the table gives it, and the size 255 in catalogueAreas rises with
// it. The three node_tile rows for the scheduled work, the date label and the deferred date are
// also used by the tile tooltip test, so renaming one of them means changing both places.
const char *const boardAndDetailKeys[] = {
    "in_progress_filter_empty_title", "in_progress_filter_empty_hint", "in_progress_filter_clear",
    "project_filter_n_projects", "project_filter_label_empty", "project_none_yet", "project_filter_tooltip",
    "tag_filter_all", "tag_filter_label_empty", "tag_none_yet", "tag_filter_n_tags", "tag_filter_tooltip",
    "node_tile_breakdown", "node_tile_cannot_start_before_date", "node_tile_due_deadline", "node_tile_next_tot",
    "node_tile_paused", "node_tile_goal_ring_tooltip", "node_tile_subtask_ring_tooltip", "node_tile_open_subtasks",
    "node_tile_scheduled_work", "node_tile_label_date", "node_tile_date_deferred", "node_tile_subtasks",
    "list_view_sort_score", "list_view_sort_due", "list_view_sort_deadline", "list_view_sort_stars",
    "list_view_sort_title", "list_view_sort_created", "list_view_sort_duration", "list_view_sort_ascending",
    "list_view_sort_descending", "list_view_filter_status", "list_view_filter_open", "list_view_filter_starred",
    "list_view_filter_due_soon", "list_view_sort_menu_tooltip", "list_view_group_overdue", "list_view_group_today",
    "list_view_group_tomorrow", "list_view_group_this_week", "list_view_group_later", "list_view_group_no_date",
    "list_view_deadline_label", "list_view_score_tooltip", "list_view_aging_hint", "list_view_aging_review",
    "list_view_aging_active", "list_view_filter_has_subtasks", "list_view_empty_title", "list_view_empty_subtitle",
    "list_view_zoom_tooltip", "list_view_subtasks_count", "task_aging_banner_show_all", "completed",
    "completed_tasks_clear_all", "completed_tasks_clear_completed_tasks", "completed_tasks_close",
    "completed_tasks_completed_tasks", "completed_tasks_completed_tasks_2",
    "completed_tasks_completed_tasks_matching", "completed_tasks_delete_all",
    "completed_tasks_delete_all_completed_tasks", "completed_tasks_delete_permanently",
    "completed_tasks_permanently_delete_all_completed", "completed_tasks_reopen_all",
    "completed_tasks_reopen_all_completed_tasks", "completed_tasks_reopen_all_tasks", "completed_tasks_reopen_task",
    "completed_tasks_restore_all_completed_tasks", "completed_tasks_results_found",
    "completed_tasks_search_completed_tasks", "completed_tasks_tasks_mark_as_done", "completed_tasks_today",
    "completed_tasks_yesterday", "completed_holds_open_work", "completed_holds_open_work_hint", "detail_score_why",
    "score_value", "score_why_defer", "score_why_deadline_in", "score_why_deadline_over", "score_why_deadline_today",
    "score_why_due_in", "score_why_due_over", "score_why_due_today", "score_why_from_subtask", "score_why_hold",
    "score_why_inactive", "score_why_none", "score_why_stale", "score_why_stars", "score_why_title",
    "score_why_total", "score_why_total_unranked", "score_why_in_progress", "desc_done", "desc_expand", "desc_placeholder", "detail_active",
    "detail_no_project", "detail_move_workspace", "detail_move_workspace_header", "detail_moved_to_workspace",
    "detail_move_parent", "detail_move_parent_title", "detail_move_parent_none", "detail_moved_to_parent",
    "detail_moved_to_top", "detail_close_sidebar", "detail_open_parent", "detail_done", "detail_open_browser",
    "detail_open_notes_studio", "detail_open_zoom_view", "deferred_count", "detail_prop_work_on",
    "detail_prop_fixed_start", "detail_prop_add", "detail_effort_none", "detail_effort_custom_hint",
    "detail_effort_apply", "detail_prop_link", "detail_effort_set", "detail_effort_total_effort_incl_subnodes",
    "detail_effort_value_effort_node_alone", "detail_recurrence_after_completion", "detail_recurrence_daily",
    "detail_recurrence_end", "detail_recurrence_ends", "detail_recurrence_every", "detail_recurrence_fixed_schedule",
    "detail_recurrence_monthly", "detail_recurrence_next_date_counts_from", "detail_recurrence_one_off",
    "detail_recurrence_parent_task_repeats_subtask", "detail_recurrence_rhythm_stays_fixed_even",
    "detail_recurrence_weekly", "detail_recurrence_yearly", "detail_repeat", "detail_reminder",
    "detail_reminder_none", "detail_reminder_same_day", "detail_reminder_one_day", "detail_reminder_days",
    "detail_reminder_one_week", "detail_reminder_disabled_hint", "detail_work_on_date_postpone",
    "work_on_picker_help_deadline", "work_on_pulled_to_deadline", "postpone_blocked_by_deadline", "hard_start_chip",
    "hard_start_off", "hard_start_on", "recurrence_utils_after_completion", "recurrence_utils_days",
    "recurrence_utils_every", "recurrence_utils_fixed_schedule", "recurrence_utils_months", "recurrence_utils_weeks",
    "recurrence_utils_years", "relation_related", "relation_blocks", "relation_waits_for", "relation_related_hint",
    "relation_blocks_hint", "relation_waits_for_hint", "detail_add_subnode", "detail_blocks",
    "detail_child_subnodes_attached_yet", "detail_comments_comment", "detail_comments_comments",
    "detail_comments_comments_yet", "detail_comments_newest_first", "detail_comments_oldest_first",
    "detail_comments_reverse", "detail_comments_delete", "detail_comments_edit", "detail_comments_edit_comment",
    "detail_comments_edited", "detail_comments_saved_database", "detail_comments_user",
    "detail_comments_write_comment", "detail_connected_nodes", "detail_connected_nodes_yet", "detail_tab_links",
    "detail_tab_comments", "detail_delete_subnode", "detail_depends", "detail_depends_2", "detail_hold",
    "detail_link_goal_task", "detail_relates", "detail_relates_2", "detail_relation", "detail_select_node_connect",
    "detail_subnode_move", "detail_subnodes_count", "group_compliance", "group_security", "ungrouped_subnodes",
    "progress_in_progress", "progress_mark_started", "progress_mark_not_started", "progress_partly_done",
    "progress_worked_label", "progress_remaining_label", "progress_remaining_label_estimate",
    "progress_remaining_unchanged", "progress_next_label", "progress_next_none", "progress_next_tomorrow",
    "progress_next_week", "progress_next_pick", "progress_session_comment", "progress_next_step_hint",
    "progress_confirm", "progress_in_progress_worked", "progress_stale_title", "file_add", "file_attached",
    "files_attached_n", "files_attached_partial", "file_drop_attach_to", "file_drop_attach_here",
    "file_drop_insert_image", "file_drop_hint", "file_download", "file_open", "file_open_new_tab", "file_preview",
    "file_preview_failed", "file_preview_loading", "file_open_failed", "file_too_large", "file_type_not_allowed",
    "file_upload_failed", "file_uploading", "by_type_columns", "drop_new_group_hover", "field_email", "field_port",
    "focus_time_left", "form_fill_email_fields", "form_fill_required_fields", "form_need_password", "form_need_token",
    "formatted_note_attach_node", "formatted_note_note_title", "formatted_note_notes_studio_editor",
    "formatted_note_parent_node", "formatted_note_save_close", "formatted_note_write_document_here", "grouped_cards",
};

// The shorthand rows come in threes, ending in _code, _label and _example, and the table must hold
// them in that sequence. CaptureShorthandRowsKeepTheirMarks compares several of the _code and
// _example texts. Adding another shorthand therefore adds three keys here and raises the area's
// size by three, from 142 to 145.
const char *const creationAndCaptureKeys[] = {
    "create_new_node", "create_node_create", "create_node_custom", "create_node_deadline", "create_node_deadline_2",
    "create_node_description_notes", "create_node_effort", "create_node_item_title", "create_node_minutes",
    "create_node_new_node", "create_node_new_link", "create_node_new_goal", "create_node_new_note",
    "create_node_submit_shortcut", "create_node_link_url_hint", "create_node_link_title_hint", "create_node_priority",
    "create_node_project", "create_node_properties", "create_node_set", "create_form_new_goal", "quick_capture",
    "quick_capture_hint", "quick_capture_keys", "quick_capture_mod_ctrl", "quick_capture_count",
    "quick_capture_details_hint", "quick_capture_date", "quick_capture_next_week", "quick_capture_pick_date",
    "quick_capture_no_date", "quick_capture_goal", "quick_capture_no_goal", "quick_capture_tooltip", "tag_add",
    "tag_manage", "tag_picker_title", "tag_picker_search_hint", "tag_picker_create", "tag_picker_empty",
    "tag_icon_search_hint", "tag_icon_search_none", "tag_icon_common", "tag_icon_all",
    "show_searchable_node_picker_nodes_found", "show_searchable_node_picker_search_nodes",
    "show_searchable_node_picker_select_node_connect", "show_postpone_dialog_1_day", "show_postpone_dialog_2_days",
    "show_postpone_dialog_changes_work_date_increments", "show_postpone_dialog_postpone_task",
    "show_postpone_dialog_set_new_work_date", "postpone_relevance_title", "postpone_relevance_desc",
    "postpone_relevance_keep", "postpone_relevance_delete", "capture_syntax_show", "capture_syntax_hide",
    "capture_syntax_col_code", "capture_syntax_col_label", "capture_syntax_col_example",
    "capture_syntax_work_on_code", "capture_syntax_work_on_label", "capture_syntax_work_on_example",
    "capture_syntax_deadline_code", "capture_syntax_deadline_label", "capture_syntax_deadline_example",
    "capture_syntax_project_code", "capture_syntax_project_label", "capture_syntax_project_example",
    "capture_syntax_tag_code", "capture_syntax_tag_label", "capture_syntax_tag_example",
    "capture_syntax_goal_link_code", "capture_syntax_goal_link_label", "capture_syntax_goal_link_example",
    "capture_syntax_stars_code", "capture_syntax_stars_label", "capture_syntax_stars_example",
    "capture_syntax_effort_code", "capture_syntax_effort_label", "capture_syntax_effort_example",
    "capture_syntax_escape_code", "capture_syntax_escape_label", "capture_syntax_escape_example",
    "capture_syntax_goal_code", "capture_syntax_goal_label", "capture_syntax_goal_example",
    "capture_syntax_note_code", "capture_syntax_note_label", "capture_syntax_note_example",
    "capture_syntax_sms_help_code", "capture_syntax_sms_help_label", "capture_syntax_sms_help_example",
    "capture_syntax_sms_stop_code", "capture_syntax_sms_stop_label", "capture_syntax_sms_stop_example",
    "inbound_sms_title", "inbound_sms_desc", "inbound_sms_confirm_hint", "inbound_sms_number_label",
    "inbound_sms_phone_hint", "inbound_sms_send_code", "inbound_sms_code_sent", "inbound_sms_confirm",
    "inbound_sms_linked", "inbound_sms_unlink", "inbound_workspace_label", "inbound_error_workspace",
    "inbound_status_taken", "inbound_status_too_soon", "inbound_status_limit", "inbound_status_invalid_phone",
    "inbound_status_sms_failed", "inbound_status_wrong", "inbound_status_expired", "inbound_status_locked",
    "inbound_status_none", "inbound_status_failed", "inbound_syntax_note", "inbound_sms_resend_in",
    "inbound_shortcut_title", "inbound_shortcut_desc", "inbound_shortcut_create", "inbound_shortcut_new_hint",
    "inbound_shortcut_copy", "inbound_shortcut_copied", "inbound_shortcut_steps_intro", "inbound_shortcut_step_1",
    "inbound_shortcut_step_2", "inbound_shortcut_step_3", "inbound_shortcut_step_4", "inbound_shortcut_download",
    "inbound_shortcut_label_default", "inbound_shortcut_token_line", "inbound_shortcut_used",
    "inbound_shortcut_never_used", "inbound_shortcut_revoke", "inbound_error_unlink", "inbound_error_token",
    "inbound_error_token_limit", "inbound_error_token_delete",
};

// Several keys stand next to a twin with the ending _one, such as insights_goal_days_left and
// insights_goal_days_left_one. They are separate rows with separate keys, so each needs its own
// entry here and its own place in the order.
const char *const dailyPlanAndInsightsKeys[] = {
    "daily_band_title", "daily_band_air_left", "daily_band_over", "daily_band_full", "daily_band_after_hours",
    "daily_band_air_day", "daily_band_over_day", "daily_band_plan_tomorrow", "daily_band_sum_meetings",
    "daily_band_sum_tasks", "daily_band_sum_air", "daily_band_sum_over", "daily_band_sum_past",
    "daily_band_hello_morning", "daily_band_hello_morning_name", "daily_band_hello_day", "daily_band_hello_day_name",
    "daily_band_hello_evening", "daily_band_hello_evening_name", "daily_band_rest_title_day",
    "daily_band_from_parent", "daily_band_release", "daily_band_lock_again", "daily_band_released_until",
    "daily_band_block_lock_one", "daily_band_no_time", "daily_band_break", "daily_band_break_pin",
    "daily_band_break_unpin", "daily_band_paced", "daily_band_pace_more", "daily_band_pace_less", "daily_band_now",
    "daily_band_now_up", "daily_band_next_up", "daily_band_suggest_title", "daily_band_suggest_title_other_day",
    "daily_band_suggest_add", "daily_band_start", "daily_band_end", "daily_band_air", "daily_band_drop_here",
    "daily_band_block_until", "daily_band_check", "daily_band_uncheck", "daily_band_check_one",
    "daily_band_uncheck_one", "daily_band_past_meeting", "daily_band_so_far", "daily_band_block_running",
    "daily_band_split_first", "daily_band_split_first_end", "daily_band_split_rest", "daily_band_with_subtasks",
    "daily_band_rest_title", "daily_band_rest_partial", "daily_band_rest_hint", "daily_band_session_row",
    "daily_band_pool_none_in_progress", "daily_band_pool_filter", "daily_band_pool_filter_n",
    "daily_band_pool_filter_clear", "daily_band_pool_none_filtered", "daily_band_pool_planned",
    "daily_band_filter_fits", "daily_band_pool_none_fit", "daily_band_sort_reverse", "daily_band_no_deadline",
    "daily_band_pool_score_tip", "daily_band_remove", "daily_band_pool_title", "daily_band_pool_hint_touch",
    "daily_band_plan_add", "daily_band_pool_hint", "daily_band_pool_empty", "daily_band_pool_search_hint",
    "daily_band_pool_no_search_results", "daily_band_sort_score", "daily_band_sort_effort",
    "daily_band_sort_deadline", "daily_band_deadline", "day_review_title", "day_review_yesterday",
    "day_review_open_link", "day_review_done_band", "day_review_done_spontaneous", "day_review_open",
    "day_review_removed", "day_review_minutes", "day_review_timeline", "day_review_before_day",
    "day_review_action_tomorrow", "day_review_action_today", "day_review_action_backlog", "day_review_action_done",
    "day_review_state_moved", "day_review_state_parked", "day_review_state_done", "day_review_carried",
    "day_review_note_hint", "day_review_close", "day_review_reopen", "day_review_closed", "day_review_hide",
    "day_review_prev", "day_review_next", "day_review_empty", "day_review_save_error", "day_review_load_error",
    "time_rail_tentative_not_counted", "time_rail_free_paced", "time_rail_free_summary",
    "time_rail_imported_from_calendar", "time_rail_meeting_hint", "time_rail_meetings_summary",
    "time_rail_sync_calendars", "time_rail_range_title", "time_rail_range_full_day", "time_rail_range_work_hours",
    "time_rail_range_custom", "time_rail_range_start", "time_rail_range_end", "time_rail_range_hours_span",
    "time_rail_work_hours_indicator", "velocity_your", "velocity_percent", "velocity_trend", "velocity_trend_none",
    "velocity_chart_note", "velocity_not_enough", "velocity_no_data", "velocity_bar_preview",
    "velocity_today_waiting", "velocity_today_plain", "velocity_applied_short", "velocity_bounded", "velocity_today",
    "velocity_today_formula", "velocity_today_result", "velocity_today_rest", "velocity_today_over",
    "velocity_today_off", "velocity_apply_switch", "velocity_bar_free", "velocity_bar_doable",
    "velocity_bar_meetings", "velocity_weeks_title", "velocity_col_free", "velocity_col_done", "velocity_col_ratio",
    "velocity_week_label", "velocity_week_range", "velocity_week_range_one", "velocity_week_current",
    "velocity_tasks_count", "velocity_tasks_count_one", "velocity_week_empty", "velocity_task_deleted",
    "velocity_task_uncounted", "velocity_today_no_work_day", "insights_title", "insights_outlook",
    "insights_outlook_days", "insights_outlook_open", "insights_outlook_open_far", "insights_outlook_none",
    "insights_outlook_risk_header", "insights_outlook_risk_line", "insights_outlook_all_fit", "insights_goals",
    "insights_goals_none", "insights_goal_days_left", "insights_goal_days_left_one", "insights_goal_overdue",
    "insights_goal_overdue_one", "insights_goal_forecast", "insights_goal_behind", "insights_goal_on_track",
    "insights_goals_reached", "insights_flow", "insights_flow_new", "insights_flow_done", "insights_flow_net_up",
    "insights_flow_net_down", "insights_flow_tooltip", "insights_adherence", "insights_adherence_line",
    "insights_adherence_late", "insights_adherence_late_one", "insights_adherence_none", "insights_projects",
    "insights_projects_none", "insights_postponed", "insights_postponed_none", "insights_period_weeks",
};

// The sequence is that of the table and not of the alphabet: zoom_subnode_tile_open_link comes
// before zoom_subnode_tile_edit, and notes_folder_picker_title before note_delete_body. Sorting
// this list by name would make the order check fail although no key had changed.
const char *const goalsZoomAndNotesKeys[] = {
    "goal_progress", "goal_window", "goal_start_label", "goal_end_label", "goal_mode_label", "goal_mode_subtasks",
    "goal_mode_manual", "goal_mode_metric", "goal_window_value", "goal_value_label", "goal_metric_value",
    "goal_current_label", "goal_target_label", "goal_unit_label", "goal_unit_hint", "goal_subtasks_hint",
    "goal_subtasks_hint_deleted", "goal_subtasks_empty", "goal_percent", "goal_behind", "goal_on_track",
    "goal_days_left", "goal_pace_tooltip", "goal_days_left_one", "goal_last_day", "goal_overdue", "goal_no_window",
    "goal_mode_subtasks_desc", "goal_mode_manual_desc", "goal_mode_metric_desc", "goal_stats_title",
    "goal_stats_facts", "goal_stats_recent", "goal_chart_hover", "goal_chart_legend_actual",
    "goal_chart_legend_ideal", "goal_chart_legend_forecast", "goal_chart_no_history", "goal_stat_done",
    "goal_stat_time", "goal_stat_rate", "goal_stat_needed", "goal_stat_forecast", "goal_stat_at_end",
    "goal_stat_ratio", "goal_stat_unit_tasks", "goal_stat_unit_points", "goal_stat_days_passed",
    "goal_stat_days_since_start", "goal_stat_per_week", "goal_stat_no_end", "goal_stat_no_pace",
    "goal_stat_expected_done", "goal_stat_reached", "goal_stat_at_current_pace", "zoom_goal_link_create_hint",
    "zoom_goal_link_dialog_title", "goal_link_done_section", "goal_link_subtask_of", "goal_link_includes_linked",
    "goal_linked_badge_tooltip", "zoom_goal_link_no_candidates", "zoom_goal_link_search_hint",
    "zoom_goal_unlink_task", "zoom_parent_task_fallback", "zoom_show_details", "zoom_hide_panel", "zoom_empty_hint",
    "zoom_goal_empty_hint", "zoom_group_delete_group", "zoom_group_empty_group_drag_subnodes", "zoom_group_items",
    "zoom_group_items_one",
    "zoom_subnode_tile_open_link", "zoom_subnode_tile_edit", "zoom_ungrouped_ungrouped_subnodes", "zoom_view_create_new_group_card",
    "zoom_view_create_new_subnode", "zoom_view_create_subnode", "zoom_view_date", "zoom_view_description",
    "zoom_view_description_or_details", "zoom_view_drag_drop_subnode_here", "zoom_view_due_by_optional",
    "zoom_view_enter_subnode_title", "zoom_view_group_card_title", "zoom_view_group_title_e_g", "zoom_view_new_group",
    "zoom_view_next_week", "zoom_view_pick_date", "zoom_view_priority_0_3_stars", "zoom_view_rename_group_card",
    "zoom_view_subnodes", "zoom_view_takes", "zoom_view_type_facet", "zoom_view_week", "zoom_view_work",
    "notes_folder_picker_title", "note_delete_body", "note_delete_confirm", "note_delete_title", "notes_folders_hide",
    "notes_folders_show", "notes_column_resize", "notes_count", "notes_list_meta", "notes_list_meta_one", "notes_reading_pick",
    "notes_reading_changed", "notes_studio_all_notes", "notes_studio_all_notes_2", "notes_studio_create_new_note_or",
    "notes_studio_create_note", "notes_studio_delete_folder", "notes_studio_e_g_research_finance",
    "notes_studio_empty_note", "notes_studio_enter_name_new_notes", "notes_studio_enter_new_name",
    "notes_studio_folder_already_exists", "notes_studio_folders_categories", "notes_studio_loading_notes",
    "notes_studio_name_cannot_empty", "notes_studio_new_folder", "notes_studio_new_note",
    "notes_studio_notes_document_studio", "notes_studio_notes_folder", "notes_studio_rename",
    "notes_studio_rename_folder", "notes_studio_search_notes", "notes_studio_sure_delete_folder_notes",
    "notes_studio_sure_delete_folder_notes_one", "notes_studio_sure_delete_empty_folder", "notes_studio_open_task_in_board", "note_image_type_not_allowed", "note_image_upload", "note_insert",
    "note_link_insert_title", "note_link_title_hint", "note_link_title_label", "note_link_url_label", "note_saved",
    "note_saving", "note_shortcut_hint", "note_tool_bold", "note_tool_code", "note_tool_bullets", "note_tool_callout",
    "note_tool_checklist", "note_tool_full_width", "note_tool_readable_width", "note_tool_h1", "note_tool_h2",
    "note_tool_h3", "note_tool_headings", "note_tool_italic", "note_tool_underline", "note_tool_numbered",
    "note_tool_strike", "note_word_count", "note_word_count_one",
};

// The shortest list, and handy for seeing how the count works: these 16 literals must match the 16
// given for the area in catalogueAreas. Removing one line's worth of keys without touching that
// number is reported as a mismatch.
const char *const standardControlKeys[] = {
    "control_cancel", "control_copy", "control_cut", "control_paste", "control_select_all", "control_delete",
    "control_back", "control_close", "control_date_picker_help", "control_date_help", "control_date_input",
    "control_calendar_mode", "control_input_mode", "control_invalid_date_format", "control_date_out_of_range",
    "control_select_year",
};

// Ties one key list to its label and to a count written by hand. It owns nothing: the label is a
// literal and the span points into one of the arrays above, which live as long as the program, so
// the entries can be copied or referenced freely.
struct CatalogueArea {
    // Used only in failure messages, as the trace for the area being walked and as the place where
    // a repeated key was listed before. It is not looked up in the table, so its wording is free.
    const char *name;
    // The span takes its length from the array it is built from, so keys.size() is the real number
    // of literals. That makes it an independent value to compare with the typed size.
    std::span<const char *const> keys;
    // The number of keys the catalogue gives for the area; a list that lost or gained a line
    // no longer matches it.
    std::size_t size;
};

// A list takes part in the checks only through its row here, so a new array needs a new row. The
// sizes add up to 943 distinct keys, because a key that occurs in two areas fails the test. The
// order of the rows decides how such a repeat is reported: it is found while walking the later
// area, and the message names the earlier one.
const CatalogueArea catalogueAreas[] = {
    {"common", commonKeys, 175},
    {"board and detail", boardAndDetailKeys, 255},
    {"creation and capture", creationAndCaptureKeys, 142},
    {"daily plan and insights", dailyPlanAndInsightsKeys, 195},
    {"goals, zoom and notes", goalsZoomAndNotesKeys, 160},
    {"standard controls", standardControlKeys, 16},
};

} // namespace

// Checks the form of each row, not its wording. The checks are expectations rather than
// assertions, so one run goes through the whole table and reports each faulty row together with
// its key, instead of stopping at the first.
TEST(TextCatalogue, EveryRowHasBothLanguagesWithTheSamePlaceholders)
{
    const TextTable &table = AppTranslations::translations();
    for (const QString &key : table.keys()) {
        // The key comes from the table's own key list, so the lookup is expected to hit and the
        // entry is used without a test for null. Keep that in mind before feeding keys from
        // another source into this loop.
        const TextEntry *entry = table.find(key);
        // Trimming first makes a text of nothing but blanks or line breaks count as empty. This
        // matters because the later check of the edges lets a text made only of line breaks
        // through.
        EXPECT_FALSE(entry->de.trimmed().isEmpty()) << key.toStdString();
        EXPECT_FALSE(entry->en.trimmed().isEmpty()) << key.toStdString();
        // The two texts of a row get the same parameters from the caller, whatever the language. A
        // value whose name occurs in only one of them would vanish from the other without a sign,
        // since surplus parameters are ignored, as the hint_postpone example below shows. On
        // failure the message prints the placeholders found on both sides, joined by commas, so
        // the odd one can be seen at once.
        EXPECT_TRUE(keepsPlaceholders(entry->de, entry->en))
            << key.toStdString() << ": " << placeholdersOf(entry->de).join(u',').toStdString() << " against "
            << placeholdersOf(entry->en).join(u',').toStdString();
        // Blanks at either end would show as a gap or a misaligned label, and an override
        // editor could not tell them apart. Line breaks that open a text are meant: such a row
        // is shown right after another one and starts a paragraph of its own.
        for (const QString &text : {entry->de, entry->en}) {
            // Counts the line feeds that open the text, so that they can be left out of the check
            // for blanks. For "\n\nAbc " it ends at 2, the rest is "Abc ", and the blank at its
            // end is still caught.
            qsizetype start = 0;
            // The bound is tested before the character is read, because a text that is empty or
            // holds only line breaks would otherwise be read past its end.
            while (start < text.size() && text.at(start) == u'\n')
                ++start;
            // If the whole text was line breaks, start equals the length and the rest is empty,
            // which passes the next comparison. Such a row has already failed the check for empty
            // texts above.
            const QString rest = text.mid(start);
            // Trimming strips tabs and line breaks as well as spaces, so a line break at the end
            // of a text fails here. Only the opening ones are allowed, and a blank that follows
            // them fails too.
            EXPECT_EQ(rest, rest.trimmed()) << key.toStdString();
            // Both languages must open with a line break, or neither. If only the German text
            // does, the German pass compares false with false and is content, but the English pass
            // has start at 0 and compares true with false, so the row fails. The number of line
            // breaks is not compared: two in one language and one in the other would pass.
            EXPECT_EQ(start == 0, !entry->de.startsWith(u'\n') && !entry->en.startsWith(u'\n')) << key.toStdString();
        }
    }
}

// Collects for each key the places where it is defined, over all files, and only then looks at the
// counts. A key repeated within one file is caught in the same way as a key that stands in two
// files, because the place is made of the file name and the line.
TEST(TextCatalogue, NoKeyIsDefinedInTwoRowsOfAnyFiles)
{
    // Read the files themselves: the table keeps the first of two rows, so a key defined in
    // two area files would otherwise pass unnoticed.
    QHash<QString, QStringList> places;
    // The leading colon addresses Qt's resource system, so the files are read from the resources
    // built into the program and not from the disk. The test does not depend on the working
    // directory it is started from.
    QDir dir(QStringLiteral(":/texts"));
    // Sorting by name gives the places in a failure message a fixed order. The pattern matches
    // only files directly in this directory, so an area file has to lie there and end in .tsv to
    // be checked.
    const QStringList files = dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    // A wrong path or resources that were not linked in give an empty list and no error. Without
    // this assertion the loop would not run at all and the test would pass having checked nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        // An unreadable file ends the test, since reading on would yield no lines and hide
        // whatever the file defines. The file is opened without text mode, and closed when the
        // object goes out of scope at the end of each pass.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // A row is taken to fill exactly one line, so a row spread over two lines would count as
        // two keys. A file that ends in a line feed yields an empty last element, which the check
        // for empty lines drops.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // Runs by index because the line number is part of the recorded place. Skipped lines still
        // count, so the number agrees with what an editor shows.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            // The hash sign marks a comment only in the first column. With a blank before it, the
            // line would be taken for a row and its text up to the first tab for a key.
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            places[line.section(u'\t', 0, 0)] << name + u':' + QString::number(i + 1);
        }
    }
    // This has to wait until all files are read, as the second definition may stand in the last
    // one. The hash has no defined order, so several failures may be printed in a different
    // sequence from run to run; the places within one message keep the order of reading.
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        EXPECT_EQ(it->size(), 1) << it.key().toStdString() << " in " << it->join(u", ").toStdString();
}

// Compares the hand-kept lists with the loaded table. The check runs from the lists to the table:
// a listed key that the table does not have is an error, while a table key that no list mentions
// has no effect on the result. When adding a row to the catalogue, add it to its list as well.
TEST(TextCatalogue, EveryListedKeyIsInTheTableInListOrder)
{
    const TextTable &table = AppTranslations::translations();
    // Maps a key to its index in the table's order. Built once, it replaces a search through all
    // keys for each listed one and gives the numbers that the order check compares.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < table.keys().size(); ++i)
        position.insert(table.keys()[i], i);
    // Lives outside the loop over the areas on purpose, as it has to remember the keys of earlier
    // areas to notice a repeat in a later one.
    QHash<QString, QString> area;
    for (const CatalogueArea &catalogue : catalogueAreas) {
        // Adds the area's name to the failures raised during this pass of the loop. The count
        // check below needs it most, since its own message shows two numbers and no hint of which
        // list they belong to.
        SCOPED_TRACE(catalogue.name);
        // Besides added or dropped keys, this catches a lost comma. Two neighbouring literals
        // without a comma between them are joined into one, so the standard controls would count
        // 15 instead of 16, and the joined key would then not be found in the table either.
        EXPECT_EQ(catalogue.keys.size(), catalogue.size);
        // Starts anew for each area, so the order is checked within an area and not between areas.
        // The value -1 lies below each valid index, which lets a key at position 0 pass as the
        // first one.
        qsizetype previous = -1;
        for (const char *listed : catalogue.keys) {
            const QString key = s(listed);
            // An assertion and not an expectation, because the subscripts below would insert an
            // unknown key with position 0 and go on with a made-up number. The price is that the
            // first absent key ends the test, and the remaining keys and areas are not looked at
            // in that run.
            ASSERT_TRUE(position.contains(key)) << listed;
            // The positions must rise but need not be adjacent, so other rows of the table may
            // stand between two listed keys. Being strict, the comparison also fails when the same
            // key is listed twice in a row.
            EXPECT_GT(position[key], previous) << listed << " stands out of order";
            // Takes the current position even after a failure, which keeps one misplaced key from
            // dragging others along. With positions 0, 5, 1, 2 only the 1 is reported; had the 5
            // been kept as the mark, the 2 would be reported as well.
            previous = position[key];
            // The subscript in the message is evaluated only when the expectation fails, and then
            // the key is present, so it names the earlier area and inserts nothing. A key repeated
            // within one list is reported here too, with that list's own name.
            EXPECT_FALSE(area.contains(key)) << listed << " is listed in " << area[key].toStdString() << " too";
            // Must come after the check, or each key would find itself. For a repeated key the new
            // area replaces the old one, so a third listing would be reported against the second.
            area.insert(key, s(catalogue.name));
        }
    }
}

namespace {

// One lookup with its finished result. The fields are in the order in which the examples are
// written as brace lists, so inserting or moving a field means going through each of them.
struct TextExample {
    const char *key;
    // Picks the German text when true and the English one when false, matching the second argument
    // of AppTranslations::t.
    bool german;
    // Pairs of placeholder name and value. The examples pass texts as well as whole numbers, and
    // leave the braces empty for rows that need no values.
    TextParams params;
    // The complete text in UTF-8, with line breaks and special signs. It is compared as a whole,
    // so a different kind of dash, quote or blank is enough to fail.
    const char *expected;
};

// Sends the example through the same call the program's texts come from, so that one comparison
// covers the lookup of the key, the choice of language and the filling in of the values.
QString filled(const TextExample &example)
{
    return AppTranslations::t(s(example.key), example.german, example.params);
}

} // namespace

// Holds real sentences against the table, where the other checks look only at form and keys.
// Numbers are put in as they are and no singular is chosen: a count of 1 gives "1 changes synced"
// and "Deadline in 1 days". Callers that want other wording for one have to pick another key
// themselves.
TEST(TextCatalogue, QuotedExamplesComeOutExactly)
{
    // Fetched from the table and then handed in as the detail of app_state_connection_failed. The
    // expected sentences spell the wording out, so rewording app_state_unknown_error breaks those
    // two examples as well.
    const QString unknownDe = AppTranslations::t(s("app_state_unknown_error"), true);
    const QString unknownEn = AppTranslations::t(s("app_state_unknown_error"), false);
    // The plus sign belongs to this text. Callers append the key directly, so "Strg+" before the
    // arrow gives "Strg+↵", and the English "Ctrl+" with a K gives "Ctrl+K" in the tooltip
    // example. Adding another plus at the point of use would double it.
    const QString ctrlDe = AppTranslations::t(s("quick_capture_mod_ctrl"), true);
    const QString ctrlEn = AppTranslations::t(s("quick_capture_mod_ctrl"), false);
    const std::vector<TextExample> examples = {
        // Another row of the table as the detail of a message.
        {"app_state_connection_failed", true, {{s("detail"), unknownDe}}, "Verbindung fehlgeschlagen (Unbekannter Fehler)."},
        {"app_state_connection_failed", false, {{s("detail"), unknownEn}}, "Connection failed (Unknown error)."},
        // The modifier ends in a plus sign and stands right before the return arrow.
        {"quick_capture_keys", true, {{s("mod"), ctrlDe}}, "↵ erfassen · Strg+↵ erfassen und schließen · ⇧↵ Details"},
        {"quick_capture_keys", false, {{s("mod"), ctrlEn}}, "↵ capture · Ctrl+↵ capture and close · ⇧↵ details"},
        {"quick_capture_tooltip", false, {{s("key"), s("Alt+Q")}, {s("fallback"), QString(ctrlEn + u'K')}}, "Quick capture · Alt+Q or Ctrl+K"},
        // Only one hint uses the shortcut; the others ignore it.
        {"hint_quick_capture_key", true, {{s("key"), s("Strg+K")}},
         "Strg+K öffnet die Schnellerfassung direkt, ohne Klick. Die Taste lässt sich in den Einstellungen unter Allgemein ändern."},
        {"hint_postpone", false, {{s("key"), s("Ctrl+K")}},
         "Every postponement is counted. From the third time on, the task's score rises again."},
        {"prompt_remove_parent_duration_desc", true, {{s("parent_title"), s("Umzug")}, {s("duration"), s("1 h 30")}},
         "„Umzug“ hat einen eigenen Aufwand von 1 h 30. Die Teilaufgaben enthalten diese Zeit schon. Aufwand entfernen?"},
        {"sync_queue_drained", false, {{s("count"), 1}}, "1 changes synced"},
        {"app_version_menu", false, {{s("version"), s("2.4.1")}}, "Kirt 2.4.1"},
        // The board and the detail panel.
        {"list_view_deadline_label", true, {{s("date"), s("heute")}}, "Frist heute"},
        {"list_view_deadline_label", false, {{s("date"), s("3 Mar")}}, "Deadline 3 Mar"},
        {"score_why_deadline_in", true, {{s("days"), 1}}, "Frist in 1 Tagen"},
        {"score_why_deadline_in", false, {{s("days"), 1}}, "Deadline in 1 days"},
        {"detail_reminder_days", true, {{s("count"), 2}}, "2 Tage vorher"},
        {"files_attached_partial", true,
         {{s("count"), 0}, {s("total"), 2}, {s("names"), s("a.exe, b.iso")}, {s("limit"), s("10.0 MB")}},
         "0 von 2 Dateien angehängt. Nicht möglich: a.exe, b.iso (Typ nicht erlaubt, größer als 10.0 MB oder Upload "
         "fehlgeschlagen)."},
        {"file_too_large", false, {{s("limit"), s("10.0 MB")}}, "The file is larger than 10.0 MB."},
        {"completed_tasks_completed_tasks_matching", true, {{s("search_query"), s("Steuer")}}, "Keine Treffer für „Steuer“"},
        {"completed_tasks_completed_tasks_matching", false, {{s("search_query"), s("tax")}}, "No results for \"tax\""},
        {"progress_session_comment", false, {{s("minutes"), s("45 min")}, {s("note"), s("Call Jo")}},
         "Partly done (45 min). Next step: Call Jo"},
        {"recurrence_utils_every", true, {{s("interval"), 3}, {s("unit"), s("Wochen")}}, "Alle 3 Wochen"},
        // Creation and capture.
        {"tag_picker_create", true, {{s("name"), s("Garten")}}, "Tag „Garten“ anlegen"},
        {"tag_icon_search_none", false, {}, "No icon found."},
        {"tag_icon_search_none", true, {}, "Kein Symbol gefunden. Englische Begriffe finden mehr."},
        {"inbound_sms_resend_in", true, {{s("seconds"), 42}}, "Neuer Code in 42 s"},
        {"inbound_shortcut_token_line", false, {{s("created"), s("3.3.2025")}, {s("used"), s("not used yet")}},
         "Created 3.3.2025 · not used yet"},
        // The daily plan, velocity and insights.
        {"daily_band_pace_less", true, {{s("time"), s("15 min")}}, "\u221215 min"},
        {"daily_band_pace_less", false, {{s("time"), s("1 h")}}, "\u22121 h"},
        {"daily_band_pace_more", false, {{s("time"), s("15 min")}}, "+15 min"},
        {"velocity_bounded", true, {{s("raw"), 140}, {s("applied"), 125}, {s("min"), 25}, {s("max"), 125}},
         "Gemessen 140 %, angewendet 125 %: der Wert wird zwischen 25 und 125 % begrenzt."},
        {"velocity_bounded", false, {{s("raw"), 12}, {s("applied"), 25}, {s("min"), 25}, {s("max"), 125}},
         "Measured 12 %, applied 25 %: the value is kept between 25 and 125 %."},
        {"velocity_chart_note", false, {{s("count"), 4}},
         "Average of the last 4 weeks, the newest counts four times, the oldest once"},
        {"velocity_trend", true, {{s("delta"), s("+0")}}, "+0 % gegenüber Vorwoche"},
        {"velocity_week_range", true, {{s("from"), s("3. Mär")}, {s("to"), s("9. Mär")}, {s("days"), 4}},
         "3. Mär bis 9. Mär · 4 Tage"},
        {"insights_flow_net_down", false, {{s("count"), -3}, {s("weeks"), 8}}, "-3 in 8 weeks"},
        {"insights_flow_net_up", true, {{s("count"), 2}, {s("weeks"), 8}}, "+2 in 8 Wochen"},
        {"daily_band_hello_morning_name", true, {{s("name"), s("Anna")}}, "Guten Morgen, Anna"},
        {"daily_band_hello_day", false, {}, "Good afternoon"},
        {"daily_band_paced", false, {{s("estimate"), s("1 h")}, {s("paced"), s("1 h 20")}, {s("percent"), 75}},
         "Effort 1 h, at 75% velocity more like 1 h 20"},
        {"time_rail_work_hours_indicator", true, {{s("start"), 8}, {s("end"), 17}}, "Arbeitszeit (8:00 – 17:00)"},
        // Goals, the zoom view and notes.
        {"goal_percent", true, {{s("count"), 46}}, "46 %"},
        {"goal_percent", false, {{s("count"), 46}}, "46%"},
        {"goal_metric_value", false, {{s("current"), 3}, {s("target"), 10}, {s("unit"), s("km")}}, "3 / 10 km"},
        {"notes_studio_sure_delete_folder_notes", true, {{s("folder_name"), s("Ideen")}, {s("note_count"), 3}},
         "Ordner „Ideen“ löschen?\n\nDie 3 Notizen darin wandern nach „General Notes“."},
        {"notes_studio_sure_delete_folder_notes", false, {{s("folder_name"), s("Ideas")}, {s("note_count"), 3}},
         "Delete folder \"Ideas\"?\n\nIts 3 notes move to \"General Notes\"."},
        {"zoom_view_drag_drop_subnode_here", true, {}, "Teilaufgabe hierher ziehen\noder klicken für eine neue Gruppe"},
        {"note_delete_body", true, {{s("title"), s("Einkauf")}}, "„Einkauf“ wird endgültig gelöscht."},
        {"note_tool_underline", false, {}, "Underline (<u>text</u>)"},
    };
    // Carries on after a mismatch, so one run shows all examples that differ. The language is
    // added to the message because many keys occur once per language; the parentheses are needed
    // there, as the shift operator binds more tightly than the conditional one.
    for (const TextExample &example : examples)
        EXPECT_EQ(filled(example), s(example.expected)) << example.key << (example.german ? " de" : " en");
}

// Builds a text in three layers, as each result becomes a value of the next call. It shows that a
// finished text can be passed as a value and comes out unchanged inside the outer one.
TEST(TextCatalogue, TileTooltipNestsTheDateLabelInThePostponementNote)
{
    // A tile that shows both dates wraps its work-on tooltip in the date label, and a postponed
    // item wraps that whole text once more.
    for (const bool german : {true, false}) {
        // The inner layer has to be complete before the outer call, and each lookup takes the same
        // language flag, or the result would mix languages. For English the label comes out as
        // "Work on: Today", for German as "Bearbeiten am: Heute".
        const QString label = AppTranslations::t(s("node_tile_label_date"), german,
            {{s("label"), AppTranslations::t(s("node_tile_scheduled_work"), german)},
             {s("date"), AppTranslations::t(s("today"), german)}});
        // The placeholder called date receives the whole label here and not a bare date. With a
        // count of 2 the row adds its own separator and note, which gives "Work on: Today ·
        // postponed 2x".
        const QString deferred
            = AppTranslations::t(s("node_tile_date_deferred"), german, {{s("date"), label}, {s("count"), 2}});
        // Only the outermost text is compared, yet it contains the wording of all four rows
        // involved. A change to today, node_tile_scheduled_work, node_tile_label_date or
        // node_tile_date_deferred shows up here.
        EXPECT_EQ(deferred, german ? s("Bearbeiten am: Heute · 2x verschoben") : s("Work on: Today · postponed 2x"));
    }
}

// Looks at characters that are easily lost between the file and the screen: backslashes, line
// breaks, brackets and separators. Where only the marks matter, the check covers a part of the
// text or a count, and the rest of the wording may change.
TEST(TextCatalogue, CaptureShorthandRowsKeepTheirMarks)
{
    // Shorthand for a German lookup without parameters, enough here because the rows are compared
    // as they stand in the table.
    auto de = [](const char *key) { return AppTranslations::t(s(key), true); };
    auto en = [](const char *key) { return AppTranslations::t(s(key), false); };
    // The escape row shows its backslash as typed.
    EXPECT_EQ(de("capture_syntax_escape_code"), s("\\Wort"));
    // In the source the backslash is doubled, so the expected text is a single backslash followed
    // by "word", five characters in all.
    EXPECT_EQ(en("capture_syntax_escape_code"), s("\\word"));
    // The backslash has to survive inside a sentence too, right after an opening bracket and
    // before a letter.
    EXPECT_EQ(de("capture_syntax_escape_example"), s("Meeting [\\morgen] vorbereiten"));
    // The note row's example holds a line break.
    EXPECT_EQ(de("capture_syntax_note_example"), s("Steuer abgeben\n[Belege mitnehmen]"));
    // The \n in the expected text is a real line break, not a backslash and an n. The table has to
    // deliver it in the English text as well as in the German one.
    EXPECT_EQ(en("capture_syntax_note_example"), s("File taxes\n[bring receipts]"));
    // Code texts split into chips at " · ".
    const QString chipSeparator = s(" · ");
    // The separator includes the blank on either side; splitting at the dot alone would leave
    // chips with stray blanks such as "! ". The extra parentheses around the list are needed
    // because the macro would otherwise take the commas between the braces for the borders of its
    // own arguments.
    EXPECT_EQ(de("capture_syntax_stars_code").split(chipSeparator), (QStringList {s("!"), s("!!"), s("!!!")}));
    // Only the number of chips is fixed at four. Their wording can change, but a chip added,
    // dropped or joined by a separator without its blanks changes the count.
    EXPECT_EQ(en("capture_syntax_work_on_code").split(chipSeparator).size(), 4);
    // Without a separator in the text, the split returns the whole text as its one element, so
    // this row gives a single chip. The list has no commas, which is why it needs no parentheses
    // around it.
    EXPECT_EQ(de("capture_syntax_project_code").split(chipSeparator), QStringList {s("/Projekt")});
    // Only the mark at the start is fixed; what follows it may be reworded freely.
    EXPECT_TRUE(de("capture_syntax_sms_help_example").startsWith(s("[?]")));
    // Compared in full, unlike the row before, so both bracketed words and the text between them
    // are fixed.
    EXPECT_EQ(en("capture_syntax_sms_stop_example"), s("[STOP], then confirm with [YES]"));
    // Compared before any splitting, which also pins the separator itself, blanks included. Split
    // like the rows above, it would give three chips. The last one has a decimal point, and only
    // the English text is checked here.
    EXPECT_EQ(en("capture_syntax_effort_code"), s("30m · 1h · 1.5h"));
}
