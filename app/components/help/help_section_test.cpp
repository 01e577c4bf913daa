// The help section: the documentation addresses per language, the support actions through the
// one link opener, the copy flag on the test clock, and the hub and documentation views in a
// real window with the documentation served from a loopback port.

#include "help_section_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/file_dialogs.h"
#include "testing/opened_urls.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::OpenedUrls;
using testing::TestClock;
using testing::ViewHarness;

// The documentation site on a loopback port: every path answers a small page, and the paths
// asked for are kept.
class DocsSite : public QObject {
public:
    // Without a port given, the system picks a free one, and root() reads it back. Test runs side
    // by side therefore do not collide.
    DocsSite()
    {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = _server.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl root() const { return QUrl(u"http://127.0.0.1:"_s + QString::number(_server.serverPort())); }
    QStringList paths;

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may arrive in pieces. Peeking leaves the bytes in the buffer, so an
            // incomplete head is simply looked at again when more arrives; the blank line marks
            // its end.
            const QByteArray head = socket->peek(socket->bytesAvailable());
            if (!head.contains("\r\n\r\n"))
                return;
            // The first line reads like "GET /en HTTP/1.1", so the path is the second part. A line
            // without spaces gives an empty path.
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const QString path = line.size() > 1 ? QString::fromUtf8(line.at(1)) : QString();
            socket->readAll();
            QByteArray body;
            // A browser engine may ask for the icon by itself. It gets a 404 and is not recorded,
            // so "paths" holds only page requests.
            if (path == u"/favicon.ico"_s) {
                socket->write("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            } else {
                paths << path;
                const QByteArray heading = path.startsWith(u"/en"_s) ? "Kirt documentation" : "Kirt-Dokumentation";
                body = "<html><body style='font-family:sans-serif;color:#456;margin:32px'><h1>" + heading
                    + "</h1><p>" + path.toUtf8() + "</p></body></html>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                              "Content-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            }
            // Each connection serves one answer. disconnectFromHost() first sends what is still
            // waiting to be written, and the socket deletes itself once it is closed.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer _server;
};

ProductAddresses addressesWith(const QUrl &docs)
{
    ProductAddresses addresses;
    addresses.docsSite = docs;
    addresses.supportSite = QUrl(u"https://support.kirt.example"_s);
    addresses.supportEmail = u"support@kirt.example"_s;
    return addresses;
}

// Keeps every address handed to the opener and answers as told.
struct RecordingOpener {
    QStringList opened;
    std::function<bool(const QString &)> answer = [](const QString &) { return true; };
    // The returned function points back to this recorder, so the recorder must outlive the model
    // that holds it. "answer" is looked up at each call, which lets a test replace it after the
    // model was built.
    HelpSectionModel::LinkOpener opener()
    {
        return [this](const QString &address) {
            opened << address;
            return answer(address);
        };
    }
};

struct DocsCase {
    const char *name;
    QString site;
    bool german;
    QString address;
};

class HelpDocsAddress : public ::testing::TestWithParam<DocsCase> {};

TEST_P(HelpDocsAddress, GermanAtTheRootEnglishUnderEn)
{
    const DocsCase c = GetParam();
    EXPECT_EQ(helpDocsAddress(QUrl(c.site), c.german), QUrl(c.address));
}

// The third case has a site path that already ends in a slash and must not get a second one. The
// case names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(Help, HelpDocsAddress,
    ::testing::Values(DocsCase {"German", u"https://docs.kirt.example"_s, true, u"https://docs.kirt.example"_s},
        DocsCase {"English", u"https://docs.kirt.example"_s, false, u"https://docs.kirt.example/en"_s},
        DocsCase {"EnglishBelowASlash", u"https://kirt.example/docs/"_s, false, u"https://kirt.example/docs/en"_s}),
    [](const auto &info) { return std::string(info.param.name); });

class HelpModel : public ::testing::Test {
protected:
    // The language belongs to the process, so it is set before the model is built and put back to
    // German afterwards.
    HelpModel() { TextLookup::instance()->setGerman(false); }
    ~HelpModel() override { TextLookup::instance()->setGerman(true); }

    // The clock comes before the model, so that the model's copy timer runs on test time. The
    // recorder also comes first because the model's opener points to it.
    TestClock clock {QDateTime(QDate(2026, 5, 4), QTime(9, 0))};
    RecordingOpener launcher;
    HelpSectionModel help {addressesWith(QUrl(u"https://docs.kirt.example"_s)), launcher.opener()};
};

TEST_F(HelpModel, TheBrowserButtonOpensTheDocumentationOfTheLanguage)
{
    help.openDocsInBrowser();
    // The same model is asked twice, which shows that the address is worked out at the click and
    // not kept from construction.
    TextLookup::instance()->setGerman(true);
    help.openDocsInBrowser();
    EXPECT_EQ(launcher.opened, (QStringList {u"https://docs.kirt.example/en"_s, u"https://docs.kirt.example"_s}));
}

TEST_F(HelpModel, TheSupportMailCarriesItsSubjectAndFallsBackToTheBareAddress)
{
    help.sendSupportMail();
    ASSERT_EQ(launcher.opened.size(), 1);
    // The link is parsed again, so the check is on the decoded subject and not on how its spaces
    // were encoded.
    const QUrl mail(launcher.opened.first());
    EXPECT_EQ(mail.scheme(), u"mailto"_s);
    EXPECT_EQ(mail.path(), u"support@kirt.example"_s);
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(u"subject"_s, QUrl::FullyDecoded), u"Support Request - Kirt"_s);

    launcher.opened.clear();
    // Refuses whatever has a query, as a mail program might. The address with the subject fails
    // and the bare one passes, so exactly two attempts are recorded.
    launcher.answer = [](const QString &address) { return !address.contains(u'?'); };
    help.sendSupportMail();
    EXPECT_EQ(launcher.opened.size(), 2);
    // value(1) gives an empty string if the second attempt is missing, so the test fails here
    // without reading past the end.
    EXPECT_EQ(launcher.opened.value(1), u"mailto:support@kirt.example"_s) << "a failing launcher gets the bare address";
}

TEST_F(HelpModel, TheSupportSiteOpensInTheBrowser)
{
    help.openSupportSite();
    EXPECT_EQ(launcher.opened, QStringList {u"https://support.kirt.example"_s});
}

TEST_F(HelpModel, ACopyShowsCopiedForTwoSecondsCountedFromTheLastCopy)
{
    help.copySupportEmail();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"support@kirt.example"_s);
    EXPECT_TRUE(help.copied());
    EXPECT_EQ(help.copyLabel(), AppTranslations::t(u"help_support_copied"_s, false));
    // The second copy comes at 1500 ms. At 2500 the first timer, due at 2000, has passed without
    // effect; at 3500, exactly 2000 after the second copy, the flag goes down.
    clock.advance(std::chrono::milliseconds(1500));
    help.copySupportEmail();
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(help.copied()) << "the second copy starts its own two seconds";
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(help.copied());
    EXPECT_EQ(help.copyLabel(), AppTranslations::t(u"help_support_copy_email"_s, false));
}

TEST_F(HelpModel, ReloadAndLanguageMakeANewDocumentationPageWhileHubAndDocsKeepIt)
{
    // The key goes from "0|en" to "1|en" with the reload and to "1|de" with the language. Changing
    // between hub and documentation leaves it alone, so going back and forth names the same page.
    const QString first = help.docsKey();
    help.showDocs();
    help.showHub();
    help.showDocs();
    EXPECT_EQ(help.docsKey(), first);
    help.reload();
    const QString reloaded = help.docsKey();
    EXPECT_NE(reloaded, first);
    TextLookup::instance()->setGerman(true);
    EXPECT_NE(help.docsKey(), reloaded);
}

TEST(HelpLinkOpener, AnAddressThatDoesNotParseIsRefusedWithoutAWord)
{
    OpenedUrls browser;
    // The bracket of the IPv6 host is never closed, so the address is invalid. The call must
    // return false, and nothing may reach the recorded browser.
    EXPECT_FALSE(openWithDesktop(u"http://[::1"_s));
    EXPECT_TRUE(browser.urls.isEmpty());
}

// --- The views

constexpr const char *sectionHost = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    property alias help: section.help
    HelpSection { id: section; objectName: "section"; anchors.fill: parent }
}
)";

class HelpView : public ::testing::Test {
protected:
    // The model is built before the view loads, because the view receives it as a property and
    // needs the site's port in its address. A failed load is recorded here, and the tests then
    // fail on their first lookups.
    HelpView()
    {
        TextLookup::instance()->setGerman(false);
        help = std::make_unique<HelpSectionModel>(addressesWith(site.root()), launcher.opener());
        root = harness.load(sectionHost, QSize(1000, 980), {{u"help"_s, QVariant::fromValue<QObject *>(help.get())}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    ~HelpView() override
    {
        // The harness is still alive here, so a warning from any step of the test counts as a
        // failure. Theme and language are then put back for the next test.
        EXPECT_EQ(harness.warnings(), QStringList());
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    // Records a failure for a missing item but still returns null, so it suits items that must
    // exist; shown() is for those that may be absent.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // An empty string means that there is no documentation frame at the moment.
    QString frameAddress() const
    {
        QObject *frame = harness.findObject(u"helpDocsFrame"_s);
        return frame ? frame->property("address").toUrl().toString() : QString();
    }
    // Also false while there is no frame model yet, so a wait on it covers the creation of the
    // frame as well as the loading.
    bool pageLoaded() const
    {
        QObject *model = harness.findObject(u"webFrameModel"_s);
        return model && !model->property("loading").toBool();
    }

    // The process's state while the view lives, so that nothing makes one of its own.
    AppState state;
    // The site and the recorder come before the model that uses them, and the harness comes last,
    // so the view is destroyed before the model it shows.
    DocsSite site;
    RecordingOpener launcher;
    std::unique_ptr<HelpSectionModel> help;
    QQuickItem *root = nullptr;
    ViewHarness harness;
};

TEST_F(HelpView, TheHubOpensTheSupportSiteAndMailAndCopiesTheAddress)
{
    ASSERT_TRUE(shown(u"helpHub"_s));
    EXPECT_TRUE(shown(u"helpDocsCard"_s));
    EXPECT_TRUE(shown(u"helpSupportCard"_s));
    // The feedback card comes third, below the support card.
    ASSERT_TRUE(shown(u"helpFeedbackCard"_s));
    // The feedback card's top must lie below the support card's bottom edge, that is, its y plus
    // its height.
    EXPECT_GT(item(u"helpFeedbackCard"_s)->y(), item(u"helpSupportCard"_s)->y() + item(u"helpSupportCard"_s)->height());
    harness.screenshotEveryLook(u"help-hub"_s);

    harness.click(item(u"helpSupportWeb"_s));
    harness.click(item(u"helpSupportMail"_s), QPointF(60, 20));
    ASSERT_EQ(launcher.opened.size(), 2);
    EXPECT_EQ(launcher.opened.first(), u"https://support.kirt.example"_s);
    // Only the start of the mail link is checked here; the model's own test covers the subject.
    EXPECT_TRUE(launcher.opened.last().startsWith(u"mailto:support@kirt.example?subject="_s));

    harness.click(item(u"helpSupportCopy"_s));
    EXPECT_EQ(launcher.opened.size(), 2) << "the copy button starts no mail";
    // Compares with the literal text, so a missing English translation would show up here too.
    EXPECT_EQ(item(u"helpSupportCopyLabel"_s)->property("text").toString(), u"Copied"_s);
    harness.screenshot(u"help-hub-copied"_s);
}

TEST_F(HelpView, TheDocumentationFollowsTheLanguageAndTheReloadKey)
{
    harness.click(item(u"helpDocsOpen"_s));
    // The frame exists only while the documentation is open, so the test waits for it to appear.
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"helpDocsFrame"_s) != nullptr; }));
    EXPECT_FALSE(shown(u"helpHub"_s));
    EXPECT_EQ(frameAddress(), site.root().toString() + u"/en"_s);
    // The result is deliberately not checked: the wait gives the page time to appear in the
    // picture, and a slow page does not fail the test.
    harness.waitFor([&] { return pageLoaded(); }, 5000);
    harness.screenshot(u"help-docs-light-en"_s);

    harness.click(item(u"helpDocsBrowser"_s));
    EXPECT_EQ(launcher.opened, QStringList {site.root().toString() + u"/en"_s});

    // Another language leads the same page to the other address.
    QObject *englishFrame = harness.findObject(u"helpDocsFrame"_s);
    TextLookup::instance()->setGerman(true);
    harness.settle();
    // Comparing the pointers shows that the frame was led to the new address and not replaced by
    // another one.
    EXPECT_EQ(harness.findObject(u"helpDocsFrame"_s), englishFrame);
    EXPECT_EQ(frameAddress(), site.root().toString());
    harness.waitFor([&] { return pageLoaded(); }, 5000);
    harness.screenshot(u"help-docs-light-de"_s);
    ThemeTokens::instance()->setDarkMode(true);
    harness.settle();
    harness.screenshot(u"help-docs-dark-de"_s);
    // Back to English while dark, which also puts the site on "/en" again for the reload check
    // below.
    TextLookup::instance()->setGerman(false);
    harness.waitFor([&] { return pageLoaded(); }, 5000);
    harness.settle();
    harness.screenshot(u"help-docs-dark-en"_s);

    // The reload button asks the site for the page again, in the same frame.
    QObject *before = harness.findObject(u"helpDocsFrame"_s);
    // "/en" has been asked for before, so only a count that rises after the click proves a new
    // request. The site answers from this same thread, so it depends on the wait to keep events
    // running.
    const qsizetype asked = site.paths.count(u"/en"_s);
    harness.click(item(u"helpDocsReload"_s));
    EXPECT_TRUE(harness.waitFor([&] { return site.paths.count(u"/en"_s) > asked; }, 5000));
    harness.waitFor([&] { return pageLoaded(); }, 5000);
    EXPECT_EQ(harness.findObject(u"helpDocsFrame"_s), before);

    harness.click(item(u"helpDocsBack"_s));
    EXPECT_TRUE(shown(u"helpHub"_s));
    // Going back removes the frame altogether and does not just hide it.
    EXPECT_EQ(harness.find(u"helpDocsFrame"_s), nullptr);
}

} // namespace
} // namespace kirt
