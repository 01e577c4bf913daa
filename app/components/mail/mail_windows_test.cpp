// The inbox, its detail pane and the meeting windows, driven through their views against the
// local backend, with a real IMAP server behind the mail function.

#include "email_detail_model.h"
#include "email_inbox_model.h"
#include "mail_windows.h"
#include "meeting_detail_model.h"
#include "synced_event_detail_model.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/node_file_service.h"
#include "integrations/sync_coordinator.h"
#include "models/calendar_account.h"
#include "models/calendar_event_item.h"
#include "models/email_account.h"
#include "models/email_message.h"
#include "models/meeting.h"
#include "models/node.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/mail_backend.h"
#include "testing/mail_samples.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QJsonArray>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

// An empty page in the theme's colour. The windows need an item that already sits in a
// QQuickWindow as their context, and this root is that item.
constexpr const char *pageQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    color: Theme.page
}
)";

// Installs the store as the shared preferences for as long as this object lives, then sets them
// back to null. It has to be destroyed before the store, or the shared pointer would dangle for a
// moment.
struct InstalledPrefs {
    explicit InstalledPrefs(DeviceStore *store) { setSharedPrefs(store); }
    ~InstalledPrefs() { setSharedPrefs(nullptr); }
};

// Gives each picture its own file name ending, so the looks do not overwrite one another: a dark,
// German look gives "DarkGerman", a light, English one "LightEnglish".
QString suffixOf(const Look &look)
{
    return QString::fromLatin1(look.dark ? "Dark" : "Light") + QString::fromLatin1(look.german ? "German" : "English");
}

// Reads the first argument of each recorded signal, which is the text of the snack bar, in the
// order shown. The spy must watch a signal that has at least one argument.
QStringList snackTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &shown : spy)
        texts.append(shown.first().toString());
    return texts;
}

// A new user with one or two IMAP mailboxes on a real server, the app's state over the local
// backend, and the inbox window opened the way the home page opens it.
class InboxWindow : public ::testing::Test {
protected:
    // Builds the chain from the bottom up: backend, client, sync and file services, then the state
    // that holds plain pointers to them. The view harness comes last. A workspace has to be active
    // before a test adds mailboxes or notes.
    void SetUp() override
    {
        testing::startMailBackend(imap, backend, user, secrets);
        // A fatal failure inside a helper ends only that helper, so it has to be asked for here.
        // Going on would use a backend that never started.
        if (HasFatalFailure())
            return;
        client = &SupabaseService::requireClient();
        sync = std::make_unique<SyncCoordinator>(client);
        sync->setUserId(user.id);
        files = std::make_unique<NodeFileService>(client);
        messenger.mount(&host);
        state = std::make_unique<AppState>(
            AppState::Services {.client = client, .sync = sync.get(), .messenger = &messenger, .files = files.get()});
        state->_setActiveWorkspaceId(backend->personalWorkspace(user));
        harness = std::make_unique<ViewHarness>();
    }
    // Takes things down in the reverse order of SetUp, because the views use the state and the
    // state uses the services. The QML warnings are read first, while the harness still exists; it
    // is null when SetUp stopped early. Theme and language live in singletons that outlast the
    // test, so both go back to light and German for the next one.
    void TearDown() override
    {
        if (harness) {
            EXPECT_EQ(harness->warnings(), QStringList());
        }
        harness.reset();
        state.reset();
        files.reset();
        sync.reset();
        SupabaseService::shutdown();
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // Puts one mail on the IMAP server; the app sees it at its next sync. Every further mail is
    // dated an hour earlier than the one before: the first is one hour old, the third three hours.
    // So the mail delivered first is the newest and leads the inbox.
    void deliver(const QByteArray &from, const QByteArray &subject, const QString &plain,
        const QList<testing::mail::Attachment> &attachments = {}, const QString &html = QString())
    {
        testing::mail::Sample sample;
        sample.from = from;
        sample.subject = subject;
        sample.plain = plain;
        sample.html = html;
        sample.attachments = attachments;
        sample.date = QDateTime::currentDateTime().addSecs(-3600 * ++_delivered);
        imap.deliver(testing::mail::compose(sample), sample.date);
    }
    // Adds an account on the local IMAP server and waits for the result, whose status "synced"
    // means the mails are there when this returns. Calling it twice adds the same server mailbox
    // under two names. The id is taken from the last account in the state, and is empty when there
    // is none. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    QString addMailbox(const QString &name, const QString &color)
    {
        const EmailAccountSaveResult added = testing::runTask(state->mailController().addEmailAccount(u"imap"_s, color,
            u"alice@example.org"_s, name, [] {}, imap.password(), u"localhost"_s, imap.tlsPort(), true, imap.user()));
        EXPECT_EQ(added.status, u"synced") << added.errorKey.value_or(QString()).toStdString();
        return state->mailState().accounts.isEmpty() ? QString() : state->mailState().accounts.last().id.value_or(QString());
    }
    // Three mails: one with links and attachments of every kind, one from a sender without a
    // name, one plain.
    void deliverInbox()
    {
        namespace mail = testing::mail;
        // The newest of the three. Its HTML holds two links, one with its own wording and one
        // whose text is the address itself. Of the two attachments the PDF is an accepted type and
        // the exe a blocked one, in this order, which the attachment test relies on.
        deliver("Anna Alt <anna@example.org>", "Contract for the Leipzig office",
            u"Please sign the contract by Friday."_s,
            {{u"contract.pdf"_s, "application/pdf", mail::binaryContent(2000, 1)},
                {u"setup.exe"_s, "application/octet-stream", mail::binaryContent(900, 2)}},
            u"<p>Please sign the <a href=\"https://example.org/contract\">contract</a> by Friday, see "
            u"<a href=\"https://docs.example.org/plan\">https://docs.example.org/plan</a>.</p>"_s);
        deliver("<nobody@example.org>", "Server report", u"All systems are running."_s);
        deliver("Ben Berg <ben@example.org>", "Dinner on Thursday", u"Shall we meet at eight?"_s);
    }
    // Loads a fresh page of the given size and opens the inbox over it. Settling lets the bindings
    // and the layout finish, so callers can look for items at once. A failure is recorded but does
    // not stop the test, hence the null checks in the callers.
    QObject *openInbox(QSize size)
    {
        QQuickItem *root = harness->load(pageQml, size);
        EXPECT_NE(root, nullptr) << harness->warnings().join(u'\n').toStdString();
        QObject *window = windows.openInbox(root);
        EXPECT_NE(window, nullptr);
        harness->settle();
        return window;
    }
    EmailInboxModel *inboxOf(QObject *window) const { return window->property("model").value<EmailInboxModel *>(); }
    // Reaches the model through the loader of the detail pane. Null while the loader has no item,
    // so ask for it after a mail has been selected and the window has settled.
    EmailDetailModel *detail() const
    {
        QQuickItem *loader = harness->find(u"inboxDetailLoader"_s);
        QQuickItem *pane = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
        return pane ? pane->property("model").value<EmailDetailModel *>() : nullptr;
    }
    // A missing item counts as not shown. isVisible also takes the parents into account, so an
    // item inside a hidden pane is not shown either.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness->find(name);
        return found && found->isVisible();
    }
    // Returns the first match. With two accounts on the same server every subject occurs twice,
    // and this gives the copy that comes first in the state. Empty when no mail has the subject.
    QString idOfSubject(const QString &subject) const
    {
        for (const EmailMessage &message : state->mailState().messages) {
            if (message.subject == subject)
                return message.id;
        }
        return QString();
    }
    // The extras are in once the mail's attachments have a value, even an empty list, and the
    // loading mark is gone. The mail is looked up again on every poll, since a reference kept
    // across the wait could point into a list that has since changed.
    void waitForExtras(const QString &id)
    {
        EXPECT_TRUE(ViewHarness::waitFor([&] {
            for (const EmailMessage &message : state->mailState().messages) {
                if (message.id == id)
                    return message.attachments.has_value() && !state->isLoadingMailExtras(id);
            }
            return false;
        }));
        harness->settle();
    }

    testing::ImapServer imap;
    std::unique_ptr<testing::LocalBackend> backend;
    testing::BackendUser user;
    // The order of these members matters, since they are built from top to bottom and destroyed in
    // reverse. The folder must exist before the preferences and secrets get their paths in it, and
    // the installed pointer must be cleared before the store behind it goes.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    InstalledPrefs installed {&prefs};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    BackendClient *client = nullptr;
    std::unique_ptr<SyncCoordinator> sync;
    std::unique_ptr<NodeFileService> files;
    AppMessenger messenger;
    QObject host;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ViewHarness> harness;
    MailWindows windows;
    int _delivered = 0;
};

// Follows a first use from mailbox to note. The folder chosen in the pane is deleted before the
// note is made, so the note has to land in the folder the menu shows afterwards, not in the one
// picked earlier.
TEST_F(InboxWindow, ANewUserSeesTheMailsAndANoteLandsInTheFolderTheMenuShowed)
{
    deliverInbox();
    addMailbox(u"Work mail"_s, u"#7C3AED"_s);
    ASSERT_EQ(state->emailMessages().size(), 3);
    testing::runTask(state->addNoteFolder(u"Projects"_s));

    QObject *window = openInbox(QSize(1000, 760));
    EmailInboxModel *inbox = inboxOf(window);
    ASSERT_NE(inbox, nullptr);
    EXPECT_FALSE(inbox->narrow());
    EXPECT_EQ(inbox->rows().size(), 3);
    EXPECT_FALSE(shown(u"inboxAccountMenu"_s)) << "one mailbox has no mailbox menu";
    const QString first = state->emailMessages().first().id;
    EXPECT_EQ(inbox->selectedMessageId(), first) << "the newest mail is preselected";

    const QString contract = idOfSubject(u"Contract for the Leipzig office"_s);
    // Searched within the list, by the mail's id, because rows are named after the mail and not
    // after their position.
    QQuickItem *row = ViewHarness::findItem(harness->find(u"inboxList"_s), u"inboxRow_"_s + contract);
    ASSERT_NE(row, nullptr);
    harness->click(row);
    harness->settle();
    EXPECT_EQ(inbox->shownMessageId(), contract);
    waitForExtras(contract);
    EmailDetailModel *pane = detail();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->linkRows().size(), 2);

    pane->setMode(u"note"_s);
    pane->setFolder(u"Projects"_s);
    // The pane still has this folder as its choice when it disappears. What counts from here on is
    // shownFolder, the value after the fallback.
    testing::runTask(state->deleteNoteFolder(u"Projects"_s));
    harness->settle();
    EXPECT_EQ(pane->shownFolder(), u"General Notes"_s) << "the menu falls back to the first folder";

    pane->toggleLink(u"https://example.org/contract"_s, true);
    const std::optional<QString> title = testing::runTask(pane->createNoteFromEmail());
    ASSERT_TRUE(title);
    harness->settle();
    // Read again from the state after the conversion, as a copy. If the mail were gone, the empty
    // message would have no related node and the check below would stop the test.
    const EmailMessage converted = [&] {
        for (const EmailMessage &message : state->mailState().messages) {
            if (message.id == contract)
                return message;
        }
        return EmailMessage();
    }();
    ASSERT_TRUE(converted.relatedNodeId);
    const Node *note = state->findNodeById(*converted.relatedNodeId);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isNote());
    // A note without an area belongs to the general folder, so an unset area and the name itself
    // both pass.
    EXPECT_EQ(note->area.value_or(u"General Notes"_s), u"General Notes"_s) << "never the deleted folder";
    EXPECT_TRUE(shown(u"detailLinkedPanel"_s));
    EXPECT_TRUE(pane->linkedIsNote());
    EXPECT_TRUE(window->property("visible").toBool()) << "the inbox stays open";
}

// Covers the fallbacks of the pane, the refusal of a blocked file and what happens to the choices
// when the mail changes. The state is edited before the window opens, so the pane meets the
// incomplete mail from the start.
TEST_F(InboxWindow, TheDetailPaneShowsWhatAMailHasAndStartsEveryMailWithNothingPicked)
{
    deliverInbox();
    addMailbox(u"Work mail"_s, u"#7C3AED"_s);
    // A mail whose body has not been loaded yet, from a sender without a name.
    for (EmailMessage &message : state->mailState().messages) {
        if (message.subject == u"Server report"_s) {
            // Without a body the pane has to show the snippet, and without a sender name the
            // avatar has to show a question mark.
            message.bodyText = std::nullopt;
            message.senderName = QString();
        }
    }
    QObject *window = openInbox(QSize(1000, 760));
    EmailInboxModel *inbox = inboxOf(window);
    ASSERT_NE(inbox, nullptr);

    const QString report = idOfSubject(u"Server report"_s);
    inbox->select(report);
    harness->settle();
    EmailDetailModel *pane = detail();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->avatarLetter(), u"?"_s);
    const QString snippet = [&] {
        for (const EmailMessage &message : state->mailState().messages) {
            if (message.id == report)
                return message.snippet;
        }
        return QString();
    }();
    // Guards the next check: if the snippet were empty, an empty body would pass as equal to it.
    EXPECT_FALSE(snippet.isEmpty());
    EXPECT_EQ(pane->body(), snippet);

    QList<int> minutes;
    for (const QVariant &entry : pane->estimateEntries())
        minutes.append(entry.toMap().value(u"value"_s).toInt());
    EXPECT_EQ(minutes, (QList<int> {15, 30, 60, 90}));
    EXPECT_EQ(pane->estimate(), 30);

    const QString contract = idOfSubject(u"Contract for the Leipzig office"_s);
    inbox->select(contract);
    harness->settle();
    waitForExtras(contract);
    const QVariantList attachments = pane->attachmentRows();
    ASSERT_EQ(attachments.size(), 2);
    const QVariantMap exe = attachments[1].toMap();
    EXPECT_FALSE(exe.value(u"enabled"_s).toBool());
    EXPECT_EQ(exe.value(u"detail"_s).toString(),
        AppTranslations::t(u"email_convert_attachment_type_blocked"_s, TextLookup::instance()->isGerman()));
    // Calls the model directly, past the disabled row, so the refusal is shown to sit in the model
    // and not just in the view.
    pane->toggleAttachment(exe.value(u"key"_s).toString(), true);
    EXPECT_TRUE(pane->pickedAttachments().isEmpty()) << "a file that cannot be taken is never picked";

    // A tap on a link row picks it.
    QQuickItem *links = harness->find(u"detailLinks"_s);
    ASSERT_NE(links, nullptr);
    QQuickItem *firstLink = ViewHarness::findItem(links, u"pickRow_0"_s);
    ASSERT_NE(firstLink, nullptr);
    harness->click(firstLink);
    harness->settle();
    EXPECT_EQ(pane->pickedLinks().size(), 1);
    pane->setEstimate(60);

    // Going to another mail and back must clear the picks of this one. The estimate was set to 60
    // and not left at its default of 30, so that the last check can tell a kept value from a reset
    // one.
    inbox->select(report);
    harness->settle();
    inbox->select(contract);
    harness->settle();
    EXPECT_TRUE(pane->pickedLinks().isEmpty());
    EXPECT_TRUE(pane->pickedAttachments().isEmpty());
    EXPECT_EQ(pane->estimate(), 60) << "the estimate carries over";
}

// Both accounts read the same three mails from one server, so the inbox has six rows without a
// filter and three with the filter on one account. The mailbox menu has three entries, one more
// than there are mailboxes.
TEST_F(InboxWindow, SearchMailboxesAndTheSyncFromTheWindow)
{
    deliverInbox();
    const QString work = addMailbox(u"Work mail"_s, u"#7C3AED"_s);
    addMailbox(u"Private"_s, u"#16A34A"_s);
    QObject *window = openInbox(QSize(1000, 760));
    EmailInboxModel *inbox = inboxOf(window);
    ASSERT_NE(inbox, nullptr);
    EXPECT_TRUE(shown(u"inboxAccountMenu"_s)) << "two mailboxes have a mailbox menu";
    EXPECT_EQ(inbox->accountEntries().size(), 3);

    inbox->setAccountFilter(work);
    EXPECT_EQ(inbox->rows().size(), 3);
    inbox->setAccountFilter(QString());
    EXPECT_EQ(inbox->rows().size(), 6);

    const QString selected = inbox->selectedMessageId();
    inbox->setSearchText(u"zebra"_s);
    harness->settle();
    EXPECT_TRUE(inbox->rows().isEmpty());
    EXPECT_TRUE(shown(u"inboxEmpty"_s));
    // A search changes the rows and not the selection, so the detail pane keeps its mail even
    // though the list no longer has it.
    EXPECT_EQ(inbox->shownMessageId(), selected) << "the selected mail stays shown";

    inbox->sync();
    // Checked with no wait in between: the model must count as syncing by the time sync() returns,
    // or a second call right after it could start another one.
    ASSERT_TRUE(inbox->syncing());
    harness->settle();
    QQuickItem *syncButton = harness->find(u"inboxSync"_s);
    ASSERT_NE(syncButton, nullptr);
    EXPECT_FALSE(syncButton->isEnabled());
    int proxyCalls = 0;
    // Counts the requests to the mail function from here on, while the first sync is running. The
    // two attempts below, one through the model and one through the button, must not add a sync of
    // their own. The connection is cut after the wait because the lambda holds a reference to a
    // local counter.
    const QMetaObject::Connection counting = QObject::connect(client, &BackendClient::requestSent, client,
        [&proxyCalls](const HttpRequest &request) { proxyCalls += request.path.contains(u"email-proxy"_s) ? 1 : 0; });
    inbox->sync();
    harness->click(syncButton);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !inbox->syncing(); }));
    QObject::disconnect(counting);
    EXPECT_LE(proxyCalls, 2) << "the running sync's own calls only, no second sync";
}

// The size of the app window, then the size and the layout the inbox must have in it.
struct SizeCase {
    int width;
    int height;
    double inboxWidth;
    double inboxHeight;
    bool narrow;
};

class InboxWindowSize : public InboxWindow, public ::testing::WithParamInterface<SizeCase> { };

// Compares the model's numbers with the real card, so a view that ignored its model would fail
// too. The window opens without any mailbox, since its size does not depend on mails.
TEST_P(InboxWindowSize, TheWindowFitsTheAppWindow)
{
    const SizeCase c = GetParam();
    QObject *window = openInbox(QSize(c.width, c.height));
    EmailInboxModel *inbox = inboxOf(window);
    ASSERT_NE(inbox, nullptr);
    EXPECT_DOUBLE_EQ(inbox->inboxWidth(), c.inboxWidth);
    EXPECT_DOUBLE_EQ(inbox->inboxHeight(), c.inboxHeight);
    EXPECT_EQ(inbox->narrow(), c.narrow);
    QQuickItem *card = harness->find(u"inboxCard"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(card->width(), c.inboxWidth);
    EXPECT_DOUBLE_EQ(card->height(), c.inboxHeight);
}

// The expected sizes follow from a margin of 32 in both directions and a limit of 980 by 720. A
// window of 1000 by 700 gives 968 by 668, and 752 in height gives exactly 720. At 1200 by 900 both
// limits apply. The 628 wide inbox is narrow, the 968 wide one is not.
INSTANTIATE_TEST_SUITE_P(MailWindows, InboxWindowSize,
    ::testing::Values(SizeCase {1000, 700, 968, 668, false}, SizeCase {660, 752, 628, 720, true},
        SizeCase {1200, 900, 980, 720, false}));

// Pictures of the inbox in every look.
class InboxPictures : public InboxWindow, public ::testing::WithParamInterface<Look> { };

// Takes the pictures in the order a user would reach the states, and later ones build on earlier
// ones: the mail picked in the wide window is turned into a task, and the narrow window then shows
// that same mail. The first picture has to come before any mailbox is added.
TEST_P(InboxPictures, WideNarrowEmptyNoMatchAndPickLists)
{
    const Look look = GetParam();
    // The app's appearance and the view tokens follow one switch, as in the app.
    state->setDarkMode(look.dark);
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    const QString suffix = suffixOf(look);

    QObject *empty = openInbox(QSize(1000, 760));
    ASSERT_NE(empty, nullptr);
    harness->screenshot(u"mail-inbox-empty-"_s + suffix);
    // Closed before the next openInbox, which loads a new page for the next window.
    QMetaObject::invokeMethod(empty, "close");
    harness->settle();

    deliverInbox();
    addMailbox(u"Work mail"_s, u"#7C3AED"_s);
    addMailbox(u"Private"_s, u"#16A34A"_s);
    QObject *window = openInbox(QSize(1100, 780));
    EmailInboxModel *inbox = inboxOf(window);
    ASSERT_NE(inbox, nullptr);
    const QString contract = idOfSubject(u"Contract for the Leipzig office"_s);
    inbox->select(contract);
    harness->settle();
    // The loading line, as the pane shows it while the extras are looked for.
    harness->screenshot(u"mail-inbox-wide-"_s + suffix);
    waitForExtras(contract);
    EmailDetailModel *pane = detail();
    ASSERT_NE(pane, nullptr);
    pane->toggleLink(u"https://example.org/contract"_s, true);
    harness->settle();
    harness->screenshot(u"mail-inbox-picks-"_s + suffix);

    pane->setMode(u"note"_s);
    harness->settle();
    harness->screenshot(u"mail-inbox-note-"_s + suffix);

    // Makes a task although the pane is in note mode, because the call on the model does not go
    // through the mode's button. The picture after it shows the mail with its linked item.
    testing::runTask(pane->createTaskFromEmail());
    harness->settle();
    harness->screenshot(u"mail-inbox-linked-"_s + suffix);

    inbox->setSearchText(u"zebra"_s);
    harness->settle();
    harness->screenshot(u"mail-inbox-no-match-"_s + suffix);
    QMetaObject::invokeMethod(window, "close");
    harness->settle();

    QObject *narrow = openInbox(QSize(660, 760));
    EmailInboxModel *narrowInbox = inboxOf(narrow);
    ASSERT_NE(narrowInbox, nullptr);
    harness->screenshot(u"mail-inbox-narrow-list-"_s + suffix);
    // In the narrow layout the list and the mail share one column, so selecting a mail swaps the
    // list for the detail with its back button. The id from the wide window still holds, as the
    // mails stay in the state.
    narrowInbox->select(contract);
    harness->settle();
    EXPECT_TRUE(shown(u"inboxBack"_s));
    harness->screenshot(u"mail-inbox-narrow-detail-"_s + suffix);
}

INSTANTIATE_TEST_SUITE_P(MailWindows, InboxPictures, testing::everyLook(), testing::lookName);

// A UTC time counted from now, so the seeded events lie ahead on whatever day the tests run.
// Fractions work: 20.75 hours become 74700 seconds.
QString inHours(double hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(hours * 3600)).toString(Qt::ISODateWithMs);
}

// The meeting windows over the state of a signed-in user with synced events and a CalDAV
// meeting.
class MeetingWindows : public ::testing::Test {
protected:
    // Runs after all members are built, so the backend is signed in and the state exists. It
    // stores a connection with two events on the server, one free and one that already has a task,
    // then loads them into the state. The ids end with the user's id, which keeps users apart on
    // the shared tables.
    MeetingWindows()
    {
        messenger.mount(&host);
        // The windows report their own outcome through the app's messenger.
        AppMessenger::instance().mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        const QString userId = backend.user.id;
        const auto loaded = backend.server().post(u"/_test/calendar_connections"_s,
            QJsonObject {
                {u"m365_connections"_s,
                    QJsonArray {QJsonObject {{u"id"_s, QString(u"m365-"_s + userId)}, {u"user_id"_s, userId},
                        {u"scope_granted"_s, u"Calendars.Read"_s}}}},
                {u"calendar_events"_s,
                    QJsonArray {QJsonObject {{u"id"_s, QString(u"ev-"_s + userId)}, {u"user_id"_s, userId},
                                    {u"source"_s, u"m365"_s}, {u"source_uid"_s, u"series"_s},
                                    {u"starts_at"_s, inHours(20)}, {u"ends_at"_s, inHours(20.75)},
                                    {u"subject"_s, u"Quarterly review"_s}, {u"location"_s, u"Room 4.12"_s},
                                    {u"organizer_email"_s, u"carla@example.org"_s},
                                    {u"web_link"_s, u"https://outlook.example.org/event/1"_s}},
                        QJsonObject {{u"id"_s, QString(u"linked-"_s + userId)}, {u"user_id"_s, userId},
                            {u"source"_s, u"m365"_s}, {u"source_uid"_s, u"linked"_s}, {u"starts_at"_s, inHours(30)},
                            {u"ends_at"_s, inHours(31)}, {u"subject"_s, u"Planning"_s}, {u"task_id"_s, u"some-task"_s}}}},
            });
        EXPECT_EQ(loaded.status, 200);
        // Ties the account to the active workspace; the account id must be the same as that of the
        // connection above. It has to be stored before the load below, which is the one time this
        // fixture fetches the events.
        backend.seed(u"workspace_account_links"_s,
            QJsonArray {QJsonObject {{u"workspace_id"_s, backend.workspace}, {u"account_kind"_s, u"m365"_s},
                {u"account_id"_s, QString(u"m365-"_s + userId)}, {u"user_id"_s, userId}}});
        backend.run(state.loadM365Data());
    }
    // The members are still alive in the destructor's body, so the warnings can be read here.
    // Theme and language are shared by the whole process and go back to their defaults.
    ~MeetingWindows() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }

    // Finds an event by the start of its id, since the rest is the user's id. It returns a copy
    // that tests may change without touching the state, or an empty event when nothing matches.
    CalendarEventItem eventOf(const QString &prefix)
    {
        for (const CalendarEventItem &event : state.calendarState().m365Events) {
            if (event.id.startsWith(prefix))
                return event;
        }
        return CalendarEventItem();
    }
    // openMeeting first needs a meeting with the id, so this replaces the state's meetings with a
    // single one made from the event. As the ids are equal, the synced-event window opens. An
    // event that is not in the state would lead to the CalDAV window instead.
    QObject *openEvent(const CalendarEventItem &event)
    {
        QQuickItem *root = harness.load(pageQml, QSize(720, 640));
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        page = root;
        Meeting meeting;
        meeting.id = event.id;
        meeting.uid = event.sourceUid;
        meeting.title = event.subject.value_or(QString());
        meeting.startTime = event.startsAt;
        meeting.endTime = event.endsAt;
        state.calendarState().meetings = {meeting};
        QObject *window = windows.openMeeting(root, event.id);
        harness.settle();
        return window;
    }
    SyncedEventDetailModel *eventModel(QObject *window) const
    {
        return window ? window->property("model").value<SyncedEventDetailModel *>() : nullptr;
    }

    // The state is given pointers to the client, the sync and the messenger, so it has to be
    // declared after them and is destroyed before them.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    ViewHarness harness;
    MailWindows windows;
    QQuickItem *page = nullptr;
};

// The click has to end in a message and nothing else. Recorded requests are cleared just before
// it, so that the list holds what the click caused and not the loading done by the fixture.
TEST_F(MeetingWindows, AnEventWithATaskSaysSoAndCallsNothing)
{
    QObject *window = openEvent(eventOf(u"linked-"_s));
    SyncedEventDetailModel *event = eventModel(window);
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->linkedTask());
    QSignalSpy snacks(&AppMessenger::instance(), &AppMessenger::snackBarRequested);
    backend.requests.clear();
    harness.click(harness.find(u"meetingConvert"_s));
    harness.settle();
    EXPECT_EQ(snackTexts(snacks), QStringList {AppTranslations::t(u"m365_meeting_detail_event_already_linked_as"_s, true)});
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/rpc/create_task_from_event"_s).isEmpty());
    EXPECT_TRUE(window->property("visible").toBool());
}

TEST_F(MeetingWindows, AFailedConversionKeepsTheWindowAndEnablesTheButtonAgain)
{
    CalendarEventItem gone = eventOf(u"ev-"_s);
    // The window opens with a real event, because openMeeting would not find this id among the
    // synced ones. The copy is then swapped in, so the button works as usual but the server has no
    // event to convert.
    gone.id = u"no-such-event"_s;
    QObject *window = openEvent(eventOf(u"ev-"_s));
    SyncedEventDetailModel *event = eventModel(window);
    ASSERT_NE(event, nullptr);
    event->setEvent(gone);
    QSignalSpy snacks(&AppMessenger::instance(), &AppMessenger::snackBarRequested);
    QSignalSpy closes(event, &SyncedEventDetailModel::closeRequested);

    QQuickItem *button = harness.find(u"meetingConvert"_s);
    ASSERT_NE(button, nullptr);
    QQuickItem *spinner = ViewHarness::findItem(button, u"filledSpinner"_s);
    ASSERT_NE(spinner, nullptr);
    // The refused call may come back before the click returns, so what the window shows while
    // it runs is noted the moment the model says so (the view's bindings follow first).
    bool ran = false;
    bool spinnerWhileRunning = false;
    bool disabledWhileRunning = false;
    const QMetaObject::Connection watching = QObject::connect(event, &SyncedEventDetailModel::changed, event, [&] {
        // The signal also comes for other changes and when the call ends. Only the moments while
        // the call runs are noted, or the last one would overwrite them with the idle look.
        if (!event->creating())
            return;
        ran = true;
        spinnerWhileRunning = spinner->isVisible();
        disabledWhileRunning = !button->isEnabled();
    });
    // The lambda refers to locals of this test. The guard is declared after them and so runs first
    // at the end, which cuts the connection before they are gone.
    const auto stopWatching = qScopeGuard([&watching] { QObject::disconnect(watching); });
    harness.click(button);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(spinnerWhileRunning) << "the spinner shows while the call runs";
    EXPECT_TRUE(disabledWhileRunning);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return !event->creating(); }));
    harness.settle();
    EXPECT_TRUE(snackTexts(snacks).contains(AppTranslations::t(u"m365_meeting_detail_error_creating_task"_s, true)));
    EXPECT_EQ(closes.size(), 0);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(window->property("visible").toBool());
}

// Calls convert() on the model instead of clicking, so its result can be awaited and checked. The
// event runs from hour 20 to hour 20.75, which is the 45 minutes expected here. The pointer is a
// QPointer because a closed window may be deleted, and both deleted and hidden count as closed.
TEST_F(MeetingWindows, AConvertedEventClosesTheWindowAndTheTaskIsOnTheBoard)
{
    const QPointer<QObject> window = openEvent(eventOf(u"ev-"_s));
    SyncedEventDetailModel *event = eventModel(window);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->durationText(), AppTranslations::t(u"duration_minutes"_s, true, {{u"count"_s, 45}}));
    const bool made = backend.run(event->convert());
    EXPECT_TRUE(made);
    harness.settle();
    EXPECT_FALSE(window && window->property("visible").toBool());
    bool onBoard = false;
    for (const Node &node : state.nodes())
        onBoard |= node.title == u"Quarterly review"_s;
    EXPECT_TRUE(onBoard);
}

// The meeting has no uid and its id matches no synced event, so openMeeting falls through to the
// CalDAV window. The callback given to it must receive the meeting's id once the button is
// pressed, and the window must close.
TEST_F(MeetingWindows, ACalDavMeetingHandsItselfToTheCallersOperation)
{
    QQuickItem *root = harness.load(pageQml, QSize(720, 640));
    ASSERT_NE(root, nullptr);
    Meeting meeting;
    meeting.id = u"caldav-1"_s;
    meeting.title = u"Late call"_s;
    // Runs past midnight: from 23:30 to 00:15 on the next day is 45 minutes. Working from the
    // clock times alone, without the dates, would give a negative length.
    meeting.startTime = QDateTime(QDate(2026, 12, 13), QTime(23, 30));
    meeting.endTime = QDateTime(QDate(2026, 12, 14), QTime(0, 15));
    // No account in the state has this id, so the window has to show the general calendar name.
    meeting.calendarAccountId = u"removed-account"_s;
    state.calendarState().meetings = {meeting};

    QObject recorder;
    // The recorder lives on the stack. Without this the JavaScript engine would own an object that
    // has no parent and could delete it during garbage collection.
    QJSEngine::setObjectOwnership(&recorder, QJSEngine::CppOwnership);
    // A function that makes the callback: called with the recorder, it returns a function that
    // writes the id it is given into the recorder's objectName. That is how the test reads the
    // argument back in C++.
    const QJSValue makeCallback = harness.engine().evaluate(u"(function (r) { return function (id) { r.objectName = id; }; })"_s);
    const QJSValue callback = makeCallback.call({harness.engine().newQObject(&recorder)});
    const QPointer<QObject> window = windows.openMeeting(root, meeting.id, callback);
    harness.settle();
    ASSERT_NE(window, nullptr);
    MeetingDetailModel *model = window->property("model").value<MeetingDetailModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->timeText(), u"23:30 - 00:15"_s);
    EXPECT_EQ(model->durationText(), AppTranslations::t(u"duration_minutes"_s, true, {{u"count"_s, 45}}));
    EXPECT_EQ(model->accountName(), AppTranslations::t(u"meeting_detail_calendar"_s, true));

    harness.click(harness.find(u"meetingAddTask"_s));
    harness.settle();
    EXPECT_EQ(recorder.objectName(), meeting.id);
    EXPECT_FALSE(window && window->property("visible").toBool());
}

// Works on the model alone, without a window. The all-day event ends at midnight of the following
// day, yet the text names just the 13th. The second event has neither subject nor link, so the
// title and the colour have to come from its source.
TEST_F(MeetingWindows, AnAllDayEventShowsItsDateAndNoDuration)
{
    CalendarEventItem allDay = eventOf(u"ev-"_s);
    allDay.isAllDay = true;
    allDay.startsAt = QDateTime(QDate(2026, 12, 13), QTime(0, 0));
    allDay.endsAt = QDateTime(QDate(2026, 12, 14), QTime(0, 0));
    SyncedEventDetailModel model;
    model.setEvent(allDay);
    EXPECT_EQ(model.timeText(), AppTranslations::t(u"m365_meeting_detail_all_day"_s, true, {{u"st"_s, u"13.12.2026"_s}}));
    EXPECT_FALSE(model.showDuration());

    CalendarEventItem nameless;
    nameless.id = u"g-1"_s;
    nameless.source = u"google"_s;
    model.setEvent(nameless);
    EXPECT_EQ(model.title(), AppTranslations::t(u"app_state_google_event"_s, true));
    EXPECT_FALSE(model.hasWebLink());
    EXPECT_EQ(model.brandColor(), QColor(0x42, 0x85, 0xF4));
}

class MeetingPictures : public MeetingWindows, public ::testing::WithParamInterface<Look> { };

// Shows the window types with their different contents. The synced-event window is reused for two
// pictures by giving its model another event, which also shows that the view follows such a
// change.
TEST_P(MeetingPictures, TimedAllDayNamelessAndCalDav)
{
    const Look look = GetParam();
    state.setDarkMode(look.dark);
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    const QString suffix = suffixOf(look);

    QObject *timed = openEvent(eventOf(u"ev-"_s));
    ASSERT_NE(timed, nullptr);
    harness.screenshot(u"meeting-synced-timed-"_s + suffix);
    QMetaObject::invokeMethod(timed, "close");
    harness.settle();

    QObject *linked = openEvent(eventOf(u"linked-"_s));
    ASSERT_NE(linked, nullptr);
    SyncedEventDetailModel *model = eventModel(linked);
    CalendarEventItem allDay = eventOf(u"linked-"_s);
    allDay.isAllDay = true;
    allDay.isRecurring = true;
    allDay.startsAt = QDateTime(QDate(2026, 12, 13), QTime(0, 0));
    model->setEvent(allDay);
    harness.settle();
    harness.screenshot(u"meeting-synced-all-day-"_s + suffix);
    CalendarEventItem nameless;
    nameless.id = u"g-1"_s;
    nameless.source = u"google"_s;
    nameless.startsAt = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
    nameless.endsAt = QDateTime(QDate(2026, 12, 13), QTime(9, 45));
    model->setEvent(nameless);
    harness.settle();
    harness.screenshot(u"meeting-google-nameless-"_s + suffix);
    QMetaObject::invokeMethod(linked, "close");
    harness.settle();

    // Fills in everything the CalDAV window can be given here: place, description, colour and the
    // tentative mark. The id matches no synced event, so this window is chosen.
    Meeting meeting;
    meeting.id = u"caldav-1"_s;
    meeting.title = u"Design review with the agency"_s;
    meeting.startTime = QDateTime(QDate(2026, 12, 13), QTime(14, 0));
    meeting.endTime = QDateTime(QDate(2026, 12, 13), QTime(15, 30));
    meeting.location = u"Office, room 2"_s;
    meeting.description = u"Bring the printed drafts and the budget sheet."_s;
    meeting.color = u"#D97706"_s;
    meeting.isTentative = true;
    state.calendarState().meetings = {meeting};
    // Uses the page that the last openEvent loaded, which is why the synced events are pictured
    // first. Without a loaded page the context would be null and no window would open. The
    // callback is left out because nothing is clicked.
    QObject *caldav = windows.openMeeting(page, meeting.id);
    harness.settle();
    ASSERT_NE(caldav, nullptr);
    harness.screenshot(u"meeting-caldav-"_s + suffix);
}

INSTANTIATE_TEST_SUITE_P(MailWindows, MeetingPictures, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
