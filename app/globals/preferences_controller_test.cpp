/*
 * Drives PreferencesController through its setters, loads and saves, first over a device store
 * alone and then against a local backend with a signed-in user. Both fixtures hand the controller
 * the callbacks of a StateRecorder, so a test makes a change or loads a row and then reads the
 * outcome from the controller's settings and the AppearanceState, from the stored keys or row, and
 * from what the recorder collected. The device store is reached through a process-wide pointer,
 * which the device fixture installs and takes away again. To see what was really kept, a test
 * builds a second controller over the same store.
 */
#include "globals/preferences_controller.h"

#include "functions/preferences_codec.h"
#include "globals/app_theme.h"
#include "globals/appearance_state.h"
#include "globals/font_access.h"
#include "integrations/supabase_preferences_store.h"
#include "support/device_store.h"
#include "testing/signed_in_backend.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A font list that knows two families and remembers which ones were loaded.
class TwoFamilies : public FontAccess {
public:
    // A name outside the two known ones, the empty one included, turns into Onest, so a test can
    // tell a fallback from a stored choice: "Comic" gives "Onest", "Inter" stays "Inter".
    QString resolve(const QString &family) const override
    {
        return family == u"Inter"_s || family == u"Onest"_s ? family : u"Onest"_s;
    }
    // Nothing is awaited inside, so the task is done as soon as the name is noted, and the order
    // of the list is the order of the calls.
    QCoro::Task<void> ensureFontLoaded(QString family) override
    {
        loaded.append(family);
        co_return;
    }
    QStringList loaded;
};

// What the controller told the state: reports, the last error, themes and notifications.
struct StateRecorder {
    QStringList reports;
    // A single slot: a later key replaces the earlier one and setLastError without a key empties
    // it, whereas reports only grows during a test.
    std::optional<QString> lastError;
    QList<AppTheme> themes;
    int notifications = 0;
    int rankingDrops = 0;
    int fittingDrops = 0;
    // The controller reads and writes this list through the two note folder callbacks, so a test
    // sees an applied folder list here.
    QStringList noteFolders {u"General Notes"_s};
    QHash<QString, QString> groupTitles;
    QHash<QString, int> groupColumns;
    std::optional<QString> displayName;
    QString userId;

    // The lambdas capture this, so the recorder must stay where it is and outlive the controller
    // that holds them. They read the fields when called, which lets a test change the user after
    // the controller was built.
    PreferencesCallbacks callbacks()
    {
        PreferencesCallbacks c;
        c.shared.notify = [this] { ++notifications; };
        // A report without a key leaves the shown error alone; it is noted in reports and nothing
        // else changes.
        c.shared.reportError = [this](const QString &where, const std::exception_ptr &, const std::optional<QString> &key) {
            reports.append(where);
            if (key)
                lastError = key;
        };
        c.shared.setLastError = [this](const std::optional<QString> &key) { lastError = key; };
        c.shared.currentUserId = [this] { return userId; };
        // With nobody signed in the prefix is "u_anon_". For user "alice" the key
        // "throughput_enabled" becomes "u_alice_throughput_enabled", which is the key the per-user
        // test looks up.
        c.shared.userKey = [this](const QString &key) -> QString {
            return (userId.isEmpty() ? u"u_anon_"_s : u"u_"_s + userId + u'_') + key;
        };
        c.lastError = [this] { return lastError; };
        c.invalidateRanking = [this] { ++rankingDrops; };
        c.invalidateFitting = [this] { ++fittingDrops; };
        c.installTheme = [this](const AppTheme &theme) { themes.append(theme); };
        // The workspace is fixed as "w1", so "note_folders" of user "alice" is kept under
        // "u_alice_ws_w1_note_folders".
        c.listKey = [this](const QString &base) -> QString { return u"u_"_s + userId + u"_ws_w1_"_s + base; };
        c.noteFolders = [this] { return noteFolders; };
        c.setNoteFolders = [this](const QStringList &folders) { noteFolders = folders; };
        c.projectsJson = [] { return QStringList {uR"({"id":"p1","name":"Home"})"_s}; };
        c.groupTitles = [this] { return groupTitles; };
        c.setGroupTitle = [this](const QString &id, const QString &title) { groupTitles.insert(id, title); };
        c.groupColumns = [this] { return groupColumns; };
        // Inserting a hash replaces the values of keys present in both and keeps the rest, so
        // columns set earlier survive a merge that does not name them.
        c.mergeGroupColumns = [this](const QHash<QString, int> &columns) { groupColumns.insert(columns); };
        c.setDisplayName = [this](const QString &name) { displayName = name; };
        return c;
    }
};

// The controller over a device store of its own, with no one signed in.
class DevicePreferences : public ::testing::Test {
protected:
    // The constructor body runs after the members are built and the destructor body before they
    // are destroyed, so the shared pointer is set only while the store exists.
    DevicePreferences() { setSharedPrefs(&prefs); }
    ~DevicePreferences() override { setSharedPrefs(nullptr); }

    // Each call replaces the AppearanceState with a new one, so values a second controller shows
    // there come from its own defaults or the store. The former object is destroyed here; a
    // controller made earlier must not be used for appearance changes afterwards.
    std::unique_ptr<PreferencesController> makeController()
    {
        appearance = std::make_unique<AppearanceState>();
        return std::make_unique<PreferencesController>(store, *appearance, fonts, recorder.callbacks());
    }

    QTemporaryDir dir;
    // Its path is taken from the directory above, so the directory has to be declared first; it is
    // then also removed last.
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    // Built without a client, which keeps these tests on the device alone.
    SupabasePreferencesStore store;
    TwoFamilies fonts;
    StateRecorder recorder;
    std::unique_ptr<AppearanceState> appearance;
};

TEST_F(DevicePreferences, LoadingClampsAndFiltersTheDeviceValues)
{
    // These values go into the store directly, past the setters, so only the load can correct
    // them: hour 30 comes back as 24, hour -4 as 0, a list width of 50 as 120 and a folder width
    // of 5000 as 800.
    prefs.setInt(u"work_end_hour"_s, 30);
    prefs.setInt(u"work_start_hour"_s, -4);
    prefs.setInt(u"notes_list_width"_s, 50);
    prefs.setInt(u"notes_folder_width"_s, 5000);
    prefs.setInt(u"day_review_min"_s, 2000);
    prefs.setString(u"start_section"_s, u"settings"_s);
    prefs.setDouble(u"theme_ui_scale"_s, 2.5);
    prefs.setInt(u"theme_glow_count"_s, 7);
    prefs.setString(u"theme_font_family"_s, u"Comic"_s);
    // One list covers three rules: the second "notes" is dropped as a duplicate, "x" is dropped as
    // unknown, and the missing sections board, list and insights are appended after the two that
    // remain.
    prefs.setStringList(u"nav_order"_s, {u"notes"_s, u"notes"_s, u"x"_s, u"band"_s});
    prefs.setString(u"app_language"_s, QString());

    auto controller = makeController();
    testing::runTask(controller->loadThemePreferences());
    const auto &s = controller->settings();
    EXPECT_EQ(s.workEndHour, 24);
    EXPECT_EQ(s.workStartHour, 0);
    EXPECT_EQ(s.notesListWidth, 120);
    EXPECT_EQ(s.notesFolderWidth, 800);
    EXPECT_EQ(s.dayReviewMin, 2000) << "only the setter clamps the review time";
    EXPECT_EQ(s.startSection, u"band"_s) << "an unknown section is ignored";
    EXPECT_EQ(s.language, u"de"_s) << "an empty language is ignored";
    // The stored 2.5 is cut to the upper limit of the scale, just as the glow count of 7 is cut to
    // 3.
    EXPECT_DOUBLE_EQ(appearance->uiScale, 1.4);
    EXPECT_EQ(appearance->glowStopsCount, 3);
    EXPECT_EQ(appearance->fontFamily, u"Onest"_s) << "a family the list lacks falls back";
    EXPECT_EQ(s.navOrder, (QStringList {u"notes"_s, u"band"_s, u"board"_s, u"list"_s, u"insights"_s}));
    EXPECT_EQ(fonts.loaded, QStringList {u"Onest"_s}) << "the theme waits for the font";
    // Several theme keys were stored, yet the whole load installs one theme and not one per key.
    ASSERT_EQ(recorder.themes.size(), 1);

    // The same number that the load let through is cut by the setter to 1439, one below 24 × 60.
    controller->setDayReviewMin(2000);
    EXPECT_EQ(controller->settings().dayReviewMin, 1439);
}

TEST_F(DevicePreferences, WithoutADeviceStoreTheDefaultsHold)
{
    // The fixture has already installed its store, so it is taken away before the controller is
    // built.
    setSharedPrefs(nullptr);
    auto controller = makeController();
    testing::runTask(controller->loadThemePreferences());
    // Without a store the load ends before it installs a theme, while the getters below still
    // answer with their built-in defaults.
    EXPECT_TRUE(recorder.themes.isEmpty());
    EXPECT_EQ(controller->quickCaptureShortcut(), u"110"_s);
    EXPECT_EQ(controller->lastCreateMode(), u"quick"_s);
    EXPECT_TRUE(controller->commentsNewestFirst());
    EXPECT_FALSE(controller->isBoardCompact());
    EXPECT_FALSE(controller->throughputEnabled());
    // A save that has nowhere to go is reported once and does not throw out of the setter.
    controller->setEnableEmail(false);
    EXPECT_EQ(recorder.reports, QStringList {u"saving theme preferences to prefs"_s});
}

// The first controller lives in a block of its own and is gone before the second one is built, so
// the store is the only thing that carries values across. A new setting belongs in both halves,
// once as a setter call and once as an expectation.
TEST_F(DevicePreferences, EverySettingSurvivesARestart)
{
    {
        auto controller = makeController();
        controller->setDarkMode(true);
        // The four channels differ from each other, so swapped or lost channels would show.
        // Choosing a colour this way also moves the preset to "custom", which is checked after the
        // restart.
        controller->setPrimaryColor(QColor(0x80, 0x10, 0x20, 0xC0));
        controller->setBgStyle(u"slate"_s);
        testing::runTask(controller->setFontFamily(u"Inter"_s));
        controller->setUiScale(1.2);
        // The middle colour is left out on purpose: it has to come back as none and not as black
        // or some other colour.
        controller->setGlowPreset(QColor(Qt::red), std::nullopt, QColor(Qt::blue), 2);
        controller->setVividColors(true);
        controller->setLanguage(u"en"_s);
        // The setters share one signature, so a pointer to member can walk through them. The loop
        // over the fields further down checks the same eleven settings plus
        // countTentativeMeetings, which is set separately, so the two lists must be extended
        // together.
        for (auto setter : {&PreferencesController::setEnableCalendar, &PreferencesController::setEnableEmail,
                 &PreferencesController::setEnableNotesStudio, &PreferencesController::setEnableDailyBand,
                 &PreferencesController::setEnableDayReview, &PreferencesController::setEnableInsights,
                 &PreferencesController::setEnableListView, &PreferencesController::setEnableInboundSms,
                 &PreferencesController::setEnableInboundShortcut, &PreferencesController::setShowChatBubble,
                 &PreferencesController::setTileProjectTint})
            (controller.get()->*setter)(false);
        controller->setNavExpanded(true);
        controller->setNotesFullWidth(true);
        controller->setNotesFoldersCollapsed(true);
        controller->setDayReviewMin(1000);
        // The folder width comes first and the list width second; mixing them up would show as 300
        // and 500 exchanged below.
        controller->setNotesColumnWidths(300, 500);
        controller->setStartSection(u"notes"_s);
        // Only the front section is given, and the missing ones are filled in behind it, so the
        // check after the restart looks at the first entry.
        controller->setNavOrder({u"insights"_s});
        controller->setCountTentativeMeetings(false);
        testing::runTask(controller->setQuickCaptureShortcut(u"ctrl+77"_s));
        testing::runTask(controller->setLastCreateMode(u"form"_s));
        testing::runTask(controller->setCommentsNewestFirst(false));
        testing::runTask(controller->setBoardCompact(true));
        testing::runTask(controller->setThroughputEnabled(true));
        // Among all the changes above, the ranking is dropped once and the fitting once; a higher
        // count would mean that an unrelated setting throws away computed results.
        EXPECT_EQ(recorder.rankingDrops, 1);
        EXPECT_EQ(recorder.fittingDrops, 1);
        EXPECT_TRUE(recorder.reports.isEmpty()) << recorder.reports.join(u", "_s).toStdString();
    }
    auto restarted = makeController();
    // The new AppearanceState starts with its defaults, so the load has to run before the
    // appearance can be compared.
    testing::runTask(restarted->loadThemePreferences());
    const auto &s = restarted->settings();
    EXPECT_TRUE(appearance->isDarkMode());
    EXPECT_EQ(appearance->primaryBaseColor(), QColor(0x80, 0x10, 0x20, 0xC0)) << "alpha survives too";
    EXPECT_EQ(appearance->themePreset(), u"custom"_s);
    EXPECT_EQ(appearance->bgStyle, u"slate"_s);
    EXPECT_EQ(appearance->fontFamily, u"Inter"_s);
    EXPECT_DOUBLE_EQ(appearance->uiScale, 1.2);
    EXPECT_EQ(appearance->glowStopsCount, 2);
    EXPECT_EQ(appearance->glowColor1, QColor(Qt::red));
    EXPECT_EQ(appearance->glowColor2, std::nullopt);
    EXPECT_EQ(appearance->glowColor3, QColor(Qt::blue));
    EXPECT_TRUE(appearance->vividColors());
    EXPECT_EQ(s.language, u"en"_s);
    // The flags arrive as copies in one list, so a failure here does not say which setting was
    // lost.
    for (bool value : {s.enableCalendar, s.enableEmail, s.enableNotesStudio, s.enableDailyBand, s.enableDayReview,
             s.enableInsights, s.enableListView, s.enableInboundSms, s.enableInboundShortcut, s.showChatBubble,
             s.tileProjectTint, s.countTentativeMeetings})
        EXPECT_FALSE(value);
    EXPECT_TRUE(s.navExpanded && s.notesFullWidth && s.notesFoldersCollapsed);
    EXPECT_EQ(s.dayReviewMin, 1000);
    EXPECT_EQ(s.notesFolderWidth, 300);
    EXPECT_EQ(s.notesListWidth, 500);
    EXPECT_EQ(s.startSection, u"notes"_s);
    EXPECT_EQ(restarted->navOrder().first(), u"insights"_s);
    EXPECT_EQ(restarted->quickCaptureShortcut(), u"ctrl+77"_s);
    EXPECT_EQ(restarted->lastCreateMode(), u"form"_s);
    EXPECT_FALSE(restarted->commentsNewestFirst());
    EXPECT_TRUE(restarted->isBoardCompact());
    EXPECT_TRUE(restarted->throughputEnabled());
}

TEST_F(DevicePreferences, TheThroughputSwitchIsKeptPerUser)
{
    auto controller = makeController();
    // The user changes after the controller was built, and the key must still follow, because
    // userKey reads the id at the time of the call.
    recorder.userId = u"alice"_s;
    testing::runTask(controller->setThroughputEnabled(true));
    EXPECT_EQ(prefs.getBool(u"u_alice_throughput_enabled"_s), true);

    // Both users share the one store. Bob's key was never written, so his answer is the default
    // false although Alice's true lies beside it.
    recorder.userId = u"bob"_s;
    auto other = makeController();
    EXPECT_FALSE(other->throughputEnabled());
}

TEST_F(DevicePreferences, SettersKeepTheirGuards)
{
    auto controller = makeController();
    // Taken after construction, so a notification sent while the controller was being built does
    // not count.
    const int before = recorder.notifications;
    // This section is not an accepted one, so the call is ignored. The four calls after it pass
    // the value that is already in force, which has to be just as silent.
    controller->setStartSection(u"settings"_s);
    controller->setEmailNotifyHour(7);
    controller->setEmailTaskReminders(true);
    controller->setCountTentativeMeetings(true);
    testing::runTask(controller->setLastCreateMode(u"quick"_s));
    EXPECT_EQ(recorder.notifications, before) << "no change, no notification";
    EXPECT_FALSE(prefs.containsKey(u"start_section"_s)) << "and no save";

    // Out-of-range input is cut to the nearest limit and not refused: hour 40 becomes 23, scale
    // 0.1 becomes 0.8 and a count of -1 becomes 0.
    controller->setEmailNotifyHour(40);
    EXPECT_EQ(controller->settings().emailNotifyHour, 23);
    controller->setUiScale(0.1);
    EXPECT_DOUBLE_EQ(appearance->uiScale, 0.8);
    controller->setGlowStopsCount(-1);
    EXPECT_EQ(appearance->glowStopsCount, 0);
    // The two widths share the lower limit of 120 but not the upper one: the list may grow to
    // 1200, while the load test cuts the folder column at 800.
    controller->setNotesColumnWidths(10, 9000);
    EXPECT_EQ(controller->settings().notesFolderWidth, 120);
    EXPECT_EQ(controller->settings().notesListWidth, 1200);

    // A shortcut is stored first so that there is a key to remove. Passing none deletes it, and
    // the getter then answers with the default "110" and not with an empty text.
    testing::runTask(controller->setQuickCaptureShortcut(u"ctrl+1"_s));
    testing::runTask(controller->setQuickCaptureShortcut(std::nullopt));
    EXPECT_FALSE(prefs.containsKey(u"quick_capture_shortcut"_s));
    EXPECT_EQ(controller->quickCaptureShortcut(), u"110"_s);
}

TEST_F(DevicePreferences, ApplyingACodecKeepsWhatItDoesNotCarry)
{
    auto controller = makeController();
    // An order other than the default is needed here; otherwise keeping it and resetting it could
    // look the same.
    controller->setNavOrder({u"list"_s});
    // Starting from the current values means that only the fields changed below differ from what
    // is in force.
    PreferencesCodec codec = controller->currentPreferences();
    codec.vividColors = true;
    // The family passes through the font list on its way in, so the unknown name ends as Onest,
    // the same as on a load.
    codec.fontFamily = u"Unknown"_s;
    codec.groupTitles.insert(u"g1"_s, u"Team"_s);
    codec.noteFolders = {u"A"_s};
    // None stands for an order that is not carried, and the one set above has to survive.
    codec.navOrder.reset();
    controller->applyPreferences(codec);
    EXPECT_EQ(recorder.fittingDrops, 0) << "an unchanged throughput switch keeps the fitting";
    EXPECT_EQ(controller->navOrder().first(), u"list"_s) << "a codec without an order keeps it";
    EXPECT_TRUE(appearance->vividColors());
    EXPECT_EQ(appearance->fontFamily, u"Onest"_s);
    EXPECT_TRUE(recorder.groupTitles.isEmpty()) << "group titles are applied by the cloud load alone";
    EXPECT_EQ(recorder.noteFolders, QStringList {u"A"_s});

    // Nothing but this switch differs from the codec applied before, so the single drop counted
    // below belongs to it.
    codec.throughputEnabled = true;
    controller->applyPreferences(codec);
    EXPECT_EQ(recorder.fittingDrops, 1);
    EXPECT_TRUE(controller->throughputEnabled());
}

// The language set at the start and the one expected after a single toggle.
struct LanguageCase {
    QString from;
    QString to;
};
// The fixture brings the device store and the interface brings the parameter, so every case runs
// with a store of its own.
class ToggleLanguage : public DevicePreferences, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ToggleLanguage, EnglishGoesToGermanAndEverythingElseToEnglish)
{
    auto controller = makeController();
    controller->setLanguage(GetParam().from);
    controller->toggleLanguage();
    EXPECT_EQ(controller->settings().language, GetParam().to);
    // The toggled language has to reach the store as well, not just the settings in memory.
    EXPECT_EQ(prefs.getString(u"app_language"_s), GetParam().to);
}

// The third case starts from a language that is neither of the two, and it ends on "de" as the one
// starting from "en" does.
INSTANTIATE_TEST_SUITE_P(Preferences, ToggleLanguage,
    ::testing::Values(LanguageCase {u"en"_s, u"de"_s}, LanguageCase {u"de"_s, u"en"_s}, LanguageCase {u"fr"_s, u"de"_s}));

TEST_F(DevicePreferences, ResettingTheAppearanceReturnsToPetrol)
{
    auto controller = makeController();
    controller->setDarkMode(true);
    // Called without a name, this switches to the grayscale look, which gives the reset a preset
    // to undo.
    controller->setThemePreset();
    EXPECT_TRUE(appearance->isGrayscale());
    controller->setTileProjectTint(false);
    // Stores a key for the second glow colour, so that the check for the missing key after the
    // reset has something to prove.
    controller->setGlowColor2(QColor(Qt::green));
    testing::runTask(controller->resetAppearanceToDefaults());
    EXPECT_FALSE(appearance->isDarkMode());
    EXPECT_EQ(appearance->themePreset(), u"petrol"_s);
    EXPECT_EQ(appearance->primaryBaseColor(), AppearanceState::petrolBase);
    EXPECT_EQ(appearance->glowColor2, std::nullopt);
    EXPECT_TRUE(controller->settings().tileProjectTint);
    EXPECT_FALSE(prefs.containsKey(u"theme_glow_c2"_s)) << "a colour that is none removes its key";
    // Compares the whole theme, so a font, size or colour left over from the dark grayscale look
    // would fail here.
    EXPECT_EQ(recorder.themes.last(), lightTheme());
}

// The controller against the local backend, signed in.
class CloudPreferences : public ::testing::Test {
protected:
    // The user id comes from the backend and is set before the controller is built, so the
    // callbacks never answer as signed out.
    CloudPreferences()
    {
        recorder.userId = backend.user.id;
        controller = std::make_unique<PreferencesController>(store, appearance, fonts, recorder.callbacks());
    }

    // Without a row the result is an empty object, so a test can check that nothing was written as
    // well as read single values.
    QJsonObject storedRow()
    {
        const QJsonArray rows = backend.rows(u"user_preferences?user_id=eq."_s + backend.user.id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Returns a copy of the session's user, which the tests change and pass to the controller
    // without touching the session.
    QJsonObject authUser() const { return backend.client.session()->user; }

    // The order of the members matters: the store points into the backend, and the controller,
    // declared last, is destroyed before the objects it was built with.
    testing::SignedInBackend backend;
    SupabasePreferencesStore store {&backend.client, backend.sync.get()};
    AppearanceState appearance;
    TwoFamilies fonts;
    StateRecorder recorder;
    std::unique_ptr<PreferencesController> controller;
};

TEST_F(CloudPreferences, AFullSaveSendsTheWholeRowWithDefaultsFilledIn)
{
    // Titles are not a setting of the controller; it has to fetch them through the callback when
    // it builds the row.
    recorder.groupTitles.insert(u"g1"_s, u"Team"_s);
    controller->setEnableEmail(false);
    controller->setNavOrder({u"list"_s});
    backend.run(controller->saveThemePreferences());
    const QJsonObject row = storedRow();
    EXPECT_EQ(row.value(u"enable_email"_s), QJsonValue(false));
    // None of the next four values was set by the test. The row carries the defaults in force
    // instead of leaving the columns out.
    EXPECT_EQ(row.value(u"quick_capture_shortcut"_s), QJsonValue(u"110"_s));
    EXPECT_EQ(row.value(u"last_create_mode"_s), QJsonValue(u"quick"_s));
    EXPECT_EQ(row.value(u"comments_newest_first"_s), QJsonValue(true));
    EXPECT_EQ(row.value(u"throughput_enabled"_s), QJsonValue(false));
    // An opaque colour as a positive ARGB number, alpha FF in front of 0E6470. It is beyond the
    // range of a signed 32-bit int, so it is read as a 64-bit integer.
    EXPECT_EQ(row.value(u"primary_color"_s).toInteger(), 0xFF0E6470);
    EXPECT_EQ(row.value(u"nav_order"_s).toArray().first(), QJsonValue(u"list"_s));
    EXPECT_EQ(row.value(u"group_titles"_s).toObject().value(u"g1"_s), QJsonValue(u"Team"_s));
}

TEST_F(CloudPreferences, AFailedSaveShowsTheSettingsErrorAndTheNextGoodSaveClearsIt)
{
    backend.server().failRequestsContaining({u"user_preferences"_s});
    backend.run(controller->saveThemePreferences());
    // The slot holds the key of the text and not the text itself, whatever the language.
    EXPECT_EQ(recorder.lastError, u"app_state_error_saving_settings"_s);
    EXPECT_TRUE(recorder.reports.contains(u"syncing preferences to Supabase"_s));
    EXPECT_EQ(sharedPrefs().getBool(u"feature_enable_email"_s), true) << "the device copy is written first";

    // An empty list ends the failures, so the next save goes through and has to take the error
    // away.
    backend.server().failRequestsContaining({});
    controller->setEnableCalendar(false);
    backend.run(controller->saveThemePreferences());
    EXPECT_EQ(recorder.lastError, std::nullopt);
}

TEST_F(CloudPreferences, ABurstOfChangesEndsWithTheNewestRowAndFewRequests)
{
    // Drops the requests made while signing in, so that only those of the burst are counted.
    backend.requests.clear();
    // Seven changes from 0.8 to 0.8 + 6 × 0.1 = 1.4 follow one another with nothing awaited
    // between them, so a later one can arrive while an earlier row is still on its way.
    for (int step = 0; step <= 6; ++step)
        controller->setUiScale(0.8 + step * 0.1);
    backend.run(controller->saveThemePreferences());
    EXPECT_DOUBLE_EQ(storedRow().value(u"ui_scale"_s).toDouble(), 1.4);
    const qsizetype sent = backend.takeRequests("POST", u"/rest/v1/user_preferences"_s).size();
    EXPECT_GE(sent, 1);
    EXPECT_LE(sent, 2) << "rows go out one at a time; those that waited share one row with the newest values";
}

TEST_F(CloudPreferences, TheBoardDensityNeverReachesTheCloud)
{
    backend.requests.clear();
    // The task is run to its end before the checks, and both the list of requests and the table
    // are then looked at.
    backend.run(controller->setBoardCompact(true));
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/user_preferences"_s).isEmpty());
    EXPECT_TRUE(storedRow().isEmpty());
}

TEST_F(CloudPreferences, TheCloudRowWinsOverTheDeviceKeyByKey)
{
    // Three device values for three outcomes: the row contradicts the first, says nothing about
    // the glow colour, which is cleared all the same, and says nothing about the width, which
    // stays.
    sharedPrefs().setBool(u"feature_enable_email"_s, false);
    sharedPrefs().setInt(u"theme_glow_c1"_s, 0xFFFF0000);
    sharedPrefs().setInt(u"notes_folder_width"_s, 300);
    backend.run(controller->loadThemePreferences());
    // Makes sure that the device colour was really loaded; otherwise finding none later would
    // prove nothing.
    ASSERT_TRUE(appearance.glowColor1);

    // Good and bad values are mixed in one row: 30 is cut to 24, the unknown section leaves "band"
    // in place, and the text "yes" is no valid answer for a bool.
    const QJsonObject row {{u"enable_email"_s, true}, {u"work_end_hour"_s, 30}, {u"start_section"_s, u"nope"_s},
        {u"note_folders"_s, QJsonArray {u"General Notes"_s, u"Ideas"_s}}, {u"update_mails"_s, u"yes"_s},
        {u"group_titles"_s, QJsonObject {{u"g1"_s, u"Team"_s}}},
        {u"group_columns"_s, QJsonObject {{u"g1"_s, 1}, {u"g2"_s, 2}}}, {u"display_name"_s, u"Row Name"_s}};
    QJsonObject user = authUser();
    // Both entries compete with the row: the name loses to "Row Name", and the true does not step
    // in for the row's unusable answer.
    QJsonObject metadata {{u"update_mails"_s, true}, {u"name"_s, u"Meta"_s}};
    user.insert(u"user_metadata"_s, metadata);
    backend.run(controller->applyCloudPreferences(row, user, 1));

    const auto &s = controller->settings();
    EXPECT_TRUE(s.enableEmail);
    EXPECT_EQ(s.workEndHour, 24);
    EXPECT_EQ(s.startSection, u"band"_s);
    EXPECT_EQ(s.notesFolderWidth, 300) << "a key the row lacks keeps the device value";
    EXPECT_EQ(appearance.glowColor1, std::nullopt) << "the row always decides the glow colours";
    EXPECT_EQ(s.updateMails, std::nullopt) << "an answer that is not a bool is none, whatever the metadata say";
    EXPECT_EQ(s.updateMailsUserId, backend.user.id);
    EXPECT_EQ(recorder.noteFolders, (QStringList {u"General Notes"_s, u"Ideas"_s}));
    EXPECT_EQ(recorder.groupTitles.value(u"g1"_s), u"Team"_s);
    // Of the two columns sent, just the 1 of "g1" is taken over; the 2 of "g2" is left out.
    EXPECT_EQ(recorder.groupColumns, (QHash<QString, int> {{u"g1"_s, 1}}));
    EXPECT_EQ(recorder.displayName, u"Row Name"_s);

    // The device copy was rewritten from the result, with the lists of this user's workspace.
    EXPECT_EQ(sharedPrefs().getBool(u"feature_enable_email"_s), true);
    EXPECT_FALSE(sharedPrefs().containsKey(u"theme_glow_c1"_s));
    // The same prefix that the recorder's listKey callback builds for this user.
    const QString prefix = u"u_"_s + backend.user.id + u"_ws_w1_"_s;
    EXPECT_EQ(sharedPrefs().getStringList(prefix + u"note_folders"_s), recorder.noteFolders);
    EXPECT_EQ(sharedPrefs().getStringList(prefix + u"user_projects"_s)->size(), 1);
    // Neither the row nor the device had a shortcut, so the rewritten copy holds the default.
    EXPECT_EQ(sharedPrefs().getString(u"quick_capture_shortcut"_s), u"110"_s);
    EXPECT_TRUE(recorder.reports.isEmpty()) << recorder.reports.join(u", "_s).toStdString();
}

TEST_F(CloudPreferences, TheSignUpLanguageHoldsUntilTheDemoBoardIsSeeded)
{
    QJsonObject user = authUser();
    user.insert(u"user_metadata"_s, QJsonObject {{u"language"_s, u"fr"_s}});
    // The row says "en" and has no mark that the demo board was seeded, so the "fr" of the
    // metadata wins and is written back to the cloud row.
    backend.run(controller->applyCloudPreferences({{u"language"_s, u"en"_s}}, user, 1));
    EXPECT_EQ(controller->settings().language, u"fr"_s) << "any non-empty sign-up language is taken here";
    EXPECT_EQ(storedRow().value(u"language"_s), QJsonValue(u"fr"_s));

    // The user and metadata are the same as before; the seeded mark alone lets the row's language
    // win.
    backend.run(controller->applyCloudPreferences(
        {{u"language"_s, u"en"_s}, {u"onboarding_demo_seeded"_s, true}}, user, 2));
    EXPECT_EQ(controller->settings().language, u"en"_s);
}

TEST_F(CloudPreferences, AFirstLoadTakesOnlyTheSignUpMetadata)
{
    // A value that differs from the default, so it can be seen whether the first load leaves the
    // device settings alone.
    sharedPrefs().setBool(u"feature_enable_email"_s, false);
    backend.run(controller->loadThemePreferences());
    QJsonObject user = authUser();
    user.insert(u"user_metadata"_s,
        QJsonObject {{u"language"_s, u"en"_s}, {u"update_mails"_s, false}, {u"display_name"_s, u"Ada"_s}});
    backend.run(controller->applyFirstLoadAccount(user, 1));
    EXPECT_EQ(controller->settings().language, u"en"_s);
    EXPECT_EQ(controller->settings().updateMails, false);
    EXPECT_FALSE(controller->settings().enableEmail) << "the device values stay in force";
    EXPECT_EQ(recorder.displayName, u"Ada"_s);
    EXPECT_EQ(sharedPrefs().getString(u"app_language"_s), u"en"_s);
    const QJsonObject row = storedRow();
    EXPECT_EQ(row.value(u"language"_s), QJsonValue(u"en"_s));
    // The row may lack the column or hold another value there; only the device's false would show
    // that more than the language was sent.
    EXPECT_FALSE(row.contains(u"enable_email"_s) && row.value(u"enable_email"_s) == QJsonValue(false))
        << "nothing but the language is written";

    // These metadata carry no answer about mails, so the false taken before goes back to none
    // instead of staying.
    user.insert(u"user_metadata"_s, QJsonObject {{u"language"_s, u"fr"_s}});
    backend.run(controller->applyFirstLoadAccount(user, 2));
    EXPECT_EQ(controller->settings().language, u"en"_s) << "an unknown language is ignored on a first load";
    EXPECT_EQ(controller->settings().updateMails, std::nullopt);
}

TEST_F(CloudPreferences, AFailedUpdateMailAnswerIsPutBack)
{
    backend.server().failRequestsContaining({u"user_preferences"_s});
    controller->setUpdateMails(true);
    EXPECT_EQ(controller->settings().updateMails, true) << "the answer shows at once";
    // The setter returns nothing to wait for, so the loop drives the retries until the failure is
    // reported, which is its only way out. If the next timer is near enough, the backend's clock
    // is moved on by one retry delay; otherwise it waits for real events, such as a reply
    // arriving.
    while (recorder.reports.isEmpty()) {
        const auto next = backend.clock->timeToNextTimer();
        if (next && *next <= testing::SignedInBackend::longestSkippedWait)
            backend.clock->advance(SyncCoordinator::retryDelay);
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The answer before the call was none, so putting it back means none and not false.
    EXPECT_EQ(controller->settings().updateMails, std::nullopt);
    EXPECT_EQ(recorder.lastError, u"app_state_error_saving_settings"_s);
}

} // namespace
} // namespace kirt
