#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kirt {

// The product's own addresses, settings of the build (CMake cache variables KIRT_WEBSITE_URL,
// KIRT_FEEDBACK_PAGE_URL, KIRT_FEEDBACK_BOARD_URL, KIRT_SUPPORT_EMAIL, KIRT_ASSISTANT_HOSTS,
// KIRT_DOCS_URL, KIRT_SUPPORT_SITE_URL, KIRT_ASSISTANT_ENDPOINT_URL and KIRT_INBOUND_SMS_NUMBER); the web
// addresses are all https.
struct ProductAddresses {
    // The product's web site: where a release is downloaded when the published address is
    // unusable.
    QUrl website;
    // The product's feedback page ("/app/feedback.html" on the web site), which embeds the
    // feedback board and receives the user's identity token.
    QUrl feedbackPage;
    // The feedback board's own site, opened in the browser when no dialog can be shown.
    QUrl feedbackBoard;
    // Where a user who lost the authenticator app asks for two-factor sign-in to be reset.
    QString supportEmail;
    // The web hosts of well-known assistant services: an https redirect address on one of them
    // (or a subdomain) is shown as known on the consent screen.
    QStringList assistantHosts;
    // The documentation site: German at its root, English under "/en".
    QUrl docsSite;
    // The maker's support web site.
    QUrl supportSite;
    // The service's endpoint that assistant clients connect to, shown for copying.
    QString assistantEndpoint;
    // The service's mobile number in international form, to which users text their tasks.
    QString inboundSmsNumber;

    // The addresses this build was made with.
    static ProductAddresses fromBuild();
};

// True for an address that starts with "https://", the only scheme the app opens or loads
// from what operators publish.
bool isHttpsAddress(const QString &address);

} // namespace kirt
