#include "integrations/product_addresses.h"

using namespace Qt::StringLiterals;

#ifndef KIRT_WEBSITE_URL
#define KIRT_WEBSITE_URL "https://kirt.example"
#endif
#ifndef KIRT_FEEDBACK_PAGE_URL
#define KIRT_FEEDBACK_PAGE_URL "https://kirt.example/app/feedback.html"
#endif
#ifndef KIRT_FEEDBACK_BOARD_URL
#define KIRT_FEEDBACK_BOARD_URL "https://feedback.kirt.example"
#endif

namespace kirt {

ProductAddresses ProductAddresses::fromBuild()
{
    return {QUrl(QString::fromUtf8(KIRT_WEBSITE_URL)), QUrl(QString::fromUtf8(KIRT_FEEDBACK_PAGE_URL)),
        QUrl(QString::fromUtf8(KIRT_FEEDBACK_BOARD_URL))};
}

bool isHttpsAddress(const QString &address)
{
    return address.startsWith(u"https://"_s);
}

} // namespace kirt
