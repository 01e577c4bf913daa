#pragma once

#include "integrations/feedback_board_service.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// Opens an address outside the app (the system browser); false when it could not.
using ExternalOpener = std::function<bool(const QUrl &)>;
// The desktop's opener: only http, https and mailto addresses.
bool openOutside(const QUrl &url);

// What a page in the web-view dialog may call: "kirt" (post) sends a message, "kirtData"
// (requestData) asks for the page's data, answered through dataAnswered with the same id.
// Registered on the page's web channel as "kirtBridge".
class WebViewBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The address the page shows now; the data check reads it at each request.
    Q_PROPERTY(QUrl pageUrl READ pageUrl WRITE setPageUrl NOTIFY pageUrlChanged)
public:
    explicit WebViewBridge(QObject *parent = nullptr);

    QUrl pageUrl() const { return _pageUrl; }
    void setPageUrl(const QUrl &url);
    void setPageData(WebViewHost::PageData pageData) { _pageData = std::move(pageData); }

    Q_INVOKABLE void post(const QJsonValue &message);
    Q_INVOKABLE void requestData(int requestId);
    QCoro::Task<void> answerData(int requestId);

signals:
    void pageUrlChanged();
    void messageReceived(const QString &text);
    // A map, list or plain value; null when the page gets nothing. Sent as a variant, which the
    // web channel hands the page as the same JSON.
    void dataAnswered(int requestId, const QVariant &value);

private:
    QUrl _pageUrl;
    WebViewHost::PageData _pageData;
};

// What showDesktopWebView shows.
struct WebViewRequest {
    QString title;
    QUrl address;
    WebViewHost::PageData pageData;
    std::function<void(const QString &)> onMessage;
    // Messages that close the window.
    QSet<QString> closeOn;
};

// The web-view dialog of the home page: the host through which the feedback board and other
// outside pages open inside the app, one at a time. The page stays on its own origin: a
// main-frame navigation elsewhere, and every request for a new window, opens in the browser.
class DesktopWebViewHostModel : public WebViewHost, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString title READ title NOTIFY shownChanged)
    Q_PROPERTY(QUrl address READ address NOTIFY shownChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(kirt::WebViewBridge *bridge READ bridge CONSTANT)
    Q_PROPERTY(QString adapterScript READ adapterScript CONSTANT)
public:
    explicit DesktopWebViewHostModel(QObject *parent = nullptr);
    ~DesktopWebViewHostModel() override;

    void classBegin() override { }
    void componentComplete() override;

    // The mounted dialog, or null.
    static DesktopWebViewHostModel *current();
    void setOpener(ExternalOpener opener) { _opener = std::move(opener); }

    bool shown() const { return _shown; }
    QString title() const { return _request.title; }
    QUrl address() const { return _request.address; }
    bool loading() const { return _loading; }
    WebViewBridge *bridge() const { return _bridge; }
    QString adapterScript() const;

    bool isMounted() const override { return true; }
    QString languageCode() const override;
    QCoro::Task<void> showWebView(QString title, QUrl address, PageData pageData) override;
    // Shows the page; completes when the window has closed.
    QCoro::Task<void> showDesktopWebView(WebViewRequest request);

    // The box in a window of that size.
    Q_INVOKABLE QSizeF boxSize(qreal windowWidth, qreal windowHeight) const;
    Q_INVOKABLE void loadFinished();
    // Whether the view may go there; a main-frame navigation to another origin opens in the
    // browser instead.
    Q_INVOKABLE bool allowNavigation(const QUrl &url, bool mainFrame);
    // A link or script asked for a new window: its address opens in the browser.
    Q_INVOKABLE void openNewWindow(const QUrl &url);
    Q_INVOKABLE void openInBrowser();
    Q_INVOKABLE void close();

signals:
    void shownChanged();
    void loadingChanged();
    void closed();

private:
    void receive(const QString &text);

    WebViewBridge *_bridge;
    ExternalOpener _opener;
    WebViewRequest _request;
    bool _shown = false;
    bool _loading = false;
};

// A frame that shows one address without scripts; every clicked link opens in the browser and
// the frame keeps its page. Loading, then loaded or failed (for good, for this address).
class DesktopWebFrameModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString failureIcon READ failureIcon CONSTANT)
public:
    explicit DesktopWebFrameModel(QObject *parent = nullptr);

    void setOpener(ExternalOpener opener) { _opener = std::move(opener); }
    QUrl address() const { return _address; }
    void setAddress(const QUrl &address);
    bool loading() const { return _loading; }
    bool failed() const { return _failed; }
    QString failureIcon() const;

    // The page (main frame) finished loading, or failed to.
    Q_INVOKABLE void loadFinished(bool succeeded);
    Q_INVOKABLE void loadProgress(int percent);
    // Answers whether the frame follows the navigation: a clicked link opens in the browser
    // instead; the first load, redirects and reloads go on.
    Q_INVOKABLE bool allowNavigation(const QUrl &url, bool clickedLink);

signals:
    void addressChanged();
    void stateChanged();

private:
    ExternalOpener _opener;
    QUrl _address;
    bool _loading = true;
    bool _failed = false;
};

} // namespace kirt
