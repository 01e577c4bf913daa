/*
 * Tests the web dialog and web frame from their plain rules up to real pages in the web engine.
 * The rule and bridge tests need no window; the bridge test uses a gate signal to change the page
 * while its data is still being made. The view tests load QML through a harness, serve their pages
 * from a small loopback server and send real clicks into them. They run once for each look, and
 * the fixture restores the shared theme and language afterwards. One test runs in a child process,
 * because it asks whether the engine's library has been loaded yet.
 */
#include "web_view_models.h"
#include "web_view_rules.h"

#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/looks.h"
#include "testing/opened_urls.h"
#include "testing/view_harness.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

// A few fixed pages over HTTP on a loopback port; any other path is a 404.
class LoopbackPages : public QObject {
public:
    LoopbackPages()
    {
        // No port is given, so the system picks a free one; url() can be used only after this.
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, hence the loop.
            while (QTcpSocket *socket = _server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return _server.serverPort(); }
    QUrl url(const QString &path) const { return QUrl(u"http://127.0.0.1:"_s + QString::number(port()) + path); }
    QMap<QString, QByteArray> pages;

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Peeking leaves the bytes in the socket, so a request that arrives in pieces is
            // looked at again as a whole on the next readyRead.
            const QByteArray head = socket->peek(socket->bytesAvailable());
            if (!head.contains("\r\n\r\n"))
                return;
            // The request line has the form "GET /page HTTP/1.1"; its second part is the key into
            // pages.
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const QString path = line.size() > 1 ? QString::fromUtf8(line.at(1)) : QString();
            const bool found = pages.contains(path);
            const QByteArray body = found ? pages.value(path) : QByteArray("not here");
            // Takes the request out of the buffer now that it is complete, so it is not found
            // there and answered a second time.
            socket->readAll();
            socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                + QByteArray("Content-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: ")
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes only after the pending bytes are written, so the body is not cut off.
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    QTcpServer _server;
};

TEST(WebViewBox, NinetyPercentWithinItsLimits)
{
    // 90 % would be 1728 by 972, so both upper limits apply.
    EXPECT_EQ(webViewBoxSize(QSizeF(1920, 1080)), QSizeF(1100, 820));
    EXPECT_EQ(webViewBoxSize(QSizeF(1040, 640)), QSizeF(936, 576));
    // 90 % is 270 on each side, below both lower limits.
    EXPECT_EQ(webViewBoxSize(QSizeF(300, 300)), QSizeF(320, 400));
}

TEST(WebMessageText, TheFirstArgumentAsText)
{
    EXPECT_EQ(webMessageText(QJsonValue(QJsonValue::Null)), QString());
    EXPECT_EQ(webMessageText(QJsonValue(QJsonValue::Undefined)), QString());
    EXPECT_EQ(webMessageText(QJsonValue(u"close"_s)), u"close"_s);
    EXPECT_EQ(webMessageText(QJsonValue(3)), u"3"_s);
    EXPECT_EQ(webMessageText(QJsonValue(true)), u"true"_s);
    // Objects come out as compact JSON, without spaces or line breaks.
    EXPECT_EQ(webMessageText(QJsonObject {{u"a"_s, 1}}), uR"({"a":1})"_s);
}

TEST(SameOrigin, SchemeHostAndPortMustAgree)
{
    // Covers three things at once: the path is ignored, the host's case does not matter, and 443
    // is the same as no port for https.
    EXPECT_TRUE(sameOrigin(QUrl(u"https://kirt.example/app/feedback.html"_s), QUrl(u"https://KIRT.example:443/other"_s)));
    EXPECT_FALSE(sameOrigin(QUrl(u"https://kirt.example/"_s), QUrl(u"http://kirt.example/"_s)));
    EXPECT_FALSE(sameOrigin(QUrl(u"https://kirt.example/"_s), QUrl(u"https://kirt.example:8443/"_s)));
    EXPECT_FALSE(sameOrigin(QUrl(u"https://kirt.example/"_s), QUrl(u"https://evil.example/"_s)));
}

// Something the page data waits for, so a test decides when it answers.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// The address is taken by value because the coroutine outlives the call. It is written to asked
// before the first suspension, so the test can read it as soon as requestData returns.
QCoro::Task<QJsonValue> answerWhenOpened(Gate *gate, QUrl *asked, QUrl pageUrl)
{
    *asked = pageUrl;
    co_await qCoro(gate, &Gate::opened);
    co_return QJsonObject {{u"token"_s, u"t-1"_s}};
}

TEST(WebViewBridge, PageDataGoesOnlyToThePageThatStillShows)
{
    WebViewBridge bridge;
    QSignalSpy answers(&bridge, &WebViewBridge::dataAnswered);
    bridge.requestData(1);
    // No waiting is needed: without page data the coroutine runs to its end inside requestData.
    ASSERT_EQ(answers.size(), 1);
    // Accepts an invalid variant as well as a null one, since either means that the page gets
    // nothing.
    EXPECT_FALSE(answers.at(0).at(1).isValid() && !answers.at(0).at(1).isNull()) << "without page data the page gets nothing";

    Gate gate;
    QUrl asked;
    bridge.setPageData([&gate, &asked](QUrl url) { return answerWhenOpened(&gate, &asked, std::move(url)); });
    bridge.setPageUrl(QUrl(u"https://kirt.example/app/feedback.html"_s));
    bridge.requestData(2);
    EXPECT_EQ(asked, QUrl(u"https://kirt.example/app/feedback.html"_s)) << "the address at the time of the call";
    emit gate.opened();
    ASSERT_TRUE(ViewHarness::waitFor([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.at(1).at(1).toMap().value(u"token"_s).toString(), u"t-1"_s);

    // The page went to another site while its data was made: the answer is dropped.
    bridge.requestData(3);
    // The coroutine is suspended at the gate here and has already noted the first address. When
    // the gate opens, the origins differ and the value becomes null.
    bridge.setPageUrl(QUrl(u"https://elsewhere.example/"_s));
    emit gate.opened();
    ASSERT_TRUE(ViewHarness::waitFor([&] { return answers.size() == 3; }));
    // The request is still answered under its own id, so the page's promise does not stay pending.
    EXPECT_EQ(answers.at(2).at(0).toInt(), 3);
    EXPECT_FALSE(answers.at(2).at(1).isValid() && !answers.at(2).at(1).isNull());
}

// Whether this process has loaded the web engine's library.
bool webEngineLoaded()
{
    // Linux lists the libraries mapped into the process in this file. Where it cannot be opened,
    // the function returns false.
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The web engine weighs tens of megabytes: the screens that hold a web frame, the web page window
// or the file preview load it only when a first page is shown. A process of its own, since any
// earlier test here may have loaded it already.
TEST(WebEngineOnDemand, LoadedWithTheFirstPageShownNotWithTheWindowsThatHoldOne)
{
    // In this style the child starts the test program anew and runs only this test, instead of
    // continuing from a fork of a process that may already have threads and the engine.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, whose variables the parent cannot see. The outcome
    // therefore travels as the exit code: 0 only if the library was absent before the address was
    // set, present once the view existed, and no warnings came up.
    EXPECT_EXIT(
        {
            LoopbackPages pages;
            pages.pages.insert(u"/page"_s, "<html><body>A page</body></html>");
            ViewHarness harness;
            QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    property url address
    DesktopWebViewDialog {}
    FilePreviewHost {}
    DesktopWebFrame { objectName: "frame"; width: 300; height: 200; address: parent.address }
}
)",
                QSize(640, 420));
            const bool heldWithoutPage = root && harness.warnings().isEmpty() && !webEngineLoaded();
            if (root)
                root->setProperty("address", pages.url(u"/page"_s));
            const bool shown = harness.waitFor([&] { return harness.find(u"webFrameView"_s) != nullptr; });
            // Straight out: the engine's threads are not taken down in this short-lived process.
            std::_Exit(heldWithoutPage && shown && webEngineLoaded() && harness.warnings().isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs each test under every look. The look is set before a test loads its QML, so the first
// drawing already has the right colours and language.
class WebViews : public ::testing::TestWithParam<Look> {
protected:
    WebViews()
    {
        ThemeTokens::instance()->setDarkMode(GetParam().dark);
        TextLookup::instance()->setGerman(GetParam().german);
    }
    void TearDown() override
    {
        // Makes any QML warning fail the test, even when its own checks pass.
        EXPECT_EQ(harness.warnings(), QStringList());
        // Theme and language are process-wide singletons, so they are put back to light and German
        // for the tests that follow.
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
    }
    // lookName expects gtest's parameter info; the index 0 merely fills its second field.
    QString suffix() const { return QString::fromStdString(testing::lookName(::testing::TestParamInfo<Look>(GetParam(), 0))); }

    LoopbackPages pages;
    ViewHarness harness;
    testing::OpenedUrls opened;
};

// The address is a property of the root, so a test can pass it as an initial value and the frame
// follows through its binding.
constexpr const char *frameQml = R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    property url address
    DesktopWebFrame { objectName: "frame"; anchors.fill: parent; anchors.margins: 20; address: parent.address }
}
)";

TEST_P(WebViews, TheFrameSendsClickedLinksToTheBrowserAndKeepsItsPage)
{
    // Reaches the same server under another host name, so the link's address differs clearly from
    // the page's own.
    const QString elsewhere = u"http://localhost:"_s + QString::number(pages.port()) + u"/elsewhere"_s;
    // The image path is not among the pages and gets a 404. This checks that a failed part of a
    // page does not count as a failure of the page.
    pages.pages.insert(u"/page"_s,
        "<html><body style='margin:0;font-family:sans-serif'>"
        "<a href='" + elsewhere.toUtf8() + "' style='display:block;height:160px;background:#2a9d8f;color:white;font-size:32px;padding:20px'>Elsewhere</a>"
        "<img src='/missing.png' alt='broken'><p>A page with a broken image.</p></body></html>");
    QQuickItem *root = harness.load(frameQml, QSize(640, 420), {{u"address"_s, pages.url(u"/page"_s)}});
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QObject *frame = harness.findObject(u"webFrameModel"_s);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(harness.waitFor([&] { return !frame->property("loading").toBool(); }, 60000));
    EXPECT_FALSE(frame->property("failed").toBool()) << "a broken image keeps the page";
    QQuickItem *view = harness.find(u"webFrameView"_s);
    ASSERT_NE(view, nullptr);
    // The link starts at the top and is 200 pixels high, 160 plus twice 20 of padding, so y = 60
    // lies inside it.
    harness.click(view, QPointF(120, 60));
    ASSERT_TRUE(harness.waitFor([&] { return !opened.urls.isEmpty(); }));
    EXPECT_EQ(opened.urls.first(), QUrl(elsewhere));
    // Gives a wrongly allowed navigation time to happen before the address is compared.
    harness.settle();
    EXPECT_EQ(view->property("url").toUrl(), pages.url(u"/page"_s)) << "the frame keeps its page";
    EXPECT_FALSE(frame->property("failed").toBool());
    // The engine draws on its own schedule; by now the page has taken a click, so it is drawn.
    harness.settle();
    harness.screenshot(u"web_frame_"_s + suffix());
}

TEST_P(WebViews, AFrameWhosePageCannotLoadShowsTheFailureIcon)
{
    // Listening briefly yields a port number that was free a moment ago. After close() nothing
    // answers there, so the load fails without any outside network.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QQuickItem *root = harness.load(frameQml, QSize(640, 420), {{u"address"_s, QUrl(u"http://127.0.0.1:"_s + QString::number(port) + u"/"_s)}});
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    QObject *frame = harness.findObject(u"webFrameModel"_s);
    ASSERT_TRUE(harness.waitFor([&] { return frame->property("failed").toBool(); }, 60000));
    EXPECT_TRUE(harness.find(u"webFrameFailed"_s)->isVisible());
    // The loader lets go of the web view at its next turn, not within the failure's own signal.
    EXPECT_TRUE(harness.waitFor([&] { return harness.find(u"webFrameView"_s) == nullptr; }))
        << "the failed page's view stays";
    harness.screenshot(u"web_frame_failed_"_s + suffix());
}

// Finishes without suspending, so the dialog test needs no gate. It records which address the data
// was asked for.
QCoro::Task<QJsonValue> tokenFor(QUrl *asked, QUrl pageUrl)
{
    *asked = pageUrl;
    co_return QJsonObject {{u"token"_s, u"t-1"_s}};
}

// Turns the end of the wait into a flag the test can poll: done becomes true only after the window
// has closed. The request is held by value because the coroutine runs on after the caller's
// statement.
QCoro::Task<void> showAndRecord(DesktopWebViewHostModel *host, WebViewRequest request, bool *done)
{
    co_await host->showDesktopWebView(std::move(request));
    *done = true;
}

TEST_P(WebViews, TheDialogAnswersThePageKeepsItsOriginAndClosesOnAChosenMessage)
{
    const QString other = u"http://localhost:"_s + QString::number(pages.port()) + u"/other"_s;
    pages.pages.insert(u"/feedback"_s,
        "<html><body style='margin:0;font-family:sans-serif;background:#f4f1ea'>"
        "<a id='other' href='" + other.toUtf8() + "' style='display:block;height:120px;background:#264653;color:white;font-size:28px;padding:16px'>Another site</a>"
        "<button id='done' style='display:block;width:100%;height:120px;font-size:28px' "
        "onclick=\"window.kirt.callHandler('kirt', 'done')\">Done</button>"
        "<p id='state'>waiting</p>"
        "<script>window.kirt.callHandler('kirtData').then(function (d) {"
        "  document.getElementById('state').textContent = 'token ' + d.token;"
        "  return window.kirt.callHandler('kirt', 'got:' + d.token);"
        "}).then(function () { return window.kirt.callHandler('kirt'); });</script>"
        "</body></html>");
    QQuickItem *root = harness.load(R"(
import QtQuick
import Kirt
Rectangle {
    color: Theme.page
    DesktopWebViewDialog { objectName: "dialog" }
}
)",
        QSize(1040, 640));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    auto *host = harness.find<DesktopWebViewHostModel>(u"webViewHostModel"_s);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(DesktopWebViewHostModel::current(), host);
    QList<QUrl> sentOut;
    // Replaces the desktop opener, so the test records the address and no browser starts.
    host->setOpener([&sentOut](const QUrl &url) {
        sentOut << url;
        return true;
    });

    QUrl asked;
    QStringList messages;
    // Builds a fresh request on each call, since showing one moves it away and the test opens the
    // window twice.
    const auto feedbackRequest = [&] {
        WebViewRequest request;
        request.title = u"Feedback"_s;
        request.address = pages.url(u"/feedback"_s);
        request.pageData = [&asked](QUrl url) { return tokenFor(&asked, std::move(url)); };
        request.onMessage = [&messages](const QString &text) { messages << text; };
        request.closeOn = {u"done"_s};
        return request;
    };
    bool done = false;
    QCoro::connect(showAndRecord(host, feedbackRequest(), &done), host, [] {});
    // The coroutine runs up to its wait for closed within the line above, so the window already
    // counts as shown.
    ASSERT_TRUE(host->shown());
    // 90 % of the 1040 by 640 window, with no limit reached.
    EXPECT_EQ(harness.find(u"webViewBox"_s)->size(), QSizeF(936, 576));

    // The first message proves that the token reached the page; the second is the call without an
    // argument.
    ASSERT_TRUE(harness.waitFor([&] { return messages.size() >= 2; }, 60000));
    EXPECT_EQ(messages, (QStringList {u"got:t-1"_s, QString()})) << "no argument is the empty text";
    EXPECT_EQ(asked, pages.url(u"/feedback"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !host->loading(); }));
    EXPECT_TRUE(host->shown()) << "messages outside closeOn leave the window open";
    // A link to another origin opens outside; the dialog stays on its page.
    QQuickItem *page = harness.find(u"webViewPage"_s);
    ASSERT_NE(page, nullptr);
    // The link covers y = 0 to 152, its height of 120 plus twice 16 of padding, so y = 60 hits it.
    harness.click(page, QPointF(200, 60));
    ASSERT_TRUE(harness.waitFor([&] { return !sentOut.isEmpty(); }));
    EXPECT_EQ(sentOut.first(), QUrl(other));
    harness.settle();
    EXPECT_EQ(host->bridge()->pageUrl(), pages.url(u"/feedback"_s));
    harness.screenshot(u"web_view_dialog_"_s + suffix());

    // The button follows the link and covers y = 152 to 272. Its message is in closeOn, so the
    // click ends the wait.
    harness.click(page, QPointF(200, 180));
    ASSERT_TRUE(harness.waitFor([&] { return done; }));
    EXPECT_FALSE(host->shown());
    EXPECT_EQ(messages.last(), u"done"_s);

    // Opened again, the window makes a new page of its own.
    EXPECT_TRUE(harness.waitFor([&] { return harness.find(u"webViewPage"_s) == nullptr; }));
    // Both records are reset, or the checks below would pass on what the first showing left
    // behind.
    done = false;
    messages.clear();
    QCoro::connect(showAndRecord(host, feedbackRequest(), &done), host, [] {});
    ASSERT_TRUE(host->shown());
    ASSERT_TRUE(harness.waitFor([&] { return messages.size() >= 2; }, 60000));
    EXPECT_EQ(messages.first(), u"got:t-1"_s) << "the new page asks for its data again";
    QQuickItem *second = harness.find(u"webViewPage"_s);
    ASSERT_NE(second, nullptr);
    harness.click(second, QPointF(200, 180));
    ASSERT_TRUE(harness.waitFor([&] { return done; }));
    EXPECT_FALSE(host->shown());
}

INSTANTIATE_TEST_SUITE_P(Looks, WebViews, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt

#include "web_views_test.moc"
