// The strict request reader on its own: where a request ends must never be a guess.

#include "http_framing.h"

#include <gtest/gtest.h>

using kirt::backend::RequestReader;

namespace {

// What one readAll run came to. status stays 0 unless state is Failed and body is filled only on
// Done; when the bytes run out early, state is whatever the reader was left in.
struct Read {
    RequestReader::State state;
    int status = 0;
    QByteArray body;
    qsizetype left = 0; // bytes not taken (the next request's)
};

// Feeds the bytes in pieces of the given size, as a connection would deliver them.
Read readAll(const QByteArray &bytes, qsizetype piece = 1 << 20, qint64 limit = 1024)
{
    RequestReader reader(1024);
    QByteArray inbox;
    qsizetype at = 0;
    for (;;) {
        if (at < bytes.size()) {
            inbox += bytes.mid(at, piece);
            at += piece;
        }
        const qsizetype taken = reader.feed(inbox.constData(), inbox.size());
        // Bytes not taken stay at the front and are offered again with the next piece. With
        // one-byte pieces the inbox grows until it holds the whole head, since feed takes no part
        // of an unfinished one.
        inbox.remove(0, taken);
        if (reader.state() == RequestReader::State::HeadReady) {
            const std::optional<qint64> length = reader.contentLength();
            // The reader leaves this comparison to its caller: 4096 announced against 1024 gives
            // 413 before acceptBody is called. A chunked body announces no length, so the reader
            // itself has to stop it.
            if (length && *length > limit)
                return {RequestReader::State::Failed, 413, {}, inbox.size() + bytes.size() - at};
            reader.acceptBody(limit);
            continue;
        }
        if (reader.state() == RequestReader::State::Failed)
            return {reader.state(), reader.failureStatus(), {}, 0};
        // at moves by whole pieces and can pass the end, to 1048576 for a short input, so the
        // undelivered part is held at zero or more.
        if (reader.state() == RequestReader::State::Done)
            return {reader.state(), 0, reader.takeBody(), inbox.size() + std::max<qsizetype>(0, bytes.size() - at)};
        // Running out of bytes is not enough to stop: feed returns right after dropping blank
        // lines, still ReadingHead, with the request itself waiting in the inbox.
        if (at >= bytes.size() && taken == 0)
            return {reader.state(), 0, {}, inbox.size()};
    }
}

TEST(RequestReader, RefusesFramingThatLeavesTheEndOfABodyOpen)
{
    struct Case {
        const char *name;
        QByteArray fields;
        int status;
    };
    const QList<Case> cases {
        {"length and chunked", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n", 400},
        {"chunked and length", "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n", 400},
        {"two lengths", "Content-Length: 2\r\nContent-Length: 3\r\n", 400},
        {"two equal lengths", "Content-Length: 2\r\nContent-Length: 2\r\n", 400},
        {"sign", "Content-Length: +2\r\n", 400},
        {"hex", "Content-Length: 0x2\r\n", 400},
        {"list", "Content-Length: 2, 3\r\n", 400},
        {"negative", "Content-Length: -1\r\n", 400},
        {"xchunked", "Transfer-Encoding: xchunked\r\n", 400},
        {"chunked, identity", "Transfer-Encoding: chunked, identity\r\n", 400},
        {"gzip, chunked", "Transfer-Encoding: gzip, chunked\r\n", 400},
        {"two codings", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", 400},
        {"folded line", "X-A: a\r\n b\r\nContent-Length: 2\r\n", 400},
        {"folded with a tab", "X-A: a\r\n\tb\r\n", 400},
        {"blank before colon", "Content-Length : 2\r\n", 400},
        {"over the limit", "Content-Length: 4096\r\n", 413},
        {"head too large", "X-Long: " + QByteArray(2000, 'a') + "\r\n", 431},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // One byte, a size that cuts lines at odd places, and everything at once: the verdict must
        // not depend on how the bytes were split.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(1 << 20)}) {
            // What follows the head is a well-formed chunked body holding {}, so the 400s come
            // from the fields under test and not from a broken body.
            const Read read = readAll("POST /x HTTP/1.1\r\nHost: h\r\n" + test.fields + "\r\n2\r\n{}\r\n0\r\n\r\n", piece);
            EXPECT_EQ(read.state, RequestReader::State::Failed) << piece;
            EXPECT_EQ(read.status, test.status) << piece;
        }
    }
}

TEST(RequestReader, ReadsPlainChunkedAndPipelinedRequests)
{
    for (const qsizetype piece : {qsizetype(1), qsizetype(5), qsizetype(1 << 20)}) {
        SCOPED_TRACE(piece);
        const Read plain = readAll("POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nhelloGET / HTTP/1.1\r\n\r\n", piece);
        EXPECT_EQ(plain.state, RequestReader::State::Done);
        EXPECT_EQ(plain.body, "hello");
        const Read chunked = readAll(
            "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", piece);
        EXPECT_EQ(chunked.state, RequestReader::State::Done);
        EXPECT_EQ(chunked.body, "hello world");
        // The chunk size is hexadecimal: 800 is 2048 bytes, twice the limit. Here the 413 comes
        // from the reader while it reads the body.
        const Read tooMuch = readAll("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n"
                + QByteArray(2048, 'x') + "\r\n0\r\n\r\n",
            piece);
        EXPECT_EQ(tooMuch.status, 413);
        const Read leadingLines = readAll("\r\n\r\nGET /y HTTP/1.1\r\n\r\n", piece);
        EXPECT_EQ(leadingLines.state, RequestReader::State::Done);
    }
    RequestReader reader(1024);
    const QByteArray two = "GET /a?b=c HTTP/1.1\r\nX-One: 1\r\n\r\nGET /d HTTP/1.0\r\n\r\n";
    // Only the first head is taken, 33 of the 52 bytes. This GET has no body, so acceptBody leads
    // straight to Done, and reset must come before the next feed because a reader that is Done
    // takes nothing.
    const qsizetype first = reader.feed(two.constData(), two.size());
    ASSERT_EQ(reader.state(), RequestReader::State::HeadReady);
    EXPECT_EQ(reader.method(), "GET");
    EXPECT_EQ(reader.target(), "/a?b=c");
    EXPECT_EQ(reader.version(), 11);
    ASSERT_EQ(reader.headers().size(), 1);
    EXPECT_EQ(reader.headers().first().first, "X-One");
    reader.acceptBody(100);
    EXPECT_EQ(reader.state(), RequestReader::State::Done);
    reader.reset();
    const QByteArray rest = two.mid(first);
    EXPECT_EQ(reader.feed(rest.constData(), rest.size()), rest.size());
    EXPECT_EQ(reader.target(), "/d");
    EXPECT_EQ(reader.version(), 10);
}

} // namespace
