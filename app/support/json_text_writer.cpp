#include "support/json_text_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kirt {

namespace {

// Widens ASCII text written by the standard number formatters.
char16_t *widen(char16_t *at, const char *begin, const char *end)
{
    while (begin != end)
        *at++ = char16_t(*begin++);
    return at;
}

} // namespace

JsonTextWriter::JsonTextWriter(QString &out, qsizetype expectedSize) : _out(out)
{
    if (expectedSize > 0)
        grow(expectedSize);
}

void JsonTextWriter::finish()
{
    if (!_cursor)
        return;
    _out.resize(_cursor - reinterpret_cast<const char16_t *>(_out.constData()));
    _cursor = nullptr;
    _end = nullptr;
}

void JsonTextWriter::grow(qsizetype count)
{
    // Written text after a finish() is the string's own size again.
    const qsizetype used = _cursor ? _cursor - reinterpret_cast<const char16_t *>(_out.constData()) : _out.size();
    // Cut the room that holds no text yet first, so that moving the string copies only its text.
    _out.resize(used);
    if (_out.capacity() - used < count)
        _out.reserve(std::max(used + count, 2 * _out.capacity()));
    _out.resize(_out.capacity());
    char16_t *begin = reinterpret_cast<char16_t *>(_out.data());
    _cursor = begin + used;
    _end = begin + _out.size();
}

void JsonTextWriter::raw(QStringView text)
{
    const qsizetype size = text.size();
    // An empty view may have no data, and the writer no room yet.
    if (size == 0)
        return;
    reserve(size);
    std::memcpy(_cursor, text.utf16(), size_t(size) * sizeof(char16_t));
    _cursor += size;
}

void JsonTextWriter::string(QStringView text)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    // Room for the text and its quotes; an escape makes room for its own extra characters.
    reserve(size + 2);
    char16_t *at = _cursor;
    *at++ = u'"';
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        if (c >= 0x20 && c != u'"' && c != u'\\') {
            *at++ = c;
            continue;
        }
        _cursor = at;
        reserve(6 + (size - i));
        at = _cursor;
        *at++ = u'\\';
        switch (c) {
        case u'"':
        case u'\\':
            *at++ = c;
            break;
        case u'\n':
            *at++ = u'n';
            break;
        case u'\r':
            *at++ = u'r';
            break;
        case u'\t':
            *at++ = u't';
            break;
        case u'\b':
            *at++ = u'b';
            break;
        case u'\f':
            *at++ = u'f';
            break;
        default:
            *at++ = u'u';
            *at++ = u'0';
            *at++ = u'0';
            *at++ = kHex[c >> 4];
            *at++ = kHex[c & 0xF];
        }
    }
    *at++ = u'"';
    _cursor = at;
}

void JsonTextWriter::integer(qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    reserve(result.ptr - buffer);
    _cursor = widen(_cursor, buffer, result.ptr);
}

void JsonTextWriter::real(double value)
{
    if (!std::isfinite(value)) {
        null();
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // std::to_chars picks the shorter of fixed and scientific; keep plain digits for everyday
    // magnitudes as JavaScript-style writers do, and always show that the value is a real.
    const double magnitude = std::fabs(value);
    if (std::string_view(buffer, result.ptr).find('e') != std::string_view::npos && magnitude >= 1e-6
        && magnitude < 1e21)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    const std::string_view text(buffer, result.ptr);
    reserve(qsizetype(text.size()) + 2);
    _cursor = widen(_cursor, buffer, result.ptr);
    if (text.find_first_of(".e") == std::string_view::npos) {
        *_cursor++ = u'.';
        *_cursor++ = u'0';
    }
}

void JsonTextWriter::newline(int indent, int depth)
{
    if (indent <= 0)
        return;
    const qsizetype blanks = qsizetype(indent) * depth;
    reserve(1 + blanks);
    *_cursor++ = u'\n';
    _cursor = std::fill_n(_cursor, blanks, u' ');
}

void JsonTextWriter::memberName(QStringView name, bool first, int indent, int depth)
{
    const qsizetype blanks = indent > 0 ? qsizetype(indent) * depth : 0;
    reserve(3 + blanks + name.size() + 4);
    if (!first)
        *_cursor++ = u',';
    if (indent > 0) {
        *_cursor++ = u'\n';
        _cursor = std::fill_n(_cursor, blanks, u' ');
    }
    string(name);
    reserve(2);
    *_cursor++ = u':';
    if (indent > 0)
        *_cursor++ = u' ';
}

} // namespace kirt
