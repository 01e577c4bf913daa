#pragma once

#include "integrations/product_addresses.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// What a calling view offers the feedback board: whether it is still on screen, its language
// and the embedded web-view dialog. The views implement it.
class WebViewHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WebViewHost() override;

    // Answers the page's request for its data ("kirtData"), given the address of the page
    // that asks; null when the page gets nothing.
    using PageData = std::function<QCoro::Task<QJsonValue>(QUrl pageUrl)>;

    virtual bool isMounted() const = 0;
    // The language code of the view's locale ("de", "en"), empty when it has none.
    virtual QString languageCode() const = 0;
    // Shows the address in the modal web-view dialog; completes when the dialog closes.
    virtual QCoro::Task<void> showWebView(QString title, QUrl address, PageData pageData) = 0;
};

// Opens the outside feedback board (give feedback, roadmap, what's new, messages) inside the
// app: the product's feedback page embeds the board and receives an identity token of the
// signed-in user, made by the backend, so that the board knows who writes. Nothing fails
// towards the caller.
class UserJotService {
public:
    // Opens an address in the system browser; false when it could not.
    using BrowserLauncher = std::function<bool(const QUrl &)>;

    // The process's one service, on the process's backend client, this build's addresses and
    // the system browser.
    static UserJotService &instance();
    // client defaults to the process's backend client, launcher to the system browser.
    explicit UserJotService(BackendClient *client = nullptr, ProductAddresses addresses = ProductAddresses::fromBuild(),
        BrowserLauncher launcher = {});

    // Shows a section ("feedback", "roadmap", "updates", "messages") in the host's web-view
    // dialog and completes with true when it closes. Without a host that is still on screen,
    // the board's own site opens in the browser instead and the answer is whether it did.
    QCoro::Task<bool> open(QString section, QPointer<WebViewHost> host, bool dark, QString title);
    QCoro::Task<bool> toggleMessages(QPointer<WebViewHost> host, bool dark, QString title);
    // Called when the help section opens; nothing needs preparing here.
    void warmUp(bool dark);

    // The feedback page for a section, with "to", "theme" and "lang" in this order.
    QUrl feedbackPageUrl(const QString &section, bool dark, const QString &language) const;
    // The section's page on the board's own site.
    QUrl boardSiteUrl(const QString &section) const;
    // Only the product's own feedback page, over https, is handed the identity token.
    bool mayReceiveIdentityToken(const QUrl &pageUrl) const;

    // The page data of the feedback page: {"token": a fresh identity token, or "" without
    // one}; null for a page of any other origin, which is never given a token.
    QCoro::Task<QJsonValue> pageData(QUrl pageUrl);
    // A fresh identity token of the signed-in user, or none (signed out, refused, failed).
    QCoro::Task<std::optional<QString>> fetchIdentityToken();

private:
    BackendClient *client() const;
    bool openInBrowser(const QString &section);

    QPointer<BackendClient> _client;
    ProductAddresses _addresses;
    BrowserLauncher _launcher;
};

} // namespace kirt
