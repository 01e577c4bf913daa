// The account forms' own rules, without a server: the port text, the service hints, the address
// copied into the user name, the checks before a test or a save, the save's stages with the
// window's close delays, and what reaches the opener's save action.

#include "account_form_rules.h"
#include "calendar_account_form_model.h"
#include "email_account_form_model.h"

#include "app_translations.h"
#include "components/kit/color_swatch_picker_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Drives the mail and calendar account forms as a user would and checks their messages, stages and
// closing, next to the plain rule functions they rely on. For saves, a recording opener takes the
// place of the real save action and answers after 200 ms on a test clock, so a test can look at
// the form before, during and after the save. Events are pumped by hand, several times over
// because one handler may queue further events. Snack bars are caught by a spy, and texts are
// compared in English.
void runEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// One typed port text, the port number it must give and whether the note about port 143 must show.
struct PortCase {
    const char *typed;
    qint64 port;
    bool note;
};

class MailPortText : public ::testing::TestWithParam<PortCase> { };

// Checks the number and the note on the same text, since both read it separately and must agree on
// what counts as 143.
TEST_P(MailPortText, IsReadAsANumberOrElse993AndOnly143ShowsTheNote)
{
    const PortCase c = GetParam();
    EXPECT_EQ(typedMailPort(QString::fromUtf8(c.typed)), c.port);
    EXPECT_EQ(showsPort143Note(QString::fromUtf8(c.typed)), c.note);
}

// Blanks around the number are ignored, but one inside makes it unreadable: "99 3" gives the
// default 993. The note depends on the whole number, so 1430 and 1143 don't show it although they
// contain 143.
INSTANTIATE_TEST_SUITE_P(AccountForms, MailPortText,
    ::testing::Values(PortCase {"abc", 993, false}, PortCase {"", 993, false}, PortCase {" 143 ", 143, true},
        PortCase {"143", 143, true}, PortCase {"1430", 1430, false}, PortCase {" 1143", 1143, false},
        PortCase {"465", 465, false}, PortCase {"99 3", 993, false}));

// An account type and a host with the hint they must give; an empty hint means that no service
// matched.
struct HintCase {
    const char *type;
    const char *host;
    const char *hint;
};

class MailServiceHints : public ::testing::TestWithParam<HintCase> { };

TEST_P(MailServiceHints, TheFirstMatchingServiceWins)
{
    const HintCase c = GetParam();
    EXPECT_EQ(mailServiceHint(QString::fromUtf8(c.type), QString::fromUtf8(c.host)), QString::fromUtf8(c.hint));
}

// The host is matched without regard to case, and a host that names several services takes the
// first of google, icloud, m365: "office365.icloud.com" gives icloud. A type other than imap
// decides even with an empty host. "mail.welcome.com" ends in the letters "me.com" but must not
// count as the me.com domain.
INSTANTIATE_TEST_SUITE_P(AccountForms, MailServiceHints,
    ::testing::Values(HintCase {"imap", "imap.gmail.com", "google"}, HintCase {"imap", "IMAP.GoogleMail.com", "google"},
        HintCase {"imap", "gmail.icloud.office365.example", "google"},
        HintCase {"imap", "office365.icloud.com", "icloud"}, HintCase {"imap", "imap.mail.me.com", "icloud"},
        HintCase {"imap", "outlook.Office365.com", "m365"}, HintCase {"google", "imap.example.com", "google"},
        HintCase {"icloud", "", "icloud"}, HintCase {"m365", "", "m365"}, HintCase {"imap", "mail.welcome.com", ""},
        HintCase {"imap", "imap.example.com", ""}));

// Unlike the mail hint, this one compares the host with case, so "iCloud.com" shows nothing. The
// type icloud shows the hint whatever the address is.
TEST(AccountForms, TheCalendarHintFollowsICloudsHostOnlyAsTheHintWritesIt)
{
    EXPECT_TRUE(showsIcloudCalendarHint(u"caldav"_s, u"https://caldav.icloud.com"_s));
    EXPECT_TRUE(showsIcloudCalendarHint(u"caldav"_s, u"https://p12-caldav.icloud.com/123/"_s));
    EXPECT_FALSE(showsIcloudCalendarHint(u"caldav"_s, u"https://caldav.iCloud.com"_s));
    EXPECT_FALSE(showsIcloudCalendarHint(u"caldav"_s, u"HTTPS://CALDAV.ICLOUD.COM"_s));
    EXPECT_FALSE(showsIcloudCalendarHint(u"caldav"_s, u"https://cloud.example.com/dav"_s));
    EXPECT_TRUE(showsIcloudCalendarHint(u"icloud"_s, u"https://cloud.example.com/dav"_s));
}

TEST(AccountForms, HintAndErrorTextsNameTheServicesAndLeaveNoPlaceholder)
{
    for (const bool german : {true, false}) {
        for (const char *key : {"email_account_1_2fa_enabled_create", "email_account_1_username_apple_id",
                 "email_account_server_m365_host", "calendar_account_1_username_apple_id", "conn_auth_failed_401"}) {
            // No detail is passed, so the function itself has to fill whatever placeholders these
            // texts hold; a brace left over means that one was missed. Both languages are checked
            // because each has its own text.
            const QString text = accountMessageText(QString::fromUtf8(key), std::nullopt, german);
            EXPECT_FALSE(text.contains(u'{')) << key << " " << text.toStdString();
        }
    }
    EXPECT_TRUE(accountMessageText(u"email_account_1_2fa_enabled_create"_s, std::nullopt, false).contains(u"imap.gmail.com"));
    // Here the second argument must land in the text's "detail" placeholder, so the result equals
    // the direct lookup with 503 filled in.
    EXPECT_EQ(accountMessageText(u"conn_http_status"_s, u"503"_s, false),
        AppTranslations::t(u"conn_http_status"_s, false, {{u"detail"_s, u"503"_s}}));
    // A code the table does not know is shown as it came.
    EXPECT_EQ(accountMessageText(u"conn_brand_new_code"_s, u"x"_s, true), u"conn_brand_new_code"_s);
}

TEST(AccountForms, AStoredColourIsSelectedWithoutRegardToCaseAndAForeignOneSelectsNone)
{
    // Gathers all selected swatches, not just the first, so a colour that selects two would fail
    // as well. The result has the palette's spelling: "#0e6470" comes back as "#0E6470".
    const auto selectedOf = [](const QString &stored) {
        QStringList selected;
        for (const ColorSwatch &swatch : colorSwatches(stored, std::nullopt, EmailAccountFormModel::palette())) {
            if (swatch.selected)
                selected << swatch.hex;
        }
        return selected;
    };
    EXPECT_EQ(selectedOf(u"#0e6470"_s), QStringList {u"#0E6470"_s});
    EXPECT_EQ(selectedOf(u"#38bdf8"_s), QStringList {u"#38BDF8"_s});
    EXPECT_EQ(selectedOf(u"#123456"_s), QStringList {});
    EXPECT_EQ(EmailAccountFormModel::palette().size(), 12);

    // The calendar form's shared palette behaves alike.
    ColorSwatchPickerModel picker;
    picker.setSelected(u"#0e6470"_s);
    int selected = 0;
    for (const QVariant &swatch : picker.swatches()) {
        if (swatch.toMap().value(u"selected"_s).toBool()) {
            ++selected;
            EXPECT_EQ(swatch.toMap().value(u"hex"_s).toString(), u"#0E6470"_s);
        }
    }
    EXPECT_EQ(selected, 1);
}

// The forms find the app's state through AppState::of(); a state of the test's own keeps them
// from making the process-wide one.
class AccountFormState : public ::testing::Test {
protected:
    AppState state {AppState::Services {}};
};

// The user name follows the address until it is set on its own; an empty user name hands it back
// to the address.
TEST_F(AccountFormState, TheAddressFillsTheUserUntilTheUserTypesOneAndClearingResumesIt)
{
    EmailAccountFormModel form;
    // Two steps, as in typing: the copy of the first "a" must not count as a user name of the
    // user's own, or the full address would no longer replace it.
    form.setEmailAddress(u"a"_s);
    form.setEmailAddress(u"ann@example.com"_s);
    EXPECT_EQ(form.username(), u"ann@example.com"_s);

    form.setUsername(u"ann"_s);
    form.setEmailAddress(u"anna@example.com"_s);
    EXPECT_EQ(form.username(), u"ann"_s);

    form.setUsername(QString());
    form.setEmailAddress(u"bea@example.com"_s);
    EXPECT_EQ(form.username(), u"bea@example.com"_s);

    // A stored user name counts as typed, so editing the address leaves it alone. A stored account
    // without one behaves like a new form.
    EmailAccount stored;
    stored.id = u"acc-1"_s;
    stored.username = u"own-login"_s;
    EmailAccountFormModel edited;
    edited.setAccount(stored);
    edited.setEmailAddress(u"new@example.com"_s);
    EXPECT_EQ(edited.username(), u"own-login"_s);

    stored.username.clear();
    EmailAccountFormModel withoutUser;
    withoutUser.setAccount(stored);
    withoutUser.setEmailAddress(u"new@example.com"_s);
    EXPECT_EQ(withoutUser.username(), u"new@example.com"_s);
}

// The opener's side of a save: records what it was handed and answers after a pause on the test
// clock, telling the form when the sync starts.
struct Opener {
    // Takes its arguments by value because the coroutine outlives the call: they live on in its
    // frame across the pause.
    QCoro::Task<EmailAccountSaveResult> saveMail(EmailAccount account, QString password, std::function<void()> onSyncStarted)
    {
        records.append(account);
        passwords.append(password);
        // Reports the sync's start for outcomes other than "saved", which moves the form from the
        // stage "saving" to "syncing" before the pause.
        if (answer.status != u"saved")
            onSyncStarted();
        // Holds the save open until a test advances the clock by 200 ms, which leaves time to
        // check the form while it is busy.
        co_await Clock::current().delay(std::chrono::milliseconds(200));
        co_return answer;
    }
    QCoro::Task<void> saveCalendar(QString name, QString url, QString user, QString password, QString type, QString color)
    {
        // Recorded before the pause and before a possible throw, so failed saves count too. The
        // order is fixed, as tests read it by position: the password is entry 3.
        calendarCalls.append(QStringList {name, url, user, password, type, color});
        co_await Clock::current().delay(std::chrono::milliseconds(200));
        if (fail)
            throw std::runtime_error("save failed");
    }
    // The returned action points back to this opener, which must therefore outlive the forms: it
    // is a fixture member, they are locals of the tests. The lambda only forwards to a member
    // coroutine, so a suspended save doesn't depend on the lambda's captures.
    EmailAccountFormModel::SaveAction mailAction()
    {
        return [this](EmailAccount account, QString password, std::function<void()> onSyncStarted) {
            return saveMail(std::move(account), std::move(password), std::move(onSyncStarted));
        };
    }
    CalendarAccountFormModel::SaveAction calendarAction()
    {
        return [this](QString name, QString url, QString user, QString password, QString type, QString color) {
            return saveCalendar(name, url, user, password, type, color);
        };
    }

    // Set by a test before it saves; its status also decides whether the sync's start is reported.
    EmailAccountSaveResult answer;
    // Makes only the calendar save throw; mail failures are told through the answer's status.
    bool fail = false;
    QList<EmailAccount> records;
    QStringList passwords;
    QList<QStringList> calendarCalls;
};

// Gives the forms a mounted messenger host and English texts, and undoes both afterwards because
// the messenger and the text lookup are shared by the whole process.
class AccountFormSaves : public AccountFormState {
protected:
    AccountFormSaves()
    {
        AppMessenger::instance().mount(&host);
        TextLookup::instance()->setGerman(false);
    }
    ~AccountFormSaves() override
    {
        AppMessenger::instance().unmount(&host);
        TextLookup::instance()->setGerman(true);
    }
    // The signal's first argument is the shown text; the list keeps the order in which the snack
    // bars were requested.
    QStringList snacks() const
    {
        QStringList texts;
        for (const QList<QVariant> &shown : snackSpy)
            texts << shown.first().toString();
        return texts;
    }
    static QString en(const char *key) { return AppTranslations::t(QString::fromUtf8(key), false); }
    // Address and host are padded on purpose, so that a test which reads the saved record also
    // proves the trimming.
    void fill(EmailAccountFormModel &form)
    {
        form.setName(u"Work"_s);
        form.setEmailAddress(u"  ann@example.com "_s);
        form.setHost(u" imap.example.com "_s);
    }

    // Stands for the current clock that the opener's pause and the form's closing delay wait on,
    // so neither takes real time.
    testing::TestClock clock {QDateTime::currentDateTime()};
    QObject host;
    QSignalSpy snackSpy {&AppMessenger::instance(), &AppMessenger::snackBarRequested};
    Opener opener;
};

TEST_F(AccountFormSaves, MissingFieldsOrAMissingPasswordStopTheMailSaveWithASnackBar)
{
    EmailAccountFormModel form;
    form.setSaveAction(opener.mailAction());
    // A name of blanks counts as missing. A password is given here, so the snack bar can only come
    // from the fields; the second save has its fields filled and only blanks as password.
    form.setName(u"   "_s);
    form.setEmailAddress(u"ann@example.com"_s);
    form.setHost(u"imap.example.com"_s);
    form.save(u"secret"_s);
    fill(form);
    form.save(u"   "_s);
    runEvents();
    EXPECT_EQ(snacks(), (QStringList {en("form_fill_email_fields"), en("form_need_token")}));
    EXPECT_TRUE(opener.records.isEmpty());
    EXPECT_FALSE(form.saving());
}

TEST_F(AccountFormSaves, AnEmptyUserSavesTheAddressAndAnUnreadablePortSaves993)
{
    EmailAccountFormModel form;
    form.setSaveAction(opener.mailAction());
    // The entries are the status, the count of the sync, an error code and the account's id.
    opener.answer = {u"saved"_s, 0, std::nullopt, u"acc-1"_s};
    fill(form);
    // The fill has copied the address into the user name. Clearing it doesn't copy it again until
    // the next change of the address, so the save itself must fall back to the trimmed address.
    form.setUsername(QString());
    form.setPortText(u"abc"_s);
    // Only the outer blanks are cut: the blank inside stays, and "app pass" reaches the opener.
    form.save(u"  app pass  "_s);
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_EQ(opener.records.size(), 1);
    const EmailAccount &record = opener.records.first();
    EXPECT_EQ(record.username, u"ann@example.com"_s);
    EXPECT_EQ(record.emailAddress, u"ann@example.com"_s);
    EXPECT_EQ(record.serverHost, u"imap.example.com"_s);
    EXPECT_EQ(record.serverPort, 993);
    // Without an id the opener can tell a new account from an update. User and workspace are
    // filled with fixed texts by the form.
    EXPECT_FALSE(record.id.has_value());
    EXPECT_EQ(record.userId, u"current-user"_s);
    EXPECT_EQ(record.workspaceId, u"current-workspace"_s);
    EXPECT_EQ(record.color, u"#38BDF8"_s);
    EXPECT_EQ(opener.passwords, QStringList {u"app pass"_s});
}

TEST_F(AccountFormSaves, ASyncedSaveShowsItsStagesAndClosesAfter1400Ms)
{
    EmailAccountFormModel form;
    QSignalSpy closing(&form, &EmailAccountFormModel::closeRequested);
    form.setSaveAction(opener.mailAction());
    opener.answer = {u"synced"_s, 12, std::nullopt, u"acc-1"_s};
    fill(form);
    form.save(u"pw"_s);
    runEvents();
    // The clock hasn't moved yet, so this is the state during the opener's pause, after it
    // reported the sync's start.
    EXPECT_TRUE(form.saving());
    EXPECT_EQ(form.saveStage(), u"syncing"_s);
    EXPECT_EQ(form.saveLabel(), en("email_account_syncing"));
    EXPECT_EQ(form.saveStatusKind(), u"progress"_s);
    EXPECT_EQ(form.saveStatusText(), en("email_account_syncing_hint"));
    EXPECT_FALSE(form.saveEnabled());

    clock.advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(form.saving());
    EXPECT_EQ(form.saveStatusKind(), u"success"_s);
    EXPECT_EQ(form.saveStatusText(), AppTranslations::t(u"email_account_synced"_s, false, {{u"count"_s, 12}}));
    // The save is over, but the button stays off while the success text shows, so the same account
    // can't be saved again before the window closes.
    EXPECT_FALSE(form.saveEnabled());
    // Checks both sides of the limit: nothing after 1399 ms, the close request with the 1400th.
    clock.advance(std::chrono::milliseconds(1399));
    EXPECT_EQ(closing.size(), 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(closing.size(), 1);
}

// With nothing to report about a sync, the form skips the 1400 ms pause: the close request comes
// in the same step that ends the opener's 200 ms.
TEST_F(AccountFormSaves, ASavedResultClosesAtOnce)
{
    EmailAccountFormModel form;
    QSignalSpy closing(&form, &EmailAccountFormModel::closeRequested);
    form.setSaveAction(opener.mailAction());
    opener.answer = {u"saved"_s, 0, std::nullopt, u"acc-1"_s};
    fill(form);
    form.save(u"pw"_s);
    runEvents();
    // The opener reported no sync for "saved", so the stage stays "saving" and no status shows.
    EXPECT_EQ(form.saveStage(), u"saving"_s);
    EXPECT_EQ(form.saveLabel(), en("email_account_saving"));
    EXPECT_EQ(form.saveStatusKind(), QString());
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(closing.size(), 1);
}

TEST_F(AccountFormSaves, AfterAFailedSyncTheNextSaveUpdatesTheSameAccountWithoutAPassword)
{
    EmailAccountFormModel form;
    QSignalSpy closing(&form, &EmailAccountFormModel::closeRequested);
    form.setSaveAction(opener.mailAction());
    // A failed sync still carries an account id because the account itself was saved; the form
    // keeps this id for the next try.
    opener.answer = {u"sync_failed"_s, 0, u"conn_auth_failed_401"_s, u"acc-7"_s};
    fill(form);
    form.save(u"pw"_s);
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(form.saveStatusKind(), u"error"_s);
    EXPECT_EQ(form.saveStatusText(),
        AppTranslations::t(u"email_account_sync_failed"_s, false,
            {{u"detail"_s, AppTranslations::errorText(u"conn_auth_failed_401"_s, false)}}));
    EXPECT_EQ(form.savedAccountId(), u"acc-7"_s);

    opener.answer = {u"synced"_s, 3, std::nullopt, u"acc-7"_s};
    // An empty password is accepted now that the form knows a saved account. It is handed on
    // empty, and the record carries the id acc-7, so the opener updates instead of adding a second
    // account.
    form.save(QString());
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_EQ(opener.records.size(), 2);
    EXPECT_EQ(opener.records.at(1).id, u"acc-7"_s);
    EXPECT_EQ(opener.passwords.at(1), QString());
    EXPECT_TRUE(snacks().isEmpty());

    // Here the save itself failed and no id came back, so the form must not take the account as
    // existing. The error code's own text shows, without the sync wording around it.
    opener.answer = {u"save_failed"_s, 0, u"app_state_error_update_email_account"_s, std::nullopt};
    EmailAccountFormModel failing;
    failing.setSaveAction(opener.mailAction());
    fill(failing);
    failing.save(u"pw"_s);
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(failing.saveStatusText(), en("app_state_error_update_email_account"));
    EXPECT_FALSE(failing.savedAccountId().has_value());
    // The spy watches the first form. Its second save succeeded, but only 200 of the 1400 ms have
    // passed since then, so no close request is due yet.
    EXPECT_EQ(closing.size(), 0);
}

TEST_F(AccountFormSaves, TestsStopBeforeAnyRequestWhenCredentialsAreMissingOrTheStoredOnesCannotApply)
{
    EmailAccountFormModel form;
    fill(form);
    // A connection test needs a user name of its own: unlike a save, it doesn't fall back to the
    // address.
    form.setUsername(QString());
    form.testConnection(u"pw"_s);
    // Read without pumping events first: the refusal is set before testConnection returns.
    EXPECT_EQ(form.testMessage(), u"conn_missing_server_credentials"_s);
    EXPECT_FALSE(form.testing());
    EXPECT_EQ(form.testKind(), u"error"_s);

    form.setUsername(u"ann"_s);
    form.testConnection(u"  "_s);
    EXPECT_EQ(form.testMessage(), u"conn_missing_server_credentials"_s);

    EmailAccount stored;
    stored.id = u"acc-1"_s;
    stored.serverHost = u"imap.example.com"_s;
    stored.serverPort = 993;
    stored.username = u"ann"_s;
    // An empty password means testing with the stored one, which belongs to the stored host, port
    // and user. A change to any of the three must therefore ask for the password again; each
    // change runs on a fresh form to prove that it is enough alone.
    for (const auto &change : std::vector<std::function<void(EmailAccountFormModel &)>> {
             [](EmailAccountFormModel &f) { f.setHost(u"imap2.example.com"_s); },
             [](EmailAccountFormModel &f) { f.setPortText(u"143"_s); },
             [](EmailAccountFormModel &f) { f.setUsername(u"anna"_s); }}) {
        EmailAccountFormModel edited;
        edited.setAccount(stored);
        change(edited);
        edited.testConnection(QString());
        EXPECT_EQ(edited.testMessage(), u"conn_password_for_changed_test"_s);
        EXPECT_FALSE(edited.testDetail().has_value());
        EXPECT_FALSE(edited.testing());
    }

    CalendarAccountFormModel calendar;
    // First the user name is missing, then the password; both give the same code.
    calendar.setServerUrl(u"https://cloud.example.com/dav"_s);
    calendar.testConnection(u"pw"_s);
    EXPECT_EQ(calendar.testMessage(), u"conn_missing_url_credentials"_s);
    calendar.setUsername(u"ann"_s);
    calendar.testConnection(QString());
    EXPECT_EQ(calendar.testMessage(), u"conn_missing_url_credentials"_s);

    CalendarAccount storedCalendar;
    storedCalendar.id = u"cal-1"_s;
    storedCalendar.serverUrl = u"https://cloud.example.com/dav"_s;
    storedCalendar.username = u"ann"_s;
    CalendarAccountFormModel editedCalendar;
    editedCalendar.setAccount(storedCalendar);
    // For a calendar the address plays the part of host and port: another path on the same server
    // is enough to rule out the stored password.
    editedCalendar.setServerUrl(u"https://cloud.example.com/dav2"_s);
    editedCalendar.testConnection(QString());
    EXPECT_EQ(editedCalendar.testMessage(), u"conn_password_for_changed_test"_s);
}

TEST_F(AccountFormSaves, TheCalendarSaveChecksItsFieldsHandsThePasswordOnTrimmedAndAlwaysCloses)
{
    CalendarAccountFormModel form;
    QSignalSpy closing(&form, &CalendarAccountFormModel::closeRequested);
    form.setSaveAction(opener.calendarAction());
    // The first save has a password but a blank name, the second a name but a blank password, so
    // each check is reached on its own and in this order.
    form.setName(u"  "_s);
    form.setServerUrl(u"https://cloud.example.com/dav"_s);
    form.setUsername(u"ann"_s);
    form.save(u"pw"_s);
    form.setName(u"Home"_s);
    form.save(u"   "_s);
    runEvents();
    EXPECT_EQ(snacks(), (QStringList {en("form_fill_required_fields"), en("form_need_password")}));
    EXPECT_TRUE(opener.calendarCalls.isEmpty());

    // The two refused saves left the form usable. The password loses its outer blanks but keeps
    // those between its words.
    form.save(u"  app pass word "_s);
    runEvents();
    EXPECT_TRUE(form.saving());
    EXPECT_EQ(closing.size(), 0);
    // The calendar save has no success pause: the form asks to close as soon as the action ends.
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(form.saving());
    EXPECT_EQ(closing.size(), 1);
    ASSERT_EQ(opener.calendarCalls.size(), 1);
    // Type and colour were never set, so the last two entries are the form's defaults.
    EXPECT_EQ(opener.calendarCalls.first(),
        (QStringList {u"Home"_s, u"https://cloud.example.com/dav"_s, u"ann"_s, u"app pass word"_s, u"caldav"_s,
            u"#0284C7"_s}));

    // From here the action throws after its pause. The form must catch this, end the save and
    // still ask to close.
    opener.fail = true;
    CalendarAccount stored;
    stored.id = u"cal-1"_s;
    stored.name = u"Home"_s;
    stored.serverUrl = u"https://cloud.example.com/dav"_s;
    stored.username = u"ann"_s;
    CalendarAccountFormModel edited;
    QSignalSpy editedClosing(&edited, &CalendarAccountFormModel::closeRequested);
    edited.setSaveAction(opener.calendarAction());
    edited.setAccount(stored);
    // A stored account may be saved without a password; the empty text is passed on as it is.
    edited.save(QString());
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(editedClosing.size(), 1);
    ASSERT_EQ(opener.calendarCalls.size(), 2);
    EXPECT_EQ(opener.calendarCalls.at(1).at(3), QString());
    // Still the two snack bars of the refused saves: the form shows none of its own when the
    // action throws.
    EXPECT_EQ(snacks().size(), 2);
}

} // namespace
} // namespace kirt
