/*
 * Diverts web addresses from QDesktopServices into a list, in the order they were opened.
 */
#include "testing/opened_urls.h"

#include <QDesktopServices>

namespace kirt::testing {

OpenedUrls::OpenedUrls()
{
    // Qt calls the slot by this name, so both must change together.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void OpenedUrls::open(const QUrl &url) { urls << url; }

} // namespace kirt::testing
