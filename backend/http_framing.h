#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>
#include <optional>

namespace kirt::backend {

// Reads one request after the other from a connection's bytes, strictly (RFC 9112): a head
// that is ambiguous about where its body ends (Content-Length beside chunked, two lengths, a
// length that is not plain digits, a transfer coding other than chunked alone, folded header
// lines) is refused, never guessed at; so is a head or a body over its limit. The parsing
// itself is Boost.Beast's request parser; this class adds the checks Beast leaves open and
// keeps Beast out of the rest of the server.
//
// Use: feed() bytes as they arrive (it takes what it can and says how many it took). Once
// state() is HeadReady the caller looks at the head, decides the body's limit with
// acceptBody(); then feed() on until Done, take the request, and reset() for the next one.
class RequestReader {
public:
    enum class State { ReadingHead, HeadReady, ReadingBody, Done, Failed };

    explicit RequestReader(qsizetype headLimit);
    ~RequestReader();
    RequestReader(const RequestReader &) = delete;
    RequestReader &operator=(const RequestReader &) = delete;

    // Takes bytes from the front of data; returns how many it took (the rest is for later, or
    // belongs to the next request once this one is Done).
    qsizetype feed(const char *data, qsizetype size);
    State state() const { return _state; }
    // Failed: 400 (framing), 413 (body over its limit) or 431 (head over its limit).
    int failureStatus() const { return _failureStatus; }

    // HeadReady and later.
    QByteArray method() const;
    QByteArray target() const;
    int version() const; // 10 or 11
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return _headers; }
    // The announced length; none for a chunked body.
    std::optional<qint64> contentLength() const;
    bool chunked() const;
    // The body's bytes so far.
    qint64 bodyBytes() const;

    // HeadReady: reads the body, refusing it past limit bytes (the caller compares an
    // announced length itself first, so that it can answer before any body arrives).
    void acceptBody(qint64 limit);
    // Done: the body (moved out).
    QByteArray takeBody();
    // Ready for the connection's next request.
    void reset();

private:
    struct Parser;
    void fail(int status);
    void checkHead();

    const qsizetype _headLimit;
    std::unique_ptr<Parser> _parser;
    State _state = State::ReadingHead;
    int _failureStatus = 0;
    QList<QPair<QByteArray, QByteArray>> _headers;
};

} // namespace kirt::backend
