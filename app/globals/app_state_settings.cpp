/*
 * Connects AppState to its preferences controller in both directions. Getters and setters forward
 * to the controller, which holds the values, while the callbacks built here let the controller
 * reach back into the state's theme, projects, note folders, group titles, group columns and
 * account profile. The theme arrives through one of those callbacks and is kept in _themeValue,
 * from which the colour getters take or derive their colours. Two getters apply rules over several
 * settings at once: the start section that really opens, and whether the update mails banner is
 * shown.
 */
#include "globals/app_state.h"

#include "globals/account_controller.h"

#include "functions/hsl_color.h"
#include "functions/nav_sections.h"
#include "functions/update_mails.h"
#include "globals/preferences_controller.h"
#include "globals/state_callbacks.h"
#include "integrations/backend_client.h"
#include "integrations/supabase_preferences_store.h"

#include <QCoroTask>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt {

PreferencesController &AppState::preferences() const
{
    // The method is const but the reference is not, so the const getters and the setters share
    // this one way to the controller.
    return _prefsCtl.get();
}

PreferencesCallbacks AppState::preferencesCallbacks()
{
    // The lambdas capture this QPointer instead of a raw pointer. It turns null once the state is
    // destroyed, so a callback that runs later does nothing or returns a neutral value such as an
    // empty list.
    const QPointer<AppState> self(this);
    PreferencesCallbacks callbacks;
    callbacks.shared = sharedCallbacks();
    callbacks.lastError = [self] { return self ? self->_lastErrorKey : std::nullopt; };
    callbacks.invalidateRanking = [self] {
        if (self)
            self->_invalidateRanking();
    };
    callbacks.invalidateFitting = [self] {
        if (self)
            self->_invalidateFitting();
    };
    // The controller hands over a finished theme here; the colour getters read the copy that
    // _theme() stores.
    callbacks.installTheme = [self](const AppTheme &theme) {
        if (self)
            self->_theme(theme);
    };
    // With the state gone, the base key comes back without any user or workspace prefix.
    callbacks.listKey = [self](const QString &base) { return self ? self->_listKey(base) : base; };
    callbacks.noteFolders = [self] { return self ? self->_noteFolders : QStringList(); };
    callbacks.setNoteFolders = [self](const QStringList &folders) {
        if (self)
            self->_setNoteFolders(folders);
    };
    // Each project becomes one compact JSON string, the same one-entry-per-string form in which
    // the device store keeps its project list.
    callbacks.projectsJson = [self] {
        QStringList encoded;
        if (self) {
            for (const Project &project : std::as_const(self->_projects))
                encoded.append(QString::fromUtf8(QJsonDocument(project.toJson()).toJson(QJsonDocument::Compact)));
        }
        return encoded;
    };
    callbacks.groupTitles = [self] { return self ? self->_groupTitles : QHash<QString, QString>(); };
    callbacks.setGroupTitle = [self](const QString &id, const QString &title) {
        if (self)
            self->_setGroupTitle(id, title);
    };
    callbacks.groupColumns = [self] { return self ? self->_groupColumns : QHash<QString, int>(); };
    callbacks.mergeGroupColumns = [self](const QHash<QString, int> &columns) {
        if (self)
            self->_mergeGroupColumns(columns);
    };
    // The profile the user menu shows.
    callbacks.setDisplayName = [self](const QString &name) {
        if (self)
            self->accountController().displayName = name;
    };
    // An empty path is turned into no value, so readers of avatarPath only have to test for
    // presence and not for an empty string as well.
    callbacks.setAvatarPath = [self](const QString &path) {
        if (self)
            self->accountController().avatarPath = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    callbacks.loadAvatarSignedUrl = [self](qint64 generation) {
        if (self)
            self->accountController().loadAvatarSignedUrl(generation);
    };
    return callbacks;
}

// Only stores the copy. It does not call _notify(), so a caller that wants the new colours drawn
// has to see to that itself.
void AppState::_theme(const AppTheme &theme)
{
    _themeValue = theme;
}

// This and the getters below ask the controller at each call. No copy is kept in AppState, so
// nothing here has to be brought up to date after a change.
QString AppState::language() const
{
    return preferences().settings().language;
}

QStringList AppState::navOrder() const
{
    return preferences().navOrder();
}

bool AppState::enableCalendar() const
{
    return preferences().settings().enableCalendar;
}

bool AppState::enableEmail() const
{
    return preferences().settings().enableEmail;
}

bool AppState::enableNotesStudio() const
{
    return preferences().settings().enableNotesStudio;
}

bool AppState::enableDailyBand() const
{
    return preferences().settings().enableDailyBand;
}

bool AppState::enableInsights() const
{
    return preferences().settings().enableInsights;
}

bool AppState::enableListView() const
{
    return preferences().settings().enableListView;
}

bool AppState::enableInboundSms() const
{
    return preferences().settings().enableInboundSms;
}

bool AppState::enableInboundShortcut() const
{
    return preferences().settings().enableInboundShortcut;
}

bool AppState::showChatBubble() const
{
    return preferences().settings().showChatBubble;
}

bool AppState::emailTaskReminders() const
{
    return preferences().settings().emailTaskReminders;
}

bool AppState::emailOverdueDigest() const
{
    return preferences().settings().emailOverdueDigest;
}

bool AppState::tileProjectTint() const
{
    return preferences().settings().tileProjectTint;
}

bool AppState::countTentativeMeetings() const
{
    return preferences().settings().countTentativeMeetings;
}

bool AppState::navExpanded() const
{
    return preferences().settings().navExpanded;
}

bool AppState::notesFullWidth() const
{
    return preferences().settings().notesFullWidth;
}

bool AppState::notesFoldersCollapsed() const
{
    return preferences().settings().notesFoldersCollapsed;
}

int AppState::emailNotifyHour() const
{
    return preferences().settings().emailNotifyHour;
}

int AppState::notesFolderWidth() const
{
    return preferences().settings().notesFolderWidth;
}

int AppState::notesListWidth() const
{
    return preferences().settings().notesListWidth;
}

// This getter and the next three go through methods of the controller, as navOrder() does, instead
// of fields of settings(). Their setters return tasks.
QString AppState::quickCaptureShortcut() const
{
    return preferences().quickCaptureShortcut();
}

QString AppState::lastCreateMode() const
{
    return preferences().lastCreateMode();
}

bool AppState::commentsNewestFirst() const
{
    return preferences().commentsNewestFirst();
}

bool AppState::isBoardCompact() const
{
    return preferences().isBoardCompact();
}

// Has three states: no value means that no answer is stored, which is not the same as false.
// showUpdateMailsBanner() passes the optional on whole so that the difference is kept.
std::optional<bool> AppState::updateMails() const
{
    return preferences().settings().updateMails;
}

// --- Colours of the current theme

QColor AppState::textPrimaryColor() const
{
    return _themeValue.text;
}

QColor AppState::textMutedColor() const
{
    const QColor muted = _themeValue.mutedText;
    // A theme may leave the muted colour unset; a default QColor is invalid, and the plain text
    // colour then stands in for it.
    return muted.isValid() ? muted : _themeValue.text;
}

// Thins the text colour to 5 % in light mode and 7 % in dark, so the fill tints whatever lies
// beneath it and contrasts with the page in both modes.
QColor AppState::hoverFillColor() const
{
    return withAlpha(_themeValue.text, _appearance.isDarkMode() ? 0.07 : 0.05);
}

// Stays stronger than the hover fill in both modes, 0.08 over 0.05 and 0.12 over 0.07, so a
// selected item can be told from a hovered one.
QColor AppState::selectedFillColor() const
{
    return withAlpha(_themeValue.text, _appearance.isDarkMode() ? 0.12 : 0.08);
}

// Starts from primaryColor() and not from the text colour; the dark alpha is twice the light one.
QColor AppState::accentFillColor() const
{
    return withAlpha(primaryColor(), _appearance.isDarkMode() ? 0.24 : 0.12);
}

// Nearly opaque: 8 % of what lies behind shows through in dark mode and 6 % in light mode.
QColor AppState::frameBgColor() const
{
    return withAlpha(_themeValue.surface, _appearance.isDarkMode() ? 0.92 : 0.94);
}

QColor AppState::customBorderColor() const
{
    return _themeValue.outline;
}

QColor AppState::customCardColor() const
{
    return _themeValue.surface;
}

QColor AppState::customBgColor() const
{
    return _themeValue.page;
}

// --- Rules over the settings

QString AppState::effectiveStartSection() const
{
    // Gathers the keys of the optional sections that are switched on, then lets
    // effectiveStartSectionOf() check the stored choice against them. With "insights" stored and
    // enableInsights off, the list lacks "insights" and the result is "board". The board itself
    // has no switch and so is not in the list.
    const PreferencesController::Settings &s = preferences().settings();
    QStringList enabled;
    if (s.enableDailyBand)
        enabled.append(u"band"_s);
    if (s.enableListView)
        enabled.append(u"list"_s);
    if (s.enableNotesStudio)
        enabled.append(u"notes"_s);
    if (s.enableInsights)
        enabled.append(u"insights"_s);
    // The stored choice is only read here, not replaced by the fallback.
    return effectiveStartSectionOf(s.startSection, enabled);
}

bool AppState::showUpdateMailsBanner() const
{
    const PreferencesController::Settings &s = preferences().settings();
    const BackendClient *backend = client();
    // Without a client there is no session to ask, and the user does not count as a guest.
    const bool guest = backend && backend->isAnonymousSession();
    // onboardingPending is tested before it is called because it may be unset, which counts as no
    // onboarding pending. The user the answer belongs to and the loaded user are both passed, so
    // an answer can be matched to its owner; before a user is loaded the banner stays hidden.
    return shouldAskForUpdateMails(
        s.updateMails, guest, s.updateMailsUserId, onboardingPending && onboardingPending(), _loadedUserId);
}

void AppState::requestSettings(const QString &section)
{
    // Stored before _notify(), so listeners already find the new section when they react. A second
    // request replaces the first; there is no queue.
    _requestedSettingsSection = section;
    _notify();
}

// --- Setters; the controller notifies and saves

void AppState::setLanguage(const QString &code)
{
    // Like the setters below, passes the value on unchecked and does not call _notify() itself;
    // limits on the values are the controller's business.
    preferences().setLanguage(code);
}

void AppState::toggleLanguage()
{
    preferences().toggleLanguage();
}

void AppState::setDarkMode(bool dark)
{
    preferences().setDarkMode(dark);
}

void AppState::setBgStyle(const QString &style)
{
    preferences().setBgStyle(style);
}

void AppState::setPrimaryColor(const QColor &color)
{
    preferences().setPrimaryColor(color);
}

void AppState::setThemePreset()
{
    preferences().setThemePreset();
}

void AppState::setVividColors(bool on)
{
    preferences().setVividColors(on);
}

void AppState::setUiScale(double scale)
{
    preferences().setUiScale(scale);
}

void AppState::setGlowStopsCount(int count)
{
    preferences().setGlowStopsCount(count);
}

void AppState::setGlowColor1(const std::optional<QColor> &color)
{
    preferences().setGlowColor1(color);
}

void AppState::setGlowColor2(const std::optional<QColor> &color)
{
    preferences().setGlowColor2(color);
}

void AppState::setGlowColor3(const std::optional<QColor> &color)
{
    preferences().setGlowColor3(color);
}

// Hands the three colours and the count over in one call, so the controller can treat them as one
// change instead of four. Colours without a value are passed on as they are.
void AppState::setGlowPreset(const std::optional<QColor> &c1, const std::optional<QColor> &c2,
    const std::optional<QColor> &c3, int count)
{
    preferences().setGlowPreset(c1, c2, c3, count);
}

// Not a coroutine itself: it returns the controller's task directly, and the caller decides
// whether to await it. The other task-returning setters here work the same way.
QCoro::Task<void> AppState::setFontFamily(const QString &family)
{
    return preferences().setFontFamily(family);
}

QCoro::Task<void> AppState::resetAppearanceToDefaults()
{
    return preferences().resetAppearanceToDefaults();
}

void AppState::setEnableCalendar(bool on)
{
    preferences().setEnableCalendar(on);
}

void AppState::setEnableEmail(bool on)
{
    preferences().setEnableEmail(on);
}

void AppState::setEnableNotesStudio(bool on)
{
    preferences().setEnableNotesStudio(on);
}

void AppState::setEnableDailyBand(bool on)
{
    preferences().setEnableDailyBand(on);
}

void AppState::setEnableInsights(bool on)
{
    preferences().setEnableInsights(on);
}

void AppState::setEnableListView(bool on)
{
    preferences().setEnableListView(on);
}

void AppState::setEnableInboundSms(bool on)
{
    preferences().setEnableInboundSms(on);
}

void AppState::setEnableInboundShortcut(bool on)
{
    preferences().setEnableInboundShortcut(on);
}

void AppState::setShowChatBubble(bool on)
{
    preferences().setShowChatBubble(on);
}

void AppState::setTileProjectTint(bool on)
{
    preferences().setTileProjectTint(on);
}

void AppState::setEmailTaskReminders(bool on)
{
    preferences().setEmailTaskReminders(on);
}

void AppState::setEmailOverdueDigest(bool on)
{
    preferences().setEmailOverdueDigest(on);
}

void AppState::setEmailNotifyHour(int hour)
{
    preferences().setEmailNotifyHour(hour);
}

// Takes the same three states as updateMails(), so passing no value is allowed and differs from
// passing false.
void AppState::setUpdateMails(std::optional<bool> answer)
{
    preferences().setUpdateMails(answer);
}

void AppState::setCountTentativeMeetings(bool on)
{
    preferences().setCountTentativeMeetings(on);
}

void AppState::setNavExpanded(bool on)
{
    preferences().setNavExpanded(on);
}

void AppState::setNavOrder(const QStringList &order)
{
    preferences().setNavOrder(order);
}

// The key is not compared with the enabled sections here. effectiveStartSection() does that at
// each read, so a section that is switched off may be stored.
void AppState::setStartSection(const QString &key)
{
    preferences().setStartSection(key);
}

void AppState::setNotesFullWidth(bool on)
{
    preferences().setNotesFullWidth(on);
}

void AppState::setNotesFoldersCollapsed(bool on)
{
    preferences().setNotesFoldersCollapsed(on);
}

// Both widths travel together, and the controller may adjust them: 10 and 500 read back as 120 and
// 500.
void AppState::setNotesColumnWidths(int folderWidth, int listWidth)
{
    preferences().setNotesColumnWidths(folderWidth, listWidth);
}

// The argument may be without a value although quickCaptureShortcut() returns a plain QString; the
// controller maps the one to the other.
QCoro::Task<void> AppState::setQuickCaptureShortcut(const std::optional<QString> &shortcut)
{
    return preferences().setQuickCaptureShortcut(shortcut);
}

QCoro::Task<void> AppState::setLastCreateMode(const QString &mode)
{
    return preferences().setLastCreateMode(mode);
}

QCoro::Task<void> AppState::setCommentsNewestFirst(bool on)
{
    return preferences().setCommentsNewestFirst(on);
}

QCoro::Task<void> AppState::setBoardCompact(bool on)
{
    return preferences().setBoardCompact(on);
}

QCoro::Task<void> AppState::setThroughputEnabled(bool on)
{
    return preferences().setThroughputEnabled(on);
}

} // namespace kirt
