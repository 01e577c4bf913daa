/*
 * Builds the feedback addresses and decides whether a section appears in the host's dialog or in
 * the system browser. In the dialog case the host receives a callback, and the page's request for
 * data runs through it: the origin is checked first, then a token is fetched from the backend and
 * wrapped as JSON. Failures of the browser launch or the token request are logged and become false
 * or an empty token. The callback refers to the service, which therefore has to outlive the
 * dialog.
 */
#include "integrations/feedback_board_service.h"

#include "integrations/backend_client.h"
#include "integrations/edge_function.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"

#include <QCoroTask>
#include <QDebug>
#include <QDesktopServices>
#include <QJsonObject>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Sections without a page of their own, such as "feedback" and "messages", lead to the site's
// root, as does an unknown name.
QString boardPath(const QString &section)
{
    if (section == u"roadmap")
        return u"/roadmap"_s;
    if (section == u"updates")
        return u"/updates"_s;
    return u"/"_s;
}

QJsonObject identifyBody()
{
    return {{u"action"_s, u"identify"_s}};
}

QJsonObject tokenObject(const std::optional<QString> &token)
{
    return {{u"token"_s, token.value_or(QString())}};
}

QString printed(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined() ? u"null"_s : value.toVariant().toString();
}

} // namespace

WebViewHost::~WebViewHost() = default;

UserJotService &UserJotService::instance()
{
    static UserJotService service;
    return service;
}

UserJotService::UserJotService(BackendClient *client, ProductAddresses addresses, BrowserLauncher launcher) :
    _client(client), _addresses(std::move(addresses)), _launcher(std::move(launcher))
{
    if (!_launcher)
        _launcher = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

// The pointer is looked up on each call. It becomes null when the given client is destroyed, and
// the process's client is used from then on.
BackendClient *UserJotService::client() const
{
    return _client ? _client.data() : SupabaseService::client();
}

QUrl UserJotService::feedbackPageUrl(const QString &section, bool dark, const QString &language) const
{
    QUrl url = _addresses.feedbackPage;
    QUrlQuery query;
    query.addQueryItem(u"to"_s, section);
    query.addQueryItem(u"theme"_s, dark ? u"dark"_s : u"light"_s);
    query.addQueryItem(u"lang"_s, language);
    // Replaces any query the configured address already had.
    url.setQuery(query);
    return url;
}

QUrl UserJotService::boardSiteUrl(const QString &section) const
{
    QUrl url = _addresses.feedbackBoard;
    url.setPath(boardPath(section));
    return url;
}

bool UserJotService::mayReceiveIdentityToken(const QUrl &pageUrl) const
{
    const QUrl &page = _addresses.feedbackPage;
    return pageUrl.scheme() == u"https" && page.scheme() == u"https"
        && pageUrl.host().compare(page.host(), Qt::CaseInsensitive) == 0 && pageUrl.port(443) == page.port(443);
}

bool UserJotService::openInBrowser(const QString &section)
{
    try {
        return _launcher(boardSiteUrl(section));
    } catch (const std::exception &error) {
        qDebug().noquote() << u"UserJotService: could not open "_s + section + u": " + QString::fromUtf8(error.what());
        return false;
    }
}

QCoro::Task<bool> UserJotService::open(QString section, QPointer<WebViewHost> host, bool dark, QString title)
{
    // The host is a guarded pointer, so a view destroyed in the meantime counts as absent and
    // takes the browser path too.
    if (!host || !host->isMounted())
        co_return openInBrowser(section);
    QString language = host->languageCode();
    if (language.isEmpty())
        language = u"en"_s;
    const QUrl address = feedbackPageUrl(section, dark, language);
    // A plain function object: the coroutine it starts owns its arguments.
    WebViewHost::PageData data = [this](QUrl pageUrl) { return pageData(std::move(pageUrl)); };
    co_await host->showWebView(title, address, std::move(data));
    co_return true;
}

QCoro::Task<bool> UserJotService::toggleMessages(QPointer<WebViewHost> host, bool dark, QString title)
{
    co_return co_await open(u"messages"_s, std::move(host), dark, std::move(title));
}

void UserJotService::warmUp(bool)
{ }

QCoro::Task<QJsonValue> UserJotService::pageData(QUrl pageUrl)
{
    // Checked before the token is fetched, so a foreign page causes no backend call.
    if (!mayReceiveIdentityToken(pageUrl)) {
        // Only scheme, host and port reach the log; paths and queries may carry private data.
        qDebug().noquote() << u"UserJotService: no page data for "_s
                + pageUrl.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                      .toString();
        co_return QJsonValue(QJsonValue::Null);
    }
    const std::optional<QString> token = co_await fetchIdentityToken();
    co_return tokenObject(token);
}

QCoro::Task<std::optional<QString>> UserJotService::fetchIdentityToken()
{
    BackendClient *backend = client();
    // Without a session there is nobody to identify, so the request is not sent.
    if (!backend || !backend->hasSession())
        co_return std::nullopt;
    try {
        const QJsonObject body = identifyBody();
        const HttpHeaders headers = edgeFunctionHeaders();
        const FunctionResponse reply = co_await backend->invokeFunction(u"userjot"_s, body, headers);
        const QJsonObject answer = reply.json.toObject();
        const QJsonValue token = answer.value(u"token"_s);
        // A reply can arrive without a usable token. Anything but a non-empty string counts as a
        // refusal, and the reply's "error" value is logged.
        if (token.isString() && !token.toString().isEmpty())
            co_return token.toString();
        qDebug().noquote() << u"UserJotService: identify rejected: "_s + printed(answer.value(u"error"_s));
    } catch (...) {
        logStoreFailure(u"UserJotService: identify failed: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace kirt
