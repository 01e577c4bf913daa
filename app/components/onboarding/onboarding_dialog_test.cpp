// The first-run dialog's rules: the day preview's fixed strip, and the three steps against the
// real local backend (name, picture, calendar start, the start choices and the import), with
// the onboarding left pending when the dialog goes before a choice.

#include "onboarding_dialog_model.h"

#include "app_translations.h"
#include "functions/file_types.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/onboarding_controller.h"
#include "integrations/file_dialogs.h"
#include "testing/opened_urls.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Checks the preview strip as plain arithmetic, then drives OnboardingDialogModel from step to
// step with a local backend behind it. The dialog tests call load() to reach a pending onboarding,
// build their own model over the fixture's AppState, and compare the model's properties, the state
// and the requests the backend recorded. Calls such as choose() and importFile() set their busy
// value before they return, so the tests read it at once and then turn the event loop until the
// work is done.
TEST(DayPreview, TheStripSharesTheDayAsTheExampleMinutes)
{
    // The width is 480 for the blocks plus five gaps of 4, so a block gets one unit per minute: 40
    // + 60 + 90 + 90 + 90 + 110 = 480.
    const QList<DayPreviewBlock> blocks = dayPreviewBlocks(480 + 5 * 4, 4);
    ASSERT_EQ(blocks.size(), 6);
    const QList<DayPreviewBlock> expected {{40, true}, {60, false}, {90, true}, {90, false}, {90, true}, {110, false}};
    EXPECT_EQ(blocks, expected);
    // 220 is the sum of the blocks flagged true, 40 + 90 + 90, and the translated text has to
    // state the same figure.
    EXPECT_EQ(dayPreviewFreeMinutes(), 220) << "3 h 40 min";
    EXPECT_EQ(AppTranslations::t(u"onboarding_preview_free"_s, false), u"Free today: 3 h 40 min"_s);
    // Narrower than the gaps, no block goes below nothing.
    for (const DayPreviewBlock &block : dayPreviewBlocks(10, 4))
        EXPECT_EQ(block.width, 0);
}

// The desktop's open dialog, answered by the test.
class AnsweringDialogs final : public FileDialogs {
public:
    std::optional<ChosenFile> openAnswer;
    // Dialogs shown and not yet answered.
    int open = 0;

    AnsweringDialogs() { setCurrent(this); }
    ~AnsweringDialogs() override { setCurrent(nullptr); }

    // Like the desktop's dialog, it answers on a later turn of the event loop, once the user
    // has picked: until then the step shows that it waits.
    QCoro::Task<std::optional<ChosenFile>> openFile(std::optional<FileTypeGroup>) override
    {
        // The answer is copied before the wait, so a test may change openAnswer for the next pick
        // while this one is still open.
        std::optional<ChosenFile> answer = openAnswer;
        ++open;
        QTimer picking;
        picking.setSingleShot(true);
        picking.start(0);
        // The counter is written again after this wait, so the object must outlive the dialogs it
        // has shown; the fixture's destructor waits for the counter to reach 0.
        co_await picking;
        --open;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(QString, std::optional<FileTypeGroup>) override
    {
        co_return std::nullopt;
    }
};

// The smallest PNG: a 1 × 1 transparent pixel.
QByteArray onePixelPng()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

class OnboardingDialog : public ::testing::Test {
protected:
    OnboardingDialog() { messenger.mount(&host); }
    ~OnboardingDialog() override
    {
        // Work started by a test can outlive its model, so the members are kept until the state is
        // idle and no dialog is open. The 5000 ms limit keeps a stuck task from hanging the run.
        QElapsedTimer waited;
        waited.start();
        while ((state.onboardingBusy() || dialogs.open > 0) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // A new account whose board is empty: the onboarding is pending.
    void load()
    {
        // Seeding comes last: the waits before it let the user data, the active workspace and any
        // onboarding work begun by the session start settle first.
        state.startSession();
        ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
        backend.run(state.maybeSeedDemoBoard());
        ASSERT_TRUE(state.isOnboardingPending());
    }
    void settle(const std::function<bool()> &busy) { ASSERT_TRUE(backend.waitUntil([&] { return !busy(); })); }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The state keeps pointers to the backend and the messenger. Members are destroyed in reverse
    // order, so declaring it after them makes it go first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    AnsweringDialogs dialogs;
    QTemporaryDir dir;
};

TEST_F(OnboardingDialog, AnUnchangedOrEmptyNameIsNotSavedAndANewOneIs)
{
    load();
    OnboardingDialogModel model(&state);
    EXPECT_EQ(model.step(), OnboardingDialogModel::Welcome);

    backend.requests.clear();
    model.setName(u"   "_s);
    model.next();
    EXPECT_EQ(model.step(), OnboardingDialogModel::Calendar);
    EXPECT_TRUE(backend.takeRequests("PUT", u"/auth/v1/user"_s).isEmpty());

    // Back at the welcome step the field starts afresh from the account's name.
    model.back();
    EXPECT_EQ(model.step(), OnboardingDialogModel::Welcome);
    EXPECT_EQ(model.name(), state.userName());

    model.setName(u"  Ada Lovelace "_s);
    model.next();
    EXPECT_TRUE(model.saving());
    // This press comes while the save is running and has to be swallowed. If it counted, there
    // would be a second PUT or the model would end up past the step awaited below.
    model.next();
    // With a name to save, the step changes after the save, so the wait covers both the flag and
    // the step.
    settle([&] { return model.saving() || model.step() != OnboardingDialogModel::Calendar; });
    // The last check of this test expects no PUT, so it relies on this call having taken the
    // recorded one away.
    EXPECT_EQ(backend.takeRequests("PUT", u"/auth/v1/user"_s).size(), 1) << "one save for two presses";
    EXPECT_EQ(state.userName(), u"Ada Lovelace"_s);
    EXPECT_TRUE(state.hasOwnDisplayName());

    // The same name again, now held by the account, is not saved a second time.
    model.back();
    model.next();
    EXPECT_EQ(model.step(), OnboardingDialogModel::Calendar);
    EXPECT_TRUE(backend.takeRequests("PUT", u"/auth/v1/user"_s).isEmpty());
}

TEST_F(OnboardingDialog, APictureIsCheckedByContentAndSizeBeforeItIsUploaded)
{
    load();
    OnboardingDialogModel model(&state);
    backend.requests.clear();

    model.uploadAvatar("GIF? no, just text named like a picture");
    EXPECT_EQ(model.avatarError(), AppTranslations::t(u"settings_account_error_avatar_not_image"_s, state.isGerman()));
    EXPECT_FALSE(model.uploading());

    // A valid picture with kAttachmentMaxBytes zeros behind it passes the content check and
    // exceeds the limit by exactly the picture's own length, so the error is the one about size.
    QByteArray huge = onePixelPng();
    huge.append(QByteArray(kAttachmentMaxBytes, '\0'));
    model.uploadAvatar(huge);
    EXPECT_EQ(model.avatarError(),
        AppTranslations::t(u"file_too_large"_s, state.isGerman(), {{u"limit"_s, u"10.0 MB"_s}}));
    EXPECT_FALSE(model.uploading());

    // A picture picked in the dialog goes up as a PNG, whatever its file was called.
    dialogs.openAnswer = ChosenFile {writeFile(u"holiday.jpeg"_s, onePixelPng()), {}};
    model.pickAvatar();
    // The dialog answers on a later turn, so the upload has not begun right after the pick;
    // without this wait the settle() below could end too early.
    ASSERT_TRUE(backend.waitUntil([&] { return model.uploading(); }));
    EXPECT_EQ(model.avatarError(), QString());
    settle([&] { return model.uploading(); });
    EXPECT_EQ(model.avatarError(), QString());
    bool uploaded = false;
    for (const HttpRequest &request : backend.requests)
        uploaded = uploaded || (request.path.startsWith(u"/storage/v1/object/"_s) && request.path.endsWith(u".png"_s));
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(backend.waitUntil([&] { return !model.avatarUrl().isEmpty(); }));

    // A cancelled pick changes nothing.
    dialogs.openAnswer.reset();
    model.pickAvatar();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.uploading());
    EXPECT_EQ(model.avatarError(), QString());
}

TEST_F(OnboardingDialog, WhileAServiceStartsItsTileSpinsAndOnlyBackStaysOpen)
{
    load();
    testing::OpenedUrls opened;
    OnboardingDialogModel model(&state);
    model.next();
    ASSERT_EQ(model.step(), OnboardingDialogModel::Calendar);
    model.startGoogle();
    EXPECT_EQ(model.busyService(), u"google"_s);
    EXPECT_FALSE(model.serviceTilesEnabled());
    model.startM365();
    EXPECT_EQ(model.busyService(), u"google"_s) << "the other tiles take no clicks";
    model.skip();
    EXPECT_EQ(model.step(), OnboardingDialogModel::Calendar) << "skip is off meanwhile";
    settle([&] { return !model.busyService().isEmpty(); });
    EXPECT_TRUE(model.serviceTilesEnabled());

    model.startGoogle();
    model.back();
    EXPECT_EQ(model.step(), OnboardingDialogModel::Welcome) << "back stays open";
    EXPECT_TRUE(model.busyService().isEmpty());
    // back() frees the model at once, but the start it left behind may still be running in the
    // state, so this wait looks at the state's flag.
    settle([&] { return state.onboardingBusy(); });
}

TEST_F(OnboardingDialog, TheExampleTasksEndTheOnboardingAndLockTheStepUntilThen)
{
    load();
    OnboardingDialogModel model(&state);
    QSignalSpy done(&model, &OnboardingDialogModel::done);
    model.next();
    model.skip();
    ASSERT_EQ(model.step(), OnboardingDialogModel::Start);
    model.choose(u"demo"_s);
    EXPECT_EQ(model.busyChoice(), u"demo"_s);
    EXPECT_FALSE(model.choiceTilesEnabled());
    // Both calls must have no effect while the demo choice runs: neither the step nor the busy
    // choice may change.
    model.back();
    model.choose(u"empty"_s);
    EXPECT_EQ(model.step(), OnboardingDialogModel::Start);
    EXPECT_EQ(model.busyChoice(), u"demo"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return !done.isEmpty(); }));
    EXPECT_EQ(done.size(), 1);
    EXPECT_FALSE(state.isOnboardingPending());
    EXPECT_EQ(state.nodes().size(), 5);
    EXPECT_TRUE(state.demoBoardActive());
}

TEST_F(OnboardingDialog, ACancelledOrEmptyImportStaysOnTheStepAndARealOneFinishes)
{
    load();
    OnboardingDialogModel model(&state);
    QSignalSpy done(&model, &OnboardingDialogModel::done);
    model.next();
    model.skip();

    dialogs.openAnswer.reset();
    model.importFile();
    EXPECT_EQ(model.busyChoice(), u"import"_s);
    settle([&] { return !model.busyChoice().isEmpty(); });
    EXPECT_EQ(model.startError(), QString()) << "a cancelled pick is no error";

    // A header row alone holds no task: that is reported as an error, and the dialog stays open
    // for another try.
    dialogs.openAnswer = ChosenFile {writeFile(u"empty.csv"_s, "title,notes\n"), {}};
    model.importFile();
    settle([&] { return !model.busyChoice().isEmpty(); });
    EXPECT_EQ(model.startError(), AppTranslations::t(u"import_error_empty"_s, state.isGerman()));
    EXPECT_TRUE(done.isEmpty());
    EXPECT_TRUE(state.isOnboardingPending());

    dialogs.openAnswer = ChosenFile {writeFile(u"tasks.csv"_s, "title,notes\nFirst,a\nSecond,b\n"), {}};
    model.importFile();
    // The empty file's error is cleared as the new attempt starts, before the dialog has answered.
    EXPECT_EQ(model.startError(), QString());
    ASSERT_TRUE(backend.waitUntil([&] { return !done.isEmpty(); }));
    EXPECT_FALSE(state.isOnboardingPending());
    EXPECT_EQ(state.nodes().size(), 2);
}

TEST_F(OnboardingDialog, ClosingBeforeAChoiceKeepsTheOnboardingPendingAndTheSavedName)
{
    load();
    {
        OnboardingDialogModel model(&state);
        model.setName(u"Grace"_s);
        model.next();
        // The save has to be over before skip(), which is meant for the calendar step that follows
        // it.
        settle([&] { return model.saving(); });
        model.skip();
    }
    EXPECT_TRUE(state.isOnboardingPending());
    EXPECT_EQ(state.userName(), u"Grace"_s);
    EXPECT_TRUE(state.nodes().isEmpty());
}

} // namespace
} // namespace kirt
