/*
 * Gathers the product's web addresses and contact details, fixed at compile time, into one value.
 * Each macro below is a fallback that a definition given by the build replaces, and fromBuild()
 * converts them all when called.
 */
#include "integrations/product_addresses.h"

using namespace Qt::StringLiterals;

#ifndef KIRT_WEBSITE_URL
// A replacement has to be a quoted string literal, because the macro is passed to
// QString::fromUtf8() as it stands.
#define KIRT_WEBSITE_URL "https://kirt.example"
#endif
#ifndef KIRT_FEEDBACK_PAGE_URL
#define KIRT_FEEDBACK_PAGE_URL "https://kirt.example/app/feedback.html"
#endif
#ifndef KIRT_FEEDBACK_BOARD_URL
#define KIRT_FEEDBACK_BOARD_URL "https://feedback.kirt.example"
#endif

#ifndef KIRT_SUPPORT_EMAIL
#define KIRT_SUPPORT_EMAIL "support@kirt.example"
#endif
#ifndef KIRT_DOCS_URL
#define KIRT_DOCS_URL "https://docs.kirt.example"
#endif
#ifndef KIRT_SUPPORT_SITE_URL
#define KIRT_SUPPORT_SITE_URL "https://support.kirt.example"
#endif
#ifndef KIRT_ASSISTANT_HOSTS
#define KIRT_ASSISTANT_HOSTS "claude.ai,chatgpt.com,gemini.google.com,copilot.microsoft.com,cursor.com"
#endif

#ifndef KIRT_ASSISTANT_ENDPOINT_URL
#define KIRT_ASSISTANT_ENDPOINT_URL "https://kirt.example/mcp"
#endif
#ifndef KIRT_INBOUND_SMS_NUMBER
#define KIRT_INBOUND_SMS_NUMBER "+44 7700 900000"
#endif

namespace kirt {

ProductAddresses ProductAddresses::fromBuild()
{
    QStringList hosts;
    for (const QString &host : QString::fromUtf8(KIRT_ASSISTANT_HOSTS).split(u',', Qt::SkipEmptyParts)) {
        // Drops entries of blanks only, which SkipEmptyParts lets through: " Ab, ,cd" gives "ab"
        // and "cd".
        if (!host.trimmed().isEmpty())
            hosts.append(host.trimmed().toLower());
    }
    // The values are matched by position, so their order here has to follow ProductAddresses.
    return {QUrl(QString::fromUtf8(KIRT_WEBSITE_URL)), QUrl(QString::fromUtf8(KIRT_FEEDBACK_PAGE_URL)),
        QUrl(QString::fromUtf8(KIRT_FEEDBACK_BOARD_URL)), QString::fromUtf8(KIRT_SUPPORT_EMAIL), hosts,
        QUrl(QString::fromUtf8(KIRT_DOCS_URL)), QUrl(QString::fromUtf8(KIRT_SUPPORT_SITE_URL)),
        QString::fromUtf8(KIRT_ASSISTANT_ENDPOINT_URL), QString::fromUtf8(KIRT_INBOUND_SMS_NUMBER)};
}

bool isHttpsAddress(const QString &address)
{
    // Compares the prefix in exact lower case and looks at nothing after it.
    return address.startsWith(u"https://"_s);
}

} // namespace kirt
