/*
 * Holds the state behind the web page dialog and the web frame. The dialog model takes a request,
 * hands its address and data source to the bridge, and keeps the caller suspended until closed is
 * emitted. What the page posts travels from the bridge's signal into receive, which informs the
 * caller and may close the window. Page data is made asynchronously, so the bridge compares
 * origins again before it answers. The frame model works apart from these: it tracks loading and
 * failure for one address and diverts clicked links. Both models reach the browser through a
 * replaceable opener.
 */
#include "web_view_models.h"

#include "web_view_rules.h"

#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "integrations/file_dialogs.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Not owning: componentComplete sets it, so the dialog completed last wins, and the destructor
// clears it.
DesktopWebViewHostModel *mountedDialog = nullptr;

} // namespace

bool openOutside(const QUrl &url)
{
    return url.isValid() && openWithDesktop(url.toString(QUrl::FullyEncoded));
}

WebViewBridge::WebViewBridge(QObject *parent) : QObject(parent) { }

void WebViewBridge::setPageUrl(const QUrl &url)
{
    if (url == _pageUrl)
        return;
    _pageUrl = url;
    emit pageUrlChanged();
}

void WebViewBridge::post(const QJsonValue &message)
{
    emit messageReceived(webMessageText(message));
}

// Starts the coroutine and returns. Without page data nothing suspends, so dataAnswered is emitted
// before this call ends.
void WebViewBridge::requestData(int requestId)
{
    QCoro::connect(answerData(requestId), this, [] {});
}

QCoro::Task<void> WebViewBridge::answerData(int requestId)
{
    // The bridge may be destroyed while the data is awaited, so this is tested before a member is
    // read again.
    const QPointer<WebViewBridge> self(this);
    // The page that asks is the one shown now; an answer for a page that has gone elsewhere
    // meanwhile is not handed over.
    const QUrl asking = _pageUrl;
    QJsonValue answer(QJsonValue::Null);
    if (_pageData) {
        // A copy keeps the callable and its captures alive during the wait, even when close()
        // empties _pageData meanwhile.
        const WebViewHost::PageData pageData = _pageData;
        try {
            answer = co_await pageData(asking);
        } catch (const std::exception &error) {
            qDebug().noquote() << u"DesktopWebViewDialog: page data: "_s + QString::fromUtf8(error.what());
            answer = QJsonValue(QJsonValue::Null);
        }
    }
    if (!self)
        co_return;
    if (!sameOrigin(_pageUrl, asking))
        answer = QJsonValue(QJsonValue::Null);
    emit dataAnswered(requestId, answer.toVariant());
}

DesktopWebViewHostModel::DesktopWebViewHostModel(QObject *parent) :
    WebViewHost(parent), _bridge(new WebViewBridge(this)), _opener(openOutside)
{
    connect(_bridge, &WebViewBridge::messageReceived, this, &DesktopWebViewHostModel::receive);
}

DesktopWebViewHostModel::~DesktopWebViewHostModel()
{
    // An older dialog that goes away late must not unregister the newer one.
    if (mountedDialog == this)
        mountedDialog = nullptr;
    // A caller still waiting for the window goes on as if it had closed.
    emit closed();
}

void DesktopWebViewHostModel::componentComplete()
{
    mountedDialog = this;
}

DesktopWebViewHostModel *DesktopWebViewHostModel::current()
{
    return mountedDialog;
}

QString DesktopWebViewHostModel::adapterScript() const
{
    return webViewAdapterScript();
}

QString DesktopWebViewHostModel::languageCode() const
{
    const AppState *state = AppState::of();
    return state ? state->language() : QString();
}

QCoro::Task<void> DesktopWebViewHostModel::showWebView(QString title, QUrl address, PageData pageData)
{
    WebViewRequest request;
    request.title = std::move(title);
    request.address = std::move(address);
    request.pageData = std::move(pageData);
    co_await showDesktopWebView(std::move(request));
}

QCoro::Task<void> DesktopWebViewHostModel::showDesktopWebView(WebViewRequest request)
{
    // Ends the wait of the previous caller, who would otherwise stay suspended until the new
    // window closes.
    if (_shown)
        close();
    _request = std::move(request);
    // The bridge is filled before shownChanged, since a page loaded on that signal may ask for its
    // data at once.
    _bridge->setPageData(_request.pageData);
    _bridge->setPageUrl(_request.address);
    _loading = true;
    _shown = true;
    emit loadingChanged();
    emit shownChanged();
    co_await qCoro(this, &DesktopWebViewHostModel::closed);
}

QSizeF DesktopWebViewHostModel::boxSize(qreal windowWidth, qreal windowHeight) const
{
    return webViewBoxSize(QSizeF(windowWidth, windowHeight));
}

void DesktopWebViewHostModel::loadFinished()
{
    if (!_loading)
        return;
    _loading = false;
    emit loadingChanged();
}

bool DesktopWebViewHostModel::allowNavigation(const QUrl &url, bool mainFrame)
{
    // Frames inside the page may go anywhere. The main frame is measured against the requested
    // address, so a step from https to http on the same host already counts as leaving.
    if (!mainFrame || sameOrigin(url, _request.address))
        return true;
    _opener(url);
    return false;
}

void DesktopWebViewHostModel::openNewWindow(const QUrl &url)
{
    if (!url.isEmpty())
        _opener(url);
}

void DesktopWebViewHostModel::openInBrowser()
{
    _opener(_request.address);
}

void DesktopWebViewHostModel::close()
{
    if (!_shown)
        return;
    // Cleared before the signals, so a handler that calls close() again returns early and closed
    // is emitted once per showing.
    _shown = false;
    _bridge->setPageData({});
    emit shownChanged();
    emit closed();
}

void DesktopWebViewHostModel::receive(const QString &text)
{
    if (!_shown)
        return;
    // The callback runs before the closeOn check, so the caller also receives the message that
    // closes the window.
    if (_request.onMessage)
        _request.onMessage(text);
    if (_request.closeOn.contains(text))
        close();
}

DesktopWebFrameModel::DesktopWebFrameModel(QObject *parent) : QObject(parent), _opener(openOutside) { }

void DesktopWebFrameModel::setAddress(const QUrl &address)
{
    if (address == _address)
        return;
    _address = address;
    _loading = true;
    _failed = false;
    emit addressChanged();
    emit stateChanged();
}

QString DesktopWebFrameModel::failureIcon() const
{
    return KirtIcons::tagIcon(u"file_x"_s);
}

void DesktopWebFrameModel::loadFinished(bool succeeded)
{
    // A failure holds until setAddress gets a different address; a later successful finish does
    // not undo it.
    if (_failed)
        return;
    if (!succeeded)
        _failed = true;
    _loading = false;
    emit stateChanged();
}

void DesktopWebFrameModel::loadProgress(int percent)
{
    // Full progress ends the loading state early but says nothing about success:
    // loadFinished(false) can still mark the page as failed afterwards.
    if (percent >= 100 && _loading) {
        _loading = false;
        emit stateChanged();
    }
}

bool DesktopWebFrameModel::allowNavigation(const QUrl &url, bool clickedLink)
{
    if (!clickedLink || url.isEmpty())
        return true;
    _opener(url);
    return false;
}

} // namespace kirt
