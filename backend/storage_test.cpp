/*
 * Drives the storage interface over HTTP against a running backend and checks the status codes,
 * headers and bodies that come back. Two users with a personal workspace each are made once for
 * the suite, and what one test stores is not removed before the next, so the tests keep apart by
 * using their own folders and file names. The helpers send one request and hand back its reply. A
 * typical path is to upload an object, sign its key and fetch the address that signing returned.
 * Tests that move the server's clock rely on the tear-down to set it back.
 */
#include "testing/backend_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;

namespace {

class Storage : public kirt::testing::BackendSuite {
protected:
    // Hides the base class function of the same name, which googletest would otherwise call, so
    // the base version has to be called here by hand before the backend is used.
    static void SetUpTestSuite()
    {
        BackendSuite::SetUpTestSuite();
        // A fatal assertion ends only the function it stands in, so control comes back here even
        // when the base set-up failed. Without this check the users would be requested from a
        // backend that may not be running.
        if (HasFatalFailure())
            return;
        alice = backend->createUser();
        bob = backend->createUser();
        aliceWs = backend->personalWorkspace(alice);
        bobWs = backend->personalWorkspace(bob);
    }
    // The clock belongs to the shared server, not to one test. A failed ASSERT can leave a test
    // while the clock is still ahead, and googletest calls this even then, so later tests start at
    // offset 0.
    void TearDown() override { backend->setClockOffset(0); }

    // Sends the bytes as the whole request body, with the claimed type in the header. The path
    // goes into the address as given, so a caller who needs percent escapes writes them into it.
    static BackendReply upload(const BackendUser &user, const QString &bucket, const QString &path,
        const QByteArray &bytes, const QByteArray &type, bool upsert = false)
    {
        return backend->send({"POST", u"/storage/v1/object/"_s + bucket + u'/' + path, bytes,
            {{"Content-Type", type}, {"Cache-Control", "max-age=3600"}, {"x-upsert", upsert ? "true" : "false"}},
            user.accessToken});
    }
    // The form a Node or browser client sends for a Blob: a cacheControl field, then the file.
    static QByteArray formBody(
        const QByteArray &bytes, const QByteArray &partType, const QByteArray &cacheSeconds = "3600")
    {
        // The line break before a boundary belongs to the boundary and not to the content. That is
        // why one is added after the bytes even if they end in a line break of their own, which
        // then has to survive as part of the file.
        return "--kirtform\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n" + cacheSeconds
            + "\r\n--kirtform\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
            + "Content-Type: " + partType + "\r\n\r\n" + bytes + "\r\n--kirtform--\r\n";
    }
    // Takes a ready body, so tests can pass broken forms too. The boundary in the default type
    // must stay the same as the one formBody writes. Overwriting is always requested here, unlike
    // in upload.
    static BackendReply formUpload(const BackendUser &user, const QString &bucket, const QString &path,
        const QByteArray &body, const QByteArray &type = "multipart/form-data; boundary=kirtform")
    {
        return backend->send({"POST", u"/storage/v1/object/"_s + bucket + u'/' + path, body,
            {{"Content-Type", type}, {"x-upsert", "true"}}, user.accessToken});
    }
    // The route is what stands between "object/" and the key: either a bucket alone or
    // "authenticated/" and a bucket. Both forms send the user's token.
    static BackendReply download(const BackendUser &user, const QString &route, const QString &path)
    {
        return backend->get(u"/storage/v1/object/"_s + route + u'/' + path, user.accessToken);
    }
    // On success the reply holds a signedURL that starts at "/object/sign/", without the
    // "/storage/v1" in front. Pass it to fetch, which adds that part.
    static BackendReply sign(const BackendUser &user, const QString &bucket, const QString &path, qint64 seconds)
    {
        return backend->post(u"/storage/v1/object/sign/"_s + bucket + u'/' + path,
            QJsonObject {{u"expiresIn"_s, seconds}}, user.accessToken);
    }
    // Fetches a signed address as an image loader would: no key, no token.
    static BackendReply fetch(const QString &signedUrl)
    {
        // If signing failed, signedUrl is empty and the request goes to "/storage/v1" alone, so a
        // test that chains sign and fetch fails on its expectation about the reply.
        return backend->send({"GET", u"/storage/v1"_s + signedUrl, {}, {}, {}, false});
    }
    // The keys travel in the JSON body under "prefixes" and not in the address, so one call can
    // name several objects, including some that do not exist.
    static BackendReply remove(const BackendUser &user, const QString &bucket, const QStringList &paths)
    {
        return backend->send({"DELETE", u"/storage/v1/object/"_s + bucket,
            QJsonDocument(QJsonObject {{u"prefixes"_s, QJsonArray::fromStringList(paths)}}).toJson(),
            {{"Content-Type", "application/json"}}, user.accessToken});
    }

    // The status line of a request sent byte for byte as given, so that no client tidies the path.
    static QByteArray rawStatus(const QByteArray &method, const QByteArray &target, const BackendUser &user,
        const QByteArray &body = {}, const QByteArray &type = "text/plain")
    {
        // When no connection is made the result is empty, so callers that compare the start of the
        // status line fail instead of passing by accident.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend->port());
        if (!socket.waitForConnected(5000))
            return {};
        // The target is written unescaped and unchecked, so it must hold no spaces or line breaks.
        // Content-Length is counted from the body, as a wrong length would make the server wait
        // for more or cut the body short.
        socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend->anonKey().toLatin1()
            + "\r\nAuthorization: Bearer " + user.accessToken.toLatin1() + "\r\nContent-Type: " + type
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QByteArray answer;
        // An answer can arrive in several pieces, so reading goes on until the wait fails.
        // "Connection: close" asks the server to hang up after answering, which ends the loop at
        // once instead of after the five second timeout.
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        return answer.left(answer.indexOf("\r\n"));
    }

    // Static because googletest builds a new fixture object for each test, while these values are
    // filled in once for the suite.
    static inline BackendUser alice;
    static inline BackendUser bob;
    static inline QString aliceWs;
    static inline QString bobWs;
};

TEST_F(Storage, UploadSignFetchUntilExpiry)
{
    const QString path = aliceWs + u"/node-1/report-abc.pdf";
    const QByteArray bytes = "%PDF-1.4 not really";
    const BackendReply stored = upload(alice, u"node-files"_s, path, bytes, "application/octet-stream");
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    // The returned key has the bucket in front, here "node-files/" and then the path, while the
    // other calls take bucket and path apart.
    EXPECT_EQ(stored.object().value(u"Key"_s), QString(u"node-files/"_s + path));

    const BackendReply signedReply = sign(alice, u"node-files"_s, path, 3600);
    ASSERT_EQ(signedReply.status, 200);
    const QString address = signedReply.object().value(u"signedURL"_s).toString();
    EXPECT_TRUE(address.startsWith(u"/object/sign/node-files/"_s));
    const BackendReply fetched = fetch(address);
    ASSERT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, bytes);
    // The type follows the extension, not the client's claim; PDFs open inline.
    EXPECT_EQ(fetched.header("content-type"), "application/pdf");
    EXPECT_EQ(fetched.header("x-content-type-options"), "nosniff");
    EXPECT_TRUE(fetched.header("content-disposition").startsWith("inline"));

    // The address was signed for 3600 seconds, so 3601 is just past its end. The fetch sends no
    // session, so the refusal can come only from the signed token's age.
    backend->setClockOffset(3601);
    const BackendReply expired = fetch(address);
    EXPECT_EQ(expired.status, 400);
    EXPECT_EQ(expired.object().value(u"error"_s), u"InvalidJWT"_s);
    // With the clock back, the address signed above is within its hour again. The changed address
    // below is therefore refused for naming another object and not for being too old.
    backend->setClockOffset(0);

    // A token for one object opens no other.
    const QString otherPath = aliceWs + u"/node-1/other-abc.txt";
    ASSERT_EQ(upload(alice, u"node-files"_s, otherPath, "x", "text/plain").status, 200);
    QString swapped = address;
    swapped.replace(u"report-abc.pdf"_s, u"other-abc.txt"_s);
    EXPECT_EQ(fetch(swapped).status, 400);
    // The second object exists and opens with its own token, which shows that the refusal above
    // was about the token. Plain text is sent as an attachment, unlike the PDF.
    const BackendReply textFile
        = fetch(sign(alice, u"node-files"_s, otherPath, 60).object().value(u"signedURL"_s).toString());
    EXPECT_TRUE(textFile.header("content-disposition").startsWith("attachment"));
}

TEST_F(Storage, NodeFilesNeverOverwriteAndKeepTheirLimits)
{
    const QString path = aliceWs + u"/node-2/photo-1.png";
    ASSERT_EQ(upload(alice, u"node-files"_s, path, "first", "image/png").status, 200);
    // Overwriting is asked for here and still refused in this bucket. The HTTP status is 400,
    // while the conflict code 409 stands in the body as a string, so both places are checked.
    const BackendReply again = upload(alice, u"node-files"_s, path, "second", "image/png", true);
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.object().value(u"statusCode"_s), u"409"_s);
    EXPECT_EQ(again.object().value(u"error"_s), u"Duplicate"_s);
    // Reading the object back shows that the refused upload left the first bytes in place.
    EXPECT_EQ(fetch(sign(alice, u"node-files"_s, path, 60).object().value(u"signedURL"_s).toString()).body, "first");

    // The extension decides: ".exe" is refused although the claimed type is that of a PDF.
    EXPECT_EQ(upload(alice, u"node-files"_s, aliceWs + u"/node-2/script-1.exe", "MZ", "application/pdf").status, 415);
    // The limit is inclusive: 10 * 1024 * 1024 = 10485760 bytes are stored, and the next upload
    // with 10485761 bytes gets 413.
    EXPECT_EQ(upload(alice, u"node-files"_s, aliceWs + u"/node-2/big-1.zip", QByteArray(10 * 1024 * 1024, 'z'),
                  "application/zip")
                  .status,
        200);
    EXPECT_EQ(upload(alice, u"node-files"_s, aliceWs + u"/node-2/big-2.zip", QByteArray(10 * 1024 * 1024 + 1, 'z'),
                  "application/zip")
                  .status,
        413);
}

TEST_F(Storage, FormUploadsKeepTheChecksOfRawUploads)
{
    const QString path = aliceWs + u"/node-form/sheet-1.csv";
    // The content holds a line that begins like the form's boundary but goes on with other text,
    // and it ends in a line break. A parser that stops at the bare prefix or trims the end would
    // change the bytes and fail the comparison below.
    const QByteArray bytes = "a,b\r\n--kirtform is inside the file\r\n";
    const BackendReply stored = formUpload(alice, u"node-files"_s, path, formBody(bytes, "text/csv", "600"));
    ASSERT_EQ(stored.status, 200) << stored.body.constData();
    EXPECT_EQ(stored.object().value(u"Key"_s), QString(u"node-files/"_s + path));
    EXPECT_EQ(download(alice, u"node-files"_s, path).body, bytes);
    const BackendReply listed = backend->post(u"/storage/v1/object/list/node-files"_s,
        QJsonObject {{u"prefix"_s, QString(aliceWs + u"/node-form"_s)}}, alice.accessToken);
    // Only one object has been stored under this folder so far, so the first entry is the sheet.
    // Its size must be that of the file part alone, and the form's "600" comes back as
    // "max-age=600".
    const QJsonObject metadata = listed.array().first().toObject().value(u"metadata"_s).toObject();
    EXPECT_EQ(metadata.value(u"size"_s).toInteger(), bytes.size());
    EXPECT_EQ(metadata.value(u"cacheControl"_s), u"max-age=600"_s);

    // The file part counts against the limit, not the form around it.
    const QString dir = aliceWs + u"/node-form/"_s;
    EXPECT_EQ(formUpload(alice, u"node-files"_s, dir + u"big-1.zip",
                  formBody(QByteArray(10 * 1024 * 1024, 'z'), "application/zip"))
                  .status,
        200);
    EXPECT_EQ(formUpload(alice, u"node-files"_s, dir + u"big-2.zip",
                  formBody(QByteArray(10 * 1024 * 1024 + 1, 'z'), "application/zip"))
                  .status,
        413);
    EXPECT_EQ(formUpload(alice, u"node-files"_s, dir + u"run-1.exe", formBody("MZ", "application/pdf")).status, 415);
    // Three ways a form can be unusable, all answered with 400: a part whose headers never end, a
    // complete form with a cacheControl field but no file, and a cacheControl value that is not a
    // number.
    EXPECT_EQ(formUpload(alice, u"node-files"_s, dir + u"a-1.txt", "--kirtform\r\nbroken").status, 400);
    EXPECT_EQ(formUpload(alice, u"node-files"_s, dir + u"a-2.txt",
                  "--kirtform\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\n--kirtform--")
                  .status,
        400);
    EXPECT_EQ(formUpload(alice, u"node-files"_s, dir + u"a-3.txt", formBody("x", "text/plain", "soon")).status, 400);
    // The form is well formed, so Bob is refused for the folder he writes to: sending a form gives
    // no more rights than a raw body.
    EXPECT_EQ(formUpload(bob, u"node-files"_s, dir + u"a-4.txt", formBody("x", "text/plain")).status, 403);

    // Avatars take the type of the file part.
    const QString avatar = alice.id + u"/avatar_9.png";
    // The request's own type is multipart/form-data, so the image type can come only from the
    // part's header. The same upload with image/svg+xml in the part is refused, although the name
    // ends in ".png".
    EXPECT_EQ(formUpload(alice, u"avatars"_s, avatar, formBody("png", "image/png")).status, 200);
    EXPECT_EQ(
        formUpload(alice, u"avatars"_s, alice.id + u"/avatar_10.png", formBody("svg", "image/svg+xml")).status, 415);
    EXPECT_EQ(download(alice, u"authenticated/avatars"_s, avatar).header("content-type"), "image/png");
}

TEST_F(Storage, DownloadsWithTheSessionFollowTheUploadRights)
{
    const QString path = aliceWs + u"/node-download/notes-1.md";
    ASSERT_EQ(upload(alice, u"node-files"_s, path, "# Notes", "text/markdown").status, 200);
    // Both routes must answer alike. The statuses tell the cases apart: 403 for a signed-in user
    // without rights to the folder, 401 without a token, and 404 for a missing object in a folder
    // the user may read.
    for (const QString route : {u"node-files"_s, u"authenticated/node-files"_s}) {
        SCOPED_TRACE(route.toStdString());
        const BackendReply read = download(alice, route, path);
        EXPECT_EQ(read.status, 200);
        EXPECT_EQ(read.body, "# Notes");
        EXPECT_EQ(read.header("content-type"), "text/markdown");
        EXPECT_TRUE(read.header("content-disposition").startsWith("attachment"));
        EXPECT_EQ(download(bob, route, path).status, 403);
        EXPECT_EQ(backend->get(u"/storage/v1/object/"_s + route + u'/' + path).status, 401);
        EXPECT_EQ(download(alice, route, aliceWs + u"/node-download/missing.md").status, 404);
    }
    EXPECT_EQ(download(alice, u"authenticated/announcements"_s, u"a.png"_s).status, 404);
}

TEST_F(Storage, AvatarsStayInTheirOwnersFolder)
{
    // Avatar keys begin with the user's id, where node file keys begin with a workspace id.
    const QString path = alice.id + u"/avatar_1.png";
    ASSERT_EQ(upload(alice, u"avatars"_s, path, "one", "image/png", true).status, 200);
    // With upsert set an avatar is replaced, which the node-files bucket refuses. The signed fetch
    // below must therefore return "two".
    EXPECT_EQ(upload(alice, u"avatars"_s, path, "two", "image/png", true).status, 200);
    EXPECT_EQ(upload(alice, u"avatars"_s, alice.id + u"/avatar_2.svg", "<svg/>", "image/svg+xml", true).status, 415);
    // The longest life of a signed avatar address is 31536000 seconds, which is 365 days of 86400
    // seconds. One second more is refused with 400.
    EXPECT_EQ(fetch(sign(alice, u"avatars"_s, path, 31536000).object().value(u"signedURL"_s).toString()).body, "two");
    EXPECT_EQ(sign(alice, u"avatars"_s, path, 31536001).status, 400);
    EXPECT_EQ(upload(bob, u"avatars"_s, path, "bob's", "image/png", true).status, 403);
    EXPECT_EQ(sign(bob, u"avatars"_s, path, 60).status, 403);
}

TEST_F(Storage, ListCopyAndRemove)
{
    const QString folder = aliceWs + u"/node-3";
    // Stored out of order so that the sorted listing proves something. Each object's content is
    // its own relative name, so "a-1.txt" holds 7 bytes, the size expected below.
    for (const QString &name : {u"b-1.txt"_s, u"a-1.txt"_s, u"sub/c-1.txt"_s})
        ASSERT_EQ(upload(alice, u"node-files"_s, folder + u'/' + name, name.toUtf8(), "text/plain").status, 200);

    const BackendReply listed = backend->post(u"/storage/v1/object/list/node-files"_s,
        QJsonObject {{u"prefix"_s, folder}, {u"limit"_s, 100}, {u"offset"_s, 0},
            {u"sortBy"_s, QJsonObject {{u"column"_s, u"name"_s}, {u"order"_s, u"asc"_s}}}},
        alice.accessToken);
    ASSERT_EQ(listed.status, 200);
    QStringList names;
    for (const QJsonValue &entry : listed.array())
        names.append(entry.toObject().value(u"name"_s).toString());
    // The listing shows one level only: "sub/c-1.txt" appears as the folder "sub" and not under
    // its own name.
    EXPECT_EQ(names, (QStringList {u"a-1.txt"_s, u"b-1.txt"_s, u"sub"_s}));
    EXPECT_EQ(listed.array()[0].toObject().value(u"metadata"_s).toObject().value(u"size"_s), QJsonValue(7));

    // A second workspace owned by Alice, so that a copy between workspaces can succeed for her.
    const QString target
        = backend
              ->rpc(u"create_workspace"_s,
                  {{u"p_name"_s, u"Target"_s}, {u"p_color"_s, u"#000000"_s}, {u"p_icon"_s, QJsonValue::Null}},
                  alice.accessToken)
              .object()
              .value(u"id"_s)
              .toString();
    // The single bucketId covers both the source and the destination key.
    const auto copy = [&](const BackendUser &user, const QString &from, const QString &to) {
        return backend->post(u"/storage/v1/object/copy"_s,
            QJsonObject {{u"bucketId"_s, u"node-files"_s}, {u"sourceKey"_s, from}, {u"destinationKey"_s, to}},
            user.accessToken);
    };
    const BackendReply copied = copy(alice, folder + u"/a-1.txt", target + u"/node-3/a-1.txt");
    ASSERT_EQ(copied.status, 200);
    EXPECT_EQ(copied.object().value(u"Key"_s), QString(u"node-files/"_s + target + u"/node-3/a-1.txt"));
    // The same copy again finds its destination taken, and a copy does not overwrite either.
    EXPECT_EQ(copy(alice, folder + u"/a-1.txt", target + u"/node-3/a-1.txt").status, 400);
    EXPECT_EQ(copy(alice, folder + u"/missing.txt", target + u"/node-3/m.txt").status, 404);
    // Rights are needed at both ends. Bob owns the destination but may not read the source, and in
    // the next call Alice owns the source but may not write to the destination.
    EXPECT_EQ(copy(bob, folder + u"/a-1.txt", bobWs + u"/stolen/a-1.txt").status, 403);
    EXPECT_EQ(copy(alice, folder + u"/a-1.txt", bobWs + u"/planted/a-1.txt").status, 403);
    // A copy's name follows the upload's rules, and its type follows the name.
    for (const QString &name : {u"page.html"_s, u"image.svg"_s, u"no-extension"_s}) {
        const BackendReply refused = copy(alice, folder + u"/a-1.txt", target + u"/node-3/"_s + name);
        EXPECT_EQ(refused.status, 415) << qPrintable(name);
        EXPECT_EQ(refused.object().value(u"error"_s), u"invalid_mime_type"_s) << qPrintable(name);
    }
    // The source was stored as plain text. Under a name ending in ".csv" the copy has to be served
    // as text/csv, so the type is not carried over from the source.
    ASSERT_EQ(copy(alice, folder + u"/a-1.txt", target + u"/node-3/a-1.csv").status, 200);
    const BackendReply asCsv = sign(alice, u"node-files"_s, target + u"/node-3/a-1.csv", 60);
    ASSERT_EQ(asCsv.status, 200);
    EXPECT_EQ(fetch(asCsv.object().value(u"signedURL"_s).toString()).header("content-type"), "text/csv");

    EXPECT_EQ(remove(bob, u"node-files"_s, {folder + u"/b-1.txt"}).status, 403);
    // Keys that do not exist are no error. Two are named, and the reply lists just the one that
    // was removed.
    const BackendReply removed = remove(alice, u"node-files"_s, {folder + u"/b-1.txt", folder + u"/never-there.txt"});
    ASSERT_EQ(removed.status, 200);
    EXPECT_EQ(removed.array().size(), 1);
    // Signing looks the object up first, so a removed one gives 404 and not an address that would
    // fail later.
    const BackendReply gone = sign(alice, u"node-files"_s, folder + u"/b-1.txt", 60);
    EXPECT_EQ(gone.status, 404);
}

TEST_F(Storage, ForeignWorkspacesAndBadKeysAreRefused)
{
    const QString path = aliceWs + u"/node-4/secret-1.txt";
    ASSERT_EQ(upload(alice, u"node-files"_s, path, "alice only", "text/plain").status, 200);
    EXPECT_EQ(sign(bob, u"node-files"_s, path, 60).status, 403);
    EXPECT_EQ(upload(bob, u"node-files"_s, aliceWs + u"/node-4/planted-1.txt", "x", "text/plain").status, 403);
    EXPECT_EQ(
        backend->post(u"/storage/v1/object/list/node-files"_s, QJsonObject {{u"prefix"_s, aliceWs}}, bob.accessToken)
            .status,
        403);
    // Sent on a raw socket: an HTTP client would tidy the dot segments away itself.
    for (const QString &bad : QStringList {aliceWs + u"/../" + bobWs + u"/x.txt", aliceWs + u"//x.txt",
             aliceWs + u"/./x.txt", aliceWs + u"/a\\b.txt"}) {
        // The four keys hold a parent segment, an empty segment, a current-folder segment and a
        // backslash. All lie under Alice's own workspace id, so 400 shows that the key's form is
        // refused and not her rights.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend->port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write("POST /storage/v1/object/node-files/" + bad.toUtf8()
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "apikey: "
            + backend->anonKey().toLatin1() + "\r\nAuthorization: Bearer " + alice.accessToken.toLatin1()
            + "\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n"
              "Connection: close\r\n\r\nx");
        QByteArray answer;
        while (socket.waitForReadyRead(5000))
            answer += socket.readAll();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << qPrintable(bad) << answer.constData();
    }
    // An unknown bucket gives 404, even for a key in the user's own workspace.
    EXPECT_EQ(upload(alice, u"private"_s, aliceWs + u"/x.txt", "x", "text/plain").status, 404);
    // Without a user only signed and public addresses answer.
    EXPECT_EQ(backend
                  ->send({"POST", u"/storage/v1/object/node-files/"_s + aliceWs + u"/n/x.txt", "x",
                      {{"Content-Type", "text/plain"}}, {}})
                  .status,
        401);
}

TEST_F(Storage, LookAlikeDotSegmentsAndBrokenUtf8AreRefusedInEveryCall)
{
    ASSERT_EQ(upload(bob, u"node-files"_s, bobWs + u"/node-9/plan-1.txt", "bob only", "text/plain").status, 200);
    // Alice aims at Bob's folder through her own: dots that fold to "..", and over-long ones.
    const QByteArray ws = aliceWs.toUtf8();
    // In order: two fullwidth full stops, one of them, a dot in over-long two-byte and three-byte
    // UTF-8, two small full stops, a lead byte with nothing after it, and an encoded surrogate.
    // The first three kinds could turn into dots in a lenient decoder or normaliser, and the last
    // two are not valid UTF-8.
    const QList<QByteArray> segments {"%EF%BC%8E%EF%BC%8E", "%EF%BC%8E", "%C0%AE%C0%AE", "%E0%80%AE%E0%80%AE",
        "%EF%B9%92%EF%B9%92", "x%C3", "%ED%A0%80"};
    for (const QByteArray &segment : segments) {
        SCOPED_TRACE(segment.constData());
        // If the segment were read as "..", the key would lead from Alice's folder to the object
        // Bob has just stored.
        const QByteArray path = ws + '/' + segment + '/' + bobWs.toUtf8() + "/node-9/plan-1.txt";
        const QList<std::pair<QByteArray, QByteArray>> calls {
            {"POST", "/storage/v1/object/node-files/" + path},
            {"GET", "/storage/v1/object/authenticated/node-files/" + path},
            {"POST", "/storage/v1/object/sign/node-files/" + path},
            {"GET", "/storage/v1/object/sign/node-files/" + path + "?token=x"},
        };
        for (const auto &[method, target] : calls) {
            // One body serves both POST calls: an upload would store it as bytes, and signing
            // needs a valid expiresIn. That leaves the key as the reason for the refusal.
            const QByteArray status = rawStatus(method, target, alice, method == "POST" ? R"({"expiresIn":60})" : "");
            EXPECT_TRUE(status.startsWith("HTTP/1.1 400")) << target.constData() << ": " << status.constData();
        }
    }
    // Keys inside JSON bodies: listing, removal and copies.
    const QString fullwidth = aliceWs + u"/\uFF0E\uFF0E/"_s + bobWs;
    // A single look-alike dot, which would fold to the current-folder segment ".".
    const QString smallStop = aliceWs + u"/\uFE52/node-9"_s;
    EXPECT_EQ(
        backend->post(
                   u"/storage/v1/object/list/node-files"_s, QJsonObject {{u"prefix"_s, fullwidth}}, alice.accessToken)
            .status,
        400);
    EXPECT_EQ(remove(alice, u"node-files"_s, {fullwidth + u"/node-9/plan-1.txt"_s}).status, 400);
    // A real source for the second copy below, so that its refusal must come from the destination
    // key and not from a missing object, which would give 404.
    ASSERT_EQ(upload(alice, u"node-files"_s, aliceWs + u"/node-9/mine-1.txt", "alice", "text/plain").status, 200);
    // The first pair has the bad key as its source, the second as its destination, so both are
    // shown to be checked.
    for (const auto &[source, destination] :
        QList<std::pair<QString, QString>> {{fullwidth + u"/node-9/plan-1.txt"_s, aliceWs + u"/node-9/copy-1.txt"_s},
            {aliceWs + u"/node-9/mine-1.txt"_s, smallStop + u"/copy-2.txt"_s}}) {
        const BackendReply copied = backend->post(u"/storage/v1/object/copy"_s,
            QJsonObject {
                {u"bucketId"_s, u"node-files"_s}, {u"sourceKey"_s, source}, {u"destinationKey"_s, destination}},
            alice.accessToken);
        EXPECT_EQ(copied.status, 400) << copied.body.constData();
        EXPECT_EQ(copied.object().value(u"error"_s).toString(), u"InvalidKey"_s);
    }
    // Bob's object is where it was, and readable to him only.
    EXPECT_EQ(download(bob, u"authenticated/node-files"_s, bobWs + u"/node-9/plan-1.txt").body, "bob only");
    // Ordinary names with characters beyond ASCII still pass.
    EXPECT_EQ(
        upload(alice, u"node-files"_s, aliceWs + u"/node-9/%C3%9Cbersicht%E2%80%A61.txt", "x", "text/plain").status,
        200);
}

TEST_F(Storage, DeletingAWorkspaceRemovesItsFiles)
{
    const QString doomed
        = backend
              ->rpc(u"create_workspace"_s,
                  {{u"p_name"_s, u"Doomed"_s}, {u"p_color"_s, u"#AA0000"_s}, {u"p_icon"_s, QJsonValue::Null}},
                  alice.accessToken)
              .object()
              .value(u"id"_s)
              .toString();
    const QString path = doomed + u"/node-5/f-1.txt";
    ASSERT_EQ(upload(alice, u"node-files"_s, path, "bye", "text/plain").status, 200);
    // Signed for 600 seconds and before the deletion, so the address is still within its time when
    // fetched. The 404 at the end therefore means that the object is gone, not that the token has
    // expired.
    const QString address = sign(alice, u"node-files"_s, path, 600).object().value(u"signedURL"_s).toString();
    ASSERT_EQ(backend->rpc(u"delete_workspace"_s, {{u"p_id"_s, doomed}}, alice.accessToken).status, 204);
    EXPECT_EQ(fetch(address).status, 404);
}

} // namespace
