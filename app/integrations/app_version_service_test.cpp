// Release settings and announcements against the real local backend.

#include "integrations/app_version_service.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

const ProductAddresses addresses {QUrl(u"https://site.example"_s), QUrl(u"https://site.example/app/feedback.html"_s),
    QUrl(u"https://board.example"_s)};

class AppInfoServiceTest : public ::testing::Test {
protected:
    // Loads the settings as the single row of "app_settings", the shape loadVersion reads.
    void publishSettings(const QJsonObject &settings)
    {
        backend.server().loadFixture({{u"rows"_s, QJsonObject {{u"app_settings"_s, QJsonArray {settings}}}}});
    }
    void publishAnnouncement(const QJsonObject &announcement)
    {
        backend.server().loadFixture({{u"announcements"_s, QJsonArray {announcement}}});
    }

    // Declared before the service, which points at its client: members are built in this order and
    // destroyed in reverse.
    SignedInBackend backend;
    AppInfoService service {&backend.client, addresses};
};

// One pair of published Windows releases and the state expected from it for a build of version
// 1.11.0.
struct UpdateCase {
    const char *latest;
    const char *minimum;
    DesktopUpdateState state;
};

// Adds only the parameter interface, since the fixture already derives from ::testing::Test and
// TestWithParam would bring in a second copy of that base.
class DesktopUpdate : public AppInfoServiceTest, public ::testing::WithParamInterface<UpdateCase> { };

TEST_P(DesktopUpdate, ForThisBuildsVersion)
{
    // The table's expectations are relative to 1.11.0. With another build version the test stops
    // here, and the table must be adapted along with this line.
    ASSERT_EQ(appVersion(), u"1.11.0"_s);
    publishSettings({{u"win_latest_version"_s, QString::fromUtf8(GetParam().latest)},
        {u"win_min_version"_s, QString::fromUtf8(GetParam().minimum)}});
    backend.run(service.loadVersion());
    EXPECT_EQ(service.desktopUpdateState(), GetParam().state);
}

// A minimum of 1.11.1 is above 1.11.0, so the update is required even though a newer release is
// also offered. A minimum equal to the build still allows it, which leaves 1.12.0 as merely
// available. The suffix in "1.11.0+7" does not make the minimum newer than 1.11.0, and empty
// settings ask for nothing.
INSTANTIATE_TEST_SUITE_P(AppInfoService, DesktopUpdate,
    ::testing::Values(UpdateCase {"1.12.0", "1.11.1", DesktopUpdateState::Required},
        UpdateCase {"1.12.0", "1.11.0", DesktopUpdateState::Available},
        UpdateCase {"1.11.0", "1.11.0+7", DesktopUpdateState::None}, UpdateCase {"", "", DesktopUpdateState::None}));

TEST_F(AppInfoServiceTest, ValuesAreTrimmedAndOnlyAnHttpsDownloadIsOffered)
{
    // The spy must exist before the first load, or the first change of the version text would go
    // uncounted.
    QSignalSpy versions(&service, &AppInfoService::versionChanged);
    // Blanks stand before, after or on both sides of some values, so the exact comparisons below
    // fail if one setting is read without trimming.
    publishSettings({{u"win_latest_version"_s, u" 1.12.0 "_s}, {u"win_download_url"_s, u" https://dl.example/k.exe"_s},
        {u"mac_latest_version"_s, u"1.12.1"_s}, {u"mac_min_version"_s, u"1.10.0"_s},
        {u"mac_download_url"_s, u"https://dl.example/k.dmg "_s}, {u"app_version"_s, u"1.12.0 (beta) "_s}});
    backend.run(service.loadVersion());
    EXPECT_EQ(service.desktopLatestVersion(), u"1.12.0"_s);
    EXPECT_EQ(service.desktopDownloadUrl(), u"https://dl.example/k.exe"_s);
    EXPECT_EQ(service.macLatestVersion(), u"1.12.1"_s);
    EXPECT_EQ(service.macMinVersion(), u"1.10.0"_s);
    EXPECT_EQ(service.macDownloadUrl(), u"https://dl.example/k.dmg"_s);
    EXPECT_EQ(service.version(), u"1.12.0 (beta)"_s);
    // The same row is loaded a second time; the version text is unchanged, so no further signal
    // may come.
    backend.run(service.loadVersion());
    EXPECT_EQ(versions.size(), 1); // told once, when it changed

    // No row at all reads as nothing published.
    backend.server().loadFixture({{u"rows"_s, QJsonObject {{u"app_settings"_s, QJsonArray {}}}}});
    backend.run(service.loadVersion());
    EXPECT_EQ(service.desktopLatestVersion(), u""_s);
    EXPECT_EQ(service.macDownloadUrl(), u""_s);
    EXPECT_EQ(service.desktopUpdateState(), DesktopUpdateState::None);

    // These rows hold nothing but the download address. Plain http, a file address and an empty
    // value all lead to the website.
    for (const QString &unsafe : {u"http://dl.example/k.exe"_s, u"file:///tmp/k.exe"_s, u""_s}) {
        publishSettings({{u"win_download_url"_s, unsafe}});
        backend.run(service.loadVersion());
        EXPECT_EQ(service.desktopDownloadUrl(), u"https://site.example"_s) << qPrintable(unsafe);
    }
    EXPECT_EQ(service.version(), u""_s);
    // The first signal announced "1.12.0 (beta)" and the second the empty text when the row
    // disappeared. The three loads in the loop keep it empty and add none.
    EXPECT_EQ(versions.size(), 2);
    EXPECT_EQ(service.desktopLatestVersion(), u""_s);
}

TEST_F(AppInfoServiceTest, FailedLoadKeepsThePreviousValues)
{
    BackendClient offline(BackendClient::Options {{kirt::testing::unreachableBackendAddress(), u"key"_s}});
    // This service has had no successful load, so the values a failure must preserve are the
    // initial empty ones: no update, and the website as download address.
    AppInfoService offlineService(&offline, addresses);
    backend.run(offlineService.loadVersion()); // logged, not thrown
    EXPECT_EQ(offlineService.desktopUpdateState(), DesktopUpdateState::None);
    EXPECT_EQ(offlineService.desktopDownloadUrl(), u"https://site.example"_s);
    EXPECT_FALSE(backend.run(offlineService.nextAnnouncement()));
    // There is no result to compare; the test passes here if the failure does not escape the
    // coroutine as an exception.
    backend.run(offlineService.markAnnouncementsSeen(QDateTime::currentDateTime()));
}

TEST_F(AppInfoServiceTest, AnnouncementComesUntilMarkedSeenInUtc)
{
    const QDateTime published(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // Both addresses are plain http on purpose, to show the two treatments: the link is replaced
    // and the image dropped.
    publishAnnouncement({{u"id"_s, u"ann-1"_s}, {u"title"_s, u"Neu"_s}, {u"body"_s, u"Text"_s},
        {u"link_url"_s, u"http://plain.example/news"_s}, {u"image_url"_s, u"http://plain.example/a.png"_s},
        {u"is_active"_s, true}, {u"published_at"_s, published.toString(Qt::ISODate)}});
    const std::optional<AppAnnouncement> next = backend.run(service.nextAnnouncement());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, u"ann-1"_s);
    EXPECT_EQ(next->publishedAt, published);
    // Plain-http addresses from the backend are never opened or loaded.
    EXPECT_EQ(next->linkUrl, u"https://site.example"_s);
    EXPECT_EQ(next->imageUrl, u""_s);

    // The link was already replaced when the reply was read, so this resolves to the website and
    // not to the published address.
    EXPECT_EQ(AppInfoService::announcementLinkUrl(*next), QUrl(u"https://site.example"_s));
    AppAnnouncement withoutLink = *next;
    withoutLink.linkUrl.clear();
    EXPECT_FALSE(AppInfoService::announcementLinkUrl(withoutLink));

    // A local time is sent as the same instant in UTC.
    const QDateTime local = published.toTimeZone(QTimeZone("Europe/Berlin"));
    // Berlin is one hour ahead of UTC on 1 March, so the local time reads 10:30. Clearing the
    // recorded requests first leaves the call below as the only one to be found.
    backend.requests.clear();
    backend.run(service.markAnnouncementsSeen(local));
    const QList<HttpRequest> sent = backend.takeRequests("POST", u"/rest/v1/rpc/mark_announcements_seen"_s);
    ASSERT_EQ(sent.size(), 1);
    // 10:30 in Berlin must arrive as 09:30 with a "Z"; sending the local clock time would mark an
    // hour too much as seen.
    EXPECT_EQ(QJsonDocument::fromJson(sent.first().body.value_or(QByteArray())).object().value(u"p_until"_s),
        u"2026-03-01T09:30:00.000Z"_s);
    // The announcement was published exactly at the moment sent, so the limit is inclusive.
    EXPECT_FALSE(backend.run(service.nextAnnouncement()));
}

// A raw reply and whether it should yield an announcement; the name becomes part of the test's
// name, so it may hold only characters GoogleTest accepts there.
struct ReplyCase {
    const char *name;
    QJsonValue reply;
    bool announcement;
};

class AnnouncementReply : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(AnnouncementReply, OnlyAListLedByAnObjectIsAnAnnouncement)
{
    // Reading a reply does not call client(), so the service needs no backend here.
    const AppInfoService offline(nullptr, addresses);
    const std::optional<AppAnnouncement> read = offline.announcementFromReply(GetParam().reply);
    EXPECT_EQ(read.has_value(), GetParam().announcement);
}

// Only the list whose first element is an object passes. The same object without a list around it
// is refused, as is a list that starts with text.
INSTANTIATE_TEST_SUITE_P(AppInfoService, AnnouncementReply,
    ::testing::Values(ReplyCase {"EmptyList", QJsonArray {}, false},
        ReplyCase {"Object", QJsonObject {{u"id"_s, u"a"_s}}, false},
        ReplyCase {"ListOfText", QJsonArray {u"a"_s}, false}, ReplyCase {"Null", QJsonValue(), false},
        ReplyCase {"ListOfObject", QJsonArray {QJsonObject {{u"id"_s, u"a"_s}}}, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kirt
