/*
 * Checks how PreferencesCodec applies a row and writes one. The table cases take toMap before and
 * after applyMap and compare key by key, so a case lists only the keys it expects to change, and
 * an unwanted change to another key fails as well. Two further tests cover the defaults and a
 * round trip through JSON text.
 */
#include "functions/preferences_codec.h"

#include "testing/case_name.h"
#include "testing/json_rows.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::jsonRow;

// The array wrapper is needed because a QJsonDocument is built from an array or an object, not
// from a bare value. Comparing texts also puts both values in readable form into the failure
// message.
std::string text(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact).toStdString();
}

// A row laid over a codec: the keys of `changes` take those values in the written row, and
// every other key keeps what the codec wrote before.
struct ApplyCase {
    std::string name;
    // May be empty: {} in the table gives an empty std::function, and the codec then starts from
    // its defaults.
    std::function<void(PreferencesCodec &)> start;
    const char *row;
    // Written as JSON, with "{}" meaning that the row must change nothing.
    const char *changes;
};

class ApplyRow : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyRow, ChangesOnlyWhatTheRowMayChange)
{
    const ApplyCase &c = GetParam();
    PreferencesCodec codec;
    if (c.start)
        c.start(codec);
    // Taken after start has run, so the values it sets belong to the baseline and must survive
    // unless the case lists them.
    const QJsonObject before = codec.toMap();
    codec.applyMap(jsonRow(c.row));
    const QJsonObject after = codec.toMap();
    const QJsonObject changes = jsonRow(c.changes);
    // The loop below walks only the keys in after, so a key that vanished would go unseen there;
    // the size check catches it.
    ASSERT_EQ(after.size(), before.size());
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        // contains separates an expected null, as in "glow_c1": null, from a key the case does not
        // mention, which must keep its earlier value.
        const QJsonValue expected = changes.contains(it.key()) ? changes.value(it.key()) : before.value(it.key());
        EXPECT_EQ(text(it.value()), text(expected)) << it.key().toStdString();
    }
}

// The glow colours are empty by default, so a case that expects null proves something only if they
// are filled first.
const auto withGlows = [](PreferencesCodec &codec) {
    codec.glowC1 = 0xFF112233;
    codec.glowC2 = 0xFF445566;
    codec.glowC3 = 0xFF778899;
};

// Cases that show something kept, replaced or cleared set it up first: column x starts at 1 so
// that the row's 0 must replace it, and title g0 must outlast a row that names only g1 and g2. In
// the navigation case the duplicate, the number and "calendar" drop out, and the sections not
// named follow "notes". The time_zone value in the wrong-type case is a proper text, yet it stays
// unchanged because applyMap does not read that key.
INSTANTIATE_TEST_SUITE_P(PreferencesCodec, ApplyRow, ::testing::Values(
    // The glow colours always follow the row, even when it does not name them.
    ApplyCase{"scale is clamped and glows follow the row", withGlows, R"({"ui_scale": 3})",
              R"({"ui_scale": 1.4, "glow_c1": null, "glow_c2": null, "glow_c3": null})"},
    ApplyCase{"scale below the range", {}, R"({"ui_scale": 0.5})", R"({"ui_scale": 0.8})"},
    ApplyCase{"glow colours are truncated or dropped", withGlows,
              R"({"glow_c1": 4294901760.7, "glow_c2": "#FF0000", "glow_c3": 4278190335})",
              R"({"glow_c1": 4294901760, "glow_c2": null, "glow_c3": 4278190335})"},
    ApplyCase{"work hours are clamped", {}, R"({"work_end_hour": 0, "work_start_hour": -5, "email_notify_hour": 23.7})",
              R"({"work_end_hour": 1, "work_start_hour": 0, "email_notify_hour": 23})"},
    ApplyCase{"hours far out of range are clamped too", {},
              R"({"work_end_hour": 1e300, "work_start_hour": -1e300, "glow_stops_count": 12.5})",
              R"({"work_end_hour": 24, "work_start_hour": 0, "glow_stops_count": 3})"},
    ApplyCase{"minute counts are truncated, not clamped", {},
              R"({"day_review_min": 2000.9, "work_day_minutes": -30, "primary_color": 4294901760.5})",
              R"({"day_review_min": 2000, "work_day_minutes": -30, "primary_color": 4294901760})"},
    ApplyCase{"a number beyond 64 bits keeps the value", {}, R"({"work_day_minutes": 1e30})", "{}"},
    ApplyCase{"widths of the wrong type are still clamped",
              [](PreferencesCodec &codec) { codec.notesFolderWidth = 900; codec.notesListWidth = 50; },
              R"({"notes_folder_width": "wide"})", R"({"notes_folder_width": 800, "notes_list_width": 120})"},
    ApplyCase{"widths from the row are clamped", {}, R"({"notes_folder_width": 90, "notes_list_width": 5000.8})",
              R"({"notes_folder_width": 120, "notes_list_width": 1200})"},
    ApplyCase{"values of the wrong type keep the current ones", {},
              R"({"is_dark": "true", "language": 5, "primary_color": "red", "enable_email": 0,
                  "theme_preset": null, "start_section": "calendar", "nav_order": "notes",
                  "show_chat_bubble": null, "time_zone": "Europe/Berlin"})",
              "{}"},
    ApplyCase{"plain values of the right type are taken", {},
              R"({"is_dark": true, "language": "en", "theme_preset": "grayscale", "font_family": "Inter",
                  "bg_style": "slate", "enable_email": false, "vivid_colors": true, "start_section": "notes",
                  "count_tentative_meetings": false, "email_overdue_digest": true})",
              R"({"is_dark": true, "language": "en", "theme_preset": "grayscale", "font_family": "Inter",
                  "bg_style": "slate", "enable_email": false, "vivid_colors": true, "start_section": "notes",
                  "count_tentative_meetings": false, "email_overdue_digest": true})"},
    ApplyCase{"navigation order is normalised", {}, R"({"nav_order": ["notes", "notes", 3, "calendar"]})",
              R"({"nav_order": ["notes", "band", "board", "list", "insights"]})"},
    ApplyCase{"group columns keep only 0 and 1",
              [](PreferencesCodec &codec) { codec.groupColumns.insert(u"x"_s, 1); },
              R"({"group_columns": {"a": 1, "b": 2, "c": "1", "d": 0.0, "x": 0}})",
              R"({"group_columns": {"a": 1, "d": 0, "x": 0}})"},
    ApplyCase{"group titles merge as texts",
              [](PreferencesCodec &codec) { codec.groupTitles.insert(u"g0"_s, u"Kept"_s); codec.groupTitles.insert(u"g1"_s, u"Old"_s); },
              R"({"group_titles": {"g1": "Plan", "g2": 7}})",
              R"({"group_titles": {"g0": "Kept", "g1": "Plan", "g2": "7"}})"},
    ApplyCase{"an empty workspace choice clears it",
              [](PreferencesCodec &codec) { codec.inboundSmsWorkspaceId = u"ws-1"_s; codec.inboundShortcutWorkspaceId = u"ws-2"_s; },
              R"({"inbound_sms_workspace_id": "", "inbound_shortcut_workspace_id": 4})",
              R"({"inbound_sms_workspace_id": null, "inbound_shortcut_workspace_id": null})"},
    ApplyCase{"a row without the choice keeps it",
              [](PreferencesCodec &codec) { codec.inboundSmsWorkspaceId = u"ws-1"_s; },
              R"({"inbound_shortcut_workspace_id": "ws-9"})", R"({"inbound_shortcut_workspace_id": "ws-9"})"},
    ApplyCase{"an empty folder list keeps the folders", {}, R"({"note_folders": []})", "{}"},
    ApplyCase{"folder names become texts", {}, R"({"note_folders": [5, "Ideas"]})", R"({"note_folders": ["5", "Ideas"]})"},
    ApplyCase{"empty texts keep the remembered choices",
              [](PreferencesCodec &codec) { codec.quickCaptureShortcut = u"Ctrl+Shift+K"_s; },
              R"({"quick_capture_shortcut": "", "last_create_mode": "", "throughput_enabled": false,
                  "comments_newest_first": "yes"})",
              R"({"throughput_enabled": false})"}),
    testing::CaseName());

TEST(PreferencesCodec, WritesEveryKeyWithItsDefault)
{
    const QJsonObject map = PreferencesCodec().toMap();
    // Adding a key to toMap means raising this count, and removing one means lowering it.
    EXPECT_EQ(map.size(), 49);
    // The decimal form of the default colour 0xFF0E6470. It has to be read with toInteger, since
    // it does not fit a 32-bit int.
    EXPECT_EQ(map.value(u"primary_color"_s).toInteger(), 4279133296);
    EXPECT_EQ(map.value(u"note_folders"_s), QJsonArray {u"General Notes"_s});
    EXPECT_EQ(map.value(u"day_review_min"_s).toInteger(), 1080);
    EXPECT_EQ(map.value(u"start_section"_s).toString(), u"band"_s);
    EXPECT_EQ(map.value(u"language"_s).toString(), u"de"_s);
    // isNull is false for the undefined value a missing key gives, so this also proves that each
    // of these keys is written, with null as its value.
    for (const char *none : {"glow_c1", "nav_order", "throughput_enabled", "quick_capture_shortcut", "last_create_mode",
                             "comments_newest_first", "inbound_sms_workspace_id", "time_zone"})
        EXPECT_TRUE(map.value(QLatin1StringView(none)).isNull()) << none;
    // A hash without entries is written as an empty object, not as null like the unset optionals
    // above.
    EXPECT_EQ(map.value(u"group_titles"_s), QJsonObject());
}

TEST(PreferencesCodec, ReadsBackWhatItWrites)
{
    // The values set here differ from the defaults, so a key lost on either way leaves a visible
    // mismatch. They also have to be ones applyMap leaves alone: scale, hours and widths lie
    // within their limits, or clamping would make the two sides differ.
    PreferencesCodec written;
    written.isDark = true;
    written.themePreset = u"custom"_s;
    written.primaryColor = 0xFF7C2D12;
    written.uiScale = 1.25;
    written.glowStopsCount = 2;
    written.glowC1 = 0xFF112233;
    written.language = u"en"_s;
    written.noteFolders = {u"Work"_s, u"Home"_s};
    written.enableDayReview = false;
    written.dayReviewMin = 1020;
    written.inboundSmsWorkspaceId = u"ws-1"_s;
    written.throughputEnabled = true;
    written.quickCaptureShortcut = u"Ctrl+Alt+N"_s;
    written.lastCreateMode = u"note"_s;
    // False is not the same as unset here: the default has no value, so this checks that an
    // explicit false survives the trip.
    written.commentsNewestFirst = false;
    written.workStartHour = 7;
    written.workEndHour = 19;
    written.notesFolderWidth = 300;
    written.notesListWidth = 500;
    written.startSection = u"insights"_s;
    // Each of the five sections appears once, so normalizing has nothing to drop or append and the
    // order comes back unchanged.
    written.navOrder = QStringList {u"board"_s, u"band"_s, u"list"_s, u"notes"_s, u"insights"_s};
    written.emailNotifyHour = 6;
    written.groupTitles.insert(u"g1"_s, u"Plan"_s);
    written.groupColumns.insert(u"g1"_s, 1);

    PreferencesCodec read;
    // The row travels as JSON text, as it does to the backend and back.
    read.applyMap(QJsonDocument::fromJson(QJsonDocument(written.toMap()).toJson()).object());
    // The defaulted comparison covers every field, so those left at their defaults above are
    // checked too. A new field joins it by itself, but needs a value other than its default above
    // to show that it is really written and read.
    EXPECT_EQ(read, written);
}

} // namespace
} // namespace kirt
