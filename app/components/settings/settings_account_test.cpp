// The account page with its export and import cards: the rules of its checks without a window,
// then the page's model and view over a signed-in user on the local backend, with the desktop's
// file dialogs answered by the test.

#include "settings_account_model.h"
#include "settings_export_card_model.h"
#include "settings_import_card_model.h"

#include "app_translations.h"
#include "functions/export_file.h"
#include "functions/file_types.h"
#include "globals/app_messenger.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/avatar_picture.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/file_dialogs.h"
#include "testing/looks.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// Takes expected texts from the same translation table, with the German flag off, so a reworded
// text does not break a test that uses this. Tests that must pin the wording itself compare with a
// literal instead.
QString en(const QString &key, const TextParams &params = {})
{
    return AppTranslations::t(key, false, params);
}

// The smallest PNG: a 1 × 1 transparent pixel.
QByteArray onePixelPng()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

// --- The rules, without a window

struct PasswordCase {
    const char *typed;
    const char *confirmation;
    // No value means the pair is accepted; otherwise it is the translation key of the message the
    // page shows.
    std::optional<const char *> refusal;
};

class PasswordChecks : public ::testing::TestWithParam<PasswordCase> {};

// The name of the test is the order of the checks: the first rule that fails decides the message,
// so a pair that breaks several rules still gets one key.
TEST_P(PasswordChecks, TrimThenEmptyThenLengthThenMismatch)
{
    const PasswordCase &c = GetParam();
    // The rule returns a key and not a text, which keeps these cases independent of the language.
    const std::optional<QString> refusal
        = passwordChangeRefusal(QString::fromUtf8(c.typed), QString::fromUtf8(c.confirmation));
    const std::optional<QString> expected = c.refusal ? std::optional(QString::fromUtf8(*c.refusal)) : std::nullopt;
    EXPECT_EQ(refusal, expected) << "'" << c.typed << "' / '" << c.confirmation << "'";
}

// The blanks are there to prove the trimming: "  abcde  " has nine characters but counts as five
// and is too short, while "  abcdef  " counts as six and also equals a confirmation typed without
// blanks. An empty confirmation has no message of its own; beside "abcdefgh" it is simply a
// mismatch.
INSTANTIATE_TEST_SUITE_P(Settings, PasswordChecks,
    ::testing::Values(PasswordCase {"", "", "settings_account_enter_new_password"},
        PasswordCase {"   ", "   ", "settings_account_enter_new_password"},
        PasswordCase {"  abcde  ", "  abcde  ", "settings_account_new_password_must_at"},
        // The length is checked before the two fields are compared.
        PasswordCase {"abc", "xyz", "settings_account_new_password_must_at"},
        PasswordCase {"  abcdef  ", "abcdef", std::nullopt}, PasswordCase {"abcdef", "abcdeg", "settings_account_passwords_match"},
        PasswordCase {"abcdefgh", "", "settings_account_passwords_match"}));

// No value means that the update leaves the address out. The typed address is trimmed before it is
// compared, so blanks around the current one do not count as a change, and without a password even
// a different address is held back.
TEST(AccountRules, TheProfileSendsTheAddressOnlyWhenItChangesOnAnAccountWithAPassword)
{
    const QString current = u"ada@example.com"_s;
    EXPECT_EQ(profileEmailToSend(u" new@example.com "_s, current, true), u"new@example.com"_s);
    EXPECT_EQ(profileEmailToSend(u" ada@example.com "_s, current, true), std::nullopt) << "the same address";
    EXPECT_EQ(profileEmailToSend(u"new@example.com"_s, current, false), std::nullopt) << "no password";
    EXPECT_EQ(profileEmailToSend(u"new@example.com"_s, {}, false), std::nullopt);
}

// The name wins over the address, and "U" is left when both are empty. The letter is put in upper
// case, beyond ASCII too, as "ölaf" giving "Ö" shows.
TEST(AccountRules, ThePictureStandInIsTheFirstLetterOfTheNameTheAddressOrU)
{
    EXPECT_EQ(avatarInitial(u"ada Lovelace"_s, u"x@example.com"_s), u"A"_s);
    EXPECT_EQ(avatarInitial({}, u"xavier@example.com"_s), u"X"_s);
    EXPECT_EQ(avatarInitial({}, {}), u"U"_s);
    EXPECT_EQ(avatarInitial(u"ölaf"_s, {}), u"Ö"_s);
    // This letter lies outside the 16-bit range, so QString stores it as a surrogate pair. Taking
    // just the first QChar would leave half a letter that cannot be drawn.
    EXPECT_EQ(avatarInitial(u"𝒜da"_s, {}), u"𝒜"_s) << "a letter of two code units stays whole";
}

struct SignInCase {
    const char *situation;
    QStringList providers;
    bool hasPassword;
    // The first flag is the Google line, the second the line about the missing password.
    SignInMethodLines lines;
};

class SignInMethodRow : public ::testing::TestWithParam<SignInCase> {};

TEST_P(SignInMethodRow, ShowsGoogleAndTheMissingPassword)
{
    const SignInCase &c = GetParam();
    EXPECT_EQ(signInMethodLines(c.providers, c.hasPassword), c.lines) << c.situation;
}

// The last case sets the limit of the second line: an account without a password shows it only
// together with Google, so no method at all gives {false, false} and not {false, true}.
INSTANTIATE_TEST_SUITE_P(Settings, SignInMethodRow,
    ::testing::Values(SignInCase {"Google only, no password", {u"google"_s}, false, {true, true}},
        SignInCase {"Google with a password", {u"google"_s}, true, {true, false}},
        SignInCase {"Google and e-mail", {u"email"_s, u"google"_s}, true, {true, false}},
        SignInCase {"e-mail only", {u"email"_s}, true, {false, false}},
        SignInCase {"no method at all", {}, false, {false, false}}));

TEST(AccountRules, APictureIsCheckedBySizeThenByItsBytes)
{
    // Zero bytes pad the pixel to exactly the limit. The PNG signature stays at the front, so the
    // picture is still recognised and the size alone decides between this case and the next one.
    QByteArray largest = onePixelPng();
    largest.append(QByteArray(kAttachmentMaxBytes - largest.size(), '\0'));
    const AvatarPicture fits = checkAvatarPicture(largest);
    EXPECT_EQ(fits.refusalKey, std::nullopt) << "exactly 10 MiB passes";
    EXPECT_EQ(fits.mimeType, u"image/png"_s);
    EXPECT_EQ(fits.fileName, u"avatar.png"_s);

    largest.append('\0');
    EXPECT_EQ(checkAvatarPicture(largest).refusalKey, u"file_too_large"_s) << "one byte more";
    // The limit appears in the text as a formatted number, so this literal changes together with
    // kAttachmentMaxBytes.
    EXPECT_EQ(avatarRefusalText(u"file_too_large"_s, false), u"The file is larger than 10.0 MB."_s);

    EXPECT_EQ(checkAvatarPicture("just text, called a picture").refusalKey, u"settings_account_error_avatar_not_image"_s);

    // The length is given because the literal contains zero bytes; without it QByteArray would
    // stop at the first one and keep five bytes. The 16 are "RIFF" (4), the size field (4), "WEBP"
    // (4) and "VP8 " (4).
    const AvatarPicture webp = checkAvatarPicture(QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16));
    EXPECT_EQ(webp.refusalKey, std::nullopt);
    EXPECT_EQ(webp.mimeType, u"image/webp"_s);
    EXPECT_EQ(webp.fileName, u"avatar.webp"_s);
}

TEST(AccountRules, ADeletionFailureShowsItsTextWithoutTheExceptionWord)
{
    // The word stands both at the front and inside the brackets, so removing a leading prefix
    // alone would not give the expected "gone away (7)".
    const std::exception_ptr error = std::make_exception_ptr(std::runtime_error("Exception: gone away (Exception: 7)"));
    EXPECT_EQ(accountDeletionErrorText(error, false), u"Could not delete the account: gone away (7)"_s);
}

// The flag for all workspaces beats the name: with it set, "Work" is ignored. An unnamed workspace
// falls back to a fixed word, so the file name does not end up with a gap.
TEST(ExportRules, TheNameLabelIsTheAccountTheWorkspaceOrAWord)
{
    EXPECT_EQ(exportNameLabel(true, u"Work"_s), u"account"_s);
    EXPECT_EQ(exportNameLabel(false, u"Work"_s), u"Work"_s);
    EXPECT_EQ(exportNameLabel(false, {}), u"workspace"_s);
}

// One outcome is built up step by step: 12 imported with none skipped uses the short text, and the
// same 12 with 3 skipped switches to the text with both numbers. An error key replaces the counts,
// and a cancelled import has no text at all.
TEST(ImportRules, TheResultLineTellsCountSkippedAndErrors)
{
    ImportOutcome done;
    done.count = 12;
    EXPECT_EQ(importOutcomeText(done, false), en(u"import_done"_s, {{u"count"_s, 12}}));
    done.skipped = 3;
    EXPECT_EQ(importOutcomeText(done, false), en(u"import_done_skipped"_s, {{u"count"_s, 12}, {u"skipped"_s, 3}}));
    ImportOutcome refused;
    refused.errorKey = u"import_error_write"_s;
    EXPECT_EQ(importOutcomeText(refused, false), en(u"import_error_write"_s));
    ImportOutcome cancelled;
    cancelled.cancelled = true;
    EXPECT_EQ(importOutcomeText(cancelled, false), QString());
}

// --- On the local backend

// The desktop's dialogs, answered by the test on a later turn of the event loop, as the user
// would. A held save dialog stays open until the test lets it go.
class AnsweringDialogs final : public FileDialogs {
public:
    // No value plays a user who cancels the dialog; the same holds for saveAnswer.
    std::optional<ChosenFile> openAnswer;
    std::optional<QString> saveAnswer;
    bool holdSave = false;
    // Gets one entry for each save dialog, so its size also tells how many exports got as far as
    // asking for a path.
    QStringList suggestedNames;
    // Counts the file-open dialogs ever shown and does not go down again, unlike the counter
    // below, which holds the dialogs of both kinds that are on screen now.
    int opened = 0;
    int open = 0;

    // Registers this object as the current dialogs for as long as it lives. The destructor clears
    // the registration, as a pointer left behind would lead to a destroyed object in the next
    // test.
    AnsweringDialogs() { setCurrent(this); }
    ~AnsweringDialogs() override { setCurrent(nullptr); }

    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup>) override
    {
        // The answer is copied before the first suspension, so a test may already set the next
        // answer while this dialog is open. saveFile does the opposite and reads its answer at the
        // end.
        std::optional<ChosenFile> answer = openAnswer;
        ++opened;
        ++open;
        co_await nextTurn();
        // The counter falls before the caller gets its answer. A test that sees open == 0
        // therefore knows that the dialog has closed, not that the model has dealt with the
        // result, and needs a further turn or a wait on the model.
        --open;
        co_return answer;
    }
    // The name is taken by value because a coroutine keeps its parameters in its own frame; a
    // reference could dangle once the caller moves on after the first suspension.
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, std::optional<FileTypeGroup>) override
    {
        suggestedNames << suggestedName;
        ++open;
        // The body runs once before holdSave is looked at, so a dialog that is not held still
        // answers on a later turn. While held, it comes back on each turn to look at the flag
        // again.
        do {
            co_await nextTurn();
        } while (holdSave);
        --open;
        co_return saveAnswer;
    }

private:
    // A single-shot timer of zero milliseconds fires when the event loop next runs, so the
    // awaiting dialog cannot answer inside the call that opened it. That gives the models a moment
    // in which they are visibly busy. The timer lives in the coroutine frame and so outlasts the
    // suspension.
    static QCoro::Task<void> nextTurn()
    {
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
    }
};

// Stands in for the app's snack-bar host and keeps what it was asked to show.
class SnackBars : public QObject {
public:
    explicit SnackBars(AppMessenger &messenger)
    {
        // Being the context object of the connection ends it when this object is destroyed, so the
        // lambda cannot write to texts after that.
        messenger.mount(this);
        connect(&messenger, &AppMessenger::snackBarRequested, this,
            [this](const QString &text, const QColor &) { texts << text; });
    }

    // In the order of arrival; the colour is dropped.
    QStringList texts;
};

// Each test gets a freshly signed-in user, its own state and its own dialogs. Tests either build a
// model directly on the state or call load() and work through the page; both ways share the
// backend, which records the requests.
class AccountPage : public ::testing::Test {
protected:
    AccountPage()
    {
        // The language is set in two places: here for the texts looked up through the singleton,
        // and in the state for whatever reads its language. Both have to agree, or one test would
        // see texts in two languages.
        TextLookup::instance()->setGerman(false);
        state.setLanguage(u"en"_s);
        state.startSession();
        // The session loads asynchronously, and the tests rely on a user and an active workspace.
        // EXPECT is used because ASSERT returns from the function, which does not compile in a
        // constructor.
        EXPECT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        // Drops the requests of signing in and loading, so that the tests count only those they
        // cause themselves.
        backend.requests.clear();
    }
    ~AccountPage() override
    {
        // A coroutine suspended in a dialog still uses the members of dialogs, so it has to finish
        // before they are destroyed. A test that leaves holdSave set would make this wait in vain.
        backend.waitUntil([&] { return dialogs.open == 0; });
        // Any QML warning fails the test, even if all its own checks passed.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Both objects are singletons that outlive the fixture, so the look is put back for the
        // tests that follow in this process.
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when the local QFile goes out of scope, so the bytes are on disk
        // before a path reaches a dialog. The directory and its files go with the fixture.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The JSON bodies of the account updates sent since the last look.
    QList<QJsonObject> userUpdates()
    {
        // An update without a readable body still adds an empty object, so an empty list proves
        // that no request was sent at all. Taking the requests removes them, which is why a second
        // call sees just the newer ones.
        QList<QJsonObject> bodies;
        for (const HttpRequest &request : backend.takeRequests("PUT", u"/auth/v1/user"_s))
            bodies << QJsonDocument::fromJson(request.body.value_or(QByteArray())).object();
        return bodies;
    }
    // Counts without taking the requests out, so the number covers the whole test so far.
    int uploads() const
    {
        int count = 0;
        for (const HttpRequest &request : backend.requests)
            count += request.method == "POST" && request.path.startsWith(u"/storage/v1/object/avatars/"_s);
        return count;
    }

    // Loads the page on the page background; 900 px high shows it down to the password card.
    void load(QSize size = QSize(780, 1000))
    {
        // The width follows the window, while the object name is what page() searches for.
        const QByteArray qml = R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    SettingsAccountSection {
        objectName: "page"
        x: 24
        y: 24
        width: parent.width - 48
    }
}
)";
        QQuickItem *root = harness.load(qml, size);
        // A failed ASSERT leaves only this helper, not the test that called it; such a test goes
        // on and has to check its own pointers.
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    // Records a failure for a missing item but still returns null. Where an item is expected to be
    // absent, the tests call harness.find directly.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool exporting() const
    {
        // Reads the model owned by the card in the window. A missing card counts as not exporting.
        QQuickItem *card = harness.find(u"exportCard"_s);
        SettingsExportCardModel *model = card ? card->findChild<SettingsExportCardModel *>() : nullptr;
        return model && model->busy();
    }
    SettingsAccountModel *page() const
    {
        // The model is looked up below the page item, so a test changes the very object the view
        // is bound to and not a second one.
        QQuickItem *root = harness.find(u"page"_s);
        return root ? root->findChild<SettingsAccountModel *>() : nullptr;
    }
    // The second pass runs what the first one queued, such as a coroutine resumed by a signal.
    // Grabbing the window then renders a frame, so that bindings and layout are settled before an
    // item is inspected.
    void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }
    void tap(const QString &name)
    {
        harness.click(item(name));
        nextTurn();
    }
    void typeInto(const QString &field, const QString &typed)
    {
        QQuickItem *input = item(field);
        ASSERT_NE(input, nullptr);
        input->forceActiveFocus();
        for (const QChar c : typed) {
            // The key code is 0 and the text alone carries the character, so any letter can be
            // typed without a key table. Going through the window sends it to the focused field,
            // as real typing would. Characters are sent per QChar, so one made of two code units
            // would arrive in halves.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        nextTurn();
    }
    // Theme, text lookup and the language of the state change together, followed by one turn so
    // that the page is drawn in the new look.
    void setLook(bool dark, bool german)
    {
        ThemeTokens::instance()->setDarkMode(dark);
        TextLookup::instance()->setGerman(german);
        state.setLanguage(german ? u"de"_s : u"en"_s);
        nextTurn();
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The state holds pointers to the backend and the messenger and so comes after them,
    // and the harness comes last so that the window is gone before the objects its models use.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    SnackBars snackBars {messenger};
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    AnsweringDialogs dialogs;
    QTemporaryDir dir;
    ViewHarness harness;
};

TEST_F(AccountPage, APasswordIsTrimmedCheckedAndClearedOnlyAfterItChanged)
{
    SettingsAccountModel model(&state);

    // Five characters after trimming. The refusal is expected right after the call, without the
    // event loop running, as this check needs no server.
    model.setNewPassword(u"  abcde  "_s);
    model.setConfirmPassword(u"  abcde  "_s);
    model.updatePassword();
    EXPECT_EQ(model.passwordMessage(), en(u"settings_account_new_password_must_at"_s));
    EXPECT_TRUE(model.passwordMessageIsError());
    EXPECT_TRUE(userUpdates().isEmpty());

    // Six characters pass the page; the server's minimum of eight refuses them, and says so.
    model.setNewPassword(u"  abcdef  "_s);
    model.setConfirmPassword(u"abcdef"_s);
    model.updatePassword();
    // Busy is set before the call returns, so the button is already locked while the request is on
    // its way.
    EXPECT_TRUE(model.updatingPassword());
    EXPECT_EQ(model.passwordLabel(), en(u"settings_account_updating"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !model.updatingPassword(); }));
    QList<QJsonObject> sent = userUpdates();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(u"password"_s), u"abcdef"_s) << "sent without the blanks";
    EXPECT_TRUE(model.passwordMessageIsError());
    // The server's refusal is translated first and then placed as the detail inside the page's own
    // sentence.
    EXPECT_EQ(model.passwordMessage(), en(u"settings_account_error_error_updating_password"_s,
                                          {{u"error"_s, en(u"auth_error_weak_password"_s)}}));
    EXPECT_EQ(model.newPassword(), u"  abcdef  "_s) << "a failure keeps the fields";

    // Only the first field has blanks around it, so this also shows that both are trimmed before
    // they are compared.
    model.setNewPassword(u" abcdefgh "_s);
    model.setConfirmPassword(u"abcdefgh"_s);
    model.updatePassword();
    ASSERT_TRUE(backend.waitUntil([&] { return !model.updatingPassword(); }));
    sent = userUpdates();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(u"password"_s), u"abcdefgh"_s);
    EXPECT_FALSE(model.passwordMessageIsError());
    EXPECT_EQ(model.passwordMessage(), en(u"settings_account_password_successfully_updated"_s));
    EXPECT_EQ(model.newPassword(), QString());
    EXPECT_EQ(model.confirmPassword(), QString());
    // Signing in at the server proves that the trimmed password was really stored; the success
    // line alone would not show that.
    EXPECT_EQ(backend.authErrorCode(backend.client.signInWithPassword(backend.user.email, u"abcdefgh"_s)), QString())
        << "the new password signs in";
}

TEST_F(AccountPage, TheResetLinkGoesToTheAccountsAddress)
{
    SettingsAccountModel model(&state);
    // The edited field is not yet saved, so the link has to go to the address the account has now
    // and not to the one typed here.
    model.setEmail(u"someone.else@example.com"_s);
    model.sendPasswordResetEmail();
    EXPECT_EQ(model.resetLabel(), en(u"settings_account_sending"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !model.sendingReset(); }));
    EXPECT_FALSE(model.passwordMessageIsError()) << model.passwordMessage().toStdString();
    EXPECT_EQ(model.passwordMessage(), en(u"settings_account_password_reset_link_sent"_s, {{u"email"_s, backend.user.email}}));
    const QList<HttpRequest> sent = backend.takeRequests("POST", u"/auth/v1/recover"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body.value_or(QByteArray())).object().value(u"email"_s),
        backend.user.email);
}

TEST_F(AccountPage, TheProfileSavesTheNameAloneForTheSameAddressAndNeverWithAnEmptyOne)
{
    SettingsAccountModel model(&state);
    EXPECT_EQ(model.email(), backend.user.email) << "filled from the account";

    // A changed name goes with a blank address, so that the refusal is shown to stop the whole
    // save and not just the address.
    model.setName(u"  Ada Lovelace "_s);
    model.setEmail(u"   "_s);
    model.saveAccountChanges();
    EXPECT_EQ(model.accountMessage(), en(u"settings_account_email_address_cannot_empty"_s));
    EXPECT_TRUE(model.accountMessageIsError());
    EXPECT_FALSE(model.savingAccount());
    EXPECT_TRUE(userUpdates().isEmpty()) << "not even the name";

    // Blanks around the unchanged address are trimmed away, so the request below carries the name
    // and no e-mail.
    model.setEmail(u" "_s + backend.user.email + u" "_s);
    model.saveAccountChanges();
    EXPECT_TRUE(model.savingAccount());
    EXPECT_EQ(model.accountMessage(), QString());
    ASSERT_TRUE(backend.waitUntil([&] { return !model.savingAccount(); }));
    const QList<QJsonObject> sent = userUpdates();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent.first().contains(u"email"_s));
    EXPECT_EQ(sent.first().value(u"data"_s).toObject().value(u"display_name"_s), u"Ada Lovelace"_s);
    EXPECT_FALSE(model.accountMessageIsError());
    EXPECT_EQ(model.accountMessage(), en(u"settings_account_account_details_saved_successfully"_s));
    EXPECT_EQ(model.displayName(), u"Ada Lovelace"_s);
    EXPECT_EQ(model.initial(), u"A"_s);
}

TEST_F(AccountPage, AFailedProfileWriteShowsNoSuccessLine)
{
    SettingsAccountModel model(&state);
    model.setName(u"Grace"_s);
    model.saveAccountChanges();
    // The failure is switched on after the call but before the event loop runs again, and it is
    // picked by the field name in the update. The empty list further down lifts it.
    backend.server().failRequestsContaining({u"display_name"_s});
    ASSERT_TRUE(backend.waitUntil([&] { return !model.savingAccount(); }));
    backend.server().failRequestsContaining({});
    // Neither success nor error shows on the card, since the state already reports the failure in
    // a snack bar; a line here would tell it twice.
    EXPECT_EQ(model.accountMessage(), QString()) << "the state's error alone";
    EXPECT_FALSE(model.saveLabel().isEmpty());
    // The snack bar may arrive after the model stops being busy, so it gets a wait of its own.
    ASSERT_TRUE(backend.waitUntil([&] { return !snackBars.texts.isEmpty(); }));
    EXPECT_TRUE(snackBars.texts.first().contains(en(u"app_state_error_update_profile"_s)))
        << snackBars.texts.first().toStdString();
}

TEST_F(AccountPage, APictureOverTheLimitOrNotAnImageUploadsNothing)
{
    SettingsAccountModel model(&state);

    QByteArray huge = onePixelPng();
    // One byte over the limit, with a valid PNG signature in front, so only the size can be the
    // reason for the refusal.
    huge.append(QByteArray(kAttachmentMaxBytes + 1 - huge.size(), '\0'));
    dialogs.openAnswer = ChosenFile {writeFile(u"huge.png"_s, huge), {}};
    model.pickAndUploadAvatar();
    ASSERT_TRUE(backend.waitUntil([&] { return !model.accountMessage().isEmpty(); }));
    EXPECT_EQ(model.accountMessage(), u"The file is larger than 10.0 MB."_s);
    EXPECT_TRUE(model.accountMessageIsError());
    EXPECT_FALSE(model.uploadingAvatar());

    dialogs.openAnswer = ChosenFile {writeFile(u"notes.png"_s, "plain words, not a picture"), {}};
    model.pickAndUploadAvatar();
    // The message of the first refusal is still there, so waiting for a message would return at
    // once. The dialog counters tell the second pick from the first, and the extra turn lets the
    // model read the file.
    ASSERT_TRUE(backend.waitUntil([&] { return dialogs.opened == 2 && dialogs.open == 0; }));
    nextTurn();
    EXPECT_EQ(model.accountMessage(), en(u"settings_account_error_avatar_not_image"_s));
    EXPECT_EQ(uploads(), 0);

    // Cancelling the dialog changes nothing.
    dialogs.openAnswer.reset();
    model.pickAndUploadAvatar();
    ASSERT_TRUE(backend.waitUntil([&] { return dialogs.opened == 3 && dialogs.open == 0; }));
    nextTurn();
    // The line is still that of the earlier refusal: a cancelled pick neither clears nor replaces
    // it.
    EXPECT_EQ(model.accountMessage(), en(u"settings_account_error_avatar_not_image"_s));
    EXPECT_FALSE(model.uploadingAvatar());
}

TEST_F(AccountPage, APictureIsUploadedByItsContentAndRemoved)
{
    SettingsAccountModel model(&state);
    EXPECT_FALSE(model.hasAvatar());
    // A PNG under a .jpeg name, so that the extension and the content disagree and the upload path
    // shows which of them is used.
    dialogs.openAnswer = ChosenFile {writeFile(u"holiday.jpeg"_s, onePixelPng()), {}};
    model.pickAndUploadAvatar();
    // Uploading begins after the dialog has answered, so it is waited for here. Removing a picture
    // needs no dialog and is busy as soon as the call returns.
    ASSERT_TRUE(backend.waitUntil([&] { return model.uploadingAvatar(); }));
    EXPECT_EQ(model.uploadLabel(), en(u"settings_account_uploading"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !model.uploadingAvatar(); }));
    EXPECT_EQ(model.accountMessage(), QString());
    EXPECT_EQ(uploads(), 1);
    bool png = false;
    for (const HttpRequest &request : backend.requests)
        png = png || (request.path.startsWith(u"/storage/v1/object/avatars/"_s) && request.path.endsWith(u".png"_s));
    EXPECT_TRUE(png) << "named by its content, not by its file";
    EXPECT_TRUE(model.hasAvatar());

    model.removeAvatar();
    EXPECT_TRUE(model.uploadingAvatar());
    ASSERT_TRUE(backend.waitUntil([&] { return !model.uploadingAvatar(); }));
    EXPECT_EQ(model.accountMessage(), QString());
    EXPECT_FALSE(model.hasAvatar());
}

TEST_F(AccountPage, ARefusedDeletionKeepsTheQuestionAndAConfirmedOneEndsSignedOut)
{
    // Starts on another route, so that ending on /auth is the effect of the deletion.
    AppRouter::instance()->go(u"/home"_s);
    SettingsAccountModel model(&state);
    model.openDeleteDialog();
    ASSERT_TRUE(model.deleteDialogOpen());

    backend.server().failRequestsContaining({u"delete_user_account"_s});
    model.confirmDelete();
    EXPECT_TRUE(model.deleting());
    // A cancel during the request must be ignored; otherwise the question would close while the
    // account might still be deleted.
    model.cancelDelete();
    EXPECT_TRUE(model.deleteDialogOpen()) << "no cancel while it runs";
    ASSERT_TRUE(backend.waitUntil([&] { return !model.deleting(); }));
    backend.server().failRequestsContaining({});
    EXPECT_TRUE(model.deleteDialogOpen());
    EXPECT_TRUE(model.deleteError().startsWith(u"Could not delete the account: "_s)) << model.deleteError().toStdString();
    EXPECT_FALSE(model.deleteError().contains(u"Exception: "_s));
    EXPECT_TRUE(backend.client.hasSession());

    // The question is still open after the refusal, so it can be confirmed again without reopening
    // it. Both attempts were recorded, which gives the count of 2 below.
    model.confirmDelete();
    ASSERT_TRUE(backend.waitUntil([&] { return !model.deleteDialogOpen(); }));
    EXPECT_EQ(backend.takeRequests("POST", u"/rest/v1/rpc/delete_user_account"_s).size(), 2);
    EXPECT_FALSE(backend.client.hasSession());
    EXPECT_EQ(AppRouter::instance()->location(), u"/auth"_s);
    // The old credentials are tried directly at the server, as a missing local session would look
    // the same after a plain sign-out.
    EXPECT_EQ(backend.server().post(u"/auth/v1/token?grant_type=password"_s,
                  QJsonObject {{u"email"_s, backend.user.email}, {u"password"_s, backend.user.password}})
                  .status,
        400)
        << "the account is gone";
}

TEST_F(AccountPage, CancellingTheQuestionDeletesNothing)
{
    SettingsAccountModel model(&state);
    model.openDeleteDialog();
    model.cancelDelete();
    EXPECT_FALSE(model.deleteDialogOpen());
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/rpc/delete_user_account"_s).isEmpty());
    EXPECT_TRUE(backend.client.hasSession());
}

TEST_F(AccountPage, SigningOutEndsOnTheSignInScreen)
{
    AppRouter::instance()->go(u"/home"_s);
    SettingsAccountModel model(&state);
    model.signOut();
    ASSERT_TRUE(backend.waitUntil([&] { return !backend.client.hasSession(); }));
    // The session ends first and the route may change on a later turn, so each gets its own wait.
    ASSERT_TRUE(backend.waitUntil([&] { return AppRouter::instance()->location() == u"/auth"; }));
}

TEST_F(AccountPage, AnExportOfOneWorkspaceIsNamedAfterItAndACancelledDialogIsNoError)
{
    SettingsExportCardModel card(&state);
    EXPECT_FALSE(card.scopeShown()) << "one workspace";
    // Set although the card hides the choice for a single workspace; the file name below must
    // still carry the workspace and not "account".
    card.setAllWorkspaces(true);

    const QString target = dir.filePath(u"export.csv"_s);
    dialogs.saveAnswer = target;
    card.exportFormat(u"csv"_s);
    EXPECT_TRUE(card.busy());
    EXPECT_EQ(card.message(), en(u"settings_export_running"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !card.busy(); }));
    EXPECT_FALSE(card.isError()) << card.message().toStdString();
    EXPECT_EQ(card.message(), en(u"settings_export_saved_to"_s, {{u"path"_s, target}}));
    // The expected name is put together from parts: a slug "work" would give "kirt-export-work-",
    // then today's date as yyyy-MM-dd, then ".csv".
    const QString slug = exportSlug(state.activeWorkspace()->name);
    const QString date = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    ASSERT_EQ(dialogs.suggestedNames.size(), 1);
    EXPECT_EQ(dialogs.suggestedNames.first(), u"kirt-export-"_s + slug + u"-"_s + date + u".csv"_s)
        << "with one workspace the choice of all is void";
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // These three bytes are the UTF-8 byte order mark, which lets spreadsheet programs recognise
    // the encoding of a CSV file.
    EXPECT_TRUE(written.readAll().startsWith("\xEF\xBB\xBF")) << "the table file";

    dialogs.saveAnswer.reset();
    card.exportFormat(u"json"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return !card.busy(); }));
    EXPECT_EQ(card.message(), en(u"settings_export_cancelled"_s));
    EXPECT_FALSE(card.isError());
    // Cancelling is an ordinary outcome and takes the neutral colour, not the one for errors.
    EXPECT_EQ(card.messageColor(), ThemeTokens::instance()->primary());
}

TEST_F(AccountPage, AnImportReportsItsCountsAndAReadFailureLeavesTheButtonUsable)
{
    SettingsImportCardModel card(&state);
    // Three rows follow the header. The last has notes but no title and is skipped, hence 2
    // imported and 1 skipped below.
    dialogs.openAnswer = ChosenFile {writeFile(u"list.csv"_s, "title,notes\nFirst,a\nSecond,b\n,c\n"), {}};
    card.runImport();
    EXPECT_TRUE(card.busy());
    EXPECT_EQ(card.buttonLabel(), en(u"import_running"_s));
    ASSERT_TRUE(backend.waitUntil([&] { return !card.busy(); }));
    EXPECT_FALSE(card.isError()) << card.message().toStdString();
    EXPECT_EQ(card.message(), en(u"import_done_skipped"_s, {{u"count"_s, 2}, {u"skipped"_s, 1}}));
    EXPECT_EQ(card.messageColor(), ThemeTokens::instance()->success());

    // A cancelled pick leaves the card as it was.
    dialogs.openAnswer.reset();
    card.runImport();
    ASSERT_TRUE(backend.waitUntil([&] { return !card.busy(); }));
    // The counts of the import before are gone, as a cancelled outcome has an empty text.
    EXPECT_EQ(card.message(), QString());

    // The file is gone by the time it is read: the failure shows, and the card is usable again.
    dialogs.openAnswer = ChosenFile {dir.filePath(u"vanished.csv"_s), {}};
    card.runImport();
    ASSERT_TRUE(backend.waitUntil([&] { return !card.busy(); }));
    EXPECT_TRUE(card.isError());
    EXPECT_FALSE(card.message().isEmpty());
    EXPECT_EQ(card.messageColor(), ThemeTokens::instance()->danger());
    EXPECT_EQ(card.buttonLabel(), en(u"import_pick_file"_s));
    // The state keeps a running flag of its own beside the busy card. It has to be released on a
    // failure too, and the import that follows shows that a new one can start.
    EXPECT_FALSE(state.importRunning());

    dialogs.openAnswer = ChosenFile {writeFile(u"one.csv"_s, "title\nThird\n"), {}};
    card.runImport();
    ASSERT_TRUE(backend.waitUntil([&] { return !card.busy(); }));
    EXPECT_EQ(card.message(), en(u"import_done"_s, {{u"count"_s, 1}}));
}

// --- The page in a window

TEST_F(AccountPage, ThePageFillsItsFieldsAndShowsEachResultLine)
{
    load();
    SettingsAccountModel *model = page();
    ASSERT_NE(model, nullptr);
    // The view is checked by the properties of its items, which shows that the bindings reach the
    // fields and not just that the model is right.
    EXPECT_EQ(item(u"emailField"_s)->property("text").toString(), backend.user.email);
    EXPECT_TRUE(item(u"emailField"_s)->isEnabled()) << "an account with a password";
    EXPECT_FALSE(item(u"emailLocked"_s)->isVisible());
    EXPECT_FALSE(item(u"signInMethodRow"_s)->isVisible()) << "no Google sign-in";
    EXPECT_FALSE(item(u"removeAvatar"_s)->isVisible()) << "no picture yet";
    EXPECT_TRUE(item(u"avatarInitial"_s)->isVisible());
    EXPECT_FALSE(item(u"accountMessage"_s)->isVisible());
    EXPECT_FALSE(item(u"passwordMessage"_s)->isVisible());

    // A short password typed into the field is refused in the password card.
    typeInto(u"newPasswordField"_s, u"abc"_s);
    EXPECT_EQ(model->newPassword(), u"abc"_s);
    tap(u"updatePassword"_s);
    EXPECT_TRUE(item(u"passwordMessage"_s)->isVisible());
    // The search starts inside the password message, because the account message contains an item
    // with the same name.
    EXPECT_EQ(ViewHarness::findItem(item(u"passwordMessage"_s), u"resultText"_s)->property("text").toString(),
        en(u"settings_account_new_password_must_at"_s));
    harness.screenshotEveryLook(u"settings-account-password-error"_s);

    // The eye shows the typed text.
    EXPECT_EQ(item(u"newPasswordField"_s)->property("echoMode").toInt(), 2 /* Password */);
    QQuickItem *eye = ViewHarness::findItem(item(u"newPasswordField"_s), u"eyeButton"_s);
    ASSERT_NE(eye, nullptr);
    // Clicks the first child of the eye button, or the button itself when it has no children.
    harness.click(eye->childItems().value(0, eye));
    nextTurn();
    EXPECT_TRUE(model->showNewPassword());
    EXPECT_EQ(item(u"newPasswordField"_s)->property("echoMode").toInt(), 0 /* Normal */);

    // An empty address stops the save, in the account details card.
    QQuickItem *email = item(u"emailField"_s);
    email->forceActiveFocus();
    // The address is emptied in the field and in the model rather than typed away, so both are
    // blank by the time the save reads it.
    email->setProperty("text", QString());
    model->setEmail(QString());
    tap(u"saveAccount"_s);
    EXPECT_TRUE(item(u"accountMessage"_s)->isVisible());
    harness.screenshotEveryLook(u"settings-account-details-error"_s);

    model->setEmail(backend.user.email);
    tap(u"saveAccount"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return !model->savingAccount(); }));
    nextTurn();
    EXPECT_EQ(ViewHarness::findItem(item(u"accountMessage"_s), u"resultText"_s)->property("text").toString(),
        en(u"settings_account_account_details_saved_successfully"_s));
    model->setNewPassword(u"abcdefgh"_s);
    model->setConfirmPassword(u"abcdefgh"_s);
    tap(u"updatePassword"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return !model->updatingPassword(); }));
    nextTurn();
    // The passwords were set on the model alone, and the model clears them after success; an empty
    // field shows that the change travels back to the view.
    EXPECT_EQ(item(u"newPasswordField"_s)->property("text").toString(), QString()) << "the field follows the model";
    harness.screenshotEveryLook(u"settings-account-success"_s);
}

TEST_F(AccountPage, ThePictureShowsOnceUploadedWithItsRemoveButton)
{
    dialogs.openAnswer = ChosenFile {writeFile(u"me.png"_s, onePixelPng()), {}};
    load();
    harness.screenshotEveryLook(u"settings-account-no-picture"_s);
    tap(u"uploadAvatar"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return page()->uploadingAvatar(); }));
    nextTurn();
    EXPECT_TRUE(item(u"avatarBusy"_s)->isVisible());
    EXPECT_FALSE(item(u"uploadAvatar"_s)->isEnabled());
    ASSERT_TRUE(backend.waitUntil([&] { return !page()->uploadingAvatar(); }));
    // The picture loads on its own after the upload has ended, so the test polls, with a fresh
    // frame each time. The letter has to stay until the picture is ready, or the circle would be
    // blank in between.
    ASSERT_TRUE(ViewHarness::waitFor([&] {
        nextTurn();
        return item(u"avatarShown"_s)->property("status").toInt() == 1 /* Ready */
            && !item(u"avatarInitial"_s)->isVisible();
    }));
    EXPECT_TRUE(item(u"removeAvatar"_s)->isVisible());
    harness.screenshotEveryLook(u"settings-account-picture"_s);

    tap(u"removeAvatar"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return !page()->uploadingAvatar(); }));
    nextTurn();
    EXPECT_FALSE(item(u"removeAvatar"_s)->isVisible());
    EXPECT_TRUE(item(u"avatarInitial"_s)->isVisible());
}

TEST_F(AccountPage, TheDeleteQuestionIgnoresATapBesideItAndShowsARefusal)
{
    // The delete button lies below the password card, so the window has to be taller for the click
    // to reach it.
    load(QSize(780, 1700));
    tap(u"deleteAccount"_s);
    ASSERT_NE(harness.find(u"deleteTitle"_s), nullptr);
    // A tap on the barrier beside the card leaves it open.
    harness.moveMouseTo(QPointF(5, 5));
    QQuickItem *barrier = harness.find(u"barrier"_s);
    ASSERT_NE(barrier, nullptr);
    // Near the corner of the barrier, well away from the card in the middle.
    harness.click(barrier, QPointF(5, 5));
    nextTurn();
    EXPECT_TRUE(page()->deleteDialogOpen());
    harness.screenshotEveryLook(u"settings-account-delete-dialog"_s);

    backend.server().failRequestsContaining({u"delete_user_account"_s});
    harness.click(ViewHarness::findItem(item(u"deleteFooter"_s), u"primary"_s));
    // Waits for the error text and not for the dialog, which stays open after a refusal.
    ASSERT_TRUE(backend.waitUntil([&] { return !page()->deleteError().isEmpty(); }));
    backend.server().failRequestsContaining({});
    nextTurn();
    EXPECT_TRUE(item(u"deleteError"_s)->isVisible());
    harness.screenshotEveryLook(u"settings-account-delete-refused"_s);

    harness.click(ViewHarness::findItem(item(u"deleteFooter"_s), u"cancel"_s));
    nextTurn();
    EXPECT_FALSE(page()->deleteDialogOpen());
    // The title is no longer found at all, so the dialog was removed and not merely hidden.
    EXPECT_EQ(harness.find(u"deleteTitle"_s), nullptr);
    EXPECT_TRUE(backend.client.hasSession());
}

TEST_F(AccountPage, WhileAnExportRunsTheFormatRowsAreDimmedAndIgnoreTaps)
{
    load(QSize(780, 1700));
    // Holding the save dialog keeps the export running for as long as needed, so the dimmed rows
    // can be checked without a race.
    dialogs.holdSave = true;
    dialogs.saveAnswer = dir.filePath(u"held.json"_s);
    tap(u"format_json"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return dialogs.open == 1; }));
    nextTurn();
    for (const QString &key : {u"json"_s, u"md"_s, u"csv"_s}) {
        QQuickItem *row = item(u"format_"_s + key);
        EXPECT_DOUBLE_EQ(row->opacity(), 0.5) << key.toStdString();
        EXPECT_FALSE(row->isEnabled()) << key.toStdString();
    }
    // The taps go to disabled rows. A second export would have asked for a path and added a
    // suggested name, so the list must stay at one.
    tap(u"format_csv"_s);
    tap(u"format_md"_s);
    EXPECT_EQ(dialogs.suggestedNames.size(), 1) << "no second export";
    harness.screenshot(u"settings-account-exporting"_s);

    dialogs.holdSave = false;
    ASSERT_TRUE(backend.waitUntil([&] { return dialogs.open == 0; }));
    nextTurn();
    EXPECT_DOUBLE_EQ(item(u"format_csv"_s)->opacity(), 1.0);
    EXPECT_TRUE(item(u"exportMessage"_s)->isVisible());

    // The card speaks the language its export began in: each look exports once more.
    for (const bool dark : {false, true}) {
        for (const bool german : {false, true}) {
            setLook(dark, german);
            // Covers both result lines with the same loop: the English looks save a file, the
            // German ones cancel the dialog.
            dialogs.saveAnswer = german ? std::nullopt : std::optional(dir.filePath(u"again.md"_s));
            tap(u"format_md"_s);
            // The dialog closes before the file is written, so the card has to be idle as well;
            // otherwise the picture could catch the running line.
            ASSERT_TRUE(backend.waitUntil([&] { return dialogs.open == 0 && !exporting(); }));
            nextTurn();
            harness.screenshot(u"settings-account-exported-"_s + (dark ? u"dark-"_s : u"light-"_s) + (german ? u"de"_s : u"en"_s));
        }
    }
    setLook(false, false);
}

} // namespace
} // namespace kirt
