// Stored node files against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/node_file_service.h"
#include "models/node.h"
#include "testing/signed_in_backend.h"

#include <QCoroTask>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// Both calls start running before either is awaited, so the second one meets the flight that the
// first has opened. Awaiting the first before making the second call would test the cache instead.
QCoro::Task<QList<std::optional<QUrl>>> signTwiceAtOnce(NodeFileService *service, QString path)
{
    auto first = service->signedUrl(path);
    auto second = service->signedUrl(path);
    QList<std::optional<QUrl>> urls;
    urls.append(co_await std::move(first));
    urls.append(co_await std::move(second));
    co_return urls;
}

class NodeFileServiceTest : public ::testing::Test {
protected:
    QString folder = u"node-1700000000000"_s;
    SignedInBackend backend;
    // Declared after the backend, so it is destroyed before the client it points to.
    NodeFileService service {&backend.client};

    // The MIME type is deliberately one that no file name here leads to, so a test can tell
    // whether the picker's claim was used. A failed upload throws out of run().
    QString upload(const QString &name, const QByteArray &bytes)
    {
        return backend.run(service.upload({name, u"application/x-anything"_s, bytes}, folder, backend.workspace));
    }
    // Counting also takes the requests off the record, so each call answers how many signings of
    // the path were sent since the previous call.
    qsizetype signRequests(const QString &path)
    {
        return backend.takeRequests("POST", u"/storage/v1/object/sign/node-files/"_s + path).size();
    }
};

TEST_F(NodeFileServiceTest, UploadsUnderTheNodesFolderAndReadsBack)
{
    // A fixed clock makes the stamp in the stored name predictable, here "loyw3v5n".
    backend.clock->setNow(QDateTime::fromMSecsSinceEpoch(1700000000123));
    const QString path = upload(u"Quarterly Report.PDF"_s, "%PDF-1.4 report");
    // The stamp is the upload's epoch milliseconds in base 36.
    EXPECT_EQ(path, backend.workspace + u"/"_s + folder + u"/quarterly-report-"_s
            + QString::number(1700000000123LL, 36) + u".pdf"_s);
    EXPECT_EQ(backend.run(service.download(path)), QByteArray("%PDF-1.4 report"));

    // The type follows the name, not what the picker claimed.
    const std::optional<QUrl> url = backend.run(service.signedUrl(path));
    // Stops the test here when there is no address, since the next line dereferences it.
    ASSERT_TRUE(url);
    const testing::BackendReply fetched = backend.server().get(url->path() + u"?"_s + url->query(), {});
    EXPECT_EQ(fetched.header("content-type"), "application/pdf");

    // The blank entry is filtered out and must not keep the real path from being removed.
    backend.run(service.remove({u"  "_s, path}));
    // The address was cached by the signing above and would still be fresh, so its absence shows
    // that remove() dropped it.
    EXPECT_FALSE(service.cachedSignedUrl(path));
    EXPECT_FALSE(backend.run(service.signedUrl(path))); // gone: signing fails, nothing cached
}

TEST_F(NodeFileServiceTest, SameNameInOneMillisecondCollides)
{
    // With the clock standing still both uploads get the stamp "loyw3v28" and therefore the same
    // path.
    backend.clock->setNow(QDateTime::fromMSecsSinceEpoch(1700000000000));
    upload(u"notes.txt"_s, "first");
    EXPECT_THROW(upload(u"notes.txt"_s, "again"), BackendError); // no overwrite
}

TEST_F(NodeFileServiceTest, AddressesAreSharedCachedForFiftyFiveMinutesAndRetriedAfterFailure)
{
    const QString path = upload(u"photo.png"_s, "png bytes");
    // Forgets the upload's traffic, so the counts below start from nothing.
    backend.requests.clear();

    EXPECT_FALSE(backend.run(service.signedUrl(u"   "_s)));
    const QList<std::optional<QUrl>> both = backend.run(signTwiceAtOnce(&service, path));
    ASSERT_TRUE(both.at(0));
    EXPECT_EQ(both.at(0), both.at(1));
    // Two callers, one request: the second waited on the first one's flight.
    EXPECT_EQ(signRequests(path), 1);

    // One second short of the 3300 the cache allows, so the address must still come from there.
    backend.clock->setNow(backend.clock->now().addSecs(3299));
    // The padding is trimmed away before the lookup, so this is the same cache entry and no
    // request goes out.
    EXPECT_EQ(backend.run(service.signedUrl(u" "_s + path + u" "_s)), both.at(0));
    EXPECT_EQ(signRequests(path), 0);
    // Now 3301 seconds after the signing, one past the limit: the cache answers nothing and the
    // next call signs again.
    backend.clock->setNow(backend.clock->now().addSecs(2));
    EXPECT_FALSE(service.cachedSignedUrl(path));
    EXPECT_TRUE(backend.run(service.signedUrl(path)));
    EXPECT_EQ(signRequests(path), 1);

    const QString missing = backend.workspace + u"/"_s + folder + u"/missing.png"_s;
    EXPECT_FALSE(backend.run(service.signedUrl(missing)));
    EXPECT_FALSE(backend.run(service.signedUrl(missing)));
    // One request for each of the two calls, because a failed signing is not remembered.
    EXPECT_EQ(signRequests(missing), 2);
}

TEST_F(NodeFileServiceTest, CopiesIntoAnotherWorkspaceOfTheUser)
{
    const QString path = upload(u"plan.txt"_s, "the plan");
    // Created with the test user's own token, so the user has access to the target workspace as
    // well as the source.
    const QString other = backend.server()
                              .rpc(u"create_workspace"_s, {{u"p_name"_s, u"Second"_s}, {u"p_color"_s, u"#336699"_s}}, backend.user.accessToken)
                              .json()
                              .toObject()
                              .value(u"id"_s)
                              .toString();
    ASSERT_FALSE(other.isEmpty());
    // Only the workspace segment changes; the node folder and the stamped file name stay the same.
    const QString target = NodeFileService::pathInWorkspace(path, other);
    EXPECT_TRUE(target.startsWith(other + u"/"_s + folder + u"/"_s));
    backend.run(service.copy(path, target));
    // Reading the copy signs the target path afresh, since copy() puts nothing into the cache.
    EXPECT_EQ(backend.run(service.download(target)), QByteArray("the plan"));
}

TEST_F(NodeFileServiceTest, AnotherUsersFolderIsRefusedByTheBackend)
{
    const testing::BackendUser stranger = backend.server().createUser();
    const QString theirs = backend.server().personalWorkspace(stranger);
    // The service does not compare the workspace with the signed-in user, so the refusal has to
    // come from the backend and reaches the caller as an error.
    EXPECT_THROW(backend.run(service.upload({u"x.txt"_s, {}, "x"}, folder, theirs)), BackendError);
    // A refused signing is caught and logged inside the service, so here the caller sees a missing
    // address and no exception.
    EXPECT_FALSE(backend.run(service.signedUrl(theirs + u"/"_s + folder + u"/x.txt"_s)));
}

// A service let go during each of its waits while the client lives on: what waits on it ends
// (without an address, with an error, or with the answer that needs nothing of it any more), and
// nothing resumes into it (the address sanitizer watches).
TEST_F(NodeFileServiceTest, LetGoDuringEachWait)
{
    // Stored through the fixture's service. The services made below have empty caches of their
    // own, so each has to sign the path itself.
    const QString path = upload(u"kept.txt"_s, "kept");
    {
        auto own = std::make_unique<NodeFileService>(&backend.client);
        QCoro::Task<std::optional<QUrl>> signing = own->signedUrl(path);
        // The signing request is already under way. When it ends, sign() finds the service gone,
        // leaves the result empty and still settles the flight, so the waiter is released.
        own.reset();
        EXPECT_EQ(backend.run(std::move(signing)), std::nullopt) << "while its address is signed";
    }
    {
        auto own = std::make_unique<NodeFileService>(&backend.client);
        QCoro::Task<QByteArray> downloading = own->download(path);
        own.reset();
        // The inner signedUrl() ends without an address, and download() then finds its token dead
        // and throws before it would use the client.
        EXPECT_THROW(backend.run(std::move(downloading)), BackendError) << "a download waiting for its address";
    }
    {
        auto own = std::make_unique<NodeFileService>(&backend.client);
        // Cleared so that an earlier GET cannot satisfy the wait below.
        backend.requests.clear();
        QCoro::Task<QByteArray> downloading = own->download(path);
        // Signing is a POST, so a GET with an absolute address means that the address has arrived
        // and the bytes are being fetched.
        ASSERT_TRUE(backend.waitUntil([&] {
            return std::any_of(backend.requests.cbegin(), backend.requests.cend(),
                [](const HttpRequest &request) { return request.method == "GET" && request.absoluteUrl.isValid(); });
        }));
        own.reset();
        // From this point the download depends on the client alone, so the content still arrives.
        EXPECT_EQ(backend.run(std::move(downloading)), QByteArray("kept")) << "a download waiting for its bytes";
    }
    {
        auto own = std::make_unique<NodeFileService>(&backend.client);
        QCoro::Task<QString> uploading = own->upload({u"late.txt"_s, QString(), "late"}, folder, backend.workspace);
        own.reset();
        // The path was built before the wait and lives in the coroutine, so it can be answered
        // without the service.
        EXPECT_TRUE(backend.run(std::move(uploading)).startsWith(backend.workspace + u"/"_s + folder + u"/late-"_s));
    }
}

// The path rules are static functions, so this test needs no backend or service.
TEST(NodeFilePaths, OnlyPathsUnderTheNodesOwnFolderAreActedOn)
{
    Node note;
    note.id = u"note-1"_s;
    note.filePath = u"ws-1/note-1/scan-k2.pdf"_s;
    note.body = u"Intro\n![mine](kirt-file://ws-1/note-1/img-a.png)\n![theirs](kirt-file://ws-1/note-2/img-b.png)\n"
                u"![other ws](kirt-file://ws-2/note-1/img-c.png)\n![up](kirt-file://ws-1/note-1/../note-2/x.png)\n"_s;
    // Of the five paths two remain, the file item's first. The others lie in another node's
    // folder, in another workspace, or climb out through "..".
    EXPECT_EQ(NodeFileService::storedFilesOf(note, u"ws-1"_s),
        (QStringList {u"ws-1/note-1/scan-k2.pdf"_s, u"ws-1/note-1/img-a.png"_s}));
    // Without a workspace id nothing is owned, even though the note has files.
    EXPECT_TRUE(NodeFileService::storedFilesOf(note, QString()).isEmpty());
    // A node id that is a prefix of another must not reach the other's folder.
    EXPECT_TRUE(NodeFileService::pathsOwnedBy({u"ws-1/note-10/a.png"_s}, u"ws-1"_s, u"note-1"_s).isEmpty());
}

} // namespace
} // namespace kirt
