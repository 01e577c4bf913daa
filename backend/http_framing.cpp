#include "http_framing.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <new>

namespace kirt::backend {

namespace {

namespace http = boost::beast::http;

// A body kept in a QByteArray, the form the handlers read it in, so that it is never copied.
// Its storage grows with the bytes that came, never with the length the head announced.
struct ByteArrayBody {
    using value_type = QByteArray;

    class reader {
    public:
        template<bool isRequest, class Fields>
        reader(http::header<isRequest, Fields> &, value_type &body) : _body(body)
        {
        }
        void init(const boost::optional<std::uint64_t> &, boost::system::error_code &error) { error = {}; }
        template<class Buffers>
        std::size_t put(const Buffers &buffers, boost::system::error_code &error)
        {
            std::size_t taken = 0;
            for (const auto piece : boost::beast::buffers_range_ref(buffers)) {
                _body.append(static_cast<const char *>(piece.data()), qsizetype(piece.size()));
                taken += piece.size();
            }
            error = {};
            return taken;
        }
        void finish(boost::system::error_code &error) { error = {}; }

    private:
        value_type &_body;
    };
};

bool onlyDigits(const QByteArray &value)
{
    if (value.isEmpty() || value.size() > 18)
        return false;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

struct RequestReader::Parser {
    http::request_parser<ByteArrayBody> beast;
};

RequestReader::RequestReader(qsizetype headLimit) : _headLimit(headLimit)
{
    reset();
}

RequestReader::~RequestReader() = default;

void RequestReader::reset()
{
    _parser = std::make_unique<Parser>();
    _parser->beast.header_limit(std::uint32_t(_headLimit));
    // The route's limit is set once the head is known; Beast would compare an announced
    // length against its own default before that.
    _parser->beast.body_limit(std::uint64_t(1) << 62);
    // The head alone first: the caller decides on the body once it has seen the head.
    _parser->beast.eager(false);
    _state = State::ReadingHead;
    _failureStatus = 0;
    _headers.clear();
}

void RequestReader::fail(int status)
{
    _state = State::Failed;
    _failureStatus = status;
}

qsizetype RequestReader::feed(const char *data, qsizetype size)
{
    if (_state == State::HeadReady || _state == State::Done || _state == State::Failed)
        return 0;
    qsizetype taken = 0;
    if (_state == State::ReadingHead) {
        // Empty lines before a request line are ignored (some clients end a body with one).
        while (size - taken >= 2 && data[taken] == '\r' && data[taken + 1] == '\n')
            taken += 2;
        if (taken > 0)
            return taken;
        // The head goes to the parser only once it is whole, so that folded lines can be seen
        // in it before anything is read as a field.
        const QByteArrayView bytes(data, std::min(size, _headLimit + 4));
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) {
            if (size > _headLimit)
                fail(431);
            return 0;
        }
        const QByteArrayView head = bytes.first(end + 2);
        if (head.size() > _headLimit) {
            fail(431);
            return 0;
        }
        if (head.contains("\n ") || head.contains("\n\t")) {
            fail(400);
            return 0;
        }
        boost::system::error_code error;
        const std::size_t used = _parser->beast.put(boost::asio::buffer(data, std::size_t(end + 4)), error);
        if (error || !_parser->beast.is_header_done()) {
            fail(error == http::error::header_limit ? 431 : 400);
            return 0;
        }
        taken = qsizetype(used);
        checkHead();
        if (_state == State::Failed)
            return taken;
        _state = State::HeadReady;
        return taken;
    }
    // ReadingBody.
    while (taken < size && !_parser->beast.is_done()) {
        boost::system::error_code error;
        std::size_t used = 0;
        try {
            used = _parser->beast.put(boost::asio::buffer(data + taken, std::size_t(size - taken)), error);
        } catch (const std::bad_alloc &) {
            fail(503);
            return taken;
        }
        taken += qsizetype(used);
        if (error == http::error::need_more)
            break;
        if (error) {
            fail(error == http::error::body_limit ? 413 : 400);
            return taken;
        }
        if (used == 0)
            break;
    }
    if (_parser->beast.is_done())
        _state = State::Done;
    return taken;
}

void RequestReader::checkHead()
{
    const auto &message = _parser->beast.get();
    int lengths = 0;
    int codings = 0;
    for (const auto &field : message) {
        const QByteArray name(field.name_string().data(), qsizetype(field.name_string().size()));
        const QByteArray value(field.value().data(), qsizetype(field.value().size()));
        _headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            // One length, in plain digits: no sign, no base, no list.
            if (++lengths > 1 || !onlyDigits(value.trimmed()))
                return fail(400);
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            // Chunked, alone: any other coding leaves the end of the body open to guesses.
            if (++codings > 1 || value.trimmed().compare("chunked", Qt::CaseInsensitive) != 0)
                return fail(400);
        }
    }
    if (codings > 0 && (lengths > 0 || message.version() < 11))
        return fail(400);
    if (codings > 0 && !_parser->beast.chunked())
        return fail(400);
    const QByteArray target = this->target();
    if (target.isEmpty() || (target.front() != '/' && !target.startsWith("http://") && !target.startsWith("https://")))
        return fail(400);
}

QByteArray RequestReader::method() const
{
    const auto name = _parser->beast.get().method_string();
    return QByteArray(name.data(), qsizetype(name.size()));
}

QByteArray RequestReader::target() const
{
    const auto target = _parser->beast.get().target();
    return QByteArray(target.data(), qsizetype(target.size()));
}

int RequestReader::version() const
{
    return int(_parser->beast.get().version());
}

std::optional<qint64> RequestReader::contentLength() const
{
    const auto length = _parser->beast.content_length();
    if (!length)
        return std::nullopt;
    return qint64(*length);
}

bool RequestReader::chunked() const
{
    return _parser->beast.chunked();
}

qint64 RequestReader::bodyBytes() const
{
    return _parser->beast.get().body().size();
}

void RequestReader::acceptBody(qint64 limit)
{
    if (_state != State::HeadReady)
        return;
    _parser->beast.body_limit(std::uint64_t(std::max<qint64>(0, limit)));
    _parser->beast.eager(true);
    _state = _parser->beast.is_done() ? State::Done : State::ReadingBody;
}

QByteArray RequestReader::takeBody()
{
    return std::move(_parser->beast.get().body());
}

} // namespace kirt::backend
