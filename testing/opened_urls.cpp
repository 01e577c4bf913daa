#include "testing/opened_urls.h"

#include <QDesktopServices>

namespace kirt::testing {

OpenedUrls::OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }

OpenedUrls::~OpenedUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

void OpenedUrls::open(const QUrl &url) { urls << url; }

} // namespace kirt::testing
