/*
 * Backs four settings cards: navigation order and visibility, the day review hour, feature
 * switches and feedback links. The models share one pattern: they hold a guarded pointer to the
 * app state, cache only their fixed texts, and compute rows or chips whenever these are read. A
 * change of state or language runs refresh, which translates the texts again and emits changed so
 * that the view reads everything anew. User actions go the other way, through a check and then a
 * setter of the state, and emit no changed themselves. Without a state the getters fall back to
 * defaults and the preference setters do nothing.
 */
#include "settings_features_models.h"

#include "app_translations.h"
#include "components/chrome/section_nav_rules.h"
#include "components/web/web_view_models.h"
#include "functions/nav_sections.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/feedback_board_service.h"
#include "integrations/supabase_service.h"

#include <QCoro/QCoroTask>

#include <algorithm>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// The state's language wins; the text table's is used only while there is no state, so the cards
// have texts in both cases.
bool germanOf(const AppState *state)
{
    return state ? state->isGerman() : TextLookup::instance()->isGerman();
}

// The translation key is also the map key, so the view looks a text up under the name used here. A
// key listed twice just overwrites its own entry.
QVariantMap textsOf(const QStringList &keys, bool german)
{
    QVariantMap texts;
    for (const QString &key : keys)
        texts.insert(key, AppTranslations::t(key, german));
    return texts;
}

QString sectionTitleKey(const QString &id)
{
    if (id == u"band")
        return u"daily_band_title"_s;
    if (id == u"board")
        return u"view_mode_canvas"_s;
    if (id == u"list")
        return u"view_mode_list"_s;
    if (id == u"notes")
        return u"home_main_section_switcher_notes_studio"_s;
    // Any id not matched above gets the insights title, so a new section needs its own branch.
    return u"insights_title"_s;
}

// The feature rows: key, icon, title, description; the two capture rows are no guest's.
struct FeatureRow {
    // Matched by string in featureOn and setOn; a new row needs a branch in both.
    QString key;
    QString icon;
    QString title;
    QString description;
    bool guestToo;
};

const QList<FeatureRow> &featureRows()
{
    // Built once and handed out by reference, so its order is the order of the rows on the card.
    static const QList<FeatureRow> rows {
        {u"enable_calendar"_s, u"\ue2b9"_s, u"settings_features_calendar_timeline"_s,
            u"settings_features_syncs_caldav_events_shows"_s, true},
        {u"enable_email"_s, u"\ue10f"_s, u"settings_features_email_integration"_s,
            u"settings_features_shows_email_inbox_header"_s, true},
        {u"enable_inbound_sms"_s, u"\ue117"_s, u"settings_features_inbound_sms"_s,
            u"settings_features_inbound_sms_desc"_s, false},
        {u"enable_inbound_shortcut"_s, u"\ue1b4"_s, u"inbound_shortcut_title"_s,
            u"settings_features_inbound_shortcut_desc"_s, false},
        {u"show_chat_bubble"_s, u"\ue116"_s, u"settings_features_chat_bubble"_s,
            u"settings_features_chat_bubble_desc"_s, true},
    };
    return rows;
}

bool featureOn(const AppState &state, const QString &key)
{
    if (key == u"enable_calendar")
        return state.enableCalendar();
    if (key == u"enable_email")
        return state.enableEmail();
    if (key == u"enable_inbound_sms")
        return state.enableInboundSms();
    if (key == u"enable_inbound_shortcut")
        return state.enableInboundShortcut();
    // The fallback for any other key, so a row without a branch above would show the chat bubble's
    // value.
    return state.showChatBubble();
}

struct FeedbackRow {
    QString section;
    QString icon;
    QString title;
    QString subtitle;
};

const QList<FeedbackRow> &feedbackRows()
{
    static const QList<FeedbackRow> rows {
        {u"messages"_s, u"\ue117"_s, u"feedback_messages"_s, u"feedback_messages_hint"_s},
        {u"feedback"_s, u"\ue235"_s, u"feedback_give"_s, u"feedback_give_hint"_s},
        {u"roadmap"_s, u"\ue542"_s, u"feedback_roadmap"_s, u"feedback_roadmap_hint"_s},
        {u"updates"_s, u"\ue412"_s, u"feedback_updates"_s, u"feedback_updates_hint"_s},
    };
    return rows;
}

// Opens the board without the model: a card that goes away while the dialog is shown leaves
// the dialog alone, and nothing here runs after the wait.
QCoro::Task<void> openFeedbackBoard(QString section, bool dark, QString title)
{
    // Without an in-app web view on screen the service opens the board's site in the browser.
    const QPointer<WebViewHost> host(DesktopWebViewHostModel::current());
    // The strings are parameters by value and thus live in the coroutine's frame for the whole
    // wait, whatever happens to the card that asked.
    co_await UserJotService::instance().open(std::move(section), host, dark, std::move(title));
}

} // namespace

std::optional<ListMove> listMoveForDrop(int from, int gap, int count)
{
    // Also turns away every drop in an empty list, so the clamp below always has a valid range.
    if (from < 0 || from >= count)
        return std::nullopt;
    // A gap past either end counts as the end: with 5 rows, gap 9 becomes 5, and row 1 dropped
    // there moves to index 4.
    const int at = std::clamp(gap, 0, count);
    // The gaps just above and just below the dragged row are its own place.
    const int to = at > from ? at - 1 : at;
    // With 5 rows and row 1 dragged, gaps 1 and 2 both give index 1 and no move, gap 0 gives index
    // 0, and gap 4 gives index 3, because taking the row out shifts the later ones up by one.
    if (to == from)
        return std::nullopt;
    return ListMove {from, to};
}

const QList<int> &dayReviewHours()
{
    static const QList<int> hours {16, 17, 18, 19, 20, 21, 22};
    return hours;
}

QString dayReviewHourLabel(int hour)
{
    return QString::number(hour).rightJustified(2, u'0') + u":00"_s;
}

// --- Navigation card

SettingsNavigationModel::SettingsNavigationModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsNavigationModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsNavigationModel::refresh);
    // The signals report later changes only, so the first texts have to be filled in by hand.
    refresh();
}

void SettingsNavigationModel::refresh()
{
    QStringList keys {u"settings_nav_title"_s, u"settings_nav_desc"_s, u"settings_nav_col_start"_s,
        u"settings_nav_col_shown"_s, u"settings_nav_move"_s};
    // Section titles are added for all known sections, hidden ones included, since hidden sections
    // keep their row and its switch.
    for (const QString &id : navSectionKeys())
        keys << sectionTitleKey(id);
    _texts = textsOf(keys, germanOf(_state));
    emit changed();
}

QStringList SettingsNavigationModel::order() const
{
    // rows and dropRow both take their order from here, so a row index reported by the view fits
    // the list that is being moved.
    return normalizeNavOrder(_state ? _state->navOrder() : QStringList());
}

bool SettingsNavigationModel::shown(const QString &id) const
{
    return navSectionAvailable(id, enabledSections());
}

QStringList SettingsNavigationModel::enabledSections() const
{
    // Without preferences to read, every known section counts as enabled.
    if (!_state)
        return navSectionKeys();
    // The board gets no entry, as there is no preference for it to read.
    QStringList enabled;
    if (_state->enableDailyBand())
        enabled << u"band"_s;
    if (_state->enableListView())
        enabled << u"list"_s;
    if (_state->enableNotesStudio())
        enabled << u"notes"_s;
    if (_state->enableInsights())
        enabled << u"insights"_s;
    return enabled;
}

QVariantList SettingsNavigationModel::rows() const
{
    const QString start = _state ? _state->effectiveStartSection() : u"band"_s;
    const bool german = germanOf(_state);
    QVariantList rows;
    const QStringList ids = order();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString &id = ids.at(i);
        const bool on = shown(id);
        // The flags mirror the checks in the actions: startTappable equals shown because pickStart
        // refuses a hidden section, and switchable is false for the board because setShown has no
        // branch for it.
        rows << QVariantMap {{u"id"_s, id}, {u"title"_s, AppTranslations::t(sectionTitleKey(id), german)},
            {u"icon"_s, sectionIcon(id)}, {u"shown"_s, on}, {u"start"_s, id == start},
            {u"startTappable"_s, on}, {u"switchable"_s, id != u"board"}, {u"first"_s, i == 0}};
    }
    return rows;
}

void SettingsNavigationModel::dropRow(int from, int gap)
{
    if (!_state)
        return;
    const QStringList current = order();
    const std::optional<ListMove> move = listMoveForDrop(from, gap, int(current.size()));
    if (!move)
        return;
    // Sent before the new order is stored, so a directly connected listener still finds the old
    // rows when it hears of the move.
    emit moved(move->from, move->to);
    // The target index counts the list without the dragged row: dropping row 0 into gap 2 arrives
    // here as a move from 0 to 1.
    _state->setNavOrder(moveNavSection(current, move->from, move->to));
}

void SettingsNavigationModel::pickStart(const QString &id)
{
    // The id comes from the view, so it must be both a known section and a shown one before it may
    // become the start.
    if (!_state || !navSectionKeys().contains(id) || !shown(id))
        return;
    _state->setStartSection(id);
}

void SettingsNavigationModel::setShown(const QString &id, bool on)
{
    if (!_state)
        return;
    // "board" and unknown ids match no branch and change nothing.
    if (id == u"band")
        _state->setEnableDailyBand(on);
    else if (id == u"list")
        _state->setEnableListView(on);
    else if (id == u"notes")
        _state->setEnableNotesStudio(on);
    else if (id == u"insights")
        _state->setEnableInsights(on);
}

// --- Day review card

SettingsDayReviewModel::SettingsDayReviewModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsDayReviewModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsDayReviewModel::refresh);
    refresh();
}

void SettingsDayReviewModel::refresh()
{
    _texts = textsOf({u"settings_day_review_title"_s, u"settings_day_review_desc"_s, u"settings_day_review_switch"_s,
                         u"settings_day_review_time"_s},
        germanOf(_state));
    emit changed();
}

bool SettingsDayReviewModel::enabled() const
{
    // Without a state the switch reads as on.
    return !_state || _state->enableDayReview();
}

QVariantList SettingsDayReviewModel::chips() const
{
    // Minutes since midnight; the default 1080 is 18 × 60 and selects the 18:00 chip.
    const int minute = _state ? _state->dayReviewMin() : 1080;
    QVariantList chips;
    for (const int hour : dayReviewHours()) {
        // Only an exact full hour is selected: a stored 1110, which is 18:30, leaves all chips
        // unselected.
        chips << QVariantMap {
            {u"hour"_s, hour}, {u"label"_s, dayReviewHourLabel(hour)}, {u"selected"_s, minute == hour * 60}};
    }
    return chips;
}

void SettingsDayReviewModel::setEnabled(bool on)
{
    if (_state)
        _state->setEnableDayReview(on);
}

void SettingsDayReviewModel::pickHour(int hour)
{
    // Checked against the chip list, so the minutes stored from here lie between 960 and 1320:
    // hour 19 stores 1140, hour 15 nothing.
    if (_state && dayReviewHours().contains(hour))
        _state->setDayReviewMin(hour * 60);
}

// --- Features card

SettingsFeaturesModel::SettingsFeaturesModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsFeaturesModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsFeaturesModel::refresh);
    refresh();
}

void SettingsFeaturesModel::refresh()
{
    QStringList keys {u"settings_features_module_management"_s, u"settings_features_desc"_s};
    _texts = textsOf(keys, germanOf(_state));
    emit changed();
}

QVariantList SettingsFeaturesModel::rows() const
{
    const bool guest = SupabaseService::isGuestSession();
    const bool german = germanOf(_state);
    QVariantList rows;
    for (const FeatureRow &row : featureRows()) {
        // A guest sees three of the five rows: calendar, email and chat bubble.
        if (guest && !row.guestToo)
            continue;
        // first is taken from the list before this row is appended, so it marks the first row
        // really shown, even if earlier ones were skipped. Without a state each switch reads as
        // on.
        rows << QVariantMap {{u"key"_s, row.key}, {u"icon"_s, row.icon},
            {u"title"_s, AppTranslations::t(row.title, german)},
            {u"description"_s, AppTranslations::t(row.description, german)},
            {u"on"_s, !_state || featureOn(*_state, row.key)}, {u"first"_s, rows.isEmpty()}};
    }
    return rows;
}

void SettingsFeaturesModel::setOn(const QString &key, bool on)
{
    if (!_state)
        return;
    // Unlike featureOn, this names the chat bubble's key too, so an unknown key sets nothing.
    if (key == u"enable_calendar")
        _state->setEnableCalendar(on);
    else if (key == u"enable_email")
        _state->setEnableEmail(on);
    else if (key == u"enable_inbound_sms")
        _state->setEnableInboundSms(on);
    else if (key == u"enable_inbound_shortcut")
        _state->setEnableInboundShortcut(on);
    else if (key == u"show_chat_bubble")
        _state->setShowChatBubble(on);
}

// --- Feedback card

SettingsFeedbackModel::SettingsFeedbackModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsFeedbackModel::refresh);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsFeedbackModel::refresh);
    refresh();
}

bool SettingsFeedbackModel::german() const
{
    return germanOf(_state);
}

void SettingsFeedbackModel::refresh()
{
    _texts = textsOf({u"feedback_title"_s, u"feedback_intro"_s}, german());
    emit changed();
}

QVariantList SettingsFeedbackModel::rows() const
{
    const bool isGerman = german();
    QVariantList rows;
    for (const FeedbackRow &row : feedbackRows()) {
        // section is the value the view hands back to open, which looks the row up by it.
        rows << QVariantMap {{u"section"_s, row.section}, {u"icon"_s, row.icon},
            {u"title"_s, AppTranslations::t(row.title, isGerman)},
            {u"subtitle"_s, AppTranslations::t(row.subtitle, isGerman)}};
    }
    return rows;
}

void SettingsFeedbackModel::open(const QString &section)
{
    // Both iterators must belong to the same list, which holds because feedbackRows returns one
    // static object.
    const auto row = std::find_if(feedbackRows().cbegin(), feedbackRows().cend(),
        [&](const FeedbackRow &candidate) { return candidate.section == section; });
    // A section without a row opens nothing.
    if (row == feedbackRows().cend())
        return;
    const bool dark = _state && _state->isDarkMode();
    // Translated at the moment of the tap, so a later language change does not reach a board
    // already opening.
    const QString title = AppTranslations::t(row->title, german());
    // The empty callback is tied to this card and is dropped if the card goes away; the coroutine
    // itself holds copies of its arguments and runs on.
    QCoro::connect(openFeedbackBoard(section, dark, title), this, [] {});
}

} // namespace kirt
