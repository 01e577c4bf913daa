/*
 * Reads a multipart/form-data body into a list of parts with one offset that moves forward from
 * delimiter to delimiter. The request's Content-Type is split first, to check the type and get the
 * boundary. Each round then reads one header block, searches for the delimiter line that ends the
 * content, and copies the bytes in between. The same header splitter serves the request header and
 * the headers inside the parts. A failed check answers nullopt for the whole body, never the parts
 * read so far.
 */
#include "form_data.h"

namespace kirt::backend {

namespace {

constexpr qsizetype maxParts = 32;
constexpr qsizetype maxHeaderBytes = 8 * 1024;

// Splits "type; a=b; c=\"d;e\"" into its parameters (names lower case, quotes and escapes
// removed). The first item, the type itself, is answered under the empty name.
QList<std::pair<QByteArray, QByteArray>> headerParameters(const QByteArray &value)
{
    QList<std::pair<QByteArray, QByteArray>> result;
    qsizetype i = 0;
    const qsizetype n = value.size();
    bool first = true;
    // Running while i <= n, not i < n, gives even an empty value one item, which is why
    // parseFormData may call first() on a part's header without a check.
    while (i <= n) {
        while (i < n && (value.at(i) == ' ' || value.at(i) == '\t'))
            ++i;
        QByteArray name;
        QByteArray text;
        bool inValue = first;
        while (i < n && value.at(i) != ';') {
            const char c = value.at(i);
            // Only the first '=' divides name from value: "a=b=c" gives the name "a" and the text
            // "b=c".
            if (!inValue && c == '=') {
                inValue = true;
                ++i;
                continue;
            }
            // A quote opens a quoted string only where nothing but blanks came before it; in
            // a=b"c" the quotes stay in the text.
            if (inValue && c == '"' && text.trimmed().isEmpty()) {
                text.clear();
                ++i;
                while (i < n && value.at(i) != '"') {
                    // Stepping over the backslash makes the append below take the next byte as it
                    // is, so an escaped quote does not end the string.
                    if (value.at(i) == '\\' && i + 1 < n)
                        ++i;
                    text.append(value.at(i++));
                }
                ++i; // the closing quote
                // Text between the closing quote and the next semicolon is dropped. Without a
                // closing quote i is already past n, which ends this loop and the outer one.
                while (i < n && value.at(i) != ';')
                    ++i;
                break;
            }
            (inValue ? text : name).append(c);
            ++i;
        }
        result.append({first ? QByteArray() : name.trimmed().toLower(), text.trimmed()});
        first = false;
        ++i; // the semicolon
    }
    return result;
}

QByteArray parameter(
    const QList<std::pair<QByteArray, QByteArray>> &parameters, const QByteArray &name, bool *found = nullptr)
{
    // The first of several equal names wins. A missing name leaves found untouched, so the caller
    // must set it to false beforehand.
    for (const auto &[key, value] : parameters) {
        if (key == name) {
            if (found)
                *found = true;
            return value;
        }
    }
    return {};
}

} // namespace

std::optional<QList<FormPart>> parseFormData(const QByteArray &contentType, const QByteArray &body)
{
    const auto typeParameters = headerParameters(contentType);
    if (typeParameters.isEmpty() || typeParameters.first().second.trimmed().toLower() != "multipart/form-data")
        return std::nullopt;
    const QByteArray boundary = parameter(typeParameters, "boundary");
    // 70 characters is the longest boundary the multipart standard allows.
    if (boundary.isEmpty() || boundary.size() > 70)
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // The first delimiter opens the body or follows a preamble line.
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf(QByteArray("\r\n" + delimiter));
    if (at < 0)
        return std::nullopt;
    at += body.startsWith(delimiter) ? delimiter.size() : delimiter.size() + 2;
    // The line break before a delimiter belongs to the delimiter, so it is not part of the
    // content.
    const QByteArray next = "\r\n" + delimiter;
    QList<FormPart> parts;
    while (true) {
        // At the top of each round, at stands just behind a delimiter. Near the end of the body
        // mid() answers fewer bytes, so the comparisons fail without reading out of range.
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter; an epilogue is ignored
        while (at < body.size() && (body.at(at) == ' ' || body.at(at) == '\t'))
            ++at;
        // The closing delimiter was tested first, so exactly 32 parts pass and a 33rd is refused.
        if (body.mid(at, 2) != "\r\n" || parts.size() >= maxParts)
            return std::nullopt;
        at += 2;
        // The search starts at the line break that ends the delimiter line. A part with no headers
        // is then found with headersEnd = at - 2, and gets an empty header block.
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at - 2);
        if (headersEnd < 0 || headersEnd - at > maxHeaderBytes)
            return std::nullopt;
        FormPart part;
        bool disposed = false;
        const QByteArray headerBlock = headersEnd > at ? body.sliced(at, headersEnd - at) : QByteArray();
        for (const QByteArray &line : headerBlock.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.isEmpty())
                continue;
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0)
                return std::nullopt;
            const QByteArray name = trimmed.first(colon).trimmed().toLower();
            const auto parameters = headerParameters(trimmed.sliced(colon + 1));
            if (name == "content-disposition") {
                if (parameters.first().second.toLower() != "form-data")
                    return std::nullopt;
                disposed = true;
                part.name = parameter(parameters, "name");
                // The flag keeps filename="" apart from no filename at all; both leave fileName
                // empty.
                part.fileName = parameter(parameters, "filename", &part.isFile);
            } else if (name == "content-type") {
                part.contentType = parameters.first().second.toLower();
            }
        }
        if (!disposed)
            return std::nullopt;
        const qsizetype contentStart = headersEnd + 4;
        // The boundary ends a part only as a line of its own (or the closing "--" form): the
        // same bytes followed by other text are content.
        qsizetype contentEnd = contentStart - 1;
        while (true) {
            // Starting one byte before the content lets the first search match at contentStart,
            // which is how an empty part is found. After a rejected match the search resumes one
            // byte further on.
            contentEnd = body.indexOf(next, contentEnd + 1);
            if (contentEnd < 0)
                return std::nullopt;
            qsizetype after = contentEnd + next.size();
            if (body.mid(after, 2) == "--")
                break;
            while (after < body.size() && (body.at(after) == ' ' || body.at(after) == '\t'))
                ++after;
            if (body.mid(after, 2) == "\r\n")
                break;
        }
        part.body = body.sliced(contentStart, contentEnd - contentStart);
        parts.append(std::move(part));
        at = contentEnd + next.size();
    }
}

} // namespace kirt::backend
