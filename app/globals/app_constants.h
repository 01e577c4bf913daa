#pragma once

#include <QString>
#include <QUrl>

namespace kirt {

// Addresses the settings hand to the browser.
struct AppConstants {
    // Where the phone shortcut that sends tasks to the inbox is downloaded: beside the app when
    // it is served over https, else from the product's web site.
    static QString inboundShortcutDownloadUrlFor(const QUrl &base);
    static QString inboundShortcutDownloadUrlFor(const QUrl &base, const QUrl &website);
};

} // namespace kirt
