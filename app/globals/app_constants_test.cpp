/*
 * Checks both outcomes of the address choice, passing the web site in so that the result does not
 * depend on the build.
 */
#include "globals/app_constants.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

TEST(AppConstants, ShortcutFileBesideAnHttpsAppElseOnTheWebSite)
{
    const QUrl site(u"https://kirt.example"_s);
    EXPECT_EQ(AppConstants::inboundShortcutDownloadUrlFor(QUrl(u"https://app.example:8443/board/?x=1#top"_s), site),
        u"https://app.example:8443/app/kirt-aufgabe.shortcut"_s);
    // None of these is https with a host: two have another scheme, one lacks the host, one is
    // empty.
    for (const char *base : {"file:///opt/kirt/data/index.html", "http://app.example/", "https:///nohost", ""})
        EXPECT_EQ(AppConstants::inboundShortcutDownloadUrlFor(QUrl(QString::fromLatin1(base)), site),
            u"https://kirt.example/app/kirt-aufgabe.shortcut"_s)
            << base;
}

} // namespace
} // namespace kirt
